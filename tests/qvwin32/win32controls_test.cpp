/*
 * Checks the native edit control and list box that the window factory makes, using real windows.
 * Each test creates controls on a parent from the fixture, acts through the portable interface,
 * and compares the result with what Windows reports for the control's handle. The parent writes
 * its notifications to a shared log, where the tests look for the edit control's change reports.
 * The two kinds differ in lifetime: an edit control's window ends with its object, a list box's
 * window with the parent.
 */
#include "qvwin32/window/win32controls.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"
#include "tests/qvwin32/ui_driver.h"

namespace {

class Win32ControlsTest : public ::testing::Test {
 protected:
  // The parent has to become a real window before a test asks for controls, since a parent without
  // a peer gets none.
  void SetUp() override {
    qv::WindowParams params;
    params.frameKind = 1;
    m_parent = new qv::test::TestWindow(m_log, params);
    m_factory->CreateTopLevelWindow(*m_parent, {0, 0, 300, 200});
  }
  void TearDown() override {
    ::DestroyWindow(m_parent->Handle());
    // Handles the messages still queued after the window's end, so they do not run into the next
    // test.
    qv::test::PumpPending();
  }

  std::shared_ptr<qv::test::WindowLog> m_log = std::make_shared<qv::test::WindowLog>();
  std::unique_ptr<qv::IWindowFactory> m_factory = qv::win::CreateWindowFactory();
  qv::test::TestWindow* m_parent = nullptr;
};

// When the control has no font of its own set, WM_GETFONT gives null and the description stays all
// zero.
LOGFONTA FontOf(HWND control) {
  LOGFONTA font{};
  ::GetObjectA(reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
  return font;
}

TEST_F(Win32ControlsTest, AnEditControlStartsHiddenAndKeepsItsCaretAfterSetText) {
  std::unique_ptr<qv::IEditControl> edit(m_factory->CreateEditControl(*m_parent, 55, {10, 10, 110, 30}));
  ASSERT_NE(edit, nullptr);
  // The downcast relies on the factory being the one from CreateWindowFactory, which makes the
  // Win32 classes. The handle is kept in a local so it can still be queried after the object is
  // deleted.
  HWND handle = static_cast<qv::win::Win32EditControl*>(edit.get())->GetHandle();
  EXPECT_EQ(::GetDlgCtrlID(handle), 55);
  EXPECT_FALSE(edit->IsVisible());
  edit->Show();
  EXPECT_TRUE(edit->IsVisible());
  edit->SetText("abc");
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageA(handle, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Start and end both at 3 mean an empty selection behind "abc": the caret stands at the end and
  // further typing appends.
  EXPECT_EQ(start, 3u);
  EXPECT_EQ(end, 3u);
  EXPECT_EQ(edit->GetText(), "abc");
  EXPECT_TRUE(std::find(m_log->calls.begin(), m_log->calls.end(), "OnEditChange 55") != m_log->calls.end())
      << "the parent hears of the change";
  edit->Clear();
  EXPECT_EQ(edit->GetText(), "");

  // In a LOGFONT a positive height is a cell height and a negative one a character height. The
  // control starts with a cell of 16, while SetFont with 20 gives -20.
  EXPECT_EQ(FontOf(handle).lfHeight, 16);
  EXPECT_STREQ(FontOf(handle).lfFaceName, "Arial");
  edit->SetFont("", 20, true, false);
  EXPECT_EQ(FontOf(handle).lfHeight, -20);
  EXPECT_EQ(FontOf(handle).lfWeight, FW_BOLD);
  EXPECT_STREQ(FontOf(handle).lfFaceName, "Arial");
  edit->SetFont("Courier New", 0, false, true);
  EXPECT_EQ(FontOf(handle).lfHeight, -20) << "a height of 0 changes nothing";

  struct Case {
    int alignment;
    LONG_PTR style;
  };
  // An alignment outside the known values, here 7, falls back to left.
  for (const Case& c : {Case{2, ES_RIGHT}, Case{1, ES_CENTER}, Case{7, ES_LEFT}, Case{0, ES_LEFT}}) {
    edit->SetAlignment(c.alignment);
    // ES_LEFT is 0, so left alignment shows as neither of the two masked bits being set.
    EXPECT_EQ(::GetWindowLongPtrA(handle, GWL_STYLE) & (ES_CENTER | ES_RIGHT), c.style) << c.alignment;
  }
  edit.reset();
  EXPECT_FALSE(::IsWindow(handle)) << "deleting the edit control destroys its window";
}

TEST_F(Win32ControlsTest, AListBoxIsVisibleAtOnceAndSelectsByPrefix) {
  std::unique_ptr<qv::IListBox> list(m_factory->CreateListBox(*m_parent, 66, {10, 40, 150, 150}));
  ASSERT_NE(list, nullptr);
  HWND handle = static_cast<qv::win::Win32ListBox*>(list.get())->GetHandle();
  EXPECT_TRUE(::IsWindowVisible(handle));
  EXPECT_EQ(list->GetSelectedText(), "");
  for (const char* name : {"Piano", "Organ", "Percussion"}) {
    list->AddString(name);
  }
  // The search ignores case and -1 starts it at the top: "pe" passes over "Piano" and finds
  // "Percussion".
  list->SelectString("pe", -1);
  EXPECT_EQ(list->GetSelectedText(), "Percussion");
  // Index 1 is "Organ" only while the box keeps the order of adding; sorted, "Organ" would stand
  // at 0.
  list->SetSelection(1);
  EXPECT_EQ(list->GetSelectedText(), "Organ");
  list->SetSelection(-1);
  EXPECT_EQ(list->GetSelectedText(), "");
  list->Clear();
  EXPECT_EQ(::SendMessageA(handle, LB_GETCOUNT, 0, 0), 0);
  list.reset();
  EXPECT_TRUE(::IsWindow(handle)) << "the list box goes with its parent";
}

// Lyrics and texts are typed into the edit control: what is typed beyond the
// ANSI code page (Cyrillic, the G clef beyond the basic plane, which comes as
// two halves) is kept whole, and the parent hears of each whole character,
// never of half the clef. The list box shows and gives back such names too.
TEST_F(Win32ControlsTest, TextBeyondTheAnsiCodePageIsTypedShownAndReadBackWhole) {
  const std::string sing = "\xD0\x9F\xD0\xBE\xD0\xB9";
  const std::string song = "\xE6\xAD\x8C";
  const std::string clef = "\xF0\x9D\x84\x9E";
  std::unique_ptr<qv::IEditControl> edit(m_factory->CreateEditControl(*m_parent, 55, {10, 10, 110, 30}));
  ASSERT_NE(edit, nullptr);
  HWND handle = static_cast<qv::win::Win32EditControl*>(edit.get())->GetHandle();
  edit->SetText(song);
  EXPECT_EQ(edit->GetText(), song);
  edit->Clear();
  // SetText reports a change too, so the log is emptied to count the typing alone.
  m_log->calls.clear();
  qv::test::TypeInto(handle, sing + clef);
  EXPECT_EQ(edit->GetText(), sing + clef);
  // TypeInto sends five units, three letters and two halves, but the first half must raise no
  // report, which leaves four.
  EXPECT_EQ(std::count(m_log->calls.begin(), m_log->calls.end(), "OnEditChange 55"), 4)
      << "three letters and the clef";

  std::unique_ptr<qv::IListBox> list(m_factory->CreateListBox(*m_parent, 66, {10, 40, 150, 150}));
  ASSERT_NE(list, nullptr);
  for (const std::string& name : {song, sing + " " + clef, std::string("Organ")}) {
    list->AddString(name);
  }
  // The prefix is the first letter of the second entry, so the search has to match text outside
  // the code page as well.
  list->SelectString("\xD0\x9F", -1);
  EXPECT_EQ(list->GetSelectedText(), sing + " " + clef);
  list->SetSelection(0);
  EXPECT_EQ(list->GetSelectedText(), song);
}

TEST_F(Win32ControlsTest, AParentWithoutAPeerGetsNoControls) {
  // Never handed to CreateTopLevelWindow, so it has no peer to hold a control.
  qv::test::TestWindow peerless(m_log);
  EXPECT_EQ(m_factory->CreateEditControl(peerless, 1, {0, 0, 10, 10}), nullptr);
  EXPECT_EQ(m_factory->CreateListBox(peerless, 1, {0, 0, 10, 10}), nullptr);
}

}  // namespace
