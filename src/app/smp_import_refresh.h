#pragma once
// The dataset after an old sample file was imported into it, made as a data file leaves it
// once loaded: the order lists, the block lists, the scale and class positions, and what is
// computed from the points (filter marks and statistics).

#include "spc/dataset_spc.h"

namespace mv {

void RefreshAfterSmpImport(TDatasetSPC& ds);

}  // namespace mv
