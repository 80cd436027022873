// Every file of the MIDI corpus (real files musicians have, and hand-made
// odd and broken ones) opens as a sensible song or is refused with a clear
// message; none crashes or hangs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/clef.h"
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

// An import makes a stave in treble clef whatever its track's name; a stave
// whose notes average below middle C (step 35, counting one more step in
// the sum) becomes a bass stave when all its notes are drums (channel 10),
// and with the low-notes setting on whatever they are.
TEST_F(MidiCorpusTest, LowDrumStavesAreBassAndOtherLowStavesOnlyWithTheLowNotesSetting) {
  int bassStaves = 0;
  int drumStaves = 0;
  for (const bool lowNotes : {false, true}) {
    Set("MidiFile.ChangeClefIfMoreLowNotesThanHigh", lowNotes);
    for (const std::filesystem::path& file : MidiCorpusFiles()) {
      if (file.parent_path().filename() == "edge") {
        continue;
      }
      SCOPED_TRACE(file.string() + (lowNotes ? " low notes on" : " low notes off"));
      MidiFileReader reader(&m_context, "Quillotone Solivane 5");
      const std::shared_ptr<ISong> song = SongOf(reader.LoadFile(file, 0, 0, false, nullptr));
      ASSERT_NE(song, nullptr);
      struct Steps {
        std::int64_t sum = 1;
        std::int64_t count = 0;
        bool drums = true;
      };
      std::map<const IStave*, Steps> steps;
      for (const auto& note : ObjectsOf<Note>(song->GetNoteList())) {
        Steps& stave = steps[note->GetStave().get()];
        stave.sum += note->GetPitch();
        ++stave.count;
        const auto track = std::dynamic_pointer_cast<Track>(note->GetTrack());
        stave.drums = stave.drums && track != nullptr && track->GetChannel() == 9;
      }
      for (const auto& clef : ObjectsOf<Clef>(song->GetKeySigList())) {
        SCOPED_TRACE(clef->GetStave()->GetStaveName());
        const auto found = steps.find(clef->GetStave().get());
        const bool low = found != steps.end() && found->second.sum / found->second.count < 35;
        const bool drums = found != steps.end() && found->second.drums;
        const bool bass = low && (lowNotes || drums);
        EXPECT_EQ(clef->GetClef(), bass ? ClefType::Bass : ClefType::Treble);
        bassStaves += bass ? 1 : 0;
        drumStaves += bass && drums && !lowNotes ? 1 : 0;
      }
    }
  }
  // The piano pieces' left hands, and the drum kits of the band pieces.
  EXPECT_GE(bassStaves, 5);
  EXPECT_GE(drumStaves, 1);
}

}  // namespace
}  // namespace qv::test
