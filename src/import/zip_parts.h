#pragma once
// The parts of a zip archive held in memory, inflated under the workbook caps, and an XML
// parser that takes a part chunk by chunk as it inflates (expat, DOCTYPE refused).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct zip;
struct zip_file;
struct XML_ParserStruct;

namespace mv {

class ZipParts;

// One part read piece by piece, under the caps of ZipParts::Read.
class ZipPartStream {
 public:
  ZipPartStream() = default;
  ~ZipPartStream();
  ZipPartStream(const ZipPartStream&) = delete;
  ZipPartStream& operator=(const ZipPartStream&) = delete;

  // `zip` must outlive the stream. False with the reason in `error`.
  bool Open(ZipParts& zip, std::string_view name, std::string& error);
  // Up to `size` more bytes into `buffer`, `got` 0 at the end of the part; false with `error`
  // on a damaged entry or past a cap.
  bool Next(char* buffer, std::size_t size, std::size_t& got, std::string& error);
  // Takes the bytes read so far off the archive's total, for a part that will be read again.
  void GiveBack();

 private:
  ZipParts* m_zip = nullptr;
  zip_file* m_file = nullptr;
  std::string m_name;
  std::uint64_t m_part = 0;
};

class ZipParts {
 public:
  ZipParts() = default;
  ~ZipParts();
  ZipParts(const ZipParts&) = delete;
  ZipParts& operator=(const ZipParts&) = delete;

  // `bytes` must outlive the object. False with the reason in `error`.
  bool Open(std::string_view bytes, std::string& error);
  bool Has(std::string_view name) const;
  // Inflates the part, giving it to `sink` in chunks; stops with an error past the part cap,
  // past the cap of all parts read, when the sink returns false (its own error kept), or on
  // a damaged entry.
  bool Read(std::string_view name, const std::function<bool(std::string_view)>& sink, std::string& error);
  // The inflated size the archive claims for a part (0 when unknown): a hint, never trusted.
  std::uint64_t ClaimedSize(std::string_view name) const;
  // The whole part as a string (the caps apply).
  bool ReadAll(std::string_view name, std::string& out, std::string& error);

 private:
  friend class ZipPartStream;
  zip* m_zip = nullptr;
  std::uint64_t m_total = 0;
};

// Callbacks of one XML part; names come as "namespace|local" (or "local" without a
// namespace); attributes as name/value pairs ending with nullptr.
class XmlPart {
 public:
  XmlPart();
  virtual ~XmlPart();
  XmlPart(const XmlPart&) = delete;
  XmlPart& operator=(const XmlPart&) = delete;

  // Feeds a chunk; `last` ends the document. False with Error() on malformed XML, a DOCTYPE,
  // or a failure the handlers reported through Stop().
  bool Feed(std::string_view chunk, bool last);
  // The whole part at once.
  bool Parse(std::string_view bytes);

  // The whole part at once without the general parser, for plain XML as spreadsheet programs
  // write their sheets and content: UTF-8 (characters beyond ASCII in texts and values only),
  // an optional declaration of UTF-8, names with a declared prefix or none, no references,
  // comments, CDATA, processing instructions or carriage returns inside the root. An attribute
  // comes as the general parser gives it ("namespace|local" with a prefix); an element comes by
  // its local name, which is what the handlers go by. Ok or Failed as Parse would decide;
  // NotPlain as soon as the bytes leave that form (reserved prefixes and namespaces among them):
  // the handlers may then have seen what came before, so the part is read again by a fresh
  // parser through Parse.
  enum class PlainResult : std::uint8_t { Ok, Failed, NotPlain, More };
  PlainResult ParsePlain(std::string_view bytes);
  // The same over a part given in pieces: with `last` false, `bytes` are the part's bytes from
  // where the call before stopped, and More says how many were `read` (whole tags up to the last
  // '>'); the call after gives the rest from there with the bytes that followed.
  PlainResult ParsePlain(std::string_view bytes, bool last, std::size_t& read);
  const std::string& Error() const { return m_error; }

 protected:
  virtual void Start(std::string_view name, const char** attributes) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Text(std::string_view) {}
  // Stops the parse with a reason.
  void Stop(std::string reason);
  bool Stopped() const { return !m_error.empty(); }

  // The local part of a name ("x|sheet" -> "sheet").
  static std::string_view Local(std::string_view name);
  // The value of the attribute whose local name is `local` (and whose namespace contains
  // `ns`, when given); nullptr when missing.
  static const char* Attribute(const char** attributes, std::string_view local, std::string_view ns = {});

 private:
  static void OnStart(void* self, const char* name, const char** attributes);
  static void OnEnd(void* self, const char* name);
  static void OnText(void* self, const char* text, int length);
  static void OnDoctype(void* self, const char*, const char*, const char*, int);
  static void OnEntity(void* self, const char*, int, const char*, int, const char*, const char*, const char*,
                       const char*);
  struct PlainState;
  XML_ParserStruct* m_parser;
  std::string m_error;
  std::unique_ptr<PlainState> m_plain;
};

// Reads part `path` by the plain parser of `part` (XmlPart::ParsePlain) as it inflates a megabyte
// at a time, on a second thread when the part is large, carrying on only the bytes of a tag cut
// by the end of a piece; the part's XML is never held whole. Ok, or Failed with `error`
// ("PATH: reason", or why the part cannot be opened), as the plain parser
// decides; NotPlain at the first byte or construct the plain parser does not take and when the
// part cannot be inflated: the handlers may have seen the part's beginning, and the bytes
// inflated are taken off the archive's total, so the caller reads the part again from a fresh
// start with the general parser and every byte counts once.
XmlPart::PlainResult ReadPartPlain(ZipParts& zip, const std::string& path, XmlPart& part, std::string& error);

}  // namespace mv
