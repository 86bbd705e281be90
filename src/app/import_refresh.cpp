/*
 * Recomputes a dataset's order and block lists, scales and classes, next block number and derived
 * data after an import, then marks it changed.
 */
#include "app/import_refresh.h"

#include <algorithm>
#include <limits>

#include "spc/derived_data.h"

namespace mv {

void RefreshAfterImport(TDatasetSPC& ds) {
  ds.RebuildOrderLists();
  ds.RebuildBlockLists();
  ds.ResolveScalesAndClasses();
  std::int32_t largest = ds.nextBlockNumber;
  for (int b = 1; b <= ds.BlockCount(); ++b) largest = std::max(largest, ds.Block(b)->id);
  // Only rises, to the largest block id, and is clamped to 32767 so it cannot wrap negative.
  ds.nextBlockNumber =
      static_cast<std::int16_t>(std::min<std::int32_t>(largest, std::numeric_limits<std::int16_t>::max()));
  RefreshDerivedData(ds);
  ds.Touch();
}

}  // namespace mv
