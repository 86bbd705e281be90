#pragma once
// What the data pages of a study's kind get from the study editor besides their record: the
// dataset (its books and recently typed lists) and the detail parameter chosen on the
// identification page, which can change while the page lives.

#include <functional>

namespace mv {
class TDatasetMSA;
namespace msa {
struct TDetailParameter;
}
}  // namespace mv

namespace mv::ui {

struct MsaEntryContext {
  TDatasetMSA* dataset = nullptr;
  // The parameter chosen now; nullptr while none is chosen. Values typed into a page are
  // converted by its entry rules (relative entry, plausibility bounds) when there is one.
  std::function<const msa::TDetailParameter*()> parameter;
};

}  // namespace mv::ui
