/*
 * Runs one program session from start to finish. Start installs this run's log as the platform log
 * and sets the message context. It then writes the start-up logs, registers file types when asked,
 * and builds the configuration with default images for each option area. After that it reads the
 * configuration when asked, decodes the areas into the option objects, settles the run number,
 * appends the session record, checks folders and loads the gauge list. Finish saves the gauges
 * when modified and, for the main instance, encodes the options back into the configuration and
 * saves it. Both Finish and the destructor restore the previous log and message context, guarded
 * by m_started so this happens once. m_config stays null until Start builds it.
 */
#include "app/program_run.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/desktop_integration.h"
#include "app/import_options.h"
#include "core/date_time.h"
#include "core/messages.h"
#include "core/text.h"
#include "platform/services.h"

namespace mv {
namespace fs = std::filesystem;

ProgramRun::ProgramRun() : m_log(std::make_unique<AppLog>()) {}

// Finish clears m_started, so the destructor restores only for a run that was started and never
// finished.
ProgramRun::~ProgramRun() {
  if (m_started) {
    SetMessageContext(m_previousMessages);
    platform::Install<platform::ILog>(m_previousLog);
  }
}

std::string ProgramRun::GageFileName() const { return (fs::path(m_options.appFolder) / kGageFileName).string(); }

void ProgramRun::Status(const std::string& text) const {
  if (m_options.status) m_options.status(text);
}

namespace {

// Whether a file can be made in the folder (it is removed again).
bool FolderWritable(const fs::path& folder) {
  // A probe file is written, flushed and removed. The result tells only whether writing succeeded,
  // and a failure to remove the probe is ignored.
  const fs::path probe = folder / ".morvalen-write-test";
  bool ok = false;
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    out << "test";
    // The stream converts to false when opening, writing or flushing failed.
    ok = static_cast<bool>(out.flush());
  }
  std::error_code ec;
  fs::remove(probe, ec);
  return ok;
}

}  // namespace

bool ProgramRun::CheckTempFolder() {
  const std::string folder = m_config->Folder(ConfigFile::kTempFolder);
  std::error_code ec;
  // The folder is created only when it is not already a directory. A creation failure is reported
  // with the setting as stored in folders, whose index is the constant minus one.
  if (!fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
    m_log->LogLine("Temp folder creation fault in " + Quoted(folder));
    ShowError("Из-за отсутствия доступа к папке для временных файлов многие функции будут недоступны.\r\n"
              "Проверьте в настройках приложения, правильно ли выбрана эта папка (сейчас установлено " +
              Quoted(m_config->folders[ConfigFile::kTempFolder - 1]) + ") и завершите сеанс работы");
    // A false result makes Start skip beginning the reports session in the temp folder.
    return false;
  }
  if (!FolderWritable(folder)) {
    m_log->LogLine("Temp folder is write-protected - " + Quoted(folder));
    ShowWarning("Morvalen не может делать запись в папку временных файлов " + Quoted(folder) +
                "\r\n\r\nВозможно, в правах доступа файловой системы запрещена запись по данному пути.\r\n"
                "Это препятствует работе многих функций приложения!");
    return false;
  }
  return true;
}

void ProgramRun::CheckProgramFolder() {
  // Unlike the temp folder check, this one only logs and shows the error, and the run goes on.
  if (FolderWritable(m_options.appFolder)) return;
  m_log->LogLine("System folder is write-protected");
  ShowError("Невозможно сохранение файла в системной папке приложения Morvalen\r\n" + Quoted(m_options.appFolder) +
            "\r\n\r\nВероятно, эта папка защищена от записи правами доступа файловой системы. Снимите эту защиту "
            "прямо сейчас и перезапустите приложение!");
}

void ProgramRun::Start(const Options& options) {
  m_options = options;
  AppLog& log = *m_log;
  Status("Инициализация log-файлов");
  log.run.Begin();
  log.run.Set(RunFlag::PrevInstance, options.additionalInstance);
  log.run.Set(RunFlag::MultiLaunchAllow, options.multiLaunch);
  log.run.Set(RunFlag::RegistryDisabled, options.registryDisabled);
  log.run.Set(RunFlag::DebugMode, options.debugMode);
  log.run.Set(RunFlag::JustUpdated, options.justUpdated);
  log.run.parameters = options.parameters;
  log.run.windowHandle = options.windowHandle;
  // Install returns the log it replaced, which is kept so that Finish or the destructor can put it
  // back.
  m_previousLog = platform::Install<platform::ILog>(&log);
  // The message windows name this run in their diagnostic line and play its event sounds.
  m_previousMessages = SetMessageContext({&log.run, &m_sounds});
  // The flag is set as soon as both the log and the message context are installed, so the
  // destructor undoes them from this point on.
  m_started = true;
  StartLogs(log, (fs::path(options.appFolder) / "Log").string(), options.appFolder);
  if (!options.instanceChannel) {
    log.LogLine("No private runtime folder: running without the channel between instances");
  }

  Status("Проверка системы");
  if (options.registerFileTypes) {
    Status("Проверка регистрации типов файлов");  // file types of the desktop (MIME, desktop entry)
    std::string problem;
    if (!RegisterFileTypes(options.dataHome, options.programPath, problem)) {
      log.LogLine("File types not registered: " + problem);
    }
  }

  Status("Загрузка конфигурации системы");
  m_config = std::make_unique<ConfigFile>(options.appFolder, m_sounds, m_profiles);
  m_config->SetAreaDefaults(OwnedArea::kChartOptions, DefaultChartOptionsImage());
  m_config->SetAreaDefaults(OwnedArea::kHistogramOptions, DefaultHistogramOptionsImage());
  m_config->SetAreaDefaults(OwnedArea::kTimeWeightedChartOptions, DefaultTimeWeightedOptionsImage());
  m_config->SetAreaDefaults(OwnedArea::kPrintOptions, DefaultPrintOptionsImage());
  m_config->SetAreaDefaults(OwnedArea::kMsaChartOptions, msa::DefaultMsaChartOptionsImage());
  m_config->SetAreaDefaults(OwnedArea::kTextImportOptions, DefaultImportOptionsImage());
  m_config->Defaults();  // the owners' images, also when the file is not read (switch X)
  if (options.readConfiguration) {
    log.run.BeginStep("Load CFG");
    m_configLoaded = m_config->Load(m_config->FileName());
    log.run.EndStep();
  }
  // Decoding runs whether or not the file was read, so the option objects are filled from the
  // default images set above when nothing was loaded.
  DecodeOptionAreas();
  log.run.Set(RunFlag::CFG_Loaded, m_configLoaded);
  // A configuration written by another build: this is the first run of this one.
  log.run.Set(RunFlag::UpdatedEXE, m_configLoaded && m_config->WriterBuild() != ConfigFile::kBuildNumber);
  // Every run has a session folder of its own for its reports, additional instances too.
  if (CheckTempFolder()) m_reports.Begin(m_config->Folder(ConfigFile::kTempFolder), Now());

  Status("Работа с файлом сеансов");
  // After a loaded configuration whose counter is 41, run 42 is proposed; without one, run 1 is
  // proposed. The counter then takes whatever number SettleRunNumber settled on.
  SettleRunNumber(log, m_configLoaded ? m_config->runCounter + 1 : 1);
  m_config->runCounter = log.run.runNumber;
  m_history.Load(m_config->historyRecords);
  // The history records are loaded from the configuration and then tidied against this run's
  // number.
  m_history.Tidy(log.run.runNumber);
  log.run.BeginStep("Init session file");
  AppendSession(log);
  log.run.EndStep();
  CheckProgramFolder();

  Status("Проверка целостности системы");
  log.LogLine("Data folder: " + m_config->Folder(ConfigFile::kDataFolder) +
              "; Temp: " + m_config->Folder(ConfigFile::kTempFolder) +
              "; Reports: " + m_config->Folder(ConfigFile::kReportFolder));
  AddStandardEventDefaults(m_sounds);
  // This guarantees that at least one profile exists.
  if (m_profiles.IsEmpty()) m_profiles.AddDefaultProfile();

  // A first start has no gauge file yet: nothing to load and nothing to report. A file that is
  // there but cannot be read is reported, and the empty list then does not count as changed,
  // so the file is not overwritten at the end of the run.
  std::error_code ec;
  if (fs::exists(GageFileName(), ec) && m_gages.LoadFromFile(GageFileName(), false)) m_gages.MarkSynced();
  if (!m_gages.LastError.empty()) LogError(log, "Gages load error: " + m_gages.LastError);
}

void ProgramRun::DecodeOptionAreas() {
  if (DecodeChartOptions(m_config->Area(OwnedArea::kChartOptions), m_chartOptions) != ChartOptionsRead::Ok) {
    m_log->LogLine("Chart options: defaults used where the stored ones were not valid");
  }
  m_histogramOptions = DecodeHistogramOptions(m_config->Area(OwnedArea::kHistogramOptions));
  m_timeWeightedOptions = DecodeTimeWeightedOptions(m_config->Area(OwnedArea::kTimeWeightedChartOptions));
  // An empty area reads as false; otherwise the first byte decides, matching the single byte that
  // EncodeOptionAreas writes.
  m_history.showOpen = !m_config->Area(OwnedArea::kHistoryWindowOption).empty() &&
                       m_config->Area(OwnedArea::kHistoryWindowOption)[0] != '\0';
  m_history.windowArea = DecodeHistoryWindowArea(m_config->Area(OwnedArea::kHistoryWindowArea));
  // Unlike the chart options, which are logged on any result other than Ok, print options are
  // logged only when the result is Repaired.
  if (DecodePrintOptions(m_config->Area(OwnedArea::kPrintOptions), m_printOptions) == PrintOptionsRead::Repaired) {
    m_log->LogLine("Print options: defaults used where the stored ones were not valid");
  }
  if (!m_msaChartOptions.Decode(m_config->Area(OwnedArea::kMsaChartOptions))) {
    m_log->LogLine("MSA chart options: defaults used where the stored ones were not valid");
  }
}

void ProgramRun::EncodeOptionAreas() {
  m_config->SetArea(OwnedArea::kChartOptions, EncodeChartOptions(m_chartOptions));
  m_config->SetArea(OwnedArea::kHistogramOptions, EncodeHistogramOptions(m_histogramOptions));
  m_config->SetArea(OwnedArea::kTimeWeightedChartOptions, EncodeTimeWeightedOptions(m_timeWeightedOptions));
  m_config->SetArea(OwnedArea::kPrintOptions, EncodePrintOptions(m_printOptions));
  m_config->SetArea(OwnedArea::kMsaChartOptions, m_msaChartOptions.Bytes());
  m_config->SetArea(OwnedArea::kHistoryWindowOption, std::string(1, m_history.showOpen ? '\1' : '\0'));
  m_config->SetArea(OwnedArea::kHistoryWindowArea, EncodeHistoryWindowArea(m_history.windowArea));
  m_config->historyRecords = m_history.Records();
}

std::vector<std::string> ProgramRun::PreviousFiles() const {
  std::vector<std::string> files;
  // The list is empty when there is no configuration or when reopening previous datasets is
  // switched off, and empty paths are skipped.
  if (!m_config || !m_config->loadPreviousDatasets) return files;
  for (const ConfigFile::PreviousDataset& previous : m_config->previousDatasets) {
    if (!previous.path.empty()) files.push_back(previous.path);
  }
  return files;
}

void ProgramRun::SetOpenFiles(const std::vector<std::string>& files) {
  if (!m_config) return;
  m_config->previousDatasets.clear();
  for (const std::string& file : files) {
    // Files beyond kMaxPreviousDatasets are dropped, and the order of the given list is kept.
    if (m_config->previousDatasets.size() >= ConfigFile::kMaxPreviousDatasets) break;
    ConfigFile::PreviousDataset previous;
    previous.kind = 1;  // an SPC data file
    previous.path = file;
    m_config->previousDatasets.push_back(previous);
  }
}

void ProgramRun::WindowShown(std::uint64_t windowHandle, bool bigFonts) {
  m_log->run.windowHandle = windowHandle;
  LogSysInfo(*m_log, ReadSysInfo(bigFonts));
}

void ProgramRun::Finish() {
  // A second call does nothing, because the flag is cleared at the end.
  if (!m_started) return;
  AppLog& log = *m_log;
  Status("Завершение сеанса работы...");
  LogSessionClosing(log);
  m_reports.End();
  // The gauge list is written only when it was modified, and it is marked synced only after a
  // successful save.
  if (m_gages.IsModified() && m_gages.SaveToFile(GageFileName(), false)) m_gages.MarkSynced();
  // An additional instance leaves the configuration file as it is and does not write its own over
  // it.
  if (m_options.additionalInstance) {
    log.LogLine("Skip CFG saving for double session");
  } else {
    log.run.BeginStep("Save CFG");
    // Started without reading it, the configuration written now replaces one the user may want
    // back: it is kept as the backup just as after a successful read.
    const bool keepBackup = m_configLoaded || !m_options.readConfiguration;
    // The option objects are encoded into their areas just before saving, so Save writes the state
    // at the end of the run.
    EncodeOptionAreas();
    log.run.Set(RunFlag::CFG_Saved, m_config->Save(m_config->FileName(), keepBackup));
    log.run.EndStep();
  }
  FinishRun(log);
  SetMessageContext(m_previousMessages);
  platform::Install<platform::ILog>(m_previousLog);
  // Clearing the flag stops the destructor from restoring the log and message context a second
  // time.
  m_started = false;
}

}  // namespace mv
