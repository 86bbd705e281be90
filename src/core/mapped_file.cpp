#include "core/mapped_file.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/file_routines.h"
#include "core/unique_fd.h"

namespace mv {
namespace {

// The mappings the bus-error handler answers for. Their fields are lock-free atomics, so the
// handler may read them whatever the thread it interrupted was doing.
struct Watched {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0: nothing watched
  std::atomic<std::size_t> size{0};
  std::atomic<bool> damaged{false};
};
constexpr int kWatchedSlots = 64;
std::array<Watched, kWatchedSlots> g_watched;
std::atomic<std::uintptr_t> g_pageMask{0};
struct sigaction g_previous {};
std::once_flag g_installed;
bool g_handlerInstalled = false;

// A bus error inside a watched mapping: the page is replaced by one of zeros and the mapping
// marked damaged, and the reading goes on. Anything else goes where it went before.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Watched& w : g_watched) {
    const std::uintptr_t begin = w.begin.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at - begin >= w.size.load(std::memory_order_acquire)) continue;
    const std::uintptr_t page = at & g_pageMask.load(std::memory_order_relaxed);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), ~g_pageMask.load(std::memory_order_relaxed) + 1, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros != MAP_FAILED) {
      w.damaged.store(true, std::memory_order_release);
      return;
    }
    break;
  }
  if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction != nullptr) {
    g_previous.sa_sigaction(signal, info, context);
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(signal);
  } else {
    // As the system would have it: the program ends (at once after this handler, for a fault
    // and for a signal sent alike).
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGBUS, &standard, nullptr);
    ::raise(SIGBUS);
  }
}

bool InstallHandler() {
  std::call_once(g_installed, [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0 || (page & (page - 1)) != 0) return;
    g_pageMask.store(~(static_cast<std::uintptr_t>(page) - 1), std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    g_handlerInstalled = ::sigaction(SIGBUS, &action, &g_previous) == 0;
  });
  return g_handlerInstalled;
}

int ClaimSlot(std::uintptr_t begin, std::size_t size) {
  for (int i = 0; i < kWatchedSlots; ++i) {
    Watched& w = g_watched[static_cast<std::size_t>(i)];
    if (w.taken.exchange(true, std::memory_order_acq_rel)) continue;
    // The handler looks only at slots whose begin is set: the size and the mark come first.
    w.size.store(size, std::memory_order_relaxed);
    w.damaged.store(false, std::memory_order_relaxed);
    w.begin.store(begin, std::memory_order_release);
    return i;
  }
  return -1;
}

}  // namespace

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  if (m_map != nullptr) ::munmap(m_map, m_mapSize);
  if (m_slot >= 0) {
    Watched& w = g_watched[static_cast<std::size_t>(m_slot)];
    w.begin.store(0, std::memory_order_release);
    w.taken.store(false, std::memory_order_release);
  }
  m_map = nullptr;
  m_mapSize = 0;
  m_slot = -1;
  m_read.clear();
  m_bytes = {};
}

bool MappedFile::Damaged() const {
  return m_slot >= 0 && g_watched[static_cast<std::size_t>(m_slot)].damaged.load(std::memory_order_acquire);
}

bool MappedFile::Open(const std::string& fileName, std::uint64_t maxSize, int& errorCode) {
  Close();
  errorCode = 0;
  std::uint64_t size = 0;
  UniqueFd fd(OpenRegularFileUpTo(fileName, maxSize, size, errorCode));
  if (!fd.ok()) return false;
  if (size == 0) return true;
  if (InstallHandler()) {
    const auto length = static_cast<std::size_t>(size);
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
    if (map != MAP_FAILED) {
      m_slot = ClaimSlot(reinterpret_cast<std::uintptr_t>(map), length);
      if (m_slot >= 0) {
        m_map = map;
        m_mapSize = length;
        m_bytes = std::string_view(static_cast<const char*>(map), length);
        return true;
      }
      ::munmap(map, length);
    }
  }
  // No mapping to be had (or watched): the bytes are read.
  if (!ReadWholeFile(fileName, m_read, errorCode, maxSize)) return false;
  m_bytes = m_read;
  return true;
}

}  // namespace mv
