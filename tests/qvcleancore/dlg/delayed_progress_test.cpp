/*
 * Checks when a progress window appears during long work and that it goes away afterwards. A test
 * counts steps on a DelayedProgress, which looks at the clock only once per kStepsPerLook steps
 * and then creates its window through the context's factory. The fake factory records each window
 * as a peer, with the frame at index 0 and a progress window at index 1.
 */
#include "qvcleancore/dlg/delayed_progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "qvcleancore/dlg/process_dlg.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_window.h"

namespace qv::dlg {
namespace {

using namespace std::chrono_literals;

class Frame final : public IWindow {
 public:
  void Paint(graphics::IRenderer& /*renderer*/, const Rect& /*updateRect*/) override {}
};

// A context with a frame window at (100, 100, 900, 700) and a window factory.
class DelayedProgressTest : public ::testing::Test {
 protected:
  DelayedProgressTest() {
    auto frame = std::make_unique<Frame>();
    m_frame = frame.get();
    // The release hands the frame over to its peer, so m_frame is only a borrowed pointer.
    m_factory.CreateTopLevelWindow(*frame.release(), {100, 100, 900, 700});
    m_context.frameWindow = m_frame;
    m_context.windowFactory = &m_factory;
  }

  static void Work(DelayedProgress& progress, std::uint32_t steps) {
    for (std::uint32_t i = 0; i < steps; ++i) progress.Step();
  }
  test::FakeWindowPeer& FramePeer() { return *m_factory.PeerOf(*m_frame); }

  test::FakeContext m_context;
  test::FakeWindowFactory m_factory;
  Frame* m_frame = nullptr;
};

TEST_F(DelayedProgressTest, WorkPastTheDelayShowsPleaseWaitCentredPaintedDirectlyAndDestroysItAtTheEnd) {
  {
    DelayedProgress progress(&m_context, 0ms);
    // A delay of 0 ms has already passed, so only the step count holds the window back; one more
    // step brings the first look at the clock.
    Work(progress, DelayedProgress::kStepsPerLook - 1);
    EXPECT_EQ(m_factory.peers.size(), 1u) << "the clock is read only every so many steps";
    Work(progress, 1);
    ASSERT_EQ(m_factory.peers.size(), 2u);
    EXPECT_TRUE(progress.IsShown());
    const test::FakeWindowPeer& window = *m_factory.peers[1];
    // The window is 340 by 120. Its middle lies at x = 500, as the frame's does, and at y = 380,
    // 20 above the frame's.
    EXPECT_EQ(m_factory.topLevelRects[1], (geom::Rect<int>{330, 320, 670, 440}));
    EXPECT_EQ(static_cast<const ProcessDlg*>(window.window.get())->MessageText(), "Please wait...");
    EXPECT_GT(window.updates, 0) << "painted at once";
    Work(progress, 10 * DelayedProgress::kStepsPerLook);
    EXPECT_EQ(m_factory.peers.size(), 2u) << "shown once";
  }
  // The inner block has ended, and with it the progress object; the fake keeps the peer so its
  // state can still be read.
  EXPECT_TRUE(m_factory.peers[1]->destroyed);
  EXPECT_FALSE(FramePeer().destroyed);
  // A message dispatched in the middle of an edit could run a command or
  // drop a display update the edit posted.
  EXPECT_TRUE(FramePeer().pumpedFor.empty()) << "no message is dispatched";
}

TEST_F(DelayedProgressTest, ShortWorkAndAContextWithoutFrameOrFactoryShowNothing) {
  struct Case {
    const char* what;
    std::chrono::milliseconds delay;
    bool frame;
    bool factory;
  };
  // Each row takes away one condition. The hour-long delay cannot run out during the test, and the
  // 0 ms rows are overdue, leaving the missing frame or factory as the only reason to show
  // nothing.
  for (const Case& c : {Case{"within the delay", 1h, true, true}, Case{"no frame window", 0ms, false, true},
                        Case{"no window factory", 0ms, true, false}}) {
    m_context.frameWindow = c.frame ? m_frame : nullptr;
    m_context.windowFactory = c.factory ? &m_factory : nullptr;
    DelayedProgress progress(&m_context, c.delay);
    Work(progress, 4 * DelayedProgress::kStepsPerLook);
    EXPECT_FALSE(progress.IsShown()) << c.what;
    EXPECT_EQ(m_factory.peers.size(), 1u) << c.what;
  }
  // A null context must allow stepping through several looks at the clock without showing a
  // window.
  DelayedProgress withoutContext(static_cast<IQVCoreContext*>(nullptr), 0ms);
  Work(withoutContext, 4 * DelayedProgress::kStepsPerLook);
  EXPECT_FALSE(withoutContext.IsShown());
}

}  // namespace
}  // namespace qv::dlg
