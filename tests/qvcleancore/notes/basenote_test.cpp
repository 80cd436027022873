/*
 * Checks what notes do with the song around them: their place in the note list, play length,
 * channel, pitch, movement, ties and copying. Much of this is worked out from other objects at the
 * time of the call, such as the key signature on the stave or the settings in the context. The
 * tests therefore change those objects and ask the same note again. Others take the stave or the
 * song away, or lock the track, and expect the note to stay as it was.
 */
#include "qvcleancore/notes/basenoteimpl.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/note_edit_values.h"
#include "qvcleancore/objects/keysig.h"
#include "tests/qvcleancore/notes/note_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

class BaseNoteTest : public test::NoteFixture {
 protected:
  void SetOneBasedChannels(bool oneBased) {
    m_context.config->SetBool("Preferences.OneBasedChannels", oneBased);
    // The notes read the loaded control flags, so a changed setting has no effect until they are
    // reloaded.
    m_context.ReloadControlFlags();
  }
};

TEST_F(BaseNoteTest, TheListKeyOrdersNotesByTickThenPitch) {
  EXPECT_EQ(MakeNote(480, 35, 240)->hashValue(), 96335u);
  const auto low = AddNote(960, 30, 240);
  const auto high = AddNote(960, 40, 240);
  // Added last and with the highest pitch, this note still comes first, because the tick outweighs
  // the pitch.
  const auto early = AddNote(480, 50, 240);
  const ObjectList& list = m_env.song->GetNoteList();
  ASSERT_EQ(list.size(), 3u);
  auto it = list.begin();
  EXPECT_EQ(it++->second.get(), early.get());
  EXPECT_EQ(it++->second.get(), low.get());
  EXPECT_EQ(it->second.get(), high.get());
}

TEST_F(BaseNoteTest, APlayDurationOffsetReplacesTheTupletShortening) {
  const auto note = MakeNote(0, 35, 240);
  EXPECT_EQ(note->GetPlayDuration(), 240);
  note->SetTripletFlag(1);
  // The flag takes the length to two thirds: 240 becomes 160. Once an offset is set it counts from
  // the full 240, so 10 gives 250 and not 170.
  EXPECT_EQ(note->GetPlayDuration(), 160);
  note->SetPlayDurationTickOffset(10);
  EXPECT_EQ(note->GetPlayDuration(), 250);
  note->SetPlayDurationTickOffset(-250);
  // The result is not held at 0: 240 - 250 stays -10, and callers must expect a negative length.
  EXPECT_EQ(note->GetPlayDuration(), -10);
  EXPECT_EQ(MakeNote(0, 35, 100)->GetPlayDuration(), 100);
  const auto odd = MakeNote(0, 35, 100);
  odd->SetTripletFlag(1);
  EXPECT_EQ(odd->GetPlayDuration(), 66) << "two thirds, truncated";
}

TEST_F(BaseNoteTest, ChannelTextsFollowTheOneBasedSetting) {
  const struct {
    bool oneBased;
    int start;
    const char* text;
    int channel;
  } cases[] = {
      {true, 3, "5", 4},  {false, 3, "5", 5},   {true, 3, "+2", 4}, {false, 3, "+2", 5},
      {true, 3, "-1", 1}, {false, 3, "x", 0},   {true, 3, "", 255},  {true, 3, "99999999999", 255},
  };
  for (const auto& c : cases) {
    SetOneBasedChannels(c.oneBased);
    const auto note = MakeNote(0, 35, 240);
    note->SetChannel(static_cast<std::uint8_t>(c.start));
    note->SetChannelFromText(c.text);
    EXPECT_EQ(note->GetChannel(), c.channel) << c.text << " one-based " << c.oneBased;
  }
}

TEST_F(BaseNoteTest, EditSelectedTakesTheChannelAndLeavesMultipleValuesAlone) {
  const auto note = AddNote(960, 35, 240);
  note->SetChannel(3);
  dlg::EditSelectedValues values;
  // This text means that the selected objects differ in a field, and a field holding it must be
  // left alone. It is set in all the fields here, so each later call changes just what the test
  // fills in.
  values.beatValue = std::string(dlg::kMultiple);
  values.track = std::string(dlg::kMultiple);
  values.stave = std::string(dlg::kMultiple);
  values.channel = std::string(dlg::kMultiple);
  values.velocity = values.type = values.patch = values.accent = std::string(dlg::kMultiple);
  values.horizontalOffset = values.playStartOffset = values.durationOffset = std::string(dlg::kMultiple);
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetChannel(), 3);
  EXPECT_EQ(note->GetTick(), 960);

  values.channel = std::string(dlg::kUseChannelFromLayer);
  note->EditSelected(values, 0);
  // 255 is the stored value for taking the channel from elsewhere, not a channel number.
  EXPECT_EQ(note->GetChannel(), 255);

  // The channel text counts from one here, so "10" is stored as 9. The plus sign makes the
  // position relative to where the note stands.
  values.channel = "10";
  values.beatValue = "+1:0:0";
  note->EditSelected(values, 0);
  EXPECT_EQ(note->GetChannel(), 9);
  EXPECT_EQ(note->GetTick(), 960 + 4 * 960) << "one bar of 4/4 later";
}

TEST_F(BaseNoteTest, ShiftKeepsTheOffsetInTheBarAndStopsAtTheStart) {
  const auto note = AddNote(960 * 4 + 100, 35, 240);
  // The note stands 100 ticks into the second bar, and one bar back keeps those 100 ticks.
  note->Shift(-1, 0, 0);
  EXPECT_EQ(note->GetTick(), 100);
  // The bar stops at the first one while the offset stays, so the note does not fall to tick 0. A
  // shift by ticks has no offset to keep and does stop at 0 below.
  note->Shift(-1, 0, 0);
  EXPECT_EQ(note->GetTick(), 100) << "bar 0 is the first bar";
  note->Shift(0, 1, 0);
  EXPECT_EQ(note->GetTick(), 1060);
  note->Shift(0, 0, -5000);
  EXPECT_EQ(note->GetTick(), 0);
}

TEST_F(BaseNoteTest, PitchFromTextsIsAbsoluteOrATranspositionInTheKey) {
  const auto note = AddNote(0, 30, 240);
  note->SetPitch("4", "C", Accidental::Sharp);
  // Octave 4 starts at step 35, seven steps to an octave, and C is its first. The sharp leaves the
  // step alone and raises the key from 60 to 61.
  EXPECT_EQ(note->GetPitch(), 35);
  EXPECT_EQ(note->GetAccidental().accidental, Accidental::Sharp);
  EXPECT_EQ(note->GetMidiPitch(), 61);

  note->SetPitch("4", "", Accidental::Flat);
  EXPECT_EQ(note->GetPitch(), 35) << "no letter: no change";
  note->SetPitch("x", "D", Accidental::None);
  EXPECT_EQ(note->GetPitch(), -7 + 1 + 7) << "an octave that is no number reads -1";
  // A number too large throws, unlike text that is no number, which reads as -1.
  EXPECT_THROW(note->SetPitch("99999999999", "C", Accidental::None), std::out_of_range);

  note->SetPitch("4", "C", Accidental::None);
  // Signed texts transpose: one octave and two semitones take key 60 to 74. The step goes from 35
  // to 43, seven for the octave and one from C to D.
  note->SetPitch("+1", "+2", Accidental::None);
  EXPECT_EQ(note->GetMidiPitch(), 74) << "an octave and a tone up";
  EXPECT_EQ(note->GetPitch(), 43);
}

TEST_F(BaseNoteTest, PitchTextsLeaveALockedTrackAloneAndAnnounceAnAccidentalChange) {
  const auto note = AddNote(0, 35, 240);
  test::RecordingSubscriber recorder(m_env.notifier);
  StartOperation();
  // Sets a known starting pitch, and the recorder is cleared afterwards, so the next call differs
  // in the accidental alone.
  note->SetPitch("4", "C", Accidental::None);
  const NotePitch pitch = note->GetPitch();
  recorder.Clear();
  note->SetPitch("4", "C", Accidental::Sharp);
  EXPECT_EQ(note->GetAccidental().accidental, Accidental::Sharp);
  ASSERT_EQ(recorder.Actions().size(), 1u) << "an accidental alone is a change";
  EXPECT_EQ(recorder.Actions()[0].type, ActionType::Change);

  m_track->SetEditable(false);
  recorder.Clear();
  // An absolute pitch, a transposition and a direct accidental are each tried, since all three
  // have to respect the lock.
  note->SetPitch("5", "D", Accidental::Flat);
  note->SetPitch("+1", "+2", Accidental::None);
  note->SetAccidental(Accidental::Natural);
  EXPECT_EQ(note->GetPitch(), pitch);
  EXPECT_EQ(note->GetAccidental().accidental, Accidental::Sharp);
  EXPECT_TRUE(recorder.Actions().empty());
}

TEST_F(BaseNoteTest, TheMidiPitchTakesTheKeyInForceOnTheStave) {
  // E and F are neighbouring steps one semitone apart, 52 and 53. An E sharp therefore shares the
  // key number of a plain F while it stays on its own step.
  const auto e = AddNote(960, 30, 240);
  const auto f = AddNote(960, 31, 240);
  e->SetAccidentalValue(static_cast<int>(Accidental::Sharp));
  EXPECT_EQ(e->GetMidiPitch(), 53) << "E sharp";
  e->SetAccidentalValue(static_cast<int>(Accidental::None));
  EXPECT_EQ(e->GetMidiPitch(), 52);
  EXPECT_EQ(f->GetMidiPitch(), 53);
  auto key = std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_stave, 0,
                                      KeySigDetails(KeySigType::DMajor, KeySigMode::Major), 0);
  m_env.song->AddToList(key);
  // The note itself has not changed: its key number is worked out again from the signature now in
  // force.
  EXPECT_EQ(f->GetMidiPitch(), 54) << "F sharp in D major";
  EXPECT_EQ(e->GetMidiPitch(), 52);
}

TEST_F(BaseNoteTest, ANoteWhoseStaveHasGoneAnswersWithoutTouchingIt) {
  // Not filed in the song, so that nothing but this test holds it.
  auto stave = std::make_shared<Stave>(nullptr, m_env.song, &m_env.notifier, &m_env.undoManager, 0, 10, 10, "Gone",
                                       true, true, 1, 1, true, true, false, false);
  auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, stave, 0, 35, 240,
                           100, Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None,
                           true, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  stave.reset();
  // The note does not keep its stave alive, so once the last owner lets go it finds none. It must
  // then answer with fallbacks: key 0, an unchanged pitch and a placeholder for the stave's name.
  ASSERT_EQ(note->GetStave(), nullptr);
  test::LogCapture log;
  EXPECT_EQ(note->GetMidiPitch(), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::err, "has no stave"));
  note->SetPitch("+1", "0", Accidental::None);
  EXPECT_EQ(note->GetPitch(), 35);
  EXPECT_EQ(note->GetProperties().at("stave"), "<unknown>");
}

TEST_F(BaseNoteTest, OperationsOfANoteWhoseSongHasGoneLogAndChangeNothing) {
  auto note = MakeNote(960, 35, 240);
  // The context and the environment each hold the song, so both must let go before it is gone.
  m_context.song.reset();
  m_env.song.reset();
  test::LogCapture log;
  note->Shift(1, 0, 0);
  EXPECT_EQ(note->GetTick(), 960);
  EXPECT_FALSE(note->CheckIfAllNotesSelected(false));
  note->EditNote(NoteEditValues{}, 0);
  // One error each for the shift, the selection check and the edit. The key number is asked for
  // after this count, and it reports the missing song at debug level.
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 3u);
  EXPECT_EQ(note->GetMidiPitch(), 0);
  EXPECT_TRUE(log.Contains(spdlog::level::debug, "attempting to lock song"));
}

TEST_F(BaseNoteTest, CheckIfAllNotesSelectedFollowsTiesAndAsksForTheConnectorsOnRequest) {
  const auto lone = AddNote(0, 35, 240);
  EXPECT_TRUE(lone->CheckIfAllNotesSelected(true)) << "joined to nothing";

  const auto a = AddNote(960, 35, 240);
  const auto b = AddNote(1200, 35, 240);
  const auto c = AddNote(1440, 35, 240);
  const auto ab = TieNotes(a, b);
  const auto bc = TieNotes(b, c);
  Select(a);
  Select(c);
  // The two notes around it are selected, but b itself is not, and it counts as well.
  EXPECT_FALSE(b->CheckIfAllNotesSelected(false));
  Select(b);
  EXPECT_TRUE(b->CheckIfAllNotesSelected(false));
  // The search follows ties in both directions and across the whole chain: from c it reaches a
  // through b.
  EXPECT_TRUE(c->CheckIfAllNotesSelected(false));
  EXPECT_FALSE(b->CheckIfAllNotesSelected(true)) << "the ties are not selected";
  Select(ab);
  Select(bc);
  EXPECT_TRUE(a->CheckIfAllNotesSelected(true));
}

TEST_F(BaseNoteTest, CopyFromTakesEveryFieldAndRefusesAnotherClass) {
  const auto source = AddNote(480, 40, 120);
  source->SetChannel(7);
  source->SetStatus(0x80);
  const auto target = MakeNote(0, 35, 240);
  test::RecordingSubscriber recorder(m_env.notifier);
  // The cast chooses the overload for the general interface, which has to find out the real class
  // at run time.
  target->CopyFrom(static_cast<const IPersistable&>(*source));
  EXPECT_EQ(target->GetChannel(), 7);
  EXPECT_EQ(target->GetStatus(), 0x80);
  // Even the id is taken over, so the target then stands for the same object as the source.
  EXPECT_EQ(target->GetId(), source->GetId());
  EXPECT_EQ(target->GetTick(), 480);
  EXPECT_EQ(recorder.Actions().size(), 1u);
  const auto other = m_env.MakeObject(5);
  EXPECT_THROW(target->CopyFrom(static_cast<const IPersistable&>(*other)), std::bad_cast);
  // The wrong class is refused before anything is written, so the note keeps the values from the
  // first copy.
  EXPECT_EQ(target->GetTick(), 480);
}

}  // namespace
}  // namespace qv
