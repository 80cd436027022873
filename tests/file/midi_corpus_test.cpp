// Every file of the MIDI corpus (real files musicians have, and hand-made
// odd and broken ones) opens as a sensible song or is refused with a clear
// message; none crashes or hangs.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "qvcleancore/notes/note.h"
#include "tests/file/midifilereader_fixture.h"

namespace qv::test {
namespace {

class MidiCorpusTest : public MidiReaderTest {};

TEST_F(MidiCorpusTest, EveryFileOpensAsASongOrIsRefusedWithAMessage) {
  const std::vector<std::filesystem::path> files = MidiCorpusFiles();
  ASSERT_GE(files.size(), 30u) << MidiCorpusFolder();
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    const bool realFile = file.parent_path().filename() != "edge";
    m_log.Clear();
    MidiFileReader reader(&m_context, "Quillotone Solivane 5");
    const LoadResult result = reader.LoadFile(file, 0, 0, false, nullptr);
    const std::shared_ptr<ISong> song = SongOf(result);
    EXPECT_EQ(Succeeded(result), song != nullptr);
    if (song != nullptr) {
      // An odd file may hold no notes at all (an empty song is its sensible
      // reading); a real one must come with its tracks, staves and notes.
      if (realFile) {
        EXPECT_FALSE(song->GetTracks().empty());
        EXPECT_FALSE(song->GetStaves().empty());
        EXPECT_GT(ObjectsOf<Note>(song->GetNoteList()).size(), 50u);
      }
    } else {
      EXPECT_FALSE(realFile) << "a real file was refused";
      EXPECT_FALSE(m_log.Find(spdlog::level::err, "").empty()) << "refused without a message";
    }
  }
}

}  // namespace
}  // namespace qv::test
