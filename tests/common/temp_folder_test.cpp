// The tests' temporary folder goes with everything in it, also when what it
// holds lies deeper than the 260 characters of Windows' old path limit.

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(TempFolderTest, ItIsRemovedWholeWithFilesAndFoldersPastTheOldPathLimit) {
  std::filesystem::path root;
  {
    const TempFolder folder;
    root = folder.Path();
    folder.WriteFile("top.txt", "top");
    std::filesystem::path deep = folder.Path();
    while (deep.native().size() < 400) {
      deep /= "a-folder-with-a-long-name";
    }
    std::error_code error;
    std::filesystem::create_directories(deep, error);
    ASSERT_FALSE(error) << error.message();
    std::ofstream(deep / "deep.txt") << "deep";
    ASSERT_TRUE(std::filesystem::exists(deep / "deep.txt"));
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
}  // namespace qv::test
