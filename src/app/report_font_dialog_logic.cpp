/*
 * Carries out the report font dialog's decisions on its own copy of the fonts. Rows are numbered
 * from 1, and every accessor checks the row with HasRow, so a row out of range gives an empty text
 * or is ignored. SetFont keeps the row's colour, which leaves colour changes to SetColor.
 */
#include "app/report_font_dialog_logic.h"

#include <algorithm>

#include "core/messages.h"
#include "core/text.h"

namespace mv {

ReportFontDialogLogic::ReportFontDialogLogic(const TReportFonts& fonts, const TFontSet& catalogue)
    : m_fonts(fonts), m_catalogue(catalogue) {}

const char* ReportFontDialogLogic::ColumnCaption(int column) {
  static constexpr const char* kCaptions[kColumnCount] = {" Назначение шрифта", " Образец текста", " Свойства шрифта"};
  return column >= 0 && column < kColumnCount ? kCaptions[column] : "";
}

std::size_t ReportFontDialogLogic::RowCount() const {
  // The rows are capped by the smaller of the two counts, so a catalogue longer than the font
  // table shows only kCount rows.
  return std::min(m_catalogue.Count(), TReportFonts::kCount);
}

std::string ReportFontDialogLogic::Purpose(std::size_t row) const {
  return HasRow(row) ? m_catalogue.Item(row).caption : std::string();
}

const TFontDescr& ReportFontDialogLogic::RowFont(std::size_t row) const {
  // A row out of range falls back to font 1, so the caller always gets a valid reference.
  return m_fonts.Font(HasRow(row) ? row : 1);
}

std::string ReportFontDialogLogic::Properties(std::size_t row) const {
  return HasRow(row) ? FontDisplayText(m_fonts.Font(row)) : std::string();
}

void ReportFontDialogLogic::SetFont(std::size_t row, const TFontDescr& chosen) {
  if (!HasRow(row) || !chosen.IsValid()) return;
  TFontDescr& f = m_fonts.Font(row);
  // The colour is saved before the copy overwrites it and is restored after, so choosing a font
  // never changes a row's colour.
  const std::uint32_t color = f.color;
  f = chosen;
  f.name = CutToChars(chosen.name, TFontDescr::kNameMax);
  f.color = color;
}

void ReportFontDialogLogic::SetColor(std::size_t row, std::uint32_t color) {
  if (HasRow(row)) m_fonts.Font(row).color = color;
}

bool ReportFontDialogLogic::SetStandardFonts() {
  if (!Ask("Установить стандартный вид для всех шрифтов?")) return false;
  // This runs only after a yes and replaces the whole copy, so earlier SetFont and SetColor
  // changes in this dialog are lost.
  m_fonts = StandardReportFonts(m_catalogue);
  return true;
}

}  // namespace mv
