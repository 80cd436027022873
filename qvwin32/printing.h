#pragma once

// Printing and page setup: the print loop over a printout (printer choice,
// page range, copies, a progress box with Cancel), the print-setup and
// page-setup dialogs, the default printer's name and writing a drawing to a
// metafile file. User-interface thread only.
//
// The spooler and the common dialogs are reached through a table of
// functions (PrintSystem) so that tests can run the loop on a machine
// without printers; the program always uses the system's.

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qvcleancore/window/iprintout.h"

namespace qv {
class IWindow;
namespace graphics {
class IRenderer;
}
}  // namespace qv

namespace qv::win {

inline constexpr int kPrintProgressDialog = 5120;
inline constexpr int kPrintProgressPage = 5121;
inline constexpr int kPrintProgressLastPage = 5122;
inline constexpr int kPrintProgressTitle = 5123;
inline constexpr int kPrintProgressDevice = 5124;
inline constexpr int kPrintProgressPort = 5125;
inline constexpr int kOpenEndedLastPage = 2147483647;

// Paper size and margins in hundredths of a millimetre.
struct PageSetupValues {
  std::int32_t paperWidth = 0;
  std::int32_t paperHeight = 0;
  std::int32_t leftMargin = 0;
  std::int32_t topMargin = 0;
  std::int32_t rightMargin = 0;
  std::int32_t bottomMargin = 0;

  friend bool operator==(const PageSetupValues&, const PageSetupValues&) = default;
};

// What the print dialog is opened with.
struct PrintDialogSetup {
  DWORD flags = 0;
  WORD fromPage = 0;
  WORD toPage = 0;
  WORD minPage = 0;
  WORD maxPage = 0;

  friend bool operator==(const PrintDialogSetup&, const PrintDialogSetup&) = default;
};
PrintDialogSetup MakePrintDialogSetup(const PrintPageInfo& info);

// What the user chose in the print dialog.
struct PrintDialogAnswer {
  DWORD flags = 0;  // PD_SELECTION, PD_PAGENUMS, PD_COLLATE
  int fromPage = 0;
  int toPage = 0;
  int copies = 0;
};

// Pages and copies of one job.
struct PrintPlan {
  int firstPage = 1;
  int lastPage = kOpenEndedLastPage;
  int copies = 1;
  bool collate = false;

  friend bool operator==(const PrintPlan&, const PrintPlan&) = default;
};
// answer: none when no dialog was shown.
PrintPlan MakePrintPlan(const PrintPageInfo& info, const PrintDialogAnswer* answer);
// The pages in the order they are printed: with collate, `copies` passes
// over the range; without, each page `copies` times in a row. A pass ends
// at the first page the printout does not have.
std::vector<int> PrintOrder(const PrintPlan& plan, const std::function<bool(int page)>& hasPage);

// The spooler and dialog calls of the print loop.
struct PrintSystem {
  std::function<BOOL(PRINTDLGA*)> printDialog;
  std::function<HDC(const char* device)> createDC;
  std::function<int(HDC, const DOCINFOA*)> startDoc;
  std::function<int(HDC)> startPage;
  std::function<int(HDC)> endPage;
  std::function<int(HDC)> endDoc;
  std::function<int(HDC)> abortDoc;
  std::function<BOOL(HDC)> deleteDC;
  std::function<int(HDC, ABORTPROC)> setAbortProc;
};
// The system's own.
PrintSystem SystemPrintSystem();

// Prints the printout; returns nothing. Cancelled dialogs, missing device
// contexts and spooler failures end the job quietly.
void PrintDocument(IWindow& owner, const std::string& deviceName, IPrintout& printout, bool showDialog);
void PrintDocument(IWindow& owner, const std::string& deviceName, IPrintout& printout, bool showDialog,
                   const PrintSystem& system);

// The print-setup dialog over the one process-wide choice; true when
// confirmed.
bool ShowPrintSetupDialog(IWindow& owner);
// The page-setup dialog; on true the values hold the user's choice, else
// they are unchanged.
bool ShowPageSetupDialog(IWindow& owner, PageSetupValues& inOut);
// Throws std::invalid_argument (empty message) when there is no default
// printer or its name cannot be read.
std::string GetDefaultPrinterName();
// Records the drawing into a metafile file of that name; nothing when it
// cannot be made.
void WriteMetafile(const std::string& fileName, const std::function<void(graphics::IRenderer&)>& draw);

}  // namespace qv::win
