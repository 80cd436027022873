#pragma once

// The recent-file list as plain texts: the three operations know nothing of
// the settings store or the menu; they reach them through the callbacks
// they are given. Position 0 is the most recent document.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qv {

struct RecentFiles {
  using List = std::vector<std::string>;

  // Calls reader with 0 to count - 1 in order; its non-empty texts, in
  // order, make the list.
  static List Load(std::size_t count, const std::function<std::string(std::size_t index)>& reader);

  // The path first, then the old entries that differ from it when both are
  // compared with ASCII letters folded to lower case (other bytes, those of
  // letters outside ASCII included, compare exactly), in their old order,
  // until the list holds max entries.
  static List Add(std::size_t max, const List& list, const std::string& path);

  // Calls writer with each index and entry for the first min(count,
  // list size) entries.
  static void Save(std::size_t count, const std::function<void(std::size_t index, const std::string& entry)>& writer,
                   const List& list);
};

}  // namespace qv
