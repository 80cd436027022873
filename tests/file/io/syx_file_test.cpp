// System-exclusive files: one leading F0 dropped on reading and written
// again, every other byte kept; a file beyond the limit refused; the message
// text and its reading, which refuses any piece that is not a byte.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file/io/syx_file.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SyxFileTest, ReadingAndWritingKeepEveryShapeOfFile) {
  const TempFolder folder;
  struct Case {
    const char* name;
    Bytes file;
    Bytes data;
  };
  const Case cases[] = {
      {"one message", {0xF0, 0x41, 0x10, 0xF7}, {0x41, 0x10, 0xF7}},
      {"two messages", {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}, {0x01, 0xF7, 0xF0, 0x02, 0xF7}},
      {"no F7", {0xF0, 0x43}, {0x43}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.WriteFile("in.syx", std::string(c.file.begin(), c.file.end()));
    const auto data = io::ReadSyxFile(path);
    ASSERT_TRUE(data) << data.error().Message();
    EXPECT_EQ(*data, c.data);
    ASSERT_TRUE(io::WriteSyxFile(folder / "out.syx", *data));
    const std::string written = TempFolder::ReadFile(folder / "out.syx");
    EXPECT_EQ(Bytes(written.begin(), written.end()), c.file) << "the file comes back byte for byte";
  }
  // A file without its status byte is read as it is; written, it gains it.
  const auto bare = folder.WriteFile("bare.syx", std::string("\x7E\x7F\xF7"));
  EXPECT_EQ(*io::ReadSyxFile(bare), (Bytes{0x7E, 0x7F, 0xF7}));
}

TEST(SyxFileTest, AFileBeyondTheLimitIsRefusedAndAMissingOneReported) {
  const TempFolder folder;
  const auto atLimit = folder.WriteFile("limit.syx", std::string(io::kMaxSyxFileBytes, '\x10'));
  EXPECT_EQ(io::ReadSyxFile(atLimit)->size(), io::kMaxSyxFileBytes);
  const auto beyond = folder.WriteFile("beyond.syx", std::string(io::kMaxSyxFileBytes + 1, '\x10'));
  const auto refused = io::ReadSyxFile(beyond);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().Message().find("larger than 1048576 bytes"), std::string::npos);
  const auto missing = io::ReadSyxFile(folder / "missing.syx");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().Message().rfind("Failed to open file: ", 0), 0u);
}

TEST(SyxFileTest, TheMessageTextAndItsReading) {
  EXPECT_EQ(io::SysExText(Bytes{0x41, 0x10, 0x42}), " 41 10 42");
  EXPECT_EQ(io::SysExText(Bytes{}), "");
  EXPECT_EQ(*io::ParseSysExText("f0,41;10:42\t12 7f"), (Bytes{0xF0, 0x41, 0x10, 0x42, 0x12, 0x7F}));
  EXPECT_EQ(*io::ParseSysExText("0x41 7Fh  ,, "), (Bytes{0x41, 0x7F}));
  EXPECT_EQ(*io::ParseSysExText(""), Bytes{});
  for (const char* bad : {"100", "-1", "+41", "G1", "0x", "h", "4 1x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(io::ParseSysExText(bad));
  }
}

}  // namespace
}  // namespace qv::test
