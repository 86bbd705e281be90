#include "core/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

TEST(MappedFile, MapsRegularFilesAndRefusesWhatReadingRefuses) {
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string text = "block;sample;D\nB1;1;20,5\n";
  test::WriteFileBytes(dir.Path("t.csv"), text);
  test::WriteFileBytes(dir.Path("empty.csv"), "");
  MappedFile file;
  int code = -1;
  ASSERT_TRUE(file.Open(dir.Path("t.csv"), 1 << 20, code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file.Bytes(), text);
  EXPECT_FALSE(file.Damaged());
  ASSERT_TRUE(file.Open(dir.Path("empty.csv"), 1 << 20, code));  // the earlier mapping goes
  EXPECT_EQ(file.Bytes(), "");
  // Larger than allowed: not enough memory, as for a whole read.
  EXPECT_FALSE(file.Open(dir.Path("t.csv"), text.size() - 1, code));
  EXPECT_EQ(code, 8);
  EXPECT_EQ(file.Bytes(), "");
  for (const std::string& path : {dir.path(), std::string("/dev/zero"), dir.Path("missing.csv")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(file.Open(path, 1 << 20, code));
    EXPECT_NE(code, 0);
  }
}

// Another program cuts the file short while it is mapped: the lost pages read as zeros and the
// mapping says it is damaged, where the system would have stopped the program.
TEST(MappedFile, AFileCutShortWhileMappedReadsZerosAndIsDamaged) {
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string path = dir.Path("t.csv");
  const long page = ::sysconf(_SC_PAGESIZE);
  ASSERT_GT(page, 0);
  const auto pageSize = static_cast<std::size_t>(page);
  test::WriteFileBytes(path, std::string(3 * pageSize, '7'));
  MappedFile file;
  MappedFile other;  // a second mapping of the same file, read only at its start
  int code = 0;
  ASSERT_TRUE(file.Open(path, 1 << 20, code));
  ASSERT_TRUE(other.Open(path, 1 << 20, code));
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(pageSize)), 0);
  const std::string_view bytes = file.Bytes();
  ASSERT_EQ(bytes.size(), 3 * pageSize);
  EXPECT_EQ(bytes[0], '7');
  EXPECT_EQ(bytes[pageSize - 1], '7');
  EXPECT_FALSE(file.Damaged());
  EXPECT_EQ(bytes[2 * pageSize + 5], '\0');
  EXPECT_EQ(bytes[pageSize], '\0');
  EXPECT_TRUE(file.Damaged());
  EXPECT_EQ(other.Bytes()[0], '7');
  EXPECT_FALSE(other.Damaged());
  // Mapped again, the file is whole and sound at its new size.
  ASSERT_TRUE(file.Open(path, 1 << 20, code));
  EXPECT_EQ(file.Bytes(), std::string(pageSize, '7'));
  EXPECT_FALSE(file.Damaged());
}

}  // namespace
}  // namespace mv
