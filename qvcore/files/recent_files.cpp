/*
 * Handles the recent-file list as plain values with no state of its own: what Load returns goes
 * through Add, and the result goes to Save.
 */
#include "qvcore/files/recent_files.h"

#include <algorithm>

namespace qv {

namespace recent_files {

// Only plain ASCII letters fold: bytes of UTF-8 sequences never change, so
// "É" and "é" stay two different paths.
bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  // Folding by hand keeps the comparison independent of the locale, which std::tolower is not.
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&fold](char x, char y) { return fold(x) == fold(y); });
}

}  // namespace recent_files

RecentFiles::List RecentFiles::Load(std::size_t count, const std::function<std::string(std::size_t index)>& reader) {
  List list;
  for (std::size_t index = 0; index < count; ++index) {
    std::string text = reader(index);
    // An empty slot is skipped and later ones move up: "a", "", "b" load as "a", "b".
    if (!text.empty()) {
      list.push_back(std::move(text));
    }
  }
  return list;
}

RecentFiles::List RecentFiles::Add(std::size_t max, const List& list, const std::string& path) {
  List result;
  if (max == 0) {
    return result;
  }
  result.push_back(path);
  for (const std::string& entry : list) {
    // The new path counts towards max: with max 3, adding "d" to "a", "b", "c" gives "d", "a",
    // "b".
    if (result.size() >= max) {
      break;
    }
    if (!recent_files::SameIgnoringAsciiCase(entry, path)) {
      result.push_back(entry);
    }
  }
  return result;
}

void RecentFiles::Save(std::size_t count,
                       const std::function<void(std::size_t index, const std::string& entry)>& writer,
                       const List& list) {
  // Slots from end up to count get no call.
  const std::size_t end = std::min(count, list.size());
  for (std::size_t index = 0; index < end; ++index) {
    writer(index, list[index]);
  }
}

}  // namespace qv
