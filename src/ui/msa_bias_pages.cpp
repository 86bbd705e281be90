/*
 * Builds the bias study's data page, which edits its record in place through a reference field, a
 * combo of 0 to 5 decimals and a MeasurementListBox. The list reads the record's part through
 * callbacks. Each user edit goes straight into the record and emits edited. Reload copies the
 * record back into the controls with m_loading set, so the controls' own change signals do not
 * write back while it runs.
 */
#include "ui/msa_bias_pages.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/msa_entry_logic.h"
#include "core/numbers.h"
#include "core/text.h"
#include "ui/editor_fields.h"
#include "ui/msa_entry_widgets.h"
#include "ui/ui_text.h"

namespace mv::ui {

MsaBiasDataPage::MsaBiasDataPage(TMSAInspection_Bias& record, const MsaEntryContext& ctx, QWidget* parent)
    : QWidget(parent), m_record(record), m_ctx(ctx) {
  setObjectName(QStringLiteral("MsaBiasDataPage"));
  m_reference = new QLineEdit;
  m_reference->setObjectName(QStringLiteral("reference"));
  m_reference->setMaxLength(30);
  m_decimals = new QComboBox;
  m_decimals->setObjectName(QStringLiteral("decimals"));
  for (int d = 0; d <= 5; ++d) m_decimals->addItem(QString::number(d));
  auto* referenceLabel = new QLabel(QStringLiteral("&Опорное значение:"));
  referenceLabel->setBuddy(m_reference);
  auto* decimalsLabel = new QLabel(QStringLiteral("&Знаков после запятой:"));
  decimalsLabel->setBuddy(m_decimals);
  auto* form = new QFormLayout;
  form->addRow(referenceLabel, m_reference);
  form->addRow(decimalsLabel, m_decimals);

  // The list reaches the record only through these callbacks, so it always sees the current part,
  // decimals and chosen parameter. The caption here is never red.
  m_measurements = new MeasurementListBox(
      [this]() -> MsaPart& { return m_record.part; }, [this] { return static_cast<int>(m_record.decimals); },
      [this] { return ChosenParameter(m_ctx); },
      [this](bool& red) {
        red = false;
        return ToQ(msa::BiasMeasurementsCaption(m_record.part.values.size()));
      });
  connect(m_measurements, &MeasurementListBox::changed, this, &MsaBiasDataPage::edited);

  // The typed reference is the record's as soon as it reads; what does not read stays in the
  // field for the readiness check to name.
  connect(m_reference, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (m_loading) return;
    m_referenceTyped = true;
    (void)msa::TakeBiasReference(m_record, FromQ(text));
    Q_EMIT edited();
  });
  connect(m_decimals, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The m_loading check matters here: during Reload, setCurrentIndex fires this handler, and
    // without the check it would write the decimals back and emit edited.
    if (m_loading || index < 0) return;
    // The combo index is the decimals count itself, because items 0 to 5 were added in order.
    m_record.decimals = static_cast<std::uint8_t>(index);
    // The list is refreshed so that its values show with the new number of decimals.
    m_measurements->Reload();
    Q_EMIT edited();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_measurements, 1);
  ChainTabOrder({m_reference, m_decimals, m_measurements->List()});
  Reload();
}

void MsaBiasDataPage::Reload() {
  m_loading = true;
  // A typed reference that does not read stays as typed: the readiness check names it.
  if (!m_referenceTyped || TypedNumberValue(Trim(FromQ(m_reference->text())))) {
    // A field that was never typed into, or whose text reads as a number, is replaced by the
    // record's formatted reference.
    m_reference->setText(ToQ(msa::BiasReferenceText(m_record)));
  }
  // Decimals above 5 in the record select the last item, 5, rather than leaving the combo without
  // a selection.
  m_decimals->setCurrentIndex(std::min<int>(m_record.decimals, 5));
  m_measurements->Reload();
  m_loading = false;
}

std::string MsaBiasDataPage::ReferenceText() const { return FromQ(m_reference->text()); }

}  // namespace mv::ui
