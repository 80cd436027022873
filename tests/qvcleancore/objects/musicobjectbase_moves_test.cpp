/*
 * Checks how score objects move in time, pitch, track and stave, whether by a shift, by the values
 * of the edit dialog or by quantising. The fixture files the objects in a song, and the operations
 * read from that song what they need, such as the time signature in force or a track found by its
 * name. Results are read from the object's getters, from a recorder of published actions and from
 * the number of undo records.
 */
#include "qvcleancore/objects/musicobjectbase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/test_score_object.h"

namespace qv {
namespace {

using test::RecordingSubscriber;
using test::TestScoreObject;
using Action = RecordingSubscriber::Action;

// The song's crotchet is 960, so a bar of the default 4/4 is 3840 ticks.
constexpr Tick kBar = 3840;

class MusicObjectBaseMovesTest : public test::NoteFixture {
 protected:
  // A score object on the fixture's track and stave, filed in the song.
  std::shared_ptr<TestScoreObject> AddObject(Tick tick, NotePitch pitch = 35) {
    TestScoreObject::Placement placement;
    placement.tick = tick;
    placement.pitch = pitch;
    placement.track = m_track;
    placement.stave = m_stave;
    auto object = m_env.MakeObject(placement);
    m_env.song->AddToList(object);
    return object;
  }

  std::size_t ChangesOf(const IPersistable* object) const {
    std::size_t changes = 0;
    for (const Action& action : m_recorder.Actions()) {
      changes += action.type == ActionType::Change && action.object == object ? 1 : 0;
    }
    return changes;
  }

  // To EditSelected this text means that a field is left as it is. A test starts from here and
  // overwrites just the fields it is about, so the others can't move the object.
  static dlg::EditSelectedValues AllMultiple() {
    dlg::EditSelectedValues values;
    values.beatValue = values.track = values.stave = std::string(dlg::kMultiple);
    return values;
  }

  RecordingSubscriber m_recorder{m_env.notifier};
};

// In the third case 100 + 2 * 3840 + 960 + 5 gives 8745; in the last 3940 - 3 * 960 gives 1060,
// which lies in bar 0. The two ways of passing the start end differently: a bar too many keeps the
// offset 100, ticks too many give 0.
TEST_F(MusicObjectBaseMovesTest, ShiftByBarsBeatsAndTicksKeepsTheOffsetInTheBarAndStopsAtTheStart) {
  const struct {
    Tick start;
    int bars;
    int beats;
    Tick ticks;
    Tick expected;
  } cases[] = {
      {kBar + 100, -1, 0, 0, 100},        // one bar back, same offset in the bar
      {100, -1, 0, 0, 100},               // bar 0 is the first bar: the offset stays
      {100, 2, 1, 5, 2 * kBar + 1065},    // bars, a crotchet beat and ticks
      {100, 0, 0, -5000, 0},              // a result before tick 0 ends at 0
      {kBar + 100, 0, -3, 0, kBar - 2780},  // beats may lead back into an earlier bar
  };
  for (const auto& c : cases) {
    const auto object = AddObject(c.start);
    object->Shift(c.bars, c.beats, c.ticks);
    EXPECT_EQ(object->GetTick(), c.expected) << c.start << " shifted by " << c.bars << ":" << c.beats << ":" << c.ticks;
  }
}

TEST_F(MusicObjectBaseMovesTest, ShiftCountsBeatsInTheTimeSignatureInForce) {
  m_env.song->AddToList(
      std::make_shared<TimeSig>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 6, 8, false));
  const auto object = AddObject(100);
  object->Shift(1, 1, 0);
  EXPECT_EQ(object->GetTick(), 2880 + 480 + 100) << "a 6/8 bar is 2880 ticks, its beat a quaver";
  // Counted from 0, the object is in bar 1, beat 1, offset 100. The delta leads to bar 0, beat 3
  // with the same offset: 3 * 480 + 100 = 1540.
  object->Shift(BarBeatTick(-1, 2, 0, true, 1));
  EXPECT_EQ(object->GetTick(), 3 * 480 + 100);
}

TEST_F(MusicObjectBaseMovesTest, ShiftByAPositionDeltaAddsFieldByFieldAndStopsAtTheStart) {
  const auto object = AddObject(100);
  object->Shift(BarBeatTick(1, 1, 10, true, 1));
  EXPECT_EQ(object->GetTick(), kBar + 960 + 110);
  object->Shift(BarBeatTick(-1, -1, -10, true, 1));
  EXPECT_EQ(object->GetTick(), 100);
  object->Shift(BarBeatTick(0, 0, -500, true, 1));
  EXPECT_EQ(object->GetTick(), 0) << "a negative tick becomes 0";
  const auto early = AddObject(100);
  early->Shift(BarBeatTick(-1, 0, 0, true, 1));
  EXPECT_EQ(early->GetTick(), 100) << "a bar before the first counts as the first";
}

TEST_F(MusicObjectBaseMovesTest, ShiftTickCarriesTheTieAheadAndAnnouncesTheTieBehind) {
  const auto a = AddNote(960, 35, 960);
  const auto b = AddNote(1920, 35, 960);
  const auto c = AddNote(2880, 35, 960);
  const auto left = TieNotes(a, b);
  const auto right = TieNotes(b, c);
  const Tick rightTick = right->GetTick();
  const Tick leftTick = left->GetTick();
  m_recorder.Clear();

  // The middle note has a tie on each side. The second argument picks the tie that moves along;
  // the other keeps its tick and is only published as changed.
  b->ShiftTick(100, 1);
  EXPECT_EQ(b->GetTick(), 2020);
  EXPECT_EQ(right->GetTick(), rightTick + 100) << "the tie on the right travels with the note";
  EXPECT_EQ(left->GetTick(), leftTick) << "the tie on the left stays";
  EXPECT_GE(ChangesOf(left.get()), 1u) << "its end moved with the note";

  b->ShiftTick(-100, 0);
  EXPECT_EQ(b->GetTick(), 1920);
  EXPECT_EQ(left->GetTick(), leftTick - 100) << "direction 0 carries the left tie";
  EXPECT_EQ(right->GetTick(), rightTick + 100);
}

TEST_F(MusicObjectBaseMovesTest, ShiftTickDoesNothingWhileOnlySelectedNotesAreDragged) {
  const auto a = AddNote(0, 35, 960);
  const auto b = AddNote(960, 35, 960);
  const auto tie = TieNotes(a, b);
  m_context.dragOnlySelectedNotes = true;
  // The operation is opened before the records are counted, so that a move let through would add a
  // record and be noticed.
  m_env.song->StartNewOperation("Drag", 1);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  m_recorder.Clear();

  a->ShiftTick(240, 1);
  EXPECT_EQ(a->GetTick(), 0);
  EXPECT_EQ(m_recorder.Count(), 0u) << "not even the tie is announced";
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records);

  m_context.dragOnlySelectedNotes = false;
  a->ShiftTick(240, 1);
  EXPECT_EQ(a->GetTick(), 240);
}

TEST_F(MusicObjectBaseMovesTest, EditSelectedWithEveryTextMultipleOnlyTakesTheUndoCopy) {
  const auto object = AddObject(kBar + 100);
  m_env.song->StartNewOperation("Edit", 1);
  const auto records = m_env.undoManager.GetUndo()->GetUndoCount();
  m_recorder.Clear();

  object->EditSelected(AllMultiple(), 0);
  EXPECT_EQ(object->GetTick(), kBar + 100);
  EXPECT_EQ(object->GetTrack(), m_track);
  EXPECT_EQ(object->GetStave(), m_stave);
  EXPECT_EQ(m_env.undoManager.GetUndo()->GetUndoCount(), records + 1);
  EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(MusicObjectBaseMovesTest, EditSelectedAppliesTheTimeTrackAndStaveGiven) {
  const auto bass = m_env.AddTrack("Bass");
  const auto lower = m_env.AddStave("Lower");
  const auto object = AddObject(kBar + 100);

  dlg::EditSelectedValues values = AllMultiple();
  // With a plus sign the numbers are amounts: 3940 + 3840 + 960 = 8740. Without it they are a
  // position, so 1:2:0 below is the second beat of the first bar, tick 960.
  values.beatValue = "+1:1:0";
  object->EditSelected(values, 0);
  EXPECT_EQ(object->GetTick(), 2 * kBar + 960 + 100) << "a relative time adds to the position";

  values.beatValue = "1:2:0";
  values.track = "BASS";
  values.stave = "lower";
  object->EditSelected(values, 0);
  EXPECT_EQ(object->GetTick(), 960) << "an absolute time counts bar and beat from 1";
  EXPECT_EQ(object->GetTrack(), bass);
  EXPECT_EQ(object->GetStave(), lower);

  values.beatValue = "not a time";
  values.track = "Piano";
  object->EditSelected(values, 0);
  EXPECT_EQ(object->GetTick(), 960) << "an unreadable time leaves the object where it is";
  EXPECT_EQ(object->GetTrack(), m_track) << "and the rest still applies";

  // The object's type outweighs the values given: 3:1:0 would lead to 2 * 3840 = 7680, but the
  // tick stays at 960.
  object->SetObjectType(ObjectType::Track);
  values.beatValue = "3:1:0";
  object->EditSelected(values, 0);
  EXPECT_EQ(object->GetTick(), 960) << "an object of type Track is left alone";
}

TEST_F(MusicObjectBaseMovesTest, TheMidiPitchFollowsTheAccidentalAndTheOctave) {
  // A pitch counts staff steps, seven to the octave, and 35 is MIDI 60. Five steps down, 30 is 52,
  // because those steps are 1, 2, 2, 2 and 1 semitones wide. The accidental is added to that: 34
  // is 59 and a double sharp makes it 61; 36 is 62 and a double flat makes it 60.
  const struct {
    NotePitch pitch;
    Accidental accidental;
    int midi;
  } cases[] = {
      {30, Accidental::Sharp, 53},  {30, Accidental::None, 52},       {35, Accidental::None, 60},
      {35, Accidental::Flat, 59},   {34, Accidental::DoubleSharp, 61}, {36, Accidental::DoubleFlat, 60},
      {31, Accidental::Natural, 53},
  };
  for (const auto& c : cases) {
    const auto object = AddObject(0, c.pitch);
    object->SetPitchAndAccidental(c.pitch, c.accidental);
    EXPECT_EQ(object->GetMidiPitch(), c.midi) << c.pitch << " accidental " << static_cast<int>(c.accidental);
  }
}

TEST_F(MusicObjectBaseMovesTest, OperationsOfAnObjectWhoseSongHasGoneLogAndChangeNothing) {
  const auto object = AddObject(kBar + 100);
  // Both shared pointers must be released; while one is left, the song lives on and the object can
  // still lock it.
  m_context.song.reset();
  m_env.song.reset();
  test::LogCapture log;

  object->Shift(-1, 0, 0);
  object->Shift(BarBeatTick(-1, 0, 0, true, 1));
  dlg::EditSelectedValues values = AllMultiple();
  values.beatValue = "1:1:0";
  object->EditSelected(values, 0);
  EXPECT_EQ(object->GetTick(), kBar + 100);
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 3u);

  // The MIDI pitch needs the song as well. Without it the answer is 0, logged at debug level and
  // not as an error.
  EXPECT_EQ(object->GetMidiPitch(), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "attempting to lock song"));
}

TEST_F(MusicObjectBaseMovesTest, TheHooksReachTheNoteThroughTheBase) {
  const auto note = AddNote(250, 35, 250);
  MusicObjectBase& base = *note;
  // With a grid of 240, the tick and the duration of 250 both come to 240. The call goes through a
  // base reference, so the note's own override has to be reached.
  base.Quantise(QuantiseArgs{240, true, 2});
  EXPECT_EQ(note->GetTick(), 240);
  EXPECT_EQ(note->GetDuration(), 240);

  dlg::EditSelectedValues values = AllMultiple();
  values.channel = std::string(dlg::kMultiple);
  values.octave = "5";
  values.pitch = "D";
  // Octave 5 and D give 43, which is eight steps above 35: one octave and one step, so 60 + 12 + 2
  // = 74.
  base.UpdatePitchFrom(values);
  EXPECT_EQ(note->GetPitch(), 43);
  EXPECT_EQ(base.GetMidiPitch(), 74);

  // Objects that are not notes ignore the note hooks.
  const auto object = AddObject(250);
  std::vector<std::uint64_t> ids;
  object->Quantise(QuantiseArgs{240, true, 2});
  object->AutoQuantise(SmartQuantiseOptions{}, 960);
  object->VisualQuantise(SmartQuantiseOptions{}, 960, ids);
  object->UpdatePitchFrom(values);
  EXPECT_EQ(object->GetTick(), 250);
  EXPECT_EQ(object->GetPitch(), 35);
  EXPECT_TRUE(ids.empty());
}

}  // namespace
}  // namespace qv
