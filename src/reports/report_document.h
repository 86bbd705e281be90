#pragma once
// Reading a report document as the viewer, the printer and the batch command show it. The
// bytes are decoded by the charset the document declares in a meta element (the program's
// reports declare windows-1251; utf-8 is honoured; any other charset, or none, is read as
// windows-1251), with the program's own codec, so the result never depends on the toolkit.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mv {

enum class ReportCharset : std::uint8_t { Cp1251 = 0, Utf8 = 1 };

// How far into the document the declaration is looked for: it belongs in the head.
inline constexpr std::size_t kCharsetSniffBytes = 4096;
// The largest document the viewer and the batch command read.
inline constexpr std::uint64_t kMaxReportBytes = 64ull * 1024 * 1024;

// The charset of the document's bytes: a UTF-8 byte-order mark, else the first meta element
// within kCharsetSniffBytes that names one ("<meta charset=...>" or the charset= of
// "<meta http-equiv=... content=...>").
ReportCharset SniffReportCharset(std::string_view bytes);

// The document as UTF-8 text by its charset. Bytes that are not valid UTF-8 in a UTF-8
// document become U+FFFD each; a byte-order mark is dropped.
std::string DecodeReport(std::string_view bytes);

// The text with the comment markers "<!--" and "-->" taken out of every style element's
// content. The toolkit's rich text skips a style sheet wrapped in them (browsers do not), so
// the viewer and the printer show the document without them; the file keeps them.
std::string RemoveStyleCommentMarkers(std::string_view html);

// The text the toolkit's rich text lays out, bounded so that its layout takes time linear in
// the document's size whatever the document holds (the file keeps its own text):
// - a run of more than kLayoutWordChars characters without a blank (in text, not in tags,
//   comments, style, script or title) gets a zero-width space after every kLayoutWordChars
//   characters, a place where a line may break; an entity counts as one character and is never
//   split; tags of inline formatting (b, i, span, font, a, sub, sup...) do not end a run;
// - such a run is cut after kLayoutMaxWordChars characters, "…" standing for the rest;
// - elements nest at most kLayoutMaxNesting deep: an opening tag deeper than that is left out
//   with its closing tag (its content stays, in the enclosing element). Elements whose end tag
//   may be left out (p, li, td, tr...) end where the next one of their kind starts.
// Words and numbers of fewer than kLayoutWordChars characters are never touched.
inline constexpr std::size_t kLayoutWordChars = 64;
inline constexpr std::size_t kLayoutMaxWordChars = 4096;
inline constexpr std::size_t kLayoutMaxNesting = 64;
std::string BoundForLayout(std::string_view html);

// The tag at `at` of `html` ("<" there): its lower-case name (its first 16 characters), whether
// it closes, where its name ends and where its ">" is, past quoted attribute values (npos when
// the text ends first). False when the "<" starts no tag (no letter after "<" or "</"). The one
// tag scanner of the report readers.
struct HtmlTagScan {
  std::string name;
  bool closing = false;
  std::size_t nameEnd = 0;
  std::size_t close = std::string_view::npos;
};
bool ScanHtmlTag(std::string_view html, std::size_t at, HtmlTagScan& tag);

// A document read for showing: decoded, without the style comment markers.
struct ReportDocument {
  std::string html;
  ReportCharset charset = ReportCharset::Cp1251;
  std::uint64_t bytes = 0;  // the file's size
};

// Reads the file (a regular file of at most kMaxReportBytes). False with the system's error
// code (FileErrorText) when it cannot be read; kOutOfMemoryCode when it is larger.
[[nodiscard]] bool ReadReportDocument(const std::string& path, ReportDocument& document, int& errorCode);

}  // namespace mv
