/*
 * Tests the metasymbol substitution used in report titles. SPC titles are filled from a sample
 * dataset with the parameter name, process value, comment and block number and name. MSA titles
 * get the study name and the full file name. On a bad title the call returns false, keeps the text
 * up to the faulty metasymbol and shows one message through the fake platform without logging it.
 * The catalogues of metasymbols, the 100-entry cap of a custom set and the plural-aware block
 * description of histograms are checked as well.
 */
#include "reports/metasymbols.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "support/sample_dataset.h"

namespace mv {
namespace {

// Expected when a lone percent sign opens a metasymbol and the title ends before any closing one.
const char* const kNoClosing = "Ошибка в метасимволе - имеется открывающий и отсутствует закрывающий символ %";

// Each case substitutes into a fresh copy of the title. The text is compared even when the call
// fails: substitution stops at the faulty metasymbol and keeps what came before it, so "Брак 5%
// партии" becomes "Брак 5".
TEST(Metasymbols, SpcTitles) {
  test::FakePlatform fake;
  auto ds = test::SampleDataset("50%");  // parameter 1 "Диаметр"; blocks "Смена 1", "Смена 2"
  ds->comment = "Контроль";
  // Block cases: a non-empty blockText is used as given ("X" with block 2 gives "[2|X]"). An empty
  // one falls back to the dataset's name for that block number. Block 0 gives an empty name.
  // Parameter 0 leaves the parameter name empty.
  const struct {
    const char* title;
    int parameter;
    const char* blockText;
    int block;
    bool ok;
    const char* result;
    const char* error;
  } cases[] = {
      {"Параметр %название_параметра%, 100%%", 1, "", 0, true, "Параметр Диаметр, 100%", nullptr},
      {"%НАЗВАНИЕ_ПАРАМЕТРА%", 1, "", 0, true, "Диаметр", nullptr},
      {"Без метасимволов", 1, "", 0, true, "Без метасимволов", nullptr},
      {"Брак 5% партии", 1, "", 0, false, "Брак 5", kNoClosing},
      {"[%номер_блока%|%название_блока%]", 1, "", 0, true, "[0|]", nullptr},
      {"[%номер_блока%|%название_блока%]", 1, "X", 2, true, "[2|X]", nullptr},
      {"[%номер_блока%|%название_блока%]", 1, "", 2, true, "[2|Смена 2]", nullptr},
      {"%процесс%: %комментарий%", 0, "", 0, true, "50%: Контроль", nullptr},  // the value is not scanned
      {"[%название_параметра%]", 0, "", 0, true, "[]", nullptr},
      {"А %процесс% Б %обследование% В", 1, "", 0, false, "А 50% Б ", "Неизвестный метасимвол - %обследование%"},
  };
  for (const auto& c : cases) {
    // Cleared per case so the single expected message is the one this call produced.
    fake.messages.shown.clear();
    std::string text = c.title;
    // Streaming the title after the expectation names the failing case in the test output.
    EXPECT_EQ(SubstituteSpcText(*ds, text, c.parameter, c.blockText, c.block), c.ok) << c.title;
    EXPECT_EQ(text, c.result) << c.title;
    const auto texts = fake.messages.Texts();
    if (c.error == nullptr) {
      EXPECT_TRUE(texts.empty()) << c.title;
    } else {
      // ASSERT stops the case before texts[0] would be read from an empty vector.
      ASSERT_EQ(texts.size(), 1u) << c.title;
      EXPECT_EQ(texts[0], c.error);
    }
  }
  // Checked once after all cases: no case, failing or not, may have written to the log.
  EXPECT_TRUE(fake.log.lines.empty());  // the errors are not logged
}

// The MSA set knows only the study name and the full file name. "%процесс%" belongs to the SPC
// set, so here it is unknown: the call fails and keeps the empty text that came before it.
TEST(Metasymbols, MsaTitles) {
  test::FakePlatform fake;
  std::string study = "Обследование %обследование% в %полное_имя_файла%";
  EXPECT_TRUE(SubstituteMsaText("/data/msa.msa", study, "Штангенциркуль"));
  EXPECT_EQ(study, "Обследование Штангенциркуль в /data/msa.msa");
  std::string process = "%процесс%";
  EXPECT_FALSE(SubstituteMsaText("a.msa", process, ""));
  EXPECT_EQ(process, "");
  EXPECT_EQ(fake.messages.Texts(), std::vector<std::string>{"Неизвестный метасимвол - %процесс%"});
}

// Entries are numbered from 1. FindByName returns that number, or 0 (false) when absent, and
// ignores case: "Название_Блока" finds entry 6. The empty name stands for the "%%" escape, entry
// 7. MetasymbolChoice wraps a name in percent signs.
TEST(Metasymbols, Sets) {
  const CMetasymbolSet& spc = SpcMetasymbolSet();
  ASSERT_EQ(spc.Count(), 7);
  EXPECT_EQ(spc.Item(7).code, metasymbol::kPercent);
  EXPECT_EQ(spc.FindByName(""), 7);  // "%%"
  EXPECT_EQ(spc.FindByName("Название_Блока"), 6);
  EXPECT_FALSE(spc.FindByName("обследование"));
  EXPECT_EQ(MetasymbolChoice(spc.Item(7)), "%%");
  EXPECT_EQ(MetasymbolChoice(spc.Item(2)), "%процесс%");
  EXPECT_EQ(MsaMetasymbolSet().Count(), 3);

  CMetasymbolSet set;
  // A custom set takes exactly 100 entries and refuses the 101st.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(set.Add(static_cast<std::int16_t>(i), "x" + std::to_string(i), ""));
  EXPECT_FALSE(set.Add(100, "y", ""));
  // SetValue looks an entry up by code, not by position. Code 3 was added fourth, so Item(4)
  // receives the value. An unknown code such as 500 fails. ClearValues empties values but keeps
  // the entries.
  EXPECT_FALSE(set.SetValue(500, "v"));
  EXPECT_TRUE(set.SetValue(3, "v"));
  EXPECT_EQ(set.Item(4).value, "v");
  set.ClearValues();
  EXPECT_EQ(set.Item(4).value, "");
}

// No blocks give "Нет данных" and one block gives its own name. More give the count with the
// matching noun form and the first and last names: 3 блока, 5 блоков, 21 блок, 12 блоков.
TEST(Metasymbols, BlockDescriptions) {
  // Builds one-letter names A, B, C… that start again after Z.
  const auto names = [](int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(std::string(1, static_cast<char>('A' + i % 26)));
    return out;
  };
  EXPECT_EQ(HistogramBlockDescription(names(0)), "Нет данных");
  EXPECT_EQ(HistogramBlockDescription(names(1)), "A");
  EXPECT_EQ(HistogramBlockDescription(names(3)), "3 блока (A - C)");
  EXPECT_EQ(HistogramBlockDescription(names(5)), "5 блоков (A - E)");
  EXPECT_EQ(HistogramBlockDescription(names(21)), "21 блок (A - U)");
  EXPECT_EQ(HistogramBlockDescription(names(12)), "12 блоков (A - L)");

  // The dataset overload takes block numbers and looks their names up in the dataset.
  auto ds = test::SampleDataset();
  const int both[] = {1, 2};
  EXPECT_EQ(HistogramBlockDescription(*ds, both), "2 блока (Смена 1 - Смена 2)");
}

}  // namespace
}  // namespace mv
