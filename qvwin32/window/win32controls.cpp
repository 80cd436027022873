/*
 * Wraps the system's EDIT and LISTBOX windows behind the program's control interfaces, turning
 * UTF-8 text into UTF-16 on the way in and back on the way out. Both constructors make the window,
 * then a font, and join the two through SetUp. The window may be null when its creation failed, so
 * the methods check it and do nothing or return an empty result. The font belongs to the wrapper
 * and not to the control, which decides the order of steps wherever a font is replaced or deleted.
 */
#include "qvwin32/window/win32controls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "qvwin32/textconv.h"
#include "qvwin32/window/darkmode.h"
#include "qvwin32/window/window_helpers.h"

namespace qv::win {
namespace controls_detail {

// A positive height asks for a cell height, which includes the internal leading; a negative one
// asks for a character height without it. The caller owns the font and must delete it. An empty
// face falls back to Arial.
HFONT MakeControlFont(int height, const std::string& face, bool bold, bool italic) {
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_OUTLINE_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH,
                       Utf8ToWide(face.empty() ? std::string("Arial") : face).c_str());
}

// A Unicode control, so that typed text reaches it (and the program) whole,
// characters beyond the ANSI code page included.
HWND MakeControl(const wchar_t* className, DWORD style, HWND parent, int controlId, const geom::Rect<int>& rect) {
  // For a child window the menu argument carries the control id. The rectangle holds edges while
  // the call wants a size: left 10 and right 110 give a width of 100.
  return ::CreateWindowExW(0, className, L"", style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

// Sending the font does not hand it over: the control merely uses it, so it has to outlive that
// use.
void SetUp(HWND control, HFONT font) {
  ApplyDarkModeToWindow(control);
  if (control != nullptr) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

void MoveControl(HWND control, const geom::Rect<int>& rect) {
  if (control != nullptr) {
    ::MoveWindow(control, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
}

}  // namespace controls_detail

using namespace controls_detail;

HFONT CreateDefaultControlFont() { return MakeControlFont(16, "Arial", false, false); }

Win32EditControl::Win32EditControl(HWND parent, int controlId, const geom::Rect<int>& rect)
    : m_window(MakeControl(L"EDIT", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, parent, controlId, rect)),
      m_font(CreateDefaultControlFont()) {
  SetUp(m_window, m_font);
}

// The window goes first, so that the font is no longer in use when it is deleted.
Win32EditControl::~Win32EditControl() {
  if (m_window != nullptr) {
    ::DestroyWindow(m_window);
  }
  ::DeleteObject(m_font);
}

void Win32EditControl::SetText(const std::string& text) {
  if (m_window == nullptr) {
    return;
  }
  ::SetWindowTextW(m_window, Utf8ToWide(text).c_str());
  // The length comes from the control because the selection counts UTF-16 units and not the UTF-8
  // bytes of the argument: a lone "é" is two bytes but one unit. Start and end are equal, which
  // selects nothing and puts the caret after the text.
  const int length = ::GetWindowTextLengthW(m_window);
  ::SendMessageW(m_window, EM_SETSEL, static_cast<WPARAM>(length), length);
}

std::string Win32EditControl::GetText() {
  return GetWindowTextUtf8(m_window);
}

void Win32EditControl::Clear() {
  if (m_window != nullptr) {
    ::SetWindowTextW(m_window, L"");
  }
}

// A selection from 0 to -1 means all of the text.
void Win32EditControl::SelectAll() {
  if (m_window != nullptr) {
    ::SendMessageW(m_window, EM_SETSEL, 0, -1);
  }
}

void Win32EditControl::Show() {
  if (m_window != nullptr) {
    ::ShowWindow(m_window, SW_SHOW);
  }
}

void Win32EditControl::Hide() {
  if (m_window != nullptr) {
    ::ShowWindow(m_window, SW_HIDE);
  }
}

// Also false while a parent window is hidden, even if Show was called on the control.
bool Win32EditControl::IsVisible() { return m_window != nullptr && ::IsWindowVisible(m_window) != FALSE; }

void Win32EditControl::SetFocus() {
  if (m_window != nullptr) {
    ::SetFocus(m_window);
  }
}

void Win32EditControl::Move(const geom::Rect<int>& rect) { MoveControl(m_window, rect); }

void Win32EditControl::SetFont(const std::string& face, int pixelHeight, bool bold, bool italic) {
  // A height of zero or less leaves the present font in place.
  if (pixelHeight <= 0) {
    return;
  }
  // Negated to ask for a character height, so 16 here gives larger letters than the default font,
  // whose cell height is 16.
  HFONT font = MakeControlFont(-pixelHeight, face, bold, italic);
  if (m_window != nullptr) {
    ::SendMessageW(m_window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  // Deleted only once the control no longer draws with it.
  ::DeleteObject(m_font);
  m_font = font;
}

void Win32EditControl::SetAlignment(int alignment) {
  if (m_window == nullptr) {
    return;
  }
  // Left alignment has no bit of its own (ES_LEFT is 0), so clearing the other two selects it. 1
  // then centres and 2 aligns right; other values stay left.
  LONG_PTR style = ::GetWindowLongPtrW(m_window, GWL_STYLE) & ~static_cast<LONG_PTR>(ES_CENTER | ES_RIGHT);
  if (alignment == 1) {
    style |= ES_CENTER;
  } else if (alignment == 2) {
    style |= ES_RIGHT;
  }
  ::SetWindowLongPtrW(m_window, GWL_STYLE, style);
  ::InvalidateRect(m_window, nullptr, TRUE);
}

// Without LBS_SORT the items stay in the order they are added, and LBS_USETABSTOPS is what gives
// SetTabStops its effect.
Win32ListBox::Win32ListBox(HWND parent, int controlId, const geom::Rect<int>& rect)
    : m_window(MakeControl(L"LISTBOX",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                           parent, controlId, rect)),
      m_font(CreateDefaultControlFont()) {
  SetUp(m_window, m_font);
}

Win32ListBox::~Win32ListBox() {
  // The list box keeps drawing until its parent destroys it; give it back
  // the system font so it never draws with a deleted one.
  if (m_window != nullptr && ::IsWindow(m_window) != FALSE) {
    ::SendMessageW(m_window, WM_SETFONT, 0, FALSE);
  }
  ::DeleteObject(m_font);
}

// The list box stores its own copy of the string, so the temporary wide text need only last for
// the call.
void Win32ListBox::AddString(const std::string& text) {
  if (m_window != nullptr) {
    ::SendMessageW(m_window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf8ToWide(text).c_str()));
  }
}

void Win32ListBox::Clear() {
  if (m_window != nullptr) {
    ::SendMessageW(m_window, LB_RESETCONTENT, 0, 0);
  }
}

std::string Win32ListBox::GetSelectedText() {
  if (m_window == nullptr) {
    return {};
  }
  // LB_ERR means that no item is selected.
  const LRESULT index = ::SendMessageW(m_window, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) {
    return {};
  }
  // Counted in characters without the terminator. An error is negative and an empty item is 0;
  // both end in an empty result.
  const LRESULT length = ::SendMessageW(m_window, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) {
    return {};
  }
  // One more than the length, because LB_GETTEXT also writes the terminating null.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      ::SendMessageW(m_window, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // Drops the terminator and guards against a failed read: with a length of 5, a result of 5
  // leaves five characters, and LB_ERR (-1) is clamped to 0 and leaves none.
  text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
  return WideToUtf8(text);
}

// The search begins after startIndex and wraps round to the top; -1 searches the whole list from
// its first item. Case is ignored, and a prefix that matches nothing leaves the selection alone.
void Win32ListBox::SelectString(const std::string& prefix, int startIndex) {
  if (m_window != nullptr) {
    ::SendMessageW(m_window, LB_SELECTSTRING, static_cast<WPARAM>(startIndex),
                   reinterpret_cast<LPARAM>(Utf8ToWide(prefix).c_str()));
  }
}

// An index of -1 removes the selection.
void Win32ListBox::SetSelection(int index) {
  if (m_window != nullptr) {
    ::SendMessageW(m_window, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
}

void Win32ListBox::Move(const geom::Rect<int>& rect) { MoveControl(m_window, rect); }

void Win32ListBox::SetTabStops(const int* stops, int count) {
  if (m_window != nullptr && stops != nullptr && count > 0) {
    // The message takes a pointer to non-const data, so the stops are copied first. They are in
    // dialog units, not pixels.
    std::vector<INT> values(stops, stops + count);
    ::SendMessageW(m_window, LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(values.data()));
  }
}

}  // namespace qv::win
