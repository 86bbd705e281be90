#include "core/file_update_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "core/file_error.h"

namespace mv {
namespace {

FileIdentity IdentityOfStat(const struct stat& info) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(info.st_dev);
  id.inode = static_cast<std::uint64_t>(info.st_ino);
  id.size = static_cast<std::uint64_t>(info.st_size);
  id.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  id.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return id;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return IdentityOfStat(info);
}

std::optional<FileIdentity> IdentityOfOpen(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return IdentityOfStat(info);
}

SaveOverCheck CheckSaveOver(const std::optional<FileIdentity>& read, const std::optional<FileIdentity>& now) {
  if (!read || !now || *read == *now) return SaveOverCheck::Unchanged;
  if (read->modifiedSeconds != now->modifiedSeconds || read->modifiedNanoseconds != now->modifiedNanoseconds) {
    return SaveOverCheck::TimeChanged;
  }
  return SaveOverCheck::Replaced;
}

std::string ChangedFileText(const std::string& name) {
  return "Файл " + name + " был изменен другой программой после открытия";
}

ChangedFileAnswer ChangedFileAnswerOf(int button) {
  switch (button) {
    case 0:
      return ChangedFileAnswer::SaveAs;
    case 1:
      return ChangedFileAnswer::Overwrite;
    default:
      return ChangedFileAnswer::Cancel;
  }
}

bool FileUpdateLock::Acquire(const std::string& path, std::chrono::milliseconds wait, int& errorCode) {
  Release();
  m_timedOut = false;
  errorCode = 0;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  std::chrono::milliseconds pause{2};
  while (true) {
    // Read-only is enough for flock; never blocking on something that is not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOENT) return true;  // nothing to update yet: the writer makes a new file
      errorCode = FileErrorCode(errno, FileOp::Read, path);
      return false;
    }
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      ::close(fd);
      return true;  // not a file: the writer's own checks refuse it
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) {
        // A file system without locks (some network and user-space ones): unguarded.
        ::close(fd);
        return true;
      }
      if (Clock::now() >= deadline) {
        ::close(fd);
        m_timedOut = true;
        return false;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
    // Locked; but the writer before us may have renamed a new file over the name: then the lock
    // is on a file nobody reads any more, and the current one is to be locked instead.
    struct stat now {};
    if (::stat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino) {
      m_fd = fd;
      return true;
    }
    ::close(fd);
    if (Clock::now() >= deadline) {
      m_timedOut = true;
      return false;
    }
  }
}

void FileUpdateLock::Release() {
  if (m_fd < 0) return;
  ::close(m_fd);  // closing the last descriptor of the open file gives its lock up
  m_fd = -1;
}

std::string FileBusyMessage(const std::string& path) {
  return "Файл " + path + " сейчас изменяется другой программой. Повторите сохранение позже";
}

std::string FileBusyText(const std::string& path, std::chrono::milliseconds wait) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
  return path + " is being changed by another program (waited " + std::to_string(seconds) +
         " s); try again later";
}

}  // namespace mv
