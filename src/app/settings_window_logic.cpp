/*
 * Edits the system settings through working copies. Folders and fonts go into the public setup
 * copy, gauges and input profiles into private copies, and event sounds straight into the live
 * sound set. The constructor makes the gauge and profile copies and remembers each sound's kind
 * and file. Accept pushes setup into the config and copies gauges and profiles back, while Cancel
 * puts the sounds back from the remembered list. File type rows are read from the desktop's
 * associations at construction and again after this application is assigned as their default
 * handler.
 */
#include "app/settings_window_logic.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "app/desktop_integration.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/file_dialogs.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "platform/shell_open.h"

namespace mv {
namespace {

// Line breaks in the shown texts are CR LF pairs.
constexpr const char* kCrLf = "\r\n";
constexpr const char* kNotChosen = "<не выбрано>";

// Makes `to` hold copies of the items of `from`, with its change marks: the lists own their
// items and cannot be copied whole.
template <class Item, class List>
void CopyItems(const List& from, List& to) {
  // Each item is copied through the item type's copy constructor; copying stops at the first
  // insert that is refused, so `to` may end up shorter than `from`.
  to.Clear();
  for (int i = 1; i <= from.Count(); ++i) {
    std::unique_ptr<TCoreListItem> item = std::make_unique<Item>(*from.Item(i));
    if (!to.Insert(item, 0)) break;
  }
  to.LastError = from.LastError;
  to.changedAt = from.changedAt;
  to.syncedAt = from.syncedAt;
}

void CopyGages(const TGageSet& from, TGageSet& to) { CopyItems<TGage>(from, to); }

void CopyProfiles(const TInputProfileSet& from, TInputProfileSet& to) {
  CopyItems<TInputProfile>(from, to);
  // Profiles also carry which one is current, by position and by id.
  to.currentPosition = from.currentPosition;
  to.currentId = from.currentId;
}

}  // namespace

SettingsWindowLogic::SettingsWindowLogic(ConfigFile& config, TEventSoundSet& sounds, TGageSet& gages,
                                         TInputProfileSet& profiles, Options options)
    : setup(config.Setup()),
      m_config(config),
      m_sounds(sounds),
      m_gages(gages),
      m_profiles(profiles),
      m_options(std::move(options)) {
  // Gauges and profiles are edited in copies until Accept; sounds are edited in place, so their
  // kinds and files are remembered for Cancel.
  CopyGages(m_gages, m_gageCopy);
  CopyProfiles(m_profiles, m_profileCopy);
  // An empty sound folder option falls back to SoundFolder().
  if (m_options.soundFolder.empty()) m_options.soundFolder = SoundFolder();
  for (int i = 1; i <= m_sounds.Count(); ++i) {
    m_soundsBefore.push_back({m_sounds.Item(i)->soundKind, m_sounds.Item(i)->soundFile});
  }
  RefreshFileTypes();
}

std::string SettingsWindowLogic::Title() const { return "Настройки системы " + m_options.appName; }

std::string SettingsWindowLogic::AdditionalSessionNote() const {
  return m_options.additionalInstance ? "Настройки дополнительного сеанса не сохраняются !" : "";
}

std::string SettingsWindowLogic::LogFolder() const { return m_config.Folder(ConfigFile::kLogFolder); }

void SettingsWindowLogic::SetDefaultFolders() {
  const auto defaults = ConfigFile::DefaultFolders();
  // The log folder is shown, not edited.
  for (int i : {ConfigFile::kDataFolder, ConfigFile::kReportFolder, ConfigFile::kTempFolder}) {
    setup.folders[static_cast<std::size_t>(i - 1)] = defaults[static_cast<std::size_t>(i - 1)];
  }
}

std::string SettingsWindowLogic::ExpandedFolder(int index) const {
  // Index 0 is the program folder, and only 1..kFolders are valid otherwise. The log folder comes
  // from the config; the others are trimmed and expanded from the edited setup, so edits not yet
  // accepted are used.
  if (index == 0) return m_options.programFolder;
  if (index < 1 || index > static_cast<int>(ConfigFile::kFolders)) return {};
  if (index == ConfigFile::kLogFolder) return LogFolder();
  return m_config.ExpandPath(Trim(setup.folders[static_cast<std::size_t>(index - 1)]), true);
}

bool SettingsWindowLogic::OpenFolder(int index) const {
  const std::string folder = ExpandedFolder(index);
  // Nothing is opened for an empty path.
  return !folder.empty() && platform::Current<platform::IShellOpen>().Open(folder);
}

bool SettingsWindowLogic::ChooseSystemFont(const TFontDescr& font) {
  // A size that is not allowed is refused with an error; a non-Cyrillic charset then needs the
  // user's consent before the font is stored in setup.
  const std::string refusal = CheckSystemFontSize(font.size);
  if (!refusal.empty()) {
    ShowError(refusal);
    return false;
  }
  if (font.charset != TFontDescr::kCyrillic && !Ask(NonCyrillicFontQuestion())) return false;
  setup.systemFont = font;
  return true;
}

bool SettingsWindowLogic::ChooseGraphicsFont(const TFontDescr& font) {
  if (font.charset != TFontDescr::kCyrillic && !Ask(NonCyrillicFontQuestion())) return false;
  setup.graphicsFont = font;
  return true;
}

void SettingsWindowLogic::RestoreDefaultFonts() {
  // Default-constructed descriptions stand for the default fonts.
  setup.systemFont = TFontDescr{};
  setup.graphicsFont = TFontDescr{};
}

std::string SettingsWindowLogic::FontText(const TFontDescr& font) {
  return font.name + ", " + std::to_string(font.size) + " пт";
}

std::array<std::string, 2> SettingsWindowLogic::SoundRow(int position) const {
  const TEventSound* sound = m_sounds.Item(position);
  if (!sound) return {};
  // The event's title from AppEvents, or the sound's own name when that title is empty.
  std::string title = AppEvents().Title(sound->eventCode);
  if (title.empty()) title = sound->name;
  return {title, sound->DisplayText()};
}

bool SettingsWindowLogic::ChooseSoundFile(int position) {
  TEventSound* sound = m_sounds.Item(position);
  if (!sound) return false;
  platform::FileDialogRequest request;
  request.title = "Выбор звукового файла";
  request.filter = "Звуковые файлы (*.wav);;Все файлы (*)";
  request.folder = m_options.soundFolder;
  // The dialog reopens after each warning until a file is accepted or the dialog is cancelled. The
  // accepted choice stores the form CheckSoundFileChoice gives, not the raw path.
  for (;;) {
    const std::optional<std::string> chosen = platform::Current<platform::IFileDialogs>().ChooseOpen(request);
    if (!chosen) return false;
    const SoundFileChoice choice = CheckSoundFileChoice(m_options.soundFolder, *chosen);
    if (choice.accepted) {
      sound->soundFile = choice.stored;
      sound->soundKind = static_cast<std::uint8_t>(SoundKind::File);
      return true;
    }
    ShowWarning(choice.warning);
  }
}

void SettingsWindowLogic::SetSoundDefault(int position) {
  // A position with no sound is ignored.
  if (TEventSound* sound = m_sounds.Item(position)) sound->soundKind = static_cast<std::uint8_t>(SoundKind::Default);
}

void SettingsWindowLogic::SetSoundSilent(int position) {
  if (TEventSound* sound = m_sounds.Item(position)) sound->soundKind = static_cast<std::uint8_t>(SoundKind::Silent);
}

bool SettingsWindowLogic::TrySound(int position) { return TryEventSound(m_sounds, position); }

std::array<std::string, 4> SettingsWindowLogic::FileTypeRow::Cells() const {
  const std::string current = CurrentName();
  // Extension, purpose, number of handlers, and the current handler's name or the not-chosen
  // marker.
  return {extension, purpose, std::to_string(association.handlers.size()), current.empty() ? kNotChosen : current};
}

std::string SettingsWindowLogic::FileTypeRow::CurrentName() const {
  // No default gives "". A listed default with a name gives that name; otherwise the raw default
  // id is returned.
  if (association.defaultHandler.empty()) return {};
  for (const platform::FileTypeHandler& handler : association.handlers) {
    if (handler.id == association.defaultHandler && !handler.name.empty()) return handler.name;
  }
  return association.defaultHandler;
}

void SettingsWindowLogic::RefreshFileTypes() {
  m_fileTypes.clear();
  for (const DataFileType& type : DataFileTypes()) {
    // Rows are rebuilt in DataFileTypes order, each with a fresh association query by MIME type.
    m_fileTypes.push_back(
        {type.extension, type.mime, type.comment, platform::Current<platform::IFileAssociations>().Query(type.mime)});
  }
}

std::string SettingsWindowLogic::AssignCommandText() const {
  return "Назначить \"" + m_options.appName + "\" текущим приложением для открытия этих типов файлов";
}

int SettingsWindowLogic::AssignFileTypes() {
  const std::string& name = m_options.appName;
  const auto ours = [](const FileTypeRow& row) { return row.association.defaultHandler == kDesktopEntryId; };
  bool all = true;
  // When every row already has this application's entry as default, which includes an empty list,
  // the user is told so and nothing is asked.
  for (const FileTypeRow& row : m_fileTypes) all = all && ours(row);
  if (all) {
    ShowInfo("Приложение " + name + " уже является текущим для открытия всех используемых типов файлов");
    return 0;
  }
  if (!Ask("Данное действие может повлиять на удобство открытия этих файлов другими приложениями." + std::string(kCrLf) +
           "Это действие нельзя будет отменить в " + name + ", но в системе (например, в файловом менеджере) " +
           "всегда можно выбрать нужное приложение для открытия любого типа файлов" + kCrLf + kCrLf + "Назначить " +
           name + " текущим приложением для открытия файлов?")) {
    return 0;
  }
  platform::ILog& log = platform::Current<platform::ILog>();
  platform::IFileAssociations& desktop = platform::Current<platform::IFileAssociations>();
  bool entryWritten = false;
  int assigned = 0;
  for (const FileTypeRow& row : m_fileTypes) {
    if (ours(row)) continue;
    bool listed = false;
    // The desktop entry is written at most once, only for a type whose handlers do not list it yet
    // and only when a registerDesktopEntry callback is given. A failure to write it is logged, and
    // that type counts as failed.
    for (const platform::FileTypeHandler& handler : row.association.handlers) listed = listed || handler.id == kDesktopEntryId;
    bool ok = true;
    if (!listed && !entryWritten && m_options.registerDesktopEntry) {
      ok = m_options.registerDesktopEntry();
      if (ok) {
        entryWritten = true;
      } else {
        log.LogError("Fault to create desktop entry " + Quoted(kDesktopEntryId));
      }
    }
    // Setting the default is skipped once the entry write has failed for this type.
    if (ok && !desktop.SetDefault(row.mime, kDesktopEntryId)) {
      ok = false;
      log.LogError("Fault to setup " + Quoted(kDesktopEntryId) + " as default for " + Quoted(row.extension));
    }
    if (ok) {
      ++assigned;
    } else {
      ShowError(name + " не удалось назначить текущим для открытия файлов *." + row.extension);
    }
  }
  // Rows are queried again so the table shows the new defaults. The count of assigned types is
  // returned, and it is 0 when the user declines or nothing needed assigning.
  RefreshFileTypes();
  if (assigned > 0) {
    ShowInfo(name + " установлено в качестве текущего для открытия " + PluralRu(assigned, " тип", "а", "ов", "ов") +
             " файлов");
  }
  return assigned;
}

std::string SettingsWindowLogic::FileTypeDetails(int row) const {
  // A row outside the table gives empty text.
  if (row < 0 || row >= static_cast<int>(m_fileTypes.size())) return {};
  const FileTypeRow& type = m_fileTypes[static_cast<std::size_t>(row)];
  const std::string current = type.CurrentName();
  std::string text = "Тип файла:  " + type.purpose + " (" + type.mime + ")" + kCrLf + "Расширение:  " +
                     type.extension + kCrLf + "Текущее приложение-обработчик:  " +
                     (current.empty() ? "<не установлено>" : current) + kCrLf + kCrLf + "Приложения-обработчики:";
  int number = 0;
  // Handlers are numbered from 1, and the current default is marked.
  for (const platform::FileTypeHandler& handler : type.association.handlers) {
    text += kCrLf + std::to_string(++number) + ". Название: " + handler.name +
            (handler.id == type.association.defaultHandler ? " (текущее)" : "") + kCrLf +
            "   Описание: " + handler.description + kCrLf + "   Команда открытия: " + handler.command;
  }
  return text;
}

std::string SettingsWindowLogic::InformationText() const {
  std::string text = m_options.appName + " " + m_options.version + kCrLf + "Статистическое управление качеством" +
                     kCrLf + kCrLf + "Папка программы: " + m_options.programFolder + kCrLf;
  utsname system{};
  // The system and computer lines are added only when uname succeeds.
  if (uname(&system) == 0) {
    text += std::string("Система: ") + system.sysname + " " + system.release + " (" + system.machine + ")" + kCrLf +
            "Компьютер: " + system.nodename + kCrLf;
  }
  // hardware_concurrency gives 0 when the count cannot be determined.
  text += "Процессоров: " + std::to_string(std::thread::hardware_concurrency());
  return text;
}

void SettingsWindowLogic::ResetColumnWidths() {
  m_config.ResetArea(OwnedArea::kColumnWidths);
}

SettingsWindowLogic::Applied SettingsWindowLogic::Accept() {
  Applied applied;
  // The fonts are compared with the config before ApplySetup is called; foldersChanged is what
  // ApplySetup returns.
  applied.systemFontChanged = !(setup.systemFont == m_config.systemFont);
  applied.graphicsFontChanged = !(setup.graphicsFont == m_config.graphicsFont);
  applied.foldersChanged = m_config.ApplySetup(setup);
  // Only on Accept do the edited gauge and profile copies replace the live sets.
  CopyGages(m_gageCopy, m_gages);
  CopyProfiles(m_profileCopy, m_profiles);
  return applied;
}

void SettingsWindowLogic::Cancel() {
  // Each sound's kind and file are put back by position, up to the shorter of the current set and
  // the remembered list; gauge and profile copies are simply not copied back.
  for (int i = 1; i <= m_sounds.Count() && i <= static_cast<int>(m_soundsBefore.size()); ++i) {
    m_sounds.Item(i)->soundKind = m_soundsBefore[static_cast<std::size_t>(i - 1)].kind;
    m_sounds.Item(i)->soundFile = m_soundsBefore[static_cast<std::size_t>(i - 1)].file;
  }
}

}  // namespace mv
