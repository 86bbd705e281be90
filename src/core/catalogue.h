#pragma once
// The catalogue of texts with an English form: every report, chart and study text that the
// program writes in Russian or English is one entry here, keyed by its Russian form (with a
// context where one Russian text has two English forms), and a call site names the key:
//   Tr(lang, "Источник")                       "Источник" or "Data source"
//   Tr(lang, {"Попытка", "heading"})           the entry with that context
// A key is looked up while compiling: a text without an entry (that is, without its English
// form) does not compile, so no reader finds a Russian word in an English report. The entries
// live in core/catalogue_texts.inc, sorted by nothing but the order they were added; the test
// of the catalogue checks that every English form is given, holds no Cyrillic letter, has the
// placeholders of its Russian form, and that no key is there twice. A further language is one more column of the entries.

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "core/text.h"

namespace mv {

struct CatalogueText {
  const char* ru;
  const char* en;
  const char* context = "";
};

inline constexpr CatalogueText kTextCatalogue[] = {
#include "core/catalogue_texts.inc"
};

// Never defined: reached only while compiling a key that is not in the catalogue, it makes the
// compiler stop there and name the key.
void TextMissingFromTheCatalogue(const char* ru);

// A key of the catalogue, found while compiling.
class TextKey {
 public:
  consteval TextKey(const char* ru, const char* context = "") : m_index(Find(ru, context)) {}
  constexpr std::size_t Index() const { return m_index; }

 private:
  static consteval std::size_t Find(const char* ru, const char* context) {
    const std::string_view key(ru), within(context);
    for (std::size_t i = 0; i < std::size(kTextCatalogue); ++i) {
      if (key == kTextCatalogue[i].ru && within == kTextCatalogue[i].context) return i;
    }
    TextMissingFromTheCatalogue(ru);
    return 0;
  }
  std::size_t m_index;
};

// The text of the key in the language.
inline const char* Tr(Lang lang, TextKey key) {
  const CatalogueText& t = kTextCatalogue[key.Index()];
  return lang == Lang::En ? t.en : t.ru;
}

// The text of the key in the language with %1 .. %9 replaced by the arguments, for the texts
// whose values stand in a different place in each language:
//   TrArgs(lang, "Таблица сопряженности контролеров %1 и %2", {"A", "B"})
// A placeholder without its argument is kept as written; "%%" writes one "%".
std::string TrArgs(Lang lang, TextKey key, std::initializer_list<std::string_view> args);

}  // namespace mv
