/*
 * Builds zip archives in memory with libzip for tests. Named entries are deflated from byte
 * strings, and one extra entry can hold a given count of zero bytes produced on demand by a
 * callback source, so a large entry never sits in memory. Write opens an archive on a kept buffer
 * source, adds the entries, closes the archive so libzip writes it, and then reads the buffer back
 * into a string.
 */
#include "support/zip_writer.h"

#include <zip.h>

#include <cstring>
#include <stdexcept>

namespace mv::test {
namespace {

// Callback state: size is the entry length, given counts the bytes handed out so far.
struct Zeros {
  std::uint64_t size;
  std::uint64_t given = 0;
};

// Implements libzip's source callback protocol. OPEN resets the counter so a reread starts over,
// and STAT reports the size before any reading.
zip_int64_t ZeroSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  auto* z = static_cast<Zeros*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      z->given = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // With size 100000 and len 65536, reads return 65536, then 34464, then 0, which marks the
      // end.
      const zip_uint64_t n = std::min<zip_uint64_t>(len, z->size - z->given);
      std::memset(data, 0, n);
      z->given += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = z->size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

std::string Write(const std::vector<ZipEntry>& entries, const std::string* zeroName, std::uint64_t zeros) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
  // The extra reference keeps the buffer alive after zip_close drops the archive's own, so it can
  // be read back; it is freed below.
  zip_source_keep(out);
  zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
  if (za == nullptr) throw std::runtime_error("zip_open_from_source");
  for (const ZipEntry& e : entries) {
    // The buffer source does not free the data it gets, so the entries' bytes must outlive
    // zip_close, where they are actually read.
    zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    const zip_int64_t index = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add");
    // Level 1 is the fastest deflate setting.
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  // state lives until zip_close, which is where the callback actually runs.
  Zeros state{zeros};
  if (zeroName != nullptr) {
    zip_source_t* s = zip_source_function(za, &ZeroSource, &state);
    const zip_int64_t index = zip_file_add(za, zeroName->c_str(), s, 0);
    if (index < 0) throw std::runtime_error("zip_file_add");
    zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  if (zip_close(za) != 0) throw std::runtime_error("zip_close");
  zip_source_open(out);
  // The size of the finished archive is found by seeking to the end of the buffer.
  zip_source_seek(out, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(out);
  zip_source_seek(out, 0, SEEK_SET);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_source_read(out, bytes.data(), bytes.size());
  zip_source_close(out);
  zip_source_free(out);
  zip_error_fini(&ze);
  return bytes;
}

}  // namespace

std::string ZipBytes(const std::vector<ZipEntry>& entries) { return Write(entries, nullptr, 0); }

std::string ZipBytesWithZeros(const std::vector<ZipEntry>& entries, const std::string& name, std::uint64_t zeros) {
  return Write(entries, &name, zeros);
}

}  // namespace mv::test
