/*
 * Checks a list of recent paths with table cases and callbacks. Adding returns a new list, while
 * loading and saving reach storage only through functions that take an index, so a plain vector
 * can play the settings here.
 */
#include "qvcore/files/recent_files.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv {
namespace {

using List = RecentFiles::List;

TEST(RecentFiles, AddPutsThePathFirstAndMergesOnlyAsciiCase) {
  struct Case {
    const char* what;
    std::size_t max;
    List list;
    std::string path;
    List expected;
  };
  // Only entries that match the added path are removed, so both a entries survive when c is added.
  // The accented capital and small letters differ in their UTF-8 bytes and remain two entries.
  const std::vector<Case> cases{
      {"new path", 3, {"a", "b"}, "c", {"c", "a", "b"}},
      {"ascii case merged, new spelling kept", 3, {"C:\\Songs\\X.duz", "b"}, "c:\\songs\\x.DUZ",
       {"c:\\songs\\x.DUZ", "b"}},
      {"letters outside ascii compare exactly", 3, {"\xC3\x89t\xC3\xA9.duz"}, "\xC3\xA9t\xC3\xA9.duz",
       {"\xC3\xA9t\xC3\xA9.duz", "\xC3\x89t\xC3\xA9.duz"}},
      {"full list drops its last", 3, {"a", "b", "c"}, "d", {"d", "a", "b"}},
      {"duplicates of one another stay", 4, {"a", "a", "b"}, "c", {"c", "a", "a", "b"}},
      {"nothing with max 0", 0, {"a"}, "b", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecentFiles::Add(c.max, c.list, c.path), c.expected) << c.what;
  }
}

TEST(RecentFiles, LoadSkipsEmptyTextsAndSaveWritesAtMostCount) {
  const std::vector<std::string> stored{"a", "", "c", ""};
  std::vector<std::size_t> asked;
  const List list = RecentFiles::Load(4, [&](std::size_t index) {
    asked.push_back(index);
    return stored[index];
  });
  // The gap closes: c, stored at index 2, moves up to index 1, although all four indexes were
  // asked for.
  EXPECT_EQ(list, (List{"a", "c"}));
  EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2, 3}));

  std::vector<std::pair<std::size_t, std::string>> written;
  const auto writer = [&written](std::size_t index, const std::string& entry) { written.emplace_back(index, entry); };
  // The count is a ceiling: 1 writes only a, and 9 stops after the list's two entries without
  // padding.
  RecentFiles::Save(1, writer, list);
  RecentFiles::Save(9, writer, list);
  EXPECT_EQ(written, (std::vector<std::pair<std::size_t, std::string>>{{0, "a"}, {0, "a"}, {1, "c"}}));
}

}  // namespace
}  // namespace qv
