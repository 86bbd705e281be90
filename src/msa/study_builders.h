#pragma once
// Studies made from tables of measurements (the batch command msa-create): plain rows of cells
// with headings, whatever read them. Every cell is checked; a bad one names its line and column.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "msa/msa_inspection.h"

namespace mv {

struct StudyTable {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> lines;  // the text line of each row, for messages
};

struct StudyBuildOptions {
  GrrMethodKind method = GrrMethodKind::Ranges;     // GRR
  bool factors = false;                              // GRR: operators are named factors
  std::vector<std::optional<double>> references;     // GRR: per part, in part order
  std::optional<double> reference;                   // bias: required
  std::optional<double> lsl, usl;                    // calibre limits; attribute REF by tolerance
  std::vector<std::string> operatorNames;            // attribute: persons for the letters A, B, ...
};

struct StudyBuildResult {
  std::unique_ptr<TMSAInspection> study;
  // GRR with persons and attribute studies: the operators' person names, in operator order
  // (the caller finds or adds them in the person book and sets the references).
  std::vector<std::string> personNames;
  std::string error;  // one line: "Строка 3, столбец \"B1\": ..."
};

// kind: 1 GRR, 2 calibre, 4 bias, 5 linearity, 6 attribute (ranking).
StudyBuildResult BuildStudyFromTable(int kind, const StudyTable& table, const StudyBuildOptions& options);

}  // namespace mv
