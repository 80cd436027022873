/*
 * Runs a print job on the calling thread, from the choice of printer to the last page.
 * PrintDocument gets a device context from the print dialog or by device name, turns the
 * printout's range and the dialog's answer into a plan, and prints page by page through the
 * PrintSystem functions. Meanwhile the abort procedure serves the window messages, and the
 * progress box passes a cancel to it through one shared atomic. The setup dialogs, the default
 * printer query and the metafile writer work apart from a job.
 */
#include "qvwin32/printing.h"

#include <winspool.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "common/log.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/gdicanvas.h"
#include "qvwin32/system_dialogs.h"
#include "qvwin32/textconv.h"

namespace qv::win {

namespace printing {

// The device context of the job whose Cancel was pressed; the abort
// procedure of that job clears it.
std::atomic<HDC> g_cancelled{nullptr};

// The print-setup dialog's record: the printer and settings chosen last stay
// in it for the next time.
PRINTDLGA& SetupRecord() {
  static PRINTDLGA record = [] {
    PRINTDLGA made{};
    made.lStructSize = sizeof(PRINTDLGA);
    return made;
  }();
  return record;
}

// A window without a peer gives null, and the dialog then opens without an owner.
HWND OwnerHandle(IWindow& owner) {
  IWindowPeer* peer = owner.GetPeer();
  return peer != nullptr ? static_cast<HWND>(peer->GetNativeHandle()) : nullptr;
}

// What the progress box shows, plus the device context that identifies the job on a cancel. The
// box keeps a plain pointer to this record, so the record must outlive it.
struct PrintJobInfo {
  HDC dc = nullptr;
  std::string title;
  std::string deviceName;
  std::string outputPort;
};

INT_PTR CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* job = reinterpret_cast<PrintJobInfo*>(lParam);
    ::SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    ::SetDlgItemTextW(dialog, kPrintProgressTitle, Utf8ToWide(job->title).c_str());
    ::SetDlgItemTextA(dialog, kPrintProgressDevice, job->deviceName.c_str());
    ::SetDlgItemTextA(dialog, kPrintProgressPort, job->outputPort.c_str());
    ::EnableMenuItem(::GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    if (auto* job = reinterpret_cast<PrintJobInfo*>(::GetWindowLongPtrA(dialog, DWLP_USER))) {
      g_cancelled = job->dc;
    }
    ::EnableWindow(::GetDlgItem(dialog, IDCANCEL), FALSE);
    return TRUE;
  }
  return FALSE;
}

// GDI calls this while it spools. A cancel travels this way: the loop dispatches the click to
// ProgressProc, which stores the job's device context in g_cancelled; the exchange below finds it,
// clears it and returns FALSE, and the job's page call then fails.
BOOL CALLBACK AbortProc(HDC dc, int code) {
  // The job runs on the user-interface thread: its windows, the progress
  // box's Cancel included, live on through this loop.
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Kept for the main loop, which must still see it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  // The exchange overwrites this variable when the values differ, hence the copy. A cancel meant
  // for another device context stays where it is.
  HDC expected = dc;
  if (g_cancelled.compare_exchange_strong(expected, nullptr)) {
    return FALSE;
  }
  // With SP_OUTOFDISK the job goes on and waits for the spooler to free space; other error codes
  // end it.
  return code == 0 || code == SP_OUTOFDISK ? TRUE : FALSE;
}

// Calls onPage for each page as it starts and onCopy for each copy of it,
// in the plan's order; stops (false) when onCopy does.
bool ForEachPrintedPage(const PrintPlan& plan, const std::function<bool(int)>& hasPage,
                        const std::function<void(int)>& onPage, const std::function<bool(int)>& onCopy) {
  // Pages 1 to 3 in two copies come out as 1 2 3 1 2 3 when collated (two passes, one copy each)
  // and as 1 1 2 2 3 3 otherwise (one pass, two copies each).
  const int passes = plan.collate ? plan.copies : 1;
  const int copiesEach = plan.collate ? 1 : plan.copies;
  for (int pass = 0; pass < passes; ++pass) {
    // The counter is 64 bits wide so that it can step past a last page equal to the largest int;
    // an int would overflow there.
    for (std::int64_t page = plan.firstPage; page <= plan.lastPage; ++page) {
      const int number = static_cast<int>(page);
      if (!hasPage(number)) {
        // The first missing page ends this pass only; a further collated pass begins again at
        // firstPage.
        break;
      }
      onPage(number);
      for (int copy = 0; copy < copiesEach; ++copy) {
        if (!onCopy(number)) {
          return false;
        }
      }
    }
  }
  return true;
}

std::string DevNamesText(HGLOBAL names, bool port) {
  std::string text;
  if (names == nullptr) {
    return text;
  }
  if (const auto* locked = static_cast<const DEVNAMES*>(::GlobalLock(names))) {
    // The offsets count characters from the start of the record. The text is copied before the
    // unlock, after which the pointer may no longer be used.
    text = reinterpret_cast<const char*>(locked) + (port ? locked->wOutputOffset : locked->wDeviceOffset);
    ::GlobalUnlock(names);
  }
  return text;
}

// Ends what a print job began, on every way out: an open document is
// aborted, the progress box destroyed (before the job information it points
// to goes), the device context deleted and a cancel left for it forgotten.
struct JobScope {
  const PrintSystem& system;
  HDC dc;
  HWND progress = nullptr;
  // True from a successful startDoc until just before endDoc; only then does the destructor abort
  // the document.
  bool documentOpen = false;

  JobScope(const PrintSystem& jobSystem, HDC jobDc) : system(jobSystem), dc(jobDc) {}
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;
  ~JobScope() {
    if (documentOpen) {
      system.abortDoc(dc);
    }
    if (progress != nullptr) {
      ::DestroyWindow(progress);
    }
    // A cancel left behind could hit a later job that is given the same handle value. One that
    // belongs to another job is not touched.
    HDC cancelled = dc;
    g_cancelled.compare_exchange_strong(cancelled, nullptr);
    system.deleteDC(dc);
  }
};

}  // namespace printing

PrintDialogSetup MakePrintDialogSetup(const PrintPageInfo& info) {
  PrintDialogSetup setup;
  setup.flags = PD_RETURNDC;
  if (info.fromPage == 0) {
    setup.flags |= PD_NOSELECTION;
  } else {
    setup.fromPage = static_cast<WORD>(info.fromPage);
    setup.toPage = static_cast<WORD>(info.toPage);
  }
  if (info.minPage != 0) {
    setup.minPage = static_cast<WORD>(info.minPage);
    setup.maxPage = static_cast<WORD>(info.maxPage);
    // The proposed range is kept inside the limits. With limits 1 to 10, a range of 3 to 12 is
    // proposed as 3 to 10, and no range (0 to 0) as 1 to 10.
    setup.fromPage = static_cast<WORD>(info.fromPage == 0 ? info.minPage : std::max(info.fromPage, info.minPage));
    setup.toPage = static_cast<WORD>(info.toPage != 0 && info.toPage < info.maxPage ? info.toPage : info.maxPage);
  } else {
    setup.flags |= PD_NOPAGENUMS;
  }
  return setup;
}

PrintPlan MakePrintPlan(const PrintPageInfo& info, const PrintDialogAnswer* answer) {
  PrintPlan plan;
  if (answer != nullptr) {
    // A count of 0 would print nothing, so it is read as one copy.
    plan.copies = answer->copies == 0 ? 1 : answer->copies;
    plan.collate = (answer->flags & PD_COLLATE) != 0;
  }
  if (answer != nullptr && (answer->flags & PD_SELECTION) != 0) {
    plan.firstPage = info.fromPage;
    plan.lastPage = info.toPage;
  } else if (info.fromPage != 0) {
    plan.firstPage = info.fromPage;
    plan.lastPage = info.toPage;
  } else if (answer != nullptr && (answer->flags & PD_PAGENUMS) != 0) {
    plan.firstPage = answer->fromPage;
    plan.lastPage = answer->toPage;
  } else if (info.minPage != 0) {
    plan.firstPage = info.minPage;
    plan.lastPage = info.maxPage;
  }
  return plan;
}

// Walks the plan with the same loop as the real job, so the order returned is the order in which
// PrintDocument prints. With an open-ended range hasPage has to turn false at some page, or the
// list keeps growing.
std::vector<int> PrintOrder(const PrintPlan& plan, const std::function<bool(int page)>& hasPage) {
  std::vector<int> order;
  printing::ForEachPrintedPage(plan, hasPage, [](int) {}, [&order](int page) {
    order.push_back(page);
    return true;
  });
  return order;
}

PrintSystem SystemPrintSystem() {
  PrintSystem system;
  system.printDialog = [](PRINTDLGA* dialog) { return system_dialogs::PrintDlgA(dialog); };
  system.createDC = [](const char* device) { return ::CreateDCA(nullptr, device, nullptr, nullptr); };
  system.startDoc = [](HDC dc, const DOCINFOA* info) { return ::StartDocA(dc, info); };
  system.startPage = [](HDC dc) { return ::StartPage(dc); };
  system.endPage = [](HDC dc) { return ::EndPage(dc); };
  system.endDoc = [](HDC dc) { return ::EndDoc(dc); };
  system.abortDoc = [](HDC dc) { return ::AbortDoc(dc); };
  system.deleteDC = [](HDC dc) { return ::DeleteDC(dc); };
  system.setAbortProc = [](HDC dc, ABORTPROC proc) { return ::SetAbortProc(dc, proc); };
  return system;
}

namespace printing {

// The print dialog: false when the user cancels or no device context comes
// back. The job takes the printer's device context and names (when the
// dialog gives them), the answer the chosen pages and copies.
bool ChoosePrinter(const PrintSystem& system, HWND owner, const PrintPageInfo& info, PrintJobInfo& job,
                   PrintDialogAnswer& answer) {
  const PrintDialogSetup setup = MakePrintDialogSetup(info);
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof(PRINTDLGA);
  dialog.hwndOwner = owner;
  dialog.Flags = setup.flags;
  dialog.nFromPage = setup.fromPage;
  dialog.nToPage = setup.toPage;
  dialog.nMinPage = setup.minPage;
  dialog.nMaxPage = setup.maxPage;
  const BOOL chosen = system.printDialog(&dialog);
  // The names must be copied before hDevNames is freed below; both handles belong to the caller
  // once the dialog returns.
  if (dialog.hDevNames != nullptr) {
    job.deviceName = DevNamesText(dialog.hDevNames, false);
    job.outputPort = DevNamesText(dialog.hDevNames, true);
  }
  // The printer's settings are not used after the dialog.
  if (dialog.hDevMode != nullptr) {
    ::GlobalFree(dialog.hDevMode);
  }
  if (dialog.hDevNames != nullptr) {
    ::GlobalFree(dialog.hDevNames);
  }
  if (!chosen || dialog.hDC == nullptr) {
    if (dialog.hDC != nullptr) {
      // No JobScope exists yet, so a context that came without a choice is deleted here.
      system.deleteDC(dialog.hDC);
    }
    return false;
  }
  job.dc = dialog.hDC;
  answer.flags = dialog.Flags;
  answer.fromPage = dialog.nFromPage;
  answer.toPage = dialog.nToPage;
  answer.copies = dialog.nCopies;
  return true;
}

}  // namespace printing

void PrintDocument(IWindow& owner, const std::string& deviceName, IPrintout& printout, bool showDialog) {
  PrintDocument(owner, deviceName, printout, showDialog, SystemPrintSystem());
}

void PrintDocument(IWindow& owner, const std::string& deviceName, IPrintout& printout, bool showDialog,
                   const PrintSystem& system) {
  const PrintPageInfo info = printout.GetPageInfo();
  const HWND ownerHandle = printing::OwnerHandle(owner);
  printing::PrintJobInfo job;
  PrintDialogAnswer answer;
  if (showDialog) {
    if (!printing::ChoosePrinter(system, ownerHandle, info, job, answer)) {
      return;
    }
    if (job.deviceName.empty()) {
      job.deviceName = deviceName;
    }
  } else {
    job.dc = system.createDC(deviceName.c_str());
    if (job.dc == nullptr) {
      return;
    }
    job.deviceName = deviceName;
  }
  const PrintPlan plan = MakePrintPlan(info, showDialog ? &answer : nullptr);
  // Title and device context must be in place before the progress box is created: WM_INITDIALOG
  // reads the title, and Cancel copies the context.
  job.title = printout.GetTitle();

  // Whatever ends the job (a failing spooler call, a cancel, a page that
  // throws) ends the document, closes the box and deletes the device context.
  printing::JobScope scope{system, job.dc};
  system.setAbortProc(job.dc, &printing::AbortProc);
  // The box is modeless: the call returns at once, and the loop in AbortProc serves its messages.
  // When it cannot be created, the job prints without it.
  scope.progress = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kPrintProgressDialog),
                                        ownerHandle, &printing::ProgressProc, reinterpret_cast<LPARAM>(&job));
  const HWND progress = scope.progress;
  if (progress != nullptr) {
    ::ShowWindow(progress, SW_SHOW);
  }
  // DOCINFOA holds only a pointer, so the converted text needs a variable that lives through
  // startDoc.
  const std::string documentName = Utf8ToAnsi(job.title);
  DOCINFOA document{};
  document.cbSize = sizeof(DOCINFOA);
  document.lpszDocName = documentName.c_str();
  if (system.startDoc(job.dc, &document) <= 0) {
    QV_LOG_WARN("the print job {} could not be started", job.title);
    return;
  }
  scope.documentOpen = true;
  if (progress != nullptr) {
    ::SetDlgItemInt(progress, kPrintProgressLastPage,
                    plan.lastPage == kOpenEndedLastPage ? 0u : static_cast<UINT>(plan.lastPage), FALSE);
  }
  // A page fails when startPage or endPage returns 0 or less; the walk then stops and the result
  // is false.
  const bool printed = printing::ForEachPrintedPage(
      plan, [&printout](int page) { return printout.HasPage(page); },
      [progress](int page) {
        if (progress != nullptr) {
          ::SetDlgItemInt(progress, kPrintProgressPage, static_cast<UINT>(page), FALSE);
        }
      },
      [&](int page) {
        if (system.startPage(job.dc) <= 0) {
          return false;
        }
        const int width = ::GetDeviceCaps(job.dc, HORZRES);
        const int height = ::GetDeviceCaps(job.dc, VERTRES);
        {
          // The inner block destroys the canvas before endPage is called on the same device
          // context.
          GdiCanvas canvas(job.dc);
          printout.PrintPage(page, canvas, geom::Rect<int>{0, 0, width, height}, 0);
        }
        return system.endPage(job.dc) > 0;
      });
  // A cancel through the progress box shows as a failed page as well; the
  // scope aborts the document then.
  if (printed) {
    // Cleared first: a failing endDoc is aborted right below, and the scope must not abort a
    // second time.
    scope.documentOpen = false;
    if (system.endDoc(job.dc) <= 0) {
      system.abortDoc(job.dc);
    }
  }
}

bool ShowPrintSetupDialog(IWindow& owner) {
  PRINTDLGA& record = printing::SetupRecord();
  record.hwndOwner = printing::OwnerHandle(owner);
  // Set on every call, since the dialog writes its result flags back into the record that is kept.
  record.Flags = PD_PRINTSETUP;
  return system_dialogs::PrintDlgA(&record) != FALSE;
}

bool ShowPageSetupDialog(IWindow& owner, PageSetupValues& inOut) {
  PAGESETUPDLGA dialog{};
  dialog.lStructSize = sizeof(PAGESETUPDLGA);
  dialog.hwndOwner = printing::OwnerHandle(owner);
  dialog.hInstance = ::GetModuleHandleA(nullptr);
  dialog.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
  // Sizes and margins are in hundredths of a millimetre, as the flag above says: A4 is 21000 by
  // 29700.
  dialog.ptPaperSize = POINT{inOut.paperWidth, inOut.paperHeight};
  dialog.rtMargin = RECT{inOut.leftMargin, inOut.topMargin, inOut.rightMargin, inOut.bottomMargin};
  const BOOL chosen = system_dialogs::PageSetupDlgA(&dialog);
  // Both handles are freed before the result is looked at, so a cancel does not leak them.
  if (dialog.hDevMode != nullptr) {
    ::GlobalFree(dialog.hDevMode);
  }
  if (dialog.hDevNames != nullptr) {
    ::GlobalFree(dialog.hDevNames);
  }
  if (!chosen) {
    return false;
  }
  inOut = PageSetupValues{dialog.ptPaperSize.x, dialog.ptPaperSize.y, dialog.rtMargin.left,
                          dialog.rtMargin.top,  dialog.rtMargin.right, dialog.rtMargin.bottom};
  return true;
}

std::string GetDefaultPrinterName() {
  std::string name(15, '\0');
  for (;;) {
    // The string's own end mark gives one more byte, so 16 are offered at first. For a name of 20
    // characters the call fails and asks for 21; the string grows to 20, and the next call offers
    // 21 and succeeds.
    DWORD size = static_cast<DWORD>(name.size() + 1);
    if (system_dialogs::GetDefaultPrinterA(name.data(), &size)) {
      if (size == 0) {
        throw std::invalid_argument("");
      }
      name.resize(size - 1);
      return name;
    }
    // Asking again helps only when more room is wanted than was offered; without that test the
    // loop could run forever. Other errors, such as a missing default printer, throw as well.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size <= name.size() + 1) {
      throw std::invalid_argument("");
    }
    name.resize(size - 1);
  }
}

void WriteMetafile(const std::string& fileName, const std::function<void(graphics::IRenderer&)>& draw) {
  // A null handle leaves nothing to release, and the function then returns without reporting it.
  if (HENHMETAFILE metafile = RecordMetafile(fileName, draw)) {
    // The file stays on disk; only the handle goes.
    ::DeleteEnhMetaFile(metafile);
  }
}

}  // namespace qv::win
