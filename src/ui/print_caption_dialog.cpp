/*
 * Builds the modal dialog that edits the header and caption printed with a chart or a histogram;
 * only the chart variant adds a checkbox for the standard form. The constructor fills the fields
 * from the caller's PrintTexts. Edit runs the dialog and copies Result back into those texts only
 * on acceptance, so a cancelled dialog leaves them as they were.
 */
#include "ui/print_caption_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/chart_options.h"
#include "ui/metasymbol_dialog.h"
#include "ui/ui_text.h"

namespace mv::ui {

PrintCaptionDialog::PrintCaptionDialog(Kind kind, const PrintTexts& texts, QWidget* parent) : QDialog(parent) {
  setWindowTitle(kind == Kind::Chart ? QStringLiteral("Настройки печати контрольной карты")
                                     : QStringLiteral("Печать гистограммы"));
  m_header = new QLineEdit(ToQ(texts.header));
  m_header->setObjectName("header");
  m_caption = new QLineEdit(ToQ(texts.caption));
  m_caption->setObjectName("caption");
  // Both fields are capped at the printed-text limit of TChartOptions, so whatever is typed fits
  // where the texts are later stored.
  for (QLineEdit* e : {m_header, m_caption}) {
    e->setMaxLength(static_cast<int>(TChartOptions::kPrintTextMax));
    e->setMinimumWidth(400);
  }
  auto* form = new QFormLayout;
  // Each field shares a row with its metasymbol button: the field takes the stretch (factor 1) and
  // the button keeps its own width.
  const auto withButton = [this](QLineEdit* field, const QString& title) {
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(MetasymbolButton(field, title, this));
    return row;
  };
  form->addRow(QStringLiteral("&Заголовок:"), withButton(m_header, QStringLiteral("Выбор метасимвола для заголовка")));
  form->addRow(QStringLiteral("&Подпись:"), withButton(m_caption, QStringLiteral("Выбор метасимвола для подписи")));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  // Only the chart dialog gets the checkbox, and it starts from texts.gostForm.
  if (kind == Kind::Chart) {
    m_gost = new QCheckBox(QStringLiteral("По &форме ГОСТ Р 51814.3-2001"));
    m_gost->setObjectName("gost");
    m_gost->setChecked(texts.gostForm);
    layout->addWidget(m_gost);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

PrintTexts PrintCaptionDialog::Result() const {
  // The checkbox is read only when m_gost is set, so for a histogram the returned gostForm is
  // false whatever texts.gostForm held.
  return {FromQ(m_header->text()), FromQ(m_caption->text()), m_gost && m_gost->isChecked()};
}

bool PrintCaptionDialog::Edit(Kind kind, PrintTexts& texts, QWidget* parent) {
  PrintCaptionDialog dialog(kind, texts, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  texts = dialog.Result();
  return true;
}

}  // namespace mv::ui
