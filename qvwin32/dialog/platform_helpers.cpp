/*
 * Wraps assorted Win32 services in the program's own types, with UTF-8 strings and geom rectangles
 * at the boundary. The text input dialog works through a record on its caller's stack: the dialog
 * gets the address at WM_INITDIALOG, keeps it in DWLP_USER and writes the typed text into it on
 * OK. The other helpers stand alone, apart from pairs that undo each other: the wait cursor's
 * constructor and destructor, and adding and removing a private font.
 */
#include "qvwin32/dialog/platform_helpers.h"

#include <commdlg.h>
#include <shellapi.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <system_error>

#include "common/debug.h"
#include "common/os.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/bitmaphelpers.h"
#include "qvwin32/dialog/message_dialog.h"
#include "qvwin32/system_dialogs.h"
#include "qvwin32/textconv.h"
#include "qvwin32/window/window_errors.h"
#include "qvwin32/window/window_helpers.h"

namespace qv::win {
namespace helpers_detail {

// Carries the texts in and the answer out. The result counts only when the dialog ended with IDOK.
struct InputDialogRecord {
  std::string caption;
  std::string prompt;
  std::string initialText;
  std::string result;
};

// Counts UTF-16 units, not bytes: 1023 Cyrillic letters come back as 2046 bytes of UTF-8. The
// limit applies to typing and does not shorten a longer initial text.
constexpr int kInputLimit = 1023;

INT_PTR InputDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* record = reinterpret_cast<InputDialogRecord*>(lParam);
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ::SetWindowTextW(dialog, Utf8ToWide(record->caption).c_str());
      ::SetDlgItemTextW(dialog, kInputDialogPrompt, Utf8ToWide(record->prompt).c_str());
      ::SetDlgItemTextW(dialog, kInputDialogEdit, Utf8ToWide(record->initialText).c_str());
      ::SendDlgItemMessageW(dialog, kInputDialogEdit, EM_SETSEL, 0, -1);
      ::SendDlgItemMessageW(dialog, kInputDialogEdit, EM_LIMITTEXT, kInputLimit, 0);
      CentreWindowOver(dialog, ::GetWindow(dialog, GW_OWNER));
      return FALSE;
    }
    case WM_COMMAND: {
      // Null until WM_INITDIALOG has stored it; an OK before that is ignored.
      auto* record = reinterpret_cast<InputDialogRecord*>(::GetWindowLongPtrW(dialog, DWLP_USER));
      if (LOWORD(wParam) == IDOK && record != nullptr) {
        // Has to be read here: once DialogBoxParamW returns, the edit control is gone.
        record->result = GetWindowTextUtf8(::GetDlgItem(dialog, kInputDialogEdit));
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      ::EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK InputDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallGuarded<INT_PTR>(FALSE, [&] { return InputDialogMessage(dialog, message, wParam, lParam); });
}

// A window without a peer gives null, and the dialog then opens without an owner.
HWND OwnerHandle(IWindow& owner) {
  IWindowPeer* peer = owner.GetPeer();
  return peer != nullptr ? static_cast<HWND>(peer->GetNativeHandle()) : nullptr;
}

}  // namespace helpers_detail

using namespace helpers_detail;

// SetCursor returns the cursor it replaces, which the destructor puts back, so nested objects
// unwind in the right order. It suits work that does not pump messages: a WM_SETCURSOR handled
// meanwhile can change the cursor again.
WaitCursor::WaitCursor() : m_previous(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}

WaitCursor::~WaitCursor() { ::SetCursor(m_previous); }

// The text is built and returned in any case; the flag decides only whether it is logged too.
// Label "open" and marker ">" give "> open gdi handles 120 user 45" for those counts.
std::string LogGuiResourceCounts(std::string_view label, std::string_view marker) {
  HANDLE process = ::GetCurrentProcess();
  const std::string text = fmt::format("{} {} gdi handles {} user {}", marker, label,
                                       ::GetGuiResources(process, GR_GDIOBJECTS),
                                       ::GetGuiResources(process, GR_USEROBJECTS));
  if (debug::IsFlagSet("gdihandle")) {
    if (auto* logger = spdlog::default_logger_raw(); logger != nullptr) {
      logger->log(spdlog::level::trace, "{}", text);
    }
  }
  return text;
}

std::optional<std::string> ShowInputDialog(HWND owner, const std::string& caption, const std::string& prompt,
                                           const std::string& initialText) {
  InputDialogRecord record{caption, prompt, initialText, {}};
  // A Unicode dialog: the typed text comes back whole, characters beyond
  // the ANSI code page included.
  const INT_PTR code = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kInputDialogTemplate), owner,
                                         &InputDialogProc, reinterpret_cast<LPARAM>(&record));
  // Cancelling and a dialog that could not be created both give no value. OK on an empty field
  // gives an empty string instead, so callers can tell the two apart.
  if (code != IDOK) {
    return std::nullopt;
  }
  return record.result;
}

std::optional<std::string> ShowInputDialog(IWindow& owner, const std::string& caption, const std::string& prompt,
                                           const std::string& initialText) {
  return ShowInputDialog(OwnerHandle(owner), caption, prompt, initialText);
}

bool ChooseFontDialog(IWindow& owner, FontDescription& inOut) { return ChooseFontDialog(OwnerHandle(owner), inOut); }

bool ChooseFontDialog(HWND owner, FontDescription& inOut) {
  LOGFONTA font = FontDescriptionToLogFont(inOut);
  CHOOSEFONTA choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = owner;
  choose.lpLogFont = &font;
  choose.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  choose.nFontType = SCREEN_FONTTYPE;
  // FALSE stands for a cancel as well as an error; in both cases inOut keeps its old font.
  if (system_dialogs::ChooseFontA(&choose) == FALSE) {
    return false;
  }
  inOut = LogFontToFontDescription(font);
  return true;
}

// FR_PRIVATE keeps the font to this process and drops it when the process ends. Removing it
// earlier takes the same path and flag, once for each time it was added.
void AddPrivateFont(const std::filesystem::path& fontFile) {
  // The wide form: an installation folder named outside the ANSI code page
  // still finds its fonts.
  ::AddFontResourceExW(fontFile.c_str(), FR_PRIVATE, nullptr);
}

void RemovePrivateFont(const std::filesystem::path& fontFile) {
  ::RemoveFontResourceExW(fontFile.c_str(), FR_PRIVATE, nullptr);
}

geom::Rect<int> FitRectToArea(const geom::Rect<int>& rect, const geom::Rect<int>& area, bool centre) {
  geom::Rect<int> clipped{std::max(rect.left, area.left), std::max(rect.top, area.top),
                          std::min(rect.right, area.right), std::min(rect.bottom, area.bottom)};
  if (!centre) {
    return clipped;
  }
  // Centring uses the clipped size: a rectangle from 900 to 1200 in an area from 0 to 1000 is cut
  // to a width of 100 and ends up at 450 to 550.
  const int width = clipped.right - clipped.left;
  const int height = clipped.bottom - clipped.top;
  const int left = area.left + ((area.right - area.left) - width) / 2;
  const int top = area.top + ((area.bottom - area.top) - height) / 2;
  return {left, top, left + width, top + height};
}

// Bit 1 of flags centres, bit 2 picks the work area without the taskbar instead of the whole
// monitor; 3 does both and 0 only clips to the monitor. The monitor is the one the rectangle
// overlaps most, or the nearest if it overlaps none.
geom::Rect<int> FitRectToWorkArea(const geom::Rect<int>& rect, int flags) {
  const RECT native{rect.left, rect.top, rect.right, rect.bottom};
  MONITORINFO info{};
  // GetMonitorInfoA fails unless the size is set beforehand.
  info.cbSize = sizeof(info);
  ::GetMonitorInfoA(::MonitorFromRect(&native, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& area = (flags & 2) != 0 ? info.rcWork : info.rcMonitor;
  return FitRectToArea(rect, {area.left, area.top, area.right, area.bottom}, (flags & 1) != 0);
}

// The desktop window covers the primary monitor, not the whole virtual screen.
geom::Rect<int> GetDesktopRect() {
  RECT desktop{};
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  return {desktop.left, desktop.top, desktop.right, desktop.bottom};
}

int GetCaptionHeight() { return ::GetSystemMetrics(SM_CYCAPTION); }

int GetScrollArrowWidth() { return ::GetSystemMetrics(SM_CXHSCROLL); }

// The drop handle is only read, not released, so it stays the caller's to finish.
std::optional<std::string> GetFirstDroppedFile(HDROP drop) {
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  if (::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) {
    return std::nullopt;
  }
  const UINT length = ::DragQueryFileW(drop, 0, nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  // The reported length leaves out the terminator, but the call writes one. The extra character
  // makes room for it, and the resize below keeps it out of the path.
  std::wstring name(length + 1, L'\0');
  ::DragQueryFileW(drop, 0, name.data(), length + 1);
  name.resize(length);
  return os::PathToUtf8(std::filesystem::path(name));
}

}  // namespace qv::win
