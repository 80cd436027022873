// A dialog over an argument record with the program's validators, run on a
// real dialog window: what opening writes, what typing may change, and what
// OK and Cancel leave in the record.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/validators.h"
#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"
#include "tests/qvwin32/ui_driver.h"

namespace {

using qv::test::DialogDriver;
using qv::test::ItemText;
using qv::test::PressButton;

// The dialog template and two of its controls: an edit field for the velocity and a combo box for
// the octave. The numbers must match the template.
constexpr int kRecordDialog = 30101;
constexpr int kVelocity = 101;
constexpr int kOctave = 402;

// The defaults pass both validators, so a dialog opened on them shows both texts.
struct NoteArgs {
  int velocity = 64;
  std::string octave = "[multiple]";
  bool operator==(const NoteArgs&) const = default;
};

// The dialog works on the caller's record through a pointer, so the record must outlive it.
class NoteDlg final : public qv::dlg::Dialog<NoteArgs> {
 public:
  using Dialog::Dialog;

  // The octave's two patterns differ in one point: the second also takes an empty text, so ""
  // matches it alone, "7" matches both and "[multiple]7" neither.
  void Initialise() override {
    GetPeer()->SetComboItems(kOctave, {{"[multiple]", "3", "4", "5"}, -1});
    GetPeer()->AddValidator(kVelocity, new qv::dlg::RangeValidator(0, 127));
    // One digit, or the "[multiple]" marker shown where the notes differ.
    GetPeer()->AddValidator(kOctave, new qv::dlg::RegexValidator("^(\\d|\\[multiple\\])$", "^(\\d?|\\[multiple\\])$"));
  }
  // One function serves both directions: with save false the record is written to the controls,
  // with save true the controls are read back into it.
  void ExchangeArgs(bool save, NoteArgs& args) override {
    ExchangeNumber(kVelocity, args.velocity, save);
    ExchangeText(kOctave, args.octave, save);
  }
};

// The window with the keyboard focus in the dialog's thread.
HWND FocusOf(HWND dialog) {
  GUITHREADINFO info{};
  // GetGUIThreadInfo fails unless the size is set first. On failure the zeroed structure gives a
  // null focus, which equals no control.
  info.cbSize = sizeof(info);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info);
  // GetFocus would not do here, as it sees only the calling thread's own focus.
  return info.hwndFocus;
}

// The text of the combo box is edited in a child window of its own, so selections and keystrokes
// have to go there and not to the combo box.
HWND ComboEdit(HWND dialog) { return ::GetWindow(::GetDlgItem(dialog, kOctave), GW_CHILD); }

class RecordDialogTest : public ::testing::Test {
 protected:
  // Blocks until the dialog ends, so the driver must be set up before. The tests expect 0 after OK
  // and 1 after Cancel.
  int Run(NoteDlg& dialog) { return qv::dlg::RunModal(m_factory.get(), dialog, nullptr, kRecordDialog); }

  std::unique_ptr<qv::IWindowFactory> m_factory = qv::win::CreateWindowFactory();
  qv::test::RecordingErrorHandler m_errors;
};

TEST_F(RecordDialogTest, WrittenTextsPassTheTypingCheckAndARefusedKeystrokeRestoresThem) {
  NoteArgs args;
  NoteDlg dialog(&args);
  std::string opened;
  std::string octaveOpened;
  std::string afterLetter;
  std::string afterOctaveLetter;
  DialogDriver driver([&](HWND window) {
    opened = ItemText(window, kVelocity);
    octaveOpened = ItemText(window, kOctave);
    HWND edit = ::GetDlgItem(window, kVelocity);
    ::SendMessageA(edit, EM_SETSEL, 2, 2);
    // The caret stands behind "64", so the key would make "64x", which is no number.
    qv::test::TypeInto(edit, "x");
    afterLetter = ItemText(window, kVelocity);
    HWND octave = ComboEdit(window);
    ::SendMessageA(octave, EM_SETSEL, 10, 10);
    // The marker is 10 characters long, so the caret is at its end and the key would make
    // "[multiple]7".
    qv::test::TypeInto(octave, "7");
    afterOctaveLetter = ItemText(window, kOctave);
    PressButton(window, IDCANCEL);
  });
  EXPECT_EQ(Run(dialog), 1);
  driver.Join();
  EXPECT_EQ(opened, "64");
  EXPECT_EQ(octaveOpened, "[multiple]") << "the written \"[multiple]\" passes the octave's check";
  EXPECT_EQ(afterLetter, "64") << "the written text is the last accepted one";
  EXPECT_EQ(afterOctaveLetter, "[multiple]");
  EXPECT_EQ(args, NoteArgs{});
  EXPECT_TRUE(m_errors.reports.empty());
}

TEST_F(RecordDialogTest, AWrittenTextTheCheckRefusesDoesNotAppear) {
  // Both values fail their checks: -5 lies below 0, and "high" is neither a digit nor the marker.
  NoteArgs args{-5, "high"};
  NoteDlg dialog(&args);
  std::string velocity;
  std::string octave;
  DialogDriver driver([&](HWND window) {
    velocity = ItemText(window, kVelocity);
    octave = ItemText(window, kOctave);
    PressButton(window, IDCANCEL);
  });
  EXPECT_EQ(Run(dialog), 1);
  driver.Join();
  EXPECT_EQ(velocity, "") << "the template's text stays";
  EXPECT_EQ(octave, "");
  // The empty fields don't find their way back into the record after Cancel.
  EXPECT_EQ(args, (NoteArgs{-5, "high"}));
}

TEST_F(RecordDialogTest, OkWithARefusedFieldShowsTheValidatorsTextAndGoesBackToTheField) {
  NoteArgs args;
  NoteDlg dialog(&args);
  qv::test::AnsweredBox box;
  bool focusOnField = false;
  bool stillOpen = false;
  DialogDriver driver([&](HWND window) {
    HWND edit = ::GetDlgItem(window, kVelocity);
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    // Replaces the selected "64". The range does not stop the typing: 200 is above 127, yet it is
    // refused only when OK is pressed.
    qv::test::TypeInto(edit, "200");
    ::SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(ComboEdit(window)), TRUE);
    // The focus was moved to the octave before this, so finding it in the velocity field
    // afterwards proves that the refused OK brought it back.
    box = qv::test::PressOkAndAnswerBox(window);
    // The dialog's thread needs a moment after the box closes to set the focus.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stillOpen = ::IsWindowVisible(window) != FALSE;
    focusOnField = FocusOf(window) == edit;
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    ::SendMessageA(edit, WM_CLEAR, 0, 0);
    qv::test::TypeInto(edit, "100");
    // With 100 in the field this second OK is accepted and ends the modal run; otherwise Run would
    // not return.
    PressButton(window, IDOK);
  });
  EXPECT_EQ(Run(dialog), 0);
  driver.Join();
  EXPECT_EQ(box.caption, "Quillotone");
  EXPECT_EQ(box.text, "value must be in range 0 to 127");
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(focusOnField);
  EXPECT_EQ(args, (NoteArgs{100, "[multiple]"}));
  EXPECT_TRUE(m_errors.reports.empty());
}

}  // namespace
