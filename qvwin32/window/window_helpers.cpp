/*
 * Reads window text as UTF-16 and derives the UTF-8 text and the surrogate check from that read.
 * Group boxes are told by class and style; their captions get one blank appended, which a matching
 * helper strips again. Tooltips take two steps: the window is made first, then controls are added
 * to it.
 */
#include "qvwin32/window/window_helpers.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "qvwin32/textconv.h"

namespace qv::win {

std::wstring GetWindowTextWide(HWND window) {
  if (window == nullptr) {
    return {};
  }
  // One more for the terminating null: "Lowest" gets 7 elements and is cut back to the 6 copied.
  // The reported length may exceed the real one.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  const int copied = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

std::string GetWindowTextUtf8(HWND window) { return WideToUtf8(GetWindowTextWide(window)); }

bool IsTypingPair(HWND window) { return HasUnpairedHighSurrogate(GetWindowTextWide(window)); }

bool IsGroupBox(HWND window) {
  if (window == nullptr) {
    return false;
  }
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  // The button type is a number within the mask, not a flag; testing BS_GROUPBOX as bits would
  // match check boxes too.
  return ::lstrcmpiW(name, L"Button") == 0 && (::GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

std::wstring WithGroupCaptionRoom(std::wstring caption) {
  if (!caption.empty()) {
    caption += L' ';
  }
  return caption;
}

std::string WithoutGroupCaptionRoom(std::string text) {
  if (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

// Call once per dialog: a second call appends another blank, and WithoutGroupCaptionRoom removes
// only one.
void GiveGroupCaptionsRoom(HWND dialog) {
  if (dialog == nullptr) {
    return;
  }
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!IsGroupBox(child)) {
      continue;
    }
    const int length = ::GetWindowTextLengthW(child);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    caption.resize(static_cast<std::size_t>(std::max(::GetWindowTextW(child, caption.data(), length + 1), 0)));
    if (!caption.empty()) {
      ::SetWindowTextW(child, WithGroupCaptionRoom(std::move(caption)).c_str());
    }
  }
}

HWND CreateToolTipWindow(HWND owner) {
  if (owner == nullptr) {
    return nullptr;
  }
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&classes);
  return ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, ::GetModuleHandleW(nullptr),
                           nullptr);
}

void AddControlToolTip(HWND toolTip, HWND owner, HWND control, std::wstring text) {
  TTTOOLINFOW tool{};
  // The size without the later reserved member, since older common controls refuse the larger one.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  // The id is a window handle, and the tooltip subclasses that window to see its mouse messages,
  // so nothing has to relay them.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text.data();
  ::SendMessageW(toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace qv::win
