// Opening and saving SPC data files as the user experiences it: the questions, the messages,
// the backup file and the log lines.

#include <filesystem>
#include <system_error>

#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/file_update_lock.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/text.h"
#include "platform/file_dialogs.h"
#include "platform/log_sink.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "spc/spc_file.h"
#include "spc/spc_file_internal.h"

namespace mv {

std::string FileSizeCapText(std::uint64_t size, std::uint64_t cap) {
  return "Размер файла (" + std::to_string(size) + ") превышает максимально допустимый (" + std::to_string(cap) + ")";
}

namespace {

namespace fs = std::filesystem;

constexpr const char* kSavePlace = "SPC file";

platform::ILog& Log() { return platform::Current<platform::ILog>(); }

std::string FactsText(std::uint64_t size, TDateTime time, const char* unit) {
  return std::to_string(size) + unit + DateTimeText(time, true);
}

void ShowReadFailure(const SpcReadResult& result) {
  if (result.aborted) {
    ShowInfo(result.message);
  } else {
    ShowError(result.message, 0, result.place, 0, result.details);
  }
}

bool Exists(const std::string& fileName) {
  std::error_code ec;
  return fs::is_regular_file(fileName, ec);
}

// The save dialog; a name ending in ".smp" (an old sample file) takes the data file's extension.
std::optional<std::string> AskFileName(const TDatasetBasic& ds, const DatasetFileKind& kind) {
  platform::FileDialogRequest request;
  request.title = ds.fileName.empty() ? std::string("Сохранение файла") : "Сохранение файла " + ds.fileName;
  request.filter = kind.filter;
  request.defaultExt = kind.defaultExt;
  request.folder = ds.folder;
  request.fileName = fs::path(ds.fileName).filename().string();
  auto chosen = platform::Current<platform::IFileDialogs>().ChooseSave(request);
  if (chosen) {
    fs::path path(*chosen);
    if (SameText(path.extension().string(), ".smp")) path.replace_extension(std::string(".") + kind.defaultExt);
    *chosen = path.string();
  }
  return chosen;
}

// Takes the update lock of the file a save goes to: another writer of it finishes first, and
// none starts before the rename. False (after telling why) when another writer keeps it past the
// wait; a file that cannot be opened to be locked is left to the save's own checks.
bool LockTarget(const std::string& name, FileUpdateLock& lock) {
  int code = 0;
  if (lock.Acquire(name, FileUpdateLock::kDefaultWait, code) || !lock.TimedOut()) return true;
  ShowError(FileBusyMessage(name), 0, kSavePlace);
  return false;
}

// The name to save under without asking; nothing when the user is to choose one, or (cancelled)
// when there is to be no save. The lock is taken before the file is looked at.
std::optional<std::string> CurrentName(const TDatasetBasic& ds, const DatasetFileKind& kind, FileUpdateLock& lock,
                                       bool& cancelled) {
  const std::string& name = ds.fileName;
  if (name.empty() || !kind.hasExtension(name)) return std::nullopt;
  if (!LockTarget(name, lock)) {
    cancelled = true;
    return std::nullopt;
  }
  if (!Exists(name)) return name;
  std::uint64_t size = 0;
  TDateTime time = 0;
  FileFacts(name, size, time);
  const SaveOverCheck check =
      ds.isNew || ds.fromBackup ? SaveOverCheck::Unchanged : CheckSaveOver(ds.fileIdentity, IdentityOf(name));
  if (check == SaveOverCheck::TimeChanged) {
    Log().LogLine("File is changed since loading: " + FactsText(size, time, " bt, "), ds.slot);
    const bool keep = Ask("Файл " + name + "\r\n был кем-то изменен после загрузки в данном сеансе Morvalen.\r\n" +
                          "Время изменения - " + DateTimeText(time, true) +
                          "\r\nВы можете сохранить файл под другим именем или продолжить сохранение под текущим "
                          "именем, уничтожив при этом чужие изменения.\r\n\r\nСохранить под текущим именем?");
    return keep ? std::optional<std::string>(name) : std::nullopt;
  }
  if (check == SaveOverCheck::Replaced) {
    // Its time is the one read, yet it is another file: a rewrite within the same instant, or
    // another file put under the name with that time.
    Log().LogLine("File is replaced since loading: " + FactsText(size, time, " bt, "), ds.slot);
    platform::ChoiceRequest request;
    request.caption = "Требуется подтверждение";
    request.text = ChangedFileText(name);
    request.buttons.assign(std::begin(kChangedFileButtons), std::end(kChangedFileButtons));
    request.defaultButton = static_cast<int>(ChangedFileAnswer::SaveAs);
    request.cancelButton = static_cast<int>(ChangedFileAnswer::Cancel);
    switch (ChangedFileAnswerOf(platform::Current<platform::IPrompts>().Choose(request))) {
      case ChangedFileAnswer::Overwrite:
        return name;
      case ChangedFileAnswer::SaveAs:
        return std::nullopt;
      case ChangedFileAnswer::Cancel:
        cancelled = true;
        return std::nullopt;
    }
  }
  if (ds.isNew && !ds.loaded && !ds.replaceAllowed) {
    const bool keep = Ask("Файл " + name + "\r\n уже существует.\r\n\r\nСохранить набор данных под этиим именем?");
    return keep ? std::optional<std::string>(name) : std::nullopt;
  }
  return name;
}

}  // namespace

std::optional<std::string> ChooseSaveName(const TDatasetBasic& ds, bool askName, const DatasetFileKind& kind,
                                          FileUpdateLock* lock) {
  FileUpdateLock own;
  FileUpdateLock& held = lock ? *lock : own;
  std::optional<std::string> name;
  bool cancelled = false;
  if (!askName) name = CurrentName(ds, kind, held, cancelled);
  if (cancelled) return std::nullopt;
  if (!name) {
    // Another name: the lock goes to the file chosen (the dialog has asked about replacing it).
    held.Release();
    name = AskFileName(ds, kind);
    std::error_code ec;
    if (name && !LockTarget(fs::absolute(*name, ec).string(), held)) return std::nullopt;
  }
  return name;
}

std::string OfferBackup(const std::string& fileName) {
  const std::string backup = BackupName(fileName);
  if (!Exists(backup)) return {};
  std::uint64_t size = 0;
  TDateTime time = 0;
  FileFacts(backup, size, time);
  if (!Ask("Неудачно завершилась попытка открытия файла\r\n" + fileName + ",\r\nно существует прежняя версия "
           "данного файла\r\n" + backup + "\r\n" + FactsText(size, time, " байт, ") +
           "\r\n\r\nЗагрузить прежнюю версию?")) {
    return {};
  }
  Log().LogLine("Try to load BAK file " + backup + ", " + FactsText(size, time, " bt, "));
  return backup;
}

std::unique_ptr<TDatasetSPC> LoadDatasetFile(const std::string& fileName, std::string* loadLine) {
  SpcReadResult result = ReadSpcFile(fileName);
  bool fromBackup = false;
  if (!result.Ok()) {
    ShowReadFailure(result);
    const std::string backup = result.aborted ? std::string() : OfferBackup(fileName);
    if (backup.empty()) return nullptr;
    result = ReadSpcFile(backup);
    if (!result.Ok()) {
      ShowReadFailure(result);
      return nullptr;
    }
    fromBackup = true;
    // The dataset keeps the name the user opened; saving under it leaves the backup alone.
    std::error_code ec;
    result.dataset->fileName = fs::absolute(fileName, ec).string();
    result.dataset->fromBackup = true;
  }
  TDatasetSPC& ds = *result.dataset;
  std::string line = "Load DS from file: " + ds.LogDetails() + ", ver=" + std::to_string(ds.formatVersion) +
                     ", count=" + std::to_string(ds.saveCounter) + (fromBackup ? ", from BAK" : "");
  if (loadLine) {
    *loadLine = std::move(line);
  } else {
    Log().LogLine(line);
  }
  return std::move(result.dataset);
}

bool SaveDatasetFile(TDatasetSPC& ds, bool askName, const std::function<bool(const std::string&)>& nameAllowed) {
  static const DatasetFileKind kSpcKind{"Файл данных SPC (*.mvl)", "mvl", HasSpcExtension};
  // Held from the check of the file to the rename over it.
  FileUpdateLock lock;
  const std::optional<std::string> name = ChooseSaveName(ds, askName, kSpcKind, &lock);
  if (!name) return false;
  std::error_code ec;
  const std::string target = fs::absolute(*name, ec).string();
  if (nameAllowed && !nameAllowed(target)) return false;
  // A file that may not be written is refused before anything is done to it or beside it.
  if (const int refusal = ReplaceRefusal(target); refusal != 0) {
    ShowError(WriteFailureText(target, refusal), 0, kSavePlace);
    return false;
  }
  const bool sameName = !ds.fileName.empty() && fs::absolute(ds.fileName, ec).string() == target;
  // A save that does not happen leaves the dataset as it was, its identity included: an example
  // that failed to save under another name is still the example of its own file.
  const std::int32_t previousId = ds.id;
  const std::uint32_t previousFlags = ds.accessFlags;
  const auto unsaved = [&] {
    ds.id = previousId;
    ds.accessFlags = previousFlags;
    return false;
  };
  if (ds.isNew || !sameName) ds.SetNewIdentifier();
  bool keptBackup = false;
  if (Options().keepPreviousDataFile && Exists(target) && !(ds.fromBackup && sameName)) {
    keptBackup = KeepCopyAs(target, BackupName(target));
  }
  Log().LogLine("Save " + target + ", " + ds.LogDetails() + ", count=" + std::to_string(NextSaveCounter(ds.saveCounter)) +
                    (keptBackup ? ", BAK preserved" : ""),
                ds.slot);
  std::string error;
  bool aborted = false;
  if (!WriteSpcFile(ds, target, error, &aborted)) {
    if (aborted) {
      Log().LogLine("Save aborted by user: " + target, ds.slot);
      ShowInfo(error);
    } else {
      ShowError(error, 0, kSavePlace);
    }
    return unsaved();
  }
  ds.fileName = target;
  ds.folder = fs::path(target).parent_path().string();
  ds.saveCounter = NextSaveCounter(ds.saveCounter);
  ds.fromBackup = false;
  ds.formatVersion = kSpcFileVersion;
  ds.RecordFileFacts(target);
  ds.MarkSaved();
  return true;
}

}  // namespace mv
