/*
 * Carries out the report viewer's commands for one generated report document. Saving, PDF export,
 * clipboard copy, email, opening in the desktop's program and handing off to the word processor
 * all act on m_current. m_current is the document in its temporary folder until MakePermanentCopy
 * copies the files to a permanent folder and points it there; RemovePermanentCopy deletes that
 * folder and points it back. ShowReport goes to a process-wide installed window, and with none
 * installed a headless window only loads the document. The word-processor lookup and the user's
 * consent to the hand-off are kept per run in WordState until ForgetWordProcessor clears them.
 */
#include "reports/report_viewer.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "core/date_time.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/clipboard.h"
#include "platform/file_associations.h"
#include "platform/file_dialogs.h"
#include "platform/log_sink.h"
#include "platform/program_start.h"
#include "platform/services.h"
#include "platform/shell_open.h"

namespace mv {
namespace fs = std::filesystem;

namespace {

// The MIME type whose default desktop handler is taken as the word processor.
constexpr std::string_view kOpenDocumentText = "application/vnd.oasis.opendocument.text";
constexpr const char* kProgramName = "Morvalen";

// The lookup of the word processor, made once per run, and whether the user has agreed to the
// hand-off in this run.
struct WordProcessorState {
  bool looked = false;
  std::optional<WordProcessor> found;
  bool confirmed = false;
};
WordProcessorState& WordState() {
  static WordProcessorState state;
  return state;
}

// This window is used whenever no other window is installed.
HeadlessReportWindow& Headless() {
  static HeadlessReportWindow headless;
  return headless;
}

IReportWindow*& InstalledWindow() {
  // The pointer starts at the headless window and never becomes null, because InstallReportWindow
  // puts the headless window in place of null.
  static IReportWindow* current = &Headless();
  return current;
}

// The program and its arguments joined by single spaces, used only for the log line.
std::string Joined(const WordProcessor& w) {
  std::string text = w.program;
  for (const std::string& a : w.arguments) text += " " + a;
  return text;
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

}  // namespace

// The previous window is returned so a caller can reinstall it; passing null reinstalls the
// headless window.
IReportWindow* InstallReportWindow(IReportWindow* window) {
  IReportWindow* previous = InstalledWindow();
  InstalledWindow() = window ? window : &Headless();
  return previous;
}

ReportResult ShowReport(const TReportTask& task) { return InstalledWindow()->Show(task); }

ReportResult HeadlessReportWindow::Show(const TReportTask& task) {
  ReportViewer viewer(task);
  (void)viewer.Load();
  return ReportResult::Closed;
}

std::string_view ReportCommandCaption(ReportCommand command) {
  switch (command) {
    case ReportCommand::Print: return "Печать";
    case ReportCommand::PageSetup: return "Параметры страницы";
    case ReportCommand::Preview: return "Предварительный просмотр";
    case ReportCommand::ExportPdf: return "Экспорт в PDF";
    case ReportCommand::SaveAs: return "Сохранение в файле";
    case ReportCommand::CopyToClipboard: return "Копирование в буфер (clipboard)";
    case ReportCommand::Email: return "Отправка по Email";
    // The desktop's own program for the document, whichever browser that is.
    case ReportCommand::OpenInBrowser: return "Просмотр в браузере по умолчанию";
    // The desktop's word processor, whichever that is.
    case ReportCommand::WordExport: return "Экспорт в текстовый редактор";
    case ReportCommand::Recreate: return "Пересоздание отчета";
    case ReportCommand::Permanent: return "Сохранение в постоянной папке";
    case ReportCommand::Info: return "Информация об отчете";
    case ReportCommand::Settings: return "Настройки отчета";
  }
  // A value outside the enumeration gets an empty caption.
  return {};
}

// Splits a command line at spaces and tabs. Double quotes group characters, and inside them a
// backslash takes the next character as is. "%%" is a literal '%', and any other '%' code marks
// its whole word as a field code to drop; `"/opt/my app/w" --writer %U` yields {"/opt/my app/w",
// "--writer"}.
std::vector<std::string> ExecWords(std::string_view exec) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  bool fieldCode = false;  // the word is a field code: left out
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        word.push_back(exec[++i]);
      } else {
        word.push_back(c);
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      if (inWord && !fieldCode) words.push_back(word);
      word.clear();
      inWord = fieldCode = false;
      continue;
    }
    inWord = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      if (exec[i + 1] == '%') {
        word.push_back('%');
      } else {
        fieldCode = true;
      }
      ++i;
    } else {
      word.push_back(c);
    }
  }
  if (inWord && !fieldCode) words.push_back(word);
  return words;
}

std::optional<WordProcessor> FindWordProcessor() {
  WordProcessorState& state = WordState();
  // The lookup runs once per run, and a failed lookup is cached too: later calls return nothing
  // until ForgetWordProcessor.
  if (state.looked) return state.found;
  state.looked = true;
  const platform::FileTypeAssociation types =
      platform::Current<platform::IFileAssociations>().Query(std::string(kOpenDocumentText));
  for (const platform::FileTypeHandler& handler : types.handlers) {
    // Only the default handler is used. If its command yields no words, the loop stops and the
    // known program names below are tried.
    if (types.defaultHandler.empty() || handler.id != types.defaultHandler) continue;
    std::vector<std::string> words = ExecWords(handler.command);
    if (words.empty()) break;
    WordProcessor w;
    // The handler's display name is used, else the program's file name.
    w.name = handler.name.empty() ? FileName(words[0]) : handler.name;
    w.program = words[0];
    w.arguments.assign(words.begin() + 1, words.end());
    state.found = std::move(w);
    return state.found;
  }
  platform::IProgramStart& programs = platform::Current<platform::IProgramStart>();
  // Two program names are asked of the program-start service. The first found wins, named by its
  // bare name, with the found path as the program.
  const std::pair<const char*, std::vector<std::string>> kKnown[] = {{"lowriter", {}}, {"soffice", {"--writer"}}};
  for (const auto& [name, arguments] : kKnown) {
    const std::string path = programs.FindProgram(name);
    if (path.empty()) continue;
    state.found = WordProcessor{name, path, arguments};
    return state.found;
  }
  return std::nullopt;
}

// Clears the lookup and the consent, so the next export looks again and asks again.
void ForgetWordProcessor() { WordState() = {}; }

ReportViewer::ReportViewer(TReportTask task) : m_task(std::move(task)) {
  // The viewer starts on the document in its temporary folder, which also holds the report's other
  // files.
  m_current = m_task.document;
  const fs::path document(m_task.document);
  m_temporaryFolder = document.parent_path().string();
  m_fileName = document.filename().string();
}

void ReportViewer::Log(const std::string& line) const {
  platform::Current<platform::ILog>().LogLine(line, m_task.logNumber);
}

bool ReportViewer::Shows(ReportCommand command) const {
  switch (command) {
    // Email needs both the flag and a callback, so Email only calls a callback that is set.
    case ReportCommand::Email: return m_task.emailButton && static_cast<bool>(m_task.callback);
    case ReportCommand::WordExport: return m_task.wordButton;
    case ReportCommand::Recreate: return m_task.recreateButton;
    case ReportCommand::Settings: return m_task.settingsButton;
    default: return true;
  }
}

std::string ReportViewer::Hint(ReportCommand command) const {
  switch (command) {
    case ReportCommand::Recreate: return "Имеет смысл только при недавнем изменении файла шаблона отчета";
    case ReportCommand::Permanent:
      return HasPermanentCopy() ? " Удаление постоянной папки данного отчета (" + m_permanentFolder + ") "
                                : " Сохранение отчета в постоянной папке ";
    default: return std::string(ReportCommandCaption(command));
  }
}

// Reads m_current, which is the permanent copy once one has been made; a failure is shown to the
// user and gives nothing.
std::optional<ReportDocument> ReportViewer::Load() {
  ReportDocument document;
  int code = 0;
  if (!ReadReportDocument(m_current, document, code)) {
    ShowError("Не удалось загрузить отчет\r\n\r\n" + Quoted(m_current), 0, kReportViewerTag, 0, FileErrorText(code));
    return std::nullopt;
  }
  return document;
}

void ReportViewer::PrintStarted() {
  Log("Print report: " + (m_task.printTitle.empty() ? m_task.caption : m_task.printTitle));
}

bool ReportViewer::SaveAs() {
  platform::FileDialogRequest request;
  request.title = "Сохранение отчета в файле";
  request.filter = "Документ HTML (*.htm *.html)";
  request.fileName = m_fileName;
  request.defaultExt = "htm";
  const std::optional<std::string> chosen = platform::Current<platform::IFileDialogs>().ChooseSave(request);
  if (!chosen || chosen->empty()) return false;
  const std::string& path = *chosen;
  const fs::path target(path);
  // A bare file name means the current folder. When equivalent cannot check the folders (e.g. one
  // is missing), it sets ec and returns false, so the copy branch runs.
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  CopiedFiles copied;
  std::string error;
  std::error_code ec;
  if (fs::equivalent(folder, m_temporaryFolder, ec)) {
    // Into the report's own folder: its files are there already; the document is copied under
    // the new name and stays under its own for the viewer.
    std::string bytes;
    int code = 0;
    // Reads the temporary document, not m_current, and writes it whole under the chosen name; the
    // viewer's own file keeps its name.
    if (!ReadWholeFile(m_task.document, bytes, code, kMaxReportBytes) || !WriteFileAtomically(path, bytes, code)) {
      // The system's reason in the message itself, as a data save says it.
      ShowError("Сбой при сохранении файлов отчета в\r\n" + path + "\r\n\r\n" + FileErrorText(code), 0,
                kReportViewerTag);
      return false;
    }
    copied.files = 1;
    copied.bytes = bytes.size();
  } else {
    // Copies all of the report's files, then renames the copied document to the chosen name.
    // Choosing "out/summary.htm" for "report.htm" copies the files into "out" and renames
    // "out/report.htm" to "out/summary.htm".
    if (!CopyReportFiles(m_temporaryFolder, folder.string(), copied, error)) {
      ShowError("Сбой при сохранении файлов отчета в\r\n" + path + "\r\n\r\n" + error, 0, kReportViewerTag);
      return false;
    }
    const fs::path copiedDocument = folder / m_fileName;
    // Only the file names are compared, since both paths lie in the same folder.
    if (copiedDocument.filename() != target.filename()) {
      fs::rename(copiedDocument, target, ec);
      if (ec) {
        ShowError("Сбой при сохранении отчета (переименование) в\r\n" + path, 0, kReportViewerTag, 0,
                  FolderErrorText(ec, true, target));
        return false;
      }
    }
  }
  Log("Save report to " + path + " (" + std::to_string(copied.files) + "f, " + std::to_string(copied.Kilobytes()) +
      "kb)");
  ShowInfo("Отчет сохранен в файле\r\n\r\n" + path, 30);
  return true;
}

// The caller's writer makes the PDF at the chosen path and reports its size or an error; the
// dialog proposes the document's name with ".pdf".
bool ReportViewer::ExportPdf(const PdfWriter& write) {
  platform::FileDialogRequest request;
  request.title = "Экспорт отчета в PDF";
  request.filter = "Документ PDF (*.pdf)";
  request.fileName = fs::path(m_fileName).replace_extension(".pdf").string();
  request.defaultExt = "pdf";
  const std::optional<std::string> chosen = platform::Current<platform::IFileDialogs>().ChooseSave(request);
  if (!chosen || chosen->empty()) return false;
  std::uint64_t bytes = 0;
  std::string error;
  if (!write(*chosen, bytes, error)) {
    ShowError("Сбой при экспорте отчета в PDF\r\n" + *chosen, 0, kReportViewerTag, 0, error);
    return false;
  }
  // Integer division: 1500 bytes are logged as 1kb.
  Log("Export report to PDF " + *chosen + " (" + std::to_string(bytes / 1024) + "kb)");
  ShowInfo("Отчет сохранен в файле PDF\r\n\r\n" + *chosen, 30);
  return true;
}

bool ReportViewer::CopyToClipboard() {
  std::string bytes;
  int code = 0;
  if (!ReadWholeFile(m_current, bytes, code, kMaxReportBytes)) {
    ShowError("Сбой при загрузке файла\r\n" + m_current, 0, kReportViewerTag, 0, FileErrorText(code));
    return false;
  }
  // The clipboard gets the text DecodeReport makes of the file's bytes.
  platform::Current<platform::IClipboard>().SetText(DecodeReport(bytes));
  ShowInfo("Текст отчета скопирован в буфер обмена", 25);
  return true;
}

bool ReportViewer::Email() {
  // The visibility check is repeated here, so the command does nothing when its button is hidden.
  if (!Shows(ReportCommand::Email)) return false;
  return m_task.callback(kReportRequestEmail);
}

bool ReportViewer::OpenInBrowser() {
  if (!platform::Current<platform::IShellOpen>().Open(m_current)) {
    ShowError("Не найдено приложение для просмотра отчета\r\n\r\n" + Quoted(m_current), 0, kReportViewerTag);
    return false;
  }
  // Counted so that RemovePermanentCopy can warn that other programs may be using the files.
  ++m_externalOpens;
  return true;
}

bool ReportViewer::ExportToWord() {
  if (m_task.wordExportUnsupported) {
    ShowInfo("Экспорт данного отчета в текстовый редактор не поддерживается в текущей версии системы");
    return false;
  }
  WordProcessorState& state = WordState();
  // This must be captured before FindWordProcessor, which sets `looked`, so that the processor is
  // logged only on the first lookup of the run.
  const bool firstLookup = !state.looked;
  const std::optional<WordProcessor> word = FindWordProcessor();
  if (!word) {
    platform::Current<platform::ILog>().LogError("MS Word info not found in the Registry", m_task.logNumber);
    ShowError("В системе не найдена информация о текстовом редакторе", 0, kReportViewerTag);
    return false;
  }
  if (firstLookup) Log("MS Word info - " + Joined(*word));
  // The user is asked once per run; a refusal stops this hand-off, and the question is asked again
  // next time.
  if (!state.confirmed) {
    if (!Ask(std::string("Сейчас ") + kProgramName + " передаст отчет в приложение " + word->name +
             " как HTML-документ")) {
      return false;
    }
    state.confirmed = true;
  }
  // With a reports folder set, the processor receives a permanent copy, and a failed copy (already
  // reported) stops the hand-off. Without a reports folder, the temporary document is handed off.
  if (!HasPermanentCopy() && !m_task.reportsFolder.empty() && !MakePermanentCopy()) return false;
  Log("Send report to MS Word - " + FileName(m_current));
  // The path is one argument of its own, whatever it holds: no shell ever sees it.
  std::vector<std::string> arguments = word->arguments;
  // The document path goes last, after the handler's own arguments.
  arguments.push_back(m_current);
  if (!platform::Current<platform::IProgramStart>().StartDetached(word->program, arguments)) {
    ShowError("Не удалось запустить приложение " + word->name + "\r\n\r\n" + Quoted(word->program), 0,
              kReportViewerTag);
    return false;
  }
  ++m_wordHandoffs;
  return true;
}

bool ReportViewer::TogglePermanent() {
  // An existing copy is removed after its own question; otherwise the user is asked before a copy
  // is made.
  if (HasPermanentCopy()) return RemovePermanentCopy();
  if (!Ask("Поместить данный отчет в постоянную папку (для использования в будущем)?")) return false;
  return MakePermanentCopy();
}

bool ReportViewer::MakePermanentCopy() {
  if (m_task.reportsFolder.empty()) {
    ShowError(
        "Невозможно создать постоянную папку для этого отчета, т.к. в настройках приложения не указана папка отчетов",
        0, kReportViewerTag);
    return false;
  }
  // The new folder's path comes from the reports folder and the current time.
  const std::string folder = NextPermanentFolder(m_task.reportsFolder, Now());
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    ShowError("Не удалось создать постоянную папку для отчета\r\n\r\n" + folder, 0, kReportViewerTag, 0,
              FolderErrorText(ec, true, folder));
    return false;
  }
  CopiedFiles copied;
  std::string error;
  // m_permanentFolder and m_current change only after every file has been copied.
  if (!CopyReportFiles(m_temporaryFolder, folder, copied, error)) {
    ShowError("Сбой при копировании файлов отчета в постоянную папку\r\n\r\n" + folder, 0, kReportViewerTag, 0, error);
    return false;
  }
  m_permanentFolder = folder;
  // From here on, every command acts on the permanent copy.
  m_current = (fs::path(folder) / m_fileName).string();
  Log("Reserve report to " + folder + " (" + std::to_string(copied.files) + "f, " +
      std::to_string(copied.Kilobytes()) + "kb)");
  return true;
}

bool ReportViewer::RemovePermanentCopy() {
  std::string question = "После удаления постоянной папки " + m_permanentFolder +
                         " и закрытия окна отчета, он станет недоступен.\r\n";
  // Extra warning when the report was opened in another program or handed to the word processor
  // during this viewing.
  if (m_wordHandoffs > 0 || m_externalOpens > 0) {
    question +=
        "Возможно, это повлечет проблемы в документах, созданных на основе данного отчета (в текстовом редакторе "
        "и др.). Перед удалением закройте все сторонние приложения, использующие отчет.\r\n";
  }
  question += "\r\nУдалить постоянную папку данного отчета?";
  if (!Ask(question)) return false;
  std::error_code ec;
  // Deletes the whole folder. On failure the state is kept, so the viewer still points at the copy
  // and removal can be tried again.
  fs::remove_all(m_permanentFolder, ec);
  if (ec) {
    ShowError("Не удалось удалить постоянную папку отчета\r\n\r\n" + m_permanentFolder, 0, kReportViewerTag, 0,
              FolderErrorText(ec, true, m_permanentFolder));
    return false;
  }
  Log("Delete permanent folder " + m_permanentFolder);
  m_permanentFolder.clear();
  // The viewer returns to the document in its temporary folder.
  m_current = m_task.document;
  return true;
}

// Shows a placeholder in place of the permanent folder when none exists.
std::string ReportViewer::InfoText() const {
  return "Информация об отчете\r\n\r\n"
         "Временная папка  : " +
         m_temporaryFolder + "\r\nПостоянная папка : " + (HasPermanentCopy() ? m_permanentFolder : "<не создавалась>") +
         "\r\nДоп.информация   : " + m_task.extraInfo;
}

}  // namespace mv
