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

// An import makes every stave in treble clef, whatever its track's name or
// channel (the drums of channel 10 too); only with the low-notes setting on
// does a stave whose notes average below middle C (step 35, counting one
// more step in the sum) become a bass stave.
TEST_F(MidiCorpusTest, StavesAreTrebleUnlessTheLowNotesSettingMakesLowOnesBass) {
  int bassStaves = 0;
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
      std::map<const IStave*, std::pair<std::int64_t, std::int64_t>> steps;  // sum + 1, count
      for (const auto& note : ObjectsOf<Note>(song->GetNoteList())) {
        auto& [sum, count] = steps.try_emplace(note->GetStave().get(), 1, 0).first->second;
        sum += note->GetPitch();
        ++count;
      }
      for (const auto& clef : ObjectsOf<Clef>(song->GetKeySigList())) {
        SCOPED_TRACE(clef->GetStave()->GetStaveName());
        const auto found = steps.find(clef->GetStave().get());
        const bool low = found != steps.end() && found->second.first / found->second.second < 35;
        EXPECT_EQ(clef->GetClef(), lowNotes && low ? ClefType::Bass : ClefType::Treble);
        bassStaves += lowNotes && low ? 1 : 0;
      }
    }
  }
  // The piano pieces' left hands, at least.
  EXPECT_GE(bassStaves, 5);
}

}  // namespace
}  // namespace qv::test
