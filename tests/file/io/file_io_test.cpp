/*
 * Checks that a path's extension picks a FileType and that the FileType picks the reader and
 * writer classes. The two tests meet only in that enum: the first maps path strings to it, the
 * second hands its values to the factories. No song is read or written; only the class of the
 * returned object is checked.
 */
#include <gtest/gtest.h>

#include "file/io/file_io.h"
#include "file/json/jsonwriter.h"
#include "file/midifilereader.h"
#include "file/midifilewriter.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "tests/support/fake_context.h"

namespace qv {
namespace {

// Only the end of the last path component counts, so dir.mid/a.duz is Duz. A bare .mid has no
// extension, and whatever is not recognised, even an empty path, becomes Qv.
TEST(FileTypeTest, ExtensionChoosesTheTypeWhateverItsCase) {
  const struct {
    const char* path;
    FileType expected;
  } cases[] = {
      {"Song.MID", FileType::StandardMidi}, {"a.DuZ", FileType::Duz},     {"x.QVJSON", FileType::QvJson},
      {"a.qvjson", FileType::QvJson},       {"b.qvo", FileType::Qvo},     {"c.qv", FileType::Qv},
      {"dir.mid/a.duz", FileType::Duz},     {"a.duz.tmp", FileType::Qv},  {"a.mid.bak", FileType::Qv},
      {"a.txt", FileType::Qv},              {"readme", FileType::Qv},     {".mid", FileType::Qv},
      {".duz", FileType::Qv},               {"dir.mid/..", FileType::Qv}, {"a.mid.", FileType::Qv},
      {"", FileType::Qv},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileType(c.path), c.expected) << c.path;
  }
}

TEST(FileFactoryTest, EachTypeGetsItsReaderAndWriter) {
  test::FakeContext context;
  const std::string title = "Quillotone Solivane 5";
  EXPECT_NE(dynamic_cast<MidiFileReader*>(CreateFileReader(FileType::StandardMidi, &context, title).get()), nullptr);
  EXPECT_NE(dynamic_cast<MidiFileWriter*>(CreateFileWriter(FileType::StandardMidi, &context, title).get()), nullptr);
  EXPECT_NE(dynamic_cast<JsonWriter*>(CreateFileWriter(FileType::QvJson, &context, title).get()), nullptr);
  // QvJson is read by the same class as the other three but written by JsonWriter, so the writer
  // loop leaves it out.
  for (const FileType type : {FileType::Qv, FileType::Duz, FileType::Qvo, FileType::QvJson}) {
    EXPECT_NE(dynamic_cast<QV2FileReader*>(CreateFileReader(type, &context, title).get()), nullptr);
  }
  for (const FileType type : {FileType::Qv, FileType::Duz, FileType::Qvo}) {
    EXPECT_NE(dynamic_cast<QV2FileWriter*>(CreateFileWriter(type, &context, title).get()), nullptr);
  }
}

}  // namespace
}  // namespace qv
