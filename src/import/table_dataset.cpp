#include "import/table_dataset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <unordered_map>

#include "core/date_time.h"
#include "core/fill_ahead.h"
#include "core/file_error.h"
#include "core/numbers.h"
#include "core/text.h"
#include "spc/derived_data.h"
#include "spc/sample_filter.h"
#include "spc/value_parsers.h"

namespace mv {
namespace {

enum class Role : std::uint8_t { Data = 0, Block = 1, Sample = 2, Date = 3, Time = 4, Size = 5, Note = 6, Event = 7 };

struct Column {
  Role role = Role::Data;
  std::string name;   // the heading; cut to a parameter name's length for data
  int parameter = 0;  // position, for data
  int decimalsSeen = 0;
};

constexpr std::int64_t kMaxSampleSize = 32767;  // a sample's size is a 16-bit count

// A cell or a name inside a one-line message: line breaks of quoted cells become blanks and a
// long text is shortened.
std::string Shown(std::string_view text) {
  constexpr std::size_t kMax = 40;
  std::string out = CutToChars(text, kMax);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  if (CharCount(text) > kMax) out += "...";
  return "«" + out + "»";
}

// A heading or a block label as a name: a line break or tab of a quoted cell becomes a blank.
std::string NameText(std::string_view text, std::size_t maxChars) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // CR LF is one break
    out += c == '\r' || c == '\n' || c == '\t' ? ' ' : c;
  }
  return CutToChars(out, maxChars);
}

std::string LineText(int line) { return "Строка " + std::to_string(line); }

// hh:mm or hh:mm:ss (the hour may have one digit).
std::optional<ClockTime> ParseTime(std::string_view text) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t end = std::min(text.find(':', pos), text.size());
    const std::string_view part = text.substr(pos, end - pos);
    const bool twoDigits = part.size() == 2 || (count == 0 && part.size() == 1);
    if (count == 3 || !twoDigits ||
        !std::all_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      return std::nullopt;
    }
    parts[count++] = static_cast<int>(*ParseInteger(part, 0, 99));
    if (end == text.size()) break;
    pos = end + 1;
  }
  if (count < 2) return std::nullopt;
  ClockTime time;
  time.hour = parts[0];
  time.minute = parts[1];
  time.second = parts[2];
  if (!EncodeTime(time.hour, time.minute, time.second)) return std::nullopt;
  return time;
}

// A blank as Trim takes it.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The cell without the blanks around it (as Trim takes them, without a search per byte).
std::string_view TrimCell(std::string_view cell) {
  std::size_t first = 0;
  std::size_t last = cell.size();
  while (first < last && Blank(cell[first])) ++first;
  while (last > first && Blank(cell[last - 1])) --last;
  return cell.substr(first, last - first);
}

// Rows read from the table together with what reading them involves apart from building the
// dataset: the cells trimmed, one for every column ("" past the end of a short row), and the
// numbers of the data columns. A cell the source made for the row (quotes taken out) is copied:
// a source may reuse its storage row by row. The numbers are kept apart from the cells and
// small: the building thread reads them row by row from memory the reading thread wrote.
struct RowBatch {
  static constexpr std::size_t kRows = 1024;
  struct Head {
    int line = 0;
    std::uint32_t extraColumn = 0;  // 1-based position of a filled cell past the headings, or 0
    bool empty = false;             // every cell of the row is empty
  };
  std::vector<Head> heads = std::vector<Head>(kRows);
  std::string text;  // the trimmed cells that had to be copied, one after another
  // The cells copied into text: their place in `cells` and their offset in text (the views are
  // made once the batch is read, as text may move while it grows).
  std::vector<std::pair<std::size_t, std::size_t>> copied;
  std::vector<std::string_view> cells;  // columns × kRows: views of text or of the table's own text
  // columns × kRows, set for the data columns: the value, how the cell read and the decimals
  // written in it (at most 255)
  std::vector<double> values;
  std::vector<TypedNumberStatus> status;
  std::vector<std::uint8_t> decimals;
  std::size_t count = 0;
};

// Hands the table's rows over in batches, in order. A large table is read on a second thread
// while the caller builds the dataset from the batches read before, so that splitting the text
// into cells and reading the numbers overlap with the building; a small one is read in the
// caller's thread, where starting a thread would cost more than it saves. Either way the caller
// sees the same batches; stopping early (destroying the reader) stops the thread.
class RowsAhead {
 public:
  static constexpr std::size_t kAheadBytes = 256 * 1024;

  RowsAhead(TableRows& table, std::vector<char> dataColumns) : m_table(table), m_data(std::move(dataColumns)) {
    for (RowBatch& batch : m_batches) {
      batch.cells.resize(RowBatch::kRows * m_data.size());
      batch.values.resize(RowBatch::kRows * m_data.size());
      batch.status.resize(RowBatch::kRows * m_data.size());
      batch.decimals.resize(RowBatch::kRows * m_data.size());
    }
    m_ahead.emplace(std::size(m_batches), [this](std::size_t index) { return Fill(m_batches[index]); },
                    table.SizeHint() >= kAheadBytes);
  }

  RowsAhead(const RowsAhead&) = delete;
  RowsAhead& operator=(const RowsAhead&) = delete;

  std::size_t Width() const { return m_data.size(); }

  // The next batch (at least one row), or nullptr after the last. The batch returned before is
  // given back. Rethrows what stopped the reading thread (a failed allocation).
  const RowBatch* Next() {
    const std::optional<std::size_t> index = m_ahead->Next();
    if (!index || m_batches[*index].count == 0) return nullptr;
    return &m_batches[*index];
  }

 private:
  // Reads rows into `batch` until it is full; false when the table has no more rows (or its
  // text failed to read, which the table's error then says).
  bool Fill(RowBatch& batch) {
    const std::size_t width = m_data.size();
    const std::string_view lasting = m_table.LastingText();
    const auto lasts = [&](std::string_view cell) {
      return !lasting.empty() && std::less_equal<const char*>()(lasting.data(), cell.data()) &&
             std::less_equal<const char*>()(cell.data() + cell.size(), lasting.data() + lasting.size());
    };
    batch.count = 0;
    batch.text.clear();
    batch.copied.clear();
    bool more = true;
    while (batch.count < RowBatch::kRows) {
      TableRow row;
      if (!m_table.NextRow(row)) {
        more = false;
        break;
      }
      RowBatch::Head& head = batch.heads[batch.count];
      head.line = row.line;
      head.extraColumn = 0;
      for (std::size_t i = width; i < row.cells.size() && head.extraColumn == 0; ++i) {
        if (!TrimCell(row.cells[i]).empty()) head.extraColumn = static_cast<std::uint32_t>(i + 1);
      }
      const std::size_t at = batch.count * width;
      std::string_view* cells = batch.cells.data() + at;
      bool empty = true;
      for (std::size_t i = 0; i < width; ++i) {
        std::string_view cell = i < row.cells.size() ? row.cells[i] : std::string_view();
        if (!cell.empty() && (Blank(cell.front()) || Blank(cell.back()))) cell = TrimCell(cell);
        empty = empty && cell.empty();
        // A cell of the table's own text stays where it is; one the row made (quotes taken
        // out) is gone with the next row and is copied.
        cells[i] = cell;
        if (!cell.empty() && !lasts(cell)) {
          batch.copied.emplace_back(at + i, batch.text.size());
          batch.text.append(cell);
        }
        if (m_data[i]) {
          int decimals = 0;
          TypedNumber number;
          if (!ParsePlainDecimal(cell, number, decimals)) number = ParseImportedNumber(cell, decimals);
          batch.values[at + i] = number.value;
          batch.status[at + i] = number.status;
          batch.decimals[at + i] = static_cast<std::uint8_t>(std::clamp(decimals, 0, 255));
        }
      }
      head.empty = empty;
      ++batch.count;
    }
    for (const auto& [cell, offset] : batch.copied) {
      batch.cells[cell] = std::string_view(batch.text.data() + offset, batch.cells[cell].size());
    }
    return more;
  }

  TableRows& m_table;
  const std::vector<char> m_data;  // by column: a data column, whose cells are numbers
  RowBatch m_batches[3];
  std::optional<FillAhead> m_ahead;  // last: it fills the batches from its start to its end
};

class TableBuilder {
 public:
  TableBuilder(TableRows& table, const TableDatasetOptions& options) : m_table(table), m_options(options) {}

  TableDatasetResult Run() {
    m_dataset = std::make_unique<TDatasetSPC>();
    if (!ReadHeadings() || !TakeOptions() || !AddParameters()) return Failed();
    std::vector<char> dataColumns;
    for (const Column& c : m_columns) dataColumns.push_back(c.role == Role::Data);
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      switch (m_columns[i].role) {
        case Role::Data: m_dataAt.push_back(i); break;
        case Role::Block: m_blockAt = static_cast<int>(i); break;
        case Role::Sample: m_sampleAt = static_cast<int>(i); break;
        case Role::Date: m_dateAt = static_cast<int>(i); break;
        case Role::Time: m_timeAt = static_cast<int>(i); break;
        case Role::Size: m_sizeAt = static_cast<int>(i); break;
        case Role::Note: m_noteAt = static_cast<int>(i); break;
        case Role::Event: m_eventAt = static_cast<int>(i); break;
      }
    }
    RowsAhead rows(m_table, std::move(dataColumns));
    const std::size_t width = rows.Width();
    while (const RowBatch* batch = rows.Next()) {
      for (std::size_t r = 0; r < batch->count; ++r) {
        const RowBatch::Head& head = batch->heads[r];
        if (head.extraColumn != 0) {
          m_error = LineText(head.line) + ", столбец " + std::to_string(head.extraColumn) +
                    ": значение в столбце без заголовка";
          return Failed();
        }
        if (head.empty) continue;
        const std::size_t at = r * width;
        m_cells = batch->cells.data() + at;
        m_values = batch->values.data() + at;
        m_status = batch->status.data() + at;
        m_decimals = batch->decimals.data() + at;
        if (!TakeRow(head.line)) return Failed();
      }
    }
    if (!m_table.Error().empty()) {
      m_error = m_table.Error();
      return Failed();
    }
    if (m_dataset->BlockCount() == 0) {
      m_error = "В таблице нет строк с данными";
      return Failed();
    }
    Finish();
    return {std::move(m_dataset), {}};
  }

 private:
  TableDatasetResult Failed() { return {nullptr, std::move(m_error)}; }

  bool Fail(std::string text) {
    m_error = std::move(text);
    return false;
  }

  bool Attributes() const { return !m_options.attributes.empty(); }

  // The data column named `name` (as the headings are matched: letter case ignored, cut to a
  // parameter name's length), or nullptr.
  Column* DataColumn(std::string_view name) {
    const std::string key = NameText(Trim(name), TSPCParameter::kNameMax);
    for (Column& c : m_columns) {
      if (c.role == Role::Data && SameText(c.name, key)) return &c;
    }
    return nullptr;
  }

  const Column* ColumnOf(Role role) const {
    for (const Column& c : m_columns) {
      if (c.role == role) return &c;
    }
    return nullptr;
  }

  bool ReadHeadings() {
    TableRow row;
    if (!m_table.NextRow(row)) {
      return Fail(m_table.Error().empty() ? "Таблица пуста: нет строки заголовков" : m_table.Error());
    }
    // Spreadsheet programs often end every line with a delimiter: empty headings at the end
    // are not columns.
    std::size_t count = row.cells.size();
    while (count > 0 && Trim(row.cells[count - 1]).empty()) --count;
    const std::string at = LineText(row.line) + ", столбец ";
    int dataCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view heading = Trim(row.cells[i]);
      const std::string number = std::to_string(i + 1);
      if (heading.empty()) return Fail(at + number + ": нет заголовка");
      Column column;
      column.name = NameText(heading, TSPCParameter::kNameMax);
      if (SameText(heading, "block")) {
        column.role = Role::Block;
      } else if (SameText(heading, "sample")) {
        column.role = Role::Sample;
      } else if (SameText(heading, "date")) {
        column.role = Role::Date;
      } else if (SameText(heading, "time")) {
        column.role = Role::Time;
      } else if (SameText(heading, "size") && Attributes()) {
        column.role = Role::Size;
      } else if (SameText(heading, "note")) {
        column.role = Role::Note;
      } else if (SameText(heading, "event")) {
        column.role = Role::Event;
      } else {
        ++dataCount;
      }
      // Past the capacity the table fails anyway; only the count is still needed.
      if (dataCount <= static_cast<int>(kMaxParameters)) {
        for (const Column& earlier : m_columns) {
          if (SameText(earlier.name, column.name)) {
            return Fail(at + number + ": заголовок " + Shown(heading) + " повторяется");
          }
        }
      }
      m_columns.push_back(std::move(column));
    }
    if (dataCount == 0) return Fail("В таблице нет столбцов с данными (параметров)");
    if (dataCount > static_cast<int>(kMaxParameters)) {
      return Fail("Столбцов с данными " + std::to_string(dataCount) + ", а параметров может быть не больше " +
                  std::to_string(kMaxParameters));
    }
    m_date = ColumnOf(Role::Date) != nullptr;
    m_time = ColumnOf(Role::Time) != nullptr;
    if (m_time && !m_date) return Fail("Столбец time есть, а столбца date нет: время задаётся только вместе с датой");
    if (Attributes()) {
      if (ColumnOf(Role::Size) == nullptr) {
        return Fail("Нет столбца size: у альтернативных данных каждая выборка имеет объём");
      }
    }
    return true;
  }

  bool TakeOptions() {
    for (const TableAttribute& a : m_options.attributes) {
      if (!DataColumn(a.name))
        return Fail("Альтернативный параметр " + Shown(a.name) + ": такого столбца в таблице нет");
    }
    if (Attributes()) {
      for (const Column& c : m_columns) {
        if (c.role != Role::Data) continue;
        const bool named = std::any_of(m_options.attributes.begin(), m_options.attributes.end(),
                                       [&](const TableAttribute& a) { return DataColumn(a.name) == &c; });
        if (!named) {
          return Fail("Столбец " + Shown(c.name) +
                      " не назван альтернативным параметром, а в альтернативном блоке все параметры альтернативные");
        }
      }
      if (m_options.individual) return Fail("Индивидуальные значения бывают только у количественных данных");
      if (!m_options.tolerances.empty() || !m_options.decimals.empty()) {
        return Fail("Допуск и число знаков задаются только количественным параметрам");
      }
    }
    if (m_options.sampleSize != 0) {
      if (m_options.sampleSize < 1 || m_options.sampleSize > static_cast<int>(kMaxPoints)) {
        return Fail("Объём выборки " + std::to_string(m_options.sampleSize) + " (допустимо от 1 до " +
                    std::to_string(kMaxPoints) + ")");
      }
      if (Attributes()) return Fail("Объём выборки не задаётся альтернативным данным: каждая строка - выборка");
      if (ColumnOf(Role::Sample) != nullptr) {
        return Fail("Объём выборки задан, а выборки уже размечены столбцом sample");
      }
      m_rowsPerSample = m_options.sampleSize;
    } else if (m_options.individual) {
      m_rowsPerSample = static_cast<int>(kMaxPoints);
    }
    if (ColumnOf(Role::Block) == nullptr && Trim(m_options.blockName).empty()) return Fail("Не задано имя блока");
    for (const TableTolerance& t : m_options.tolerances) {
      if (!DataColumn(t.name)) return Fail("Допуск задан для столбца " + Shown(t.name) + ", которого в таблице нет");
      if (!t.lsl && !t.usl) return Fail("Допуск " + Shown(t.name) + ": не задана ни одна граница");
      if (t.lsl && t.usl && !(*t.usl > *t.lsl)) {
        return Fail("Допуск " + Shown(t.name) + ": верхняя граница " + FormatTrimmed(*t.usl, 10) +
                    " не больше нижней " + FormatTrimmed(*t.lsl, 10));
      }
    }
    for (const TableDecimals& d : m_options.decimals) {
      if (!DataColumn(d.name))
        return Fail("Число знаков задано для столбца " + Shown(d.name) + ", которого в таблице нет");
      if (d.decimals < 0 || d.decimals > kMaxDecimals) {
        return Fail("Число знаков " + Shown(d.name) + ": " + std::to_string(d.decimals) + " (допустимо от 0 до " +
                    std::to_string(kMaxDecimals) + ")");
      }
    }
    for (const TableUnit& u : m_options.units) {
      if (!DataColumn(u.name)) return Fail("Единица задана для столбца " + Shown(u.name) + ", которого в таблице нет");
    }
    return true;
  }

  bool AddParameters() {
    for (Column& c : m_columns) {
      if (c.role != Role::Data) continue;
      TSPCParameter props;
      props.name = c.name;
      props.kind = Attributes() ? DataKind::Attr : DataKind::Var;
      for (const TableAttribute& a : m_options.attributes) {
        if (DataColumn(a.name) == &c) props.SetFlag(param_flag::kNonconformities, a.type == AttrType::Nonconformities);
      }
      for (const TableUnit& u : m_options.units) {
        if (DataColumn(u.name) == &c) props.unit = u.unit;
      }
      c.parameter = m_dataset->SetParameter(0, 0, props);
      if (c.parameter == 0) return Fail("Не удалось добавить параметр " + Shown(c.name));  // unreachable: at most 20
    }
    return true;
  }

  std::string At(int line, const Column& column) const {
    return LineText(line) + ", столбец " + Shown(column.name) + ": ";
  }

  // The cell of the column at `index` in the row being taken, "" without such a column.
  std::string_view CellAt(int index) const {
    return index < 0 ? std::string_view() : m_cells[static_cast<std::size_t>(index)];
  }

  // The row on `line`, not all empty, whose trimmed cells and numbers m_cells, m_values,
  // m_status and m_decimals point at.
  bool TakeRow(int line) {
    // The labels must be there, checked in the table's order.
    for (const int index : {std::min(m_blockAt, m_sampleAt), std::max(m_blockAt, m_sampleAt)}) {
      if (index >= 0 && CellAt(index).empty()) {
        return Fail(At(line, m_columns[static_cast<std::size_t>(index)]) +
                    (index == m_blockAt ? "нет имени блока" : "нет метки выборки"));
      }
    }
    const std::string_view blockLabel = CellAt(m_blockAt);
    const std::string_view sampleLabel = CellAt(m_sampleAt);
    const Column* dateColumn = m_dateAt < 0 ? nullptr : &m_columns[static_cast<std::size_t>(m_dateAt)];
    const Column* timeColumn = m_timeAt < 0 ? nullptr : &m_columns[static_cast<std::size_t>(m_timeAt)];
    const Column* sizeColumn = m_sizeAt < 0 ? nullptr : &m_columns[static_cast<std::size_t>(m_sizeAt)];
    const std::string_view dateCell = CellAt(m_dateAt);
    const std::string_view timeCell = CellAt(m_timeAt);
    const std::string_view sizeCell = CellAt(m_sizeAt);
    const std::string_view noteCell = CellAt(m_noteAt);
    const std::string_view eventCell = CellAt(m_eventAt);

    const bool hasBlockColumn = m_blockAt >= 0;
    const bool newBlock = m_block == 0 || (hasBlockColumn && blockLabel != m_blockLabel);
    if (newBlock && !StartBlock(line, hasBlockColumn ? blockLabel : std::string_view(m_options.blockName))) {
      return false;
    }
    TSPCBlock& block = *m_dataset->Block(m_block);

    // Consecutive rows with one label form a sample; without labels the rows fill samples of
    // m_rowsPerSample points in order. Alternative data have a sample in every row, which a
    // label only names: one that comes again would merge two samples, so it is refused.
    const bool labelled = m_sampleAt >= 0;
    if (labelled && Attributes()) {
      if (newBlock) m_labelLines.clear();
      const auto [earlier, added] = m_labelLines.emplace(std::string(sampleLabel), line);
      if (!added) {
        return Fail(LineText(line) + ": выборка " + Shown(sampleLabel) + " уже была в строке " +
                    std::to_string(earlier->second) + ", а у альтернативных данных каждая строка - выборка");
      }
    }
    const bool byLabel = labelled && !Attributes();
    const bool newSample =
        newBlock || (byLabel ? sampleLabel != m_sampleLabel : block.Samples().back().PointCount() >= m_rowsPerSample);
    std::optional<TDateTime> when;
    if (dateColumn && (newSample || m_options.individual)) {
      if (m_whenRead && dateCell == m_dateCell && timeCell == m_timeCell) {
        when = m_when;
      } else {
        when = ReadDateTime(line, *dateColumn, dateCell, timeColumn, timeCell);
        if (!when) return false;
        m_whenRead = true;
        m_dateCell = dateCell;
        m_timeCell = timeCell;
        m_when = *when;
      }
    }
    if (newSample) {
      // An individual-values block keeps its points together in large samples: a new sample
      // starts only when the current one is full (or its label changes). Keyboard entry of
      // individual values must add points to the block's current sample the same way instead
      // of making a sample of every point.
      // Samples without a date of their own are dated when the import made them: the clock is
      // read once, not for every sample.
      if (!m_addedAt) m_addedAt = Now();
      const int previousPoints = block.Samples().empty() ? m_lastPoints : block.Samples().back().PointCount();
      if (!block.AddSample({}, {}, true, *m_addedAt)) {
        return Fail(LineText(line) + ": в блоке " + Shown(block.name) + " больше " + std::to_string(kMaxSamples) +
                    " выборок");
      }
      m_sampleLabel = sampleLabel;
      TSPCSample& sample = block.Samples().back();
      // Room for the points the sample will most likely hold (a full sample, or as many as the
      // one before) and for every data column's parameter, so that it is laid out once instead
      // of growing point by point and parameter by parameter. The samples are laid out one
      // after another in a few large areas, each for as many samples as were made before it (of
      // small pages: the command that builds a dataset from a table keeps both cores busy, and a
      // stop to gather large pages would hold up both).
      m_lastPoints = byLabel ? std::max(1, previousPoints) : m_rowsPerSample;
      m_layer.Foretell(std::max<std::size_t>(m_samplesMade++, kFirstAreaSamples));
      m_layer.LayOut(sample, m_lastPoints, DataWidth(), !noteCell.empty() || !eventCell.empty());
      if (!noteCell.empty()) sample.SetNote(CutToChars(noteCell, TSPCSample::kTextMax));
      if (!eventCell.empty()) sample.SetEvent(CutToChars(eventCell, TSPCSample::kTextMax));
      if (when) sample.dateTime = *when;
      if (sizeColumn) {
        if (sizeCell.empty()) return Fail(At(line, *sizeColumn) + "нет объёма выборки");
        const auto size = ParseInteger(sizeCell, 1, kMaxSampleSize);
        if (!size) {
          return Fail(At(line, *sizeColumn) + Shown(sizeCell) + " - не целое число от 1 до " +
                      std::to_string(kMaxSampleSize));
        }
        sample.sampleSize = static_cast<std::int16_t>(*size);
      }
    }
    TSPCSample& sample = block.Samples().back();
    if (!sample.AddPoint()) {
      return Fail(LineText(line) + ": в выборке " + Shown(sampleLabel) + " больше " + std::to_string(kMaxPoints) +
                  " точек");
    }
    TFileSmpPoint point = sample.Point(sample.PointCount());
    // Individual values were each measured at their own time: the point keeps its row's.
    if (when && m_options.individual) {
      point.SetDateTime(*when);
      point.SetFlags(static_cast<std::uint16_t>(point.Flags() | point_flag::kOwnDate | (timeColumn ? point_flag::kOwnTime : 0)));
    }
    for (const std::size_t i : m_dataAt) {
      Column& c = m_columns[i];
      const TypedNumberStatus status = m_status[i];
      if (status == TypedNumberStatus::Empty) continue;
      if (status == TypedNumberStatus::Invalid) return Fail(At(line, c) + Shown(m_cells[i]) + " - не число");
      const double value = m_values[i];
      if (Attributes()) {
        if (value < 0 || value != std::floor(value)) {
          return Fail(At(line, c) + Shown(m_cells[i]) + " - не целое неотрицательное число");
        }
        const TSPCParameter& p = *m_dataset->Parameter(c.parameter);
        if (p.Type() == AttrType::Units && value > sample.sampleSize) {
          return Fail(At(line, c) + "несоответствующих единиц " + FormatTrimmed(value, 0) +
                      " больше объёма выборки " + std::to_string(sample.sampleSize));
        }
      } else {
        c.decimalsSeen = std::max(c.decimalsSeen, std::min(static_cast<int>(m_decimals[i]), static_cast<int>(kMaxDecimals)));
      }
      point.SetValue(c.parameter, value);
    }
    return true;
  }

  int DataWidth() {
    if (m_dataWidth < 0) {
      m_dataWidth = 0;
      for (const Column& c : m_columns) {
        if (c.role == Role::Data) m_dataWidth = std::max(m_dataWidth, c.parameter);
      }
    }
    return m_dataWidth;
  }

  bool StartBlock(int line, std::string_view label) {
    const std::string name = NameText(label, TSPCBlock::kNameMax);
    if (m_dataset->FindBlock(name) != 0) {
      return Fail(LineText(line) + ": блок " + Shown(label) + " уже был выше, а строки блока должны идти подряд");
    }
    std::uint16_t flags = 0;
    if (m_date) flags |= block_flag::kDates;
    if (m_time) flags |= block_flag::kTimes;
    const SamplingMode mode = m_options.individual ? SamplingMode::Individual : SamplingMode::Samples;
    const DataKind kind = Attributes() ? DataKind::Attr : DataKind::Var;
    m_block = m_dataset->AddBlock(0, name, mode, flags, 0, kind, "", "");
    if (m_block == 0) return Fail(LineText(line) + ": блоков больше " + std::to_string(kMaxBlocks));
    m_dataset->NumberBlock(m_block);
    m_blockLabel = label;
    return true;
  }

  // The date and time cells of a row as one value; nothing after setting the error.
  std::optional<TDateTime> ReadDateTime(int line, const Column& dateColumn, std::string_view dateCell,
                                        const Column* timeColumn, std::string_view timeCell) {
    if (dateCell.empty()) {
      Fail(At(line, dateColumn) + "нет даты");
      return std::nullopt;
    }
    const auto date = ParseTableDate(dateCell);
    if (!date) {
      Fail(At(line, dateColumn) + Shown(dateCell) + " - не дата (дд.мм.гггг или гггг-мм-дд)");
      return std::nullopt;
    }
    ClockTime time;
    if (timeColumn) {
      if (timeCell.empty()) {
        Fail(At(line, *timeColumn) + "нет времени");
        return std::nullopt;
      }
      const auto parsed = ParseTime(timeCell);
      if (!parsed) {
        Fail(At(line, *timeColumn) + Shown(timeCell) + " - не время (чч:мм или чч:мм:сс)");
        return std::nullopt;
      }
      time = *parsed;
    }
    // Both parts were checked on their own, so they combine.
    return EncodeDateTime(DecodeDate(*date), time).value_or(0);
  }

  void Finish() {
    TDatasetSPC& ds = *m_dataset;
    ds.processName = CutToChars(m_options.processName, TDatasetSPC::kProcessNameMax);
    for (const Column& c : m_columns) {
      if (c.role != Role::Data || Attributes()) continue;
      TSPCParameter& p = *ds.Parameter(c.parameter);
      p.decimals = static_cast<std::uint8_t>(c.decimalsSeen);
      // Later entries win, as the last of repeated options does.
      for (const TableDecimals& d : m_options.decimals) {
        if (DataColumn(d.name) == &c) p.decimals = static_cast<std::uint8_t>(d.decimals);
      }
      for (const TableTolerance& t : m_options.tolerances) {
        if (DataColumn(t.name) == &c) p.SetTolerance(t.lsl, t.usl, t.nominal);
      }
    }
    // A new dataset has no marks: without a tolerance there are none to set.
    if (!m_options.tolerances.empty()) {
      for (int b = 1; b <= ds.BlockCount(); ++b) {
        for (TSPCSample& sample : ds.Block(b)->Samples()) ds.UpdateToleranceMarks(sample);
      }
    }
    if (m_options.statistics) {
      RefreshDerivedData(ds);
    } else if (ds.settings.hasFilters) {
      // Without a filter area no point is filtered, and a new point carries no filter mark.
      ApplyFilterMarks(ds);
    }
  }

  static constexpr std::size_t kFirstAreaSamples = 64;

  TableRows& m_table;
  const TableDatasetOptions& m_options;
  std::unique_ptr<TDatasetSPC> m_dataset;
  SampleStorageLayer m_layer{0};
  std::size_t m_samplesMade = 0;
  std::string m_error;
  std::vector<Column> m_columns;
  bool m_date = false;
  bool m_time = false;
  int m_rowsPerSample = 1;  // without a sample column
  int m_lastPoints = 1;     // the points expected in a new sample
  int m_dataWidth = -1;     // the largest data column's parameter position, once known
  int m_block = 0;          // position of the block being filled
  std::string m_blockLabel;
  std::string m_sampleLabel;
  std::unordered_map<std::string, int> m_labelLines;  // alternative data: label, its row's line
  // The columns' places: the data columns in the table's order, and the one of each other
  // role (-1 without it).
  std::vector<std::size_t> m_dataAt;
  int m_blockAt = -1;
  int m_sampleAt = -1;
  int m_dateAt = -1;
  int m_timeAt = -1;
  int m_sizeAt = -1;
  int m_noteAt = -1;
  int m_eventAt = -1;
  // The row being taken: its cells trimmed and the numbers of its data columns, by column.
  const std::string_view* m_cells = nullptr;
  const double* m_values = nullptr;
  const TypedNumberStatus* m_status = nullptr;
  const std::uint8_t* m_decimals = nullptr;
  // The last date and time read, with their cells: neighbouring rows mostly repeat them.
  bool m_whenRead = false;
  std::string m_dateCell;
  std::string m_timeCell;
  TDateTime m_when = 0;
  std::optional<TDateTime> m_addedAt;  // the date of the samples made, read at the first
};

}  // namespace

std::optional<TDateTime> ParseTableDateTime(std::string_view text) {
  const std::size_t blank = text.find(' ');
  const auto date = ParseTableDate(text.substr(0, blank));
  if (!date) return std::nullopt;
  ClockTime time;
  if (blank != std::string_view::npos) {
    const auto parsed = ParseTime(text.substr(blank + 1));
    if (!parsed) return std::nullopt;
    time = *parsed;
  }
  return EncodeDateTime(DecodeDate(*date), time);
}

bool CsvTableRows::NextRow(TableRow& row) {
  if (!m_table.NextRow(m_row)) return false;
  row.line = m_row.line;
  row.cells = m_row.cells;
  return true;
}

bool PickedTableRows::NextRow(TableRow& row) {
  if (!m_error.empty()) return false;
  TableRow source;
  if (!m_rows.NextRow(source)) return false;
  if (m_headings) {
    m_headings = false;
    for (const TableColumnPick& pick : m_picks) {
      std::size_t found = source.cells.size();
      for (std::size_t i = 0; i < source.cells.size(); ++i) {
        if (SameText(Trim(source.cells[i]), Trim(pick.heading))) {
          found = i;
          break;
        }
      }
      if (found == source.cells.size()) {
        m_error = LineText(source.line) + ": нет столбца " + Shown(pick.heading);
        return false;
      }
      m_indexes.push_back(found);
    }
    // The table's order, so that a date column still comes where the table put it.
    std::vector<std::size_t> order(m_picks.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m_indexes[a] < m_indexes[b]; });
    std::vector<std::size_t> indexes;
    std::vector<TableColumnPick> picks;
    for (std::size_t k : order) {
      indexes.push_back(m_indexes[k]);
      picks.push_back(m_picks[k]);
    }
    m_indexes = std::move(indexes);
    m_picks = std::move(picks);
    m_cells.resize(m_indexes.size());
    for (std::size_t k = 0; k < m_indexes.size(); ++k) {
      m_cells[k] = m_picks[k].name.empty() ? source.cells[m_indexes[k]] : std::string_view(m_picks[k].name);
    }
  } else {
    m_cells.assign(m_indexes.size(), std::string_view());
    for (std::size_t k = 0; k < m_indexes.size(); ++k) {
      if (m_indexes[k] < source.cells.size()) m_cells[k] = source.cells[m_indexes[k]];
    }
  }
  row.line = source.line;
  row.cells = m_cells;
  return true;
}

TableDatasetResult BuildTableDataset(CsvTable& table, const TableDatasetOptions& options) {
  CsvTableRows rows(table);
  return BuildTableDataset(rows, options);
}

TableDatasetResult BuildTableDataset(TableRows& rows, const TableDatasetOptions& options) {
  // The table decides how much the dataset takes: a failed allocation is an error like any
  // other, and the dataset built so far is dropped.
  try {
    return TableBuilder(rows, options).Run();
  } catch (const std::bad_alloc&) {
    return {nullptr, FileErrorText(kOutOfMemoryCode)};
  }
}

}  // namespace mv
