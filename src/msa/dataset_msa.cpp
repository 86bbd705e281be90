/*
 * Holds an MSA dataset's studies and its three reference books, and answers the questions other
 * code asks of them. Studies are owned through unique pointers and addressed by 1-based position.
 * AddStudy is where a study joins the dataset, so its identifier is made unique and its back
 * pointer set there. Book lookups go through List(listNo): 1 persons, 2 gauges, 3 details.
 * Deleting a study, adding an element or parameter, and similar changes call Touch so the dataset
 * counts as modified, and the study counts feed the log and change texts.
 */
#include "msa/dataset_msa.h"

#include <algorithm>
#include <unordered_set>

#include "core/identifiers.h"
#include "core/text.h"
#include "platform/log_sink.h"
#include "platform/services.h"
#include "reports/report_fonts.h"

namespace mv {

TDatasetMSA::TDatasetMSA() : TDatasetBasic(DatasetKind::Msa) {
  lists[0] = msa::NewBook(msa::PersonClass());
  lists[1] = msa::NewBook(msa::GageClass());
  lists[2] = msa::NewBook(msa::DetailClass());
  options[kOptDetailsPanel] = 0;
  options[kOptOperatorNumbering] = 2;
  options[kOptExtraCharacteristics] = 1;
  const std::string fonts = TReportFonts().Encode();
  std::copy(fonts.begin(), fonts.end(), reportSettings.begin() + kRepFonts);
  reportSettings[409] = reportSettings[410] = reportSettings[411] = 1;
}

std::vector<TMSAInspection*> TDatasetMSA::StudyPointers() {
  std::vector<TMSAInspection*> out;
  out.reserve(studies.size());
  for (auto& s : studies) out.push_back(s.get());
  return out;
}

bool TDatasetMSA::CreateStudy(int studyKind) {
  // NewStudy gives null for a kind with no class, which makes this return false without adding
  // anything.
  auto study = NewStudy(studyKind);
  return study && AddStudy(std::move(study));
}

bool TDatasetMSA::AddStudy(std::unique_ptr<TMSAInspection> study) {
  if (!study || StudyCount() >= kMaxStudies) return false;
  // Identifiers are drawn at random; two studies of one dataset must not share one.
  std::unordered_set<std::uint32_t> taken;
  for (const auto& s : studies) taken.insert(s->id);
  while (taken.count(study->id) != 0) study->id = static_cast<std::uint32_t>(NewIdentifier());
  // The study learns its owning dataset before it is moved into the list.
  study->dataset = this;
  studies.push_back(std::move(study));
  return true;
}

void TDatasetMSA::DeleteStudy(int pos) {
  // Positions are 1-based; anything outside 1..StudyCount is ignored, with no log line and no
  // count.
  if (pos < 1 || pos > StudyCount()) return;
  // The log line is written before erasing because it needs the study's description.
  platform::Current<platform::ILog>().LogLine(
      "Delete MSA insp.#" + std::to_string(pos) + " [" + Study(pos).Describe(true) + "]", slot);
  // Erasing destroys the study and shifts every later study down one position, so positions held
  // elsewhere go stale until rebuilt.
  studies.erase(studies.begin() + (pos - 1));
  ++deletedStudies;
  Touch();
}

std::array<int, 6> TDatasetMSA::CountByKind() const {
  std::array<int, 6> n{};
  for (const auto& s : studies) {
    const int k = static_cast<int>(s->kind);
    // Kinds 1..6 land in slots 0..5; any other kind is left uncounted.
    if (k >= 1 && k <= 6) ++n[static_cast<std::size_t>(k - 1)];
  }
  return n;
}

int TDatasetMSA::CountEmpty() const {
  return static_cast<int>(std::count_if(studies.begin(), studies.end(), [](const auto& s) { return s->IsEmpty(); }));
}

void TDatasetMSA::RefreshAllCaches() {
  for (auto& s : studies) s->RefreshCache();
}

int TDatasetMSA::ReportLanguage() const { return reportSettings[kRepLanguage] == 2 ? 2 : 1; }

std::string TDatasetMSA::RefName(int listNo, const UniRef& ref) const { return List(listNo).NameOfRef(ref); }

std::string TDatasetMSA::BookFieldText(const TMSAInspection& study, int field) const {
  // Catalogue field -> (book, book field); persons: 51..56 -> 1, 4..8, 2.
  if (field >= 21 && field <= 25) {
    static constexpr int kDetail[] = {1, 4, 5, 6, 2};
    // Example: field 23 reads kDetail[2], which is book field 5 of the detail.
    return List(3).FieldOfRef(study.detail, kDetail[field - 21], 0);
  }
  if (field >= 31 && field <= 34) {
    const auto param = static_cast<std::int32_t>(study.parameterId);
    // Parameter fields pass the study's parameter identifier along; field 33 becomes book field 10
    // of that parameter.
    return List(3).FieldOfRef(study.detail, field - 31 + 8, param);
  }
  if (field >= 41 && field <= 47) {
    static constexpr int kGage[] = {1, 4, 5, 6, 7, 2, 8};
    return List(2).FieldOfRef(study.gauge, kGage[field - 41], 0);
  }
  if (field >= 51 && field <= 56) {
    static constexpr int kPerson[] = {1, 4, 5, 6, 7, 2};
    return List(1).FieldOfRef(study.responsible, kPerson[field - 51], 0);
  }
  return {};
}

void TDatasetMSA::RaiseBookCounters() const {
  auto raise = [](int listNo, std::int32_t itemId) {
    // Identifiers of zero or below mean no reference and are skipped.
    if (itemId > 0) msa::ClassOfBook(listNo)->RaiseLastId(itemId);
  };
  for (const auto& s : studies) {
    raise(1, s->responsible.id);
    raise(2, s->gauge.id);
    raise(3, s->detail.id);
    // Persons the study names besides the responsible one raise the persons book too.
    for (const std::int32_t person : s->PersonIds()) raise(1, person);
  }
}

namespace {

// The longest name the book's element editors keep.
constexpr std::size_t kBookNameMax = 100;

}  // namespace

UniRef TDatasetMSA::FindElement(int listNo, std::string_view name) const {
  const msa::TUniList& list = List(listNo);
  // The name is trimmed and cut as the editors store names, so a longer typed name still matches
  // its stored form.
  const std::string wanted = CutToChars(Trim(name), kBookNameMax);
  const int root = list.FindRoot();
  if (wanted.empty() || root == 0) return {};
  const std::int32_t rootId = list.At(root)->id;
  int found = 0;
  for (int pos = 1; pos <= list.Count(); ++pos) {
    const msa::TUniListElement* e = list.At(pos);
    // Deleted elements and groups never match, and names compare ignoring letter case.
    if (e->Deleted() || e->isGroup != 0 || !SameText(e->name, wanted)) continue;
    // A match directly under the top-level group wins at once; otherwise the first match elsewhere
    // is kept. Example: matches at position 4 (in a subgroup) and position 9 (under the root) give
    // position 9.
    if (e->parId == rootId) return list.RefOfPos(pos);
    if (found == 0) found = pos;
  }
  return found != 0 ? list.RefOfPos(found) : UniRef{};
}

UniRef TDatasetMSA::FindOrAddElement(int listNo, const std::string& name) {
  if (const UniRef found = FindElement(listNo, name); found.id > 0) return found;
  msa::TUniList& list = List(listNo);
  const std::string wanted = CutToChars(Trim(name), kBookNameMax);
  const int root = list.FindRoot();
  // Without a class no element can be created, so the result is empty.
  if (wanted.empty() || root == 0 || list.cls == nullptr) return {};
  // The new element goes directly under the top-level group, where FindElement looks first.
  auto item = list.cls->CreateElement(list.cls->NextId(), wanted, list.At(root)->id);
  if (!item || !list.Add(std::move(item))) return {};
  // The last position is taken as the new element's; the book is then recounted and marked
  // modified.
  const int pos = list.Count();
  list.Recount();
  list.Touch();
  return list.RefOfPos(pos);
}

std::int32_t TDatasetMSA::FindOrAddParameter(const UniRef& detailRef, const std::string& name, const std::string& unit,
                                             int decimals, std::optional<double> lsl, std::optional<double> usl,
                                             std::optional<double> nominal) {
  // A reference that does not resolve to a detail element gives 0.
  auto* detail = dynamic_cast<msa::TULE_MvlDetail*>(List(3).At(List(3).IndexOfId(detailRef.id)));
  if (!detail) return 0;
  for (const auto& p : detail->params) {
    // An existing parameter is matched by name ignoring case and returned as it is; its unit,
    // decimals and tolerance are not updated.
    if (SameText(p.name, name)) return p.id;
  }
  if (detail->params.size() >= static_cast<std::size_t>(msa::kMaxParameters)) return 0;
  // The new identifier is drawn given both the detail's parameters and the parameter identifiers
  // that this detail's studies refer to.
  std::vector<std::int32_t> used;
  for (const auto& s : studies) {
    if (s->detail.id == detailRef.id) used.push_back(static_cast<std::int32_t>(s->parameterId));
  }
  msa::TDetailParameter p;
  p.id = msa::NewParameterId(detail->params, used);
  p.name = name;
  p.units = unit;
  p.SetTolerance(decimals, lsl, usl, nominal);
  detail->params.push_back(p);
  detail->Touch();
  List(3).Touch();
  return p.id;
}

std::string TDatasetMSA::BooksSummary() const {
  return lists[0].ShortDescribe() + ", " + lists[1].ShortDescribe() + ", " + lists[2].ShortDescribe();
}

std::string TDatasetMSA::ContentsText() const {
  std::string text = PluralRu(StudyCount(), " обследовани", "е", "я", "й");
  // A blank purpose leaves only the count text; otherwise the purpose follows in quotes.
  if (Trim(purpose).empty()) return text;
  return text + ", " + Quoted(purpose);
}

std::string TDatasetMSA::LogDetails() const {
  std::string s = "#insp=" + std::to_string(StudyCount());
  if (const int empty = CountEmpty(); empty != 0) s += ", #empty=" + std::to_string(empty);
  for (const auto& l : lists) s += ", UL-" + l.ShortDescribe();
  return s + TDatasetBasic::LogDetails();
}

std::string TDatasetMSA::ChangesText() const {
  const auto changed = std::count_if(studies.begin(), studies.end(),
                                     [this](const auto& s) { return isNew || s->changedAt > savedAt; });
  return std::to_string(changed) + "/" + std::to_string(StudyCount()) + " insp, " + std::to_string(deletedStudies) +
         " insp.deleted";
}

}  // namespace mv
