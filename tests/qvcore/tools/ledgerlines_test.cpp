// Ledger lines beside the ghost of a note: how many, on which side, and
// that they go with the ghost.

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/tools/musictoolbase.h"
#include "qvcore/tools/notetool.h"
#include "tests/qvcore/tools/notetool_fixture.h"

namespace qv::test {
namespace {

TEST(LedgerLineArithmetic, HalfAGapOutsideNeedsNoLineOneGapOneLine) {
  // Middle line at 1000, gap 100: top line 800, bottom line 1200.
  struct Case {
    int y;
    LedgerLineRun run;
  };
  for (const Case& c : {Case{1000, {0, 0}}, Case{800, {0, 0}}, Case{750, {0, 800}}, Case{700, {1, 800}},
                        Case{650, {1, 800}}, Case{550, {2, 800}}, Case{1250, {0, 1200}}, Case{1300, {-1, 1200}},
                        Case{1500, {-3, 1200}}}) {
    EXPECT_EQ(ComputeLedgerLines(c.y, 1000, 100), c.run) << c.y;
  }
  EXPECT_EQ(ComputeLedgerLines(0, 1000, 0), LedgerLineRun{});
}

class LedgerLinesTest : public ToolPageFixture {
 protected:
  LedgerLinesTest() : tool(std::make_shared<NoteTool>(&context, &env.notifier, nullptr)) {}

  // Shows the ghost of a note at the note pitch as read in the clef and
  // answers the ledger count the tool drew, checking the overlays.
  int CountFor(ClefType clef, NotePitch pitch) {
    const int displayPitch = PitchUtils::NotePitchToDisplayPitch(static_cast<int>(clef), 0, pitch);
    const geom::Point<int> at{XOf(960), YOf(displayPitch)};
    tool->HideUserCursor(immediate);
    tool->ShowUserCursor(immediate, CursorPos({0, 0}, at, at, ScorePos(960, ruler, stave, displayPitch)));
    const int count = tool->GetLedgerLineCount();
    EXPECT_EQ(peer->overlays.size(), static_cast<std::size_t>(std::abs(count)));
    for (const WindowOverlay& line : peer->overlays) {
      EXPECT_EQ(line.kind, 1);
      EXPECT_EQ(line.from.y, line.to.y);
      // Lines above the stave lie above the note's stave middle, lines below
      // below it.
      const int middle = YOf(35);
      const int middleY = immediate.LogicalToDevice({0, middle}).y;
      EXPECT_EQ(line.from.y < middleY, count > 0) << line.from.y;
    }
    return count;
  }

  std::shared_ptr<NoteTool> tool;
};

TEST_F(LedgerLinesTest, CountsFollowTheClefAndThePitch) {
  tool->PrepareNewObject(NotePrototype());
  // Steps: middle C is 35, seven to the octave.
  struct Case {
    ClefType clef;
    NotePitch pitch;
    int count;
  };
  const Case cases[] = {
      {ClefType::Treble, 35, -1},  // middle C: one line below
      {ClefType::Treble, 34, -1},  // B3 hangs from it
      {ClefType::Treble, 33, -2},  // A3
      {ClefType::Treble, 36, 0},   // D4 under the bottom line
      {ClefType::Treble, 45, 0},   // F5 on the top line
      {ClefType::Treble, 46, 0},   // G5 above it
      {ClefType::Treble, 47, 1},   // A5
      {ClefType::Treble, 49, 2},   // C6
      {ClefType::Bass, 35, 1},     // middle C above the bass stave
      {ClefType::Bass, 33, 0},     // A3 on the top line
      {ClefType::Bass, 24, 0},     // F2 under the bottom line
      {ClefType::Bass, 23, -1},    // E2
      {ClefType::Bass, 21, -2},    // C2
      {ClefType::Alto, 35, 0},     // middle C on the middle line
      {ClefType::Alto, 41, 1},     // B4
      {ClefType::Alto, 29, -1},    // D3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountFor(c.clef, c.pitch), c.count) << ClefTypeName(c.clef) << " " << c.pitch;
  }
}

TEST_F(LedgerLinesTest, HidingTheGhostTakesItsLinesAndAnInvalidPositionDrawsNone) {
  tool->PrepareNewObject(NotePrototype());
  ASSERT_EQ(CountFor(ClefType::Treble, 49), 2);
  EXPECT_TRUE(tool->AreLedgerLinesShown());
  tool->HideUserCursor(immediate);
  EXPECT_TRUE(peer->overlays.empty());
  EXPECT_FALSE(tool->AreLedgerLinesShown());
  const geom::Point<int> at{XOf(960), YOf(49)};
  tool->ShowUserCursor(immediate, CursorPos({0, 0}, at, at, ScorePos()));
  EXPECT_FALSE(tool->AreLedgerLinesShown());
  EXPECT_TRUE(peer->overlays.empty());
}

TEST_F(LedgerLinesTest, AnObjectThatIsNotANoteGetsNoLines) {
  tool->PrepareNewObject(
      PlayMarker::Create(&context, env.song, &env.notifier, &env.undoManager, -1, 36, ObjectType::PlayMarker));
  const geom::Point<int> at{XOf(960), YOf(49)};
  tool->ShowUserCursor(immediate, CursorPos({0, 0}, at, at, ScorePos(960, ruler, stave, 49)));
  EXPECT_TRUE(tool->IsUserCursorShown());
  EXPECT_FALSE(tool->AreLedgerLinesShown());
  EXPECT_EQ(tool->GetLedgerLineCount(), 0);
}

TEST_F(LedgerLinesTest, AScrollStartHidesTheGhostUnlessASongRunIsInFlight) {
  tool->PrepareNewObject(NotePrototype());
  CountFor(ClefType::Treble, 49);
  PageWindow::SetSongRunInFlight(true);
  tool->DisableLedgerLinesTemporarily("start");
  PageWindow::SetSongRunInFlight(false);
  EXPECT_TRUE(tool->IsUserCursorShown());
  tool->DisableLedgerLinesTemporarily("finish");
  EXPECT_TRUE(tool->IsUserCursorShown());
  tool->DisableLedgerLinesTemporarily("start");
  EXPECT_FALSE(tool->IsUserCursorShown());
  EXPECT_TRUE(peer->overlays.empty());
}

}  // namespace
}  // namespace qv::test
