// Auto Layout changes how the notes are written, never what plays: a MIDI
// file read, laid out and written again sounds as it did before the run
// (the same notes, onsets and lengths, struck once each), and within a stave
// and track no written note runs past the next written onset unless the
// notes sound together there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/isong.h"
#include "tests/file/midi_sounding.h"
#include "tests/file/midifilereader_fixture.h"
#include "tests/support/temp_folder.h"

namespace qv::test {
namespace {

// A note and the notes tied after it, as written and as sounding.
struct Chain {
  std::int64_t writtenStart = 0;
  std::int64_t writtenEnd = 0;
  std::int64_t soundStart = 0;
  std::int64_t soundEnd = 0;
  NotePitch pitch = 0;
};

// The first written note of a stave and track that runs past a later
// written onset there while the two do not sound together; empty when none.
std::string FirstWrittenOverlap(const ISong& song) {
  std::map<std::pair<const void*, const void*>, std::vector<Chain>> parts;
  for (const auto& [key, object] : song.GetNoteList()) {
    const auto note = std::dynamic_pointer_cast<const Note>(object);
    if (!note || note->GetTieLeft()) {
      continue;
    }
    Chain chain{note->GetTick(), std::int64_t{note->GetTick()} + note->GetDuration(), note->GetPlayTick(),
                std::int64_t{note->GetPlayTick()} + note->GetPlayDuration(), note->GetPitch()};
    std::shared_ptr<const Note> at = note;
    while (const auto tie = std::dynamic_pointer_cast<TieImpl>(at->GetTieRight())) {
      auto next = std::dynamic_pointer_cast<const Note>(tie->GetTieTo());
      if (!next || next == note) {
        break;
      }
      at = std::move(next);
      chain.writtenEnd = std::int64_t{at->GetTick()} + at->GetDuration();
      chain.soundEnd = std::int64_t{at->GetPlayTick()} + at->GetPlayDuration();
    }
    parts[{note->GetStave().get(), note->GetTrack().get()}].push_back(chain);
  }
  for (auto& [part, chains] : parts) {
    std::sort(chains.begin(), chains.end(),
              [](const Chain& a, const Chain& b) { return a.writtenStart < b.writtenStart; });
    for (const Chain& chain : chains) {
      auto later = std::upper_bound(chains.begin(), chains.end(), chain.writtenStart,
                                    [](std::int64_t tick, const Chain& c) { return tick < c.writtenStart; });
      for (; later != chains.end() && later->writtenStart < chain.writtenEnd; ++later) {
        if (chain.soundEnd <= later->soundStart || later->soundEnd <= chain.soundStart) {
          return "p" + std::to_string(chain.pitch) + " written " + std::to_string(chain.writtenStart) + "-" +
                 std::to_string(chain.writtenEnd) + " (sounding " + std::to_string(chain.soundStart) + "-" +
                 std::to_string(chain.soundEnd) + ") runs past p" + std::to_string(later->pitch) + " written at " +
                 std::to_string(later->writtenStart) + " (sounding " + std::to_string(later->soundStart) + "-" +
                 std::to_string(later->soundEnd) + ")";
        }
      }
    }
  }
  return {};
}

class MidiAutoLayoutTest : public MidiReaderTest {
 protected:
  // Reads the file at a crotchet of its own division (so no tick is
  // rounded), writes it, lays the whole score out with the options and
  // writes it again: both files must play the same notes, and the laid-out
  // song must write no note over a later onset of its part.
  void ExpectLayoutKeepsTheMusic(const MidiBytes& original, const dlg::AutoLayoutArgs& args) {
    const Tick crotchet = MidiFileDivision(original);
    m_context.crotchetDuration = crotchet;
    m_context.noteNames = NoteDurationNames(crotchet, "");
    const LoadResult loaded = Load(original);
    ASSERT_TRUE(Succeeded(loaded));
    const std::shared_ptr<ISong> song = SongOf(loaded);
    const Music before = Decode(WrittenMidiBytes(&m_context, *song, m_folder / "before.mid"), 0);

    song->SelectAll();
    song->StartNewOperation("Auto Layout", 1);
    AutoLayout::Create(
        song, &m_notifier, crotchet, 4, 4, &m_context.noteNames, &args, 0,
        [this, song](const std::shared_ptr<Track>& track, const std::shared_ptr<Stave>& stave, Tick tick,
                     NotePitch pitch, SymbolIndex symbol) {
          auto rest = std::make_shared<Ornament>(&m_context, song, &m_notifier, &m_undoManager, track, stave, tick,
                                                 pitch, symbol, 0, Links{}, ObjectType::Ornament);
          song->AddToList(rest);
          return rest;
        },
        [](BeamWarning) { return true; })
        ->Execute();

    const Music after = Decode(WrittenMidiBytes(&m_context, *song, m_folder / "after.mid"), 0);
    EXPECT_EQ(after.notes.size(), before.notes.size());
    ExpectSameNotes(before.notes, after.notes, "the files written before and after Auto Layout");
    EXPECT_EQ(FirstWrittenOverlap(*song), "");
  }

  TempFolder m_folder;
};

// The options that change only how the notes are written (the audio
// quantise, which moves them on purpose, stays off): the defaults, then one
// change each to how lengths are rounded and cut.
struct WritingOptions {
  const char* name;
  void (*change)(dlg::AutoLayoutArgs&);
};

class MidiAutoLayoutCorpusTest : public MidiAutoLayoutTest, public testing::WithParamInterface<WritingOptions> {};

TEST_P(MidiAutoLayoutCorpusTest, EveryRealFileSoundsTheSameAfterAutoLayout) {
  dlg::AutoLayoutArgs args;
  GetParam().change(args);
  std::size_t laidOut = 0;
  for (const std::filesystem::path& path : MidiCorpusFiles()) {
    if (path.parent_path().filename() == "edge") {
      continue;
    }
    SCOPED_TRACE(path.filename().string());
    ExpectLayoutKeepsTheMusic(ReadAll(path), args);
    ++laidOut;
  }
  EXPECT_GE(laidOut, 20u);
}

const WritingOptions kWritingOptions[] = {
    {"Defaults", [](dlg::AutoLayoutArgs&) {}},
    {"TiesOnly", [](dlg::AutoLayoutArgs& a) { a.dotsOrTiesIndex = 1; }},
    {"NoStaccatoAllowance", [](dlg::AutoLayoutArgs& a) { a.staccatoIndex = 2; }},
    {"SemiquaverResolution",
     [](dlg::AutoLayoutArgs& a) {
       a.autoResolution = false;
       a.resolution = "Semiquaver";
     }},
};

INSTANTIATE_TEST_SUITE_P(Options, MidiAutoLayoutCorpusTest, testing::ValuesIn(kWritingOptions),
                         [](const testing::TestParamInfo<WritingOptions>& info) { return info.param.name; });

// One part of notes given as (onset, key, length) at a crotchet of 480.
MidiBytes Part(std::vector<std::tuple<std::uint32_t, std::uint8_t, std::uint32_t>> notes) {
  struct Event {
    std::uint32_t time;
    bool on;
    std::uint8_t key;
  };
  std::vector<Event> events;
  for (const auto& [onset, key, length] : notes) {
    events.push_back({onset, true, key});
    events.push_back({onset + length, false, key});
  }
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.time != b.time ? a.time < b.time : !a.on && b.on;
  });
  std::vector<MidiBytes> messages;
  std::uint32_t time = 0;
  for (const Event& event : events) {
    messages.push_back(Message(event.time - time, 0x90, event.key, event.on ? 100 : 0));
    time = event.time;
  }
  return SmfBytes(0, {TrackChunk(messages)}, 480);
}

TEST_F(MidiAutoLayoutTest, RhythmShapesAreWrittenWithoutOverlapsAndSoundTheSame) {
  const struct {
    const char* shape;
    MidiBytes file;
  } cases[] = {
      {"dotted quaver and semiquaver", Part({{0, 64, 360}, {360, 65, 120}, {480, 67, 480}, {960, 64, 360},
                                             {1320, 62, 120}, {1440, 60, 480}})},
      {"dotted crotchet and quaver", Part({{0, 60, 720}, {720, 62, 240}, {960, 64, 720}, {1680, 65, 240}})},
      {"triplet quavers", Part({{0, 64, 160}, {160, 65, 160}, {320, 67, 160}, {480, 69, 480}})},
      {"triplet crotchets", Part({{0, 60, 320}, {320, 62, 320}, {640, 64, 320}, {960, 65, 960}})},
      {"swung quavers", Part({{0, 60, 320}, {320, 62, 160}, {480, 64, 320}, {800, 65, 160}, {960, 67, 960}})},
      // Played, not typed: onsets spread around the beat, notes held a little
      // short or into the next.
      {"spread onsets", Part({{7, 60, 230}, {236, 62, 255}, {478, 64, 200}, {733, 65, 221}, {955, 67, 490},
                              {1452, 65, 110}, {1555, 64, 130}, {1690, 62, 260}, {1922, 60, 930}})},
  };
  const dlg::AutoLayoutArgs defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    ExpectLayoutKeepsTheMusic(c.file, defaults);
  }
}

}  // namespace
}  // namespace qv::test
