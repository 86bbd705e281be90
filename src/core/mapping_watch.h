#pragma once
// A watch over a range of mapped file bytes. A file that shrinks while it is mapped (another
// program truncates it) or whose storage fails to read makes the system raise a bus error at the
// first byte past the loss, which would stop the program. While a range is watched, a bus error
// inside it replaces the page by one of zeros and marks the watch damaged, and the reading goes
// on; the reader checks Damaged() once it is done and refuses what it read. A bus error outside
// every watched range goes where it went before (the program ends). The process-wide handler is
// installed once, on the first watch, and never removed; at most kSlots ranges are watched at a
// time. Watching and ending a watch may happen on any thread; the handler reads only lock-free
// atomics.

#include <cstddef>

namespace mv {

class MappingWatch {
 public:
  static constexpr int kSlots = 64;

  MappingWatch() = default;
  ~MappingWatch() { Stop(); }
  MappingWatch(const MappingWatch&) = delete;
  MappingWatch& operator=(const MappingWatch&) = delete;

  // Watches [begin, begin + size) (ending an earlier watch). False, with nothing watched, when
  // the handler cannot be installed or kSlots ranges are watched already.
  [[nodiscard]] bool Watch(const void* begin, std::size_t size);
  // Ends the watch; done before the range is unmapped.
  void Stop();
  bool Watching() const { return m_slot >= 0; }
  // True when a bus error was answered inside the range since Watch.
  bool Damaged() const;

 private:
  int m_slot = -1;
};

}  // namespace mv
