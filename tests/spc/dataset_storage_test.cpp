/*
 * Checks the mapping of stored storage codes to a storage and a dataset kind, and that StorageOf
 * picks file or database storage from the dataset's class and its inDatabase flag.
 */
#include "spc/dataset_storage.h"

#include <gtest/gtest.h>

#include "msa/dataset_msa.h"
#include "spc/dataset_spc.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

TEST(DatasetStorage, StoredNumbersAreCheckedAndEveryDatasetHasOne) {
  const struct {
    int code;
    std::optional<DatasetStorage> storage;
    std::optional<DatasetKind> kind;
  } kCases[] = {{0, std::nullopt, std::nullopt},
                {1, DatasetStorage::SpcFile, DatasetKind::Spc},
                {2, DatasetStorage::SpcDatabase, DatasetKind::Msa},
                {3, DatasetStorage::MsaFile, std::nullopt},
                {4, DatasetStorage::MsaDatabase, std::nullopt},
                {5, std::nullopt, std::nullopt},
                {-1, std::nullopt, std::nullopt},
                {256 + 1, std::nullopt, std::nullopt}};
  // Codes 1 to 4 each give a storage but only 1 and 2 give a kind; 0, 5, -1 and 257 give neither,
  // so 257 is not read as its low byte 1.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(DatasetStorageOf(c.code), c.storage);
    EXPECT_EQ(DatasetKindOf(c.code), c.kind);
  }

  test::FakePlatform fake;
  TDatasetSPC spc;
  TDatasetMSA msa;
  EXPECT_EQ(StorageOf(spc), DatasetStorage::SpcFile);
  EXPECT_EQ(StorageOf(msa), DatasetStorage::MsaFile);
  // Setting inDatabase on both datasets turns each file storage into the matching database
  // storage.
  spc.inDatabase = msa.inDatabase = true;
  EXPECT_EQ(StorageOf(spc), DatasetStorage::SpcDatabase);
  EXPECT_EQ(StorageOf(msa), DatasetStorage::MsaDatabase);
}

}  // namespace
}  // namespace mv
