#pragma once
// What the exchange-file import windows decide, without the widgets.
//
// ImportWindowLogic is the import window: it checks the options' file at once, checks another
// file or the same one again, tells the file's facts, and runs the import of a successful
// check. The caller places what the import built (or refreshes the current dataset) through a
// callback; the import file is deleted only after that, when the option asks.
//
// ShellImportAccess is what the check and the execution see of the program's shell.

#include <functional>
#include <optional>
#include <string>

#include "app/import_options.h"
#include "app/mef_import.h"

namespace mv {

class ConfigFile;
class Shell;

// The shell's current dataset, its open files and free places, as the import sees them.
class ShellImportAccess final : public ImportShell {
 public:
  explicit ShellImportAccess(Shell& shell, const ConfigFile* config = nullptr) : m_shell(shell), m_config(config) {}
  TDatasetSPC* CurrentDataset() override;
  std::string CurrentName() const override;
  std::string ExpandPath(std::string_view text) const override;
  bool IsFileOpen(const std::string& fileName) const override;
  bool HasFreeSlot() const override;
  std::string NoFreeSlotText() const override;

 private:
  Shell& m_shell;
  const ConfigFile* m_config;
};

// The options window ("Импорт данных из файла"): the reason OK refuses the typed name, nothing
// when it is taken ("Не указано имя файла для импорта", "Неизвестное расширение имени файла - ").
std::optional<std::string> ImportNameRefusal(const std::string& fileName);
// The old-sample-file import needs an open SPC dataset: the reason when there is none.
std::optional<std::string> SmpImportRefusal(const TDatasetSPC* current);

class ImportWindowLogic {
 public:
  // What placing the import's result came to.
  struct Placement {
    bool placed = true;      // false: the built dataset was dropped (a refused password, say)
    bool sourceMayGo = true; // placed, and saved when saving at once was asked
  };
  // Places what the import did: a built dataset (plan.built) opened in the shell, or the
  // current dataset's window refreshed.
  using Placer = std::function<Placement(ImportPlan& plan)>;

  ImportWindowLogic(ImportOptions options, ImportShell& shell);

  const ImportOptions& Options() const { return m_options; }
  const ImportPlan& Plan() const { return m_plan; }
  ImportPlan& Plan() { return m_plan; }

  // Checks the options' file (the window opening on it).
  bool Check();
  // "Выбрать": checks the chosen file; a missing one gives "Файл для импорта <name> не найден"
  // and changes nothing.
  bool Choose(const std::string& fileName);
  // "Обновить": checks again unless the file is unchanged since the last check (told so) or
  // gone (told so).
  bool Reload();

  bool CanImport() const { return m_plan.passed && !m_done; }
  // The file's size and date as the window shows them: "1234 байт, 05.03.2024 14:07:09".
  std::string FactsText() const;
  // Saving at once is offered only when the import builds a new dataset; the text names it.
  bool SaveAtOnceOffered() const;
  std::string SaveAtOnceText() const;
  void SetSaveAtOnce(bool on) { m_options.saveAtOnce = on; }
  void SetDeleteAfter(bool on) { m_options.deleteAfter = on; }

  // "Импорт": executes the plan, places the result, deletes the file when asked and allowed,
  // logs and informs. False (the window stays open) when the execution failed or the result
  // could not be placed.
  bool Import(const Placer& place);
  bool Done() const { return m_done; }
  // Leaving without importing: "Cancel import" to the log unless the check failed.
  void Leave();

  // Writes the source listing as "mef_source.htm" into the folder (the system's temporary
  // folder when empty). The file's name, or "" when it could not be written.
  std::string WriteListing(const std::string& folder) const;

 private:
  bool CheckFile(const std::string& fileName);

  ImportOptions m_options;
  ImportShell& m_shell;
  ImportPlan m_plan;
  std::string m_checkedFile;
  TDateTime m_checkedTime = 0;
  int m_tries = 0;
  bool m_done = false;
};

}  // namespace mv
