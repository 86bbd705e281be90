#include "ui/msa_kind_pages.h"

#include "msa/msa_inspection.h"
#include "ui/msa_bias_pages.h"
#include "ui/msa_calibre_pages.h"
#include "ui/msa_linearity_pages.h"
#include "ui/msa_range_pages.h"

namespace mv::ui {
namespace {

// Each page tells of the user's every change through its edited() signal and re-reads the
// record through Reload() when the editor changed it (a tolerance taken over, a computation).
template <class Page>
MsaKindDataPage Connect(MsaEditorPage page, Page* widget, const std::function<void()>& edited, QWidget* parent) {
  QObject::connect(widget, &Page::edited, parent, [edited] { edited(); });
  return MsaKindDataPage{page, widget, [widget] { widget->Reload(); }};
}

// A kind whose record class K has one data page P.
template <class K, class P>
std::vector<MsaKindDataPage> OneDataPage(TMSAInspection& record, const MsaEntryContext& ctx,
                                         const std::function<void()>& edited, QWidget* parent) {
  auto* study = dynamic_cast<K*>(&record);
  if (!study) return {};
  return {Connect(MsaEditorPage::Data, new P(*study, ctx, parent), edited, parent)};
}

std::vector<MsaKindDataPage> RangePages(TMSAInspection& record, const MsaEntryContext& ctx,
                                        const std::function<void()>& edited, QWidget* parent) {
  auto* range = dynamic_cast<TMSAInspection_Range*>(&record);
  if (!range) return {};
  return {Connect(MsaEditorPage::InitialSettings, new MsaRangeSettingsPage(*range, ctx, parent), edited, parent),
          Connect(MsaEditorPage::Data, new MsaRangeDataPage(*range, ctx, parent), edited, parent),
          Connect(MsaEditorPage::Operators, new MsaRangeOperatorsPage(*range, ctx, parent), edited, parent)};
}

template <class K>
bool Supports(MsaKind kind) {
  return kind == K::kKind;
}

// One line per kind with pages of its own.
constexpr MsaKindPageFactory kFactories[] = {
    {"bias", &Supports<TMSAInspection_Bias>, &OneDataPage<TMSAInspection_Bias, MsaBiasDataPage>},
    {"linearity", &Supports<TMSAInspection_Linearity>, &OneDataPage<TMSAInspection_Linearity, MsaLinearityDataPage>},
    {"calibre", &Supports<TMSAInspection_Calibr>, &OneDataPage<TMSAInspection_Calibr, MsaCalibreDataPage>},
    {"attribute", &Supports<TMSAInspection_Range>, &RangePages},
};

}  // namespace

std::span<const MsaKindPageFactory> MsaKindPageFactories() { return kFactories; }

const MsaKindPageFactory* MsaKindPageFactoryOf(MsaKind kind) {
  for (const MsaKindPageFactory& f : kFactories) {
    if (f.supports(kind)) return &f;
  }
  return nullptr;
}

std::vector<MsaKindDataPage> CreateKindDataPages(TMSAInspection& record, const MsaEntryContext& ctx,
                                                 const std::function<void()>& edited, QWidget* parent) {
  const MsaKindPageFactory* f = MsaKindPageFactoryOf(record.kind);
  return f ? f->createPages(record, ctx, edited, parent) : std::vector<MsaKindDataPage>{};
}

}  // namespace mv::ui
