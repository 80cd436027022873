/*
 * Runs real modal dialogs from resource templates and checks how the native dialog peer moves
 * values, validates typing and closes. Each test builds its dialog object first, starts a
 * DialogDriver where input is needed, and then enters DoModal, which blocks while the driver's
 * thread presses and types. The dialog's handlers copy control values into its own fields, because
 * the peer is detached once DoModal returns. Tests join the driver before reading what its steps
 * recorded, so the two threads do not touch those locals at the same time.
 */
#include "qvwin32/dialog/win32dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "qvcleancore/theme/theme.h"
#include "qvcleancore/window/idialog.h"
#include "qvwin32/window/darkmode.h"
#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"
#include "tests/qvwin32/ui_driver.h"

namespace {

using qv::test::DialogDriver;
using qv::test::ItemText;
using qv::test::PressButton;
using qv::test::PressKey;

// These ids have to match the controls of the dialog template. The radio group runs from 201 to
// 204, so an index into it is the id minus kFirstRadio.
constexpr int kTestDialog = 30100;
constexpr int kNumberEdit = 101;
constexpr int kSecondEdit = 102;
constexpr int kFirstRadio = 201;
constexpr int kList = 301;
constexpr int kCombo = 401;

// Accepts what its predicate accepts; counts the questions.
class TestValidator : public qv::IValidator {
 public:
  // The list of questions is borrowed, not owned. Several validators of one dialog share it, so it
  // shows the order in which they were asked.
  TestValidator(std::function<bool(const std::string&)> accept, std::string error, std::vector<std::string>* asked)
      : m_accept(std::move(accept)), m_error(std::move(error)), m_asked(asked) {}
  bool Validate(const std::string& text) override {
    // The error string doubles as the validator's name in the log: "Validate Too long 12" is the
    // full check of "12" by the length validator.
    m_asked->push_back("Validate " + m_error + " " + text);
    return m_accept(text);
  }
  bool ValidatePartial(const std::string& text) override {
    m_asked->push_back("Partial " + m_error + " " + text);
    // Stands for a check that fails by exception, so a test can see that the dialog treats it like
    // a refusal.
    if (text == "boom") {
      throw std::runtime_error("partial check failed");
    }
    return m_accept(text);
  }
  std::string GetErrorString() override { return m_error; }

 private:
  std::function<bool(const std::string&)> m_accept;
  std::string m_error;
  std::vector<std::string>* m_asked;
};

// An empty text passes, as it holds no character outside the digits.
bool AllDigits(const std::string& text) { return text.find_first_not_of("0123456789") == std::string::npos; }

class TestDialog : public qv::IDialog {
 public:
  void OnInitDialog() override {
    qv::IDialogPeer* peer = GetPeer();
    // The starting number goes in before any validator is attached, so a text that would be
    // refused can still be placed there.
    peer->SetItemText(kNumberEdit, startingNumber);
    if (withValidators) {
      // Order matters: on OK the validators are asked in the order they were added, and while
      // typing only the control's first one is asked.
      peer->AddValidator(kNumberEdit, new TestValidator(&AllDigits, "Digits only", &asked));
      peer->AddValidator(kNumberEdit, new TestValidator(
                                          [](const std::string& t) { return t.size() < 2; }, "Too long", &asked));
      peer->AddValidator(kSecondEdit, new TestValidator(
                                          [](const std::string& t) { return !t.empty(); }, "Needed", &asked));
    }
    // Two selections in a row: the second must clear the first, leaving 204 checked.
    peer->SetRadioIndex(kFirstRadio, 1);
    peer->SetRadioIndex(kFirstRadio, 3);
    peer->SetChecked(kFirstRadio + 1, true);  // checked but disabled: skipped
    peer->EnableItem(kFirstRadio + 1, false);
    // The single selection is -1 while two entries are selected; reading back gives 2, the first
    // of them, as the single selection.
    peer->SetListItems(kList, {{"a", "b", "c", "d", "e", "f"}, -1, {2, 5}});
    peer->SetComboItems(kCombo, {comboItems, 1});
    // Set last, so changes caused by filling the controls are not recorded as typing.
    initialised = true;
  }
  // Everything is read before EndDialog, while the controls still exist. The argument of EndDialog
  // becomes the result of DoModal: 0 here, 1 on cancel.
  void OnOK() override {
    okCalled = true;
    qv::IDialogPeer* peer = GetPeer();
    radio = peer->GetRadioIndex(kFirstRadio);
    list = peer->GetListItems(kList);
    combo = peer->GetComboItems(kCombo);
    number = peer->GetItemText(kNumberEdit);
    ids = peer->GetItemIds();
    peer->EndDialog(0);
  }
  void OnCancel() override {
    cancelled = true;
    GetPeer()->EndDialog(1);
  }
  void OnSettingChange() override { ++settingChanges; }
  void OnEditChange(int id) override {
    if (id == kNumberEdit && initialised) {
      changes.push_back(GetPeer()->GetItemText(id));
    }
  }

  bool withValidators = false;
  std::string startingNumber = "12";
  std::vector<std::string> comboItems = {"Piano", "Organ"};
  bool initialised = false;
  bool okCalled = false;
  bool cancelled = false;
  int settingChanges = 0;
  int radio = -2;
  qv::ListItems list;
  qv::ComboItems combo;
  std::string number;
  std::vector<int> ids;
  std::vector<std::string> asked;
  std::vector<std::string> changes;  // the number field's text at each change
};

class Win32DialogTest : public ::testing::Test {
 protected:
  // Creating the peer attaches it to the dialog, and the end of DoModal detaches it. The call
  // blocks, so a driver has to be constructed before it.
  int Run(TestDialog& dialog, int templateId = kTestDialog) {
    qv::IDialogPeer* peer = m_factory->CreateDialogPeer(dialog, nullptr, templateId);
    EXPECT_EQ(dialog.GetPeer(), peer);
    const int result = peer->DoModal();
    EXPECT_EQ(dialog.GetPeer(), nullptr);
    return result;
  }

  std::unique_ptr<qv::IWindowFactory> m_factory = qv::win::CreateWindowFactory();
  // Tests that provoke refusals expect this to stay empty: a refused or throwing check is handled
  // in the dialog and not reported as an error.
  qv::test::RecordingErrorHandler m_errors;
};

TEST_F(Win32DialogTest, OkGivesZeroAndTheControlsExchangeTheirValues) {
  TestDialog dialog;
  DialogDriver driver([](HWND window) { PressButton(window, IDOK); });
  EXPECT_EQ(Run(dialog), 0);
  driver.Join();
  ASSERT_TRUE(dialog.okCalled);
  // Index 1 is checked as well but disabled, so the enabled button at index 3 is the one reported.
  EXPECT_EQ(dialog.radio, 3);
  EXPECT_EQ(dialog.list.selections, (std::vector<int>{2, 5}));
  EXPECT_EQ(dialog.list.selected, 2);
  EXPECT_EQ(dialog.list.items.size(), 6u);
  EXPECT_EQ(dialog.combo, (qv::ComboItems{{"Piano", "Organ"}, 1}));
  EXPECT_EQ(dialog.number, "12");
  // The ids come in the template's order and include the OK and Cancel buttons, 1 and 2.
  EXPECT_EQ(dialog.ids, (std::vector<int>{kNumberEdit, kSecondEdit, 201, 202, 203, 204, kList, kCombo, 1, 2}));
}

// Text beyond the ANSI code page (Cyrillic, a Chinese character, the G clef
// beyond the basic plane) goes into the fields and lists whole, is typed
// whole, and comes back whole; the dialog hears of no change while half of
// the clef is typed.
TEST_F(Win32DialogTest, TextBeyondTheAnsiCodePageIsShownTypedAndReadBackWhole) {
  const std::string sing = "\xD0\x9F\xD0\xBE\xD0\xB9";
  const std::string song = "\xE6\xAD\x8C";
  const std::string clef = "\xF0\x9D\x84\x9E";
  TestDialog dialog;
  dialog.startingNumber = sing;
  dialog.comboItems = {song, clef + " Organ"};
  std::string shown;
  DialogDriver driver([&](HWND window) {
    shown = ItemText(window, kNumberEdit);
    // The caret is put behind the three letters of the starting text, so the typing below appends
    // to it.
    HWND edit = ::GetDlgItem(window, kNumberEdit);
    ::SendMessageW(edit, EM_SETSEL, 3, 3);
    qv::test::TypeInto(edit, " " + song + clef);
    PressButton(window, IDOK);
  });
  EXPECT_EQ(Run(dialog), 0);
  driver.Join();
  EXPECT_EQ(shown, sing);
  EXPECT_EQ(dialog.number, sing + " " + song + clef);
  EXPECT_EQ(dialog.combo, (qv::ComboItems{{song, clef + " Organ"}, 1}));
  // Four units are typed, a blank, one character and two halves, but only three changes are heard,
  // because the first half stays silent.
  EXPECT_EQ(dialog.changes, (std::vector<std::string>{sing + " ", sing + " " + song, sing + " " + song + clef}));
}

TEST_F(Win32DialogTest, CancelEscapeAndTheCloseBoxGiveOne) {
  // A button press, a key that goes through the dialog manager and a system command: all three
  // must end in OnCancel.
  const std::vector<std::function<void(HWND)>> endings = {
      [](HWND window) { PressButton(window, IDCANCEL); },
      [](HWND window) { PressKey(window, VK_ESCAPE); },
      [](HWND window) { ::PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); },
  };
  for (std::size_t i = 0; i < endings.size(); ++i) {
    TestDialog dialog;
    DialogDriver driver(endings[i]);
    EXPECT_EQ(Run(dialog), 1) << i;
    driver.Join();
    EXPECT_TRUE(dialog.cancelled) << i;
    EXPECT_FALSE(dialog.okCalled) << i;
  }
}

// Each group caption gets the trailing blank that keeps its last letter
// from being cut where the frame's gap ends, the code reading and writing
// the caption without it; an empty caption keeps no gap.
TEST_F(Win32DialogTest, GroupCaptionsGetRoomForTheirLastLetterWhichTheCodeNeverSees) {
  // OnOK is not overridden, so this dialog relies on the base class to close it when OK is
  // pressed.
  class GroupDialog : public qv::IDialog {
   public:
    void OnInitDialog() override {
      fromTemplate = GetPeer()->GetItemText(501);
      GetPeer()->SetItemText(503, "Highest");
      named = GetPeer()->GetItemText(503);
    }
    std::string fromTemplate;
    std::string named;
  };
  GroupDialog dialog;
  std::vector<std::string> shown;
  DialogDriver driver([&shown](HWND window) {
    // Reads the windows directly, past the peer, and so sees the trailing blank that GetItemText
    // leaves out: "Lowest " here, "Lowest" there.
    for (const int id : {501, 502, 503}) shown.push_back(ItemText(window, id));
    PressButton(window, IDOK);
  });
  qv::IDialogPeer* peer = m_factory->CreateDialogPeer(dialog, nullptr, 30102);
  peer->DoModal();
  driver.Join();
  EXPECT_EQ(dialog.fromTemplate, "Lowest");
  EXPECT_EQ(dialog.named, "Highest");
  EXPECT_EQ(shown, (std::vector<std::string>{"Lowest ", "", "Highest "}));
}

TEST_F(Win32DialogTest, AMissingTemplateGivesOne) {
  TestDialog dialog;
  // No driver is started, as no dialog will come and joining it would wait out the full timeout.
  // The result equals that of a cancel, so the next check shows that OnInitDialog never ran.
  EXPECT_EQ(Run(dialog, 29999), 1);
  EXPECT_FALSE(dialog.initialised);
}

TEST_F(Win32DialogTest, OnlyTheFirstFailingValidatorIsShownAndOkIsRefused) {
  TestDialog dialog;
  dialog.withValidators = true;
  qv::test::AnsweredBox box;
  bool stillOpen = false;
  DialogDriver driver([&](HWND window) {
    // "12" passes digits-only and fails "Too long"; the empty second edit
    // would fail too, but only the first complaint is shown.
    box = qv::test::PressOkAndAnswerBox(window);
    // Gives the dialog time to close if the OK had gone through after all, so that finding it
    // visible means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stillOpen = ::IsWindowVisible(window) != FALSE;
    PressButton(window, IDCANCEL);
  });
  EXPECT_EQ(Run(dialog), 1);
  driver.Join();
  EXPECT_FALSE(dialog.okCalled);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(box.caption, "Quillotone");
  EXPECT_EQ(box.text, "Too long");
  // Only the last two questions belong to the OK. Had the second edit been checked too, its
  // "Needed" question would stand at the end.
  const std::vector<std::string> onOk(dialog.asked.end() - 2, dialog.asked.end());
  EXPECT_EQ(onOk, (std::vector<std::string>{"Validate Digits only 12", "Validate Too long 12"}));
}

TEST_F(Win32DialogTest, ARejectedKeystrokeRestoresTheLastAcceptedText) {
  TestDialog dialog;
  dialog.withValidators = true;
  std::string afterDigit;
  std::string afterLetter;
  std::string afterThrow;
  // Starting from "12", the 3 gives "123", which is accepted and becomes the text to return to.
  // Both "123x" and "boom" are then replaced by it.
  DialogDriver driver([&](HWND window) {
    HWND edit = ::GetDlgItem(window, kNumberEdit);
    ::SendMessageA(edit, EM_SETSEL, 2, 2);
    qv::test::TypeInto(edit, "3");
    afterDigit = ItemText(window, kNumberEdit);
    qv::test::TypeInto(edit, "x");
    afterLetter = ItemText(window, kNumberEdit);
    ::SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("boom"));
    // This text was set in one piece and not typed, yet the change still goes through the partial
    // check, which throws.
    afterThrow = ItemText(window, kNumberEdit);
    PressButton(window, IDCANCEL);
  });
  Run(dialog);
  driver.Join();
  EXPECT_EQ(afterDigit, "123");
  EXPECT_EQ(afterLetter, "123");
  EXPECT_EQ(afterThrow, "123");
  // Typing asks the first validator of the control only.
  for (const std::string& question : dialog.asked) {
    EXPECT_EQ(question.find("Partial Too long"), std::string::npos) << question;
  }
  EXPECT_TRUE(m_errors.reports.empty());
}

// The check of a typed text never sees half a character: the G clef, typed
// as its two halves, is checked once it is whole.
TEST_F(Win32DialogTest, ACharacterTypedAsTwoHalvesIsCheckedWhole) {
  const std::string clef = "\xF0\x9D\x84\x9E";
  TestDialog dialog;
  dialog.withValidators = true;
  DialogDriver driver([&](HWND window) {
    // Three units are sent, the letter and two halves, and two checks are expected.
    qv::test::TypeInto(::GetDlgItem(window, kSecondEdit), "a" + clef);
    PressButton(window, IDCANCEL);
  });
  Run(dialog);
  driver.Join();
  EXPECT_EQ(dialog.asked, (std::vector<std::string>{"Partial Needed a", "Partial Needed a" + clef}));
}

TEST_F(Win32DialogTest, AStartingTextThatFailsItsCheckIsPutBackWithoutCheckingItAgain) {
  TestDialog dialog;
  dialog.withValidators = true;
  // Already refused by the digits check. After the 3 the field holds "1a3", which is refused, and
  // the text put back is "1a", the last one known even though it never passed.
  dialog.startingNumber = "1a";
  std::string afterDigit;
  DialogDriver driver([&](HWND window) {
    HWND edit = ::GetDlgItem(window, kNumberEdit);
    ::SendMessageA(edit, EM_SETSEL, 2, 2);
    qv::test::TypeInto(edit, "3");
    afterDigit = ItemText(window, kNumberEdit);
    PressButton(window, IDCANCEL);
  });
  Run(dialog);
  driver.Join();
  EXPECT_EQ(afterDigit, "1a");
  // One keystroke, one check: putting the starting text back asks nothing.
  EXPECT_EQ(dialog.asked, (std::vector<std::string>{"Partial Digits only 1a3"}));
  EXPECT_TRUE(m_errors.reports.empty());
}

// Asks for 40 by 40 pixels and expects the outer size unchanged. SetWindowPos returns after the
// dialog has answered, so the second measurement sees the final size.
TEST_F(Win32DialogTest, TheDialogCannotBeMadeSmallerThanItsStartingSize) {
  TestDialog dialog;
  SIZE start{};
  SIZE after{};
  DialogDriver driver([&](HWND window) {
    RECT outer{};
    ::GetWindowRect(window, &outer);
    start = {outer.right - outer.left, outer.bottom - outer.top};
    ::SetWindowPos(window, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER);
    ::GetWindowRect(window, &outer);
    after = {outer.right - outer.left, outer.bottom - outer.top};
    PressButton(window, IDCANCEL);
  });
  Run(dialog);
  driver.Join();
  EXPECT_EQ(after.cx, start.cx);
  EXPECT_EQ(after.cy, start.cy);
}

TEST_F(Win32DialogTest, WithThemeColoursTheDialogPaintsItsButtonsAndBackgroundInThePalette) {
  qv::Theme theme;
  theme.name = "test";
  theme.any = qv::ThemeVariant{};
  // The theme is global state. It has to be set before the dialog is created, and it is taken back
  // after the run so later tests start without it.
  qv::ApplyTheme(theme);
  ASSERT_TRUE(qv::UsesThemeColours());
  TestDialog dialog;
  LONG_PTR okType = -1;
  LONG_PTR radioType = -1;
  LRESULT background = 0;
  DialogDriver driver([&](HWND window) {
    // A button's kind is one number in the low style bits, not a set of flags, so it is masked out
    // and compared whole.
    okType = ::GetWindowLongPtrA(::GetDlgItem(window, IDOK), GWL_STYLE) & BS_TYPEMASK;
    radioType = ::GetWindowLongPtrA(::GetDlgItem(window, kFirstRadio), GWL_STYLE) & BS_TYPEMASK;
    HDC dc = ::GetDC(window);
    // The answer to this message is the brush handle the dialog wants behind its controls.
    background = ::SendMessageA(window, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(window));
    ::ReleaseDC(window, dc);
    ::SendMessageA(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("ImmersiveColorSet"));
    PressButton(window, IDCANCEL);
  });
  Run(dialog);
  driver.Join();
  qv::ApplyTheme(std::nullopt);
  EXPECT_EQ(okType, BS_OWNERDRAW) << "push buttons are drawn in the palette's colours";
  EXPECT_EQ(radioType, BS_RADIOBUTTON) << "other buttons keep their kind";
  // Read after the theme was taken back, so the comparison counts on the test theme giving Surface
  // the same colour as no theme does.
  const qv::ThemePalette palette = qv::GetThemePalette();
  // Comparing handles works because the brush cache gives the same brush again for the same
  // colour.
  EXPECT_EQ(background, reinterpret_cast<LRESULT>(
                            qv::win::GetCachedSolidBrush(qv::win::RoleColour(palette, qv::ThemeRole::Surface))));
  // The driver sent one WM_SETTINGCHANGE, and the dialog must pass it on exactly once.
  EXPECT_EQ(dialog.settingChanges, 1);
}

}  // namespace
