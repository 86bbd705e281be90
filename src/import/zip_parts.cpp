#include "import/zip_parts.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "core/fill_ahead.h"
#include "core/utf8.h"
#include "import/workbook.h"

namespace mv {

struct XmlPart::PlainState {
  bool begun = false;
  bool rootDone = false;
  std::vector<std::string> open;    // the elements open as written, outermost first
  std::vector<std::size_t> starts;  // where each attribute's name and value begin in `names`
  std::string names;
  std::vector<const char*> attributes;
  // The tag being read: its namespace declarations (prefix, name), and its attributes with a
  // prefix (their place in `starts`).
  std::vector<std::pair<std::string_view, std::string_view>> declared;
  std::vector<std::size_t> prefixed;
  std::string expandedNames;
  std::vector<std::size_t> expandedStarts;
  // The namespaces in scope, innermost last: a prefix ("" for the default), its name, and the
  // depth of the element that declared it (1 for the root).
  struct Binding {
    std::string prefix;
    std::string uri;
    std::size_t depth = 0;
  };
  std::vector<Binding> bindings;
  // Prefixed names as the handlers get them, by the name as written and whether it names an
  // element, in slots found by a hash of the name: a few names come again and again, so each
  // is made once while the namespaces in scope stay as they are.
  struct Expanded {
    std::string written;  // "" for a free slot
    bool element = false;
    std::string name;
  };
  std::array<Expanded, 64> expanded;
  void Rebound() {
    for (Expanded& e : expanded) e.written.clear();
  }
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

// The length of the UTF-8 character at `p` (before `end`) that XML text may hold, or 0: a valid
// sequence of two to four bytes, neither U+FFFE nor U+FFFF.
std::size_t XmlUtf8Char(const char* p, const char* end) {
  const Utf8Char c = NextUtf8Char(std::string_view(p, static_cast<std::size_t>(end - p)), 0);
  if (!c.valid || c.size < 2 || c.code == 0xFFFE || c.code == 0xFFFF) return 0;
  return c.size;
}

// Namespace declarations the general parser refuses or treats apart: the reserved prefixes, the
// reserved names (and anything starting like them), and names holding the separator.
bool ReservedNamespace(std::string_view prefix, std::string_view uri) {
  return prefix == "xml" || prefix == "xmlns" || uri.starts_with("http://www.w3.org/XML/1998/namespace") ||
         uri.starts_with("http://www.w3.org/2000/xmlns") || uri.find('|') != std::string_view::npos;
}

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
  // The prefixed name as written whose prefix is `prefix` (the name continues at p after its
  // colon): true with the whole name when its local part is a name not followed by another colon.
  const auto prefixedName = [&](std::string_view prefix, std::string_view& written) {
    ++p;  // the colon
    const std::string_view local = name();
    if (local.empty() || (p < end && *p == ':')) return false;
    written = std::string_view(prefix.data(), prefix.size() + 1 + local.size());
    return true;
  };
  // The name the handlers get for a prefixed name as written: an element's local name, an
  // attribute's "namespace|local". False when its prefix is not declared.
  const auto expand = [&](std::string_view written, bool element, std::string_view& out) {
    PlainState::Expanded& slot =
        state.expanded[(written.size() * 131 + static_cast<unsigned char>(written.front()) * 31 +
                        static_cast<unsigned char>(written.back()) + (element ? 17 : 0)) %
                       state.expanded.size()];
    if (slot.element == element && slot.written == written) {
      out = slot.name;
      return true;
    }
    const std::size_t colon = written.find(':');
    const std::string_view prefix = written.substr(0, colon);
    const std::string_view local = written.substr(colon + 1);
    const auto binding = std::find_if(state.bindings.rbegin(), state.bindings.rend(),
                                      [&](const PlainState::Binding& b) { return b.prefix == prefix; });
    if (binding == state.bindings.rend()) return false;
    slot.written = written;
    slot.element = element;
    slot.name = element ? std::string(local) : binding->uri + '|' + std::string(local);
    out = slot.name;
    return true;
  };
  // Leaving the element at `depth`: its declarations go out of scope.
  const auto leave = [&](std::size_t depth) {
    if (!state.bindings.empty() && state.bindings.back().depth == depth) {
      while (!state.bindings.empty() && state.bindings.back().depth == depth) state.bindings.pop_back();
      state.Rebound();
    }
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
      // (the general parser turns it into a line feed), and only characters XML allows.
      const bool outside = state.open.empty();
      const auto* const stop = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
      const char* const runEnd = stop == nullptr ? end : stop;
      while (p < runEnd) {
        if (outside) {
          if (!Blank(*p)) return PlainResult::NotPlain;
          ++p;
        } else if (static_cast<unsigned char>(*p) >= 0x80) {
          const std::size_t size = XmlUtf8Char(p, runEnd);
          if (size == 0) return PlainResult::NotPlain;
          p += size;
        } else {
          if (!PlainByte(*p) || *p == '&' || *p == '>') return PlainResult::NotPlain;
          ++p;
        }
      }
      if (!outside) Text(std::string_view(construct, static_cast<std::size_t>(p - construct)));
      if (Stopped()) return PlainResult::Failed;
      continue;
    }
    ++p;
    if (p < end && *p == '/') {
      ++p;
      std::string_view closing = name();
      std::string_view closedName = closing;
      if (!closing.empty() && p < end && *p == ':') {
        if (!prefixedName(closing, closing)) return aside();
        // Its prefix was declared when it opened, and its declarations are still in scope.
        if (!expand(closing, true, closedName)) return PlainResult::NotPlain;
      }
      while (p < end && Blank(*p)) ++p;
      if (closing.empty() || p == end || *p != '>' || state.open.empty() || state.open.back() != closing) {
        return aside();
      }
      ++p;
      state.open.pop_back();
      if (state.open.empty()) state.rootDone = true;
      End(closedName);
      leave(state.open.size() + 1);
      if (Stopped()) return PlainResult::Failed;
      continue;
    }
    std::string_view element = name();
    bool elementPrefixed = false;
    if (!element.empty() && p < end && *p == ':') {
      if (!prefixedName(element, element)) return aside();
      elementPrefixed = true;
    }
    if (element.empty() || state.rootDone || p == end) return aside();
    state.names.clear();
    state.starts.clear();
    state.declared.clear();
    state.prefixed.clear();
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
      bool prefixed = false;
      if (!attribute.empty() && p < end && *p == ':') {
        declaration = attribute == "xmlns";
        prefixed = !declaration;
        if (!prefixedName(attribute, attribute)) return aside();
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
        if (static_cast<unsigned char>(*p) >= 0x80) {
          const std::size_t size = XmlUtf8Char(p, end);
          if (size == 0) return PlainResult::NotPlain;
          p += size;
          continue;
        }
        if (*p < 0x20 || *p == 0x7F || *p == '<' || *p == '&') return PlainResult::NotPlain;
        ++p;
      }
      if (p == end) return aside();
      const std::string_view text(value, static_cast<std::size_t>(p - value));
      ++p;
      if (declaration) {
        // Undeclaring a prefix, reserved prefixes and names, and a prefix declared twice are
        // for the general parser.
        const std::string_view prefix = attribute.size() > 6 ? attribute.substr(6) : std::string_view();
        if ((text.empty() && !prefix.empty()) || ReservedNamespace(prefix, text)) return PlainResult::NotPlain;
        for (const auto& [earlier, uri] : state.declared) {
          if (earlier == prefix) return PlainResult::NotPlain;
        }
        state.declared.emplace_back(prefix, text);
        continue;
      }
      // A name given twice is an error the general parser reports.
      for (std::size_t i = 0; i < state.starts.size(); i += 2) {
        if (std::string_view(state.names.data() + state.starts[i]) == attribute) return PlainResult::NotPlain;
      }
      if (prefixed) state.prefixed.push_back(state.starts.size());
      state.starts.push_back(state.names.size());
      state.names.append(attribute);
      state.names.push_back('\0');
      state.starts.push_back(state.names.size());
      state.names.append(text);
      state.names.push_back('\0');
    }
    // The tag's declarations hold for its own name and attributes.
    const std::size_t depth = state.open.size() + 1;
    if (!state.declared.empty()) {
      for (const auto& [prefix, uri] : state.declared) state.bindings.push_back({std::string(prefix), std::string(uri), depth});
      state.Rebound();
    }
    // Prefixed attributes go to the handlers with their namespaces, which may make two of them
    // one name: an error the general parser reports.
    if (!state.prefixed.empty()) {
      state.expandedNames.clear();
      std::vector<std::size_t>& starts = state.expandedStarts;
      starts.assign(state.starts.size(), 0);
      for (std::size_t i = 0; i < state.starts.size(); i += 2) {
        std::string_view attributeName(state.names.data() + state.starts[i]);
        if (std::find(state.prefixed.begin(), state.prefixed.end(), i) != state.prefixed.end() &&
            !expand(attributeName, false, attributeName)) {
          return PlainResult::NotPlain;
        }
        for (std::size_t k = 0; k < i; k += 2) {
          if (std::string_view(state.expandedNames.data() + starts[k]) == attributeName) return PlainResult::NotPlain;
        }
        starts[i] = state.expandedNames.size();
        state.expandedNames.append(attributeName);
        state.expandedNames.push_back('\0');
        starts[i + 1] = state.expandedNames.size();
        state.expandedNames.append(state.names.data() + state.starts[i + 1]);
        state.expandedNames.push_back('\0');
      }
      state.names.swap(state.expandedNames);
      state.starts.swap(starts);
    }
    std::string_view elementName = element;
    if (elementPrefixed && !expand(element, true, elementName)) return PlainResult::NotPlain;
    state.attributes.clear();
    for (std::size_t i = 0; i < state.starts.size(); i += 2) {
      state.attributes.push_back(state.names.data() + state.starts[i]);
      state.attributes.push_back(state.names.data() + state.starts[i + 1]);
    }
    state.attributes.push_back(nullptr);
    state.attributes.push_back(nullptr);
    // The name stays while the handlers run: names are made again only by the next tag.
    Start(elementName, state.attributes.data());
    if (Stopped()) return PlainResult::Failed;
    if (closed) {
      if (state.open.empty()) state.rootDone = true;
      End(elementName);
      leave(depth);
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

XmlPart::PlainResult ReadPartPlain(ZipParts& zip, const std::string& path, XmlPart& part, std::string& error) {
  ZipPartStream stream;
  if (!stream.Open(zip, path, error)) return XmlPart::PlainResult::Failed;
  constexpr std::size_t kPiece = 1 << 20;
  struct Piece {
    std::vector<char> bytes;
    std::size_t size = 0;
  };
  std::array<Piece, 3> pieces;
  std::string inflateError;
  bool inflateFailed = false;
  std::optional<FillAhead> ahead;
  ahead.emplace(
      pieces.size(),
      [&](std::size_t index) {
        Piece& piece = pieces[index];
        piece.bytes.resize(kPiece);
        piece.size = 0;
        bool more = true;
        while (piece.size < kPiece) {
          std::size_t got = 0;
          if (!stream.Next(piece.bytes.data() + piece.size, kPiece - piece.size, got, inflateError)) {
            inflateFailed = true;
            more = false;
            break;
          }
          if (got == 0) {
            more = false;
            break;
          }
          piece.size += got;
        }
        return more;
      },
      zip.ClaimedSize(path) >= (std::uint64_t{256} << 10));

  std::string carried;
  bool plainSoFar = true;
  while (const std::optional<std::size_t> index = ahead->Next()) {
    const Piece& piece = pieces[*index];
    carried.append(piece.bytes.data(), piece.size);
    std::size_t read = 0;
    const XmlPart::PlainResult result = part.ParsePlain(carried, false, read);
    if (result == XmlPart::PlainResult::Failed) {
      error = path + ": " + part.Error();
      return result;
    }
    if (result == XmlPart::PlainResult::NotPlain) {
      plainSoFar = false;
      break;
    }
    carried.erase(0, read);
    // A tag or text running over several pieces is not what the plain parser is for, and
    // looking for its end again with every piece would cost more each time.
    if (carried.size() > 4 * kPiece) {
      plainSoFar = false;
      break;
    }
  }
  // Past the loop's natural end the filling has finished: its failure may be read.
  if (plainSoFar && !inflateFailed) {
    std::size_t read = 0;
    switch (part.ParsePlain(carried, true, read)) {
      case XmlPart::PlainResult::Ok:
        return XmlPart::PlainResult::Ok;
      case XmlPart::PlainResult::Failed:
        error = path + ": " + part.Error();
        return XmlPart::PlainResult::Failed;
      case XmlPart::PlainResult::NotPlain:
      case XmlPart::PlainResult::More:
        break;
    }
  }
  ahead.reset();
  stream.GiveBack();  // the bytes inflated here count once, when the part is read again
  return XmlPart::PlainResult::NotPlain;
}

}  // namespace mv
