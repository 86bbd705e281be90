/*
 * Lets a user create or edit one MSA study on a working copy before it goes back into the dataset.
 * Free functions map editor pages, charts and standard entries to their texts. MsaKindPages holds
 * a pointer to the copy and the last computed results. MsaEditorLogic owns the copy, cloned in
 * Open from a stored study or made new, and sets m_dirty only on real changes. Names typed into
 * the reference-book fields wait in m_newNames until Confirm adds them to the books. Open must
 * succeed before any other member is used, since they dereference m_copy; Confirm then checks the
 * copy and writes common fields and kind data into the dataset's study.
 */
#include "app/msa_editor_logic.h"

#include <algorithm>
#include <cmath>

#include "app/history_lists.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/text.h"
#include "msa/bias_study.h"
#include "msa/msa_report.h"
#include "msa/uni_list.h"
#include "platform/clock.h"
#include "platform/log_sink.h"
#include "platform/services.h"

namespace mv {

using msa::TDetailParameter;

namespace {

// The longest name the reference books' element editors keep.
constexpr std::size_t kBookNameMax = 100;

}  // namespace

// Captions carry a space on each side; a value outside the enum gives "".
const char* MsaEditorPageTitle(MsaEditorPage page) {
  switch (page) {
    case MsaEditorPage::Identification: return " Идентификация ";
    case MsaEditorPage::InitialSettings: return " Начальные установки ";
    case MsaEditorPage::Calculation: return " Установки расчетов ";
    case MsaEditorPage::Data: return " Исходные данные ";
    case MsaEditorPage::Parts: return " Образцы ";
    case MsaEditorPage::Operators: return " Контролеры ";
    case MsaEditorPage::Conditions: return " Условия ";
    case MsaEditorPage::Results: return " Результаты ";
    case MsaEditorPage::Charts: return " Графики ";
  }
  return "";
}

const char* MsaChartTitle(MsaChartKind chart) {
  switch (chart) {
    case MsaChartKind::Average: return "Контрольная карта средних";
    case MsaChartKind::Range: return "Контрольная карта размахов";
    case MsaChartKind::Histogram: return "Гистограмма";
    case MsaChartKind::Bias: return msa::kBiasChartTitle;
    case MsaChartKind::Linearity: return "Гр\x61фик линейности";
    case MsaChartKind::Calibre: return "Кривая пригодности калибра";
    case MsaChartKind::Attribute: return "Эффективность контролеров";
  }
  return "";
}

// Charts are looked up by the kind's integer value and copied into a vector in the same order.
std::vector<MsaChartKind> MsaChartKindsOf(MsaKind kind) {
  const auto charts = msa::MsaChartsOfStudyKind(static_cast<int>(kind));
  return {charts.begin(), charts.end()};
}

// Entries 1 to 3 are manual editions and entry 4 is the GOST standard; any other entry gives "".
const char* MsaStandardEntryText(int entry) {
  switch (entry) {
    case 1: return "Руководство MSA, 2 изд.(1995)";
    case 2: return "Руководство MSA, 3 изд.(2002)";
    case 3: return "Руководство MSA, 4 изд.(2010)";
    case 4: return "ГОСТ Р 51814.5-2005";
    default: return "";
  }
}

// This maps the other way from MsaApplyStandardEntry: GOST is entry 4, and a manual edition is its
// effective edition minus one.
int MsaStandardEntry(MsaStandard standard, std::uint8_t edition) {
  if (standard == MsaStandard::Gost) return 4;
  return EffectiveEdition(edition) - 1;
}

// Entry 4 leaves the edition as it was. Any other entry is clamped to 1..3 and then raised by one:
// entry 2 gives edition 3, and entry 0 or 9 gives edition 2 or 4.
void MsaApplyStandardEntry(int entry, MsaStandard& standard, std::uint8_t& edition) {
  if (entry == 4) {
    standard = MsaStandard::Gost;
    return;
  }
  standard = MsaStandard::Manual;
  edition = static_cast<std::uint8_t>(std::clamp(entry, 1, 3) + 1);
}

// Only methods 1 and 2 are offered; Open turns a stored Anova method into AverageRange.
std::vector<int> MsaOfferedGrrMethods() { return {1, 2}; }

// --- the kind pages ---

void MsaKindPages::Initialise(TMSAInspection& copy) {
  // Only the copy's address is kept, so the copy must outlive these pages. Results from an earlier
  // study are dropped here.
  m_copy = &copy;
  m_results.reset();
}

// With no copy bound, nothing is checked and the result is "".
std::string MsaKindPages::Validate() const { return m_copy ? m_copy->Readiness() : std::string(); }

const msa::MsaStudyResults* MsaKindPages::Compute(const TDatasetMSA& dataset) {
  if (!m_copy) return nullptr;
  // The returned pointer belongs to m_results and lasts until the next Compute or Initialise.
  m_results = msa::ComputeStudy(*m_copy, dataset);
  return m_results.get();
}

std::vector<msa::MsaResultRow> MsaKindPages::ResultRows() const {
  if (!m_results) return {};
  std::vector<msa::MsaResultRow> rows = m_results->page.rows;
  // A GRR study with a tolerance shows its shares of it before the verdicts.
  if (const auto* grr = dynamic_cast<const msa::GrrResults*>(m_results.get())) {
    const std::vector<msa::MsaResultRow> shares = msa::GrrToleranceRows(*grr);
    const auto at = static_cast<std::ptrdiff_t>(std::min(grr->verdictRow, rows.size()));
    rows.insert(rows.begin() + at, shares.begin(), shares.end());
  }
  return rows;
}

std::vector<MsaChartKind> MsaKindPages::ChartKinds() const {
  if (!m_copy) return {};
  const auto charts = m_copy->Charts();
  return {charts.begin(), charts.end()};
}

void MsaKindPages::WriteBack(TMSAInspection& target, const TDatasetMSA& dataset) {
  // When the target's kind differs from the copy's, nothing is written.
  if (!m_copy || target.kind != m_copy->kind) return;
  m_copy->PrepareSave(dataset);
  target.TakeKindData(*m_copy);
}

// --- the editor ---

MsaEditorLogic::MsaEditorLogic(TDatasetMSA& dataset, std::string datasetName, MsaEditorHistory history,
                               std::unique_ptr<MsaKindPages> pages)
    : m_ds(dataset), m_datasetName(std::move(datasetName)), m_history(history), m_pages(std::move(pages)) {
  // With no pages given, default pages are created.
  if (!m_pages) m_pages = std::make_unique<MsaKindPages>();
}

void MsaEditorLogic::Log(const std::string& line) const {
  platform::Current<platform::ILog>().LogLine(line, m_ds.slot);
}

bool MsaEditorLogic::Open(int studyNo, int kind) {
  // A studyNo of 0 or less means a new study of the given kind; a positive one opens that stored
  // study.
  if (studyNo <= 0) {
    if (m_ds.StudyCount() >= TDatasetMSA::kMaxStudies) {
      ShowError(kLimitReached);
      return false;
    }
    m_copy = NewStudy(kind);
    // A kind whose editor title is empty cannot be edited, so Open fails.
    if (!m_copy || m_copy->EditorTitle()[0] == '\0') return false;
    m_isNew = true;
    // This is the number the study will get once Confirm adds it; it is not in the dataset yet.
    m_number = m_ds.StudyCount() + 1;
    m_copy->dataset = &m_ds;
    // Taking the floor keeps only the whole-day part of the clock value.
    m_copy->date = std::floor(platform::Current<platform::IClock>().Now());
    m_copy->standard = MsaStandard::Manual;
    m_copy->msaEdition = 4;
    if (auto* grr = Grr()) grr->data.operatorsArePersons = true;
    const MsaKindInfo* row = MsaKindRow(kind);
    Log("Add insp.#" + std::to_string(m_number) + " [type=" + (row ? row->word : "?") + "]");
    m_info = "Обследование только что создано, не сохранялось";
  } else {
    // A number past the last study fails without a message.
    if (studyNo > m_ds.StudyCount()) return false;
    const TMSAInspection& stored = m_ds.Study(studyNo);
    if (stored.EditorTitle()[0] == '\0') return false;
    // Edits go to a clone, and the stored study stays unchanged until Confirm.
    m_copy = stored.Clone();
    m_isNew = false;
    m_number = studyNo;
    if (auto* grr = Grr()) {
      // Anova is not offered, so a stored Anova method becomes AverageRange. This does not set
      // m_dirty, because m_dirty is reset below.
      if (grr->data.method == GrrMethodKind::Anova) grr->data.method = GrrMethodKind::AverageRange;
      // A study that already holds operators is past its creation, whatever its flag says: the
      // creation step would otherwise hide the data and could resize them.
      if (!grr->data.operators.empty() && grr->data.trials >= 1 && grr->data.parts >= 2) {
        grr->flags |= TMSAInspection::kInitialSettingsDone;
      }
    }
    Log("Open insp.#" + std::to_string(m_number) + " [" + stored.Describe(false) + "]");
    // A zero time shows as "неизвестно".
    const auto when = [](TDateTime t) { return t == 0 ? std::string("неизвестно") : DateTimeText(t, true); };
    m_info = "Время создания  : " + when(stored.createdAt) + "\r\nВремя изменения : " + when(stored.changedAt) +
             "\r\nИдентификатор   : " + GroupedId(stored.id);
  }
  // The open-time adjustments above are not counted as edits, so closing without further changes
  // saves nothing.
  m_dirty = false;
  m_pages->Initialise(*m_copy);
  m_focus = FirstPage();
  return true;
}

std::string MsaEditorLogic::WindowTitle() const {
  const std::string title = m_isNew ? "Новое обследование MSA" : "Обследование MSA #" + std::to_string(m_number);
  return title + m_copy->EditorTitle() + " (" + m_datasetName + ")";
}

// While initial settings are pending they come first; once done they follow Identification. The
// Calculation page appears only with the TV approach, Parts only for GRR, and Operators only for
// the Range kind.
std::vector<MsaEditorPage> MsaEditorLogic::PageList() const {
  using P = MsaEditorPage;
  const MsaKind k = Kind();
  const bool hasInitial = m_copy->HasInitialSettings();
  std::vector<P> pages;
  if (hasInitial && !m_copy->InitialSettingsDone()) pages.push_back(P::InitialSettings);
  pages.push_back(P::Identification);
  if (hasInitial && m_copy->InitialSettingsDone()) pages.push_back(P::InitialSettings);
  if (m_copy->UsesTvApproach()) pages.push_back(P::Calculation);
  pages.push_back(P::Data);
  if (k == MsaKind::Grr) pages.push_back(P::Parts);
  if (k == MsaKind::Range) pages.push_back(P::Operators);
  pages.push_back(P::Conditions);
  pages.push_back(P::Results);
  pages.push_back(P::Charts);
  return pages;
}

bool MsaEditorLogic::PageEnabled(MsaEditorPage page) const {
  using P = MsaEditorPage;
  // Until initial settings are done, the Data, Parts, Operators, Results and Charts pages are
  // disabled.
  const bool waits = m_copy->HasInitialSettings() && !m_copy->InitialSettingsDone();
  if (!waits) return true;
  return page != P::Data && page != P::Parts && page != P::Operators && page != P::Results && page != P::Charts;
}

MsaEditorPage MsaEditorLogic::FirstPage() const { return PageList().front(); }

// Each setter cuts its input and compares it with the copy, so input that matches the stored value
// leaves m_dirty as it was.
void MsaEditorLogic::SetName(std::string_view text) {
  const std::string v = CutToChars(text, TMSAInspection::kNameMax);
  if (v == m_copy->name) return;
  m_copy->name = v;
  m_dirty = true;
}

void MsaEditorLogic::SetNote(std::string_view text) {
  const std::string v = CutToChars(text, TMSAInspection::kNoteMax);
  if (v == m_copy->note) return;
  m_copy->note = v;
  m_dirty = true;
}

void MsaEditorLogic::SetComment(std::string_view text) {
  // The file keeps at most 65535 bytes of a comment: cut at a whole character below that.
  std::string v(text);
  if (v.size() > TMSAInspection::kCommentMax) {
    std::size_t cut = TMSAInspection::kCommentMax;
    while (cut > 0 && (static_cast<unsigned char>(v[cut]) & 0xC0) == 0x80) --cut;
    v.resize(cut);
  }
  if (v == m_copy->comment) return;
  m_copy->comment = std::move(v);
  m_dirty = true;
}

void MsaEditorLogic::SetDate(TDateTime date) {
  if (date == m_copy->date) return;
  m_copy->date = date;
  m_dirty = true;
}

void MsaEditorLogic::SetSamplingConditions(std::string_view text) {
  // Both condition texts are cut to 250 characters.
  const std::string v = CutToChars(text, 250);
  if (v == m_copy->samplingConditions) return;
  m_copy->samplingConditions = v;
  m_dirty = true;
}

void MsaEditorLogic::SetReferenceConditions(std::string_view text) {
  const std::string v = CutToChars(text, 250);
  if (v == m_copy->referenceConditions) return;
  m_copy->referenceConditions = v;
  m_dirty = true;
}

void MsaEditorLogic::SetResponsible(const UniRef& ref) {
  // A pick from the book replaces any name typed for the same field; index 0 belongs to list 1.
  m_newNames[0].clear();
  SetBookRef(1, ref);
}

void MsaEditorLogic::SetGauge(const UniRef& ref) {
  m_newNames[1].clear();
  SetBookRef(2, ref);
}

void MsaEditorLogic::SetDetail(const UniRef& ref) {
  m_newNames[2].clear();
  SetBookRef(3, ref);
}

void MsaEditorLogic::SetBookRef(int listNo, const UniRef& ref) {
  // List 1 is the responsible person and list 2 the gauge; any other number selects the detail.
  UniRef& field = listNo == 1 ? m_copy->responsible : listNo == 2 ? m_copy->gauge : m_copy->detail;
  // Only the id is compared, so a ref with the same id and other fields is ignored.
  if (ref.id == field.id) return;
  field = ref;
  m_dirty = true;
  // The parameter belongs to the detail: another detail has none chosen yet.
  if (listNo == 3 && m_copy->parameterId != 0 && !Parameter()) ChooseParameter(0);
}

std::string MsaEditorLogic::BookFieldText(int listNo) const {
  if (listNo < 1 || listNo > 3) return {};
  const std::string& typed = m_newNames[static_cast<std::size_t>(listNo - 1)];
  // A waiting typed name is shown in place of the referenced element's name.
  if (!typed.empty()) return typed;
  return m_ds.RefName(listNo, listNo == 1 ? m_copy->responsible : listNo == 2 ? m_copy->gauge : m_copy->detail);
}

void MsaEditorLogic::TypeBookName(int listNo, std::string_view text) {
  if (listNo < 1 || listNo > 3) return;
  const std::string_view name = Trim(text);
  // The same name in another letter case is the same element.
  if (SameText(name, BookFieldText(listNo))) return;
  std::string& typed = m_newNames[static_cast<std::size_t>(listNo - 1)];
  const UniRef found = m_ds.FindElement(listNo, name);
  // A name found in the book, or an empty name, replaces any waiting name. m_dirty is set even
  // when SetBookRef then sees the same id.
  if (found.id > 0 || name.empty()) {
    typed.clear();
    m_dirty = true;  // a waiting name, if any, is gone
    SetBookRef(listNo, found);
    return;
  }
  // An unknown name waits, cut to 100 characters, and the field's ref is cleared until Confirm
  // adds the name to the book.
  typed = CutToChars(name, kBookNameMax);
  m_dirty = true;
  SetBookRef(listNo, UniRef{});
}

std::vector<std::string> MsaEditorLogic::BookNames(int listNo) const {
  std::vector<std::string> names;
  if (listNo < 1 || listNo > 3) return names;
  const msa::TUniList& list = m_ds.List(listNo);
  // Book positions are 1-based, and deleted elements and groups are left out.
  for (int pos = 1; pos <= list.Count(); ++pos) {
    const msa::TUniListElement* e = list.At(pos);
    if (!e->Deleted() && e->isGroup == 0) names.push_back(e->name);
  }
  return names;
}

void MsaEditorLogic::SetStandardEntry(int entry) {
  if (entry < 1 || entry > kMsaStandardEntries || entry == StandardEntry()) return;
  MsaApplyStandardEntry(entry, m_copy->standard, m_copy->msaEdition);
  m_dirty = true;
}

// --- the parameter ---

namespace {

const msa::TULE_MvlDetail* DetailOf(const TDatasetMSA& ds, const UniRef& ref) {
  const msa::TUniList& details = ds.List(3);
  // An id of zero or less refers to no detail, and an element that is not a detail gives null
  // through the cast.
  if (ref.id <= 0) return nullptr;
  return dynamic_cast<const msa::TULE_MvlDetail*>(details.At(details.IndexOfId(ref.id)));
}

}  // namespace

MsaParameterList MsaEditorLogic::ParameterList() const {
  MsaParameterList list;
  const msa::TULE_MvlDetail* detail = DetailOf(m_ds, m_copy->detail);
  // A typed new detail has no parameters yet.
  if (!detail && m_newNames[2].empty()) {
    list.items = {"<изделие еще не выбрано>"};
    list.ids = {0};
    list.hint = " Перед выбором параметра сначала нужно выбрать изделие ";
    return list;
  }
  if (!detail || detail->params.empty()) {
    list.items = {"<у изделия нет параметров>"};
    list.ids = {0};
    list.hint = " Прежде чем выбирать параметры, их нужно добавить к изделию (в справочнике \"Изделия\") ";
    return list;
  }
  // Item 0 is "<не выбран>" with id 0. With parameter ids 7 and 9 and parameterId 9, selected
  // becomes 2.
  list.choosable = true;
  list.hint = " Выберите параметр изделия для использования информации о допуске ";
  list.items.push_back("<не выбран>");
  list.ids.push_back(0);
  for (const TDetailParameter& p : detail->params) {
    list.items.push_back(p.name);
    list.ids.push_back(p.id);
    if (p.id == static_cast<std::int32_t>(m_copy->parameterId) && m_copy->parameterId != 0) {
      list.selected = static_cast<int>(list.items.size()) - 1;
    }
  }
  return list;
}

const TDetailParameter* MsaEditorLogic::Parameter() const { return msa::StudyParameter(m_ds, *m_copy); }

std::string MsaEditorLogic::ToleranceLine() const {
  const TDetailParameter* p = Parameter();
  return p ? "Допуск: " + msa::ToleranceText(*p, true, true) : std::string();
}

void MsaEditorLogic::ChooseParameter(int item) {
  const MsaParameterList list = ParameterList();
  if (item < 0 || item >= static_cast<int>(list.ids.size())) return;
  // Negative ids are clamped to 0, which means no parameter.
  const auto id = static_cast<std::uint32_t>(std::max<std::int32_t>(0, list.ids[static_cast<std::size_t>(item)]));
  if (id != m_copy->parameterId) m_dirty = true;
  m_copy->parameterId = id;
  // TakeOverTolerance may ask the user through Ask; a true result means it changed the copy.
  if (m_copy->TakeOverTolerance(Parameter(), [](const std::string& question) { return Ask(question); })) {
    m_dirty = true;
  }
  // The results follow the choice at once, without a word (the pages show the messages).
  m_pages->Compute(m_ds);
}

// --- the TV approach ---

std::string MsaEditorLogic::TvApproachText() const {
  return TvApproachDescription(m_copy->tvApproach, msa::StudyApproachParameter(m_ds, *m_copy));
}

TvApproachDialogState MsaEditorLogic::TvDialog() const {
  return OpenTvApproachDialog(m_copy->tvApproach, msa::StudyApproachParameter(m_ds, *m_copy), Kind() == MsaKind::Grr);
}

std::string MsaEditorLogic::ConfirmTvDialog(std::uint8_t mode, const std::string& sigmaText,
                                            const std::string& indexText) {
  // A copy is edited, so a refused entry leaves the study's approach as it was.
  TVAppr a = m_copy->tvApproach;
  const std::string error = ConfirmTvApproach(a, mode, sigmaText, indexText);
  if (!error.empty()) return error;
  // The approach is stored, and the copy marked dirty, only when the confirmed value differs.
  if (!(a == m_copy->tvApproach)) {
    m_copy->tvApproach = a;
    m_dirty = true;
  }
  return {};
}

// --- GRR ---

TMSAInspection_GRR* MsaEditorLogic::Grr() { return dynamic_cast<TMSAInspection_GRR*>(m_copy.get()); }

const TMSAInspection_GRR* MsaEditorLogic::Grr() const { return dynamic_cast<const TMSAInspection_GRR*>(m_copy.get()); }

bool MsaEditorLogic::CreateGrr(std::string_view trialsText, std::string_view partsText, bool operatorsArePersons) {
  TMSAInspection_GRR* grr = Grr();
  if (!grr) return false;
  // The typed texts are kept even when the check below refuses them.
  m_creationTrials = std::string(trialsText);
  m_creationParts = std::string(partsText);
  const std::string error = msa::CheckGrrCreation(trialsText, partsText);
  if (!error.empty()) {
    ShowError(error);
    return false;
  }
  // The optional is read without a check. A pass from CheckGrrCreation is taken to mean both texts
  // parse within trials 1..kMaxTrials and parts 2..kMaxParts.
  grr->data.trials = static_cast<std::uint8_t>(*ParseInteger(trialsText, 1, TOperators::kMaxTrials));
  grr->data.parts = static_cast<std::uint8_t>(*ParseInteger(partsText, 2, TOperators::kMaxParts));
  grr->data.operatorsArePersons = operatorsArePersons;
  // Setting this flag unlocks the data pages in PageList and PageEnabled.
  grr->flags |= TMSAInspection::kInitialSettingsDone;
  m_dirty = true;
  return true;
}

int MsaEditorLogic::GrrMethod() const {
  const TMSAInspection_GRR* grr = Grr();
  if (!grr) return 0;
  const GrrMethodKind m = grr->data.method;
  // AverageRange and Anova both report method 2; every other method reports 1.
  return m == GrrMethodKind::AverageRange || m == GrrMethodKind::Anova ? 2 : 1;
}

void MsaEditorLogic::SetGrrMethod(int method) {
  TMSAInspection_GRR* grr = Grr();
  if (!grr || (method != 1 && method != 2) || method == GrrMethod()) return;
  grr->data.method = static_cast<GrrMethodKind>(method);  // 1 or 2, checked above
  m_dirty = true;
}

std::vector<std::string> MsaEditorLogic::GrrOperatorRows() const {
  std::vector<std::string> rows;
  const TMSAInspection_GRR* grr = Grr();
  if (!grr) return rows;
  const TOperators& d = grr->data;
  for (std::size_t k = 0; k < d.operators.size(); ++k) rows.push_back(msa::GrrOperatorLabel(m_ds, d, static_cast<int>(k)));
  return rows;
}

msa::GrrOperatorCheck MsaEditorLogic::SaveGrrOperator(int editing, const msa::GrrOperatorEntry& entry) {
  TMSAInspection_GRR* grr = Grr();
  msa::GrrOperatorCheck check;
  if (!grr) return check;
  TOperators& d = grr->data;
  // The operator limit applies only when adding, that is when editing is negative.
  if (editing < 0 && d.operators.size() >= static_cast<std::size_t>(TOperators::kMaxOperators)) {
    check.error = "Количество контролеров достигло предела (20)";
    ShowError(check.error);
    return check;
  }
  check = msa::CheckGrrOperator(d, editing, entry, Parameter());
  if (!check.error.empty()) {
    ShowError(check.error);
    return check;
  }
  // An index in range replaces that operator. If AddGrrOperator refuses, the check is returned
  // without marking the copy dirty.
  if (editing >= 0 && editing < static_cast<int>(d.operators.size())) {
    d.operators[static_cast<std::size_t>(editing)] = check.op;
  } else if (!msa::AddGrrOperator(d, check.op)) {
    return check;
  }
  m_dirty = true;
  return check;
}

std::vector<std::vector<std::string>> MsaEditorLogic::GrrOperatorCells(int index) const {
  std::vector<std::vector<std::string>> cells;
  const TMSAInspection_GRR* grr = Grr();
  if (!grr) return cells;
  const TOperators& d = grr->data;
  // Counts are clamped to the value arrays' bounds. For an invalid index the grid is still sized,
  // with every cell empty.
  const int trials = std::min<int>(d.trials, TOperators::kMaxTrials);
  const int parts = std::min<int>(d.parts, TOperators::kMaxParts);
  cells.assign(static_cast<std::size_t>(trials), std::vector<std::string>(static_cast<std::size_t>(parts)));
  if (index < 0 || index >= static_cast<int>(d.operators.size())) return cells;
  const GrrOperator& op = d.operators[static_cast<std::size_t>(index)];
  for (int t = 0; t < trials; ++t) {
    for (int p = 0; p < parts; ++p) {
      const double v = op.values[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)];
      // A value holding the empty marker stays as an empty cell.
      if (!IsMsaEmpty(v)) {
        cells[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)] = msa::ParameterNumberText(v, d.decimals);
      }
    }
  }
  return cells;
}

void MsaEditorLogic::DeleteGrrOperator(int index) {
  TMSAInspection_GRR* grr = Grr();
  if (!grr || index < 0 || index >= static_cast<int>(grr->data.operators.size())) return;
  // Erasing moves every later operator down one index.
  grr->data.operators.erase(grr->data.operators.begin() + index);
  m_dirty = true;
}

std::vector<MsaEditorLogic::PartRow> MsaEditorLogic::GrrPartRows() const {
  std::vector<PartRow> rows;
  const TMSAInspection_GRR* grr = Grr();
  if (!grr) return rows;
  const TOperators& d = grr->data;
  // Part labels start at 1, and a part without a reference shows "-".
  for (int p = 0; p < std::min<int>(d.parts, TOperators::kMaxParts); ++p) {
    const GrrPart& part = d.partList[static_cast<std::size_t>(p)];
    rows.push_back({std::to_string(p + 1),
                    part.hasReference ? msa::ParameterNumberText(part.reference, d.decimals) : "-", part.name,
                    part.active});
  }
  return rows;
}

// --- results ---

bool MsaEditorLogic::ComputeForDisplay() {
  const msa::MsaStudyResults* r = m_pages->Compute(m_ds);
  // With no results, for example no copy bound, the call counts as success.
  if (!r) return true;
  // The TV-approach check is an error that still lets the study compute; the rest are warnings
  // that close by themselves.
  const std::string approachError =
      m_copy->UsesTvApproach() ? TvApproachError(m_copy->tvApproach, msa::StudyApproachParameter(m_ds, *m_copy)) : "";
  for (const std::string& m : r->messages) {
    // When the error blocks, every message is shown as an error. Otherwise only the TV-approach
    // message is an error and the rest are passing warnings.
    if (r->blockingError || (!approachError.empty() && m == approachError)) {
      ShowError(m);
    } else {
      ShowWarning(m, 0, {}, 30);
    }
  }
  if (r->blockingError) {
    // A blocking error sends the focus to the Data page and returns false.
    m_focus = MsaEditorPage::Data;
    return false;
  }
  return true;
}

bool MsaEditorLogic::ShowsAnova() const {
  return Kind() == MsaKind::Grr && msa::MsaReportContextOf(m_ds, *m_copy).anova;
}

msa::GrrAnovaText MsaEditorLogic::AnovaText() const {
  const auto* grr = dynamic_cast<const msa::GrrResults*>(m_pages->Results());
  // Results that are not GRR give an empty text.
  return grr ? msa::GrrAnovaTextOf(grr->Anova(), Lang::Ru) : msa::GrrAnovaText{};
}

// --- closing ---

void MsaEditorLogic::WriteCommonFields(TMSAInspection& t) const {
  const TMSAInspection& c = *m_copy;
  t.name = c.name;
  // The note and both condition texts are trimmed on save; the name is copied untrimmed.
  t.note = std::string(Trim(c.note));
  t.comment = c.comment;
  t.date = c.date;
  t.responsible = c.responsible;
  t.gauge = c.gauge;
  t.detail = c.detail;
  t.parameterId = c.parameterId;
  t.tvApproach = c.tvApproach;
  t.standard = c.standard;
  t.msaEdition = c.msaEdition;
  // Only the kInitialSettingsDone bit comes from the copy; the target's other flag bits are kept.
  t.flags = static_cast<std::uint16_t>((t.flags & ~TMSAInspection::kInitialSettingsDone) |
                                       (c.flags & TMSAInspection::kInitialSettingsDone));
  t.samplingConditions = std::string(Trim(c.samplingConditions));
  t.referenceConditions = std::string(Trim(c.referenceConditions));
}

MsaEditorLogic::Outcome MsaEditorLogic::Confirm() {
  // A name of spaces only counts as no name.
  if (Trim(m_copy->name).empty()) {
    ShowError(kNoName);
    m_focus = MsaEditorPage::Identification;
    return Outcome::StayOpen;
  }
  // With nothing changed, the window closes without writing anything.
  if (!m_dirty) {
    Log("Close insp.#" + std::to_string(m_number));
    return Outcome::Closed;
  }
  // The dataset may have filled up while the window was open: the entered data stay on screen.
  if (m_isNew && m_ds.StudyCount() >= TDatasetMSA::kMaxStudies) {
    ShowError(kLimitReached);
    return Outcome::StayOpen;
  }
  if (const std::string ready = m_pages->Validate(); !ready.empty()) {
    ShowError(ready);
    m_focus = MsaEditorPage::Data;
    return Outcome::StayOpen;
  }
  TMSAInspection* target = nullptr;
  if (m_isNew) {
    // A clone is added, so m_copy stays the editor's working copy. A refusal keeps the window
    // open.
    if (!m_ds.AddStudy(m_copy->Clone())) {
      ShowError(kLimitReached);
      return Outcome::StayOpen;
    }
    // The new study takes the last position.
    m_number = m_ds.StudyCount();
    target = &m_ds.Study(m_number);
  } else {
    // If the stored study has gone or changed kind, the window stays open without a message.
    if (m_number > m_ds.StudyCount() || m_ds.Study(m_number).kind != Kind()) return Outcome::StayOpen;
    target = &m_ds.Study(m_number);
  }
  // The typed names the books do not hold join them now that the study is kept.
  for (int listNo = 1; listNo <= 3; ++listNo) {
    std::string& typed = m_newNames[static_cast<std::size_t>(listNo - 1)];
    if (typed.empty()) continue;
    const UniRef ref = m_ds.FindOrAddElement(listNo, typed);
    (listNo == 1 ? m_copy->responsible : listNo == 2 ? m_copy->gauge : m_copy->detail) = ref;
    typed.clear();
  }
  WriteCommonFields(*target);
  // History lists are optional; a null pointer skips them.
  if (m_history.names) {
    RememberValue(*m_history.names, target->name);
    RememberValue(*m_history.names, target->note);
  }
  if (m_history.conditions) {
    RememberValue(*m_history.conditions, target->samplingConditions);
    RememberValue(*m_history.conditions, target->referenceConditions);
  }
  // Kind data is written after the common fields. Touch and RefreshCache then run on the fully
  // written study.
  m_pages->WriteBack(*target, m_ds);
  target->Touch();
  target->RefreshCache();
  Log("Save insp.#" + std::to_string(m_number) + " [" + target->Describe(false) + "]");
  m_ds.Touch();
  // After a save, a later Confirm takes the edit path with the new m_number.
  m_isNew = false;
  m_dirty = false;
  return Outcome::Saved;
}

bool MsaEditorLogic::Abandon() {
  // With unsaved changes, a "no" answer keeps the window open.
  if (m_dirty && !Ask(kAbandonQuestion)) return false;
  Log("Close insp.#" + std::to_string(m_number) + (m_dirty ? " (reset changes)" : ""));
  return true;
}

// --- the part dialog ---

MsaPartEntry GrrPartEntry(const TOperators& data, int part) {
  MsaPartEntry e;
  // A part index outside 0..kMaxParts-1 gives a default entry.
  if (part < 0 || part >= TOperators::kMaxParts) return e;
  const GrrPart& p = data.partList[static_cast<std::size_t>(part)];
  e.active = p.active;
  e.reference = p.hasReference ? msa::ParameterNumberText(p.reference, data.decimals) : "";
  e.note = p.name;
  return e;
}

MsaPartOutcome ConfirmGrrPart(TOperators& data, int part, const MsaPartEntry& entry,
                              std::vector<std::string>* partNotes) {
  // An invalid part index keeps the dialog on the reference field.
  if (part < 0 || part >= TOperators::kMaxParts) return MsaPartOutcome::StayOnReference;
  const msa::GrrReferenceCheck ref = msa::CheckGrrPartReference(entry.reference);
  if (!ref.error.empty()) {
    ShowError(ref.error);
    return MsaPartOutcome::StayOnReference;
  }
  GrrPart& p = data.partList[static_cast<std::size_t>(part)];
  // The note is trimmed and cut to 40 characters.
  const std::string note = CutToChars(Trim(entry.note), 40);
  // Deactivating an active part without a note asks the user. A yes keeps the dialog on the note;
  // a no stores the part anyway.
  if (!entry.active && p.active && note.empty() && Ask(MsaEditorLogic::kPartNoteQuestion)) {
    return MsaPartOutcome::StayOnNote;
  }
  p.active = entry.active;
  p.hasReference = ref.hasReference;
  // Without a reference, the stored value is zeroed.
  p.reference = ref.hasReference ? ref.reference : 0;
  p.name = note;
  if (partNotes) RememberValue(*partNotes, note);
  return MsaPartOutcome::Stored;
}

MsaEditorHistory MsaEditorHistoryOf(ConfigFile& config) {
  // The returned pointers point into the config's history lists, so the config must outlive the
  // editor that uses them.
  return {&History(config, HistoryList::MsaName), &History(config, HistoryList::MsaCondition),
          &History(config, HistoryList::MsaPartNote)};
}

}  // namespace mv
