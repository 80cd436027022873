/*
 * Checks how a record of edit values is applied to the selected objects of a song. The tests build
 * a few notes or key signatures, select them, change single fields of a record that otherwise asks
 * for nothing, and hand it to the song. They cover the question put before joined notes are
 * parted, the edit as one undo step, relative pitches on key signatures, and a song without a
 * selection list. Dumps taken before an edit are compared with the song after undo.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "tests/qvcleancore/song/selection_ops_fixture.h"

namespace qv {
namespace {

// Ends in a space, since each expected question is completed by the bare words that follow, such
// as "staves?".
const std::string kQuestionStart =
    "Some notes have attachments. Do you wish to remove the notes from the attachments so that they can be changed "
    "to different ";

class SongEditSelectedTest : public test::SelectionOpsFixture {
 protected:
  static dlg::EditSelectedArgs Untouched() { return test::UntouchedEditArgs(); }
};

TEST_F(SongEditSelectedTest, TheQuestionNamesWhatChangesWhenANoteIsJoinedToAnUnselectedOne) {
  const auto a = AddNote(0, 35, 480);
  const auto b = AddNote(480, 35, 480);
  TieNotes(a, b);
  // Only one end of the tie is selected, so moving it to another stave or track would part it from
  // the other note.
  Select(a);
  const struct {
    bool stave;
    bool track;
    std::string expected;
  } cases[] = {
      {false, false, ""},
      {true, false, kQuestionStart + "staves?"},
      {false, true, kQuestionStart + "tracks?"},
      {true, true, kQuestionStart + "staves or tracks?"},
  };
  for (const auto& c : cases) {
    dlg::EditSelectedArgs args = Untouched();
    args.staveHasChanged = c.stave;
    args.trackHasChanged = c.track;
    EXPECT_EQ(TheSong().GetDetachQuestion(args), c.expected) << c.stave << c.track;
  }

  // Selecting adds to the selection, so both ends of the tie are now in it and the same stave
  // change needs no question.
  Select(b);
  dlg::EditSelectedArgs args = Untouched();
  args.staveHasChanged = true;
  EXPECT_EQ(TheSong().GetDetachQuestion(args), "") << "every joined note is selected";
}

TEST_F(SongEditSelectedTest, EditingAppliesTheRecordToEveryNoteAsOneUndoStep) {
  const auto a = AddNote(0, 35, 240);
  const auto b = AddNote(240, 36, 240);
  const auto c = AddNote(480, 37, 240);
  const auto beam = BeamNotes({a, b});
  for (const auto& object : std::vector<std::shared_ptr<const ISelectable>>{a, b, c, beam}) {
    Select(object);
  }
  // The dump is taken after the beam is made, so one Undo has to bring back the beamed notes
  // exactly and go no further.
  const auto before = Dump();
  dlg::EditSelectedArgs args = Untouched();
  args.velocity = "64";

  TheSong().EditSelected(args, false, "Edit Selected");

  EXPECT_EQ(UndoName(), "Edit Selected");
  for (const auto& note : {a, b, c}) {
    EXPECT_EQ(note->GetVelocity(), 64);
    EXPECT_EQ(note->GetPitch(), note == a ? 35 : note == b ? 36 : 37) << "no pitch pass for [multiple]";
  }
  EXPECT_TRUE(TheSong().IsInList(beam));
  EXPECT_EQ(Selection().size(), 4u);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongEditSelectedTest, ARelativePitchMovesSelectedKeySignaturesByItsSemitones) {
  const struct {
    const char* pitch;
    const char* octave;
    KeySigType expected;
  } cases[] = {
      {"+2", "[multiple]", KeySigType(10)},      // C major to D major
      {"-" "1234567890123", "[multiple]", KeySigType::CMajor},  // too long: 0
      {"+x", "[multiple]", KeySigType::CMajor},
      {"D", "4", KeySigType::CMajor},            // absolute: key signatures stay
      {"[multiple]", "+1", KeySigType::CMajor},  // a relative octave alone
  };
  for (const auto& c : cases) {
    const auto keySig = AddKeySig(0, m_stave);
    // The signatures of earlier rows must not be edited again, so the selection is emptied before
    // this row's own is selected.
    Selection().DeselectAll();
    Select(keySig);
    const auto before = Dump();
    dlg::EditSelectedArgs args = Untouched();
    args.pitch = c.pitch;
    args.octave = c.octave;

    TheSong().EditSelected(args, false, "Edit Selected");

    EXPECT_EQ(keySig->GetKeySigDetails().GetType(), c.expected) << c.pitch << " " << c.octave;
    // Undo runs for the rows that move nothing as well, and it must not take out the signature
    // added before the dump.
    TheSong().Undo();
    EXPECT_EQ(Dump(), before) << c.pitch << " " << c.octave;
  }
}

TEST_F(SongEditSelectedTest, WithoutASelectionListNothingIsAskedOrStarted) {
  TheSong().SetSelectList(nullptr);
  dlg::EditSelectedArgs args = Untouched();
  args.staveHasChanged = true;
  const auto steps = UndoCount();
  EXPECT_EQ(TheSong().GetDetachQuestion(args), "");
  TheSong().EditSelected(args, false, "Edit Selected");
  EXPECT_EQ(UndoCount(), steps);
}

}  // namespace
}  // namespace qv
