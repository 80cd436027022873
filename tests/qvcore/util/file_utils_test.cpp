/*
 * Checks the file helpers against real files in a temporary folder, and the name and text helpers
 * on plain strings. The tests share no state, and those that need files on disk use the
 * TempFolderTest fixture. Much of what they pin down is the behaviour at the edges: missing files,
 * folders that do not exist, limits too small for the text and a callback that is not set.
 */
#include "qvcore/util/file_utils.h"

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::TempFolderTest;

using FileUtilsTest = TempFolderTest;

TEST_F(FileUtilsTest, WritableFollowsTheOwnerWriteBitAndAMissingFileCountsAsWritable) {
  EXPECT_TRUE(IsFileWritable(m_temp / "missing.txt"));
  const fs::path file = m_temp.WriteFile("plain.txt", "x");
  EXPECT_TRUE(IsFileWritable(file));
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(IsFileWritable(file));
  // Giving the write bit back matters on Windows, where a read-only file can resist being deleted
  // along with its folder.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FileUtilsTest, CreateFileIfMissingMakesAnEmptyFileAndLeavesWhatExists) {
  const fs::path created = m_temp / "new.txt";
  CreateFileIfMissing(created);
  // Stops here if no file was made, since file_size would throw on a missing one.
  ASSERT_TRUE(fs::is_regular_file(created));
  EXPECT_EQ(fs::file_size(created), 0U);

  const fs::path existing = m_temp.WriteFile("kept.txt", "content");
  CreateFileIfMissing(existing);
  EXPECT_EQ(test::TempFolder::ReadFile(existing), "content");

  // A folder that already has the name counts as existing and is not replaced by a file.
  fs::create_directory(m_temp / "folder");
  CreateFileIfMissing(m_temp / "folder");
  EXPECT_TRUE(fs::is_directory(m_temp / "folder"));

  // A file in a folder that does not exist cannot be made; that is not
  // reported.
  EXPECT_NO_THROW(CreateFileIfMissing(m_temp / "no-folder" / "file.txt"));
  // The missing parent folder is not created along the way.
  EXPECT_FALSE(fs::exists(m_temp / "no-folder"));
}

TEST(FileUtils, RandomFileNamesHaveFourHexGroupsAndDiffer) {
  const std::regex form("[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}\\.qv");
  const std::string first = MakeRandomFileName();
  const std::string second = MakeRandomFileName();
  EXPECT_TRUE(std::regex_match(first, form)) << first;
  EXPECT_TRUE(std::regex_match(second, form)) << second;
  // Four groups of four digits, three hyphens and the three characters of .qv make 16 + 3 + 3 =
  // 22.
  EXPECT_EQ(first.size(), 22U);
  EXPECT_NE(first, second);
}

TEST(FileUtils, UniqueTempPathLiesInTheTemporaryFolderAndCreatesNothing) {
  const fs::path path = MakeUniqueTempPath();
  // The temporary folder may be given with a trailing separator.
  EXPECT_EQ(path.parent_path(), (fs::temp_directory_path() / "name").parent_path());
  EXPECT_EQ(path.extension(), ".qv");
  EXPECT_FALSE(fs::exists(path));
}

TEST(FileUtils, ShortenTextKeepsShortTextsAndShortensLongOnes) {
  struct Case {
    std::string text;
    // The limit counts bytes, not characters, and includes the dots.
    unsigned maximum;
    std::string expected;
  };
  // With a limit of 8, three dots leave room for the last five bytes, fghij; with 2 even the dots
  // are cut. For the long name in C:\music, the form with the first element needs 7 + 30 = 37
  // bytes against a limit of 20, so three dots and the last 17 bytes remain. At a limit of 4 the
  // one byte left would be the second half of é, so it is dropped and the result has 3 bytes.
  const std::vector<Case> cases = {
      {"abcdefghij", 8, "...fghij"},
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghij", 25, "abcdefghij"},
      {"", 0, ""},
      {"abcdefghij", 3, "..."},
      {"abcdefghij", 2, ".."},
      // A path keeps its first element and its file name.
      {"C:\\Users\\me\\Music\\Songs\\song.mid", 25, "C:\\...\\song.mid"},
      {"/home/me/music/songs/song.mid", 25, "/.../song.mid"},
      {"music/a/b/c/d/e/f/g/h/song.mid", 20, "music/.../song.mid"},
      // When even that is too long, the end of the name is kept.
      {"C:\\music\\a-very-long-name-of-a-song.mid", 20, "...ame-of-a-song.mid"},
      // One separator: the tail form would be no shorter.
      {"C:\\a-very-long-name.mid", 12, "...-name.mid"},
      // The tail never starts inside a UTF-8 character (é is two bytes).
      {"abcd\xC3\xA9", 4, "..."},
      {"abcd\xC3\xA9", 5, "...\xC3\xA9"},
  };
  for (const Case& c : cases) {
    const std::string shortened = ShortenText(c.text, c.maximum);
    EXPECT_EQ(shortened, c.expected) << c.text << " / " << c.maximum;
    EXPECT_LE(shortened.size(), c.maximum) << c.text;
  }
}

TEST_F(FileUtilsTest, CheckFileExistsCallsTheCallbackOnceForAMissingFile) {
  std::vector<std::string> missing;
  const auto record = [&missing](std::string text) { missing.push_back(std::move(text)); };

  const std::string present = m_temp.WriteFile("present.txt", "").string();
  EXPECT_TRUE(CheckFileExists(present, record));
  EXPECT_TRUE(missing.empty());

  const std::string absent = (m_temp / "absent.txt").string();
  EXPECT_FALSE(CheckFileExists(absent, record));
  // The callback receives the path exactly as it was passed in.
  EXPECT_EQ(missing, std::vector<std::string>{absent});

  // An empty std::function throws when called, so a caller must supply a callback whenever the
  // file may be missing.
  EXPECT_THROW(CheckFileExists(absent, MissingFileCallback{}), std::bad_function_call);
}

}  // namespace
}  // namespace qv
