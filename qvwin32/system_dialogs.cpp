/*
 * Forwards calls to the common dialogs and the default printer query through function pointers
 * looked up at run time. Each wrapper keeps its pointer in a function-local static, so the lookup
 * runs once, on the first call, and a failed lookup is remembered as null for the rest of the
 * process.
 */
#include "qvwin32/system_dialogs.h"

#include <winspool.h>

#include "qvwin32/system_library.h"

namespace qv::win::system_dialogs {

namespace {

// Looked up once; the DLL stays loaded for the rest of the process.
template <typename Function>
Function Comdlg(const char* name) {
  return FindSystemFunctionAs<Function>(L"comdlg32.dll", name);
}

}  // namespace

BOOL ChooseColorA(CHOOSECOLORA* choose) {
  // The system's declaration appears only inside decltype, which takes its type without calling
  // it, so the program needs no import of the function.
  static const auto function = Comdlg<decltype(&::ChooseColorA)>("ChooseColorA");
  return function != nullptr ? function(choose) : FALSE;
}

BOOL ChooseFontA(CHOOSEFONTA* choose) {
  static const auto function = Comdlg<decltype(&::ChooseFontA)>("ChooseFontA");
  return function != nullptr ? function(choose) : FALSE;
}

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog) {
  static const auto function = Comdlg<decltype(&::GetOpenFileNameW)>("GetOpenFileNameW");
  return function != nullptr ? function(dialog) : FALSE;
}

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog) {
  static const auto function = Comdlg<decltype(&::GetSaveFileNameW)>("GetSaveFileNameW");
  return function != nullptr ? function(dialog) : FALSE;
}

BOOL PrintDlgA(PRINTDLGA* dialog) {
  static const auto function = Comdlg<decltype(&::PrintDlgA)>("PrintDlgA");
  return function != nullptr ? function(dialog) : FALSE;
}

BOOL PageSetupDlgA(PAGESETUPDLGA* dialog) {
  static const auto function = Comdlg<decltype(&::PageSetupDlgA)>("PageSetupDlgA");
  return function != nullptr ? function(dialog) : FALSE;
}

DWORD CommDlgExtendedError() {
  static const auto function = Comdlg<decltype(&::CommDlgExtendedError)>("CommDlgExtendedError");
  // Zero is also what the system reports after a plain cancel, so a missing DLL looks to callers
  // like a dismissed dialog.
  return function != nullptr ? function() : 0;
}

BOOL GetDefaultPrinterA(char* buffer, DWORD* size) {
  static const auto function =
      FindSystemFunctionAs<decltype(&::GetDefaultPrinterA)>(L"winspool.drv", "GetDefaultPrinterA");
  // The error is set on every call, because the lookup that failed ran only once and later calls
  // may have changed it.
  if (function == nullptr) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return function(buffer, size);
}

}  // namespace qv::win::system_dialogs
