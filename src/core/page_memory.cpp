/*
 * Maps private anonymous memory in whole multiples of kLargePage on Linux, can advise large pages
 * for it, and keeps one process-wide running total of the bytes mapped. On other systems Map
 * answers nullptr and Unmap does nothing.
 */
#include "core/page_memory.h"

#include <atomic>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mv {
namespace {
std::atomic<std::size_t> g_mappedBytes{0};
}  // namespace

void* PageMemory::Map(std::size_t bytes, bool largePages, std::size_t& mapped) {
  mapped = 0;
#if defined(__linux__)
  if (bytes == 0 || bytes > static_cast<std::size_t>(-1) - kLargePage) return nullptr;
  // The size is rounded up to whole large pages, so 3 MiB maps 4 MiB. The guard above keeps this
  // addition from wrapping around.
  const std::size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  // Only advice: where the system has no large page free it hands out small ones.
  if (largePages) ::madvise(memory, size, MADV_HUGEPAGE);
  g_mappedBytes.fetch_add(size, std::memory_order_relaxed);
  mapped = size;
  return memory;
#else
  (void)bytes;
  (void)largePages;
  return nullptr;
#endif
}

void PageMemory::Unmap(void* memory, std::size_t mapped) {
#if defined(__linux__)
  if (memory == nullptr || mapped == 0) return;
  ::munmap(memory, mapped);
  g_mappedBytes.fetch_sub(mapped, std::memory_order_relaxed);
#else
  (void)memory;
  (void)mapped;
#endif
}

std::size_t PageMemory::MappedBytes() { return g_mappedBytes.load(std::memory_order_relaxed); }

}  // namespace mv
