#pragma once
// Zip archives written for tests with libzip's writer, independent of the workbook readers.

#include <cstdint>
#include <string>
#include <vector>

namespace mv::test {

struct ZipEntry {
  std::string name;
  std::string data;
};

// The archive's bytes, every entry deflated.
std::string ZipBytes(const std::vector<ZipEntry>& entries);
// The same plus one entry of `zeros` zero bytes, produced as it is compressed (so a test can
// make an archive whose part inflates far beyond what it holds).
std::string ZipBytesWithZeros(const std::vector<ZipEntry>& entries, const std::string& name, std::uint64_t zeros);

}  // namespace mv::test
