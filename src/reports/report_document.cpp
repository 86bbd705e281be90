/*
 * Turns a report file's bytes into the text the viewer lays out, and bounds that text for layout.
 * ReadReportDocument reads the file. SniffReportCharset picks the charset from a byte-order mark
 * or from the first meta element that names one. DecodeReport converts the bytes to UTF-8, and
 * RemoveStyleCommentMarkers strips comment markers inside style elements. BoundForLayout runs
 * LayoutBounder, a single forward pass that copies markup through ScanHtmlTag, keeps open elements
 * on a stack, and splits or cuts long words in text. FindNoCase serves every case-blind search and
 * expects its needle already in lower case.
 */
#include "reports/report_document.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "core/cp1251.h"
#include "core/file_routines.h"
#include "core/utf8.h"

namespace mv {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lowers ASCII letters only. Every other byte passes unchanged, including each byte of a
// multi-byte UTF-8 or windows-1251 letter, so matches are case-blind for Latin text alone.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where `needle` (lower-case ASCII) starts in text at or after `from`, letter case aside;
// npos when it does not.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0) {
  // A needle longer than the text cannot match. A `from` past the end also gives npos, because the
  // loop below does not run.
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Lower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == ':' || c == '.';
}

// The charset a meta tag's text (between "<meta" and ">") names; empty when none.
std::string CharsetOfMeta(std::string_view tag) {
  // Takes the first "charset" in the tag. For an http-equiv element this lands inside the content
  // value, as in content="text/html; charset=windows-1251". The name is read after optional
  // blanks, "=", blanks and one opening quote.
  const std::size_t at = FindNoCase(tag, "charset");
  if (at == std::string_view::npos) return {};
  std::size_t i = at + 7;
  while (i < tag.size() && IsBlank(tag[i])) ++i;
  // A "charset" not followed by "=" gives no name, and the caller goes on to the next meta
  // element.
  if (i >= tag.size() || tag[i] != '=') return {};
  ++i;
  while (i < tag.size() && IsBlank(tag[i])) ++i;
  if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) ++i;
  std::string name;
  while (i < tag.size() && IsNameChar(tag[i]) && name.size() < 40) name.push_back(Lower(tag[i++]));
  return name;
}

// Copies each sequence NextUtf8Char marks valid as it is, and puts one U+FFFD for each sequence it
// marks invalid, advancing by the size it reports either way.
std::string ValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Char c = NextUtf8Char(bytes, pos);
    if (c.valid) {
      text.append(bytes.substr(pos, c.size));
    } else {
      text.append("\xEF\xBF\xBD");  // U+FFFD
    }
    pos += c.size;
  }
  return text;
}


// --- Bounding a document for layout ---

constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 17> kVoidElements = {
    "area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img",
    "input", "isindex", "link", "meta", "param", "source", "track", "wbr"};
// Formatting inside a line: a word goes on across these tags.
constexpr std::array<std::string_view, 24> kInlineElements = {
    "a", "abbr", "b", "big", "cite", "code", "dfn", "em", "font", "i", "kbd", "nobr",
    "q", "s", "samp", "small", "span", "strike", "strong", "sub", "sup", "tt", "u", "var"};
// Elements whose content is not laid out as text.
constexpr std::array<std::string_view, 3> kRawTextElements = {"style", "script", "title"};
// Elements whose end tag may be left out: the next one of their kind ends them.
constexpr std::array<std::string_view, 13> kOptionalEndElements = {
    "p", "li", "dt", "dd", "tr", "td", "th", "option", "thead", "tbody", "tfoot", "colgroup", "optgroup"};
// Elements that hold such elements of their own: an end is never looked for beyond them.
constexpr std::array<std::string_view, 5> kListBoundaries = {"table", "ul", "ol", "dl", "select"};

bool SameKind(std::string_view a, std::string_view b) {
  const auto cell = [](std::string_view n) { return n == "td" || n == "th"; };
  const auto term = [](std::string_view n) { return n == "dt" || n == "dd"; };
  const auto section = [](std::string_view n) { return n == "thead" || n == "tbody" || n == "tfoot"; };
  return a == b || (cell(a) && cell(b)) || (term(a) && term(b)) || (section(a) && section(b));
}

// Whether an open `inner` ends the search for an earlier element of the kind of `opening`.
bool Bounds(std::string_view opening, std::string_view inner) {
  if (OneOf(inner, kListBoundaries)) return true;
  if ((opening == "td" || opening == "th") && inner == "tr") return true;
  if (opening == "tr" && (inner == "thead" || inner == "tbody" || inner == "tfoot")) return true;
  return false;
}

// One pass over the text; every look-back is bounded by kLayoutMaxNesting.
class LayoutBounder {
 public:
  explicit LayoutBounder(std::string_view html) : m_html(html) { m_out.reserve(html.size() + html.size() / 16); }

  std::string Run() {
    while (m_pos < m_html.size()) {
      // A "<" that starts no comment, declaration or tag falls through and is counted as a text
      // character.
      if (m_html[m_pos] == '<' && Markup()) continue;
      TextChar();
    }
    return std::move(m_out);
  }

 private:
  // A comment, declaration or tag at m_pos: copied (or left out) whole; false when the "<" is text.
  bool Markup() {
    const std::string_view rest = m_html.substr(m_pos);
    // A comment runs to its "-->", or to the end of the text when unclosed. It is copied whole, so
    // its content never counts toward a word or the nesting.
    if (rest.starts_with("<!--")) {
      const std::size_t end = m_html.find("-->", m_pos + 4);
      CopyTo(end == std::string_view::npos ? m_html.size() : end + 3);
      return true;
    }
    if (rest.size() < 2) return false;
    // Declarations and processing instructions, such as a doctype, run to the first ">".
    if (rest[1] == '!' || rest[1] == '?') {
      const std::size_t end = m_html.find('>', m_pos);
      CopyTo(end == std::string_view::npos ? m_html.size() : end + 1);
      return true;
    }
    HtmlTagScan tag;
    if (!ScanHtmlTag(m_html, m_pos, tag)) return false;
    // A tag without its ">" takes the rest of the text, which is copied unchanged.
    if (tag.close == std::string_view::npos) {
      CopyTo(m_html.size());
      return true;
    }
    const std::string& name = tag.name;
    const bool closing = tag.closing;
    const std::size_t i = tag.close;
    const std::size_t end = i + 1;
    const bool selfClosing = m_html[i - 1] == '/';
    // Block tags end the current word. A long word split only by inline tags such as b or span
    // therefore still counts as one run.
    if (!OneOf(name, kInlineElements)) EndWord();
    if (closing) {
      Close(name, end);
    } else if (OneOf(name, kVoidElements) || selfClosing) {
      CopyTo(end);
    } else {
      Open(name, end);
      // Style, script and title content is copied up to its end tag, or to the end of the text,
      // without counting words. The end tag is then read as markup and closes the element.
      if (OneOf(name, kRawTextElements)) {
        // Copied as it is, up to its end tag.
        const std::size_t close = FindNoCase(m_html, "</" + name, m_pos);
        CopyTo(close == std::string_view::npos ? m_html.size() : close);
      }
    }
    return true;
  }

  void Open(const std::string& name, std::size_t end) {
    // An element whose end tag is optional closes an earlier one of its kind, searching from the
    // innermost element outward. With table, tr, td open, a new td pops the old td and leaves
    // table, tr before it is pushed. A td inside a nested table stops at that table and pops
    // nothing. Only the stack changes; no end tag is written.
    if (OneOf(name, kOptionalEndElements)) {
      for (std::size_t k = m_open.size(); k-- > 0;) {
        if (SameKind(m_open[k], name)) {
          m_open.resize(k);
          break;
        }
        if (Bounds(name, m_open[k])) break;
      }
    }
    // With kLayoutMaxNesting elements open, the opening tag is dropped and counted by name, so
    // that a later closing tag of that name is dropped too.
    if (m_open.size() >= kLayoutMaxNesting) {
      ++m_leftOut[name];
      m_pos = end;
      return;
    }
    m_open.push_back(name);
    CopyTo(end);
  }

  void Close(const std::string& name, std::size_t end) {
    // A closing tag whose name has left-out openings is taken as the end of one of them and
    // dropped. Its count goes down, and reaching zero removes the entry.
    const auto left = m_leftOut.find(name);
    if (left != m_leftOut.end()) {
      if (--left->second == 0) m_leftOut.erase(left);
      m_pos = end;
      return;
    }
    // Otherwise it pops the innermost open element of that name and everything opened inside it. A
    // closing tag with no such element is copied and leaves the stack as it is.
    for (std::size_t k = m_open.size(); k-- > 0;) {
      if (m_open[k] == name) {
        m_open.resize(k);
        break;
      }
    }
    CopyTo(end);
  }

  void TextChar() {
    const char c = m_html[m_pos];
    if (IsBlank(c)) {
      EndWord();
      CopyTo(m_pos + 1);
      return;
    }
    std::size_t size = NextUtf8Char(m_html, m_pos).size;
    // An entity runs from "&" to ";" with at least one and at most 32 letters, digits or "#"
    // between them. It is copied and counted as one character, so a zero-width space never splits
    // it. A lone "&" counts as one character.
    if (c == '&') {
      // An entity is one character.
      std::size_t k = m_pos + 1;
      while (k < m_html.size() && k - m_pos <= 32 && (IsAsciiAlnum(m_html[k]) || m_html[k] == '#')) ++k;
      if (k < m_html.size() && m_html[k] == ';' && k > m_pos + 1) size = k + 1 - m_pos;
    }
    // After a cut, the rest of the word is skipped without output until a blank or a non-inline
    // tag calls EndWord.
    if (m_cut) {
      m_pos += size;
      return;
    }
    // The 4097th character of a run is replaced by one "…", and everything after it in the word is
    // dropped.
    if (m_run == kLayoutMaxWordChars) {
      m_out += kEllipsis;
      m_cut = true;
      m_pos += size;
      return;
    }
    // A zero-width space goes before characters 65, 129, and so on. A word of 64 characters is
    // left alone; one of 130 gets two.
    if (m_run > 0 && m_run % kLayoutWordChars == 0) m_out += kZeroWidthSpace;
    ++m_run;
    CopyTo(m_pos + size);
  }

  void EndWord() {
    m_run = 0;
    m_cut = false;
  }

  void CopyTo(std::size_t end) {
    m_out.append(m_html.substr(m_pos, end - m_pos));
    m_pos = end;
  }

  std::string_view m_html;
  std::string m_out;
  std::size_t m_pos = 0;
  std::size_t m_run = 0;  // characters of the current word
  bool m_cut = false;     // the rest of the current word is left out
  std::vector<std::string> m_open;               // the elements open, innermost last
  std::map<std::string, std::size_t> m_leftOut;  // opening tags left out and not yet closed
};

}  // namespace

ReportCharset SniffReportCharset(std::string_view bytes) {
  if (bytes.substr(0, kBom.size()) == kBom) return ReportCharset::Utf8;
  const std::string_view head = bytes.substr(0, kCharsetSniffBytes);
  // Only the first meta element within kCharsetSniffBytes that names a charset decides: "utf-8" or
  // "utf8" gives UTF-8, and any other name gives windows-1251. Meta elements without a charset are
  // passed over. A tag whose ">" lies past the head is read up to the head's end.
  for (std::size_t at = FindNoCase(head, "<meta"); at != std::string_view::npos;
       at = FindNoCase(head, "<meta", at + 5)) {
    const std::size_t close = head.find('>', at);
    const std::string_view tag = head.substr(at + 5, close == std::string_view::npos ? head.npos : close - at - 5);
    const std::string name = CharsetOfMeta(tag);
    if (name.empty()) continue;
    return name == "utf-8" || name == "utf8" ? ReportCharset::Utf8 : ReportCharset::Cp1251;
  }
  return ReportCharset::Cp1251;
}

std::string DecodeReport(std::string_view bytes) {
  // The charset is sniffed again here. A byte-order mark always sniffs as UTF-8, so it is stripped
  // only on the UTF-8 path.
  if (SniffReportCharset(bytes) == ReportCharset::Cp1251) return Cp1251ToUtf8(bytes);
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  return ValidUtf8(bytes);
}

std::string RemoveStyleCommentMarkers(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::size_t pos = 0;
  // Text outside style content is copied as it is. Inside each style element's content, every
  // "<!--" and "-->" is dropped and the rest is kept. A "<style" without ">" ends the scan, and
  // the remainder is copied unchanged. A style element without its end tag runs to the end of the
  // text.
  for (;;) {
    const std::size_t open = FindNoCase(html, "<style", pos);
    if (open == std::string_view::npos) break;
    const std::size_t contentStart = html.find('>', open);
    if (contentStart == std::string_view::npos) break;
    std::size_t contentEnd = FindNoCase(html, "</style", contentStart + 1);
    if (contentEnd == std::string_view::npos) contentEnd = html.size();
    // Copies from the previous position through the style tag's ">", then the filtered content.
    // The end tag is copied by the next round or by the final append.
    out.append(html.substr(pos, contentStart + 1 - pos));
    const std::string_view content = html.substr(contentStart + 1, contentEnd - contentStart - 1);
    for (std::size_t i = 0; i < content.size();) {
      if (content.substr(i, 4) == "<!--") {
        i += 4;
      } else if (content.substr(i, 3) == "-->") {
        i += 3;
      } else {
        out.push_back(content[i++]);
      }
    }
    pos = contentEnd;
  }
  out.append(html.substr(pos));
  return out;
}

bool ScanHtmlTag(std::string_view html, std::size_t at, HtmlTagScan& tag) {
  // A "/" right after "<" marks a closing tag. The name must start with an ASCII letter; otherwise
  // this is not a tag, and the caller treats the "<" as text.
  std::size_t i = at + 1;
  tag.closing = i < html.size() && html[i] == '/';
  if (tag.closing) ++i;
  if (i >= html.size() || !IsAsciiLetter(html[i])) return false;
  tag.name.clear();
  for (; i < html.size() && IsAsciiAlnum(html[i]); ++i) {
    // Only the first 16 characters go into the name, but the scan runs over the whole name, so
    // nameEnd lies past it.
    if (tag.name.size() < 16) tag.name.push_back(Lower(html[i]));
  }
  tag.nameEnd = i;
  // A ">" inside a quoted attribute value does not end the tag: in <a title="x>y">, close is the
  // last ">". An unclosed quote runs to the end of the text, which gives npos.
  char quote = 0;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      break;
    }
  }
  tag.close = i < html.size() ? i : std::string_view::npos;
  return true;
}

std::string BoundForLayout(std::string_view html) { return LayoutBounder(html).Run(); }

bool ReadReportDocument(const std::string& path, ReportDocument& document, int& errorCode) {
  std::string bytes;
  // ReadWholeFile refuses files over kMaxReportBytes and sets errorCode. The document is then left
  // untouched.
  if (!ReadWholeFile(path, bytes, errorCode, kMaxReportBytes)) return false;
  // The charset and the size describe the file's raw bytes. The html field holds the decoded text
  // with the style comment markers removed.
  document.charset = SniffReportCharset(bytes);
  document.bytes = bytes.size();
  document.html = RemoveStyleCommentMarkers(DecodeReport(bytes));
  return true;
}

}  // namespace mv
