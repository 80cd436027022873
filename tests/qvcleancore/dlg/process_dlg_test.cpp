/*
 * Checks the small progress window: where it is placed, what it paints, how messages reach it and
 * how it is closed or cancelled. The fixture hands each new window to a fake factory, whose peer
 * then owns it and plays the part of the system window. A test posts messages or sends mouse and
 * timer input, pumps the peer's queue where the effect is deferred, and then reads the window's
 * state, the peer's record or the calls a recording renderer collected. Painting before pumping
 * would still show the old message.
 */
#include "qvcleancore/dlg/process_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/fake_window.h"
#include "tests/support/recording_renderer.h"

namespace qv::dlg {
namespace {

using test::FakeWindowFactory;
using test::FakeWindowPeer;
using test::RenderCall;
using test::RenderOp;
using test::RecordingRenderer;

// The window is 340 by 120. For the first parent, left is 100 + (800 - 340) / 2 = 330 and top is
// 100 + (600 - 120) / 2 - 20 = 320. The limit is the parent's own corner, not zero, so the last
// row keeps its negative position: -500 + 330 = -170 and -300 + 240 - 20 = -80.
TEST(ProcessDlgCentredRect, CentresTwentyAboveTheMiddleAndStaysInsideTheParentsTopLeft) {
  struct Case {
    geom::Rect<int> parent;
    geom::Rect<int> expected;
  };
  const std::vector<Case> cases = {
      {{100, 100, 900, 700}, {330, 320, 670, 440}},
      {{0, 0, 341, 121}, {0, 0, 340, 120}},      // (121 - 120) / 2 - 20 is above the top
      {{50, 60, 250, 100}, {50, 60, 390, 180}},  // smaller than the window: held at the corner
      {{-500, -300, 500, 300}, {-170, -80, 170, 40}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProcessDlg::CentredRect(c.parent), c.expected)
        << c.parent.left << "," << c.parent.top << "," << c.parent.right << "," << c.parent.bottom;
  }
}

class ProcessDlgTest : public ::testing::Test {
 protected:
  // Shows a new window through the factory; the window belongs to its peer.
  ProcessDlg& Show(bool withCancel) {
    auto window = std::make_unique<ProcessDlg>();
    if (withCancel) {
      window->SetCancelHandler([this] { ++m_cancels; });
    }
    // The peer takes ownership, so the unique pointer gives the window up first and the tests keep
    // only a reference, which is good until the peer destroys the window.
    ProcessDlg& shown = *window.release();
    m_factory.CreateTopLevelWindow(shown, ProcessDlg::CentredRect({0, 0, 800, 600}));
    return shown;
  }

  // Show must have run for this window first, because the peer the factory finds is dereferenced
  // as it is.
  FakeWindowPeer& PeerOf(ProcessDlg& window) { return *m_factory.PeerOf(window); }

  std::vector<RenderCall> Paint(ProcessDlg& window) {
    RecordingRenderer renderer;
    window.Paint(renderer, {0, 0, 340, 120});
    return renderer.Calls();
  }

  static std::vector<std::string> Texts(const std::vector<RenderCall>& calls) {
    std::vector<std::string> texts;
    for (const RenderCall& call : calls) {
      if (call.op == RenderOp::DrawText) {
        texts.push_back(call.text);
      }
    }
    return texts;
  }

  FakeWindowFactory m_factory;
  int m_cancels = 0;
};

TEST_F(ProcessDlgTest, IsAnAlwaysOnTopPopupThatAnimatesFromItsSetup) {
  ProcessDlg& window = Show(false);
  FakeWindowPeer& peer = PeerOf(window);
  EXPECT_EQ(peer.params.name, "Processing...");
  EXPECT_EQ(peer.params.frameKind, 2);
  EXPECT_TRUE(peer.params.topmost);
  // Timer 1 runs with a period of 80. Creating the window is enough to start it: no message is
  // pumped before these checks.
  EXPECT_EQ(peer.timers, (std::map<unsigned, int>{{1u, 80}}));
  EXPECT_EQ(window.MessageText(), "Please wait...");
}

TEST_F(ProcessDlgTest, APostedMessageIsShownWhenTheWindowHandlesItAndRepaintsAtOnce) {
  ProcessDlg& window = Show(false);
  FakeWindowPeer& peer = PeerOf(window);
  // Showing the window may already have caused updates, so the count is compared with its value
  // before the message.
  const int updatesBefore = peer.updates;
  window.SetMessage("Trimming undo list...");
  EXPECT_EQ(window.MessageText(), "Please wait...") << "nothing changes before the message is handled";
  peer.PumpMessagesFor(&window);
  EXPECT_EQ(window.MessageText(), "Trimming undo list...");
  ASSERT_FALSE(peer.invalidated.empty());
  EXPECT_EQ(peer.invalidated.back(), (geom::Rect<int>{})) << "the whole window";
  EXPECT_EQ(peer.updates, updatesBefore + 1);
  EXPECT_FALSE(window.OnUserMessage(1063, 0, 0)) << "other private messages are not handled";
}

TEST_F(ProcessDlgTest, PaintsBackgroundBorderMessageTrackAndBlockInOrder) {
  ProcessDlg& window = Show(false);
  window.SetMessage("Working");
  PeerOf(window).PumpMessages();
  RecordingRenderer renderer;
  // The small update area shows which parts follow it: only the background fill is limited to it,
  // while the border, the track and the block are drawn at their full size.
  window.Paint(renderer, {10, 10, 50, 50});
  const std::vector<RenderCall> drawn = renderer.Drawn();
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn[0].op, RenderOp::FillRect);
  EXPECT_EQ(drawn[0].rect, (geom::Rect<int>{10, 10, 50, 50}));
  EXPECT_EQ(drawn[0].colour, Colour(0xFFFAFAFAu));
  EXPECT_EQ(drawn[1].op, RenderOp::Rectangle);
  EXPECT_EQ(drawn[1].rect, (geom::Rect<int>{0, 0, 340, 120}));
  EXPECT_EQ(drawn[1].pen.colour, Colour(0xFFC0C0C0u));
  EXPECT_FALSE(drawn[1].pen.fill);
  EXPECT_EQ(drawn[2].op, RenderOp::DrawText);
  EXPECT_EQ(drawn[2].text, "Working");
  EXPECT_EQ(drawn[2].points, (std::vector<geom::Point<int>>{{16, 14}}));
  EXPECT_EQ(drawn[2].font.face, "Arial");
  EXPECT_EQ(drawn[2].font.size, 13.0f);
  EXPECT_EQ(drawn[2].colour, Colour(0xFF202020u));
  EXPECT_EQ(drawn[3].rect, (geom::Rect<int>{16, 64, 324, 74}));
  EXPECT_EQ(drawn[3].colour, Colour(0xFFE4E4E4u));
  // The track is 308 wide and the block 86, which leaves 308 - 86 = 222 units of travel, the
  // factor used in the timer test. No tick has come yet, so the block stands at the left end, 16.
  EXPECT_EQ(drawn[4].rect, (geom::Rect<int>{16, 64, 102, 74}));
  EXPECT_EQ(drawn[4].colour, Colour(0xFF007ACCu));
}

TEST_F(ProcessDlgTest, TheMessageFillsAtMostTwoLinesAndALongWordStaysWhole) {
  // The recording renderer measures 10 units per character: 30 fit in 308.
  struct Case {
    std::string message;
    std::vector<std::string> lines;
  };
  // The first line holds 30 characters, 300 of the 308 units. The second has 23, and "dropped"
  // would make it 31, so it ends there and the rest of the text is not drawn. The 48-character
  // word needs 480 units but is not cut; the word after it goes to the second line. Runs of
  // spaces, tabs and line breaks count as one gap, and an empty message draws no text.
  const std::vector<Case> cases = {
      {"The undo list is being trimmed now. Old operations are dropped from its start. Please wait until it ends.",
       {"The undo list is being trimmed", "now. Old operations are"}},
      {"Supercalifragilisticexpialidocious-and-then-some more", {"Supercalifragilisticexpialidocious-and-then-some", "more"}},
      {"  spaced\tout\nwords  ", {"spaced out words"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    ProcessDlg& window = Show(false);
    window.SetMessage(c.message);
    PeerOf(window).PumpMessages();
    const std::vector<RenderCall> calls = Paint(window);
    EXPECT_EQ(Texts(calls), c.lines) << c.message;
    int line = 0;
    for (const RenderCall& call : calls) {
      if (call.op == RenderOp::DrawText) {
        // Lines are 18 units apart: the first is at 14 and the second at 32, both from the left
        // margin 16.
        EXPECT_EQ(call.points.front(), (geom::Point<int>{16, 14 + 18 * line++}));
      }
    }
  }
}

TEST_F(ProcessDlgTest, WithoutACancelHandlerNoButtonIsDrawnClicksDoNothingAndTheWindowCanBeClosed) {
  ProcessDlg& window = Show(false);
  FakeWindowPeer& peer = PeerOf(window);
  // This point lies within {232, 76, 324, 104}, where the button would be, so it is the missing
  // handler that makes the click do nothing.
  window.MouseDown({250, 90}, MouseModifier::None);
  window.MouseUp({250, 90}, MouseModifier::None);
  EXPECT_FALSE(window.IsCancelling());
  EXPECT_EQ(Texts(Paint(window)), (std::vector<std::string>{"Please wait..."}));
  // With the owner gone first, the later close request destroys the window once it is handled,
  // instead of only hiding it as in the next test.
  window.LetGo();
  peer.Close();
  peer.PumpMessages();
  EXPECT_TRUE(peer.destroyed) << "once its owner let go";
}

TEST_F(ProcessDlgTest, ClosingTheWindowWhileItsOwnerHoldsItHidesItAndDestroysItOnlyWhenTheOwnerLetsGo) {
  // The owner's plain pointer (and a worker's SetMessage through it) stays
  // good after the user closed the window.
  for (const bool ownerDestroys : {true, false}) {
    ProcessDlg& window = Show(false);
    FakeWindowPeer& peer = PeerOf(window);
    // Set by hand so that the later check can see the close hide the window.
    peer.visible = true;
    peer.Close();
    peer.PumpMessages();
    EXPECT_FALSE(peer.destroyed);
    EXPECT_FALSE(peer.visible) << "the user sees it go";
    EXPECT_TRUE(window.IsCloseRequested());
    window.SetMessage("Still trimming...");
    peer.PumpMessages();
    EXPECT_EQ(window.MessageText(), "Still trimming...");
    if (ownerDestroys) {
      peer.Destroy();
    } else {
      // The close request was remembered, so letting go is enough to destroy the window, with no
      // further message pumped. From here on only the peer is read, since the window itself is
      // gone.
      window.LetGo();
    }
    EXPECT_TRUE(peer.destroyed) << ownerDestroys;
  }
}

TEST_F(ProcessDlgTest, CancelRunsTheHandlerOnceAndTheWindowRefusesToClose) {
  ProcessDlg& window = Show(true);
  FakeWindowPeer& peer = PeerOf(window);
  std::vector<RenderCall> calls = Paint(window);
  ASSERT_EQ(calls.back().op, RenderOp::DrawText);
  // The button is 92 by 28, so the caption is centred by (92 - 60) / 2 = 16 and (28 - 20) / 2 = 4.
  EXPECT_EQ(calls.back().text, "Cancel");
  // "Cancel" is 60 by 20 with the recording renderer's metrics.
  EXPECT_EQ(calls.back().points.front(), (geom::Point<int>{232 + 16, 76 + 4}));
  EXPECT_EQ(calls.back().font.size, 11.0f);

  peer.Close();
  peer.PumpMessages();
  EXPECT_FALSE(peer.destroyed);

  // Pressed on the button, moved off and released outside: no cancel, and
  // the button looks normal again.
  window.MouseDown({232, 76}, MouseModifier::None);
  // Counted from the end, the fourth call is the button's face, the third its border and the last
  // its caption. The size from the first paint still serves here because a press changes a colour,
  // not the number of calls.
  EXPECT_EQ(Paint(window)[calls.size() - 4].colour, Colour(0xFFD6D6D6u));
  // The right and bottom edges lie outside the button: (324, 104) misses it, while (323, 103)
  // below is its last point inside.
  window.MouseUp({324, 104}, MouseModifier::None);
  EXPECT_EQ(m_cancels, 0);
  calls = Paint(window);
  // This refers into calls, so it must not be used once calls is assigned again further down.
  const RenderCall& face = calls[calls.size() - 4];
  EXPECT_EQ(face.rect, (geom::Rect<int>{232, 76, 324, 104}));
  EXPECT_EQ(face.colour, Colour(0xFFEEEEEEu));
  EXPECT_EQ(calls[calls.size() - 3].pen.colour, Colour(0xFF, 140, 140, 140));

  window.MouseDown({323, 103}, MouseModifier::None);
  window.MouseUp({300, 100}, MouseModifier::None);
  EXPECT_EQ(m_cancels, 1);
  EXPECT_TRUE(window.IsCancelling());
  calls = Paint(window);
  EXPECT_EQ(calls.back().text, "Cancelling...");
  EXPECT_EQ(calls[calls.size() - 3].pen.colour, Colour(0xFF, 90, 90, 90));

  window.MouseDown({300, 100}, MouseModifier::None);
  window.MouseUp({300, 100}, MouseModifier::None);
  EXPECT_EQ(m_cancels, 1) << "the handler runs at most once";
}

TEST_F(ProcessDlgTest, TheBlockStartsAgainAfterFiftyTicks) {
  ProcessDlg& window = Show(false);
  FakeWindowPeer& peer = PeerOf(window);
  for (int tick = 1; tick <= 49; ++tick) {
    window.OnTimer(1);
  }
  EXPECT_GT(window.Progress(), 0.97);
  // The product is cut to a whole number: at a progress of 0.98, 222 * 0.98 = 217.56 gives 217 and
  // a left edge of 233.
  EXPECT_EQ(Paint(window).back().rect.left, 16 + static_cast<int>(222 * window.Progress()));
  window.OnTimer(1);
  EXPECT_EQ(window.Progress(), 0.0) << "the fiftieth step passes 1";
  // A tick marks only the track for repainting, even when the block jumps back to its start.
  EXPECT_EQ(peer.invalidated.back(), (geom::Rect<int>{16, 64, 324, 74}));
  window.OnTimer(2);
  EXPECT_EQ(window.Progress(), 0.0) << "only timer 1 animates";
}

}  // namespace
}  // namespace qv::dlg
