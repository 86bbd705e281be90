#pragma once
// What a dataset needs after an import added to it or built it (an exchange file, an old
// sample file): the same derived data a loaded file gets.

#include "spc/dataset_spc.h"

namespace mv {

// The per-kind parameter order lists and block lists, the scale and class positions, the next
// block number (above every block identifier), the sample filters with every statistic, and
// the last-change time (now).
void RefreshAfterImport(TDatasetSPC& ds);

}  // namespace mv
