#pragma once
// An smp file taken into an open dataset: sample k of the file becomes sample k of a block and
// its value j the value of one parameter in point j. The window "Импорт файла" chooses the
// parameter and the block (new or existing) through SmpImportLogic; TransferSmpFile does the
// work, all or nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spc/dataset_spc.h"
#include "spc/smp_file.h"

namespace mv {

// What the window chose.
struct SmpImportChoice {
  int parameter = 0;  // an existing quantitative parameter's position; 0: a new one
  std::string newParameterName;
  int block = 0;  // an existing quantitative block's position; 0: a new one
  std::string newBlockName;
  // The samples' date, time, event and note come from the file (for samples that exist
  // already; new samples always take them).
  bool commonData = true;
};

struct SmpTransferResult {
  int parameter = 0;  // positions after the transfer
  int block = 0;
  bool newParameter = false;
  bool newBlock = false;
  int samples = 0;        // samples of the file
  int samplesAdded = 0;   // samples appended to the block
  int values = 0;         // values written
  // Filled by ImportSmpFile: the information shown and every log line written on the way.
  std::string information;
  std::vector<std::string> logLines;
};

// Transfers every sample of the file into the chosen (or a new) parameter and block. Only the
// cells the file has are written: sample k, point j, the chosen parameter; every other value of
// the block stays. A new parameter is the file's (SmpParameter) under the chosen name, after the
// other parameters; a new block is quantitative, takes the chosen name, the next block number
// and the date and time flags of its first sample. The block is built aside and put in place
// only when complete, so a refusal (the dataset is full, the block holds 1000 samples, a sample
// 200 points, a position that names no quantitative parameter or block) leaves the dataset as
// it was, with `error` set. The dataset is marked changed; the refresh is the caller's.
bool TransferSmpFile(TDatasetSPC& ds, const SmpFile& file, const SmpImportChoice& choice, SmpTransferResult& result,
                     std::string& error);

// "3 выборки по 5 замеров", "12 выборок от 1 до 5 замеров".
std::string SmpSamplesText(int samples, int minPoints, int maxPoints);

// The decisions of the window "Импорт файла".
class SmpImportLogic {
 public:
  SmpImportLogic(const TDatasetSPC& ds, const SmpFile& file, std::string fileName);

  const std::string& FileName() const { return m_fileName; }
  // "Диаметр, мм  (от 9.90 до 10.10)": the file's parameter, its unit and limits.
  std::string ParameterText() const;
  // The file's samples (SmpSamplesText).
  std::string SamplesText() const;

  // The choices offered: a new parameter below 20 parameters, an existing one among the
  // quantitative parameters; a new block below 200 blocks, an existing one among the
  // quantitative blocks.
  bool CanCreateParameter() const;
  bool CanCreateBlock() const;
  struct Entry {
    int position = 0;
    std::string text;  // " 1. Диаметр, мм  (номинал 10.00, от 9.90 до 10.10)"
  };
  const std::vector<Entry>& Parameters() const { return m_parameters; }
  const std::vector<Entry>& Blocks() const { return m_blocks; }

  // The window's first state: new parameter and block where offered, named after the file's
  // parameter and comment ("Блок " and the number of blocks without a comment).
  SmpImportChoice Initial() const;

  // The checks of "Импорт", in the window's order. `message`: the error that keeps the window
  // open; `question`: the question that must be answered "Да" first (data would be replaced).
  struct Verdict {
    std::string message;
    std::string question;
  };
  Verdict Check(const SmpImportChoice& choice) const;
  // Check with its windows: the error shown, the question asked. True when the import may go on.
  bool Accept(const SmpImportChoice& choice) const;

 private:
  const TDatasetSPC& m_ds;
  const SmpFile& m_file;
  std::string m_fileName;
  std::vector<Entry> m_parameters;
  std::vector<Entry> m_blocks;
};

// Whether any point of the block has a value of the parameter.
bool BlockHasValues(const TSPCBlock& block, int parameter);

// The password prompt for a part of a dataset ("параметрам набора данных", "созданию нового
// блока", "блоку "name""): true when the password was given.
using DatasetPasswordPrompt = std::function<bool(TDatasetBasic& dataset, const std::string& objectText)>;

// The protection of what the choice changes: the parameters when one is created, the block list
// when a block is created, and a protected block written into. Each is asked through `prompt`
// when the dataset has a password not yet given; a refusal shows why and gives false.
bool SmpImportAccess(TDatasetSPC& ds, const SmpImportChoice& choice, const DatasetPasswordPrompt& prompt);

// What ImportSmpFile needs from outside: the window, the password prompt and the refresh after
// the import.
struct SmpImportHooks {
  // The window over the logic; it returns a choice that Accept took, nothing when cancelled.
  std::function<std::optional<SmpImportChoice>(const SmpImportLogic& logic)> choose;
  DatasetPasswordPrompt askPassword;
  std::function<void(TDatasetSPC& ds)> refresh;
};

// Reads an smp file into the dataset: the log line of the file, the reading (its windows), the
// empty-file error, the window, the protection checks, the transfer, then the information, the
// log line "Data import Ok: ..." and the refresh. False (the dataset as it was) on any failure
// or when the window is cancelled. `result`, when given, gets what was done.
bool ImportSmpFile(TDatasetSPC& ds, const std::string& fileName, const SmpImportHooks& hooks,
                   SmpTransferResult* result = nullptr);
// The same for bytes at hand, `name` naming them in the texts.
bool ImportSmpBytes(TDatasetSPC& ds, std::string_view bytes, const std::string& name, const SmpImportHooks& hooks,
                    SmpTransferResult* result = nullptr);

}  // namespace mv
