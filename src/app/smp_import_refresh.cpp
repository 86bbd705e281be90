/*
 * Brings an imported dataset's lists, positions and derived data up to date, in that order.
 */
#include "app/smp_import_refresh.h"

#include "spc/derived_data.h"

namespace mv {

void RefreshAfterSmpImport(TDatasetSPC& ds) {
  ds.RebuildOrderLists();
  ds.RebuildBlockLists();
  ds.ResolveScalesAndClasses();
  RefreshDerivedData(ds);
}

}  // namespace mv
