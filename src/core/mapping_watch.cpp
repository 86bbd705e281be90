#include "core/mapping_watch.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace mv {
namespace {

// The ranges the bus-error handler answers for. Their fields are lock-free atomics, so the
// handler may read them whatever the thread it interrupted was doing.
struct Watched {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};  // 0: nothing watched
  std::atomic<std::size_t> size{0};
  std::atomic<bool> damaged{false};
};
std::array<Watched, MappingWatch::kSlots> g_watched;
std::atomic<std::uintptr_t> g_pageMask{0};
struct sigaction g_previous {};
std::once_flag g_installed;
bool g_handlerInstalled = false;

// A bus error inside a watched range: the page is replaced by one of zeros and the range marked
// damaged, and the reading goes on. Anything else goes where it went before.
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

}  // namespace

bool MappingWatch::Watch(const void* begin, std::size_t size) {
  Stop();
  if (begin == nullptr || size == 0 || !InstallHandler()) return false;
  for (int i = 0; i < kSlots; ++i) {
    Watched& w = g_watched[static_cast<std::size_t>(i)];
    if (w.taken.exchange(true, std::memory_order_acq_rel)) continue;
    // The handler looks only at slots whose begin is set: the size and the mark come first.
    w.size.store(size, std::memory_order_relaxed);
    w.damaged.store(false, std::memory_order_relaxed);
    w.begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
    m_slot = i;
    return true;
  }
  return false;
}

void MappingWatch::Stop() {
  if (m_slot < 0) return;
  Watched& w = g_watched[static_cast<std::size_t>(m_slot)];
  w.begin.store(0, std::memory_order_release);
  w.taken.store(false, std::memory_order_release);
  m_slot = -1;
}

bool MappingWatch::Damaged() const {
  return m_slot >= 0 && g_watched[static_cast<std::size_t>(m_slot)].damaged.load(std::memory_order_acquire);
}

}  // namespace mv
