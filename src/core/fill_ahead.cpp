/*
 * Runs the buffer round for a threaded FillAhead: the constructor puts every index in m_free and
 * starts Work, Work takes a free index, fills it and appends it to m_full, and Next returns the
 * caller's previous buffer to m_free before waiting for the next full one. m_finished and
 * m_failure, set by Work under m_mutex, end the round.
 */
#include "core/fill_ahead.h"

#include <system_error>
#include <utility>

namespace mv {

// A count of 0 is taken as 1.
FillAhead::FillAhead(std::size_t buffers, Fill fill, bool threaded)
    : m_buffers(buffers == 0 ? 1 : buffers), m_fill(std::move(fill)) {
  if (!threaded) return;
  for (std::size_t i = 0; i < m_buffers; ++i) m_free.push_back(i);
  try {
    m_thread = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    m_free.clear();  // no thread to be had: filled in the caller's
  }
}

FillAhead::~FillAhead() {
  if (!m_thread.joinable()) return;
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

std::optional<std::size_t> FillAhead::Next() {
  // Without a thread, fill(0) returning true then false gives 0, 0, then nothing.
  if (!m_thread.joinable()) {
    if (m_finished) return std::nullopt;
    m_finished = !m_fill(0);
    return 0;
  }
  std::unique_lock lock(m_mutex);
  if (m_current) {
    m_free.push_back(*m_current);
    m_current.reset();
    m_changed.notify_all();
  }
  // Buffers already filled are handed over before the end or a failure is reported.
  m_changed.wait(lock, [this] { return !m_full.empty() || m_finished; });
  if (m_full.empty()) {
    if (m_failure) std::rethrow_exception(m_failure);
    return std::nullopt;
  }
  m_current = m_full.front();
  m_full.pop_front();
  return m_current;
}

void FillAhead::Work() {
  try {
    for (;;) {
      std::size_t index = 0;
      {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stop || !m_free.empty(); });
        if (m_stop) return;
        index = m_free.front();
        m_free.pop_front();
      }
      const bool more = m_fill(index);
      {
        const std::lock_guard lock(m_mutex);
        m_full.push_back(index);
        m_finished = !more;
      }
      m_changed.notify_all();
      // The thread ends after the last buffer, so the destructor's join returns at once.
      if (!more) return;
    }
  } catch (...) {
    {
      const std::lock_guard lock(m_mutex);
      m_failure = std::current_exception();
      m_finished = true;
    }
    m_changed.notify_all();
  }
}

}  // namespace mv
