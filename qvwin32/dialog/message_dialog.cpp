/*
 * Runs a modal message box from a dialog template and turns the button that ended it into the
 * program's answer. The arguments stay on the stack of ShowMessageDialog; WM_INITDIALOG receives
 * their address and stores it in DWLP_USER, where later messages find it. Setup depends on its
 * order: the text is measured and the box grown first, the buttons then move down by the same
 * amount, and centring comes last because it needs the final size.
 */
#include "qvwin32/dialog/message_dialog.h"

#include <algorithm>
#include <array>

#include "qvcleancore/resources/message_dialog_rules.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/textconv.h"
#include "qvwin32/window/darkmode.h"
#include "qvwin32/window/window_errors.h"

namespace qv::win {
namespace message_dialog_detail {

// Must outlive the dialog, which keeps only a raw pointer to it. The modal call guarantees that,
// since ShowMessageDialog does not return before the box has ended.
struct MessageDialogArgs {
  std::string text;
  std::string caption;
  int buttons = 0;
  int icon = 0;
};

// The values double as the control IDs in the template and as the codes passed to EndDialog.
// PlaceButtons goes through all of them so that it also reaches the buttons a set leaves out.
constexpr std::array<MessageDialogButton, 4> kAllButtons = {MessageDialogButton::Ok, MessageDialogButton::Cancel,
                                                            MessageDialogButton::Yes, MessageDialogButton::No};

// Dialog units follow the dialog's font, so their size in pixels has to be worked out for each
// dialog.
RECT DialogUnits(HWND dialog, int left, int top, int right, int bottom) {
  RECT rect{left, top, right, bottom};
  ::MapDialogRect(dialog, &rect);
  return rect;
}

// Grows the box by what the text needs beyond the template's text area;
// returns that extra height in pixels.
int FitText(HWND dialog, const std::wstring& wideText) {
  // This area, 144 by 36 dialog units, has to agree with the text control in the template: the
  // extra height is counted from it.
  const RECT area = DialogUnits(dialog, 40, 10, 184, 46);
  HWND text = ::GetDlgItem(dialog, kMessageDialogText);
  HDC dc = ::GetDC(dialog);
  if (dc == nullptr || text == nullptr) {
    if (dc != nullptr) {
      ::ReleaseDC(dialog, dc);
    }
    return 0;
  }
  // A fresh DC holds the system font. Without the dialog's own font selected, the lines would
  // break elsewhere than in the control and the height would be wrong.
  const auto font = reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  RECT needed{0, 0, area.right - area.left, 0};
  ::DrawTextW(dc, wideText.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  if (old != nullptr) {
    ::SelectObject(dc, old);
  }
  ::ReleaseDC(dialog, dc);
  const int neededHeight = needed.bottom - needed.top;
  // If the text needs 100 pixels and the area has 72, the box grows by 28 and the text control
  // becomes 100 high. If it needs only 60, nothing changes: the box never shrinks below the
  // template.
  const int extra = neededHeight - (area.bottom - area.top);
  if (extra <= 0) {
    return 0;
  }
  RECT outer{};
  ::GetWindowRect(dialog, &outer);
  ::SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top + extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::MoveWindow(text, area.left, area.top, area.right - area.left, neededHeight, TRUE);
  return extra;
}

void PlaceButtons(HWND dialog, const MessageDialogButtonSet& set, int extra) {
  // Without a row, the buttons stay as the template has them.
  if (!set.row) {
    return;
  }
  for (const MessageDialogButton button : kAllButtons) {
    HWND control = ::GetDlgItem(dialog, static_cast<int>(button));
    const auto place = std::find_if(set.row->begin(), set.row->end(),
                                    [button](const MessageDialogButtonPlace& p) { return p.button == button; });
    if (control == nullptr) {
      continue;
    }
    if (place == set.row->end()) {
      ::ShowWindow(control, SW_HIDE);
      continue;
    }
    // Each button is 50 by 14 dialog units. The extra height is already in pixels, so it is added
    // only after the conversion.
    const RECT rect = DialogUnits(dialog, place->x, 60, place->x + 50, 74);
    ::SetWindowPos(control, nullptr, rect.left, rect.top + extra, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(control, SW_SHOW);
  }
}

INT_PTR InitMessageDialog(HWND dialog, MessageDialogArgs& args) {
  ::SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&args));
  ApplyDarkModeToWindowTree(dialog);
  SetButtonsOwnerDrawnInTree(dialog);
  const std::wstring text = Utf8ToWide(args.text);
  ::SetWindowTextW(dialog, Utf8ToWide(args.caption).c_str());
  ::SetDlgItemTextW(dialog, kMessageDialogText, text.c_str());

  LPCSTR systemIcon = nullptr;
  switch (MessageDialogIconFor(args.icon)) {
    case MessageDialogIcon::Information:
      systemIcon = IDI_INFORMATION;
      break;
    case MessageDialogIcon::Warning:
      systemIcon = IDI_WARNING;
      break;
    case MessageDialogIcon::Error:
      systemIcon = IDI_ERROR;
      break;
    case MessageDialogIcon::None:
      break;
  }
  if (systemIcon != nullptr) {
    ::SendDlgItemMessageA(dialog, kMessageDialogIcon, STM_SETICON,
                          reinterpret_cast<WPARAM>(::LoadIconA(nullptr, systemIcon)), 0);
  } else if (HWND icon = ::GetDlgItem(dialog, kMessageDialogIcon); icon != nullptr) {
    ::ShowWindow(icon, SW_HIDE);
  }

  // Needs the dialog's font and the final text; its result is what keeps the buttons below a text
  // that has grown.
  const int extra = FitText(dialog, text);
  const MessageDialogButtonSet set = MessageDialogButtonsFor(args.buttons);
  PlaceButtons(dialog, set, extra);

  const int defaultId = static_cast<int>(set.defaultButton);
  ::SendMessageA(dialog, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
  HWND defaultButton = ::GetDlgItem(dialog, defaultId);
  if (defaultButton != nullptr) {
    ::SendMessageA(defaultButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    ::SetFocus(defaultButton);
  }
  CentreWindowOver(dialog, ::GetWindow(dialog, GW_OWNER));
  ::BringWindowToTop(dialog);
  ::SetForegroundWindow(dialog);
  // FALSE: the focus stays on the default button. Letting the system set it
  // would put it on the first button of the row (Cancel in a Yes, No, Cancel
  // box), and Enter would then press that instead of the default.
  return FALSE;
}

INT_PTR HandleMessageDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null before WM_INITDIALOG has stored the pointer and after WM_NCDESTROY has cleared it.
  // Messages in those phases get the default handling.
  auto* args = reinterpret_cast<MessageDialogArgs*>(::GetWindowLongPtrA(dialog, DWLP_USER));
  if (args == nullptr) {
    return FALSE;
  }
  switch (message) {
    // Sent on as a Cancel command, so that the close box, Escape and the Cancel button all follow
    // the one rule below.
    case WM_CLOSE:
      ::SendMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDYES:
        case IDNO:
          ::EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDCANCEL:
          // An empty value keeps the box open. Otherwise the box ends with the code of the button
          // that closing stands for, which need not be Cancel.
          if (const auto end = MessageDialogButtonsFor(args->buttons).endWhenClosed) {
            ::EndDialog(dialog, static_cast<INT_PTR>(*end));
          }
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DRAWITEM:
      return DrawDarkControl(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // For the WM_CTLCOLOR messages a dialog procedure returns the brush directly instead of
      // through DWLP_MSGRESULT. A null brush reads as FALSE and leaves the colours to the system.
      return reinterpret_cast<INT_PTR>(ThemeControlColours(message, reinterpret_cast<HDC>(wParam)));
    case WM_NCDESTROY:
      ::SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return CallGuarded<INT_PTR>(FALSE, [&]() -> INT_PTR {
    // This is the one message whose lParam carries the arguments, so it is handled before the
    // stored pointer is looked up.
    if (message == WM_INITDIALOG) {
      return InitMessageDialog(dialog, *reinterpret_cast<MessageDialogArgs*>(lParam));
    }
    return HandleMessageDialog(dialog, message, wParam, lParam);
  });
}

}  // namespace message_dialog_detail

using namespace message_dialog_detail;

// Blocks until the box ends but runs a message loop meanwhile, so timers and paints of the
// thread's other windows can call into the program before this returns.
int ShowMessageDialog(HWND owner, const std::string& text, const std::string& caption, int buttons, int icon) {
  MessageDialogArgs args{text, caption, buttons, icon};
  // A Unicode dialog, so that a text naming a document beyond the ANSI code
  // page (a name in Cyrillic, say) shows whole instead of in '?'s.
  const INT_PTR code = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kMessageDialogTemplate), owner,
                                         &MessageDialogProc, reinterpret_cast<LPARAM>(&args));
  // DialogBoxParamW gives -1 when it cannot create the box; that code goes through the same
  // mapping as a button's.
  return MessageDialogResult(static_cast<std::int32_t>(code));
}

int ShowMessageDialog(IWindow* owner, const std::string& text, const std::string& caption, int buttons, int icon) {
  HWND handle = nullptr;
  // Without an owner or its peer the handle stays null, and the box is shown without disabling any
  // window.
  if (owner != nullptr && owner->GetPeer() != nullptr) {
    handle = static_cast<HWND>(owner->GetPeer()->GetNativeHandle());
  }
  return ShowMessageDialog(handle, text, caption, buttons, icon);
}

void CentreWindowOver(HWND window, HWND owner) {
  RECT reference{};
  bool found = false;
  // An owner not shown yet (a document opened while the main window is
  // made) has no place on the screen to centre on.
  if (owner != nullptr && ::IsWindowVisible(owner) != FALSE && ::IsIconic(owner) == FALSE &&
      ::GetWindowRect(owner, &reference) != FALSE && ::MonitorFromRect(&reference, MONITOR_DEFAULTTONULL) != nullptr) {
    found = true;
  }
  if (!found) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A hidden or minimised owner still decides which monitor is used; without an owner, the
    // window's own position does.
    HMONITOR monitor = ::MonitorFromWindow(owner != nullptr ? owner : window, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && ::GetMonitorInfoA(monitor, &info) != FALSE) {
      reference = info.rcWork;
    } else {
      ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &reference, 0);
    }
  }
  RECT outer{};
  ::GetWindowRect(window, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  // For an owner from 100 to 900 and a window 300 wide, left is 100 + (800 - 300) / 2 = 350. A
  // window wider than the reference sticks out equally on both sides.
  const int left = reference.left + ((reference.right - reference.left) - width) / 2;
  const int top = reference.top + ((reference.bottom - reference.top) - height) / 2;
  ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void InstallMessageDialog() {
  // The IWindow pointer selects the overload that first finds the native handle.
  SetMessageDialog([](IWindow* owner, const std::string& text, const std::string& caption, int buttons, int icon) {
    return ShowMessageDialog(owner, text, caption, buttons, icon);
  });
}

}  // namespace qv::win
