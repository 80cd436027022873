/*
 * Checks that a file is read into a string byte for byte, and that a path that cannot be read
 * raises a filesystem error naming it.
 */
#include "common/file_text.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace qv {
namespace {

using ReadFileToStringTest = test::TempFolderTest;

TEST_F(ReadFileToStringTest, ReadsEveryByteUntranslated) {
  // Line ends, NUL and high bytes come back as stored, past the first block.
  std::string bytes = "a\r\nb\nc\r";
  // The length is given because the NUL would otherwise end the literal.
  bytes += std::string("\0\xFF\x1A", 3);
  // Since 7 is odd, the low byte of i * 7 runs through all 256 values.
  for (int i = 0; bytes.size() < 40000; ++i) {
    bytes += static_cast<char>(i * 7);
  }
  EXPECT_EQ(ReadFileToString(m_temp.WriteFile("bytes.bin", bytes)), bytes);
  EXPECT_EQ(ReadFileToString(m_temp.WriteFile("empty.txt", "")), "");
}

TEST_F(ReadFileToStringTest, AMissingFileOrAFolderThrowsNamingThePath) {
  for (const std::filesystem::path& path : {m_temp / "missing.txt", m_temp.Path()}) {
    try {
      (void)ReadFileToString(path);
      ADD_FAILURE() << "no exception for " << path;
    } catch (const std::filesystem::filesystem_error& error) {
      EXPECT_EQ(error.path1(), path);
      EXPECT_TRUE(error.code()) << path;
    }
  }
}

}  // namespace
}  // namespace qv
