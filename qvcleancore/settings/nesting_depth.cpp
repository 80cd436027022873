#include "qvcleancore/settings/nesting_depth.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "common/file_text.h"

namespace qv {

namespace {

constexpr std::uintmax_t kMaxIncludedBytes = 16 * 1024 * 1024;

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// What may stand outside strings and comments in TOML: printable ASCII, the
// tab and the line ends. The library tests anything else against Unicode's
// white space, a test that is undefined for most letters beyond ASCII.
bool AllowedOutsideStrings(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x20 && byte < 0x7F) || c == '\t' || c == '\n' || c == '\r';
}

std::string CharacterError(std::size_t line) {
  return fmt::format("a character that is not allowed outside strings and comments at line {}", line);
}

// Passes over a TOML string that opens at `at` (a quote); returns the
// position after it, or the end of the text when it is not closed. Counts the
// line breaks of multi-line strings into `line`. The library tests a key's
// characters one by one against its white space, so a key holds ASCII alone
// (the writer escapes the rest); so does the first character after a
// backslash in a multi-line basic string, after the white space that a
// line-ending backslash passes over. Either fault leaves its message in
// `error`.
std::size_t SkipTomlString(std::string_view text, std::size_t at, std::size_t& line, bool key,
                           std::optional<std::string>& error) {
  const char quote = text[at];
  const bool basic = quote == '"';
  const std::string_view closing(basic ? "\"\"\"" : "'''");
  const bool multiLine = text.substr(at, 3) == closing;
  std::size_t i = at + (multiLine ? 3 : 1);
  while (i < text.size()) {
    const char c = text[i];
    if (key && !IsAscii(c)) {
      error = fmt::format("a key with a character other than ASCII at line {}", line);
      return i;
    }
    if (basic && c == '\\') {
      ++i;
      if (multiLine) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
          line += text[i] == '\n' ? 1 : 0;
          ++i;
        }
        if (i < text.size() && !IsAscii(text[i])) {
          error = CharacterError(line);
          return i;
        }
      }
      ++i;
      continue;
    }
    if (c == '\n') {
      if (!multiLine) {
        return i;  // an unclosed single-line string ends at its line
      }
      ++line;
    }
    if (c == quote) {
      if (!multiLine) {
        return i + 1;
      }
      if (text.substr(i, 3) == closing) {
        // Up to two more quotes belong to the string.
        std::size_t end = i + 3;
        for (int extra = 0; extra < 2 && end < text.size() && text[end] == quote; ++extra) {
          ++end;
        }
        return end;
      }
    }
    ++i;
  }
  return i;
}

std::size_t SkipToLineEnd(std::string_view text, std::size_t at) {
  const std::size_t end = text.find('\n', at);
  return end == std::string_view::npos ? text.size() : end;
}

// The INFO reader's white space: the C locale's, ASCII only.
bool IsInfoSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Follows the INFO reader token by token, so that it sees the braces and the
// include directives the reader sees, and nothing else. The reader reads
// line by line (a line ends at its first NUL byte), keeps its own stack of
// open levels, and stops at its first error: the scan stops there too,
// since nothing after it is ever read.
class InfoScan {
 public:
  InfoScan(int limit, int maxIncludes) : m_limit(limit), m_maxIncludes(maxIncludes), m_includesLeft(maxIncludes) {}

  const std::optional<std::string>& Error() const { return m_error; }

  void Scan(std::string_view text, int baseDepth, const std::string& name) {
    Position at{State::Key, false, baseDepth};
    std::size_t line = 0;
    std::size_t start = 0;
    while (start <= text.size() && !m_error) {
      ++line;
      std::size_t end = text.find('\n', start);
      const bool lastLine = end == std::string_view::npos;
      if (lastLine) {
        end = text.size();
      }
      std::string_view rest = text.substr(start, end - start);
      rest = rest.substr(0, rest.find('\0'));
      start = end + 1;
      SkipSpace(rest);
      const bool goesOn = !rest.empty() && rest.front() == '#' ? ReadDirective(rest, at.depth, name, line)
                                                               : ReadLine(rest, at, baseDepth, name, line);
      if (!goesOn || lastLine) {
        return;
      }
    }
  }

 private:
  enum class State { Key, Data, DataContinued };
  // Where the reader stands between lines: what it expects next, whether a
  // key came last (an opening brace needs one) and how deep it is.
  struct Position {
    State state;
    bool haveLast;
    int depth;
  };

  // A directive line, from after its "#": false where the reader stops.
  bool ReadDirective(std::string_view rest, int depth, const std::string& name, std::size_t line) {
    rest.remove_prefix(1);
    if (ReadWord(rest) != "include") {
      return false;  // the reader refuses any other directive
    }
    std::string included;
    if (!ReadString(rest, included, nullptr)) {
      return false;
    }
    Include(included, depth, name, line);
    SkipSpace(rest);
    return rest.empty();  // the reader refuses what follows the name
  }

  // The keys, values and braces of one line: false where the reader stops.
  bool ReadLine(std::string_view rest, Position& at, int baseDepth, const std::string& name, std::size_t line) {
    for (;;) {
      SkipSpace(rest);
      if (rest.empty() || rest.front() == ';') {
        if (at.state == State::Data) {
          at.state = State::Key;
        }
        return true;
      }
      const char c = rest.front();
      if (at.state == State::DataContinued) {
        bool more = false;
        std::string ignored;
        if (c != '"' || !ReadString(rest, ignored, &more)) {
          return false;
        }
        at.state = more ? State::DataContinued : State::Key;
        continue;
      }
      if (c == '{') {
        if (at.state == State::Key && !at.haveLast) {
          return false;  // an opening brace without a key
        }
        if (++at.depth > m_limit) {
          m_error = fmt::format("{}: settings nested deeper than {} levels at line {}", name, m_limit, line);
          return false;
        }
        at.haveLast = false;
        at.state = State::Key;
        rest.remove_prefix(1);
      } else if (c == '}') {
        if (at.depth <= baseDepth) {
          return false;  // unmatched
        }
        --at.depth;
        at.haveLast = false;
        at.state = State::Key;
        rest.remove_prefix(1);
      } else if (at.state == State::Key) {
        std::string ignored;
        if (c == '"') {
          if (!ReadString(rest, ignored, nullptr)) {
            return false;
          }
        } else if (!ReadWord(rest)) {
          return false;
        }
        at.haveLast = true;
        at.state = State::Data;
      } else {
        bool more = false;
        std::string ignored;
        if (c == '"') {
          if (!ReadString(rest, ignored, &more)) {
            return false;
          }
        } else if (!ReadWord(rest)) {
          return false;
        }
        at.state = more ? State::DataContinued : State::Key;
      }
    }
  }

  static void SkipSpace(std::string_view& text) {
    while (!text.empty() && IsInfoSpace(text.front())) {
      text.remove_prefix(1);
    }
  }

  // The reader's escapes undone; empty when one is unknown (the reader
  // refuses the file there).
  static std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\\') {
        if (++i == text.size()) {
          return std::nullopt;
        }
        switch (text[i]) {
          case '0': c = '\0'; break;
          case 'a': c = '\a'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'v': c = '\v'; break;
          case '"': c = '"'; break;
          case '\'': c = '\''; break;
          case '\\': c = '\\'; break;
          default: return std::nullopt;
        }
      }
      out.push_back(c);
    }
    return out;
  }

  // A word runs to white space or ";"; empty optional where the reader
  // stops on a bad escape.
  static std::optional<std::string> ReadWord(std::string_view& text) {
    SkipSpace(text);
    std::size_t end = 0;
    while (end < text.size() && !IsInfoSpace(text[end]) && text[end] != ';') {
      ++end;
    }
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return Unescaped(word);
  }

  // A quoted string, and whether a "\" after it continues it on the next
  // line (`more`; without it a "\" there is an error). False where the
  // reader stops.
  static bool ReadString(std::string_view& text, std::string& value, bool* more) {
    SkipSpace(text);
    if (text.empty() || text.front() != '"') {
      return false;
    }
    bool escaped = false;
    std::size_t end = 1;
    while (end < text.size() && (escaped || text[end] != '"')) {
      escaped = !escaped && text[end] == '\\';
      ++end;
    }
    if (end == text.size()) {
      return false;  // not closed on its line
    }
    std::optional<std::string> unescaped = Unescaped(text.substr(1, end - 1));
    if (!unescaped) {
      return false;
    }
    value = std::move(*unescaped);
    text.remove_prefix(end + 1);
    SkipSpace(text);
    if (!text.empty() && text.front() == '\\') {
      if (more == nullptr) {
        return false;
      }
      text.remove_prefix(1);
      SkipSpace(text);
      if (!text.empty() && text.front() != ';') {
        return false;
      }
      *more = true;
      return true;
    }
    if (more != nullptr) {
      *more = false;
    }
    return true;
  }

  void Include(const std::string& given, int depth, const std::string& name, std::size_t line) {
    // The reader opens the name up to its first NUL byte.
    const std::string included = given.substr(0, given.find('\0'));
    if (--m_includesLeft < 0) {
      m_error = fmt::format("{}: more include directives than the {} allowed at line {}", name, m_maxIncludes, line);
      return;
    }
    // Only a plain file of a settings file's size: a device ("/dev/zero",
    // a console) would never end.
    std::error_code statusError;
    const std::filesystem::path path(included);
    if (!std::filesystem::is_regular_file(path, statusError) ||
        std::filesystem::file_size(path, statusError) > kMaxIncludedBytes || statusError) {
      m_error = fmt::format("{}: include file {} is not a settings file at line {}", name, included, line);
      return;
    }
    std::string text;
    try {
      text = ReadFileToString(path);
    } catch (const std::exception& readError) {
      m_error = fmt::format("{}: include file {} cannot be read at line {}: {}", name, included, line,
                            readError.what());
      return;
    }
    Scan(text, depth, included);
  }

  int m_limit;
  int m_maxIncludes;
  int m_includesLeft;
  std::optional<std::string> m_error;
};

// Follows a TOML text's table headers, inline tables, arrays and dotted
// keys, to the depth at which the library would nest each value.
class TomlScan {
 public:
  TomlScan(std::string_view text, int limit) : m_text(text), m_limit(limit) {}

  std::optional<std::string> Run() {
    // The library passes over a byte-order mark at the start.
    std::size_t i = m_text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (i < m_text.size()) {
      const char c = m_text[i];
      if (c == '\n') {
        ++m_line;
        if (m_open.empty()) {
          m_keyContext = true;
          m_keyDots = 0;
          m_lineStart = true;
        }
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (c == '#') {
        i = SkipToLineEnd(m_text, i);
        continue;
      }
      if (!AllowedOutsideStrings(c)) {
        return CharacterError(m_line);
      }
      if (c == '"' || c == '\'') {
        std::optional<std::string> stringError;
        i = SkipTomlString(m_text, i, m_line, m_keyContext, stringError);
        if (stringError) {
          return stringError;
        }
        m_lineStart = false;
        continue;
      }
      if (m_lineStart && m_open.empty() && c == '[') {
        if (auto error = ReadTableHeader(i)) {
          return error;
        }
        m_lineStart = false;
        continue;
      }
      m_lineStart = false;
      if (auto error = ReadPunctuation(c)) {
        return error;
      }
      ++i;
    }
    return std::nullopt;
  }

 private:
  // The dots of the key path and the brackets open at each level of inline
  // nesting.
  struct Level {
    int dots;
    char kind;
  };

  std::optional<std::string> TooDeep(int depth) const {
    if (depth > m_limit) {
      return fmt::format("tables nested deeper than {} levels at line {}", m_limit, m_line);
    }
    return std::nullopt;
  }

  // A table header at `at` ("[" or "[["): its dotted name is the depth of
  // what follows. Moves `at` to the header's "]" or its line's end.
  std::optional<std::string> ReadTableHeader(std::size_t& at) {
    int dots = m_text.substr(at, 2) == "[[" ? 1 : 0;
    std::size_t j = at + 1 + static_cast<std::size_t>(dots);
    while (j < m_text.size() && (m_text[j] == ' ' || m_text[j] == '\t')) {
      ++j;
    }
    const char first = j < m_text.size() ? m_text[j] : '\0';
    const bool keyStart = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
                          (first >= '0' && first <= '9') || first == '_' || first == '-' || first == '"' ||
                          first == '\'' || (first == '[' && dots == 0);
    if (!keyStart) {
      return fmt::format("a table header without a key at line {}", m_line);
    }
    while (j < m_text.size() && m_text[j] != '\n' && m_text[j] != ']') {
      if (m_text[j] == '"' || m_text[j] == '\'') {
        std::optional<std::string> stringError;
        j = SkipTomlString(m_text, j, m_line, true, stringError);
        if (stringError) {
          return stringError;
        }
        continue;
      }
      if (!AllowedOutsideStrings(m_text[j])) {
        return CharacterError(m_line);
      }
      dots += m_text[j] == '.' ? 1 : 0;
      ++j;
    }
    m_tableDepth = dots + 1;
    if (auto error = TooDeep(m_tableDepth)) {
      return error;
    }
    at = j;
    return std::nullopt;
  }

  // A character outside strings and comments that is not a table header's:
  // the brackets and braces that open and close a level, and the commas,
  // dots and equals signs of the keys inside inline tables.
  std::optional<std::string> ReadPunctuation(char c) {
    const int open = static_cast<int>(m_open.size());
    if (c == '{' || c == '[') {
      const int dots = m_keyContext ? 0 : m_keyDots;
      m_open.push_back({dots, c});
      m_pathDots += dots;
      m_keyContext = c == '{';
      m_keyDots = 0;
      return TooDeep(m_tableDepth + m_pathDots + open + 1);
    }
    if (c == '}' || c == ']') {
      if (!m_open.empty()) {
        m_pathDots -= m_open.back().dots;
        m_open.pop_back();
      }
      m_keyContext = false;
    } else if (c == ',' && !m_open.empty() && m_open.back().kind == '{') {
      m_keyContext = true;
      m_keyDots = 0;
    } else if (m_keyContext && c == '.') {
      ++m_keyDots;
      return TooDeep(m_tableDepth + m_pathDots + m_keyDots + open + 1);
    } else if (m_keyContext && c == '=') {
      m_keyContext = false;
      return TooDeep(m_tableDepth + m_pathDots + m_keyDots + open + 1);
    }
    return std::nullopt;
  }

  std::string_view m_text;
  int m_limit;
  std::vector<Level> m_open;
  int m_pathDots = 0;
  int m_tableDepth = 0;
  int m_keyDots = 0;
  bool m_keyContext = true;
  bool m_lineStart = true;
  std::size_t m_line = 1;
};

}  // namespace

std::optional<std::string> TomlNestingError(std::string_view text, int limit) { return TomlScan(text, limit).Run(); }

std::optional<std::string> InfoNestingError(std::string_view text, int limit, int maxIncludes) {
  InfoScan scan(limit, maxIncludes);
  scan.Scan(text, 0, "settings");
  return scan.Error();
}

namespace {

void WriteFormatted(std::ostream& out, const toml::table& document) {
  constexpr toml::format_flags kFlags = toml::toml_formatter::default_flags & ~toml::format_flags::allow_literal_strings &
                                        ~toml::format_flags::allow_multi_line_strings &
                                        ~toml::format_flags::allow_real_tabs_in_strings &
                                        ~toml::format_flags::allow_unicode_strings;
  out << toml::toml_formatter{document, kFlags};
}

bool KeyReadsBack(const std::string& key) {
  // The library writes a key bare unless it holds a character that a bare
  // key cannot; it forgets the apostrophe, the tab and the line break.
  if (key.find_first_of("'\t\n") == std::string::npos) {
    return true;
  }
  toml::table probe;
  probe.insert(key, 0);
  std::ostringstream text;
  WriteFormatted(text, probe);
  try {
    const toml::table back = ParseTomlWithinDepth(text.str(), "key");
    return back.size() == 1 && back.contains(key);
  } catch (const std::exception&) {
    return false;
  }
}

bool AllKeysReadBack(const toml::node& node) {
  if (const toml::table* table = node.as_table()) {
    for (const auto& [key, child] : *table) {
      if (!KeyReadsBack(std::string(key.str())) || !AllKeysReadBack(child)) {
        return false;
      }
    }
  } else if (const toml::array* array = node.as_array()) {
    for (const toml::node& element : *array) {
      if (!AllKeysReadBack(element)) {
        return false;
      }
    }
  }
  return true;
}

void RemoveUnwritable(toml::node& node, const std::string& path, std::vector<std::string>& dropped) {
  if (toml::table* table = node.as_table()) {
    for (auto entry = table->begin(); entry != table->end();) {
      const std::string key(entry->first.str());
      const std::string dotted = path.empty() ? key : path + "." + key;
      if (!KeyReadsBack(key)) {
        dropped.push_back(dotted);
        entry = table->erase(entry);
        continue;
      }
      RemoveUnwritable(entry->second, dotted, dropped);
      ++entry;
    }
  } else if (toml::array* array = node.as_array()) {
    for (toml::node& element : *array) {
      RemoveUnwritable(element, path, dropped);
    }
  }
}

}  // namespace

void RemoveUnwritableKeys(toml::table& table, std::vector<std::string>& dropped) {
  RemoveUnwritable(table, "", dropped);
}

std::vector<std::string> WriteTomlDocument(std::ostream& out, const toml::table& document) {
  std::vector<std::string> dropped;
  if (AllKeysReadBack(document)) {
    WriteFormatted(out, document);
    return dropped;
  }
  toml::table writable = document;
  RemoveUnwritableKeys(writable, dropped);
  WriteFormatted(out, writable);
  return dropped;
}

toml::table ParseTomlWithinDepth(std::string_view text, std::string_view source) {
  if (auto error = TomlNestingError(text)) {
    throw toml::parse_error(error->c_str(), toml::source_region{});
  }
  return toml::parse(text, source);
}

}  // namespace qv
