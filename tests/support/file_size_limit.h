#pragma once
// While a FileSizeLimit lives, the system refuses every byte of a file written past the limit,
// as a full disk would (the write fails with EFBIG; the signal it also sends is ignored).

#include <sys/resource.h>

#include <csignal>

namespace mv::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    m_set = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
    if (!m_set) return;
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = m_saved;
    limited.rlim_cur = bytes;
    m_set = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~FileSizeLimit() {
    if (m_set) ::setrlimit(RLIMIT_FSIZE, &m_saved);
    if (m_handler != SIG_ERR) std::signal(SIGXFSZ, m_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  // False when the limit could not be set.
  bool ok() const { return m_set; }

 private:
  struct rlimit m_saved {};
  void (*m_handler)(int) = SIG_ERR;
  bool m_set = false;
};

}  // namespace mv::test
