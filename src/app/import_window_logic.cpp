/*
 * Holds the checks and steps of the import window. ShellImportAccess gives the import the current
 * dataset, path expansion and the open-dataset limit; the free functions refuse a missing or
 * unknown name and an smp import without a current SPC dataset. ImportWindowLogic checks a file
 * into m_plan through CheckImport and remembers its time; Reload compares that time to skip an
 * unchanged file; Import executes the checked plan, lets the caller place the result and only then
 * may delete the source.
 */
#include "app/import_window_logic.h"

#include <filesystem>
#include <system_error>

#include "app/config_file.h"
#include "app/shell.h"
#include "core/date_time.h"
#include "core/file_facts.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// The log service registered with the platform at the time of the call.
platform::ILog& Log() { return platform::Current<platform::ILog>(); }

bool FileExists(const std::string& fileName) {
  std::error_code ec;
  // False for an empty name and for a folder; a filesystem error counts as absent instead of
  // throwing.
  return !fileName.empty() && fs::is_regular_file(fileName, ec);
}

}  // namespace

// --- the shell as the import sees it ---

TDatasetSPC* ShellImportAccess::CurrentDataset() { return m_shell.Datasets().CurrentSpc(); }

std::string ShellImportAccess::CurrentName() const {
  const OpenDatasetList& list = m_shell.Datasets();
  // Empty when no dataset is current (index below 0).
  return list.CurrentIndex() >= 0 ? list.DisplayName(list.CurrentIndex()) : std::string();
}

std::string ShellImportAccess::ExpandPath(std::string_view text) const {
  // Without a configuration the text is returned as typed.
  return m_config ? m_config->ExpandPath(text, true) : std::string(text);
}

bool ShellImportAccess::IsFileOpen(const std::string& fileName) const {
  return m_shell.Datasets().IndexOfFile(fileName) >= 0;
}

bool ShellImportAccess::HasFreeSlot() const { return !m_shell.Datasets().Full(); }

std::string ShellImportAccess::NoFreeSlotText() const { return OpenLimitText(); }

// --- the options window ---

std::optional<std::string> ImportNameRefusal(const std::string& fileName) {
  // Trimmed first, so a name of only spaces counts as missing.
  const std::string name(Trim(fileName));
  if (name.empty()) return std::string("Не указано имя файла для импорта");
  ImportOptions probe;
  // A throwaway options object only to learn the type: "data.txt" is refused, "data.MEF" passes.
  if (!probe.SetFileName(name)) return "Неизвестное расширение имени файла - " + name;
  return std::nullopt;
}

std::optional<std::string> SmpImportRefusal(const TDatasetSPC* current) {
  if (current == nullptr) return std::string("Импорт файлов *.smp возможен только в открытый набор данных");
  // Every dataset the shell holds today is an SPC dataset; the check stays for the other kind.
  if (current->kind != DatasetKind::Spc) return std::string("Текущий набор не является набором данных SPC");
  return std::nullopt;
}

// --- the import window ---

ImportWindowLogic::ImportWindowLogic(ImportOptions options, ImportShell& shell)
    : m_options(std::move(options)), m_shell(shell) {}

bool ImportWindowLogic::CheckFile(const std::string& fileName) {
  // The tries count the checks of one file; another file starts again at 1.
  m_tries = fileName == m_checkedFile ? m_tries + 1 : 1;
  m_checkedFile = fileName;
  m_options.SetFileName(fileName);
  std::uint64_t size = 0;
  // Reset before the new file's facts are read, so the previous file's time is not carried over.
  m_checkedTime = 0;
  FileFacts(fileName, size, m_checkedTime);
  // CheckImport fills m_plan from the options just set; Import, Reload and the texts below read
  // that plan.
  return CheckImport(m_plan, m_options, m_shell, m_tries);
}

// Checks again the file the options name, counting as another try of the same file.
bool ImportWindowLogic::Check() { return CheckFile(m_options.fileName); }

bool ImportWindowLogic::Choose(const std::string& fileName) {
  // A missing file is reported and not checked, so m_plan keeps the earlier result.
  if (!FileExists(fileName)) {
    ShowError("Файл для импорта " + fileName + " не найден");
    return false;
  }
  return CheckFile(fileName);
}

bool ImportWindowLogic::Reload() {
  const std::string& fileName = m_options.fileName;
  std::uint64_t size = 0;
  TDateTime time = 0;
  if (!FileExists(fileName) || !FileFacts(fileName, size, time)) {
    ShowError("Файл для импорта не найден:\r\n\r\n" + fileName);
    return false;
  }
  // Same name and modification time as the last check: nothing is read again, and the earlier
  // verdict stands.
  if (fileName == m_checkedFile && time == m_checkedTime) {
    ShowInfo("Файл для импорта " + fileName + " не был изменен, перезагрузка не требуется");
    return m_plan.passed;
  }
  return CheckFile(fileName);
}

std::string ImportWindowLogic::FactsText() const {
  // Both zero means no file facts yet, so the window shows nothing.
  if (m_plan.fileTime == 0 && m_plan.fileSize == 0) return {};
  return std::to_string(m_plan.fileSize) + " байт, " + DateTimeText(m_plan.fileTime, true);
}

bool ImportWindowLogic::SaveAtOnceOffered() const {
  // Offered only for a passed check that builds a new dataset and knows a file name to save it to.
  return m_plan.passed && m_plan.target == ImportTarget::NewDataset && !m_plan.targetFileName.empty();
}

std::string ImportWindowLogic::SaveAtOnceText() const {
  if (!SaveAtOnceOffered()) return "Сохранить созданный набор данных в файл";
  return "Сохранить созданный набор данных в файл " + m_plan.targetFileName;
}

bool ImportWindowLogic::Import(const Placer& place) {
  if (!CanImport()) return false;
  // A stored saveAtOnce counts only when offered, so it is ignored for an import into an open
  // dataset.
  const bool saveAtOnce = m_options.saveAtOnce && SaveAtOnceOffered();
  if (!ExecuteImport(m_plan, m_shell, saveAtOnce)) return false;
  // The source goes only once what it gave is in place (and saved, when that was asked).
  const Placement placement = place ? place(m_plan) : Placement{};
  if (!placement.placed) return false;
  m_done = true;
  bool deleted = false;
  // Deleting needs both the user's option and the placer's consent; a failed remove only changes
  // the log line and message.
  if (m_options.deleteAfter && placement.sourceMayGo) {
    std::error_code ec;
    deleted = fs::remove(m_plan.fileName, ec) && !ec;
  }
  Log().LogLine(ImportDoneLogLine(m_plan, deleted));
  ShowInfo(ImportDoneText(m_plan, deleted));
  return true;
}

void ImportWindowLogic::Leave() {
  // Nothing is logged after a finished import or when no check passed.
  if (m_done || !m_plan.passed) return;
  Log().LogLine("Cancel import");
}

std::string ImportWindowLogic::WriteListing(const std::string& folder) const {
  std::error_code ec;
  // An empty folder means the system temp folder; if that cannot be found, nothing is written and
  // "" is returned.
  const fs::path dir = folder.empty() ? fs::temp_directory_path(ec) : fs::path(folder);
  if (ec) return {};
  const std::string name = (dir / "mef_source.htm").string();
  // The full path on success, "" when the listing could not be saved.
  return m_plan.listing.SaveToFile(name) ? name : std::string();
}

}  // namespace mv
