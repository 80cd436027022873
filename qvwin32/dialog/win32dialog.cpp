/*
 * Carries an IDialog on a native modal dialog box: window messages go to the dialog object, which
 * works on its controls by id through this peer. DoModal runs the box, InitDialog ties the peer to
 * the window, and DialogProc then hands messages to HandleMessage until WM_NCDESTROY cuts the tie.
 * Controls are looked up by id through Item, which gives null while there is no window. Validators
 * check typed text in CheckPartial, program-written text in SetItemText and the final values in
 * ValidateAll, and m_writingText keeps their own writes from being checked again. Strings are
 * UTF-8 towards the dialog and mostly UTF-16 towards Windows. A peer must be created with new,
 * because DoModal deletes it.
 */
#include "qvwin32/dialog/win32dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <array>

#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvwin32/dialog/platform_helpers.h"
#include "qvwin32/dialog/message_dialog.h"
#include "qvwin32/system_dialogs.h"
#include "qvwin32/textconv.h"
#include "qvwin32/window/control_notifications.h"
#include "qvwin32/window/darkmode.h"
#include "qvwin32/window/win32menu.h"
#include "qvwin32/window/win32window.h"
#include "qvwin32/window/window_errors.h"
#include "qvwin32/window/window_helpers.h"
#include "qvwin32/window/window_rects.h"

// The peer's own operation, not the common dialog's A/W macro.
#ifdef ChooseFont
#undef ChooseFont
#endif

namespace qv::win {
namespace dialog_detail {

// Serves list boxes and combo boxes alike, since the caller names the pair of messages. An empty
// row and a failed query (LB_ERR and CB_ERR are -1) both give an empty string.
std::wstring ListTextWide(HWND list, UINT lengthMessage, UINT textMessage, int index) {
  const LRESULT length = ::SendMessageW(list, lengthMessage, static_cast<WPARAM>(index), 0);
  if (length <= 0) {
    return {};
  }
  // The reported length leaves out the terminating null that the control writes too, so a row of 5
  // characters needs a buffer of 6.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      ::SendMessageW(list, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // The text query returns the number of characters copied or -1. The clamp drops the extra null
  // (5 copied of 6 leaves 5) and turns a failure into an empty string instead of a huge size.
  text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return text;
}

std::string ListText(HWND list, UINT lengthMessage, UINT textMessage, int index) {
  return WideToUtf8(ListTextWide(list, lengthMessage, textMessage, index));
}

// Compares code units with the system's case table and not by the rules of a language, so the
// answer does not change with the user's locale.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  const std::wstring wideA = Utf8ToWide(a);
  const std::wstring wideB = Utf8ToWide(b);
  return ::CompareStringOrdinal(wideA.c_str(), static_cast<int>(wideA.size()), wideB.c_str(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

COLORREF* CustomColours() {
  // ChooseColor reads and writes the 16 custom colours through this pointer, so the array has to
  // outlive the call. Being static, it also keeps the user's custom colours from one chooser to
  // the next while the program runs, for every dialog.
  static std::array<COLORREF, 16> colours = [] {
    std::array<COLORREF, 16> white{};
    white.fill(0xFFFFFF);
    return white;
  }();
  return colours.data();
}

}  // namespace dialog_detail

using namespace dialog_detail;

// Creates no window. The dialog object is only pointed to, not owned, and must live until DoModal
// returns. Its wish for a face background is read here once.
Win32Dialog::Win32Dialog(IDialog& dialog, HWND parent, int templateId)
    : m_dialog(&dialog), m_parent(parent), m_templateId(templateId), m_faceBackground(dialog.UseFaceBackground()) {}

// Frees the GDI objects made by SetItemColour and SetBackgroundBitmap. The system and stock
// brushes that ControlColours hands out are not stored in the peer and so are not deleted here.
Win32Dialog::~Win32Dialog() {
  for (auto& [id, entry] : m_controlColours) {
    if (entry.brush != nullptr) {
      ::DeleteObject(entry.brush);
    }
  }
  if (m_backgroundBitmap != nullptr) {
    ::DeleteObject(m_backgroundBitmap);
  }
}

// Returns 0 when the box ended with IDOK and 1 for everything else, including the -1 or 0 that
// DialogBoxParam gives when it cannot create the box. Blocks until the box is closed.
int Win32Dialog::DoModal() {
  RefreshDarkModeSetting();
  // A Unicode dialog, whose controls take typed text and hand it back as
  // UTF-16: every character beyond the ANSI code page is kept.
  const INT_PTR code = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_templateId), m_parent,
                                         &Win32Dialog::DialogProc, reinterpret_cast<LPARAM>(this));
  // Cleared only if the dialog still points here, so a peer set in the meantime is left alone.
  if (m_dialog->GetPeer() == this) {
    m_dialog->SetPeer(nullptr);
  }
  // The result is already in a local variable, so nothing after this line touches a member.
  // Callers must not use the peer once DoModal has returned.
  delete this;
  return code == IDOK ? 0 : 1;
}

// Maps a result of 0 to IDOK and any other to IDCANCEL, which DoModal turns back into 0 and 1:
// EndDialog(7) makes DoModal return 1. The system closes the window only after the current message
// has been handled.
void Win32Dialog::EndDialog(int result) {
  if (m_window != nullptr) {
    ::EndDialog(m_window, result == 0 ? IDOK : IDCANCEL);
  }
}

// The peer arrives as the lParam of WM_INITDIALOG and from then on is read from the window's
// DWLP_USER slot. Exceptions are caught inside CallGuarded's callable or by it, because they must
// not travel through the system's message dispatch.
INT_PTR CALLBACK Win32Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* peer = reinterpret_cast<Win32Dialog*>(lParam);
    return CallGuarded<INT_PTR>(FALSE, [&]() -> INT_PTR {
      try {
        return peer->InitDialog(window);
      } catch (...) {
        // A dialog that could not fill its controls is no use to anyone.
        ::EndDialog(window, IDCANCEL);
        // Passed on after the box has been told to close, so CallGuarded still learns of the
        // failure.
        throw;
      }
    });
  }
  auto* peer = reinterpret_cast<Win32Dialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG, when no peer is stored
  // yet. They get the default handling, as do any that follow WM_NCDESTROY.
  if (peer == nullptr) {
    return FALSE;
  }
  return CallGuarded<INT_PTR>(FALSE, [&] { return peer->HandleMessage(message, wParam, lParam); });
}

// The order matters: m_window and the DWLP_USER slot come first because Item and DialogProc depend
// on them, and SetPeer comes before OnInitDialog so that the dialog can fill its controls through
// this peer.
INT_PTR Win32Dialog::InitDialog(HWND window) {
  m_window = window;
  ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  ApplyDarkModeToWindowTree(window);
  SetButtonsOwnerDrawnInTree(window);
  m_dialog->SetPeer(this);
  GiveGroupCaptionsRoom(window);
  m_dialog->OnInitDialog();
  // The values the dialog starts with count as accepted.
  for (ValidatorEntry& entry : m_validators) {
    // Replaces the text AddValidator recorded, since OnInitDialog may have changed the control
    // after adding its validator. Without this the first refused keystroke could bring back an
    // outdated text.
    entry.lastAccepted = GetItemText(entry.controlId);
  }
  RECT outer{};
  ::GetWindowRect(window, &outer);
  // Measured after OnInitDialog, so a size the dialog gives itself there becomes the minimum that
  // WM_GETMINMAXINFO enforces.
  m_initialWidth = outer.right - outer.left;
  m_initialHeight = outer.bottom - outer.top;
  RECT client{};
  ::GetClientRect(window, &client);
  m_dialog->OnSize({client.right - client.left, client.bottom - client.top});
  // TRUE lets the system put the focus on the first suitable control.
  return TRUE;
}

// The return value says whether the message was handled: FALSE leaves it to the dialog manager's
// default. The WM_CTLCOLOR messages are the exception, as their return value is the brush itself.
INT_PTR Win32Dialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // The child controls still exist during WM_DESTROY, so the dialog can read them one last
      // time here.
      m_dialog->OnDestroy();
      return TRUE;
    case WM_NCDESTROY:
      // Nothing reaches the dialog object once its window is going.
      ::SetWindowLongPtrW(m_window, DWLP_USER, 0);
      // From here on Item gives null, so a late call on the peer finds no control instead of using
      // a dead handle.
      m_window = nullptr;
      m_toolTip = nullptr;
      return FALSE;
    case WM_SIZE:
      // A minimised window reports an empty client area, which would make the dialog lay out its
      // controls in no space.
      if (wParam != SIZE_MINIMIZED) {
        m_dialog->OnSize({LOWORD(lParam), HIWORD(lParam)});
      }
      return TRUE;
    case WM_CLOSE:
      // The close box takes the same path as Cancel. The window goes away only if the dialog's
      // OnCancel ends it.
      m_dialog->OnCancel();
      return TRUE;
    case WM_ERASEBKGND:
      if (m_faceBackground || m_backgroundBitmap != nullptr) {
        // A dialog procedure cannot return a message's result directly: DWLP_MSGRESULT carries the
        // "erased" answer, and TRUE only says that the slot counts. Without it the system would
        // take the background as not erased.
        PaintBackground(reinterpret_cast<HDC>(wParam));
        ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      return FALSE;
    case WM_SETTINGCHANGE:
      FollowDarkModeSetting();
      m_dialog->OnSettingChange();
      return FALSE;
    case WM_GETMINMAXINFO:
      // The message can arrive while the box is being created, before InitDialog has measured it;
      // the system's own limits apply until then.
      if (m_initialWidth >= 1) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize.x = m_initialWidth;
        info->ptMinTrackSize.y = m_initialHeight;
        return TRUE;
      }
      return FALSE;
    case WM_DRAWITEM:
      return lParam != 0 && DrawDarkControl(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)) ? TRUE : FALSE;
    case WM_COMMAND:
      HandleCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A null lParam means the window's own scroll bar, which has no control id to report.
      if (lParam == 0) {
        return FALSE;
      }
      m_dialog->OnScroll(::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), ScrollCodeFrom(LOWORD(wParam)),
                         HIWORD(wParam));
      return TRUE;
    case WM_INITMENUPOPUP:
      // The high word is set for the system menu, whose commands belong to Windows and not to the
      // dialog.
      if (HIWORD(lParam) == 0 && wParam != 0) {
        WalkMenuCommands(reinterpret_cast<HMENU>(wParam), ::GetMenu(m_window),
                         [this](Win32CommandEnabler& enabler, unsigned id, unsigned position) {
                           m_dialog->UpdateCommand(enabler, id, position);
                         });
      }
      return TRUE;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return ControlColours(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    default:
      return FALSE;
  }
}

void Win32Dialog::FollowDarkModeSetting() {
  if (!FollowDarkModeSettingInTree(m_window)) {
    return;
  }
  // The theme has changed, so the buttons are set up once more, and the whole tree with its frames
  // is redrawn because parts already painted keep their old colours until then.
  SetButtonsOwnerDrawnInTree(m_window);
  ::RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
}

// OK and Cancel are caught by id before anything else, whatever control or key sent them, so they
// reach neither CheckPartial nor OnCommand.
void Win32Dialog::HandleCommand(int id, int code, HWND control) {
  if (id == IDOK) {
    // OnOK runs only when every validator accepts; otherwise the box stays open.
    if (ValidateAll()) {
      m_dialog->OnOK();
    }
    return;
  }
  if (id == IDCANCEL) {
    m_dialog->OnCancel();
    return;
  }
  // Goes before the notification is passed on, so the dialog already sees the restored text when a
  // keystroke was refused.
  CheckPartial(id, code);
  // Menu and accelerator commands carry no control handle, and they reach the dialog as a plain
  // id.
  if (control != nullptr) {
    MapControlNotification(*m_dialog, control, code, id);
  } else {
    m_dialog->OnCommand(id);
  }
}

// Runs the full check in the order in which the validators were added and stops at the first
// refusal, so the user sees one message at a time. A validator that throws counts as refusing.
// With no validators the answer is true.
bool Win32Dialog::ValidateAll() {
  for (ValidatorEntry& entry : m_validators) {
    bool accepted = false;
    try {
      accepted = entry.validator->Validate(GetItemText(entry.controlId));
    } catch (...) {
      accepted = false;
    }
    if (!accepted) {
      ::MessageBoxW(m_window, Utf8ToWide(entry.validator->GetErrorString()).c_str(),
                    Utf8ToWide(kValidationCaption).c_str(), MB_ICONWARNING | MB_OK);
      // The user goes back to the field that was refused.
      FocusItem(entry.controlId);
      return false;
    }
  }
  return true;
}

// With several validators on one control only the first checks typing, while ValidateAll asks them
// all. The pointer leads into m_validators and is no longer valid once AddValidator makes the
// vector grow.
Win32Dialog::ValidatorEntry* Win32Dialog::FirstValidator(int id) {
  const auto entry = std::find_if(m_validators.begin(), m_validators.end(),
                                  [id](const ValidatorEntry& candidate) { return candidate.controlId == id; });
  return entry != m_validators.end() ? &*entry : nullptr;
}

void Win32Dialog::WriteCheckedText(int id, const std::string& text) {
  HWND control = Item(id);
  if (control == nullptr) {
    return;
  }
  // Guarded against re-entry: the update this write raises must not check
  // the text again (a last accepted text that fails its own check, as a
  // starting text may, would be put back for ever).
  const bool outer = m_writingText;
  m_writingText = true;
  // Puts the former flag back on every way out, even if converting the text throws. Restoring the
  // former value instead of false keeps an outer write guarded when a nested one ends.
  struct EndWriting {
    bool& flag;
    bool previous;
    ~EndWriting() { flag = previous; }
  } endWriting{m_writingText, outer};
  ::SetWindowTextW(control, Utf8ToWide(text).c_str());
}

// Undoes a keystroke the validator refuses by writing back the last accepted text. ValidatePartial
// is asked here and not Validate, because a half-typed value need not be complete yet.
void Win32Dialog::CheckPartial(int id, int code) {
  // An edit control sends EN_UPDATE before it draws the changed text, so a refused text can be
  // replaced before it shows.
  if ((code != EN_UPDATE && code != CBN_EDITUPDATE) || m_writingText) {
    return;
  }
  ValidatorEntry* entry = FirstValidator(id);
  // Half of a character beyond the basic plane is not checked: the update
  // its second half brings checks the whole character.
  if (entry == nullptr || IsTypingPair(Item(id))) {
    return;
  }
  const std::string text = GetItemText(id);
  bool accepted = false;
  try {
    accepted = entry->validator->ValidatePartial(text);
  } catch (...) {
    accepted = false;
  }
  if (accepted) {
    entry->lastAccepted = text;
    return;
  }
  // The caret goes back to where the rejected keystroke found it. It counts
  // UTF-16 units, as the control does.
  DWORD caret = 0;
  HWND control = Item(id);
  if (control != nullptr) {
    ::SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  }
  const auto acceptedLength = static_cast<long>(Utf8ToWide(entry->lastAccepted).size());
  const auto grown = static_cast<long>(Utf8ToWide(text).size()) - acceptedLength;
  // The change in length is taken off the caret. With "12" accepted and an x typed between the
  // digits, the text is "1x2", the caret 2 and the growth 1, so the caret returns to 1. After a
  // refused backspace at the end of "123" the caret is 2 and the growth -1, which gives 3. The
  // clamp keeps it inside the restored text.
  const long restored = std::clamp(static_cast<long>(caret) - grown, 0L, acceptedLength);
  WriteCheckedText(id, entry->lastAccepted);
  if (control != nullptr) {
    ::SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(restored), restored);
  }
  ::MessageBeep(MB_ICONWARNING);
}

// Picks the first match of a colour set for the control, the bitmap background, the face
// background and the theme. The brush stays with its owner: Windows only paints with it.
INT_PTR Win32Dialog::ControlColours(UINT message, HDC dc, HWND control) {
  const int id = control != nullptr ? ::GetDlgCtrlID(control) : 0;
  if (const auto found = m_controlColours.find(id); control != nullptr && found != m_controlColours.end()) {
    ::SetBkColor(dc, found->second.colour);
    return reinterpret_cast<INT_PTR>(found->second.brush);
  }
  // A hollow brush and transparent text let the picture show through labels. Since no background
  // is painted, the text colour is set here to light or dark with the current mode.
  if (m_bitmapBackground && message == WM_CTLCOLORSTATIC) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, EnsureDarkModeSetting() ? RGB(0xE8, 0xE8, 0xE8) : RGB(0, 0, 0));
    return reinterpret_cast<INT_PTR>(::GetStockObject(HOLLOW_BRUSH));
  }
  if (m_faceBackground && message == WM_CTLCOLORSTATIC) {
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    ::SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<INT_PTR>(::GetSysColorBrush(COLOR_BTNFACE));
  }
  return reinterpret_cast<INT_PTR>(ThemeControlColours(message, dc));
}

// Fills the whole client area first, because the bitmap covers only a strip: it is stretched to
// the client's width but keeps its own height. A 100 by 60 bitmap in a client of 400 by 300 is
// drawn 400 by 60, and the 240 rows below show the fill.
void Win32Dialog::PaintBackground(HDC dc) {
  RECT client{};
  ::GetClientRect(m_window, &client);
  ::FillRect(dc, &client,
             m_faceBackground ? ::GetSysColorBrush(COLOR_BTNFACE) : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (m_backgroundBitmap == nullptr) {
    return;
  }
  BITMAP info{};
  ::GetObjectA(m_backgroundBitmap, sizeof(info), &info);
  HDC memory = ::CreateCompatibleDC(dc);
  if (memory == nullptr) {
    return;
  }
  // The bitmap must be selected out again before the memory context is deleted, so that the peer
  // can later free it.
  HGDIOBJ old = ::SelectObject(memory, m_backgroundBitmap);
  ::StretchBlt(dc, 0, 0, client.right, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

HWND Win32Dialog::Item(int id) const { return m_window != nullptr ? ::GetDlgItem(m_window, id) : nullptr; }

// Group captions carry extra room on screen, added by GiveGroupCaptionsRoom and SetItemText. It is
// taken off here, so a caller reads back the caption without it.
std::string Win32Dialog::GetItemText(int id) {
  HWND control = Item(id);
  return IsGroupBox(control) ? WithoutGroupCaptionRoom(GetWindowTextUtf8(control)) : GetWindowTextUtf8(control);
}

void Win32Dialog::SetItemText(int id, const std::string& text) {
  HWND control = Item(id);
  if (control == nullptr) {
    return;
  }
  if (IsGroupBox(control)) {
    ::SetWindowTextW(control, WithGroupCaptionRoom(Utf8ToWide(text)).c_str());
    return;
  }
  ValidatorEntry* entry = FirstValidator(id);
  // Without a validator the text is written as it is. The same goes for a call made while a
  // checked write is under way, such as a dialog's answer to the update that write raises.
  if (entry == nullptr || m_writingText) {
    ::SetWindowTextW(control, Utf8ToWide(text).c_str());
    return;
  }
  // A text the program writes passes the check a typed one does; a refused
  // one does not appear. A combo box does not report such a write as an
  // edit update, so the check is made here for every kind of control.
  bool accepted = false;
  try {
    accepted = entry->validator->ValidatePartial(text);
  } catch (...) {
    accepted = false;
  }
  if (!accepted) {
    return;
  }
  // Recorded here because the update raised by the write below is skipped by CheckPartial, which
  // would otherwise do it.
  entry->lastAccepted = text;
  WriteCheckedText(id, text);
}

// The third state of a three-state box counts as not checked; GetCheckState tells it apart.
bool Win32Dialog::IsChecked(int id) { return GetCheckState(id) == BST_CHECKED; }

void Win32Dialog::SetChecked(int id, bool checked) { SetCheckState(id, checked ? BST_CHECKED : BST_UNCHECKED); }

int Win32Dialog::GetCheckState(int id) {
  HWND control = Item(id);
  return control != nullptr ? static_cast<int>(::SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

void Win32Dialog::SetCheckState(int id, int state) {
  if (HWND control = Item(id); control != nullptr) {
    ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(state), 0);
  }
}

void Win32Dialog::ShowItem(int id, bool show) {
  if (HWND control = Item(id); control != nullptr) {
    ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
  }
}

// Follows the sibling order from the first control up to the next one with WS_GROUP, or to the
// last sibling. The first control belongs to the group whatever its own style, which is why the
// style is tested only once the group has a member.
std::vector<HWND> Win32Dialog::RadioGroup(int firstId) const {
  std::vector<HWND> group;
  for (HWND control = Item(firstId); control != nullptr; control = ::GetWindow(control, GW_HWNDNEXT)) {
    if (!group.empty() && (::GetWindowLongPtrW(control, GWL_STYLE) & WS_GROUP) != 0) {
      break;
    }
    group.push_back(control);
  }
  return group;
}

// Returns the position within the group, counted from 0, or -1 when nothing is checked. A checked
// but disabled button is passed over.
int Win32Dialog::GetRadioIndex(int firstId) {
  const std::vector<HWND> group = RadioGroup(firstId);
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (::IsWindowEnabled(group[i]) != FALSE && ::SendMessageW(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// An index outside the group, such as -1, clears every button.
void Win32Dialog::SetRadioIndex(int firstId, int index) {
  const std::vector<HWND> group = RadioGroup(firstId);
  for (std::size_t i = 0; i < group.size(); ++i) {
    ::SendMessageW(group[i], BM_SETCHECK, static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

ComboItems Win32Dialog::GetComboItems(int id) {
  ComboItems result;
  HWND combo = Item(id);
  if (combo == nullptr) {
    return result;
  }
  const auto count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    result.items.push_back(ListText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
  }
  result.selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  // A text typed into a drop-down's edit field is what the box holds: its
  // list does not always follow the typing, so an item whose text is no
  // longer shown is not reported as selected.
  const bool typable = (::GetWindowLongW(combo, GWL_STYLE) & CBS_DROPDOWNLIST) == CBS_DROPDOWN;
  if (typable && result.selected >= 0 && result.selected < count &&
      GetItemText(id) != result.items[static_cast<std::size_t>(result.selected)]) {
    result.selected = -1;
  }
  return result;
}

// Replaces the whole list. Each converted string lives until its SendMessage call has returned, by
// which time the control has taken its copy. A selection of -1 leaves nothing selected.
void Win32Dialog::SetComboItems(int id, const ComboItems& items) {
  HWND combo = Item(id);
  if (combo == nullptr) {
    return;
  }
  ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& item : items.items) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(item).c_str()));
  }
  ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(items.selected), 0);
}

ListItems Win32Dialog::GetListItems(int id) {
  ListItems result;
  HWND list = Item(id);
  if (list == nullptr) {
    return result;
  }
  const auto count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    result.items.push_back(ListText(list, LB_GETTEXTLEN, LB_GETTEXT, i));
  }
  // Only a multiple-selection list fills selections; for a single-selection one LB_GETCURSEL gives
  // the row, or -1 for none.
  if ((::GetWindowLongPtrW(list, GWL_STYLE) & LBS_MULTIPLESEL) == 0) {
    result.selected = static_cast<int>(::SendMessageW(list, LB_GETCURSEL, 0, 0));
    return result;
  }
  const auto selectedCount = static_cast<int>(::SendMessageW(list, LB_GETSELCOUNT, 0, 0));
  if (selectedCount > 0) {
    std::vector<INT> indices(static_cast<std::size_t>(selectedCount));
    const auto got = static_cast<int>(
        ::SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(selectedCount), reinterpret_cast<LPARAM>(indices.data())));
    indices.resize(static_cast<std::size_t>(std::max(got, 0)));
    // Sorted so that selections runs from top to bottom and its first entry, used as the selected
    // row below, is the lowest index: rows 5 and 2 give {2, 5} and 2.
    std::sort(indices.begin(), indices.end());
    result.selections.assign(indices.begin(), indices.end());
  }
  // In a multiple-selection list the current-selection query names the item
  // with the focus rectangle, selected or not: with nothing selected the
  // answer is none.
  result.selected = result.selections.empty() ? -1 : result.selections.front();
  return result;
}

void Win32Dialog::SetListItems(int id, const ListItems& items) {
  HWND list = Item(id);
  if (list == nullptr) {
    return;
  }
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items.items) {
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(item).c_str()));
  }
  if ((::GetWindowLongPtrW(list, GWL_STYLE) & LBS_MULTIPLESEL) != 0) {
    ::SendMessageW(list, LB_SETSEL, FALSE, -1);
    for (const int index : items.selections) {
      ::SendMessageW(list, LB_SETSEL, TRUE, index);
    }
    // Selecting scrolls to the last row selected; the current row (the
    // focus rectangle) is the one the user should see.
    if (items.selected >= 0) {
      ::SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(items.selected), FALSE);
      ::SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(items.selected), 0);
    }
  } else {
    ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(items.selected), 0);
  }
}

// The stops are in dialog units, a quarter of the font's average character width, and not in
// pixels. An empty list changes nothing.
void Win32Dialog::SetListTabStops(int id, const std::vector<int>& stops) {
  HWND list = Item(id);
  if (list == nullptr || stops.empty()) {
    return;
  }
  std::vector<INT> values(stops.begin(), stops.end());
  ::SendMessageW(list, LB_SETTABSTOPS, static_cast<WPARAM>(values.size()), reinterpret_cast<LPARAM>(values.data()));
}

// A list box does not work out the width of its rows itself, so the widest one is measured here to
// give the horizontal scroll bar its range.
void Win32Dialog::FitListHorizontalExtent(int id) {
  HWND list = Item(id);
  if (list == nullptr) {
    return;
  }
  HDC dc = ::GetDC(list);
  if (dc == nullptr) {
    return;
  }
  const auto font = reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0));
  // A fresh context holds the system font, which would measure wrongly for a list with a font of
  // its own. The list keeps ownership of its font, so it is only selected and put back.
  HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
  int widest = 0;
  const auto count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::wstring text = ListTextWide(list, LB_GETTEXTLEN, LB_GETTEXT, i);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  if (old != nullptr) {
    ::SelectObject(dc, old);
  }
  ::ReleaseDC(list, dc);
  widest += 3 * ::GetSystemMetrics(SM_CXBORDER);
  RECT client{};
  ::GetClientRect(list, &client);
  if (widest > client.right - client.left) {
    ::SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
    ::EnableScrollBar(list, SB_BOTH, ESB_ENABLE_BOTH);
  }
}

// Takes ownership of the validator, which is deleted with the peer. The text now in the control
// becomes the first one CheckPartial can fall back on.
void Win32Dialog::AddValidator(int id, IValidator* validator) {
  m_validators.push_back({id, std::unique_ptr<IValidator>(validator), GetItemText(id)});
}

void Win32Dialog::EnableItem(int id, bool enable) {
  if (HWND control = Item(id); control != nullptr) {
    ::EnableWindow(control, enable ? TRUE : FALSE);
  }
}

bool Win32Dialog::EnsureToolTipWindow() {
  if (m_toolTip != nullptr) {
    return true;
  }
  if (m_window == nullptr) {
    return false;
  }
  m_toolTip = CreateToolTipWindow(m_window);
  return m_toolTip != nullptr;
}

// The tooltip window is made at the first request and shared by all controls of the box.
void Win32Dialog::SetItemToolTip(int id, const std::string& text) {
  HWND control = Item(id);
  if (control == nullptr || !EnsureToolTipWindow()) {
    return;
  }
  AddControlToolTip(m_toolTip, m_window, control, Utf8ToWide(text));
}

// Changes the text of an existing tip only: it does not create the tooltip window, so
// SetItemToolTip has to come first.
void Win32Dialog::SetItemToolTipRelayed(int id, const std::string& text) {
  HWND control = Item(id);
  if (control == nullptr || m_toolTip == nullptr) {
    return;
  }
  std::wstring wide = Utf8ToWide(text);
  TTTOOLINFOW tool{};
  // The V2 size leaves out the last field of the structure, so that common controls before version
  // 6 accept it as well. The pair of hwnd and uId below names the tool to change.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = m_window;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = wide.data();
  ::SendMessageW(m_toolTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32Dialog::SetTitle(const std::string& title) {
  if (m_window != nullptr) {
    ::SetWindowTextW(m_window, Utf8ToWide(title).c_str());
  }
}

bool Win32Dialog::ChooseFont(FontDescription& font) { return ChooseFontDialog(m_window, font); }

// The colour is a COLORREF, with red in the lowest byte: 0x0000FF is pure red. It is the chooser's
// starting value and stays unchanged on Cancel.
bool Win32Dialog::ChooseColour(int& colour) {
  CHOOSECOLORA choose{};
  choose.lStructSize = sizeof(choose);
  choose.hwndOwner = m_window;
  choose.rgbResult = static_cast<COLORREF>(colour);
  choose.lpCustColors = CustomColours();
  choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
  if (system_dialogs::ChooseColorA(&choose) == FALSE) {
    return false;
  }
  colour = static_cast<int>(choose.rgbResult);
  return true;
}

// The brush is kept in the map because ControlColours hands it out at every repaint. It may be set
// before the window exists, and the first painting then uses it.
void Win32Dialog::SetItemColour(int id, int colour) {
  ControlColour& entry = m_controlColours[id];
  if (entry.brush != nullptr) {
    ::DeleteObject(entry.brush);
  }
  entry.colour = static_cast<COLORREF>(colour);
  entry.brush = ::CreateSolidBrush(entry.colour);
  if (HWND control = Item(id); control != nullptr) {
    ::InvalidateRect(control, nullptr, TRUE);
  }
}

void Win32Dialog::SetBackgroundBitmap(int bitmapId) {
  if (m_backgroundBitmap != nullptr) {
    ::DeleteObject(m_backgroundBitmap);
  }
  // The bitmap comes from the program's own resources. It takes over from the face background, so
  // PaintBackground fills the area beneath it with white.
  m_backgroundBitmap = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId));
  m_bitmapBackground = true;
  m_faceBackground = false;
  if (m_window != nullptr) {
    ::InvalidateRect(m_window, nullptr, TRUE);
  }
}

void Win32Dialog::OpenWithShell(const std::string& target) {
  ::ShellExecuteW(m_window, L"open", Utf8ToWide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

int Win32Dialog::ShowMessage(const std::string& text, const std::string& caption) {
  return ShowMessageDialog(m_window, text, caption, message_box::kButtonsOk, message_box::kIconWarning);
}

void Win32Dialog::FocusItem(int id) {
  if (HWND control = Item(id); control != nullptr) {
    // Through the dialog manager, so the default button follows the focus.
    ::SendMessageW(m_window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  }
}

// Positions count UTF-16 units, and with no selection both are the caret's position. The two
// pointers are used because the message's packed return value holds only 16 bits for each. A
// missing control gives 0 and 0.
void Win32Dialog::GetEditSelection(int id, int& start, int& end) {
  DWORD first = 0;
  DWORD last = 0;
  if (HWND control = Item(id); control != nullptr) {
    ::SendMessageW(control, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
  }
  start = static_cast<int>(first);
  end = static_cast<int>(last);
}

// The index found is the device id the MIDI functions take, valid as long as the set of devices
// stays the same. Of several devices with one name the first wins, one that cannot be queried is
// skipped, and -1 means none.
int Win32Dialog::FindMidiInDevice(const std::string& name) {
  const UINT count = ::midiInGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    MIDIINCAPSA caps{};
    if (::midiInGetDevCapsA(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR &&
        SameNameIgnoringCase(AnsiToUtf8(caps.szPname), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int Win32Dialog::FindMidiOutDevice(const std::string& name) {
  const UINT count = ::midiOutGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    MIDIOUTCAPSA caps{};
    if (::midiOutGetDevCapsA(i, &caps, sizeof(caps)) == MMSYSERR_NOERROR &&
        SameNameIgnoringCase(AnsiToUtf8(caps.szPname), name)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Does not redraw the bar; SetScrollBarPos does, so setting the position afterwards shows both.
void Win32Dialog::SetScrollBarRange(int id, int min, int max) {
  if (HWND control = Item(id); control != nullptr) {
    ::SetScrollRange(control, SB_CTL, min, max, FALSE);
  }
}

int Win32Dialog::GetScrollBarPos(int id) {
  HWND control = Item(id);
  return control != nullptr ? ::GetScrollPos(control, SB_CTL) : 0;
}

void Win32Dialog::SetScrollBarPos(int id, int pos) {
  if (HWND control = Item(id); control != nullptr) {
    ::SetScrollPos(control, SB_CTL, pos, TRUE);
  }
}

IDialogPeer::Rect Win32Dialog::GetWindowRect() {
  RECT outer{};
  if (m_window != nullptr) {
    ::GetWindowRect(m_window, &outer);
  }
  return window_detail::FromRect(outer);
}

// In screen coordinates, as MoveItem expects them, so a rectangle can be read, altered and passed
// back. It is all zeros when the control is missing.
IDialogPeer::Rect Win32Dialog::GetItemRect(int id) {
  RECT outer{};
  if (HWND control = Item(id); control != nullptr) {
    ::GetWindowRect(control, &outer);
  }
  return window_detail::FromRect(outer);
}

void Win32Dialog::Move(const Rect& rect) {
  if (m_window != nullptr) {
    ::MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
}

void Win32Dialog::MoveItem(int id, const Rect& screenRect) {
  HWND control = Item(id);
  if (control == nullptr) {
    return;
  }
  // Child windows are placed relative to the client area. With the client's corner at (100, 80) on
  // screen, a rectangle starting at (130, 100) puts the control at (30, 20). The z-order is left
  // alone because tabbing and RadioGroup both follow it.
  POINT corner{screenRect.left, screenRect.top};
  ::ScreenToClient(m_window, &corner);
  ::SetWindowPos(control, nullptr, corner.x, corner.y, screenRect.right - screenRect.left,
                 screenRect.bottom - screenRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Lists direct children in z-order. Controls with an id of 0 or below, as static labels often
// have, are left out because they cannot be addressed one by one.
std::vector<int> Win32Dialog::GetItemIds() {
  std::vector<int> ids;
  if (m_window == nullptr) {
    return ids;
  }
  for (HWND child = ::GetWindow(m_window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (const int id = ::GetDlgCtrlID(child); id > 0) {
      ids.push_back(id);
    }
  }
  return ids;
}

}  // namespace qv::win
