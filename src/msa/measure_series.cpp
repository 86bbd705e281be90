/*
 * Recomputes a part's series figures and handles the three ways values enter a part: a single
 * append capped at the part's maximum, a clipboard table import, and a typed measurement.
 * UpdateSeries derives the mean, extremes and biases from the stored values and the part's
 * reference. ImportFromClipboard checks the table's shape, parses only the cells that fit, and
 * asks before appending, so the part is unchanged after any error or a refusal.
 */
#include "msa/measure_series.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text.h"

namespace mv::msa {

// Min and max start from the first value, not from 0, so a series that is all positive or all
// negative still reads correctly. The empty check above avoids a division by zero. Example: values
// 9.8 and 10.2 with reference 10 give mean 10, bias 0, minBias -0.2 and maxBias 0.2.
MeasureSeries UpdateSeries(const MsaPart& part) {
  MeasureSeries s;
  if (part.values.empty()) return s;
  double sum = 0;
  s.min = s.max = part.values.front();
  for (double v : part.values) {
    sum += v;
    s.min = std::min(s.min, v);
    s.max = std::max(s.max, v);
  }
  s.mean = sum / static_cast<double>(part.values.size());
  s.bias = s.mean - part.reference;
  s.minBias = s.min - part.reference;
  s.maxBias = s.max - part.reference;
  return s;
}

bool AppendValue(MsaPart& part, double value) {
  // The cap is checked before the push, so a full part is never grown past kMaxValues.
  if (part.values.size() >= static_cast<std::size_t>(MsaPart::kMaxValues)) return false;
  part.values.push_back(value);
  return true;
}

ClipboardImportResult ImportFromClipboard(MsaPart& part, const std::vector<std::vector<std::string>>& table,
                                          const AskQuestion& ask) {
  ClipboardImportResult r;
  // Rows that hold no cell at all carry nothing to import.
  std::vector<const std::vector<std::string>*> rows;
  // columns ends as the width of the widest non-empty row.
  std::size_t columns = 0;
  for (const auto& row : table) {
    if (row.empty()) continue;
    rows.push_back(&row);
    columns = std::max(columns, row.size());
  }
  if (rows.empty()) {
    r.error = "В Windows Clipboard нет данных, подходящих для импорта";
    return r;
  }
  // A table with several rows and several columns is rejected. When several rows pass this check,
  // columns is 1, so each row holds exactly one cell and front() is that cell.
  if (rows.size() > 1 && columns > 1) {
    r.error = "В Windows Clipboard данные должны быть либо в одной строке, либо в одном столбце (сейчас " +
              PluralRu(static_cast<std::int64_t>(rows.size()), " строк", "а", "и", "") + ", " +
              PluralRu(static_cast<std::int64_t>(columns), " столб", "ец", "ца", "цов") + ")";
    return r;
  }
  std::vector<std::string_view> cells;
  if (rows.size() == 1) {
    cells.assign(rows.front()->begin(), rows.front()->end());
  } else {
    for (const auto* row : rows) cells.push_back(row->front());
  }
  // The min keeps the unsigned subtraction from wrapping if a part already holds more than
  // kMaxValues. Example: with a cap of 20, a part holding 17 and 5 cells gives room 3 and take 3,
  // and the question reads "of 5 in the buffer". Cells past take are never parsed, so a non-number
  // there raises no error.
  const std::size_t room = MsaPart::kMaxValues - std::min<std::size_t>(part.values.size(), MsaPart::kMaxValues);
  const std::size_t take = std::min(room, cells.size());
  // A full part, or a table with no cells to take, returns with no error and no question.
  if (take == 0) return r;
  std::vector<double> values;
  values.reserve(take);
  for (std::size_t i = 0; i < take; ++i) {
    const TypedNumber n = ParseImportedNumber(cells[i]);
    if (n.status != TypedNumberStatus::Ok) {
      r.error = "Нечисловое значение в ячейке буфера (\"" + std::string(cells[i]) + "\")";
      return r;
    }
    values.push_back(n.value);
  }
  std::string sample;
  // The sample shows the first three cells of the table, whether or not all of them fit.
  for (std::size_t i = 0; i < std::min<std::size_t>(3, cells.size()); ++i) {
    if (i > 0) sample += " / ";
    sample += cells[i];
  }
  r.question = "Загрузить " + PluralRu(static_cast<std::int64_t>(take), " значени", "е", "я", "й") +
               (take < cells.size() ? " из " + std::to_string(cells.size()) + ", имеющихся в буфере" : " из буфера") +
               "\r\n( " + sample + " ..." + " )?";
  // A missing callback counts as a "Нет": nothing is appended.
  if (!ask || !ask(r.question)) return r;
  part.values.insert(part.values.end(), values.begin(), values.end());
  r.appended = true;
  return r;
}

std::string ParseMeasurement(std::string_view text, double& value) {
  // The trimmed text is both parsed and echoed in the error message.
  const TypedNumber n = ParseTypedNumber(Trim(text));
  if (n.status != TypedNumberStatus::Ok) return "Результат измерения введен неверно - " + std::string(Trim(text));
  value = n.value;
  return {};
}

std::string MeasurementDialogTitle(bool isNew, int count, int position) {
  // A new measurement is numbered count + 1 because it will be appended after the existing ones.
  return isNew ? "Новое измерение #" + std::to_string(count + 1) : "Измерение #" + std::to_string(position);
}

}  // namespace mv::msa
