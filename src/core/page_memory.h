#pragma once
// Memory taken from the system as a mapping of its own, for an area of several megabytes that a
// load fills once and frees whole: pages never touched cost nothing, and freeing gives every
// page back at once instead of leaving a hole in the heap. A mapping is a whole number of
// kLargePage bytes, so that it may lie on the bounds of the system's large pages. With
// largePages the system is advised to back it with large pages: filling it then takes a few
// hundred page faults instead of one every 4 KB, but where no large page is at hand the fault
// may stop to gather one (a compaction of memory), which made one load in ten several times
// slower; the program's loads do not ask for them. MapPages never throws: it answers nullptr
// when the system refuses, and the caller takes its memory elsewhere (from the heap). Linux
// only; elsewhere MapPages always answers nullptr.

#include <cstddef>

namespace mv {

class PageMemory {
 public:
  static constexpr std::size_t kLargePage = std::size_t{2} << 20;

  // At least `bytes` (> 0) of fresh zeroed memory, readable and writable, aligned to the system
  // page; `mapped` is set to the bytes mapped (0 with nullptr).
  [[nodiscard]] static void* Map(std::size_t bytes, bool largePages, std::size_t& mapped);
  // Gives back what Map returned, with the `mapped` it set.
  static void Unmap(void* memory, std::size_t mapped);
  // The bytes mapped through Map and not yet given back, all together (the heap's own figures
  // leave them out).
  static std::size_t MappedBytes();
};

}  // namespace mv
