/*
 * Turns stored numbers into storage and kind values, refusing any number outside the enum's range,
 * and gives a dataset's storage from its type code.
 */
#include "spc/dataset_storage.h"

namespace mv {

std::optional<DatasetStorage> DatasetStorageOf(int code) {
  if (code < 1 || code > 4) return std::nullopt;
  return static_cast<DatasetStorage>(code);
}

std::optional<DatasetKind> DatasetKindOf(int code) {
  if (code < 1 || code > 2) return std::nullopt;
  return static_cast<DatasetKind>(code);
}

// TypeCode gives 1..4, the storage's own numbers.
DatasetStorage StorageOf(const TDatasetBasic& dataset) { return static_cast<DatasetStorage>(dataset.TypeCode()); }

}  // namespace mv
