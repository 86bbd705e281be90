/*
 * Turns texts into HTML fragments and collects a report page as a list of lines, which it then
 * writes as a Windows-1251 file. HtmlText walks the UTF-8 input one character at a time and keeps
 * the last character it kept, which decides how line breaks and blanks come out. The other free
 * functions wrap their content unchanged and escape only attribute values. THTMLList appends lines
 * in call order, so BeginDocument comes first and EndDocument last. Text joins the lines with CR
 * LF, Bytes converts that text, and SaveToFile writes the result atomically and reports any
 * failure.
 */
#include "reports/html_list.h"

#include <algorithm>

#include "core/cp1251.h"
#include "core/file_error.h"
#include "core/file_routines.h"
#include "core/messages.h"
#include "core/utf8.h"

namespace mv {
namespace {

constexpr char32_t kNumeroSign = 0x2116;
constexpr char32_t kReplacementChar = 0xFFFD;
// The unassigned byte of Windows-1251; the codec keeps it for round trips, a page must not.
constexpr char kUnassignedByte = static_cast<char>(0x98);

// Every byte of value 32 or below counts. UTF-8 lead and continuation bytes are all 0x80 or above,
// so trimming never splits a multibyte character.
bool IsLowOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view TrimLowEnd(std::string_view text) {
  while (!text.empty() && IsLowOrBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimLow(std::string_view text) {
  while (!text.empty() && IsLowOrBlank(text.front())) text.remove_prefix(1);
  return TrimLowEnd(text);
}

// TAB, CR and LF survive this test because the switch handles them. Other C0 codes, DEL and
// 0x80..0x9F are dropped.
bool IsDroppedControl(char32_t code) {
  return (code < 0x20 && code != '\t' && code != '\r' && code != '\n') || (code >= 0x7F && code <= 0x9F);
}

// Writes the decimal code point, so omega (937) becomes "&#937;".
void AppendReference(std::string& out, char32_t code) {
  out += "&#";
  out += std::to_string(static_cast<std::uint32_t>(code));
  out += ';';
}

}  // namespace

std::string HtmlText(std::string_view text, bool nbspIfEmpty) {
  if (text.empty()) return nbspIfEmpty ? "&nbsp;" : "";
  std::string out;
  // The extra eighth leaves room for the escapes without a reallocation.
  out.reserve(text.size() + text.size() / 8);
  // Because this starts as a blank, a leading blank comes out as "&nbsp;".
  char32_t previous = ' ';
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Char ch = NextUtf8Char(text, pos);
    // The view is taken before pos moves on, so it holds this character's own bytes for the copy
    // in the default case.
    const std::string_view bytes = text.substr(pos, ch.size);
    pos += ch.size;
    // The replacement becomes the previous character, so a blank right after an invalid sequence
    // is a plain space.
    if (!ch.valid) {
      AppendReference(out, kReplacementChar);
      previous = kReplacementChar;
      continue;
    }
    // TAB is turned into a blank before the control check, so it is kept and counts as a blank for
    // the character after it.
    char32_t code = ch.code == '\t' ? U' ' : ch.code;
    // The continue skips the update of previous, so a dropped control is invisible to the blank
    // rule: " \x01 " gives "&nbsp;&nbsp;".
    if (IsDroppedControl(code)) continue;
    switch (code) {
      case '\r': out += "<br>"; break;
      case '\n':
        // CR then LF gives one "<br>", while a lone LF or LF LF gives one per LF.
        if (previous != '\r') out += "<br>";
        break;
      // Every blank after a blank is "&nbsp;", so "a   b" becomes "a &nbsp;&nbsp;b".
      case ' ': out += previous == ' ' ? "&nbsp;" : " "; break;
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case kNumeroSign: AppendReference(out, code); break;
      default:
        // ASCII and any character FitsCp1251 accepts are copied as raw bytes. Anything else
        // becomes a reference, so Bytes never turns it into '?'.
        if (code < 0x80 || FitsCp1251(bytes)) {
          out += bytes;
        } else {
          AppendReference(out, code);
        }
    }
    previous = code;
  }
  return out;
}

std::string HtmlAttributeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string HtmlElement(std::string_view tag, std::string_view attributes, std::string_view content) {
  std::string out;
  out.reserve(2 * tag.size() + attributes.size() + content.size() + 6);
  out += '<';
  out += tag;
  if (!attributes.empty()) {
    out += ' ';
    out += attributes;
  }
  out += '>';
  out += content;
  out += "</";
  out += tag;
  out += '>';
  return out;
}

std::string HtmlLink(std::string_view url, std::string_view content) {
  // The url is escaped, so a quote inside it cannot end the href value early.
  return HtmlElement("a", "href=\"" + HtmlAttributeValue(url) + "\"", content);
}

std::string HtmlImage(std::string_view source, std::string_view width, std::string_view height,
                      std::string_view margin) {
  std::string out = "<img border=\"0\" src=\"" + HtmlAttributeValue(source) + "\"";
  if (!width.empty()) out += " width=\"" + HtmlAttributeValue(width) + "\"";
  if (!height.empty()) out += " height=\"" + HtmlAttributeValue(height) + "\"";
  if (!margin.empty()) out += " style=\"margin:" + HtmlAttributeValue(margin) + "\"";
  out += '>';
  return out;
}

std::string HtmlImagePx(std::string_view source, std::uint16_t width, std::uint16_t height) {
  // Zero maps to an empty string, which makes HtmlImage leave the attribute out; 640 becomes
  // "640px".
  const auto px = [](std::uint16_t n) { return n == 0 ? std::string() : std::to_string(n) + "px"; };
  return HtmlImage(source, px(width), px(height));
}

std::string HtmlBold(std::string_view text, bool bold) {
  if (!bold) return std::string(text);
  return "<b>" + std::string(text) + "</b>";
}

std::string HtmlOverline(std::string_view text) {
  return "<span style=\"text-decoration: overline\">" + std::string(text) + "</span>";
}

void THTMLList::BeginDocument(std::string_view title, bool closeHead) {
  m_lines.emplace_back("<!DOCTYPE html>");
  m_lines.emplace_back("<html>");
  m_lines.emplace_back("<head>");
  m_lines.emplace_back("<meta charset=\"windows-1251\">");
  // Both texts are escaped with nbspIfEmpty false, so an empty title gives an empty title element
  // rather than "&nbsp;".
  m_lines.push_back("<meta name=\"GENERATOR\" content=\"" + HtmlText(kReportGenerator, false) + "\">");
  m_lines.push_back("<title>" + HtmlText(title, false) + "</title>");
  if (closeHead) EndHead();
}

void THTMLList::EndHead() {
  m_lines.emplace_back("</head>");
  m_lines.emplace_back("<body>");
}

void THTMLList::AddLine(std::string_view text) { m_lines.emplace_back(TrimLowEnd(text)); }

void THTMLList::AddElement(std::string_view tag, std::string_view attributes, std::string_view content) {
  m_lines.push_back(HtmlElement(tag, attributes, content));
}

void THTMLList::AddParagraph(std::string_view attributes, std::string_view content) {
  AddElement("p", attributes, content);
}

void THTMLList::AddCenteredParagraph(std::string_view content) { AddElement("p", "align=\"center\"", content); }

void THTMLList::AddCell(std::string_view attributes, std::string_view content) {
  // Trimming also removes the trailing blank that the centered-cell helpers leave when
  // extraAttributes is empty.
  const std::string_view trimmed = TrimLow(attributes);
  std::string line = "    <td";
  if (!trimmed.empty()) {
    line += ' ';
    line += trimmed;
  }
  line += '>';
  // Content made only of blanks or controls is replaced as a whole; otherwise it is copied
  // unescaped.
  if (TrimLow(content).empty()) {
    line += "&nbsp;";
  } else {
    line += content;
  }
  line += "</td>";
  m_lines.push_back(std::move(line));
}

void THTMLList::AddBoldCell(std::string_view attributes, std::string_view text) {
  AddCell(attributes, "<b>" + HtmlText(text, true) + "</b>");
}

void THTMLList::AddBoldCenteredCell(std::string_view text, std::string_view extraAttributes) {
  AddCell("align=\"center\" " + std::string(extraAttributes), "<b>" + HtmlText(text, true) + "</b>");
}

void THTMLList::AddCenteredCell(std::string_view content, std::string_view extraAttributes) {
  AddCell("align=\"center\" " + std::string(extraAttributes), content);
}

void THTMLList::BeginFactTable() {
  AddLine("<table class=\"text\" border=\"0\" width=\"100%\">");
  AddLine(" <colgroup>");
  AddLine("   <col width=\"180px\" style=\"font-weight:bold\">");
  AddLine("   <col >");
  AddLine(" </colgroup>");
  AddLine(" <tbody style=\"vertical-align:top\">");
}

void THTMLList::AddFactRow(std::string_view label, std::string_view value) {
  // Only a truly empty value skips the row. A value of blanks still gets a row, since HtmlText
  // gives "&nbsp;" for it.
  if (value.empty()) return;
  AddLine(" <tr>");
  AddCell("", HtmlText(label));
  AddCell("", HtmlText(value));
  AddLine(" </tr>");
}

void THTMLList::EndFactTable() {
  AddLine(" </tbody>");
  AddLine("</table>");
}

void THTMLList::EndDocument() {
  m_lines.emplace_back("</body>");
  m_lines.emplace_back("</html>");
}

std::string THTMLList::Text() const {
  std::size_t size = 0;
  // The 2 counts the CR LF after each line, so the text is reserved once.
  for (const std::string& line : m_lines) size += line.size() + 2;
  std::string out;
  out.reserve(size);
  for (const std::string& line : m_lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

std::string THTMLList::Bytes() const {
  std::string bytes = Utf8ToCp1251(Text());
  // Swaps byte 0x98 for '?' after the conversion, so the written page never holds the unassigned
  // byte.
  std::replace(bytes.begin(), bytes.end(), kUnassignedByte, '?');
  return bytes;
}

bool THTMLList::SaveToFile(const std::string& fileName) const {
  int code = 0;
  // On failure code holds the system error that FitsErrorText turns into words. The lines are
  // kept, so the caller can save again.
  if (WriteFileAtomically(fileName, Bytes(), code)) return true;
  ShowError("Сбой при записи в файл\r\n" + fileName + "\r\n\r\n(" + FileErrorText(code) + ")", 0,
            "SaveStringsToFile");
  return false;
}

}  // namespace mv
