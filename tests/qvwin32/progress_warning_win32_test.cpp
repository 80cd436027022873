// The progress window and the warning dialog on real windows: a text posted
// from a worker thread shows, the block moves, Cancel reaches the owner, a
// close never takes the window from under its owner, and the warning the
// user can switch off. Both are saved as pictures for people to look at.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "qvcleancore/dlg/process_dlg.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/dlg/warningdlg.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/window/win32windowfactory.h"
#include "qvwin32/window/window_renderer.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/qvwin32/test_window.h"
#include "tests/qvwin32/ui_driver.h"

namespace {

using qv::dlg::ProcessDlg;

// Dispatches this thread's messages for a while.
void PumpFor(std::chrono::milliseconds time) {
  // Timer and posted messages reach the windows of this thread only when it dispatches them, so
  // the tests call this before reading what such messages change. The deadline is checked between
  // rounds: the last round may end a little late, and a time of zero dispatches nothing.
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    qv::test::PumpPending();
    // Without this pause the loop would spin at full speed; with it a new message waits about 10
    // ms at most.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The search goes by title alone over all top-level windows, so a progress window left over from
// an earlier test could be found instead. Each test therefore ends with its window destroyed.
HWND ProgressWindow() { return ::FindWindowA(nullptr, "Processing..."); }

class ProgressWindowTest : public ::testing::Test {
 protected:
  // Windows paint through Direct2D, as in the program.
  void SetUp() override {
    // The call hands back the factory that was set before, and it must be kept: TearDown puts it
    // back so that later tests don't paint with this one.
    m_previousRenderers = qv::win::SetWindowRendererFactory(
        [](HDC dc, qv::win::WindowSurface surface, const RECT*) -> std::unique_ptr<qv::graphics::IRenderer> {
          if (surface == qv::win::WindowSurface::Picture) {
            return nullptr;
          }
          return std::make_unique<qv::win::D2DRenderer>(dc, 0);
        });
  }
  void TearDown() override { qv::win::SetWindowRendererFactory(std::move(m_previousRenderers)); }

  // Shows a new progress window; the native window owns it.
  ProcessDlg* Show(bool withCancel) {
    // Held here until the native window exists, so a failed creation frees the object on return.
    auto window = std::make_unique<ProcessDlg>();
    if (withCancel) {
      // The handler keeps a pointer to the fixture, so the window has to be gone before the
      // fixture is.
      window->SetCancelHandler([this] { ++m_cancels; });
    }
    if (!m_factory->CreateTopLevelWindow(*window, ProcessDlg::CentredRect({0, 0, 800, 600}))) {
      ADD_FAILURE() << "no progress window";
      return nullptr;
    }
    // Ownership is given up only now that creation has succeeded. The pointer returned is
    // borrowed, and is good until the native window is destroyed.
    return window.release();
  }

  std::unique_ptr<qv::IWindowFactory> m_factory = qv::win::CreateWindowFactory();
  qv::test::RecordingErrorHandler m_errors;
  int m_cancels = 0;
  qv::win::WindowRendererFactory m_previousRenderers;
};

TEST_F(ProgressWindowTest, ATextPostedFromAWorkerShowsTheBlockMovesAndCancelReachesTheOwner) {
  ProcessDlg* window = Show(true);
  ASSERT_NE(window, nullptr);
  HWND handle = ProgressWindow();
  ASSERT_NE(handle, nullptr);
  const std::string text = "Laying out page 3 of 12: the systems are moved so that every stave keeps its room";
  // The worker is joined before this thread dispatches anything, so SetMessage must return without
  // waiting for the window's thread; a blocking SendMessage in it would hang the test here. The
  // join also keeps the borrowed text alive for the whole call.
  std::thread worker([window, &text] { window->SetMessage(text); });
  worker.join();
  // Long enough for the posted text to arrive and for the timer to tick.
  PumpFor(std::chrono::milliseconds(400));
  EXPECT_EQ(window->MessageText(), text);
  EXPECT_GT(window->Progress(), 0.0) << "the timer moves the block";

  if (const std::filesystem::path folder = qv::test::TestOutputFolder(); !folder.empty()) {
    RECT area{};
    ::GetWindowRect(handle, &area);
    EXPECT_TRUE(qv::test::SaveScreenPng(area, (folder / "qvwin32_progress_window.png").wstring()));
  }

  // A click on Cancel, then a close request, which a window with Cancel
  // refuses.
  ::SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(270, 90));
  ::SendMessageA(handle, WM_LBUTTONUP, 0, MAKELPARAM(270, 90));
  // Messages sent to a window of the same thread run its window procedure at once, so the count is
  // already up to date without pumping.
  EXPECT_EQ(m_cancels, 1);
  EXPECT_TRUE(window->IsCancelling());
  ::SendMessageA(handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(handle));
  // The owner ends the window itself. The dialog object goes with it, so only the handle may be
  // looked at from here on.
  window->GetPeer()->Destroy();
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_TRUE(m_errors.reports.empty());
}

TEST_F(ProgressWindowTest, ClosingItWhileTheOwnerHoldsItHidesItAndTheOwnerEndsIt) {
  ProcessDlg* window = Show(false);
  ASSERT_NE(window, nullptr);
  HWND handle = ProgressWindow();
  ASSERT_NE(handle, nullptr);
  ::SendMessageA(handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(handle)) << "the owner's pointer stays good";
  EXPECT_FALSE(::IsWindowVisible(handle));
  EXPECT_TRUE(window->IsCloseRequested());
  // A hidden window must still take texts, since the worker doesn't know that the user closed it.
  std::thread worker([window] { window->SetMessage("Still working"); });
  worker.join();
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_EQ(window->MessageText(), "Still working");
  // The close request was only remembered until now; this call carries it out, and the dialog
  // pointer must not be used after it.
  window->LetGo();
  EXPECT_FALSE(::IsWindow(handle)) << "the close the user asked for happens when the owner lets go";
  EXPECT_TRUE(m_errors.reports.empty());
}

TEST(WarningDialogTest, TheWarningShowsItsTextAndTickingTheBoxSwitchesItOff) {
  std::unique_ptr<qv::IWindowFactory> factory = qv::win::CreateWindowFactory();
  const std::string message =
      "Transposing changes the pitch of every selected note. Notes that leave the range of MIDI are left where they "
      "are.";
  std::string caption;
  std::string shown;
  bool saved = false;
  // Has to exist before ShowWarning, which doesn't return until the dialog closes. The driver
  // fills the variables above meanwhile, and they are read only after Join.
  qv::test::DialogDriver driver([&](HWND window) {
    caption = qv::test::WindowText(window);
    shown = qv::test::ItemText(window, qv::dlg::WarningDlg::kMessage);
    ::SendMessageA(::GetDlgItem(window, qv::dlg::WarningDlg::kDontShowAgain), BM_CLICK, 0, 0);
    // Gives the ticked box time to be painted before the picture is taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (const std::filesystem::path folder = qv::test::TestOutputFolder(); !folder.empty()) {
      RECT area{};
      ::GetWindowRect(window, &area);
      saved = qv::test::SaveScreenPng(area, (folder / "qvwin32_warning_dialog.png").wstring());
    }
    qv::test::PressButton(window, IDOK);
  });
  // Empty until the setter runs, which tells a setting stored as false from one that was never
  // stored.
  std::optional<bool> stored;
  EXPECT_TRUE(qv::dlg::ShowWarning(nullptr, factory.get(), "Quillotone Solivane 5", message, [] { return true; },
                                   [&](bool show) { stored = show; }));
  driver.Join();
  EXPECT_EQ(caption, "Quillotone Solivane 5");
  EXPECT_EQ(shown, message);
  EXPECT_EQ(stored, std::optional<bool>(false));
  EXPECT_TRUE(saved || qv::test::TestOutputFolder().empty());
}

}  // namespace
