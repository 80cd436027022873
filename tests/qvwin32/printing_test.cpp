/*
 * Checks printing in three parts: the planning that turns a printout's range and the dialog's
 * answer into a list of pages, the job loop, and drawing by way of a metafile. The loop tests hand
 * PrintDocument a printout that records its pages and a table of spooler functions that log their
 * calls, then compare both records. Order matters in those logs, since a job must be ended or
 * aborted before its device context is deleted. Two tests ask the real system instead, so what
 * they expect depends on whether the machine has a printer.
 */
#include "qvwin32/printing.h"

#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/graphics/irenderer.h"
#include "qvwin32/bitmaphelpers.h"
#include "qvwin32/gdicanvas.h"
#include "qvwin32/system_dialogs.h"
#include "tests/qvwin32/ui_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/temp_folder.h"

namespace qv::win {
namespace {

TEST(PrintPlanning, TheDialogOpensWithThePrintoutsRange) {
  struct Case {
    PrintPageInfo info;
    PrintDialogSetup expected;
  };
  // The info holds the first and last page, then the chosen range; the setup holds the flags, the
  // range to show, then the limits. The range is cut at both ends: in the last row 1 to 8 within
  // pages 2 to 6 becomes 2 to 6.
  const std::vector<Case> cases{
      // No page numbers at all: neither numbers nor a selection to offer.
      {{0, 0, 0, 0}, {PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS, 0, 0, 0, 0}},
      // Pages 1 to 4, nothing chosen: the whole range, no selection.
      {{1, 4, 0, 0}, {PD_RETURNDC | PD_NOSELECTION, 1, 4, 1, 4}},
      // A chosen range inside the pages.
      {{1, 9, 3, 5}, {PD_RETURNDC, 3, 5, 1, 9}},
      // A range reaching past the last page ends there.
      {{2, 6, 1, 8}, {PD_RETURNDC, 2, 6, 2, 6}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakePrintDialogSetup(c.info), c.expected) << c.info.minPage << "-" << c.info.maxPage;
  }
}

TEST(PrintPlanning, PagesCopiesAndCollationTable) {
  // Stands in for the printout's HasPage: pages exist up to the given number.
  const auto upTo = [](int last) { return [last](int page) { return page <= last; }; };
  struct Case {
    const char* what;
    PrintPageInfo info;
    bool dialog;
    PrintDialogAnswer answer;
    int pagesThere;
    std::vector<int> order;
  };
  // The answer holds the flags, the typed range and the copies. With PD_SELECTION the typed 1 to 2
  // is ignored and the printout's 6 to 7 is printed. The open-ended row stops when page 4 is found
  // missing. In the last row the range says 5 but only 2 pages exist, so the order is 1, 2.
  const std::vector<Case> cases{
      {"collated copies", {1, 2, 0, 0}, true, {PD_COLLATE, 0, 0, 3}, 2, {1, 2, 1, 2, 1, 2}},
      {"uncollated copies", {1, 2, 0, 0}, true, {0, 0, 0, 3}, 2, {1, 1, 1, 2, 2, 2}},
      {"no copy count is one copy", {1, 2, 0, 0}, true, {0, 0, 0, 0}, 2, {1, 2}},
      {"page numbers typed in", {1, 9, 0, 0}, true, {PD_PAGENUMS, 4, 5, 1}, 9, {4, 5}},
      {"the selection is the printout's range", {1, 9, 6, 7}, true, {PD_SELECTION, 1, 2, 1}, 9, {6, 7}},
      {"open-ended ends at the first missing page", {0, 0, 0, 0}, true, {0, 0, 0, 1}, 3, {1, 2, 3}},
      {"without a dialog: the printout's range once", {2, 3, 0, 0}, false, {}, 9, {2, 3}},
      {"a range past the last page stops there", {1, 5, 0, 0}, false, {}, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    // A null answer means that no dialog was shown, so the answer column has no effect in those
    // rows.
    const PrintPlan plan = MakePrintPlan(c.info, c.dialog ? &c.answer : nullptr);
    EXPECT_EQ(PrintOrder(plan, upTo(c.pagesThere)), c.order) << c.what;
  }
  EXPECT_EQ(MakePrintPlan({}, nullptr), (PrintPlan{1, kOpenEndedLastPage, 1, false}));
}

// A printout that records the pages drawn and what the progress box showed.
class RecordingPrintout final : public IPrintout {
 public:
  // The page count is separate from the info, so a test can announce an open-ended range and still
  // have a fixed number of pages.
  explicit RecordingPrintout(PrintPageInfo info, int pages) : m_info(info), m_pages(pages) {}
  std::string GetTitle() const override { return "Score"; }
  PrintPageInfo GetPageInfo() const override { return m_info; }
  bool HasPage(int page) const override { return page <= m_pages; }
  void PrintPage(int page, graphics::IRenderer& renderer, const geom::Rect<int>& pageRect, int) override {
    // Noted before the throw, so a page that fails is in the list too.
    printed.push_back(page);
    if (page == throwAt) {
      throw std::runtime_error("page " + std::to_string(page) + " failed");
    }
    renderer.FillRect({0, 0, 10, 10}, Colour(0xFF000000u));
    rect = pageRect;
    // Looks for the box on the drawing thread while the page is being drawn. Each page overwrites
    // the texts, so the last one drawn is what a test sees; they stay empty if no box is up.
    if (HWND box = test::FindDialogOf(::GetCurrentThreadId())) {
      shownPage = test::ItemText(box, kPrintProgressPage);
      shownLast = test::ItemText(box, kPrintProgressLastPage);
      shownTitle = test::ItemText(box, kPrintProgressTitle);
    }
  }
  int throwAt = 0;  // the page whose drawing throws; none for 0
  std::vector<int> printed;
  geom::Rect<int> rect;
  std::string shownPage;
  std::string shownLast;
  std::string shownTitle;

 private:
  PrintPageInfo m_info;
  int m_pages;
};

// The spooler of a machine without printers: a memory device context that
// records each call.
struct FakeSpooler {
  // The functions capture this object by pointer, so it must outlive the PrintDocument call that
  // uses them.
  PrintSystem System() {
    PrintSystem system;
    system.printDialog = [this](PRINTDLGA* dialog) {
      // Taken before the answer's flags are added, so this is what the caller asked for.
      dialogFlags = dialog->Flags;
      // A cancelled dialog creates no device context, so there is nothing for the job to delete.
      if (!chooses) {
        return FALSE;
      }
      dialog->hDC = ::CreateCompatibleDC(nullptr);
      // Added to the request's flags rather than replacing them, as the dialog's answer comes back
      // in the same field.
      dialog->Flags |= answerFlags;
      dialog->nCopies = copies;
      return TRUE;
    };
    system.createDC = [](const char*) { return ::CreateCompatibleDC(nullptr); };
    system.startDoc = [this](HDC, const DOCINFOA* info) {
      calls.push_back(std::string("doc ") + info->lpszDocName);
      return startDocResult;
    };
    system.startPage = [this](HDC) {
      calls.push_back("page");
      return 1;
    };
    system.endPage = [this](HDC) {
      calls.push_back("end page");
      // Counts from 1: a failEndPageAt of 2 fails the second page ended, and the default of -1 is
      // never reached.
      return ++pagesEnded == failEndPageAt ? 0 : 1;
    };
    system.endDoc = [this](HDC) {
      calls.push_back("end doc");
      return 1;
    };
    system.abortDoc = [this](HDC) {
      calls.push_back("abort");
      return 1;
    };
    // Logs the call and really deletes the memory device context made above.
    system.deleteDC = [this](HDC dc) {
      calls.push_back("delete dc");
      return ::DeleteDC(dc);
    };
    system.setAbortProc = [this](HDC, ABORTPROC) {
      calls.push_back("abort proc");
      return 1;
    };
    return system;
  }
  bool chooses = true;
  DWORD answerFlags = 0;
  WORD copies = 1;
  int startDocResult = 1;
  int failEndPageAt = -1;
  int pagesEnded = 0;
  DWORD dialogFlags = 0;
  std::vector<std::string> calls;
};

TEST(PrintDocumentLoop, PrintsEachPageThroughACanvasWithTheProgressBoxUp) {
  test::PlainWindow owner;
  FakeSpooler spooler;
  spooler.copies = 2;
  spooler.answerFlags = PD_COLLATE;
  RecordingPrintout printout({1, 2, 0, 0}, 2);
  PrintDocument(owner, "Nowhere", printout, true, spooler.System());
  // Two collated copies of pages 1 and 2 give 1, 2, 1, 2, so the page left showing in the box is
  // 2.
  EXPECT_EQ(printout.printed, (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(printout.shownPage, "2");
  EXPECT_EQ(printout.shownLast, "2");
  EXPECT_EQ(printout.shownTitle, "Score");
  EXPECT_GT(printout.rect.right, 0);
  EXPECT_EQ(spooler.calls.front(), "abort proc");
  EXPECT_EQ(spooler.calls[1], "doc Score");
  EXPECT_EQ(spooler.calls[spooler.calls.size() - 2], "end doc");
  EXPECT_EQ(spooler.calls.back(), "delete dc");
  EXPECT_EQ(test::FindDialogOf(::GetCurrentThreadId()), nullptr);  // the box is gone
}

TEST(PrintDocumentLoop, FailuresEndTheJobQuietly) {
  test::PlainWindow owner;
  {
    FakeSpooler spooler;  // the print dialog cancelled
    spooler.chooses = false;
    RecordingPrintout printout({0, 0, 0, 0}, 3);
    PrintDocument(owner, "Nowhere", printout, true, spooler.System());
    EXPECT_TRUE(printout.printed.empty());
    // Not even a delete is logged, because the cancelled dialog returned no device context.
    EXPECT_TRUE(spooler.calls.empty());
    EXPECT_EQ(spooler.dialogFlags, static_cast<DWORD>(PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS));
  }
  {
    FakeSpooler spooler;  // the spooler refuses the job
    spooler.startDocResult = 0;
    RecordingPrintout printout({0, 0, 0, 0}, 3);
    PrintDocument(owner, "Nowhere", printout, false, spooler.System());
    EXPECT_TRUE(printout.printed.empty());
    // A job that never started is neither ended nor aborted, but its device context is still
    // deleted.
    EXPECT_EQ(spooler.calls, (std::vector<std::string>{"abort proc", "doc Score", "delete dc"}));
  }
  {
    FakeSpooler spooler;  // a page fails (also how a cancel shows): the job is aborted
    spooler.failEndPageAt = 2;
    RecordingPrintout printout({0, 0, 0, 0}, 5);
    PrintDocument(owner, "Nowhere", printout, false, spooler.System());
    // Page 2 is drawn before its end fails, and pages 3 to 5 are then not drawn.
    EXPECT_EQ(printout.printed, (std::vector<int>{1, 2}));
    EXPECT_EQ(printout.shownLast, "0");  // open-ended
    ASSERT_GE(spooler.calls.size(), 2u);
    EXPECT_EQ(spooler.calls[spooler.calls.size() - 2], "abort");
    EXPECT_EQ(spooler.calls.back(), "delete dc");
  }
}

TEST(PrintDocumentLoop, APageThatThrowsAbortsTheJobClosesTheBoxAndDeletesTheDeviceContext) {
  test::PlainWindow owner;
  FakeSpooler spooler;
  RecordingPrintout printout({1, 3, 0, 0}, 3);
  printout.throwAt = 2;
  EXPECT_THROW(PrintDocument(owner, "Nowhere", printout, false, spooler.System()), std::runtime_error);
  EXPECT_EQ(printout.printed, (std::vector<int>{1, 2}));
  // Page 2 was started but has no end: the throw goes straight to the abort, and the exception
  // reaches the caller after the cleanup.
  EXPECT_EQ(spooler.calls, (std::vector<std::string>{"abort proc", "doc Score", "page", "end page", "page", "abort",
                                                     "delete dc"}));
  EXPECT_EQ(test::FindDialogOf(::GetCurrentThreadId()), nullptr);
}

TEST(PrintDocumentLoop, WithoutAPrinterTheDefaultPrinterQuestionThrows) {
  DWORD needed = 0;
  DWORD count = 0;
  ::EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
  // With no buffer given, a size is asked for only when there is at least one printer to list.
  if (needed != 0) {
    GTEST_SKIP() << "this machine has a printer";
  }
  EXPECT_THROW(GetDefaultPrinterName(), std::invalid_argument);
}

// The printing dialog and the default printer, loaded on their first use,
// answer as the system does: the default printer's dialog opens without
// showing only when there is one, and says why otherwise.
TEST(PrintDocumentLoop, TheDialogsLoadedOnFirstUseAnswerForTheDefaultPrinter) {
  DWORD size = 0;
  // Without a buffer this call fails in either case, and the error tells them apart: too small a
  // buffer means that a default printer has a name to return.
  const BOOL named = system_dialogs::GetDefaultPrinterA(nullptr, &size);
  // Read at once, before a test macro or another call can change the thread's last error.
  const DWORD error = ::GetLastError();
  EXPECT_FALSE(named);
  const bool hasPrinter = error == ERROR_INSUFFICIENT_BUFFER;
  if (hasPrinter) {
    EXPECT_GT(size, 0u);
  } else {
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }

  // Zeroed because PD_RETURNDEFAULT requires both the hDevMode and hDevNames handles to be null on
  // entry.
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.Flags = PD_RETURNDEFAULT;
  const BOOL chosen = system_dialogs::PrintDlgA(&dialog);
  EXPECT_EQ(chosen != FALSE, hasPrinter);
  if (chosen == FALSE) {
    EXPECT_NE(system_dialogs::CommDlgExtendedError(), 0u);
  }
  // The dialog allocates these handles and leaves them to the caller to free.
  if (dialog.hDevMode != nullptr) {
    ::GlobalFree(dialog.hDevMode);
  }
  if (dialog.hDevNames != nullptr) {
    ::GlobalFree(dialog.hDevNames);
  }
}

// 32-bit pixels of a bitmap drawn by `paint` on a memory device context.
std::vector<std::uint32_t> Pixels(int width, int height, const std::function<void(HDC)>& paint) {
  DibSection dib(width, height);
  EXPECT_TRUE(dib.IsValid());
  // The expectation above does not leave the function, so an invalid bitmap returns an empty list
  // here before its device context is used.
  if (!dib.IsValid()) {
    return {};
  }
  paint(dib.Dc());
  ::GdiFlush();
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::memcpy(pixels.data(), dib.Pixels(), pixels.size() * sizeof(std::uint32_t));
  return pixels;
}

TEST(PrintDocumentLoop, APageRecordedToAMetafileReplaysToTheSamePixels) {
  constexpr int kWidth = 160;
  constexpr int kHeight = 90;
  const auto pen = [](std::uint32_t argb, float width) {
    graphics::Pen made;
    made.colour = Colour(argb);
    made.width = width;
    return made;
  };
  // Used for both the recording and the direct drawing, so only the route to the pixels differs.
  // The white fill comes first and covers the whole area, so no pixel depends on what the bitmap
  // held before.
  const auto draw = [&pen](graphics::IRenderer& renderer) {
    renderer.FillRect({0, 0, kWidth, kHeight}, Colour(0xFFFFFFFFu));
    renderer.FillRect({10, 10, 60, 40}, Colour(0xFF2040A0u));
    renderer.Line({5, 80}, {150, 20}, pen(0xFF000000u, 2.0f));
    renderer.Rectangle({90, 50, 150, 85}, pen(0xFFC00000u, 1.0f));
  };
  test::TempFolder temp;
  const std::string file = (temp / "page.emf").string();
  WriteMetafile(file, draw);
  ASSERT_TRUE(std::filesystem::exists(file));
  HENHMETAFILE metafile = ::GetEnhMetaFileA(file.c_str());
  ASSERT_NE(metafile, nullptr);
  const auto direct = Pixels(kWidth, kHeight, [&draw](HDC dc) {
    GdiCanvas canvas(dc);
    draw(canvas);
  });
  const auto replayed = Pixels(kWidth, kHeight, [metafile](HDC dc) {
    ENHMETAHEADER header{};
    ::GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    // The picture's frame (hundredths of a millimetre) back in the
    // recording device's pixels: played there, nothing is stretched.
    const auto toPixels = [&header](LONG frame, LONG device, LONG millimetres) {
      // For example, a frame edge of 4233 on a device 1920 pixels and 508 mm wide gives 4233 *
      // 1920 / 50800 = 159.99, which rounds to 160. Cutting off the fraction would give 159 and
      // shrink the picture by a pixel.
      return static_cast<LONG>(std::lround(static_cast<double>(frame) * device / (millimetres * 100.0)));
    };
    const RECT area{toPixels(header.rclFrame.left, header.szlDevice.cx, header.szlMillimeters.cx),
                    toPixels(header.rclFrame.top, header.szlDevice.cy, header.szlMillimeters.cy),
                    toPixels(header.rclFrame.right, header.szlDevice.cx, header.szlMillimeters.cx),
                    toPixels(header.rclFrame.bottom, header.szlDevice.cy, header.szlMillimeters.cy)};
    ::PlayEnhMetaFile(dc, metafile, &area);
  });
  ::DeleteEnhMetaFile(metafile);
  // The loop below indexes both lists by the size of the first, so unequal sizes must end the test
  // here.
  ASSERT_EQ(direct.size(), replayed.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < direct.size(); ++i) {
    // Compares the three colour bytes only, because GDI drawing does not keep the top byte
    // meaningful.
    differing += (direct[i] & 0xFFFFFFu) != (replayed[i] & 0xFFFFFFu) ? 1 : 0;
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace qv::win
