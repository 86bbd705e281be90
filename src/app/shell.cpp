/*
 * Keeps the program's list of open datasets and moves each file in and out of it: opening by
 * extension (sample files, exchange files sent to the import window, MSA and SPC data files),
 * creating, placing imported datasets, saving, exporting and closing, with password prompts,
 * history records, log lines and status text on the way. BusyScope marks long operations, so
 * queued opens and the end of the run wait until they finish. Closing shares one "all" choice
 * across a run of closes; CloseDataset and CloseAll reset it before and after. Messages from other
 * instances are decoded here and answered, or their files queued. The view may be absent, so every
 * call to it is checked first.
 */
#include "app/shell.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "app/config_file.h"
#include "app/dataset_history.h"
#include "app/password.h"
#include "app/report_lists_logic.h"
#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_facts.h"
#include "core/messages.h"
#include "core/text.h"
#include "msa/msa_file.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "platform/instance_channel.h"
#include "platform/log_sink.h"
#include "platform/prompts.h"
#include "platform/services.h"
#include "reports/report_kinds.h"
#include "spc/mef_writer.h"
#include "spc/smp_file.h"
#include "spc/spc_file.h"

namespace mv {
namespace {

namespace fs = std::filesystem;

// Every log line in this file goes through the ILog service that platform::Current returns.
platform::ILog& Log() { return platform::Current<platform::ILog>(); }

}  // namespace

// Shown by OpenDatasetFile, PlaceImported and NewDataset when the list has no room for another
// dataset.
std::string OpenLimitText() {
  return "Количество открытых наборов данных достигло максимума - " + std::to_string(kMaxOpenDatasets) +
         ". Закройте один из них, чтобы создать или открыть новый";
}

namespace {

// SaveDataset shows this when an example file would be written under its own name outside debug
// mode.
std::string ExampleSaveText(const std::string& fileName) {
  return "Набор данных\r\n" + fileName +
         "\r\nне может быть сохранен под своим именем, т.к. он является файлом примера и не должен изменяться "
         "пользователем.\r\n\r\nОднако, если внесенные изменения нужны для дальнейшей работы, этот набор данных "
         "можно сохранить под другим именем через пункт меню \"Файл/Сохранить как...\"";
}

}  // namespace

// extension() keeps the leading dot, so substr(1) drops it: "data.xyz" is shown as xyz. A name
// without an extension gives an empty string, and the check skips substr(1), which would throw on
// it.
std::string UnknownExtensionText(const std::string& fileName) {
  const std::string ext = fs::path(fileName).extension().string();
  return "Неизвестное расширение имени файла - " + Quoted(ext.empty() ? ext : ext.substr(1)) +
         "\r\n\r\nНе опознан тип загружаемого файла " + Quoted(fileName) +
         "\r\n\r\nДанная версия приложения Morvalen может работать только с файлами, имеющими расширения:\r\n"
         "mvl, smp, msa, mef\r\n\r\nЕсли Вы считаете, то текущее расширение файла указано неверно, то Вы можете "
         "изменить его средствами операционной системы и загрузить файл снова";
}

std::optional<std::string> NotYetOpenedText(const std::string&) {
  // Every kind of file the program knows is opened now (MSA data files too).
  return std::nullopt;
}

// m_busy counts the live scopes, and each scope keeps the activity text it replaced. The
// destructor restores that text, so nested scopes give back the outer text in reverse order.
Shell::BusyScope::BusyScope(Shell& shell, std::string activity) : m_shell(shell), m_previous(shell.m_activity) {
  ++m_shell.m_busy;
  m_shell.m_activity = std::move(activity);
}

Shell::BusyScope::~BusyScope() {
  --m_shell.m_busy;
  m_shell.m_activity = m_previous;
}

// The view may be null here and later, and SetView can replace it at any time.
Shell::Shell(ShellView* view) : m_view(view) {}

void Shell::SetView(ShellView* view) { m_view = view; }

void Shell::SetStatus(std::string text) {
  m_status = std::move(text);
  if (m_view) m_view->StatusChanged(m_status);
}

void Shell::Changed() {
  if (m_view) m_view->DatasetsChanged();
}

// The source code goes into the "-Open.<source>" log line and tells where the request came from
// (dialog, another instance, command line, previous session). A file that is open already is
// checked before the limit, so it can still be shown when the list is full.
bool Shell::OpenDatasetFile(const std::string& fileName, int source) {
  BusyScope busy(*this, "opening " + fileName);
  // A file that is open already is only shown, even when no further dataset could be opened.
  if (const int open = m_list.IndexOfFile(fileName); open >= 0) {
    m_list.SetCurrent(open);
    SetStatus("Запрошенный файл уже открыт " + Quoted(fileName));  // the file asked for is open already
    Changed();
    return true;
  }
  if (m_list.Full()) {
    ShowWarning(OpenLimitText());
    return false;
  }
  std::uint64_t size = 0;
  TDateTime time = 0;
  // When FileFacts fails, only this log line is skipped; the load is still tried.
  if (FileFacts(fileName, size, time)) {
    Log().LogLine("-Open." + std::to_string(source) + ": File " + Quoted(fileName) + ", " + std::to_string(size) +
                  " bt, " + DateTimeText(time, true));
  }
  // An old sample file becomes a new dataset named after it, never saved: saving asks for a
  // data file's name.
  if (SameText(fs::path(fileName).extension().string(), ".smp")) return OpenSmpFile(fileName);
  // An exchange file goes to the import window with fresh options; the run's switches set two.
  if (SameText(fs::path(fileName).extension().string(), ".mef")) {
    ImportOptions options;
    options.SetFileName(fileName);
    // showData keeps its own default when the switch is off, while deleteAfter always takes the
    // switch's value.
    options.showData = options.showData || importShowData;
    options.deleteAfter = importDeleteAfter;
    // Without a view the exchange file cannot be imported, and the open fails.
    return m_view != nullptr && m_view->ImportExchangeFile(options);
  }
  const bool msa = HasMsaExtension(fileName);
  if (!msa && !HasSpcExtension(fileName)) {
    // NotYetOpenedText always returns nullopt, so this path always ends in the unknown-extension
    // error.
    if (const std::optional<std::string> notYet = NotYetOpenedText(fileName)) {
      ShowWarning(*notYet);
    } else {
      ShowError(UnknownExtensionText(fileName));
    }
    return false;
  }
  std::string loadLine;
  std::unique_ptr<TDatasetBasic> ds;
  // Only bad_alloc is caught here; any other exception from a loader reaches the caller.
  try {
    if (msa) {
      std::unique_ptr<TDatasetMSA> loaded;
      if (LoadMsaFile(fileName, loaded, &loadLine)) ds = std::move(loaded);
    } else {
      ds = LoadDatasetFile(fileName, &loadLine);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory while loading: this file fails with the system's message, and the open
    // datasets stay as they are.
    ShowError("Сбой при загрузке файла\r\n" + fileName + "\r\n\r\n" + FileErrorText(kOutOfMemoryCode));
    return false;
  }
  // A null dataset ends the open with false, and nothing more is shown here.
  if (!ds) return false;
  // The password is asked only when a hash is set and the open-with-password flag is on; either
  // one alone opens the file freely.
  if (ds->passwordHash != 0 && (ds->accessFlags & access_flag::kPasswordOnOpen) != 0 &&
      !AskPassword(*ds, "файлу " + Quoted(ds->fileName))) {
    Log().LogLine("Access denied: password failed (owner - " + ds->responsible + ")");
    ShowError("Доступ к файлу " + Quoted(ds->fileName) + " невозможен без указания пароля");
    return false;
  }
  // A dataset loaded from its backup starts as modified.
  if (!ds->fromBackup) ds->MarkSaved();
  // A dataset with no identifier gets a new one and is touched.
  if (ds->id == 0) {
    ds->SetNewIdentifier();
    ds->Touch();
  }
  // The name is copied before Add takes the dataset, because ds is empty after the move.
  const std::string name = ds->fileName;
  // OpenWithDialog starts in this folder the next time.
  m_lastOpenedFolder = fs::path(name).parent_path().string();
  const int index = m_list.Add(std::move(ds));
  Log().LogLine(loadLine, m_list.Entry(index)->slot);
  // Only SPC datasets are checked for unreadable kinds, and an empty result logs nothing.
  if (const TDatasetSPC* spc = m_list.Spc(index)) {
    const std::string unreadable = UnreadableKindsLogLine(*spc);
    if (!unreadable.empty()) Log().LogLine(unreadable, m_list.Entry(index)->slot);
  }
  RecordHistory(index, HistoryEvent::Opened);
  SetStatus(TimeText(platform::Current<platform::IClock>().Now(), true) + "  Открыт файл " + Quoted(name));
  Changed();
  return true;
}

// Unlike OpenDatasetFile, this asks for no password and records no history; the dataset has no
// identifier check either.
bool Shell::OpenSmpFile(const std::string& fileName) {
  std::unique_ptr<TDatasetSPC> ds;
  try {
    ds = LoadSmpFile(fileName);
  } catch (const std::bad_alloc&) {
    ShowError("Сбой при загрузке файла\r\n" + fileName + "\r\n\r\n" + FileErrorText(kOutOfMemoryCode));
    return false;
  }
  if (!ds) return false;
  const std::string name = ds->fileName;
  m_lastOpenedFolder = fs::path(name).parent_path().string();
  const std::string loadLine = "Load DS from SMP file: " + ds->LogDetails();
  const int index = m_list.Add(std::move(ds));
  Log().LogLine(loadLine, m_list.Entry(index)->slot);
  SetStatus(TimeText(platform::Current<platform::IClock>().Now(), true) + "  Открыт файл " + Quoted(name));
  Changed();
  return true;
}

// *saved is cleared first, so every early return reports "not saved". The return value only tells
// whether the dataset was placed; a failed save still returns true.
bool Shell::PlaceImported(std::unique_ptr<TDatasetSPC> ds, bool saveAtOnce, bool* saved) {
  if (saved) *saved = false;
  if (!ds) return false;
  if (m_list.Full()) {
    ShowWarning(OpenLimitText());
    return false;
  }
  // A template's password comes with it: the dataset opens only with it, as a file would.
  if (ds->passwordHash != 0 && (ds->accessFlags & access_flag::kPasswordOnOpen) != 0 && !ds->unlocked &&
      !AskPassword(*ds, "файлу " + Quoted(ds->fileName))) {
    Log().LogLine("Access denied: password failed (owner - " + ds->responsible + ")");
    ShowError("Доступ к файлу " + Quoted(ds->fileName) + " невозможен без указания пароля");
    return false;
  }
  const bool named = !ds->fileName.empty();
  // Unnamed imports share m_newCount with NewDataset: after "Новый SPC 1" and "Новый MSA 2", the
  // next unnamed import is "Новый SPC 3".
  const int index = named ? m_list.Add(std::move(ds)) : m_list.Add(std::move(ds), "Новый SPC " + std::to_string(++m_newCount));
  // The slot is read after Add because the save below finds the dataset by slot.
  const int slot = m_list.Entry(index)->slot;
  m_list.SetCurrent(index);
  Log().LogLine("New file is imported " + Quoted(m_list.DisplayName(index)) + ": " + m_list.At(index)->ContentsText(),
                slot);
  SetStatus(TimeText(platform::Current<platform::IClock>().Now(), true) + "  Открыт файл " +
            Quoted(m_list.DisplayName(index)));
  Changed();
  if (saveAtOnce) {
    const bool done = SaveDataset(slot, false);
    if (saved) *saved = done;
  }
  return true;
}

bool Shell::ExportCurrent() {
  const int index = m_list.CurrentIndex();
  if (!m_list.At(index)) return false;
  TDatasetSPC* ds = m_list.Spc(index);
  if (!ds) {
    ShowWarning("Данная функция поддерживается только для наборов данных SPC");
    return false;
  }
  // Pending edits are committed first; if that fails, the export stops before the dialog.
  if (!m_edits.CommitAll(m_list.Entry(index)->slot)) return false;
  platform::FileDialogRequest request;
  request.title = "Экспорт данных в файл";
  request.filter = "Файл обмена данными (*.mef)";
  request.defaultExt = "mef";
  const std::string base = ds->fileName.empty() ? m_list.DisplayName(index) : ds->fileName;
  // "C:/d/a.mvl" is offered as "C:/d/a.mef"; an unnamed "Новый SPC 2" is offered as "Новый SPC
  // 2.mef".
  request.fileName = fs::path(base).replace_extension(".mef").string();
  const std::optional<std::string> chosen = platform::Current<platform::IFileDialogs>().ChooseSave(request);
  if (!chosen) return false;
  // The busy scope starts only after a file is chosen, so it does not cover the dialog.
  BusyScope busy(*this, "exporting " + *chosen);
  // The writer logs the export and tells the user.
  return ExportDataset(*ds, *chosen);
}

bool Shell::OpenWithDialog(bool msa) {
  platform::FileDialogRequest request;
  request.title = "Открыть файл данных";
  const std::string spc = "Файл данных SPC (*.mvl)";
  const std::string msaFiles = "Файл данных MSA (*.msa)";
  const std::string any = "Файл данных любого поддерживаемого формата (*.mvl *.smp *.msa *.mef)";
  // The filter of the command used comes first, so the dialog starts with it.
  request.filter = msa ? msaFiles + ";;" + spc + ";;" + any + ";;Все файлы (*)"
                       : spc + ";;" + msaFiles + ";;" + any + ";;Все файлы (*)";
  // The last folder a file was opened from is used first; otherwise the data folder.
  request.folder = m_lastOpenedFolder.empty() ? dataFolder : m_lastOpenedFolder;
  const std::optional<std::string> chosen = platform::Current<platform::IFileDialogs>().ChooseOpen(request);
  if (!chosen) return false;
  return OpenDatasetFile(*chosen, kFromDialog);
}

bool Shell::NewDataset(DatasetKind kind) {
  const std::string code = kind == DatasetKind::Msa ? "MSA" : "SPC";
  // The confirmation and the log line come before the limit check, so a full list warns only after
  // the user has said yes.
  if (!Ask("Вы действительно хотите создать новый набор данных " + code + "?")) return false;
  Log().LogLine("-Create new " + code + " dataset");
  if (m_list.Full()) {
    ShowWarning(OpenLimitText());
    return false;
  }
  if (kind == DatasetKind::Msa) {
    m_list.Add(std::make_unique<TDatasetMSA>(), "Новый " + code + " " + std::to_string(++m_newCount));
  } else {
    auto ds = std::make_unique<TDatasetSPC>();
    // A new SPC dataset starts with the default report kinds, stamped with the current time.
    AddDefaultReportKinds(*ds, platform::Current<platform::IClock>().Now());
    m_list.Add(std::move(ds), "Новый " + code + " " + std::to_string(++m_newCount));
  }
  Changed();
  return true;
}

// The slot is turned into an index; a missing dataset or a failed commit of pending edits saves
// nothing.
bool Shell::SaveDataset(int slot, bool askName) {
  const int index = m_list.IndexOfSlot(slot);
  TDatasetBasic* ds = m_list.At(index);
  if (!ds) return false;
  if (!m_edits.CommitAll(slot)) return false;
  const bool exampleLocked = ds->IsExample() && !debugMode;
  // A named example is refused at once when no name is asked; with askName, or with no name yet,
  // the lambda below checks the chosen target instead.
  if (exampleLocked && !askName && !ds->fileName.empty()) {
    ShowWarning(ExampleSaveText(ds->fileName));
    return false;
  }
  // The save functions call this for the file name they are about to use. It captures ds and index
  // by reference, so it is valid only while this call runs.
  const auto nameAllowed = [&](const std::string& target) {
    if (exampleLocked && !ds->fileName.empty() && SameFile(target, ds->fileName)) {
      ShowWarning(ExampleSaveText(ds->fileName));
      return false;
    }
    // Two open datasets under one file name would overwrite each other's saves.
    const int other = m_list.IndexOfFile(target);
    if (other >= 0 && other != index) {
      ShowWarning("Файл " + Quoted(target) + " уже открыт как другой набор данных. Выберите другое имя файла");
      return false;
    }
    return true;
  };
  // The progress window lets the event loop run: queued files wait and the run does not end
  // while the file is written.
  BusyScope busy(*this, "saving " + (ds->fileName.empty() ? m_list.DisplayName(index) : ds->fileName));
  // Anything that is not MSA is taken as SPC; Spc(index) is used without a null check.
  if (TDatasetMSA* msaDataset = m_list.Msa(index)) {
    if (!SaveMsaDatasetFile(*msaDataset, askName, nameAllowed)) return false;
  } else if (!SaveDatasetFile(*m_list.Spc(index), askName, nameAllowed)) {
    return false;
  }
  // The history record, the status and the view update come only after a successful save.
  RecordHistory(index, HistoryEvent::Saved);
  SetStatus("  Сохранен файл " + ds->fileName);
  Changed();
  return true;
}

// Does nothing when there is no history or no dataset at index. The run's number is used when a
// run is present, otherwise the session number, cast to int16.
void Shell::RecordHistory(int index, HistoryEvent event) {
  TDatasetBasic* ds = m_list.At(index);
  if (!history || !ds) return;
  const TDateTime now = platform::Current<platform::IClock>().Now();
  const auto runNumber = static_cast<std::int16_t>(run ? run->runNumber : sessionNumber);
  constexpr auto kBuild = static_cast<std::int16_t>(ConfigFile::kBuildNumber);
  switch (event) {
    case HistoryEvent::Opened: history->AddOnOpen(*ds, now, runNumber, kBuild); break;
    case HistoryEvent::Saved: history->UpdateOnSave(*ds, now, runNumber, kBuild); break;
    case HistoryEvent::Closing: history->MarkClosed(*ds, now); break;
  }
}

// True as soon as any open dataset reports a change.
bool Shell::UnsavedChanges() const {
  for (int i = 0; i < m_list.Count(); ++i) {
    if (m_list.At(i)->IsChanged()) return true;
  }
  return false;
}

bool Shell::CloseIndex(int index) {
  TDatasetBasic* ds = m_list.At(index);
  if (!ds) return false;
  if (!m_edits.CommitAll(m_list.Entry(index)->slot)) return false;
  // m_allChoice decides: DontSave closes without saving; Save saves every changed dataset; Auto
  // saves those that have a file name and asks for unnamed ones; None asks for each one.
  if (ds->IsChanged() && m_allChoice != AllChoice::DontSave) {
    // Saving automatically at the end still asks about a dataset that has no file yet.
    bool save = m_allChoice == AllChoice::Save || (m_allChoice == AllChoice::Auto && !ds->fileName.empty());
    if (!save) {
      // The dataset is made current before the question, so the user sees which one is meant.
      m_list.SetCurrent(index);
      Changed();
      platform::ChoiceRequest question;
      question.caption = "Нужно ли сохранить файл?";
      question.text = "Вы хотите сохранить файл\r\n" + m_list.DisplayName(index);
      question.buttons = {"Сохранить", "Сохранить все", "Не сохранять", "Не сохранять все", "Продолжить работу"};
      question.defaultButton = static_cast<int>(CloseChoice::Save);
      question.cancelButton = static_cast<int>(CloseChoice::Continue);
      const auto choice = static_cast<CloseChoice>(platform::Current<platform::IPrompts>().Choose(question));
      switch (choice) {
        case CloseChoice::Save: save = true; break;
        case CloseChoice::SaveAll: save = true; m_allChoice = AllChoice::Save; break;
        case CloseChoice::DontSave: break;
        case CloseChoice::DontSaveAll: m_allChoice = AllChoice::DontSave; break;
        default: return false;  // "Продолжить работу": nothing closes
      }
    }
    // A failed save sets the shared choice back to None and keeps the dataset open, which stops
    // CloseAll.
    if (save && !SaveDataset(m_list.Entry(index)->slot, false)) {
      m_allChoice = AllChoice::None;
      return false;
    }
  }
  const int slot = m_list.Entry(index)->slot;
  const std::string name = m_list.DisplayName(index);
  // History is recorded before Remove, because RecordHistory looks the dataset up by its index.
  RecordHistory(index, HistoryEvent::Closing);
  // The slot and the name are read before this, and the removed dataset is still needed for its
  // changes text.
  std::unique_ptr<TDatasetBasic> closed = m_list.Remove(index);
  Log().LogLine("-Close DS " + name + ", changes=" + closed->ChangesText(), slot);
  Changed();
  return true;
}

// The choice is reset before, so no earlier "all" answer applies, and after, so a "Сохранить все"
// picked in the dialog does not carry over to later closes.
bool Shell::CloseDataset(int slot) {
  m_allChoice = AllChoice::None;
  const bool closed = CloseIndex(m_list.IndexOfSlot(slot));
  m_allChoice = AllChoice::None;
  return closed;
}

// Always closes index 0 and stops at the first dataset that stays open; the ones after it are not
// tried.
bool Shell::CloseAll(bool saveAll) {
  m_allChoice = saveAll ? AllChoice::Auto : AllChoice::None;
  bool all = true;
  while (m_list.Count() > 0) {
    if (!CloseIndex(0)) {
      all = false;
      break;
    }
  }
  m_allChoice = AllChoice::None;
  return all;
}

// The prompt calls check for each entry the user types: a wrong entry shows an error and returns
// false. unlocked is set only when the prompt reports success.
bool Shell::AskPassword(TDatasetBasic& dataset, const std::string& objectText) {
  platform::PasswordRequest request;
  request.caption = "Укажите пароль";
  request.text = "Для доступа к " + objectText + " требуется указать пароль";
  request.note = "Для информации: владелец набора данных - " + dataset.responsible;
  request.check = [&dataset](const std::string& typed) {
    if (PasswordMatches(typed, dataset.passwordHash)) return true;
    ShowError("Пароль указан неверно", 0, std::string(kNoLogTag));
    return false;
  };
  if (!platform::Current<platform::IPrompts>().AskPassword(request)) return false;
  dataset.unlocked = true;
  return true;
}

// set returns an empty string on success or the message to show. The new password is checked
// first, and then a non-blank responsible person is required.
bool Shell::SetPassword(TDatasetBasic& dataset) {
  platform::SetPasswordRequest request;
  request.caption = "Установка пароля защиты набора данных";
  request.note = "Длина пароля - не менее " + std::to_string(kPasswordMin) + " символов. Регистр не учитывается";
  request.passwordExists = dataset.passwordHash != 0;
  request.set = [&dataset](const std::string& entry, const std::string& repeat) {
    const NewPassword checked = CheckNewPassword(entry, repeat);
    if (!checked.message.empty()) return checked.message;
    if (Trim(dataset.responsible).empty()) {
      return std::string(
          "При установленном пароле необходимо указать ответственного за набор данных (рекомендуется указать имя и "
          "координаты для связи)");
    }
    dataset.passwordHash = checked.hash;
    dataset.accessFlags |= access_flag::kPasswordOnOpen;
    dataset.unlocked = true;
    dataset.Touch();
    return std::string();
  };
  // Clears only the hash and leaves the flag on. The open checks need a nonzero hash, so the flag
  // alone asks for nothing.
  request.reset = [&dataset] {
    if (!Ask("Вы действительно желаете снять пароль?")) return false;
    dataset.passwordHash = 0;
    dataset.Touch();
    return true;
  };
  return platform::Current<platform::IPrompts>().SetPassword(request);
}

// Returns a record to send back only for AskSession; nullopt for every other code and for bytes
// that do not decode.
std::optional<std::string> Shell::HandleInstanceMessage(std::span<const std::uint8_t> record) {
  const std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
  const std::optional<InstanceMessage> message = DecodeInstanceMessage(bytes);
  if (!message) return std::nullopt;
  switch (message->code) {
    case InstanceCode::Terminate: {
      Log().LogLine("Request for terminate: " + message->requester);
      // The run ends only when nothing is busy and nothing is unsaved. Otherwise the user is
      // asked, through the title and the status, to close this window.
      if (!Busy() && !UnsavedChanges()) {
        Log().LogLine("Terminate: " + message->requester);
        if (run) run->Set(RunFlag::Terminated);
        if (m_view) m_view->EndRun();
      } else {
        if (m_view) m_view->MarkTitle(" - ЗАКРОЙТЕ ЭТО ОКНО!");
        SetStatus(
            "Закройте этот экземпляр приложения (это окно) прямо сейчас, чтобы другой экземпляр мог выполнить важную "
            "операцию");
      }
      return std::nullopt;
    }
    case InstanceCode::AskSession: {
      InstanceMessage answer = SessionInfoMessage(sessionInfo);
      answer.session = sessionNumber;
      answer.targetWindow = message->senderWindow;
      return EncodeInstanceMessage(answer);
    }
    case InstanceCode::SessionInfo:
      m_peer = SessionInfoOf(*message);
      return std::nullopt;
    case InstanceCode::OpenFile:
      // The file is queued rather than opened here; OpenQueued opens it once this instance is
      // idle.
      if (const std::optional<std::string> name = OpenFileName(*message); name && !name->empty()) {
        m_queue.Push(*name, kFromInstance);
        if (m_view) m_view->BringToFront();
      }
      return std::nullopt;
  }
  return std::nullopt;
}

// Sends AskSession to the first instance. Any answer other than SessionInfo gives false; otherwise
// the result is whether session information could be taken from it.
bool Shell::AskFirstSession() {
  InstanceMessage ask;
  ask.code = InstanceCode::AskSession;
  ask.session = sessionNumber;
  const std::string record = EncodeInstanceMessage(ask);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  const std::optional<std::vector<std::uint8_t>> answer =
      platform::Current<platform::IInstanceChannel>().AskFirst(std::span<const std::uint8_t>(bytes, record.size()));
  if (!answer) return false;
  const std::optional<InstanceMessage> message =
      DecodeInstanceMessage(std::string_view(reinterpret_cast<const char*>(answer->data()), answer->size()));
  // Only session information is taken as the answer: whatever else comes back is no request
  // to this instance.
  if (!message || message->code != InstanceCode::SessionInfo) return false;
  m_peer = SessionInfoOf(*message);
  return m_peer.has_value();
}

bool Shell::OpenQueued() {
  // Opens at most one item per call, and none while busy, while the queue is empty, or while a
  // modal window is up. True means an item was taken, even if its open failed.
  if (Busy() || m_queue.Empty() || (m_view && m_view->ModalWindowUp())) return false;
  const std::optional<DatasetQueue::Item> item = m_queue.Pop();
  OpenDatasetFile(item->fileName, item->source);
  return true;
}

void Shell::OpenStartupDatasets(const std::vector<std::string>& previous, bool noPrevious,
                                const std::string& programName) {
  SetStatus("Загрузка файлов данных, указанных в командной строке");
  int fromCommandLine = 0;
  while (!m_queue.Empty()) {
    const DatasetQueue::Item item = *m_queue.Pop();
    const int before = m_list.Count();
    // An already-open file returns true without adding anything, so the count check keeps it out
    // of the tally.
    const bool opened = OpenDatasetFile(item.fileName, item.source) && m_list.Count() > before;
    if (opened && item.source == kFromCommandLine) ++fromCommandLine;
  }
  if (!noPrevious) {
    SetStatus("Загрузка наборов данных, открытых в предыдущем сеансе работы");
    std::vector<std::string> files;
    // Empty names and files that are open already are dropped from the previous session's list.
    for (const std::string& file : previous) {
      if (!file.empty() && m_list.IndexOfFile(file) < 0) files.push_back(file);
    }
    // The question is asked only when both lists are non-empty: with 2 files from the command line
    // and 3 previous ones, it names (2) and (3).
    const bool open =
        files.empty() || fromCommandLine == 0 ||
        Ask("При запуске приложения по запросу были открыты наборы данных (" + std::to_string(fromCommandLine) +
            ").\r\nНужно ли также открыть наборы данных (" + std::to_string(files.size()) +
            "), которые были в предыдущем сеансе работы?");
    if (open) {
      for (const std::string& file : files) OpenDatasetFile(file, kFromPrevious);
    }
  }
  SetStatus("Настройка внешнего вида");
  Changed();
  Log().LogLine("Activation OK: Datasets - " + m_list.SummaryText());
  SetStatus("  Система " + programName + " успешно загружена");
}

// Refused while busy, with the current activity logged. Returns nullopt when any dataset stays
// open; otherwise the files that were open before closing.
std::optional<std::vector<std::string>> Shell::EndRun(bool autoSave) {
  if (Busy()) {
    Log().LogLine("Deny close app: process is active - " + m_activity);
    return std::nullopt;
  }
  // The files open now are the next run's previous session, whatever closing does to the list.
  std::vector<std::string> files = m_list.OpenFiles();
  if (!CloseAll(autoSave)) return std::nullopt;
  return files;
}

}  // namespace mv
