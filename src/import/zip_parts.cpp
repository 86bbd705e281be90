#include "import/zip_parts.h"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "import/workbook.h"

namespace mv {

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

bool ZipParts::Read(std::string_view name, const std::function<bool(std::string_view)>& sink,
                    std::string& error) {
  const std::string key(name);
  const zip_int64_t index = m_zip == nullptr ? -1 : zip_name_locate(m_zip, key.c_str(), 0);
  if (index < 0) {
    error = "нет части " + key;
    return false;
  }
  zip_file_t* file = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    error = "часть " + key + " не читается";
    return false;
  }
  std::vector<char> buffer(64 * 1024);
  std::uint64_t part = 0;
  bool ok = true;
  while (ok) {
    const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
    if (n < 0) {
      error = "часть " + key + " повреждена";
      ok = false;
      break;
    }
    if (n == 0) break;
    part += static_cast<std::uint64_t>(n);
    m_total += static_cast<std::uint64_t>(n);
    if (part > WorkbookLimits::kMaxPartBytes) {
      error = "часть " + key + " больше 256 МБ";
      ok = false;
    } else if (m_total > WorkbookLimits::kMaxTotalBytes) {
      error = "части книги вместе больше 1 ГБ";
      ok = false;
    } else if (!sink(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
      ok = false;  // the sink's error is the caller's to report
    }
  }
  zip_fclose(file);
  return ok;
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
