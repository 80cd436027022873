// Draws the platform layer's windows for people to look at: a program window
// with a menu bar, a dialog open over it and the program's message box over
// that, saved as a PNG in the test-output folder.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "qvcleancore/window/idialog.h"
#include "qvwin32/dialog/message_dialog.h"
#include "qvwin32/window/win32menu.h"
#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/qvwin32/test_window.h"
#include "tests/qvwin32/ui_driver.h"

namespace {

// Posted to the dialog by the driver below, so that the message box opens from inside the dialog's
// own message loop.
constexpr int kAskCommand = 999;

class AskingDialog : public qv::IDialog {
 public:
  void OnInitDialog() override {
    GetPeer()->SetItemText(101, "120");
    GetPeer()->SetListItems(301, {{"Violin", "Viola", "Cello", "Double bass"}, -1, {1, 2}});
    GetPeer()->SetComboItems(401, {{"Piano", "Organ"}, 0});
    GetPeer()->SetRadioIndex(201, 2);
  }
  void OnCommand(int commandId) override {
    if (commandId == kAskCommand) {
      answer = GetPeer()->ShowMessage("The tempo 120 is above the range this track can play. Keep it anyway?",
                                      "Quillotone Solivane 5");
    }
  }
  // Starts at -1, so the 0 that the test expects can only have come from ShowMessage.
  int answer = -1;
};

TEST(ScreenshotTest, AWindowWithAMenuBarADialogAndTheMessageBox) {
  const std::filesystem::path folder = qv::test::TestOutputFolder();
  if (folder.empty()) {
    GTEST_SKIP() << "QV_TEST_OUTPUT is not set";
  }
  auto log = std::make_shared<qv::test::WindowLog>();
  qv::WindowParams params;
  params.name = "Quillotone Solivane 5 - Untitled.duz";
  params.frameKind = 1;
  params.iconId = 3006;
  params.hasBackground = true;
  params.backgroundColour = 0xE0E0E0;
  // No smart pointer holds the window, because its peer deletes it.
  auto* window = new qv::test::TestWindow(log, params);
  std::unique_ptr<qv::IWindowFactory> factory = qv::win::CreateWindowFactory();
  factory->CreateTopLevelWindow(*window, {20, 20, 700, 480});
  HWND frame = window->Handle();

  HMENU bar = ::CreateMenu();
  qv::win::Win32Menu barMenu(bar, false);
  for (const char* title : {"&File", "&Edit", "&View", "&Insert", "&Tools", "&Play", "&Help"}) {
    auto popup = qv::win::Win32Menu::CreatePopup();
    popup->AppendItem(100, "&New\tCtrl+N");
    popup->AppendSeparator();
    barMenu.AppendSubMenu(popup.get(), title);
    popup->Rebind(nullptr);  // the bar owns it now
  }
  window->GetPeer()->SetMenu(&barMenu);
  ::UpdateWindow(frame);

  AskingDialog dialog;
  bool saved = false;
  std::wstring path = (folder / "qvwin32_window_dialog_messagebox.png").wstring();
  // The function must be in place before DoModal, which returns only once the dialog is closed. It
  // posts the command rather than sending it: a send would wait for OnCommand, which itself waits
  // for the message box that this function has yet to answer.
  qv::test::DialogDriver driver([&](HWND dialogWindow) {
    ::PostMessageA(dialogWindow, WM_COMMAND, MAKEWPARAM(kAskCommand, 0), 0);
    HWND box = qv::test::WaitForDialogOf(::GetWindowThreadProcessId(dialogWindow, nullptr), dialogWindow);
    // Without a box there is no picture and saved stays false, but the dialog is still cancelled
    // below so that DoModal can return.
    if (box != nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      RECT area{};
      ::GetWindowRect(frame, &area);
      RECT other{};
      // Widens the area to take in the dialog and the box where they reach past the frame: a box
      // ending at 900 over a frame ending at 720 moves the right edge to 900.
      for (HWND shown : {dialogWindow, box}) {
        ::GetWindowRect(shown, &other);
        area.left = std::min(area.left, other.left);
        area.top = std::min(area.top, other.top);
        area.right = std::max(area.right, other.right);
        area.bottom = std::max(area.bottom, other.bottom);
      }
      // A window partly off the left or top edge has negative coordinates, which are cut to 0. The
      // L makes both arguments of std::max the same type.
      area.left = std::max(area.left, 0L);
      area.top = std::max(area.top, 0L);
      saved = qv::test::SaveScreenPng(area, path);
      qv::test::PressButton(box, IDOK);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    qv::test::PressButton(dialogWindow, IDCANCEL);
  });
  qv::IDialogPeer* peer = factory->CreateDialogPeer(dialog, window, 30100);
  EXPECT_EQ(peer->DoModal(), 1);
  // The driver's function writes saved, so it has to be finished before the checks read it.
  driver.Join();
  EXPECT_EQ(dialog.answer, 0);
  EXPECT_TRUE(saved);
  EXPECT_EQ(::GetWindow(frame, GW_ENABLEDPOPUP), nullptr);
  // The bar is taken off the frame before it is destroyed; DestroyMenu then takes the popups
  // attached to it along.
  window->GetPeer()->SetMenu(nullptr);
  ::DestroyMenu(bar);
  ::DestroyWindow(frame);
  qv::test::PumpPending();
}

}  // namespace
