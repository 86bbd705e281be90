#include "spc/mef_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "core/cp1251.h"
#include "core/text.h"
#include "core/utf8.h"

namespace mv {
namespace {

constexpr std::array<std::string_view, 13> kWords = {
    "",
    "MORVALEN EXCHANGE FORMAT",
    "VERSION",
    "CODEPAGE",
    "CREATE DATASET",
    "USE CURRENT DATASET",
    "CREATE PARAMETER",
    "USE PARAMETER",
    "CREATE BLOCK",
    "USE BLOCK",
    "ADD SAMPLE",
    "ADD POINT",
    "END",
};

bool IsBlank(char c) { return c == ' '; }

static_assert(std::endian::native == std::endian::little, "the words below are read lowest byte first");
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// The high bit of each byte of `word` that is zero; bits above the first one may be set too.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) { return (word - kOnes) & ~word & kHighs; }

// What a byte means inside a word: it ends the word, or it may change in upper case (a
// lower-case Latin letter, or a byte of a character of another alphabet).
constexpr std::uint8_t kEndsWord = 1;
constexpr std::uint8_t kMayChange = 2;
constexpr std::array<std::uint8_t, 256> kByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  table[' '] = kEndsWord;
  table['='] = kEndsWord;
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = kMayChange;
  for (int c = 0x80; c <= 0xFF; ++c) table[static_cast<std::size_t>(c)] = kMayChange;
  return table;
}();

struct TokenView {
  MefToken::Kind kind = MefToken::Kind::Word;
  std::string_view text;
};

// A word in upper case (Cyrillic included): in place when it has no lower-case letter, which
// is the common case of keys and numbers; a copy in the storage otherwise.
std::string_view UpperWord(std::string_view word, bool mayChange, MefStorage& storage) {
  if (!mayChange) return word;
  for (const char c : word) {
    if ((static_cast<unsigned char>(c) & 0x80) != 0) {
      const std::string upper = UpperCase(word);
      return upper == word ? word : storage.Keep(upper);
    }
  }
  const std::string_view kept = storage.Keep(word);
  char* out = const_cast<char*>(kept.data());  // the storage's own copy
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  return kept;
}

bool TakesPositional(MefCommandKind kind) {
  switch (kind) {
    case MefCommandKind::Version:
    case MefCommandKind::Codepage:
    case MefCommandKind::CreateParameter:
    case MefCommandKind::UseParameter:
    case MefCommandKind::CreateBlock:
    case MefCommandKind::UseBlock:
      return true;
    default:
      return false;
  }
}

// Tabs to blanks with stops every 8 characters (at least one blank each).
void ExpandTabs(std::string_view line, std::string& out) {
  out.clear();
  out.reserve(line.size() + 16);
  std::size_t column = 0;
  for (const char c : line) {
    if (c == '\t') {
      const std::size_t blanks = 8 - column % 8;
      out.append(blanks, ' ');
      column += blanks;
      continue;
    }
    out.push_back(c);
    // A UTF-8 continuation byte belongs to the character before it.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++column;
  }
}

// The line without its comment: from the first ";" outside double quotes on. Searched from
// quote to quote; the next ";" is looked for again only once a quoted text has passed it, so a
// long line of many quotes is still read once.
std::string_view DropComment(std::string_view line) {
  std::size_t semicolon = line.find(';');
  std::size_t pos = 0;
  while (semicolon != std::string_view::npos) {
    const std::size_t open = line.find('"', pos);
    if (open > semicolon) return line.substr(0, semicolon);
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) break;  // quoted to the end
    pos = close + 1;
    if (semicolon < pos) semicolon = line.find(';', pos);
  }
  return line;
}

// The first n characters of a text.
std::string_view FirstChars(std::string_view utf8, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < n && pos < utf8.size(); ++count) pos += NextUtf8Char(utf8, pos).size;
  return utf8.substr(0, pos);
}

// The text of a command's words, matched against the table in its order.
MefCommandKind MatchCommand(const std::vector<TokenView>& tokens, std::size_t& used) {
  for (std::size_t k = 1; k < kWords.size(); ++k) {
    std::string_view words = kWords[k];
    std::size_t t = 0;
    bool match = true;
    while (!words.empty()) {
      const std::size_t blank = words.find(' ');
      const std::string_view word = words.substr(0, blank);
      if (t >= tokens.size() || tokens[t].kind == MefToken::Kind::Equals || tokens[t].text != word) {
        match = false;
        break;
      }
      ++t;
      words = blank == std::string_view::npos ? std::string_view{} : words.substr(blank + 1);
    }
    if (match) {
      used = t;
      return static_cast<MefCommandKind>(k);
    }
  }
  used = 0;
  return MefCommandKind::Unknown;
}

// A token put at the end, its fields written one by one: a whole token built aside and copied
// would be read back as one piece right after its halves were written, which stalls.
void AddToken(std::vector<TokenView>& tokens, MefToken::Kind kind, std::string_view text) {
  TokenView& token = tokens.emplace_back();
  token.kind = kind;
  token.text = text;
}

void TokenizeInto(std::string_view text, std::vector<TokenView>& tokens, MefStorage& storage) {
  tokens.clear();
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (IsBlank(c)) {
      ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      const std::size_t close = text.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? n : close;
      AddToken(tokens, MefToken::Kind::Quoted, text.substr(i + 1, end - i - 1));
      i = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    if (c == '=') {
      AddToken(tokens, MefToken::Kind::Equals, text.substr(i, 1));
      ++i;
      continue;
    }
    std::size_t end = i;
    std::uint8_t classes = 0;
    bool stopped = false;
    // Eight bytes at a time while eight are left: most words end within the first eight.
    for (; end + 8 <= n; end += 8) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + end, 8);
      const std::uint64_t stops = ZeroBytes(word ^ (kOnes * ' ')) | ZeroBytes(word ^ (kOnes * '='));
      // The bytes before the first stop.
      const std::uint64_t before = stops == 0 ? ~std::uint64_t{0} : (stops & (0 - stops)) - 1;
      const std::uint64_t low = word & (kOnes * 0x7F);
      const std::uint64_t lower = (low + kOnes * (0x80 - 'a')) & ~(low + kOnes * (0x80 - 'z' - 1));
      if (((word | lower) & kHighs & before) != 0) classes = kMayChange;
      if (stops != 0) {
        end += static_cast<std::size_t>(std::countr_zero(stops)) / 8;
        stopped = true;
        break;
      }
    }
    for (; !stopped && end < n; ++end) {
      const std::uint8_t cls = kByteClass[static_cast<unsigned char>(text[end])];
      if ((cls & kEndsWord) != 0) break;
      classes |= cls;
    }
    AddToken(tokens, MefToken::Kind::Word, UpperWord(text.substr(i, end - i), classes != 0, storage));
    i = end;
  }
}

// The tokens of the command being interpreted: one vector for every command of a file, so the
// many short commands of a large file do not each allocate their own.
void Interpret(MefCommandView& command, std::vector<TokenView>& tokens, MefStorage& storage) {
  TokenizeInto(command.text, tokens, storage);
  std::size_t t = 0;
  command.kind = MatchCommand(tokens, t);
  if (command.kind == MefCommandKind::Unknown) return;
  const auto skipEquals = [&] {
    while (t < tokens.size() && tokens[t].kind == MefToken::Kind::Equals) ++t;
  };
  if (TakesPositional(command.kind)) {
    skipEquals();
    if (t < tokens.size()) command.positional = tokens[t++].text;
  }
  const std::size_t capacity =
      command.kind == MefCommandKind::AddPoint ? kMefMaxPointValues : kMefMaxPairs;
  MefPairView* const pairs = storage.PairRoom(capacity);
  std::size_t count = 0;
  for (;;) {
    skipEquals();
    if (t >= tokens.size()) break;
    const std::size_t key = t++;
    skipEquals();
    if (t >= tokens.size()) break;  // a key without a value is ignored
    if (count == capacity) {
      command.error = kMefTooManyValues;
      return;
    }
    std::string_view keyText = tokens[key].text;
    if (keyText.size() > kMefKeyMax) keyText = FirstChars(keyText, kMefKeyMax);
    ::new (static_cast<void*>(pairs + count++)) MefPairView{keyText, tokens[t++].text};
  }
  storage.TakePairs(count);
  command.pairs = std::span<const MefPairView>(pairs, count);
}

}  // namespace

std::string_view MefCommandWords(MefCommandKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  return k < kWords.size() ? kWords[k] : std::string_view{};
}

std::string_view MefStorage::SetText(std::string text) {
  m_text = std::make_unique<std::string>(std::move(text));
  return *m_text;
}

std::string_view MefStorage::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > m_left) {
    const std::size_t size = std::max(text.size(), kChunk);
    m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
    m_free = m_chunks.back().get();
    m_left = size;
  }
  std::copy(text.begin(), text.end(), m_free);
  const std::string_view kept(m_free, text.size());
  m_free += text.size();
  m_left -= text.size();
  return kept;
}

MefPairView* MefStorage::PairRoom(std::size_t n) {
  if (n > m_pairsLeft) {
    const std::size_t size = std::max(n, kPairChunk);
    m_pairChunks.push_back(std::make_unique_for_overwrite<std::byte[]>(size * sizeof(MefPairView)));
    m_pairFree = reinterpret_cast<MefPairView*>(m_pairChunks.back().get());
    m_pairsLeft = size;
  }
  return m_pairFree;
}

void MefStorage::TakePairs(std::size_t count) {
  m_pairFree += count;
  m_pairsLeft -= count;
}

std::vector<std::string_view> SplitMefLineViews(std::string_view bytes, MefStorage& storage) {
  const std::string_view text = storage.SetText(
      bytes.substr(0, 3) == "\xEF\xBB\xBF" ? std::string(bytes.substr(3)) : Cp1251ToUtf8(bytes));
  std::vector<std::string_view> lines;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The next CR and the next LF, each searched for again only once passed.
  const auto next = [end](const char* from, char c) {
    const void* found = from < end ? std::memchr(from, c, static_cast<std::size_t>(end - from)) : nullptr;
    return found ? static_cast<const char*>(found) : end;
  };
  const char* cr = next(begin, '\r');
  const char* lf = next(begin, '\n');
  const char* start = begin;
  while (start < end) {
    const char* stop = std::min(cr, lf);
    lines.emplace_back(start, static_cast<std::size_t>(stop - start));
    if (stop == end) break;
    start = stop + (stop == cr && stop + 1 < end && stop[1] == '\n' ? 2 : 1);
    if (cr < start) cr = next(start, '\r');
    if (lf < start) lf = next(start, '\n');
  }
  return lines;
}

std::vector<MefCommandView> ReadMefCommandViews(const std::vector<std::string_view>& lines, MefStorage& storage) {
  std::vector<MefCommandView> commands;
  std::vector<TokenView> tokens;
  std::string expanded;   // a line with its tabs expanded
  std::string joined;     // the text of a command continued on "*" lines
  bool isJoined = false;  // whether the last command's text is `joined`
  const auto finish = [&]() -> bool {
    if (commands.empty()) return false;
    MefCommandView& command = commands.back();
    if (isJoined) command.text = storage.Keep(joined);
    isJoined = false;
    Interpret(command, tokens, storage);
    return command.kind == MefCommandKind::End;
  };
  // Line numbers are ints: a file of more lines than that (far beyond what an import takes)
  // is read up to there.
  const std::size_t lineCount = std::min(lines.size(), static_cast<std::size_t>(INT_MAX));
  bool ended = false;
  for (std::size_t n = 0; n < lineCount; ++n) {
    std::string_view line = lines[n];
    bool ownText = true;  // the line is a view that outlives the reading
    if (line.find('\t') != std::string_view::npos) {
      ExpandTabs(line, expanded);
      line = expanded;
      ownText = false;
    }
    line = Trim(DropComment(Trim(line)));
    if (line.empty()) continue;
    const int number = static_cast<int>(n + 1);
    if (line.front() == '*' && !commands.empty()) {
      const std::string_view rest = Trim(FirstChars(line.substr(1), kMefContinuationMax));
      MefCommandView& command = commands.back();
      if (!rest.empty()) {
        if (!isJoined) joined.assign(command.text);
        isJoined = true;
        joined.push_back(' ');
        joined.append(rest);
      }
      command.lastLine = number;
      continue;
    }
    if (finish()) {
      ended = true;
      break;
    }
    MefCommandView command;
    command.text = ownText ? line : storage.Keep(line);
    command.firstLine = number;
    command.lastLine = number;
    commands.push_back(command);
  }
  if (!ended) finish();
  return commands;
}

std::vector<std::string> SplitMefLines(std::string_view bytes) {
  MefStorage storage;
  const std::vector<std::string_view> views = SplitMefLineViews(bytes, storage);
  return {views.begin(), views.end()};
}

std::vector<MefCommand> ReadMefCommands(const std::vector<std::string>& lines) {
  MefStorage storage;
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  const std::vector<MefCommandView> read = ReadMefCommandViews(views, storage);
  std::vector<MefCommand> commands;
  commands.reserve(read.size());
  for (const MefCommandView& r : read) {
    MefCommand& c = commands.emplace_back();
    c.kind = r.kind;
    c.text.assign(r.text);
    c.firstLine = r.firstLine;
    c.lastLine = r.lastLine;
    if (r.positional) c.positional.emplace(*r.positional);
    c.pairs.reserve(r.pairs.size());
    for (const MefPairView& p : r.pairs) c.pairs.push_back({std::string(p.key), std::string(p.value)});
    c.error.assign(r.error);
  }
  return commands;
}

std::vector<MefToken> TokenizeMefText(std::string_view text) {
  MefStorage storage;
  std::vector<TokenView> views;
  TokenizeInto(text, views, storage);
  std::vector<MefToken> tokens;
  tokens.reserve(views.size());
  for (const TokenView& v : views) tokens.push_back({v.kind, std::string(v.text)});
  return tokens;
}

}  // namespace mv
