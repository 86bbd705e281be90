#include "core/mapping_watch.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>

#include "support/bytes.h"
#include "support/fake_platform.h"

namespace mv {
namespace {

// A file mapped by hand and cut short by "another program": inside the watch the lost page
// reads as zeros and only that watch is damaged; a watch ended gives its place to another.
TEST(MappingWatch, ALostPageInsideAWatchReadsZerosAndMarksOnlyThatWatch) {
  test::TempFolder dir;
  const std::string path = dir.Path("t.bin");
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  test::WriteFileBytes(path, std::string(2 * pageSize, '7'));
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* map = ::mmap(nullptr, 2 * pageSize, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  ASSERT_NE(map, MAP_FAILED);
  std::string other(16, 'x');
  MappingWatch watch;
  MappingWatch bystander;
  ASSERT_TRUE(watch.Watch(map, 2 * pageSize));
  ASSERT_TRUE(bystander.Watch(other.data(), other.size()));
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(pageSize)), 0);
  const volatile char* bytes = static_cast<const char*>(map);
  EXPECT_EQ(bytes[0], '7');
  EXPECT_FALSE(watch.Damaged());
  EXPECT_EQ(bytes[pageSize + 3], '\0');
  EXPECT_TRUE(watch.Damaged());
  EXPECT_FALSE(bystander.Damaged());
  watch.Stop();
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(watch.Damaged());
  ::munmap(map, 2 * pageSize);
}

TEST(MappingWatch, AtMostSlotsRangesAreWatchedAtATime) {
  std::string bytes(MappingWatch::kSlots + 1, 'x');
  std::array<MappingWatch, MappingWatch::kSlots> all;
  int taken = 0;
  for (std::size_t i = 0; i < all.size(); ++i) taken += all[i].Watch(bytes.data() + i, 1) ? 1 : 0;
  // Other tests of this program may hold none: every slot was free.
  EXPECT_EQ(taken, MappingWatch::kSlots);
  MappingWatch extra;
  EXPECT_FALSE(extra.Watch(bytes.data() + MappingWatch::kSlots, 1));
  EXPECT_FALSE(extra.Watching());
  all[3].Stop();
  EXPECT_TRUE(extra.Watch(bytes.data() + MappingWatch::kSlots, 1));
  EXPECT_FALSE(extra.Watch(nullptr, 1));  // nothing to watch: the earlier watch ends too
  EXPECT_FALSE(extra.Watching());
}

// The handler answers only for the ranges it watches: a bus error anywhere else still ends the
// program (by the signal, or by the report of a sanitizer's handler that was there before).
TEST(MappingWatchDeathTest, ABusErrorOutsideTheWatchedMappingsStillEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test::FakePlatform fake;
  test::TempFolder dir;
  const std::string path = dir.Path("t.csv");
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  test::WriteFileBytes(path, std::string(2 * pageSize, '7'));
  std::string elsewhere(pageSize, '7');
  MappingWatch watched;  // installs the handler
  ASSERT_TRUE(watched.Watch(elsewhere.data(), elsewhere.size()));
  const auto ended = [](int status) {
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
  };
  EXPECT_EXIT(
      {
        const int fd = ::open(path.c_str(), O_RDONLY);
        void* map = ::mmap(nullptr, 2 * pageSize, PROT_READ, MAP_SHARED, fd, 0);
        if (fd < 0 || map == MAP_FAILED || ::ftruncate(::open(path.c_str(), O_WRONLY), 0) != 0) std::_Exit(0);
        const volatile char* bytes = static_cast<const char*>(map);
        std::_Exit(bytes[pageSize + 1] == 0 ? 0 : 0);  // the bus error comes first
      },
      ended, "");
}

}  // namespace
}  // namespace mv
