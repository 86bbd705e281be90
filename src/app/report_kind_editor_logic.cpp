/*
 * Edits a copy of one report kind against a dataset and the list it belongs to, and, in
 * PictureDialogLogic, one picture of that kind. Parameter and column ticks change the copy's id
 * lists at once. Pictures are added, replaced and deleted by 0-based index. Accept trims the texts
 * and runs ReportKindOkError with the kind's list position and the parameter mode; only when that
 * passes does it fill in every parameter and set the change time. The picture dialog fixes the
 * data kind's picture types and parameter positions at construction and maps its list indexes onto
 * them.
 */
#include "app/report_kind_editor_logic.h"

#include <algorithm>

#include "analysis/param_columns.h"
#include "core/messages.h"
#include "core/text.h"
#include "spc/dataset_spc.h"

namespace mv {
namespace {

// The text is trimmed before it is cut, so leading blanks do not use up the limit.
std::string TrimmedText(const std::string& text, std::size_t max) { return CutToChars(Trim(text), max); }

}  // namespace

ReportKindEditorLogic::ReportKindEditorLogic(const TDatasetSPC& dataset, const TReportKindList& list, int position,
                                             TReportKind kind)
    : m_dataset(&dataset), m_list(&list), m_position(position), m_kind(std::move(kind)),
      m_onlySelected(!m_kind.params.All()) {}

std::vector<ReportKindEditorLogic::ParameterRow> ReportKindEditorLogic::Parameters() const {
  std::vector<ParameterRow> rows;
  // Rows follow the dataset's order for the data kind; a position without a parameter is skipped.
  for (const int position : m_dataset->OrderList(m_kind.dataKind)) {
    const TSPCParameter* p = m_dataset->Parameter(position);
    if (p == nullptr) continue;
    const auto& ids = m_kind.params.ids;
    rows.push_back({p->id, p->name, std::find(ids.begin(), ids.end(), p->id) != ids.end()});
  }
  return rows;
}

bool ReportKindEditorLogic::TickParameter(std::int32_t id, bool ticked) {
  auto& ids = m_kind.params.ids;
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (ticked) {
    // Any tick switches to "only selected", even a tick on a parameter that is already listed.
    m_onlySelected = true;
    if (at != ids.end()) return true;
    // Add may refuse the id, and its false is passed on to the caller.
    return m_kind.params.Add(id);
  }
  if (at != ids.end()) ids.erase(at);
  // When the reference parameter is unticked, the reference moves to the first id left, or to 0
  // when none are left: with ids {5, 9} and reference 5, unticking 5 leaves {9} with reference 9.
  if (m_kind.params.reference == id) m_kind.params.reference = ids.empty() ? 0 : ids.front();
  return true;
}

std::vector<int> ReportKindEditorLogic::ColumnChoices() const {
  // The offered columns come first; the kind's own columns that are not offered follow without
  // duplicates, so a column that is no longer offered can still be shown and unticked.
  std::vector<int> out = TColPrototypeSet::ParameterTable().Offered(ReportOffer(m_kind.dataKind));
  for (const int n : m_kind.columns.Numbers()) {
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

bool ReportKindEditorLogic::ColumnChosen(int number) const {
  const std::vector<int> numbers = m_kind.columns.Numbers();
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

bool ReportKindEditorLogic::SetColumn(int number, bool chosen) {
  auto& columns = m_kind.columns.columns;
  const auto at = std::find_if(columns.begin(), columns.end(), [&](const TReportColumn& c) { return c.number == number; });
  if (!chosen) {
    if (at != columns.end()) columns.erase(at);
    return true;
  }
  // Choosing a column that is already present succeeds without adding it a second time.
  if (at != columns.end()) return true;
  return m_kind.columns.Add(number);
}

std::string ReportKindEditorLogic::ColumnName(int number) {
  const TColPrototype* c = TColPrototypeSet::ParameterTable().Find(number);
  // An unknown column number gives an empty name.
  return c ? std::string(c->longName) : std::string();
}

std::vector<std::array<std::string, 3>> ReportKindEditorLogic::PictureRows() const {
  std::vector<std::array<std::string, 3>> rows;
  for (std::size_t i = 0; i < m_kind.pictures.size(); ++i) {
    const TReportImage& p = m_kind.pictures[i];
    const TPictureType* type = FindPictureType(p.type);
    // The row number is 1-based. An unknown picture type shows its raw number instead of a name.
    rows.push_back({std::to_string(i + 1), type ? std::string(type->name) : std::to_string(p.type),
                    PictureParameterText(p, *m_dataset)});
  }
  return rows;
}

bool ReportKindEditorLogic::CanAddPicture() const {
  // The limit error is shown here, so any caller that tests this also informs the user.
  if (m_kind.pictures.size() < TReportKind::kMaxPictures) return true;
  ShowError(kPictureLimitText, 0, kNoLogTag);
  return false;
}

bool ReportKindEditorLogic::AddPicture(TReportImage picture) {
  if (!CanAddPicture()) return false;
  // The limit is checked again, so the error appears even when the caller skipped CanAddPicture.
  return m_kind.AddPicture(std::move(picture));
}

void ReportKindEditorLogic::ReplacePicture(int index, TReportImage picture) {
  // An index out of range is ignored silently.
  if (index < 0 || static_cast<std::size_t>(index) >= m_kind.pictures.size()) return;
  m_kind.pictures[static_cast<std::size_t>(index)] = std::move(picture);
}

bool ReportKindEditorLogic::DeletePicture(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_kind.pictures.size()) return false;
  const TPictureType* type = FindPictureType(m_kind.pictures[static_cast<std::size_t>(index)].type);
  // For an unknown type the question names an empty picture.
  const std::string name = type ? std::string(type->name) : std::string();
  if (!Ask("Вы действительно желаете удалить рисунок \"" + name + "\"?")) return false;
  m_kind.pictures.erase(m_kind.pictures.begin() + index);
  return true;
}

bool ReportKindEditorLogic::Accept(TDateTime now) {
  m_kind.name = TrimmedText(m_kind.name, TReportKind::kTextMax);
  m_kind.header = TrimmedText(m_kind.header, TReportKind::kTextMax);
  m_kind.note = TrimmedText(m_kind.note, TReportKind::kTextMax);
  // An empty string means every check passed; otherwise only the first failure's message is shown.
  const std::string error = ReportKindOkError(m_kind, *m_list, m_position, m_onlySelected);
  if (!error.empty()) {
    ShowError(error);
    return false;
  }
  // "все, имеющиеся в наборе данных" keeps the parameters there are now.
  if (!m_onlySelected) SelectEveryParameter(m_kind, *m_dataset);
  // The texts stay trimmed even when a check fails, but the change time is set only on success.
  m_kind.changeTime = now;
  return true;
}

// --- the picture dialog ---

PictureDialogLogic::PictureDialogLogic(const TDatasetSPC& dataset, DataKind kind, TReportImage picture)
    : m_dataset(&dataset), m_kind(kind), m_picture(std::move(picture)), m_types(PictureTypesOf(kind)),
      m_parameters(dataset.OrderList(kind)) {}

std::string PictureDialogLogic::Caption() const {
  return "Рисунок в отчете по " + std::string(KindStem(m_kind)) + "ным данным";
}

int PictureDialogLogic::TypeIndex() const {
  const auto at = std::find(m_types.begin(), m_types.end(), m_picture.type);
  // The result is -1 when the picture's type is not among those offered for this data kind.
  return at == m_types.end() ? -1 : static_cast<int>(at - m_types.begin());
}

void PictureDialogLogic::SetTypeIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_types.size()) return;
  const int type = m_types[static_cast<std::size_t>(index)];
  m_picture.type = static_cast<std::uint8_t>(type);
  // Choosing a type also sets the picture's kind: the histogram type gives the histogram kind, and
  // any other type gives a chart.
  m_picture.kind = type == TPictureType::kHistogram ? TReportImage::kHistogramKind : TReportImage::kChart;
}

std::vector<std::string> PictureDialogLogic::ParameterChoices() const {
  std::vector<std::string> out{"<общий список>"};
  // Entry 0 is the general list, so the parameter at m_parameters[i] appears at index i+1.
  for (const int position : m_parameters) out.push_back(m_dataset->Parameter(position)->name);
  return out;
}

int PictureDialogLogic::ParameterIndex() const {
  // A general-list picture is at index 0. A one-parameter picture is found by its id, and -1 means
  // that id is no longer among the data kind's parameters.
  if (!m_picture.OneParameter()) return 0;
  for (std::size_t i = 0; i < m_parameters.size(); ++i) {
    if (m_dataset->Parameter(m_parameters[i])->id == m_picture.paramId) return static_cast<int>(i) + 1;
  }
  return -1;
}

void PictureDialogLogic::SetParameterIndex(int index) {
  if (index == 0) {
    // Index 0 only clears the one-parameter flag; paramId is left as it was.
    m_picture.flags = static_cast<std::uint16_t>(m_picture.flags & ~TReportImage::kOneParameter);
    return;
  }
  // Valid indexes run from 1 to size: with 3 parameters, index 2 picks m_parameters[1].
  if (index < 0 || static_cast<std::size_t>(index) > m_parameters.size()) return;
  m_picture.flags = static_cast<std::uint16_t>(m_picture.flags | TReportImage::kOneParameter);
  m_picture.paramId = m_dataset->Parameter(m_parameters[static_cast<std::size_t>(index - 1)])->id;
}

bool PictureDialogLogic::CanSetUp() const {
  // Index -1 blocks the setup, so options are never built for a parameter that is gone.
  if (ParameterIndex() >= 0) return true;
  ShowError("Не найден параметр для построения рисунка");
  return false;
}

}  // namespace mv
