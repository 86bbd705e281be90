#pragma once
// Two writers of one file. A command or a window that reads a file, changes what it read and
// writes it back (safely: beside it, then renamed over it) loses the other's update when two do
// so at once: both read the same old file, and the second rename wins. FileUpdateLock keeps them
// in turn: an advisory lock (flock) on the file, held from reading it to renaming over it, which
// every such writer of this program takes. FileIdentity tells whether a file is still the one
// that was read, for a writer that cannot hold a lock that long (a window open for hours).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace mv {

// What tells one version of a file from another: the file itself (device and inode number: a
// safe save makes a new one) and its size and time of last change, to the nanosecond.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the regular file at path (links followed); nothing when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The identity of the open regular file fd: the file that was really read, whatever the name
// leads to by now.
std::optional<FileIdentity> IdentityOfOpen(int fd);

// What a save over the file a window read (or last saved) finds under its name.
enum class SaveOverCheck : std::uint8_t {
  Unchanged,    // still that file; also when nothing was recorded or there is no file any more
  TimeChanged,  // its time of last change differs: "changed by someone since loading"
  Replaced,     // same time, but another file (a new inode) or another size
};
SaveOverCheck CheckSaveOver(const std::optional<FileIdentity>& read, const std::optional<FileIdentity>& now);

// The question a window asks before saving over a file that is not the one it read, and what its
// answers do: the save dialog for another name, the save under the name (the other program's
// changes are lost), or no save at all, nothing written.
enum class ChangedFileAnswer : std::uint8_t { SaveAs = 0, Overwrite = 1, Cancel = 2 };
// "Файл NAME был изменен другой программой после открытия"
std::string ChangedFileText(const std::string& name);
// The answers' buttons, in the order of ChangedFileAnswer.
inline constexpr const char* kChangedFileButtons[] = {"Сохранить как...", "Перезаписать", "Отмена"};
// The answer a chosen button index means; a closed window or an unknown index is Cancel.
ChangedFileAnswer ChangedFileAnswerOf(int button);

class FileUpdateLock {
 public:
  // How long a writer waits for another one to finish before it gives up.
  static constexpr std::chrono::milliseconds kDefaultWait{5000};

  FileUpdateLock() = default;
  ~FileUpdateLock() { Release(); }
  FileUpdateLock(const FileUpdateLock&) = delete;
  FileUpdateLock& operator=(const FileUpdateLock&) = delete;

  // Locks the file at path for this update, waiting at most `wait` while another writer holds
  // it. A writer that renamed a new file over the name meanwhile leaves a lock on the old one:
  // the lock is taken again on the file the name now leads to, so the holder always has the
  // current file. True when locked, and also when there is nothing to lock (no file yet) or the
  // file system keeps no locks (the update goes on unguarded, as it would without this). False
  // when the wait ran out (TimedOut() then says so) or the file cannot be opened (errorCode as
  // FileErrorText takes it).
  [[nodiscard]] bool Acquire(const std::string& path, std::chrono::milliseconds wait, int& errorCode);
  // Gives the lock up (the destructor does too).
  void Release();

  bool Held() const { return m_fd >= 0; }
  bool TimedOut() const { return m_timedOut; }

 private:
  int m_fd = -1;
  bool m_timedOut = false;
};

// The program's refusal when another writer kept the file longer than the wait:
// "Файл NAME сейчас изменяется другой программой. Повторите сохранение позже".
std::string FileBusyMessage(const std::string& path);

// The batch commands' refusal when another writer kept the file longer than the wait:
// "FILE is being changed by another program (waited N s); try again later".
std::string FileBusyText(const std::string& path, std::chrono::milliseconds wait);

}  // namespace mv
