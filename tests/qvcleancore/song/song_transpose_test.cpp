/*
 * Exercises transposing the selected notes and key signatures, and remapping patch numbers through
 * the context's patch list. Pitches here count staff steps and not semitones, with 35 for C, 36
 * for D and 37 for E, and the accidental is stored apart from the pitch. The tests therefore check
 * both values after an edit. The edits work on the current selection, except the patch remapping,
 * which also reaches the track and notes that were not selected.
 */
#include <gtest/gtest.h>

#include <memory>

#include "qvcleancore/objects/keydetails.h"
#include "tests/qvcleancore/song/selection_ops_fixture.h"

namespace qv {
namespace {

class SongTransposeTest : public test::SelectionOpsFixture {};

TEST_F(SongTransposeTest, ADiatonicStepOfTwoKeepsTheAccidentalAndIsOneUndoStep) {
  const auto e = AddSpelledNote(0, 37, 480, Accidental::None);
  const auto cSharp = AddSpelledNote(480, 35, 480, Accidental::Sharp);
  const auto unselected = AddSpelledNote(960, 37, 480, Accidental::None);
  Select(e);
  Select(cSharp);
  const auto before = Dump();

  // A scalar transposition reads the 2 as two staff steps, so 37 becomes 39 and 35 becomes 37. The
  // accidental is carried over as it is, which makes C sharp an E sharp and not a natural.
  TheSong().Transpose(DeltaKeySig(2, KeySigMode::Major, true), false, TransposeType::Scalar, "Transpose");

  EXPECT_EQ(UndoName(), "Transpose");
  EXPECT_EQ(e->GetPitch(), 39) << "E to G";
  EXPECT_EQ(e->GetAccidental().accidental, Accidental::None);
  EXPECT_EQ(cSharp->GetPitch(), 37) << "C sharp to E sharp";
  EXPECT_EQ(cSharp->GetAccidental().accidental, Accidental::Sharp);
  EXPECT_EQ(unselected->GetPitch(), 37);
  EXPECT_TRUE(Selection().Contains(e.get())) << "the selection stays";
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongTransposeTest, KeySignaturesMoveOnlyWhenAskedAndAnEmptyIntervalDoesNothing) {
  const auto keySig = AddKeySig(0, m_stave);
  const auto note = AddSpelledNote(0, 35, 480, Accidental::None);
  Select(keySig);
  Select(note);

  // An interval of 0 must not open an operation, even though key signatures are asked to move and
  // both objects are selected.
  const auto steps = UndoCount();
  TheSong().Transpose(DeltaKeySig(0, KeySigMode::Major, true), true, TransposeType::Chromatic, "Transpose");
  EXPECT_EQ(UndoCount(), steps);
  EXPECT_EQ(note->GetPitch(), 35);

  // A chromatic transposition reads the 2 as semitones: C to D is one staff step, so 35 becomes 36
  // and not 37 as in the scalar case. The second argument is false, so the selected key signature
  // stays at C major.
  TheSong().Transpose(DeltaKeySig(2, KeySigMode::Major, true), false, TransposeType::Chromatic, "Transpose");
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType::CMajor);
  EXPECT_EQ(note->GetPitch(), 36) << "C to D in C major";
  const auto before = Dump();

  // Starts from the state the previous transposition left, so the note goes on from 36 to 37 while
  // the key moves from C to D major. The Undo below takes back this step alone, which is why the
  // Dump was taken in between.
  TheSong().Transpose(DeltaKeySig(2, KeySigMode::Major, true), true, TransposeType::Chromatic, "Transpose");
  EXPECT_EQ(keySig->GetKeySigDetails().GetType(), KeySigType(10)) << "C major to D major";
  EXPECT_EQ(note->GetPitch(), 37);
  TheSong().Undo();
  EXPECT_EQ(Dump(), before);
}

TEST_F(SongTransposeTest, TransposingOneNoteOfATiedPairKeepsTheTie) {
  const auto a = AddSpelledNote(0, 35, 480, Accidental::None);
  const auto b = AddSpelledNote(480, 35, 480, Accidental::None);
  const auto tie = TieNotes(a, b);
  Select(a);

  // Moves one end of the tie, leaving the notes on pitches 36 and 35. The tie must stay in the
  // song with the links on both notes intact, although the two pitches no longer match.
  TheSong().Transpose(DeltaKeySig(1, KeySigMode::Major, true), false, TransposeType::Scalar, "Transpose");

  EXPECT_EQ(a->GetPitch(), 36);
  EXPECT_TRUE(TheSong().IsInList(tie));
  EXPECT_EQ(a->GetTieRight(), tie);
  EXPECT_EQ(b->GetTieLeft(), tie);
}

TEST_F(SongTransposeTest, RemappingPatchesMapsTracksAndNotesAndUndoRestoresBoth) {
  // The list is indexed by the old patch and holds the new one. An entry can carry more than a
  // patch number: 0x10007 has a bit set above the low 16, and the note must receive 7.
  m_context.recordPatchList[0] = 40;
  m_context.recordPatchList[5] = 0x10007;
  const auto zero = AddNote(0, 35, 480);
  zero->SetPatch(0);
  const auto five = AddNote(480, 35, 480);
  five->SetPatch(5);
  const auto fromTrack = AddNote(960, 35, 480);  // plays the track's patch
  m_track->SetPatch(0);

  TheSong().RemapPatches("Translate Patches");

  EXPECT_EQ(UndoName(), "Translate Patches");
  EXPECT_EQ(m_track->GetPatch(), 40);
  EXPECT_EQ(zero->GetPatch(), 40);
  EXPECT_EQ(five->GetPatch(), 7) << "the low 16 bits of the entry";
  // This note keeps its marker value and is not looked up in the list. It follows the track, whose
  // own patch has gone from 0 to 40.
  EXPECT_EQ(fromTrack->GetPatch(), Note::kTrackPatch);

  TheSong().Undo();
  EXPECT_EQ(zero->GetPatch(), 0);
  EXPECT_EQ(five->GetPatch(), 5);
  EXPECT_EQ(m_track->GetPatch(), 0) << "the track's patch comes back with the notes'";
}

}  // namespace
}  // namespace qv
