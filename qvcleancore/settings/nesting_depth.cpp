#include "qvcleancore/settings/nesting_depth.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "common/file_text.h"

namespace qv {

namespace {

constexpr std::uintmax_t kMaxIncludedBytes = 16 * 1024 * 1024;

// Passes over a TOML string that opens at `at` (a quote); returns the
// position after it, or the end of the text when it is not closed. Counts the
// line breaks of multi-line strings into `line`.
std::size_t SkipTomlString(std::string_view text, std::size_t at, std::size_t& line) {
  const char quote = text[at];
  const bool basic = quote == '"';
  const bool multiLine = text.substr(at, 3) == std::string_view(basic ? "\"\"\"" : "'''");
  std::size_t i = at + (multiLine ? 3 : 1);
  while (i < text.size()) {
    const char c = text[i];
    if (basic && c == '\\') {
      i += 2;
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
      if (text.substr(i, 3) == std::string_view(basic ? "\"\"\"" : "'''")) {
        return i + 3;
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

struct InfoScan {
  int limit;
  int maxIncludes;
  int includesLeft;
  std::optional<std::string> error;

  void Scan(std::string_view text, int baseDepth, const std::string& name) {
    int depth = baseDepth;
    std::size_t line = 1;
    std::size_t i = 0;
    bool lineStart = true;
    while (i < text.size() && !error) {
      const char c = text[i];
      if (c == '\n') {
        ++line;
        lineStart = true;
        ++i;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      if (lineStart && c == '#') {
        const std::size_t end = SkipToLineEnd(text, i);
        Include(text.substr(i, end - i), depth, name, line);
        i = end;
        continue;
      }
      lineStart = false;
      if (c == ';') {
        i = SkipToLineEnd(text, i);
      } else if (c == '"') {
        ++i;
        while (i < text.size() && text[i] != '"' && text[i] != '\n') {
          i += text[i] == '\\' ? 2 : 1;
        }
        if (i < text.size() && text[i] == '"') {
          ++i;
        }
      } else {
        if (c == '{' && ++depth > limit) {
          error = fmt::format("{}: settings nested deeper than {} levels at line {}", name, limit, line);
        } else if (c == '}' && depth > baseDepth) {
          --depth;
        }
        ++i;
      }
    }
  }

  void Include(std::string_view directive, int depth, const std::string& name, std::size_t line) {
    constexpr std::string_view kInclude = "#include";
    if (directive.substr(0, kInclude.size()) != kInclude) {
      return;  // the reader refuses any other directive itself
    }
    const std::size_t open = directive.find('"');
    if (open == std::string_view::npos) {
      return;  // malformed: the reader refuses it
    }
    // The name with the reader's escapes undone (a Windows path doubles its
    // backslashes).
    std::string included;
    bool closed = false;
    for (std::size_t i = open + 1; i < directive.size(); ++i) {
      char c = directive[i];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c == '\\' && i + 1 < directive.size()) {
        c = directive[++i];
        switch (c) {
          case 't': c = '\t'; break;
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case '0': c = '\0'; break;
          case 'a': c = '\a'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          case 'v': c = '\v'; break;
          default: break;
        }
      }
      included.push_back(c);
    }
    if (!closed) {
      return;  // malformed: the reader refuses it
    }
    if (--includesLeft < 0) {
      error = fmt::format("{}: more include directives than the {} allowed at line {}", name, maxIncludes, line);
      return;
    }
    // Only a plain file of a settings file's size: a device ("/dev/zero",
    // a console) would never end.
    std::error_code statusError;
    const std::filesystem::path path(included);
    if (!std::filesystem::is_regular_file(path, statusError) ||
        std::filesystem::file_size(path, statusError) > kMaxIncludedBytes || statusError) {
      error = fmt::format("{}: include file {} is not a settings file at line {}", name, included, line);
      return;
    }
    std::string text;
    try {
      text = ReadFileToString(path);
    } catch (const std::exception& readError) {
      error = fmt::format("{}: include file {} cannot be read at line {}: {}", name, included, line,
                          readError.what());
      return;
    }
    Scan(text, depth, included);
  }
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
  std::size_t i = 0;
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
    if (c == '"' || c == '\'') {
      i = SkipTomlString(text, i, line);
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
          j = SkipTomlString(text, j, line);
          continue;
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
  InfoScan scan{limit, maxIncludes, maxIncludes, std::nullopt};
  scan.Scan(text, 0, "settings");
  return scan.error;
}

namespace {

bool KeyReadsBack(const std::string& key) {
  toml::table probe;
  probe.insert(key, 0);
  std::ostringstream text;
  text << toml::toml_formatter{probe};
  try {
    const toml::table back = toml::parse(text.str());
    return back.size() == 1 && back.contains(key);
  } catch (const std::exception&) {
    return false;
  }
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

toml::table ParseTomlWithinDepth(std::string_view text, std::string_view source) {
  if (auto error = TomlNestingError(text)) {
    throw toml::parse_error(error->c_str(), toml::source_region{});
  }
  return toml::parse(text, source);
}

}  // namespace qv
