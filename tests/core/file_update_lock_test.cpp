// Two writers of one file: the update lock keeps them in turn, and the identity of a file tells
// a rewritten one from the one that was read.

#include "core/file_update_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/file_routines.h"
#include "support/bytes.h"

namespace mv {
namespace {

using namespace std::chrono_literals;

// One read-modify-write of a counter file under the lock.
bool Increment(const std::string& path) {
  FileUpdateLock lock;
  int code = 0;
  if (!lock.Acquire(path, 10s, code)) return false;
  const int value = std::stoi(test::ReadFileBytes(path));
  return WriteFileAtomically(path, std::to_string(value + 1), code);
}

// Processes racing through read, change and rename: with the lock no update is lost, whatever
// the order in which they come.
TEST(FileUpdateLock, RacingWritersLoseNoUpdate) {
  test::TempFolder dir;
  const std::string path = dir.Path("counter");
  test::WriteFileBytes(path, "0");
  constexpr int kWriters = 3;
  constexpr int kRounds = 50;
  pid_t children[kWriters];
  for (pid_t& child : children) {
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < kRounds; ++i) {
        if (!Increment(path)) ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(test::ReadFileBytes(path), std::to_string(kWriters * kRounds));
}

TEST(FileUpdateLock, ASecondWriterWaitsABoundedTimeThenGivesUp) {
  test::TempFolder dir;
  const std::string path = dir.Path("a.mvl");
  test::WriteFileBytes(path, "x");
  FileUpdateLock first;
  int code = 0;
  ASSERT_TRUE(first.Acquire(path, 0ms, code));
  EXPECT_TRUE(first.Held());
  FileUpdateLock second;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(second.Acquire(path, 200ms, code));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(second.TimedOut());
  EXPECT_FALSE(second.Held());
  EXPECT_GE(waited, 200ms);
  EXPECT_LT(waited, 2s);
  first.Release();
  EXPECT_TRUE(second.Acquire(path, 0ms, code));
  EXPECT_EQ(FileBusyText("a.mvl", 5s), "a.mvl is being changed by another program (waited 5 s); try again later");
}

// The writer before renamed a new file over the name: the waiting one ends up holding the lock of
// the new file, which a third writer then finds taken.
TEST(FileUpdateLock, AWaitingWriterLocksTheFileThatReplacedTheOldOne) {
  test::TempFolder dir;
  const std::string path = dir.Path("a.mvl");
  test::WriteFileBytes(path, "old");
  FileUpdateLock first;
  int code = 0;
  ASSERT_TRUE(first.Acquire(path, 0ms, code));
  std::thread writer([&] {
    std::this_thread::sleep_for(100ms);
    int e = 0;
    EXPECT_TRUE(WriteFileAtomically(path, "new", e));
    first.Release();
  });
  FileUpdateLock second;
  EXPECT_TRUE(second.Acquire(path, 5s, code));
  writer.join();
  EXPECT_EQ(test::ReadFileBytes(path), "new");
  FileUpdateLock third;
  EXPECT_FALSE(third.Acquire(path, 0ms, code));
  EXPECT_TRUE(third.TimedOut());
}

TEST(FileUpdateLock, NothingToLockIsNoHindrance) {
  test::TempFolder dir;
  FileUpdateLock lock;
  int code = 0;
  EXPECT_TRUE(lock.Acquire(dir.Path("none.mvl"), 0ms, code));
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(code, 0);
}

// A safe save makes a new file: same size and the old time put back still tell it apart.
TEST(FileIdentity, ARewrittenFileIsAnotherOneEvenWithItsSizeAndTime) {
  test::TempFolder dir;
  const std::string path = dir.Path("a.mvl");
  test::WriteFileBytes(path, "abc");
  const std::optional<FileIdentity> read = IdentityOf(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size, 3u);
  EXPECT_EQ(IdentityOf(path), read);
  int code = 0;
  ASSERT_TRUE(WriteFileAtomically(path, "xyz", code));
  const timespec times[2] = {{read->modifiedSeconds, read->modifiedNanoseconds},
                             {read->modifiedSeconds, read->modifiedNanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const std::optional<FileIdentity> now = IdentityOf(path);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->size, read->size);
  EXPECT_EQ(now->modifiedNanoseconds, read->modifiedNanoseconds);
  EXPECT_NE(now, read);
  EXPECT_FALSE(IdentityOf(dir.Path("none")));
  EXPECT_FALSE(IdentityOf(dir.path()));
}

// Before saving over the file it read, a window asks when that file is no longer the one read:
// the long-standing question for another time of change, the three-answer one otherwise.
TEST(FileIdentity, ASaveOverTheFileReadAsksOnlyWhenItIsNotThatFileAnyMore) {
  const FileIdentity read{1, 100, 5000, 1700000000, 250};
  const auto with = [&](auto change) {
    FileIdentity id = read;
    change(id);
    return std::optional<FileIdentity>(id);
  };
  const struct {
    const char* what;
    std::optional<FileIdentity> read, now;
    SaveOverCheck expected;
  } kCases[] = {
      {"the same file", read, read, SaveOverCheck::Unchanged},
      {"nothing recorded at reading", std::nullopt, read, SaveOverCheck::Unchanged},
      {"no file any more", read, std::nullopt, SaveOverCheck::Unchanged},
      {"later time", read, with([](FileIdentity& id) { ++id.modifiedSeconds; }), SaveOverCheck::TimeChanged},
      {"time within the second", read, with([](FileIdentity& id) { ++id.modifiedNanoseconds; }),
       SaveOverCheck::TimeChanged},
      {"time and size", read, with([](FileIdentity& id) { id.modifiedSeconds -= 9; id.size = 1; }),
       SaveOverCheck::TimeChanged},
      {"another size, same time", read, with([](FileIdentity& id) { id.size += 1; }), SaveOverCheck::Replaced},
      {"another file, same size and time", read, with([](FileIdentity& id) { ++id.inode; }), SaveOverCheck::Replaced},
      {"another device", read, with([](FileIdentity& id) { ++id.device; }), SaveOverCheck::Replaced},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CheckSaveOver(c.read, c.now), c.expected);
  }
  EXPECT_EQ(ChangedFileText("/d/вал.mvl"), "Файл /d/вал.mvl был изменен другой программой после открытия");
  EXPECT_EQ(ChangedFileAnswerOf(0), ChangedFileAnswer::SaveAs);
  EXPECT_EQ(ChangedFileAnswerOf(1), ChangedFileAnswer::Overwrite);
  for (const int closed : {2, -1, 3}) EXPECT_EQ(ChangedFileAnswerOf(closed), ChangedFileAnswer::Cancel);
}

}  // namespace
}  // namespace mv
