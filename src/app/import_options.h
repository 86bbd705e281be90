#pragma once
// The options of the exchange-file and old-sample-file imports, kept in the configuration's
// text-import area (294 bytes) from one use to the next.
//
// Layout (offsets in bytes):
//     0  251  import file name: a length byte and up to 250 characters (Windows-1251)
//   251    1  file type: 0 unknown, 1 old sample file (smp), 2 exchange file (mef)
//   252    1  show the data before the import (bool)
//   253    1  delete the import file after a successful import (bool)
//   254    1  save a dataset the import built at once (bool)
//   255    6  the name's extension: a length byte and up to 5 characters, lower case, no dot
//   261   31  not used (zero)
//   292    2  not used, kept as read

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

enum class ImportFileType : std::uint8_t { Unknown = 0, Smp = 1, Mef = 2 };

struct ImportOptions {
  static constexpr std::size_t kRecordSize = 294;
  static constexpr std::size_t kFileNameMax = 250;
  static constexpr std::size_t kExtensionMax = 5;

  std::string fileName;
  ImportFileType fileType = ImportFileType::Mef;
  bool showData = true;
  bool deleteAfter = false;
  bool saveAtOnce = false;
  std::string extension;
  std::array<std::uint8_t, 2> kept{};

  // Trims the name, keeps at most 250 characters, stores its extension and sets the type:
  // "smp" 1, "mef" 2 (letter case ignored), anything else 0, which is refused (false).
  bool SetFileName(std::string_view name);

  bool operator==(const ImportOptions&) const = default;
};

// The record, kRecordSize bytes.
std::string EncodeImportOptions(const ImportOptions& options);
// Reads a record; one shorter than kRecordSize gives the options of a new record. A type out
// of range becomes 0; the extension and type follow the stored name's when they disagree.
ImportOptions DecodeImportOptions(std::string_view bytes);
// The record of new options, for the configuration's default image of the area.
std::string DefaultImportOptionsImage();

// The extension of a file name in lower case without the dot ("" when none).
std::string LowerExtension(std::string_view fileName);

}  // namespace mv
