#include "import/zip_parts.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "import/workbook.h"

namespace mv {

struct XmlPart::PlainState {
  bool begun = false;
  bool rootDone = false;
  std::vector<std::string> open;    // the elements open, outermost first
  std::vector<std::size_t> starts;  // where each attribute's name and value begin in `names`
  std::vector<bool> declarations;   // which attributes declare a namespace
  std::string names;
  std::vector<const char*> attributes;
};

ZipParts::~ZipParts() {
  if (m_zip != nullptr) zip_discard(m_zip);
}

bool ZipParts::Open(std::string_view bytes, std::string& error) {
  zip_error_t ze;
  zip_error_init(&ze);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
  if (source == nullptr) {
    error = "не удалось открыть архив";
    zip_error_fini(&ze);
    return false;
  }
  m_zip = zip_open_from_source(source, ZIP_RDONLY, &ze);
  if (m_zip == nullptr) {
    zip_source_free(source);
    error = "файл не является архивом книги";
    zip_error_fini(&ze);
    return false;
  }
  zip_error_fini(&ze);
  const zip_int64_t entries = zip_get_num_entries(m_zip, 0);
  if (entries < 0 || static_cast<std::uint64_t>(entries) > WorkbookLimits::kMaxEntries) {
    error = "в архиве больше " + std::to_string(WorkbookLimits::kMaxEntries) + " элементов";
    return false;
  }
  return true;
}

bool ZipParts::Has(std::string_view name) const {
  return m_zip != nullptr && zip_name_locate(m_zip, std::string(name).c_str(), 0) >= 0;
}

ZipPartStream::~ZipPartStream() {
  if (m_file != nullptr) zip_fclose(m_file);
}

bool ZipPartStream::Open(ZipParts& zip, std::string_view name, std::string& error) {
  m_zip = &zip;
  m_name = std::string(name);
  const zip_int64_t index = zip.m_zip == nullptr ? -1 : zip_name_locate(zip.m_zip, m_name.c_str(), 0);
  if (index < 0) {
    error = "нет части " + m_name;
    return false;
  }
  m_file = zip_fopen_index(zip.m_zip, static_cast<zip_uint64_t>(index), 0);
  if (m_file == nullptr) {
    error = "часть " + m_name + " не читается";
    return false;
  }
  return true;
}

bool ZipPartStream::Next(char* buffer, std::size_t size, std::size_t& got, std::string& error) {
  got = 0;
  if (m_file == nullptr) return false;
  const zip_int64_t n = zip_fread(m_file, buffer, size);
  if (n < 0) {
    error = "часть " + m_name + " повреждена";
    return false;
  }
  m_part += static_cast<std::uint64_t>(n);
  m_zip->m_total += static_cast<std::uint64_t>(n);
  if (m_part > WorkbookLimits::kMaxPartBytes) {
    error = "часть " + m_name + " больше 256 МБ";
    return false;
  }
  if (m_zip->m_total > WorkbookLimits::kMaxTotalBytes) {
    error = "части книги вместе больше 1 ГБ";
    return false;
  }
  got = static_cast<std::size_t>(n);
  return true;
}

void ZipPartStream::GiveBack() {
  if (m_zip != nullptr) m_zip->m_total -= std::min(m_zip->m_total, m_part);
  m_part = 0;
}

bool ZipParts::Read(std::string_view name, const std::function<bool(std::string_view)>& sink,
                    std::string& error) {
  ZipPartStream stream;
  if (!stream.Open(*this, name, error)) return false;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    std::size_t n = 0;
    if (!stream.Next(buffer.data(), buffer.size(), n, error)) return false;
    if (n == 0) return true;
    if (!sink(std::string_view(buffer.data(), n))) return false;  // the sink's error is the caller's to report
  }
}

std::uint64_t ZipParts::ClaimedSize(std::string_view name) const {
  zip_stat_t stat;
  zip_stat_init(&stat);
  const std::string key(name);
  if (m_zip == nullptr || zip_stat(m_zip, key.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return 0;
  return stat.size;
}

bool ZipParts::ReadAll(std::string_view name, std::string& out, std::string& error) {
  out.clear();
  return Read(
      name,
      [&out](std::string_view chunk) {
        out.append(chunk);
        return true;
      },
      error);
}

XmlPart::XmlPart() : m_parser(XML_ParserCreateNS(nullptr, '|')) {
  XML_SetUserData(m_parser, this);
  XML_SetElementHandler(m_parser, &XmlPart::OnStart, &XmlPart::OnEnd);
  XML_SetCharacterDataHandler(m_parser, &XmlPart::OnText);
  XML_SetStartDoctypeDeclHandler(m_parser, &XmlPart::OnDoctype);
  XML_SetEntityDeclHandler(m_parser, &XmlPart::OnEntity);
}

XmlPart::~XmlPart() { XML_ParserFree(m_parser); }

void XmlPart::Stop(std::string reason) {
  if (m_error.empty()) m_error = std::move(reason);
  XML_StopParser(m_parser, XML_FALSE);
}

bool XmlPart::Feed(std::string_view chunk, bool last) {
  if (!m_error.empty()) return false;
  // Expat takes an int length: large chunks go in pieces.
  constexpr std::size_t kPiece = 1 << 20;
  do {
    const std::size_t n = std::min(chunk.size(), kPiece);
    const bool final = last && n == chunk.size();
    if (XML_Parse(m_parser, chunk.data(), static_cast<int>(n), final ? 1 : 0) != XML_STATUS_OK) {
      if (m_error.empty()) {
        m_error = std::string("ошибка XML в строке ") + std::to_string(XML_GetCurrentLineNumber(m_parser)) + ": " +
                  XML_ErrorString(XML_GetErrorCode(m_parser));
      }
      return false;
    }
    chunk.remove_prefix(n);
  } while (!chunk.empty());
  return m_error.empty();
}

bool XmlPart::Parse(std::string_view bytes) { return Feed(bytes, true); }

namespace {

bool NameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool NameChar(char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// A byte that plain text and attribute values may hold: printable ASCII, tab and line feed.
bool PlainByte(char c) { return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n'; }

}  // namespace

XmlPart::PlainResult XmlPart::ParsePlain(std::string_view bytes) {
  std::size_t read = 0;
  return ParsePlain(bytes, true, read);
}

XmlPart::PlainResult XmlPart::ParsePlain(std::string_view bytes, bool last, std::size_t& read) {
  read = 0;
  if (!m_error.empty()) return PlainResult::Failed;
  if (!m_plain) m_plain = std::make_unique<PlainState>();
  PlainState& state = *m_plain;
  const char* const first = bytes.data();
  const char* p = first;
  const char* end = p + bytes.size();
  if (!last) {
    // Whole tags only: the text after the last '>' waits for the bytes that follow.
    const std::size_t close = bytes.rfind('>');
    if (close == std::string_view::npos || (!state.begun && close < 64)) return PlainResult::More;
    end = first + close + 1;
  }
  const auto rest = [&] { return std::string_view(p, static_cast<std::size_t>(end - p)); };
  if (!state.begun) {
    state.begun = true;
    if (rest().starts_with("\xEF\xBB\xBF")) p += 3;
    // Only the declarations spreadsheet programs write; any other goes to the general parser.
    for (const std::string_view declaration :
         {std::string_view(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"),
          std::string_view(R"(<?xml version="1.0" encoding="UTF-8"?>)"),
          std::string_view(R"(<?xml version="1.0"?>)")}) {
      if (rest().starts_with(declaration)) {
        p += declaration.size();
        break;
      }
    }
  }
  const auto name = [&]() -> std::string_view {
    const char* const begin = p;
    if (p == end || !NameStart(*p)) return {};
    while (p < end && NameChar(*p)) ++p;
    return std::string_view(begin, static_cast<std::size_t>(p - begin));
  };
  // A tag cut by the end of the bytes given (a '>' inside its values) waits for the rest.
  const char* construct = p;
  const auto aside = [&] {
    if (!last && p >= end) {
      read = static_cast<std::size_t>(construct - first);
      return PlainResult::More;
    }
    return PlainResult::NotPlain;
  };
  while (p < end) {
    construct = p;
    if (*p != '<') {
      // Outside the root only blanks; inside no references, no "]]>" and no carriage return
      // (the general parser turns it into a line feed).
      const bool outside = state.open.empty();
      const auto* const stop = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
      const char* const runEnd = stop == nullptr ? end : stop;
      for (; p < runEnd; ++p) {
        if (outside ? !Blank(*p) : (!PlainByte(*p) || *p == '&' || *p == '>')) return PlainResult::NotPlain;
      }
      if (!outside) Text(std::string_view(construct, static_cast<std::size_t>(p - construct)));
      if (Stopped()) return PlainResult::Failed;
      continue;
    }
    ++p;
    if (p < end && *p == '/') {
      ++p;
      const std::string_view closing = name();
      while (p < end && Blank(*p)) ++p;
      if (closing.empty() || p == end || *p != '>' || state.open.empty() || state.open.back() != closing) {
        return aside();
      }
      ++p;
      state.open.pop_back();
      if (state.open.empty()) state.rootDone = true;
      End(closing);
      if (Stopped()) return PlainResult::Failed;
      continue;
    }
    const std::string_view element = name();
    if (element.empty() || state.rootDone || p == end || *p == ':') return aside();
    state.names.clear();
    state.starts.clear();
    state.declarations.clear();
    bool closed = false;
    for (;;) {
      const char* const before = p;
      while (p < end && Blank(*p)) ++p;
      if (p == end) return aside();
      if (*p == '>') {
        ++p;
        break;
      }
      if (*p == '/') {
        if (++p == end || *p != '>') return aside();
        ++p;
        closed = true;
        break;
      }
      if (p == before) return aside();  // attributes are set apart by blanks
      std::string_view attribute = name();
      bool declaration = attribute == "xmlns";
      if (!attribute.empty() && p < end && *p == ':') {
        if (attribute != "xmlns") return aside();
        ++p;
        attribute = name();
        if (attribute.empty() || (p < end && *p == ':')) return aside();
        declaration = true;
        attribute = std::string_view(attribute.data() - 6, attribute.size() + 6);
      }
      if (attribute.empty()) return aside();
      while (p < end && Blank(*p)) ++p;
      if (p == end || *p != '=') return aside();
      ++p;
      while (p < end && Blank(*p)) ++p;
      if (p == end || (*p != '"' && *p != '\'')) return aside();
      const char quote = *p++;
      const char* const value = p;
      while (p < end && *p != quote) {
        // Blanks other than spaces are normalised in values, references expanded: not plain.
        if (*p < 0x20 || *p >= 0x7F || *p == '<' || *p == '&') return PlainResult::NotPlain;
        ++p;
      }
      if (p == end) return aside();
      const std::string_view text(value, static_cast<std::size_t>(p - value));
      ++p;
      // Reserved prefixes and names, and undeclaring a prefix, are for the general parser.
      if (declaration && (attribute.substr(0, 9) == "xmlns:xml" || text.find("www.w3.org") != std::string_view::npos ||
                          (text.empty() && attribute != "xmlns"))) {
        return PlainResult::NotPlain;
      }
      // A name given twice is an error the general parser reports.
      for (std::size_t i = 0; i < state.starts.size(); i += 2) {
        if (std::string_view(state.names.data() + state.starts[i]) == attribute) return PlainResult::NotPlain;
      }
      state.starts.push_back(state.names.size());
      state.names.append(attribute);
      state.names.push_back('\0');
      state.starts.push_back(state.names.size());
      state.names.append(text);
      state.names.push_back('\0');
      state.declarations.push_back(declaration);
    }
    // Namespace declarations are not attributes to the handlers.
    state.attributes.clear();
    for (std::size_t i = 0; i < state.starts.size(); i += 2) {
      if (state.declarations[i / 2]) continue;
      state.attributes.push_back(state.names.data() + state.starts[i]);
      state.attributes.push_back(state.names.data() + state.starts[i + 1]);
    }
    state.attributes.push_back(nullptr);
    state.attributes.push_back(nullptr);
    Start(element, state.attributes.data());
    if (Stopped()) return PlainResult::Failed;
    if (closed) {
      if (state.open.empty()) state.rootDone = true;
      End(element);
      if (Stopped()) return PlainResult::Failed;
    } else {
      state.open.emplace_back(element);
    }
  }
  if (!last) {
    read = static_cast<std::size_t>(end - first);
    return PlainResult::More;
  }
  if (!state.rootDone || !state.open.empty()) return PlainResult::NotPlain;
  return PlainResult::Ok;
}

std::string_view XmlPart::Local(std::string_view name) {
  const std::size_t bar = name.rfind('|');
  return bar == std::string_view::npos ? name : name.substr(bar + 1);
}

const char* XmlPart::Attribute(const char** attributes, std::string_view local, std::string_view ns) {
  for (const char** a = attributes; a[0] != nullptr && a[1] != nullptr; a += 2) {
    const std::string_view name(a[0]);
    if (Local(name) != local) continue;
    if (ns.empty()) return a[1];
    const std::size_t bar = name.rfind('|');
    if (bar != std::string_view::npos && name.substr(0, bar).find(ns) != std::string_view::npos) return a[1];
  }
  return nullptr;
}

void XmlPart::OnStart(void* self, const char* name, const char** attributes) {
  auto* p = static_cast<XmlPart*>(self);
  if (p->m_error.empty()) p->Start(name, attributes);
}

void XmlPart::OnEnd(void* self, const char* name) {
  auto* p = static_cast<XmlPart*>(self);
  if (p->m_error.empty()) p->End(name);
}

void XmlPart::OnText(void* self, const char* text, int length) {
  auto* p = static_cast<XmlPart*>(self);
  if (p->m_error.empty() && length > 0) p->Text(std::string_view(text, static_cast<std::size_t>(length)));
}

void XmlPart::OnDoctype(void* self, const char*, const char*, const char*, int) {
  static_cast<XmlPart*>(self)->Stop("объявление DOCTYPE не допускается");
}

void XmlPart::OnEntity(void* self, const char*, int, const char*, int, const char*, const char*, const char*,
                       const char*) {
  static_cast<XmlPart*>(self)->Stop("объявление сущностей не допускается");
}

}  // namespace mv
