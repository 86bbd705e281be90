#pragma once
// A regular file's bytes mapped into memory for reading: no copy of the file is made and no
// fresh memory is cleared for it, which for a table of tens of megabytes is most of the time
// reading it takes.
//
// The mapping is watched (MappingWatch): a file that shrinks while it is mapped or whose storage
// fails to read gives pages of zeros instead of stopping the program, and Damaged() becomes
// true: a reader checks it once it is done and reports the file as unreadable rather than
// trusting what it read.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/mapping_watch.h"

namespace mv {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps fileName (a regular file, opened as OpenRegularFile opens it) of at most maxSize bytes.
  // False with the file error code (FileErrorText; 8 for a file larger than maxSize) on failure.
  // Where the file cannot be mapped it is read into memory instead, with the same result.
  [[nodiscard]] bool Open(const std::string& fileName, std::uint64_t maxSize, int& errorCode);

  std::string_view Bytes() const { return m_bytes; }
  // True when part of the file was lost while it was mapped (see above).
  bool Damaged() const { return m_watch.Damaged(); }

 private:
  void Close();

  std::string_view m_bytes;
  void* m_map = nullptr;
  std::size_t m_mapSize = 0;
  MappingWatch m_watch;
  std::string m_read;  // the bytes, where they were read instead of mapped
};

}  // namespace mv
