/*
 * Builds a real frame window on fake window peers and checks how it lays out its panes, routes
 * command numbers and passes a song on to its play pane. Creating the top-level window makes the
 * panes, OnSize then places them, and the tests read the results back from the peers, the shared
 * context or the panes themselves. Both fixtures put the state factory into the context before the
 * frame is created.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/display/displaylist.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/page/pagewindow.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/song.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/panes/iconwindow.h"
#include "qvcore/panes/playbar.h"
#include "qvcore/panes/playwindow.h"
#include "qvcore/panes/readoutwindow.h"
#include "qvcore/panes/rulerwindow.h"
#include "qvcore/panes/statuswindow.h"
#include "qvcore/panes/workwindow.h"
#include "tests/qvcore/panes/pane_fixture.h"

namespace qv {
namespace {

class FramePanesTest : public test::PaneFixture {
 protected:
  FramePanesTest() {
    context.stateFactory = &states;
    main = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*main, {0, 0, 800, 600});
  }

  // The rectangle is relative to the pane's parent, which is why the page starts at (0, 0)
  // although its work window starts lower down.
  geom::Rect<int> At(const IWindow* pane) { return PeerOf(*pane).windowRect; }

  StateFactory states;
  QVFrameWindow* main = nullptr;  // owned by its peer
};

TEST_F(FramePanesTest, MakesThePanesWhereTheyStartAndPlacesThemOnResize) {
  // These are the rectangles given at creation. They overlap and ignore the frame's size; the
  // layout comes only with OnSize.
  EXPECT_EQ(At(main->GetIconWindow()), (geom::Rect<int>{0, 0, 470, 28}));
  EXPECT_EQ(At(main->GetStatusWindow()), (geom::Rect<int>{0, 150, 470, 174}));
  EXPECT_EQ(At(main->GetWorkWindow()), (geom::Rect<int>{0, 60, 470, 160}));
  EXPECT_EQ(At(main->GetRulerWindow()), (geom::Rect<int>{0, 80, 470, 104}));
  ASSERT_NE(main->GetWorkWindow()->GetPageWindow(), nullptr);
  EXPECT_EQ(context.pageWindow, main->GetWorkWindow()->GetPageWindow());

  main->OnSize({800, 600});
  // The bars stack from the top; the work area runs down to the status line
  // and the page fills it.
  EXPECT_EQ(At(main->GetIconWindow()), (geom::Rect<int>{-1, 0, 801, 28}));
  // Running down: icon bar 28, play bar to 28 + 28 = 56, ruler to 56 + 24 = 80. The status line
  // takes the last 24 of 600, so the work area ends at 576 and its page is 576 - 80 = 496 high.
  // The bars and the status line reach one pixel past the frame on both sides; the ruler and work
  // area do not.
  EXPECT_EQ(At(main->GetPlayWindow()), (geom::Rect<int>{-1, 28, 801, 56}));
  EXPECT_EQ(At(main->GetRulerWindow()), (geom::Rect<int>{0, 56, 800, 80}));
  EXPECT_EQ(At(main->GetWorkWindow()), (geom::Rect<int>{0, 80, 800, 576}));
  EXPECT_EQ(At(main->GetWorkWindow()->GetPageWindow()), (geom::Rect<int>{0, 0, 800, 496}));
  EXPECT_EQ(At(main->GetStatusWindow()), (geom::Rect<int>{-1, 576, 801, 600}));

  // A hidden bar takes no room.
  PeerOf(*main->GetIconWindow()).visible = false;
  // With both bars hidden the ruler moves up to 0. The work area runs from 24 to 480 - 24 = 456,
  // which leaves the page 432 high.
  PeerOf(*main->GetPlayWindow()).visible = false;
  main->OnSize({640, 480});
  EXPECT_EQ(At(main->GetRulerWindow()), (geom::Rect<int>{0, 0, 640, 24}));
  EXPECT_EQ(At(main->GetWorkWindow()), (geom::Rect<int>{0, 24, 640, 456}));
  EXPECT_EQ(At(main->GetWorkWindow()->GetPageWindow()), (geom::Rect<int>{0, 0, 640, 432}));
  EXPECT_EQ(At(main->GetStatusWindow()), (geom::Rect<int>{-1, 456, 641, 480}));
}

// A frame whose play pane has its play bar and readout.
class FrameTransportTest : public test::PaneFixture {
 protected:
  // The parts are registered before the frame is created, so that its play pane finds them when it
  // is made.
  FrameTransportTest() {
    PlaybackParts parts;
    parts.makePlayBar = [](PlayWindow& owner) { return MakePlayBar(owner); };
    parts.makeReadout = [](PlayWindow& owner) { return MakeReadoutWindow(owner); };
    RegisterPlaybackParts(std::move(parts));
    context.stateFactory = &states;
    main = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*main, {0, 0, 800, 600});
  }
  // The registration is shared by the whole program and would otherwise carry over into later
  // tests.
  ~FrameTransportTest() override { RegisterPlaybackParts({}); }

  StateFactory states;
  QVFrameWindow* main = nullptr;  // owned by its peer
};

// A song opened from the command line is installed before the frame shows:
// the play pane is not visible yet, and its readout and play bar are set up
// for the song all the same.
TEST_F(FrameTransportTest, ASongOpenedBeforeThePlayPaneShowsSetsUpItsReadoutAndPlayBar) {
  main->OnSize({800, 600});
  auto* bar = dynamic_cast<PlayBar*>(main->GetPlayWindow()->GetPlayBar());
  auto* readout = dynamic_cast<QVReadoutWindow*>(main->GetPlayWindow()->GetReadout());
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(readout, nullptr);
  PeerOf(*main->GetPlayWindow()).visible = false;
  const auto opened = Song::Create(&context, &env.notifier, &env.undoManager, env.config, kCrotchet);
  // An end far from the start makes the play bar scale its range: with divisor 3, 64000 / 3 gives
  // 21333, the fraction dropped.
  opened->GetPlayMarkers()->SetPlayTo(64000);
  context.song = opened;
  main->RefreshPlayer(opened->GetHighestNoteTick());
  EXPECT_EQ(readout->GetText(), "1:1:0");
  EXPECT_EQ(bar->GetDivisor(), 3);
  EXPECT_EQ(bar->GetRangeEnd(), 21333);
}

TEST_F(FramePanesTest, TheStatusLineTakesEnterAndEscapeFirstWhileItEditsAPosition) {
  main->OnSize({800, 600});
  StatusWindow& status = *main->GetStatusWindow();
  // The click lies 45 pixels into the page group, measured from its left edge so that the test
  // does not depend on where the group starts.
  status.MouseUp({status.GetPageGroupLeft() + 45, 10}, MouseModifier::None);
  ASSERT_TRUE(status.IsPositionEditing());
  // The accelerator table changes with the edit: 133 while a position is edited, 1000 again once
  // the edit ends.
  EXPECT_EQ(PeerOf(*main).acceleratorId, 133);
  main->OnCommand(32798);
  EXPECT_FALSE(status.IsPositionEditing());
  EXPECT_EQ(PeerOf(*main).acceleratorId, 1000);

  status.MouseUp({status.GetPageGroupLeft() + 45, 10}, MouseModifier::None);
  main->OnCommand(32797);
  EXPECT_FALSE(status.IsPositionEditing());
}

TEST_F(FramePanesTest, TheTogglesChangeTheSettingsTheStatusButtonsFollow) {
  // Set here because the test counts on the starting value: the first 32776 turns snap on and the
  // second turns it off again.
  context.snap = Snap::Off;
  main->OnCommand(32776);
  main->OnCommand(32774);
  main->OnCommand(32775);
  EXPECT_EQ(context.snap, Snap::On);
  EXPECT_TRUE(context.divisionsMatchNote);
  EXPECT_TRUE(context.playNoteWhenDragging);
  main->OnCommand(32776);
  EXPECT_EQ(context.snap, Snap::Off);
}

TEST_F(FramePanesTest, GoingToAPageOrBarNeedsDigitsWithinTheIntRange) {
  // An empty text, a bar number of nothing but zeros and a digit followed by a letter are ignored
  // without an error.
  const int page = context.currentPage;
  main->GotoPageOrBar({"", true});
  main->GotoPageOrBar({"000", false});
  main->GotoPageOrBar({"1x", true});
  EXPECT_EQ(context.currentPage, page);
  // The number is all digits but larger than an int can hold, so the error from std::stoi reaches
  // the caller. Its wording belongs to the standard library in use.
  try {
    main->GotoPageOrBar({"99999999999", true});
    FAIL() << "no error";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "stoi argument out of range");
  }
}

TEST_F(FramePanesTest, GoingToAPageHasItsDisplayObjectsMadeAnew) {
  AddStave("Piano");
  DisplayList list(&context, &env.notifier);
  context.displayList = &list;
  for (const GotoTarget& target : {GotoTarget{"1", true}, GotoTarget{"1", false}}) {
    // Cleared for each target, so that the page and the bar request must each set it again.
    list.SetRelayout(false);
    main->GotoPageOrBar(target);
    // Otherwise the objects of the page shown before stay on the new one.
    EXPECT_TRUE(list.GetRelayout()) << target.isPage;
  }
  // The list is local to the test, so the context must let go of it before it is destroyed.
  context.displayList = nullptr;
}

TEST_F(FramePanesTest, RefreshLaysThePageOutAndRepaintsItWithTheFrame) {
  DisplayList list(&context, &env.notifier);
  context.displayList = &list;
  test::FakeWindowPeer& page = PeerOf(*main->GetWorkWindow()->GetPageWindow());
  // Creating the windows may already have asked for repaints; emptying both records leaves only
  // those caused by the command.
  page.invalidated.clear();
  PeerOf(*main).invalidated.clear();
  main->OnCommand(662);
  EXPECT_TRUE(list.GetRelayout());
  EXPECT_FALSE(page.invalidated.empty());
  EXPECT_FALSE(PeerOf(*main).invalidated.empty());
  context.displayList = nullptr;
}

}  // namespace
}  // namespace qv
