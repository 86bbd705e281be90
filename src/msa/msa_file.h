#pragma once
// The MSA data file (extension msa): the whole MSA dataset in one binary file, always written
// as format version 4; versions 1 to 4 are read.
//
//   header (1958)  three reference books (34-byte list header, items of 31 bytes + text)
//   studies (409-byte INSP header, TV approach (53), three raw texts, kind data)
//
// Nothing follows the last study: other bytes than a short zero padding mean the counts are
// wrong (a study count lowered hides studies), and so does a count of studies the file does not
// hold; both are damage.
//
// Every count, length, kind and magic read is checked against its capacity and the bytes left
// before it is used; a damaged file gives the system's message and nothing else happens. Saving
// writes a temporary file beside the target and renames it over the target only when complete.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "msa/dataset_msa.h"

namespace mv {

inline constexpr std::uint16_t kMsaFileVersion = 4;
inline constexpr std::size_t kMsaHeaderSize = 1958;

// Whether fileName has the extension "msa" in any letter case.
bool HasMsaExtension(const std::string& fileName);

// The outcome of reading an msa file, without any window.
struct MsaReadResult {
  std::unique_ptr<TDatasetMSA> dataset;  // only on success
  std::string message;  // the error window's text
  std::string logLine;  // a line for the log before the message ("*Bad file format ...")
  std::string place;    // the error window's title
  bool aborted = false;
  // On success: where the last study (or book) ends; what follows it, at most kMaxZeroTail
  // bytes, is all zeros.
  std::uint64_t dataEnd = 0;
  bool Ok() const { return dataset != nullptr; }
};

// Reads bytes (fileName names the file in messages). On success every study's cache is
// refreshed and the books' counters are raised above every identifier the studies refer to.
MsaReadResult ReadMsaBytes(std::string_view bytes, const std::string& fileName);
// Reads a file; on success the dataset has its file name, folder, size and time.
MsaReadResult ReadMsaFile(const std::string& fileName);

// The file's bytes (version 4) for the dataset saved at saveTime; the save counter written is
// the dataset's plus one. programDate as for the writer stamp.
std::string EncodeMsaFile(const TDatasetMSA& dataset, TDateTime saveTime,
                          std::optional<TDateTime> programDate = std::nullopt);
// Writes safely (temporary file, flush, rename); on failure `error` holds the message
// ("Сбой при записи файла" CR LF name CR LF CR LF cause). Does not change the dataset.
bool WriteMsaFile(const TDatasetMSA& dataset, const std::string& fileName, std::string& error,
                  std::optional<TDateTime> programDate = std::nullopt);

// The program's flows, with their windows and log lines.
// Loading: "Не найден файл", the damaged-file messages, the backup offer; nothing on failure.
// The "Load DS from file" line goes to the log, or into *loadLine when given.
bool LoadMsaFile(const std::string& fileName, std::unique_ptr<TDatasetMSA>& dataset, std::string* loadLine = nullptr);
// Saving under fileName (empty: the dataset's own name): a new identifier when the name is new,
// the backup when the option is on, the log line, the safe write; on success the dataset takes
// the name and counts as saved. A failure shows its message and leaves the dataset modified.
bool SaveMsaFile(TDatasetMSA& dataset, const std::string& fileName);
// The shell's save: the name chosen as for the SPC data file (its own, asking about conflicts,
// or the save dialog), nameAllowed consulted (it may refuse, telling the user why), then
// SaveMsaFile.
bool SaveMsaDatasetFile(TDatasetMSA& dataset, bool askName,
                        const std::function<bool(const std::string& target)>& nameAllowed = {});

}  // namespace mv
