/*
 * Converts import options to and from the fixed 294-byte record laid out in the header, and
 * derives the file type from the name's extension. SetFileName and DecodeImportOptions both go
 * through LowerExtension and TypeOf, so a set name decides the stored extension and type.
 */
#include "app/import_options.h"

#include "core/short_text.h"
#include "core/text.h"

namespace mv {
namespace {

// Byte offsets of the record's fields; they must match the header's layout.
constexpr std::size_t kNameAt = 0;
constexpr std::size_t kTypeAt = 251;
constexpr std::size_t kShowAt = 252;
constexpr std::size_t kDeleteAt = 253;
constexpr std::size_t kSaveAt = 254;
constexpr std::size_t kExtensionAt = 255;
// The two bytes here are copied through unchanged; 261..291 stay zero.
constexpr std::size_t kKeptAt = 292;

// Compares exactly, so it expects a lower-cased extension; callers pass one from LowerExtension or
// LowerCase.
ImportFileType TypeOf(std::string_view extension) {
  if (extension == "smp") return ImportFileType::Smp;
  if (extension == "mef") return ImportFileType::Mef;
  return ImportFileType::Unknown;
}

}  // namespace

std::string LowerExtension(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  const std::size_t dot = fileName.rfind('.');
  // A dot before the last separator belongs to a folder: "C:\a.b\file" gives "", and so does a
  // name without a dot; "x.MEF" gives "mef".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return LowerCase(fileName.substr(dot + 1));
}

bool ImportOptions::SetFileName(std::string_view name) {
  // Trimmed before cutting, so surrounding spaces do not count toward the 250 characters.
  fileName = CutToChars(Trim(name), kFileNameMax);
  extension = CutToChars(LowerExtension(fileName), kExtensionMax);
  fileType = TypeOf(extension);
  return fileType != ImportFileType::Unknown;
}

std::string EncodeImportOptions(const ImportOptions& options) {
  // Zero-filled, so the unused bytes 261..291 are written as zero.
  std::string record(ImportOptions::kRecordSize, '\0');
  PutShortText(record, kNameAt, options.fileName, ImportOptions::kFileNameMax);
  record[kTypeAt] = static_cast<char>(options.fileType);
  record[kShowAt] = options.showData ? 1 : 0;
  record[kDeleteAt] = options.deleteAfter ? 1 : 0;
  record[kSaveAt] = options.saveAtOnce ? 1 : 0;
  PutShortText(record, kExtensionAt, options.extension, ImportOptions::kExtensionMax);
  record[kKeptAt] = static_cast<char>(options.kept[0]);
  record[kKeptAt + 1] = static_cast<char>(options.kept[1]);
  return record;
}

ImportOptions DecodeImportOptions(std::string_view bytes) {
  ImportOptions options;
  // A short record yields a default object: empty name, exchange-file type, show data on, the
  // other flags off.
  if (bytes.size() < ImportOptions::kRecordSize) return options;
  options.fileName = GetShortText(bytes, kNameAt, ImportOptions::kFileNameMax);
  const auto type = static_cast<std::uint8_t>(bytes[kTypeAt]);
  // Bytes 0..2 are the enum's values; any other byte becomes Unknown.
  options.fileType = type <= 2 ? static_cast<ImportFileType>(type) : ImportFileType::Unknown;
  options.showData = bytes[kShowAt] != 0;
  options.deleteAfter = bytes[kDeleteAt] != 0;
  options.saveAtOnce = bytes[kSaveAt] != 0;
  options.extension = LowerCase(GetShortText(bytes, kExtensionAt, ImportOptions::kExtensionMax));
  options.kept = {static_cast<std::uint8_t>(bytes[kKeptAt]), static_cast<std::uint8_t>(bytes[kKeptAt + 1])};
  // The name decides: a record edited by hand cannot claim a type its name does not have.
  if (!options.fileName.empty()) {
    const std::string extension = CutToChars(LowerExtension(options.fileName), ImportOptions::kExtensionMax);
    // A record holding name "a.smp", extension "mef" and type 2 is read as extension "smp" and
    // type 1.
    if (extension != options.extension || TypeOf(extension) != options.fileType) {
      options.extension = extension;
      options.fileType = TypeOf(extension);
    }
  }
  return options;
}

// Empty name, type byte 2, show-data byte 1, every other byte zero.
std::string DefaultImportOptionsImage() { return EncodeImportOptions(ImportOptions{}); }

}  // namespace mv
