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
    enum class State { Key, Data, DataContinued };
    State state = State::Key;
    bool haveLast = false;
    int depth = baseDepth;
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
      if (!rest.empty() && rest.front() == '#') {
        rest.remove_prefix(1);
        if (ReadWord(rest) != "include") {
          return;  // the reader refuses any other directive
        }
        std::string included;
        if (!ReadString(rest, included, nullptr)) {
          return;
        }
        Include(included, depth, name, line);
        SkipSpace(rest);
        if (!rest.empty()) {
          return;  // the reader refuses what follows the name
        }
        if (lastLine) {
          break;
        }
        continue;
      }
      for (;;) {
        SkipSpace(rest);
        if (rest.empty() || rest.front() == ';') {
          if (state == State::Data) {
            state = State::Key;
          }
          break;
        }
        const char c = rest.front();
        if (state == State::DataContinued) {
          bool more = false;
          std::string ignored;
          if (c != '"' || !ReadString(rest, ignored, &more)) {
            return;
          }
          state = more ? State::DataContinued : State::Key;
          continue;
        }
        if (c == '{') {
          if (state == State::Key && !haveLast) {
            return;  // an opening brace without a key
          }
          if (++depth > m_limit) {
            m_error = fmt::format("{}: settings nested deeper than {} levels at line {}", name, m_limit, line);
            return;
          }
          haveLast = false;
          state = State::Key;
          rest.remove_prefix(1);
        } else if (c == '}') {
          if (depth <= baseDepth) {
            return;  // unmatched
          }
          --depth;
          haveLast = false;
          state = State::Key;
          rest.remove_prefix(1);
        } else if (state == State::Key) {
          std::string ignored;
          if (c == '"') {
            if (!ReadString(rest, ignored, nullptr)) {
              return;
            }
          } else if (!ReadWord(rest)) {
            return;
          }
          haveLast = true;
          state = State::Data;
        } else {
          bool more = false;
          std::string ignored;
          if (c == '"') {
            if (!ReadString(rest, ignored, &more)) {
              return;
            }
          } else if (!ReadWord(rest)) {
            return;
          }
          state = more ? State::DataContinued : State::Key;
        }
      }
      if (lastLine) {
        break;
      }
    }
  }

 private:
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

}  // namespace

std::optional<std::string> TomlNestingError(std::string_view text, int limit) {
  // The dots of the key path and the brackets open at each level of inline
  // nesting.
  struct Level {
    int dots;
    char kind;
  };
  std::vector<Level> open;
  int pathDots = 0;
  int tableDepth = 0;
  int keyDots = 0;
  bool keyContext = true;
  bool lineStart = true;
  std::size_t line = 1;
  // The library passes over a byte-order mark at the start.
  std::size_t i = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  std::optional<std::string> stringError;
  const auto tooDeep = [&](int depth) -> std::optional<std::string> {
    if (depth > limit) {
      return fmt::format("tables nested deeper than {} levels at line {}", limit, line);
    }
    return std::nullopt;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      if (open.empty()) {
        keyContext = true;
        keyDots = 0;
        lineStart = true;
      }
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') {
      i = SkipToLineEnd(text, i);
      continue;
    }
    if (!AllowedOutsideStrings(c)) {
      return CharacterError(line);
    }
    if (c == '"' || c == '\'') {
      i = SkipTomlString(text, i, line, keyContext, stringError);
      if (stringError) {
        return stringError;
      }
      lineStart = false;
      continue;
    }
    if (lineStart && open.empty() && c == '[') {
      // A table header: its dotted name is the depth of what follows.
      int dots = text.substr(i, 2) == "[[" ? 1 : 0;
      std::size_t j = i + 1 + static_cast<std::size_t>(dots);
      while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) {
        ++j;
      }
      const char first = j < text.size() ? text[j] : '\0';
      const bool keyStart = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
                            (first >= '0' && first <= '9') || first == '_' || first == '-' || first == '"' ||
                            first == '\'' || (first == '[' && dots == 0);
      if (!keyStart) {
        return fmt::format("a table header without a key at line {}", line);
      }
      while (j < text.size() && text[j] != '\n' && text[j] != ']') {
        if (text[j] == '"' || text[j] == '\'') {
          j = SkipTomlString(text, j, line, true, stringError);
          if (stringError) {
            return stringError;
          }
          continue;
        }
        if (!AllowedOutsideStrings(text[j])) {
          return CharacterError(line);
        }
        dots += text[j] == '.' ? 1 : 0;
        ++j;
      }
      tableDepth = dots + 1;
      if (auto error = tooDeep(tableDepth)) {
        return error;
      }
      i = j;
      lineStart = false;
      continue;
    }
    lineStart = false;
    if (c == '{' || c == '[') {
      const int dots = keyContext ? 0 : keyDots;
      open.push_back({dots, c});
      pathDots += dots;
      keyContext = c == '{';
      keyDots = 0;
      if (auto error = tooDeep(tableDepth + pathDots + static_cast<int>(open.size()))) {
        return error;
      }
    } else if (c == '}' || c == ']') {
      if (!open.empty()) {
        pathDots -= open.back().dots;
        open.pop_back();
      }
      keyContext = false;
    } else if (c == ',' && !open.empty() && open.back().kind == '{') {
      keyContext = true;
      keyDots = 0;
    } else if (keyContext && c == '.') {
      ++keyDots;
      if (auto error = tooDeep(tableDepth + pathDots + keyDots + static_cast<int>(open.size()) + 1)) {
        return error;
      }
    } else if (keyContext && c == '=') {
      keyContext = false;
      if (auto error = tooDeep(tableDepth + pathDots + keyDots + static_cast<int>(open.size()) + 1)) {
        return error;
      }
    }
    ++i;
  }
  return std::nullopt;
}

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
