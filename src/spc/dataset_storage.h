#pragma once
// Where a dataset is kept, as the open-dataset list shows it and the history of datasets stores
// it, and the checked reading of the stored numbers of kind and storage.

#include <cstdint>
#include <optional>

#include "spc/dataset_basic.h"

namespace mv {

// The numbers are the stored ones.
enum class DatasetStorage : std::uint8_t { SpcFile = 1, SpcDatabase = 2, MsaFile = 3, MsaDatabase = 4 };

// The storage of a stored number 1..4; nothing otherwise.
std::optional<DatasetStorage> DatasetStorageOf(int code);
// The kind of a stored number 1..2; nothing otherwise.
std::optional<DatasetKind> DatasetKindOf(int code);

// The dataset's kind, in a file or in a database.
DatasetStorage StorageOf(const TDatasetBasic& dataset);

}  // namespace mv
