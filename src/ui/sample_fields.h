#pragma once
// What the two sample windows share: the note and event fields with their recently typed
// values, the system's date-time in the date and time fields, and those fields' typing.

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QTimeEdit>

#include <string>
#include <vector>

#include "core/date_time.h"
#include "spc/sample.h"
#include "ui/ui_text.h"

namespace mv::ui {

// An editable field of at most 150 characters offering `recent` (nullptr: nothing offered).
inline QComboBox* NewTextField(const QString& name, const std::vector<std::string>* recent) {
  auto* field = new QComboBox;
  field->setObjectName(name);
  field->setEditable(true);
  field->setInsertPolicy(QComboBox::NoInsert);
  field->lineEdit()->setMaxLength(static_cast<int>(TSPCSample::kTextMax));
  if (recent) {
    for (const std::string& text : *recent) field->addItem(ToQ(text));
  }
  field->setCurrentIndex(-1);
  return field;
}

// A date or time field that takes typed digits as a person expects: with all of its text
// selected (Ctrl+A) or the cursor at its start (Home), the digits fill the sections from the
// first on ("0930" gives 09:30), where the plain field refused them.
template <class Edit>
class TypedDateTimeField : public Edit {
 public:
  using Edit::Edit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isDigit()) {
      const QLineEdit* line = this->lineEdit();
      const bool all = line->hasSelectedText() && line->selectedText() == line->text();
      if (all || (line->cursorPosition() == 0 && !line->hasSelectedText())) {
        this->setSelectedSection(this->sectionAt(0));
      }
    }
    Edit::keyPressEvent(event);
  }
};
using TypedDateEdit = TypedDateTimeField<QDateEdit>;
using TypedTimeEdit = TypedDateTimeField<QTimeEdit>;

// The sample's date field (dd.MM.yyyy, with its calendar) and time field (HH:mm:ss), each the
// buddy of its label, as both sample windows show them.
inline TypedDateEdit* SampleDateField(QLabel* label) {
  auto* field = new TypedDateEdit;
  field->setObjectName(QStringLiteral("edtDate"));
  field->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  field->setCalendarPopup(true);
  label->setBuddy(field);
  return field;
}
inline TypedTimeEdit* SampleTimeField(QLabel* label) {
  auto* field = new TypedTimeEdit;
  field->setObjectName(QStringLiteral("edtTime"));
  field->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  label->setBuddy(field);
  return field;
}

inline QDate ToQDate(TDateTime value) {
  const CalendarDate d = DecodeDate(value);
  return QDate(d.year, d.month, d.day);
}
inline QTime ToQTime(TDateTime value) {
  const ClockTime t = DecodeTime(value);
  return QTime(t.hour, t.minute, t.second);
}
inline TDateTime FromQDate(const QDate& date) {
  return date.isValid() ? EncodeDate(date.year(), date.month(), date.day()).value_or(0) : 0;
}
inline TDateTime FromQTime(const QTime& time) {
  return time.isValid() ? EncodeTime(time.hour(), time.minute(), time.second()).value_or(0) : 0;
}

}  // namespace mv::ui
