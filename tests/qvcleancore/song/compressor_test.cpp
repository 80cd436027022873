/*
 * Checks how Compress scales the start ticks, lengths and pitches of the selected objects by
 * percentages, with the first selected object as the fixed point. Most tests file notes through
 * the fixture, select them in a chosen order and go through the helper that opens an undoable
 * operation before compressing. The last two build a Compressor directly, to see Execute refuse
 * when the song or its selection list is missing.
 */
#include "qvcleancore/song/compressor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/lyric.h"
#include "tests/qvcleancore/song/song_ops_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

using test::RecordingSubscriber;

// Turns the written step and accidental back into a MIDI number with a default KeySigDetails, the
// same one AddMidiNote spells with, so a pitch that goes in and comes out unscaled reads the same.
int MidiOf(const Note& note) {
  return KeySigDetails().GetMidiPitch(SpelledPitch{note.GetPitch(), note.GetAccidental().accidental});
}

class CompressorTest : public test::SongOpsFixture {
 protected:
  // The command's frame: one operation, then the compression.
  void Compress(int beatPercent, int pitchPercent, bool adjustStart = true, bool adjustLength = true,
                bool adjustPitch = true) {
    data::CompressArgs args;
    args.beatPercent = beatPercent;
    args.pitchPercent = pitchPercent;
    args.adjustStartBeat = adjustStart;
    args.adjustNoteLength = adjustLength;
    args.adjustPitch = adjustPitch;
    // The operation has to be open before the compression, so that one Undo takes back the whole
    // change under this name.
    TheSong().StartNewOperation("Compress/Expand", 1);
    TheSong().Compress(&args, false);
  }
  std::shared_ptr<Note> AddMidiNote(Tick tick, int midi, Tick duration) {
    const SpelledPitch pitch = KeySigDetails().GetNotePitch(midi);
    auto note = MakeNote(tick, pitch.step, duration);
    m_env.song->AddToList(note);
    // MakeNote is given the step alone, so the accidental has to be set afterwards. Without it, a
    // pitch such as 63 could not be told from its natural neighbour.
    note->SetPitchAndAccidental(pitch.step, pitch.accidental);
    return note;
  }
};

TEST_F(CompressorTest, HalvingTheBeatMovesNotesTowardsTheFirstAndHalvesTheirLengths) {
  const auto a = AddNote(0, 35, 480);
  const auto b = AddNote(480, 36, 480);
  const auto c = AddNote(960, 37, 480);
  for (const auto& note : {a, b, c}) {
    Select(note);
  }
  const auto before = Dump();

  Compress(50, 100);

  EXPECT_EQ(a->GetTick(), 0);
  // Distances from the reference at 0 are halved: 480 becomes 240 and 960 becomes 480. The pitch
  // percentage of 100 leaves 35, 36 and 37 as they were.
  EXPECT_EQ(b->GetTick(), 240);
  EXPECT_EQ(c->GetTick(), 480);
  for (const auto& note : {a, b, c}) {
    EXPECT_EQ(note->GetDuration(), 240);
    EXPECT_EQ(note->GetPitch(), note == a ? 35 : (note == b ? 36 : 37));
  }
  EXPECT_EQ(UndoName(), "Compress/Expand");

  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(CompressorTest, ExpandingAboutALaterFirstNoteNeverGoesBeforeTheStart) {
  const auto first = AddNote(960, 35, 240);
  const auto atHalf = AddNote(480, 35, 240);
  const auto atQuarter = AddNote(240, 35, 240);
  // The selection order makes the note at 960 the reference, though it is the latest of the three.
  for (const auto& note : {first, atHalf, atQuarter}) {
    Select(note);
  }

  Compress(200, 100, true, false, true);

  EXPECT_EQ(first->GetTick(), 960);
  // Doubling the distance gives 960 + (480 - 960) * 2 = 0, exactly the start. For the note at 240
  // the sum is 960 - 1440 = -480, which is held at 0.
  EXPECT_EQ(atHalf->GetTick(), 0);
  EXPECT_EQ(atQuarter->GetTick(), 0);
  EXPECT_EQ(atQuarter->GetDuration(), 240);  // lengths not asked for
}

TEST_F(CompressorTest, PitchIsScaledAboutTheFirstNotesMidiPitch) {
  const struct {
    int percent;
    int midi;
    int expected;
  } cases[] = {
      {200, 64, 68},
      {200, 57, 54},
      {50, 63, 62},  // 1.5 semitones rounds away from zero
  };
  for (const auto& c : cases) {
    // Notes of earlier cases stay in the song, so the selection must be emptied, or an old note
    // would remain first and serve as the reference.
    Selection().DeselectAll();
    const auto reference = AddMidiNote(0, 60, 480);
    const auto note = AddMidiNote(480, c.midi, 480);
    Select(reference);
    Select(note);

    Compress(100, c.percent);

    EXPECT_EQ(MidiOf(*reference), 60) << c.percent << " " << c.midi;
    EXPECT_EQ(MidiOf(*note), c.expected) << c.percent << " " << c.midi;
    EXPECT_EQ(note->GetTick(), 480);
  }
}

TEST_F(CompressorTest, TheFirstSelectedObjectIsTheTimeReferenceAndOthersStay) {
  const auto rest = AddRest(960, m_stave);
  const auto note = AddNote(0, 35, 480);
  const auto laterRest = AddRest(1920, m_stave);
  const auto lyric =
      std::make_shared<Lyric>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, 480, 35,
                              0, "la", SharedFont{}, TextAlignment::Left, Syllabic::Single, false, LyricKind::Lyric, 0);
  m_env.song->AddToList(lyric);
  Select(rest);  // selected first, though later in time
  Select(note);
  Select(laterRest);
  Select(lyric);

  Compress(50, 100);

  EXPECT_EQ(rest->GetTick(), 960);
  // With the rest at 960 as the fixed point, the note goes to 960 - 960 / 2 = 480 and the later
  // rest to 960 + 960 / 2 = 1440. The lyric at 480 would land on 720 if it were scaled, so staying
  // put shows it is left out.
  EXPECT_EQ(note->GetTick(), 480);
  EXPECT_EQ(laterRest->GetTick(), 1440);
  EXPECT_EQ(lyric->GetTick(), 480);
}

TEST_F(CompressorTest, OnlyAdjustingLengthsLengthensEveryNoteAndMovesNone) {
  const auto a = AddNote(0, 35, 480);
  const auto b = AddNote(480, 35, 240);
  Select(b);
  Select(a);

  Compress(150, 100, false, true, false);

  EXPECT_EQ(b->GetTick(), 480);
  // Lengths scale by 1.5 whatever the order of selection: 240 becomes 360 and 480 becomes 720.
  EXPECT_EQ(b->GetDuration(), 360);
  EXPECT_EQ(a->GetTick(), 0);
  EXPECT_EQ(a->GetDuration(), 720);
}

TEST_F(CompressorTest, NotesAndTheirBeamsAreAnnouncedOnlyWhenSomethingIsToBeDone) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 36, 240);
  const auto beam = BeamNotes({a, b});
  Select(a);
  Select(b);
  RecordingSubscriber recorder(m_env.notifier);

  // With both percentages at 100 there is nothing to scale, so no notice of any type may go out,
  // even though all three adjustments are switched on.
  Compress(100, 100);
  EXPECT_TRUE(recorder.Actions().empty());

  Compress(50, 100);
  std::vector<const IPersistable*> changed;
  for (const auto& action : recorder.Actions()) {
    if (action.type == ActionType::Change) {
      changed.push_back(action.object);
    }
  }
  // An assertion that ends the test here, because the index size() - 2 below would wrap round on a
  // shorter list.
  ASSERT_GE(changed.size(), 4u);
  // The last two notices are the second note's beam and then the note.
  EXPECT_EQ(changed[changed.size() - 2], beam.get());
  EXPECT_EQ(changed.back(), b.get());
}

TEST_F(CompressorTest, ACompressorWhoseSongHasGoneChangesNothing) {
  std::shared_ptr<ICompressor> compressor;
  {
    // The environment lives just for this block. Once it is destroyed the compressor has outlived
    // its song, and Execute must report the failed lock and return false.
    test::TestSongEnvironment other;
    compressor = Compressor::Create(other.song, nullptr, &other.notifier, &other.undoManager, data::CompressArgs{}, 0);
  }
  test::LogCapture log;
  EXPECT_FALSE(compressor->Execute());
  EXPECT_TRUE(log.Contains(spdlog::level::err, "attempting to lock song"));
}

TEST_F(CompressorTest, ASongWithoutASelectionListIsRefused) {
  TheSong().SetSelectList(nullptr);
  data::CompressArgs args;
  args.beatPercent = 50;
  const auto compressor = Compressor::Create(m_env.song, &m_context, &m_env.notifier, &m_env.undoManager, args, 0);
  EXPECT_FALSE(compressor->Execute());
}

}  // namespace
}  // namespace qv
