/*
 * Fills a catalogue text's placeholders: TrArgs copies the key's text in the language, turning
 * %1..%9 into the matching argument and %% into one percent sign.
 */
#include "core/catalogue.h"

namespace mv {

std::string TrArgs(Lang lang, TextKey key, std::initializer_list<std::string_view> args) {
  const std::string_view text = Tr(lang, key);
  std::string out;
  out.reserve(text.size() + 16 * args.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
      // With two arguments, "%3" stays as written; so does a '%' at the very end of the text.
      if (next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < args.size()) {
        out += *(args.begin() + (next - '1'));
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace mv
