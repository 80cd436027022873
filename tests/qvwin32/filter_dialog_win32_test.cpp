// The filter dialog from the program's own resources, driven as a person
// would: check boxes clicked, the kind switched, both detail dialogs opened
// over it and confirmed, then OK.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcore/dlg/controlchangesdlg.h"
#include "qvcore/dlg/midieventdetailsdlg.h"
#include "qvcore/dlg/midifilterdlg.h"
#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvcore/dlg/filter_dialog_templates.h"
#include "tests/qvwin32/drawing_fixture.h"
#include "tests/qvwin32/test_window.h"
#include "tests/qvwin32/ui_driver.h"

namespace {

using D = qv::dlg::PasteSpecialDlg;
using M = qv::dlg::MidiEventDetailsDlg;
using C = qv::dlg::ControlChangesDlg;

// Returns BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE. The message is sent, not posted, so the
// answer comes after the dialog's thread has dealt with it. An id the dialog lacks gives a null
// window and so 0, which reads as unchecked.
int CheckState(HWND dialog, int id) {
  return static_cast<int>(::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

// A mouse click on a check box or radio button: the control changes its own
// state, then tells the dialog.
void ClickBox(HWND dialog, int id) { ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A button whose handler runs a modal dialog of its own: posted, so this
// thread is free to drive that dialog.
void PostClick(HWND dialog, int id) {
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// The controls of a dialog window as a fake template would list them: id,
// kind and group start, in template order; controls without an id left out.
std::string Layout(HWND dialog) {
  std::string text;
  // The dialog manager creates controls in template order, and walking the siblings from the first
  // child gives that order back.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    // Static controls conventionally have the id -1, which can read back as 0xFFFF from a 16-bit
    // template field; both forms and 0 are skipped.
    if (id <= 0 || id == 0xFFFF) {
      continue;
    }
    char className[32] = {};
    ::GetClassNameA(child, className, sizeof(className));
    const LONG_PTR style = ::GetWindowLongPtrA(child, GWL_STYLE);
    // The class is tested first because the low style bits mean something else on a list box:
    // LBS_NOTIFY with LBS_SORT is 3, the value of BS_AUTOCHECKBOX. Plain and default push buttons
    // both fall through to "button", so it does not matter which one is the default.
    const std::string kind = std::string(className) == "ListBox"           ? "list"
                             : (style & BS_TYPEMASK) == BS_AUTOCHECKBOX    ? "check"
                             : (style & BS_TYPEMASK) == BS_AUTO3STATE      ? "three-state"
                             : (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON ? "radio"
                             : (style & BS_TYPEMASK) == BS_GROUPBOX        ? "label"
                                                                           : "button";
    text += std::to_string(id) + " " + kind + ((style & WS_GROUP) != 0 ? " group" : "") + "\n";
  }
  return text;
}

// Must spell each line exactly as the window overload does, since the test compares the two texts
// whole; a kind added to one has to be added to the other. A push button with id 1 that starts a
// group gives "1 button group".
std::string Layout(const std::vector<qv::test::FakeControl>& controls) {
  using K = qv::test::FakeControlKind;
  std::string text;
  for (const qv::test::FakeControl& control : controls) {
    const std::string kind = control.kind == K::ListBox          ? "list"
                             : control.kind == K::AutoCheckBox   ? "check"
                             : control.kind == K::AutoThreeState ? "three-state"
                             : control.kind == K::AutoRadio      ? "radio"
                             : control.kind == K::Label          ? "label"
                                                                 : "button";
    text += std::to_string(control.id) + " " + kind + (control.group ? " group" : "") + "\n";
  }
  return text;
}

void SaveDialogPicture(HWND dialog, const std::string& name) {
  const std::filesystem::path folder = qv::test::TestOutputFolder();
  // Pictures are optional: without an output folder this returns before the wait, and no check
  // depends on them.
  if (folder.empty()) {
    return;
  }
  // Gives the dialog time to paint before its area of the screen is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  RECT area{};
  ::GetWindowRect(dialog, &area);
  // A dialog partly beyond the left or top edge has negative coordinates, so the area is cut at 0.
  // The literal is 0L because std::max needs both arguments to be of the same type, here LONG.
  area.left = std::max(area.left, 0L);
  area.top = std::max(area.top, 0L);
  qv::test::SaveScreenPng(area, (folder / name).wstring());
}

TEST(FilterDialogWin32Test, TheResourceDialogEditsTwoKindsAndItsDetailDialogs) {
  std::unique_ptr<qv::IWindowFactory> factory = qv::win::CreateWindowFactory();
  qv::test::RecordingErrorHandler errors;
  qv::FilterMap filters;
  for (const qv::FilterKind kind : qv::kFilterKinds) {
    filters[kind] = qv::Filter();
  }
  std::vector<std::string> names;
  for (int i = 0; i < 128; ++i) {
    names.push_back("Controller " + std::to_string(i));
  }
  qv::dlg::PasteSpecialDlg dialog(names, filters, factory.get(), nullptr, nullptr, D::kChooseKind, "Set Filters");

  // Filled in by the driver's callback through references and read only after Join. The numbers
  // start at -1 and the flag at true, values the checks below reject, so a step that was skipped
  // shows up as a failure.
  std::string caption;
  std::string layout;
  std::string eventsLayout;
  std::string changesLayout;
  int inputChecked = -1;
  int tempoAfterClick = -1;
  int eventsAfterClick = -1;
  int tempoOnPlay = -1;
  bool afterTouchEnabled = true;
  int eventsAfterDetails = -1;
  LRESULT rows = -1;
  LRESULT selectedBefore = -1;
  LRESULT selectedAfter = -1;
  LRESULT currentRow = -1;
  LRESULT topRow = -1;
  qv::test::DialogDriver driver([&](HWND window) {
    const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
    caption = qv::test::WindowText(window);
    layout = Layout(window);
    inputChecked = CheckState(window, D::kFirstKind);
    SaveDialogPicture(window, "qvcore_filter_dialog.png");
    ClickBox(window, D::kTempo);
    tempoAfterClick = CheckState(window, D::kTempo);
    // Every event kind passes, so a click that would leave the box
    // indeterminate comes back to checked.
    ClickBox(window, D::kMidiEvents);
    eventsAfterClick = CheckState(window, D::kMidiEvents);
    // The kind buttons have consecutive ids, so an offset selects one. Tempo was cleared under the
    // first kind; it shows checked again here because each kind has its own filter.
    ClickBox(window, D::kFirstKind + 5);  // Play
    tempoOnPlay = CheckState(window, D::kTempo);

    PostClick(window, D::kMidiEventsButton);
    if (HWND events = qv::test::WaitForDialogOf(thread, window)) {
      SaveDialogPicture(events, "qvcore_filter_midi_events.png");
      eventsLayout = Layout(events);
      ClickBox(events, M::kNoteOnOff);
      afterTouchEnabled = ::IsWindowEnabled(::GetDlgItem(events, M::kAfterTouch)) != FALSE;
      qv::test::PressButton(events, IDOK);
    }
    // Time for the handler behind the posted click to finish once its dialog is confirmed, before
    // the box it updates is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    eventsAfterDetails = CheckState(window, D::kMidiEvents);

    PostClick(window, D::kControlChangesButton);
    if (HWND changes = qv::test::WaitForDialogOf(thread, window)) {
      SaveDialogPicture(changes, "qvcore_filter_control_changes.png");
      changesLayout = Layout(changes);
      HWND list = ::GetDlgItem(changes, C::kList);
      rows = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
      // LB_GETSELCOUNT answers LB_ERR (-1) on a single-selection list, so the expected 128 also
      // shows that the list takes multiple selections.
      selectedBefore = ::SendMessageA(list, LB_GETSELCOUNT, 0, 0);
      currentRow = ::SendMessageA(list, LB_GETCARETINDEX, 0, 0);
      topRow = ::SendMessageA(list, LB_GETTOPINDEX, 0, 0);
      qv::test::PressButton(changes, C::kAllOff);
      // Read before OK is pressed, while the list window still exists.
      selectedAfter = ::SendMessageA(list, LB_GETSELCOUNT, 0, 0);
      qv::test::PressButton(changes, IDOK);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    qv::test::PressButton(window, IDOK);
  });
  // Blocks in the modal loop until the driver presses OK, which is why the driver has to be set up
  // beforehand.
  EXPECT_EQ(qv::dlg::RunModal(factory.get(), dialog, nullptr, D::kTemplateId), 0);
  driver.Join();
  // If the dialog never appeared, the locals still hold their starting values and the checks below
  // would say nothing useful.
  ASSERT_TRUE(driver.Found());
  EXPECT_EQ(caption, "Set Filters");
  // The templates the portable tests use are the program's own.
  EXPECT_EQ(layout, Layout(qv::test::FilterDialogLayout()));
  EXPECT_EQ(eventsLayout, Layout(qv::test::MidiEventsLayout()));
  EXPECT_EQ(changesLayout, Layout(qv::test::ControlChangesLayout()));
  EXPECT_EQ(inputChecked, BST_CHECKED);
  EXPECT_EQ(tempoAfterClick, BST_UNCHECKED);
  EXPECT_EQ(eventsAfterClick, BST_CHECKED);
  EXPECT_EQ(tempoOnPlay, BST_CHECKED);
  EXPECT_FALSE(afterTouchEnabled);
  // Note on/off is now excluded while other event kinds still pass, so the box is neither checked
  // nor unchecked.
  EXPECT_EQ(eventsAfterDetails, BST_INDETERMINATE);
  EXPECT_EQ(rows, 128);
  EXPECT_EQ(selectedBefore, 128);
  EXPECT_EQ(selectedAfter, 0);
  // The list opens at its first included control change.
  EXPECT_EQ(currentRow, 0);
  EXPECT_EQ(topRow, 0);

  // The first kind took only the tempo click; the note change was made after the switch to Play
  // and must not show up here.
  const qv::Filter& input = filters.at(qv::FilterKind::FileIn);
  EXPECT_FALSE(input.Has(qv::kFilterTempo));
  EXPECT_TRUE(input.Has(qv::kFilterNoteOnOff));
  const qv::Filter& play = filters.at(qv::FilterKind::Play);
  EXPECT_TRUE(play.Has(qv::kFilterTempo));
  EXPECT_FALSE(play.Has(qv::kFilterNoteOnOff));
  // After touch was disabled along with note on/off, but its own flag stays set: disabling the box
  // does not clear it.
  EXPECT_TRUE(play.Has(qv::kFilterAfterTouch));
  EXPECT_FALSE(play.Has(4));
  EXPECT_TRUE(play.GetControlChanges().none());
  // This kind was never selected, so its filter must still equal a default one.
  EXPECT_EQ(filters.at(qv::FilterKind::FileOut), qv::Filter());
  EXPECT_TRUE(errors.reports.empty());
}

}  // namespace
