#pragma once
// The study report settings window's decisions: an editable copy of a dataset's 458-byte MSA
// report block for one study kind, and the rule by which OK stores it.
//
// Offsets of the block: 0 header and 81 author (a length byte and 80 characters each, kept
// trimmed), 162 the report fonts, 409 and 410 display switches (kept as read), 411 show the
// study comment, 415 and 416 the contingency tables (operator × operator, operator × REF; offered
// for hypothesis-test studies only), 417 language (1 Russian, 2 English), 418..427 one check
// mark per chart 1..10, 428 and 429 the first and last chart of the kind the block was last set
// up for. Bytes 430..433 may hold "XA", 1 and a flag byte (bit 0: the GRR analysis of variance).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "msa/msa_chart_kind.h"
#include "reports/report_fonts.h"

namespace mv {
class TDatasetMSA;
}

namespace mv::msa {

inline constexpr std::string_view kMsaReportFontsCaption = "Шрифты отчета MSA";

// The window's captions (the letter after '&' is the control's mnemonic).
namespace msa_report_caption {
inline constexpr std::string_view kHeader = "&Заголовок:";
inline constexpr std::string_view kAuthor = "Составитель &отчета:";
inline constexpr std::string_view kFonts = "&Шрифты отчета...";
inline constexpr std::string_view kComment = "Показывать &комментарий к обследованию";
inline constexpr std::string_view kOperatorTables = "&Таблицы сопряженности Контролер * Контролер";
inline constexpr std::string_view kReferenceTables = "Таблицы сопряженности Контролер * &REF";
inline constexpr std::string_view kAnova = "&Дисперсионный анализ (ANOVA)";
inline constexpr std::string_view kLanguage = "&Язык отчета:";
inline constexpr std::string_view kCharts = "Графики в отчете";
inline constexpr std::string_view kChartOptions = "&Настройки графиков...";
inline constexpr std::string_view kRussian = "Русский";
inline constexpr std::string_view kEnglish = "English";
}  // namespace msa_report_caption

// A chart's caption in the window's list, with its mnemonic ("Карта &средних").
std::string_view MsaReportChartCaption(MsaChartKind chart);

class MsaReportSettings {
 public:
  static constexpr std::size_t kTextMax = 80;
  static constexpr std::size_t kHeader = 0, kAuthor = 81, kFonts = 162, kComment = 411, kOperatorTables = 415,
                               kReferenceTables = 416, kLanguage = 417, kCharts = 418, kFirstChart = 428,
                               kLastChart = 429, kExtension = 430;
  static constexpr int kChartSlots = 10;

  MsaReportSettings(const TDatasetMSA& dataset, int studyKind);

  // "Настройки отчета по MSA (сходимость и воспроизводимость)": the kind's name in small letters.
  std::string Title() const;
  int StudyKind() const { return m_kind; }

  std::string Header() const;
  std::string Author() const;
  // Stored trimmed and cut to 80 characters.
  void SetHeader(std::string_view utf8);
  void SetAuthor(std::string_view utf8);

  // The fonts as stored; fonts without a name or size read as their defaults.
  TReportFonts Fonts() const;
  void SetFonts(const TReportFonts& fonts);

  bool ShowComment() const { return Byte(kComment) != 0; }
  void SetShowComment(bool on) { SetByte(kComment, on); }
  // Hypothesis-test studies only.
  bool ContingencyOffered() const { return m_kind == 6; }
  bool OperatorTables() const { return Byte(kOperatorTables) != 0; }
  bool ReferenceTables() const { return Byte(kReferenceTables) != 0; }
  void SetOperatorTables(bool on) { SetByte(kOperatorTables, on); }
  void SetReferenceTables(bool on) { SetByte(kReferenceTables, on); }
  // GRR studies only: the analysis of variance after the method's results.
  bool AnovaOffered() const { return m_kind == 1; }
  bool Anova() const;
  void SetAnova(bool on);

  // 1 Russian, 2 English (a stored value other than 2 reads as 1).
  int Language() const { return Byte(kLanguage) == 2 ? 2 : 1; }
  // A choice equal to what the stored value reads as leaves the byte alone.
  void SetLanguage(int language) {
    if ((language == 2 ? 2 : 1) != Language()) m_block[kLanguage] = language == 2 ? 2 : 1;
  }

  // The charts of the kind, in their order, and their check marks.
  std::span<const MsaChartKind> Charts() const { return MsaChartsOfStudyKind(m_kind); }
  bool ChartChecked(MsaChartKind chart) const;
  void SetChartChecked(MsaChartKind chart, bool on);

  const std::array<std::uint8_t, 458>& Block() const { return m_block; }

  // Writes the block into the dataset with bytes 428 and 429 set to the kind's first and last
  // chart (0 and 0 for a kind without charts). The dataset is marked modified only when a byte
  // differs from what it held; false when nothing differed.
  bool Store(TDatasetMSA& dataset) const;

 private:
  std::uint8_t Byte(std::size_t at) const { return m_block[at]; }
  void SetByte(std::size_t at, bool on) { m_block[at] = on ? 1 : 0; }
  void SetText(std::size_t at, std::string_view utf8);
  std::string Text(std::size_t at) const;

  int m_kind;
  std::array<std::uint8_t, 458> m_block{};
};

}  // namespace mv::msa
