/*
 * Puts up real message boxes and answers them from a DialogDriver callback, which is handed the
 * box's window while the showing call waits for an answer. The callback first copies what the test
 * wants to know into the test's locals and then ends the box, because its controls cannot be asked
 * once it is gone. The driver must exist before the box is shown, and Join must come before the
 * locals are read.
 */
#include "qvwin32/dialog/message_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvwin32/resourcestring.h"
#include "tests/qvwin32/ui_driver.h"

namespace {

using qv::test::DialogDriver;
using qv::test::PressButton;
using qv::test::PressKey;

enum class Ending { Escape, CloseBox, Enter, Yes, No, Cancel, Ok };

void End(HWND box, Ending ending) {
  switch (ending) {
    case Ending::Escape:
      PressKey(box, VK_ESCAPE);
      break;
    // The close command is posted rather than sent, so this call returns without waiting for the
    // box to deal with it.
    case Ending::CloseBox:
      ::PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Ending::Enter:
      PressKey(box, VK_RETURN);
      break;
    case Ending::Yes:
      PressButton(box, IDYES);
      break;
    case Ending::No:
      PressButton(box, IDNO);
      break;
    case Ending::Cancel:
      PressButton(box, IDCANCEL);
      break;
    case Ending::Ok:
      PressButton(box, IDOK);
      break;
  }
}

// A button the box does not have and one it merely hides give the same answer: GetDlgItem returns
// null for a missing id, and null is not a visible window. The box itself must be visible too, or
// its buttons count as hidden.
bool Shown(HWND box, int id) { return ::IsWindowVisible(::GetDlgItem(box, id)) != FALSE; }

TEST(MessageDialogTest, EveryButtonSetShowsItsButtonsAndKeepsItsEscapeRule) {
  struct Case {
    int buttons;
    std::vector<int> shown;
    int defaultId;
    Ending ending;
    int answer;
  };
  // The answers are the dialog's own numbers, not button ids: OK 0, Yes 1, No 2, Cancel 3. Escape
  // gives Cancel where the set has it, so sets 1 and 3 answer 3, while set 2 has only Yes and No
  // and answers 2.
  const Case cases[] = {
      {0, {IDOK}, IDOK, Ending::Ok, 0},
      {0, {IDOK}, IDOK, Ending::Enter, 0},
      {1, {IDOK, IDCANCEL}, IDOK, Ending::Escape, 3},
      {1, {IDOK, IDCANCEL}, IDOK, Ending::Ok, 0},
      {2, {IDYES, IDNO}, IDYES, Ending::Escape, 2},
      {2, {IDYES, IDNO}, IDYES, Ending::CloseBox, 2},
      {2, {IDYES, IDNO}, IDYES, Ending::Enter, 1},
      {3, {IDYES, IDNO, IDCANCEL}, IDYES, Ending::Escape, 3},
      {3, {IDYES, IDNO, IDCANCEL}, IDYES, Ending::No, 2},
      {3, {IDYES, IDNO, IDCANCEL}, IDYES, Ending::Enter, 1},
  };
  for (const Case& c : cases) {
    std::vector<int> shown;
    LRESULT defaultId = 0;
    HWND focus = nullptr;
    HWND expectedFocus = nullptr;
    DialogDriver driver([&](HWND box) {
      for (const int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
        if (Shown(box, id)) {
          shown.push_back(id);
        }
      }
      // The reply holds the id in its low word and a flag in its high word, so it is cut with
      // LOWORD before it is compared.
      defaultId = ::SendMessageA(box, DM_GETDEFID, 0, 0);
      // The focus is asked of the thread that owns the box, as GetFocus would tell only about the
      // calling thread. Without cbSize filled in, the query fails and the focus stays null.
      GUITHREADINFO info{};
      info.cbSize = sizeof(info);
      ::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &info);
      focus = info.hwndFocus;
      expectedFocus = ::GetDlgItem(box, c.defaultId);
      End(box, c.ending);
    });
    EXPECT_EQ(qv::win::ShowMessageDialog(static_cast<HWND>(nullptr), "Question?", "Caption", c.buttons, 1), c.answer)
        << "buttons " << c.buttons << " ending " << static_cast<int>(c.ending);
    driver.Join();
    // The callback asks in the order OK, Cancel, Yes, No, while the table lists Cancel last.
    // Sorted by id, set 3 becomes 2, 6, 7 on both sides.
    std::sort(shown.begin(), shown.end());
    std::vector<int> expected = c.shown;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << c.buttons;
    EXPECT_EQ(LOWORD(defaultId), c.defaultId) << c.buttons;
    EXPECT_EQ(focus, expectedFocus) << "the default button has the focus, buttons " << c.buttons;
  }
}

TEST(MessageDialogTest, AnOkBoxClosesOnlyWithOk) {
  bool openAfterEscape = false;
  bool openAfterClose = false;
  DialogDriver driver([&](HWND box) {
    PressKey(box, VK_ESCAPE);
    // Gives the box time to act on the key. Asked at once, it could still exist merely because the
    // key had not been handled yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    openAfterEscape = ::IsWindow(box) != FALSE;
    ::PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    openAfterClose = ::IsWindow(box) != FALSE;
    PressButton(box, IDOK);
  });
  EXPECT_EQ(qv::win::ShowMessageDialog(static_cast<HWND>(nullptr), "Note", "Caption", 0, 2), 0);
  driver.Join();
  EXPECT_TRUE(openAfterEscape);
  EXPECT_TRUE(openAfterClose);
}

TEST(MessageDialogTest, ALongTextGrowsTheBoxAndMovesTheButtonsDownByTheSameAmount) {
  struct Measure {
    int height = 0;
    int buttonTop = 0;
    int textHeight = 0;
    bool iconShown = false;
    std::string text;
    std::string caption;
  };
  const auto measure = [](const std::string& text, int icon) {
    Measure m;
    DialogDriver driver([&m](HWND box) {
      RECT outer{};
      ::GetWindowRect(box, &outer);
      m.height = outer.bottom - outer.top;
      RECT button{};
      ::GetWindowRect(::GetDlgItem(box, IDOK), &button);
      // Measured from the box's own top edge, so that where the box stands on the screen does not
      // enter the comparison.
      m.buttonTop = button.top - outer.top;
      RECT label{};
      ::GetWindowRect(::GetDlgItem(box, qv::win::kMessageDialogText), &label);
      m.textHeight = label.bottom - label.top;
      m.iconShown = Shown(box, qv::win::kMessageDialogIcon);
      m.text = qv::test::ItemText(box, qv::win::kMessageDialogText);
      m.caption = qv::test::WindowText(box);
      PressButton(box, IDOK);
    });
    qv::win::ShowMessageDialog(static_cast<HWND>(nullptr), text, "Long & short", 0, icon);
    driver.Join();
    return m;
  };
  const Measure shortBox = measure("Short & sweet.", 0);
  std::string longText;
  // 40 sentences of 53 characters make 2120 characters.
  for (int i = 0; i < 40; ++i) {
    longText += "This sentence makes the message longer than the box. ";
  }
  const Measure longBox = measure(longText, 3);
  // The ampersand must come back as a single character, neither dropped nor doubled, in the text
  // and in the caption.
  EXPECT_EQ(shortBox.text, "Short & sweet.");
  EXPECT_EQ(shortBox.caption, "Long & short");
  EXPECT_FALSE(shortBox.iconShown);
  EXPECT_TRUE(longBox.iconShown);
  const int extra = longBox.height - shortBox.height;
  EXPECT_GT(extra, 0);
  // The buttons and the text label each account for the whole growth, so the space below the
  // buttons stays as it was.
  EXPECT_EQ(longBox.buttonTop - shortBox.buttonTop, extra);
  EXPECT_EQ(longBox.textHeight - shortBox.textHeight, extra);
}

TEST(MessageDialogTest, ShowMessageNowShowsTheBoxAndAnswersTheButtonPressed) {
  // Both setters hand back what was installed before. These hooks are shared by the whole process,
  // so they are put back before the checks, or later tests would run with this test's services.
  qv::MessageDialogFunction previousDialog = qv::SetMessageDialog({});
  qv::ResourceStringLoader previousLoader = qv::SetResourceStringLoader({});
  qv::InstallPlatformResourceServices();
  std::string caption;
  std::string text;
  DialogDriver driver([&](HWND box) {
    caption = qv::test::WindowText(box);
    text = qv::test::ItemText(box, qv::win::kMessageDialogText);
    PressButton(box, IDNO);
  });
  // No caption text is passed, yet one is expected on the box. Button set 3 offers No, which
  // answers 2 as in the table above.
  const int answer = qv::ResourceInterface().ShowMessage(nullptr, "Save the changes?", 453, 3, 1);
  driver.Join();
  qv::SetMessageDialog(std::move(previousDialog));
  qv::SetResourceStringLoader(std::move(previousLoader));
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(caption, "Quillotone Solivane 5");
  EXPECT_EQ(text, "Save the changes?");
}

TEST(MessageDialogTest, ABoxIsCentredOverItsOwner) {
  HWND owner = ::CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
  RECT ownerRect{};
  ::GetWindowRect(owner, &ownerRect);
  RECT box{};
  DialogDriver driver([&](HWND dialog) {
    ::GetWindowRect(dialog, &box);
    PressButton(dialog, IDOK);
  });
  qv::win::ShowMessageDialog(owner, "Centred", "Caption", 0, 1);
  driver.Join();
  ::DestroyWindow(owner);
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  // Half of the spare width goes to the left, rounded down: a box 301 wide over an owner 600 wide
  // at 100 would start at 100 + 299 / 2 = 249.
  EXPECT_EQ(box.left, ownerRect.left + ((ownerRect.right - ownerRect.left) - width) / 2);
  EXPECT_EQ(box.top, ownerRect.top + ((ownerRect.bottom - ownerRect.top) - height) / 2);
}

}  // namespace
