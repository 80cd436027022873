/*
 * Turns a text of names into the process-wide flag list and answers queries against it.
 * InstallFlags picks the text, splits it, and swaps the names into the list that IsFlagSet
 * searches from front to back. Warn does not consult the flags; only the logger's level decides.
 */
#include "common/debug.h"

#include <spdlog/spdlog.h>

#include "common/log.h"
#include "common/os.h"

namespace qv::debug {

namespace {

// Function-local, so a query from another unit's static initialiser finds an
// empty list rather than an unconstructed one.
std::vector<std::string>& FlagList() {
  static std::vector<std::string> flags;
  return flags;
}

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> SplitNames(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // Runs one step past the last character so that the end closes a name as a separator does. For
  // "a, b", index 1 stores "a", index 2 finds nothing, and index 4, the end, stores "b".
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || IsSeparator(text[i])) {
      if (i > start) {
        names.emplace_back(text.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  return names;
}

std::string JoinNames(const std::vector<std::string>& names) {
  if (names.empty()) {
    return "(none)";
  }
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) {
      joined += ", ";
    }
    joined += name;
  }
  return joined;
}

}  // namespace

bool IsFlagSet(std::string_view name) {
  for (const auto& flag : FlagList()) {
    if (flag == name) {
      return true;
    }
  }
  return false;
}

void SetFlags(std::vector<std::string>& flags) { FlagList().swap(flags); }

void Warn(std::string_view file, int line, std::string_view function, std::string_view message) {
  spdlog::logger* logger = spdlog::default_logger_raw();
  // Checked before the copies below, so a filtered warning builds no strings.
  if (logger == nullptr || !logger->should_log(spdlog::level::warn)) {
    return;
  }
  // The source location wants terminated texts; the views need not be.
  const std::string fileText(file);
  const std::string functionText(function);
  logger->log(spdlog::source_loc{fileText.c_str(), line, functionText.c_str()}, spdlog::level::warn,
              spdlog::string_view_t(message.data(), message.size()));
}

void InstallFlags(std::string_view settingText) {
  std::string text(settingText);
  // A value of separators alone, such as ",", is not empty: it still replaces the setting and
  // leaves no flags set.
  if (std::string fromEnvironment; os::ReadEnvironment("QV_DEBUG_FLAGS", fromEnvironment) && !fromEnvironment.empty()) {
    text = std::move(fromEnvironment);
  }
  std::vector<std::string> names = SplitNames(text);
  // Joined before SetFlags, whose swap leaves the previous list in names.
  const std::string joined = JoinNames(names);
  SetFlags(names);
  QV_DEBUG_LOG(spdlog::level::info, "debug flags: {}", joined);
}

}  // namespace qv::debug
