#pragma once
// The data-entry pages of each study kind, registered by kind: the study editor asks the
// registry for the factory that supports its study's kind and adds the pages it creates. A kind
// with pages of its own is one registration here (besides its study class in src/msa); the
// GRR study's pages are the editor's own.

#include <QWidget>

#include <functional>
#include <span>
#include <vector>

#include "app/msa_editor_logic.h"
#include "ui/msa_entry_context.h"

namespace mv::ui {

// A page of a kind's data entry and what the editor calls on it.
struct MsaKindDataPage {
  MsaEditorPage page = MsaEditorPage::Data;
  QWidget* widget = nullptr;
  std::function<void()> reload;  // the record changed under the page (after a computation)
};

// The pages of one kind. `createPages` builds them over the editor's copy of the study (which
// outlives them); `edited` is called after every change the user makes on them.
struct MsaKindPageFactory {
  const char* title;  // the kind's pages, as a reader of the registry knows them
  bool (*supports)(MsaKind kind);
  std::vector<MsaKindDataPage> (*createPages)(TMSAInspection& record, const MsaEntryContext& ctx,
                                              const std::function<void()>& edited, QWidget* parent);
};

// Every registered factory.
std::span<const MsaKindPageFactory> MsaKindPageFactories();
// The factory of the kind, nullptr for a kind without pages of its own (GRR).
const MsaKindPageFactory* MsaKindPageFactoryOf(MsaKind kind);

// The data pages of the study's kind through its factory; empty without one.
std::vector<MsaKindDataPage> CreateKindDataPages(TMSAInspection& record, const MsaEntryContext& ctx,
                                                 const std::function<void()>& edited, QWidget* parent);

}  // namespace mv::ui
