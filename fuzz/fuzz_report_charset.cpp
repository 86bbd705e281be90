// Arbitrary bytes as a report document the viewer or the batch command opens: the charset it
// declares, the text decoded by it and the style comment markers taken out. The text is valid
// UTF-8 whatever the bytes; only the head decides the charset; the markers come out of style
// elements only, and nothing else is added or lost. The text bounded for layout stays valid
// and grows by at most its places to break and ellipses.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/utf8.h"
#include "reports/report_document.h"

namespace {

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const mv::Utf8Char c = mv::NextUtf8Char(text, pos);
    if (!c.valid) return false;
    pos += c.size;
  }
  return true;
}

bool HasStyle(std::string_view text) {
  for (std::size_t i = 0; i + 6 <= text.size(); ++i) {
    std::string word(text.substr(i, 6));
    for (char& c : word) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (word == "<style") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const mv::ReportCharset charset = mv::SniffReportCharset(bytes);
  if (charset != mv::ReportCharset::Cp1251 && charset != mv::ReportCharset::Utf8) std::abort();
  // Only the head is looked at.
  if (size > mv::kCharsetSniffBytes && mv::SniffReportCharset(bytes.substr(0, mv::kCharsetSniffBytes)) != charset) {
    std::abort();
  }
  const std::string text = mv::DecodeReport(bytes);
  if (!IsValidUtf8(text)) std::abort();
  if (charset == mv::ReportCharset::Cp1251) {
    // Every byte is one character of one to three bytes.
    if (text.size() < size || text.size() > 3 * size) std::abort();
  } else {
    // A byte-order mark goes, a bad byte becomes three.
    if (text.size() > 3 * size) std::abort();
    if (IsValidUtf8(bytes) && bytes.substr(0, 3) != "\xEF\xBB\xBF" && text != bytes) std::abort();
  }

  const std::string shown = mv::RemoveStyleCommentMarkers(text);
  if (shown.size() > text.size()) std::abort();
  if (!HasStyle(text) && shown != text) std::abort();
  // Taking the markers out adds nothing: what remains is the text without some of its bytes,
  // in order.
  std::size_t at = 0;
  for (const char c : shown) {
    while (at < text.size() && text[at] != c) ++at;
    if (at == text.size()) std::abort();
    ++at;
  }
  // The markers fall on character boundaries, so the text stays valid.
  if (!IsValidUtf8(shown)) std::abort();

  const std::string bounded = mv::BoundForLayout(shown);
  if (!IsValidUtf8(bounded)) std::abort();
  const std::size_t breaks = shown.size() / mv::kLayoutWordChars + shown.size() / mv::kLayoutMaxWordChars + 1;
  if (bounded.size() > shown.size() + 3 * breaks) std::abort();
  return 0;
}
