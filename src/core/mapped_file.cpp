/*
 * Opens a file as a watched read-only mapping, falling back to reading it into m_read. Either way
 * Bytes() views m_bytes, which Close resets before each Open.
 */
#include "core/mapped_file.h"

#include <sys/mman.h>

#include "core/file_routines.h"
#include "core/unique_fd.h"

namespace mv {

MappedFile::~MappedFile() { Close(); }

void MappedFile::Close() {
  // The watch ends before the range is unmapped.
  m_watch.Stop();
  if (m_map != nullptr) ::munmap(m_map, m_mapSize);
  m_map = nullptr;
  m_mapSize = 0;
  m_read.clear();
  m_bytes = {};
}

bool MappedFile::Open(const std::string& fileName, std::uint64_t maxSize, int& errorCode) {
  Close();
  errorCode = 0;
  std::uint64_t size = 0;
  UniqueFd fd(OpenRegularFileUpTo(fileName, maxSize, size, errorCode));
  if (!fd.ok()) return false;
  // An empty file succeeds with empty Bytes() and no mapping.
  if (size == 0) return true;
  const auto length = static_cast<std::size_t>(size);
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd.get(), 0);
  if (map != MAP_FAILED) {
    // A mapping is kept only if watched; otherwise it is unmapped and the file read.
    if (m_watch.Watch(map, length)) {
      m_map = map;
      m_mapSize = length;
      m_bytes = std::string_view(static_cast<const char*>(map), length);
      return true;
    }
    ::munmap(map, length);
  }
  // No mapping to be had (or watched): the bytes are read.
  if (!ReadWholeFile(fileName, m_read, errorCode, maxSize)) return false;
  m_bytes = m_read;
  return true;
}

}  // namespace mv
