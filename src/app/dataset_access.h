#pragma once
// The password checks that guard a dataset's parameters, its block list and its protected
// blocks: the shell's prompt when the dataset has a password not yet given in this run, the
// error when it is not given. Each gives true when the action may go on.

#include "spc/dataset_spc.h"

namespace mv {

// Flag 00010000h: "параметрам набора данных".
bool ParameterAccess(TDatasetSPC& ds);
// Flag 00020000h: adding ("созданию нового блока") or deleting ("удалению блока") blocks.
bool BlockListAccess(TDatasetSPC& ds, bool adding);
// A block with the protection flag 0004h, when block editing is on or the block also has
// 0008h (or always, with `changing`: its samples are about to change whatever the window's
// switch says).
bool BlockAccess(TDatasetSPC& ds, int position, bool changing = false);

}  // namespace mv
