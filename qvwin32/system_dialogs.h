#pragma once

// The common dialogs of comdlg32 and the default printer of winspool, each
// loaded from the system folder on its first use rather than with the
// program (system_library.h). comdlg32 brings winspool with it, and under
// Wine winspool's loading asks the printing system for its printers: 15 to
// 30 ms of every start, measured, while most sessions open neither a dialog
// nor a printer. Each answers as the system function of its name does, and
// as a failure (FALSE; 0 from CommDlgExtendedError) when the DLL or the
// function is missing.

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>

namespace qv::win::system_dialogs {

BOOL ChooseColorA(CHOOSECOLORA* choose);
BOOL ChooseFontA(CHOOSEFONTA* choose);
BOOL GetOpenFileNameW(OPENFILENAMEW* dialog);
BOOL GetSaveFileNameW(OPENFILENAMEW* dialog);
BOOL PrintDlgA(PRINTDLGA* dialog);
BOOL PageSetupDlgA(PAGESETUPDLGA* dialog);
DWORD CommDlgExtendedError();
// winspool's. Without winspool the last error is ERROR_FILE_NOT_FOUND, as
// when no printer is the default.
BOOL GetDefaultPrinterA(char* buffer, DWORD* size);

}  // namespace qv::win::system_dialogs
