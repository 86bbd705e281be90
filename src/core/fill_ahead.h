#pragma once
// Buffers filled in order on a second thread while the caller works on those filled before, so
// that producing the next piece (splitting text, reading numbers) overlaps with using the last
// one. The caller owns the buffers and names them by index; a few of them go round: the second
// thread fills a free one, Next hands the filled ones over in order and takes back the one handed
// over before, so a buffer is never filled while the caller holds it. Without a thread (not asked
// for, or none to be had) Next fills buffer 0 in the caller's thread each time: the caller sees
// the same contents in the same order either way. Destroying it stops the second thread after the
// buffer it is filling. A failed allocation while filling on the second thread ends the filling
// and comes out of the caller's next Next, as it would have in the caller's thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace mv {

class FillAhead {
 public:
  // Fills buffer `index` (0 <= index < buffers); false when nothing more is to come after it.
  using Fill = std::function<bool(std::size_t index)>;

  // `fill` is called on the second thread from now on, so whatever it uses is ready before.
  FillAhead(std::size_t buffers, Fill fill, bool threaded);
  ~FillAhead();
  FillAhead(const FillAhead&) = delete;
  FillAhead& operator=(const FillAhead&) = delete;

  bool Threaded() const { return m_thread.joinable(); }
  // The next filled buffer (the one that ended the filling too), or nothing after it.
  std::optional<std::size_t> Next();

 private:
  void Work();

  const std::size_t m_buffers;
  const Fill m_fill;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::size_t> m_free;      // buffers the second thread may fill
  std::deque<std::size_t> m_full;      // buffers filled, in order
  std::optional<std::size_t> m_current;  // the buffer the caller holds
  bool m_finished = false;             // the last buffer has been filled
  bool m_stop = false;
  std::exception_ptr m_failure;
};

}  // namespace mv
