/*
 * Checks the Win32 dialog helpers against the live desktop, cursor, dialogs and global memory,
 * with fixed numbers where the result is pure geometry. The input dialog cases share one pattern:
 * a driver gets a callback first, then ShowInputDialog runs, and the callback reads, fills and
 * closes the dialog so that the call can return. The dropped-file cases build the shell's
 * DROPFILES block by hand instead of dragging anything.
 */
#include "qvwin32/dialog/platform_helpers.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/qvwin32/ui_driver.h"

namespace {

using qv::test::DialogDriver;
using qv::test::PressButton;
using qv::win::kInputDialogEdit;

TEST(PlatformHelpersTest, FittingARectangleToAnArea) {
  const geom::Rect<int> area{0, 0, 1920, 1040};
  EXPECT_EQ(qv::win::FitRectToArea({-50, 10, 300, 200}, area, false), (geom::Rect<int>{0, 10, 300, 200}));
  // Clipping comes before centring: the width is 300 after the cut, not 350, and the height 190,
  // so left is (1920 - 300) / 2 = 810 and top is (1040 - 190) / 2 = 425.
  EXPECT_EQ(qv::win::FitRectToArea({-50, 10, 300, 200}, area, true), (geom::Rect<int>{810, 425, 1110, 615}));
  EXPECT_EQ(qv::win::FitRectToArea({100, 100, 200, 200}, area, false), (geom::Rect<int>{100, 100, 200, 200}));
  // Wholly outside: clipped as computed, right left of left.
  EXPECT_EQ(qv::win::FitRectToArea({2000, 0, 2100, 10}, area, false), (geom::Rect<int>{2000, 0, 1920, 10}));
  const geom::Rect<int> desktop = qv::win::GetDesktopRect();
  const geom::Rect<int> fitted = qv::win::FitRectToWorkArea({-50, 10, 300, 200}, 0);
  EXPECT_EQ(fitted.left, desktop.left);
  EXPECT_GT(qv::win::GetCaptionHeight(), 0);
  EXPECT_GT(qv::win::GetScrollArrowWidth(), 0);
}

TEST(PlatformHelpersTest, NestedWaitCursorsPutTheCursorsBackInReverseOrder) {
  HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_CROSS));
  HCURSOR cross = ::GetCursor();
  {
    qv::win::WaitCursor outer;
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
    {
      // The cursor is changed again inside this scope, so the check after it shows that the
      // destructor puts back the cursor found at construction, whatever is current by then.
      qv::win::WaitCursor inner;
      ::SetCursor(::LoadCursorA(nullptr, IDC_IBEAM));
    }
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(::GetCursor(), cross);
  ::SetCursor(before);
}

TEST(PlatformHelpersTest, GuiResourceCountsAreFormattedWithMarkerAndLabel) {
  const std::string text = qv::win::LogGuiResourceCounts("DoPage", ">>");
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(text.rfind(">> DoPage gdi handles ", 0), 0u) << text;
  EXPECT_NE(text.find(" user "), std::string::npos);
}

TEST(PlatformHelpersTest, TheInputDialogGivesTheConfirmedTextAndNothingWhenClosed) {
  {
    std::string caption;
    std::string prompt;
    std::string initial;
    LRESULT limit = 0;
    DialogDriver driver([&](HWND dialog) {
      caption = qv::test::WindowText(dialog);
      prompt = qv::test::ItemText(dialog, 5022);
      initial = qv::test::ItemText(dialog, kInputDialogEdit);
      limit = ::SendDlgItemMessageA(dialog, kInputDialogEdit, EM_GETLIMITTEXT, 0, 0);
      ::SendDlgItemMessageA(dialog, kInputDialogEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Violin"));
      PressButton(dialog, IDOK);
    });
    EXPECT_EQ(qv::win::ShowInputDialog(static_cast<HWND>(nullptr), "Rename", "New name:", "Viola"),
              std::optional<std::string>("Violin"));
    // The callback writes the captured locals, so it must have finished before they are read.
    driver.Join();
    EXPECT_EQ(caption, "Rename");
    EXPECT_EQ(prompt, "New name:");
    EXPECT_EQ(initial, "Viola");
    EXPECT_EQ(limit, 1023);
  }
  {
    DialogDriver driver([](HWND dialog) {
      ::SendDlgItemMessageA(dialog, kInputDialogEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
      PressButton(dialog, IDOK);
    });
    EXPECT_EQ(qv::win::ShowInputDialog(static_cast<HWND>(nullptr), "c", "p", "x"), std::optional<std::string>(""));
  }
  {
    // Beyond the ANSI code page: the starting text shows whole, and what is
    // typed after it (the G clef as its two halves) comes back whole.
    const std::string sing = "\xD0\x9F\xD0\xBE\xD0\xB9";
    std::string initial;
    DialogDriver driver([&](HWND dialog) {
      initial = qv::test::ItemText(dialog, kInputDialogEdit);
      // The starting text is six UTF-8 bytes but three UTF-16 units, so selection 3, 3 puts the
      // caret at its end.
      const HWND edit = ::GetDlgItem(dialog, kInputDialogEdit);
      ::SendMessageW(edit, EM_SETSEL, 3, 3);
      qv::test::TypeInto(edit, " \xE6\xAD\x8C\xF0\x9D\x84\x9E");
      PressButton(dialog, IDOK);
    });
    EXPECT_EQ(qv::win::ShowInputDialog(static_cast<HWND>(nullptr), "c", "p", sing),
              std::optional<std::string>(sing + " \xE6\xAD\x8C\xF0\x9D\x84\x9E"));
    driver.Join();
    EXPECT_EQ(initial, sing);
  }
  {
    DialogDriver driver([](HWND dialog) { ::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); });
    // Closing gives no value, not the starting text, so a caller can tell it from a confirmed
    // entry.
    EXPECT_EQ(qv::win::ShowInputDialog(static_cast<HWND>(nullptr), "c", "p", "x"), std::nullopt);
  }
}

TEST(PlatformHelpersTest, OnlyTheFirstDroppedFileIsGiven) {
  // Each name ends in a null, and the literal's own terminator adds the second null that ends the
  // list.
  const char names[] = "C:\\one.duz\0C:\\two.mid\0C:\\three.qv\0";
  // GHND zeroes the block, which leaves fWide false, so the names are read as single-byte text.
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof(names) + 1);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names, sizeof(names));
  ::GlobalUnlock(memory);
  EXPECT_EQ(qv::win::GetFirstDroppedFile(static_cast<HDROP>(memory)), std::optional<std::string>("C:\\one.duz"));
  ::GlobalFree(memory);

  // The two zeroed bytes after the header form a list that ends at once, so it holds no names.
  HGLOBAL empty = ::GlobalAlloc(GHND, sizeof(DROPFILES) + 2);
  static_cast<DROPFILES*>(::GlobalLock(empty))->pFiles = sizeof(DROPFILES);
  ::GlobalUnlock(empty);
  EXPECT_EQ(qv::win::GetFirstDroppedFile(static_cast<HDROP>(empty)), std::nullopt);
  ::GlobalFree(empty);
}

}  // namespace
