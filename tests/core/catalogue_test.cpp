// The catalogue of texts with an English form: every entry complete and unique, and the
// placeholder filling of TrArgs.
#include "core/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>


namespace mv {
namespace {

bool HasCyrillic(std::string_view text) {
  // U+0400..U+04FF are written as 0xD0..0xD3 followed by a continuation byte.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0xD0 && c <= 0xD3) return true;
  }
  return false;
}

std::multiset<std::string> Placeholders(std::string_view text) {
  std::multiset<std::string> found;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9') found.insert(std::string(text.substr(i, 2)));
  }
  return found;
}

TEST(Catalogue, EveryEntryHasItsEnglishFormAndAKeyOfItsOwn) {
  std::set<std::pair<std::string, std::string>> keys;
  for (const CatalogueText& t : kTextCatalogue) {
    const std::string_view ru(t.ru), en(t.en);
    SCOPED_TRACE(std::string(ru));
    EXPECT_FALSE(ru.empty());
    EXPECT_FALSE(en.empty()) << "no English form";
    EXPECT_FALSE(HasCyrillic(en)) << "a Russian letter in the English form: " << en;
    EXPECT_EQ(Placeholders(ru), Placeholders(en)) << "the placeholders differ: " << en;
    EXPECT_TRUE(keys.emplace(t.ru, t.context).second) << "the key is in the catalogue twice";
  }
}

TEST(Catalogue, TrPicksTheLanguageAndTheContext) {
  EXPECT_STREQ(Tr(Lang::Ru, "Источник"), "Источник");
  EXPECT_STREQ(Tr(Lang::En, "Источник"), "Data source");
  EXPECT_STREQ(Tr(Lang::En, {"Источник", "table"}), "Source");
  EXPECT_STREQ(Tr(Lang::Ru, {"Источник", "table"}), "Источник");
}

TEST(Catalogue, TrArgsPutsTheValuesWhereEachLanguageWantsThem) {
  const struct {
    Lang lang;
    std::initializer_list<std::string_view> args;
    const char* expected;
  } cases[] = {
      {Lang::Ru, {"A", "B"}, "Таблица сопряженности контролеров A и B"},
      {Lang::En, {"A", "B"}, "Crosstabulation A * B"},
      {Lang::En, {"%1", "x"}, "Crosstabulation %1 * x"},  // an argument is not filled again
      {Lang::En, {"A"}, "Crosstabulation A * %2"},        // a missing argument keeps its place
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrArgs(c.lang, "Таблица сопряженности контролеров %1 и %2", c.args), c.expected);
  }
  // "%%" is one per cent sign; a per cent sign before anything else stays.
  EXPECT_EQ(TrArgs(Lang::En, "доверительный интервал (95%)", {"x"}), "confidence band (95%)");
}

}  // namespace
}  // namespace mv
