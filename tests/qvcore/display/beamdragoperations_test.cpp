/*
 * Checks the two end pitches a beam has after a drag is dropped. CommitBeamDrag shifts the end or
 * ends that were hit, positive steps going down, then lifts the beam until its heads have room:
 * six steps, or three for a grace beam. An expected pitch is thus the sum of drag and push, and a
 * drag of 0 steps shows the push alone.
 */
#include "qvcore/display/beamdragoperations.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/qvcore/display/beam_fixture.h"

namespace qv::test {
namespace {

using Part = DisplayObjectType;

class BeamDragOperationsTest : public BeamFixture {
 protected:
  // Four quavers at x 1000, 1120, 1240 and 1360 (quarters of the beam end
  // at 1090 and 1270), at the pitches given.
  std::shared_ptr<Beam> FourQuavers(std::vector<NotePitch> pitches, NotePitch left, NotePitch right) {
    std::vector<std::shared_ptr<Note>> notes;
    for (size_t i = 0; i < pitches.size(); ++i) notes.push_back(MakeNote(Tick(i) * kQuaver, pitches[i], kQuaver));
    return MakeBeam(notes, left, right);
  }
};

TEST_F(BeamDragOperationsTest, DragsThenPushesTheBeamClearOfTheHeads) {
  struct Case {
    const char* what;
    std::vector<NotePitch> pitches;
    NotePitch left;
    NotePitch right;
    int steps;
    Part hit;
    NotePitch leftAfter;
    NotePitch rightAfter;
  };
  // A head needs the beam at its own pitch plus 6. In the second case the right end drops from 52
  // to 49, the last head at 45 asks for 51, and as it stands in the right quarter just that end
  // comes back up. The head at 125 would need 131, which is out of range, so that beam stays at
  // 127.
  const Case cases[] = {
      {"the body up two steps", {41, 41, 41, 41}, 52, 52, -2, Part::Beam, 54, 54},
      {"the right end down, then pushed back up alone", {41, 41, 41, 45}, 52, 52, 3, Part::BeamRight, 52, 51},
      {"the left end alone", {41, 41, 41, 41}, 52, 52, 1, Part::BeamLeft, 51, 52},
      {"a note in the middle half moves both ends", {41, 47, 41, 41}, 52, 52, 0, Part::Beam, 53, 53},
      {"a note in the left quarter moves the left end", {47, 41, 41, 41}, 52, 52, 0, Part::Beam, 53, 52},
      {"at the top of the range the push gives up", {41, 125, 41, 41}, 127, 127, 0, Part::Beam, 127, 127},
      {"heights never leave 0 to 127", {41, 41, 41, 41}, 52, 52, -1000000, Part::Beam, 127, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto beam = FourQuavers(c.pitches, c.left, c.right);
    BeamDragOperations::CommitBeamDrag(context, beam, kScreen, c.steps, c.hit);
    EXPECT_EQ(beam->GetLeftPitch(), c.leftAfter);
    EXPECT_EQ(beam->GetRightPitch(), c.rightAfter);
  }
}

TEST_F(BeamDragOperationsTest, AGraceBeamKeepsHalfTheMinimumExtension) {
  for (int grace : {1, 0}) {
    SCOPED_TRACE(grace);
    auto beam = FourQuavers({41, 41, 41, 41}, 45, 45);
    // Setting the first note is enough: the other three keep their type, yet the beam 4 steps
    // above them stays put.
    std::dynamic_pointer_cast<Note>(beam->GetFirstNote())->SetGraceType(grace);
    BeamDragOperations::CommitBeamDrag(context, beam, kScreen, 0, Part::Beam);
    // Four steps clear is enough for 3, not for 6.
    if (grace == 1) {
      EXPECT_EQ(beam->GetLeftPitch(), 45);
      EXPECT_EQ(beam->GetRightPitch(), 45);
    } else {
      EXPECT_GE(beam->GetLeftPitch(), 47);
      EXPECT_GE(beam->GetRightPitch(), 47);
    }
  }
}

TEST_F(BeamDragOperationsTest, NothingChangesWhilePlayingOrOnALockedTrack) {
  // The head at 45 is one step under the beam at 46, so a commit that went through would show in
  // the dump by its push as well as its drag.
  auto beam = FourQuavers({41, 41, 41, 45}, 46, 46);
  const auto before = DumpSong(*env.song);
  context.playerStatus = PlayerStatus::Playing;
  BeamDragOperations::CommitBeamDrag(context, beam, kScreen, -3, Part::Beam);
  EXPECT_EQ(DumpSong(*env.song), before);
  context.playerStatus = PlayerStatus::Stopped;
  track->SetEditable(false);
  // A new dump, so that the change to the track itself cannot count as a difference.
  const auto locked = DumpSong(*env.song);
  BeamDragOperations::CommitBeamDrag(context, beam, kScreen, -3, Part::Beam);
  EXPECT_EQ(DumpSong(*env.song), locked);
}

TEST_F(BeamDragOperationsTest, ABeamInPiecesIsPushedInEachSystem) {
  // Two quavers in each system; the last one high.
  std::vector<std::shared_ptr<Note>> notes;
  const NotePitch pitches[] = {41, 41, 41, 47};
  for (int i = 0; i < 4; ++i) notes.push_back(MakeNote(2880 + i * kQuaver, pitches[i], kQuaver));
  auto beam = MakeBeam(notes, 52, 52);
  // The last head needs 47 + 6 = 53. It stands at the beam's right end, so the left end in system
  // 1 keeps its pitch.
  BeamDragOperations::CommitBeamDrag(context, beam, kScreen, 0, Part::Beam);
  EXPECT_EQ(beam->GetLeftPitch(), 52);
  EXPECT_EQ(beam->GetRightPitch(), 53);
}

}  // namespace
}  // namespace qv::test
