#pragma once
// A measurement series: one reference part measured repeatedly (the bias study holds one, the
// linearity study up to ten). The stored part is `MsaPart`; what is recomputed from it lives here,
// with the entry operations the study editor uses.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "msa/msa_inspection.h"

namespace mv::msa {

// The figures of a series that are recomputed and never stored.
struct MeasureSeries {
  double mean = 0, min = 0, max = 0;
  double bias = 0;  // mean - reference
  double minBias = 0, maxBias = 0;  // the smallest and largest single value - reference
};

// The series' figures from its values; with no values everything is 0.
MeasureSeries UpdateSeries(const MsaPart& part);

// Appends a value; false when the part already holds 20.
[[nodiscard]] bool AppendValue(MsaPart& part, double value);

// Asks the user a yes/no question (the text as the message window shows it); true is "Да".
using AskQuestion = std::function<bool(const std::string& question)>;

struct ClipboardImportResult {
  bool appended = false;
  std::string error;  // the error window's text; empty when there was none
  std::string question;  // the question asked, if one was
};

// Appends the numbers of a clipboard table (rows of cell texts, as the table reader gives them)
// to the part: the table must be one row or one column; as many cells as there is room for
// (20 - count) are taken, each must be a number, and the user confirms. Nothing is appended on
// an error or a "Нет".
ClipboardImportResult ImportFromClipboard(MsaPart& part, const std::vector<std::vector<std::string>>& table,
                                          const AskQuestion& ask);

// A measurement as the measurement dialog reads it (typed-number rules); the error text
// "Результат измерения введен неверно - " + text when it does not parse, else "".
std::string ParseMeasurement(std::string_view text, double& value);

// The measurement dialog's title: "Новое измерение #" + (count + 1), or "Измерение #" + position.
std::string MeasurementDialogTitle(bool isNew, int count, int position);

}  // namespace mv::msa
