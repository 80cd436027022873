/*
 * Carries one native window for an IWindow: it makes the window, turns its messages into calls on
 * the owner, and carries the owner's requests back to the system. Create passes the peer through
 * CreateWindowExW, StaticWindowProc stores it in the window's user data, and later messages go
 * through WindowProc and HandleMessage to the message groups. Calls to the owner can destroy the
 * window while a message is still being handled, so code that goes on afterwards checks m_owner,
 * m_window or m_dead first. After a successful creation, destroying the native window deletes the
 * owner, and the peer deletes itself once its outermost message has returned.
 */
#include "qvwin32/window/win32window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

// <windowsx.h> renames these two to IsIconic and IsZoomed; the peer's
// operations keep their names.
#undef IsMinimized
#undef IsMaximized

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "common/debug.h"
#include "common/log.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/theme/theme.h"
#include "qvwin32/gdihandles.h"
#include "qvwin32/resourcestring.h"
#include "qvwin32/textconv.h"
#include "qvwin32/window/control_notifications.h"
#include "qvwin32/window/darkmode.h"
#include "qvwin32/window/window_errors.h"
#include "qvwin32/window/window_helpers.h"
#include "qvwin32/window/window_rects.h"
#include "qvwin32/window/window_renderer.h"

namespace qv::win {
namespace window_detail {

struct ClassEntry {
  std::string className;
  std::string menuName;
};

// A local static is built at the first call, so the table is ready however early a window class is
// asked for.
std::map<std::string, ClassEntry>& ClassTable() {
  static std::map<std::string, ClassEntry> table;
  return table;
}

// Each entry owns its accelerator table. Entries are keyed by native window, so a lookup needs a
// handle and no peer, and a window has at most one table.
std::map<HWND, HACCEL>& AcceleratorTable() {
  static std::map<HWND, HACCEL> table;
  return table;
}

// A window without an entry is left alone, so calling this twice, or with a null handle, does
// nothing.
void RemoveAccelerators(HWND window) {
  auto& table = AcceleratorTable();
  if (auto found = table.find(window); found != table.end()) {
    ::DestroyAcceleratorTable(found->second);
    table.erase(found);
  }
}

// Texts are cut at 511 characters and a terminator. The buffer starts zeroed, so a string that
// cannot be loaded comes back empty, which SetAreaToolTip takes as no text to show.
std::wstring ToolTipText(int stringId) {
  std::array<wchar_t, 512> buffer{};
  ::LoadStringW(::GetModuleHandleW(nullptr), static_cast<UINT>(stringId), buffer.data(),
                static_cast<int>(buffer.size()));
  return buffer.data();
}

// The end-to-end tests' way to make a handler fail: another program posts
// this message, and only a run with the debug flag "throwtest" obeys it.
bool IsTestThrowMessage(UINT message) {
  // The system gives the same number to each program that registers the same name. A failed
  // registration gives 0, which is also the number of WM_NULL, hence the test against 0 below.
  static const UINT testThrow = ::RegisterWindowMessageA(kTestThrowMessageName);
  return message == testThrow && testThrow != 0 && debug::IsFlagSet("throwtest");
}

// Where a mouse message happened (client pixels; screen pixels for the
// wheel and the hit test).
geom::Point<int> MessagePoint(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

// The key flags are the low word alone. Wheel messages carry their delta in the high word, which
// must not reach the flag tests.
MouseModifier MessageModifier(WPARAM wParam) { return MouseModifierFromKeyFlags(GET_KEYSTATE_WPARAM(wParam)); }

// The result a message answers with when the program's handler threw: a
// window whose Setup failed is not made.
LRESULT FailedResult(UINT message) {
  switch (message) {
    case WM_NCCREATE:
      return FALSE;
    case WM_CREATE:
      // Minus one makes the system destroy the new window and CreateWindowExW return null. Zero
      // would let the creation go on.
      return -1;
    default:
      return 0;
  }
}

}  // namespace window_detail

using namespace window_detail;

// The bits differ from the system's, so the flags cannot simply be cast: Shift gives 1, Control 2
// and the first extra button 4. Shift and Control together are 4 + 8 in the message and 1 + 2 = 3
// here. Other mouse buttons are dropped.
MouseModifier MouseModifierFromKeyFlags(WPARAM keyFlags) {
  int value = 0;
  if ((keyFlags & MK_SHIFT) != 0) {
    value |= 1;
  }
  if ((keyFlags & MK_CONTROL) != 0) {
    value |= 2;
  }
  if ((keyFlags & MK_XBUTTON1) != 0) {
    value |= 4;
  }
  return static_cast<MouseModifier>(value);
}

// Codes 0 to 7 share their numbers with ScrollCode. Whatever lies outside that range, the system's
// own end code 8 included, becomes EndScroll, so the cast cannot make a value the enumeration
// lacks.
ScrollCode ScrollCodeFrom(int code) {
  return code >= 0 && code <= 7 ? static_cast<ScrollCode>(code) : ScrollCode::EndScroll;
}

// The program's codes 1 to 9 index the table, so 6 gives HTTOPLEFT. Slot 0 is a filler that is not
// read. An empty result tells WM_NCHITTEST to let the default procedure decide.
std::optional<LRESULT> NativeHitTest(int hitTestCode) {
  static constexpr std::array<LRESULT, 10> kNative = {0,           HTCLIENT,   HTLEFT,        HTRIGHT,        HTTOP,
                                                      HTBOTTOM,    HTTOPLEFT,  HTTOPRIGHT,    HTBOTTOMLEFT,   HTBOTTOMRIGHT};
  if (hitTestCode < 1 || hitTestCode > 9) {
    return std::nullopt;
  }
  return kNative[static_cast<std::size_t>(hitTestCode)];
}

// Here lines is the system's wheel setting, with -1 for a page at a time. In that case only the
// sign of delta counts, not its size.
int WheelScrollAmount(int delta, bool horizontal, int lines, int page) {
  if (lines == -1) {
    const bool forward = delta > 0;
    // Away from the user scrolls up on the vertical wheel, right on the
    // horizontal one.
    if (horizontal) {
      return forward ? page : -page;
    }
    return forward ? -page : page;
  }
  // Each line counts as 40 for a full notch of 120. With 3 lines, a delta of 120 gives 120 * 120 /
  // 120 = 120, returned as -120 for the vertical wheel and 120 for the horizontal one. A fine
  // wheel's delta of 30 gives 30, and rounding rather than cutting keeps small fractions even in
  // both directions.
  const auto amount = static_cast<int>(std::lround(static_cast<double>(delta) * (lines * 40) / 120.0));
  return horizontal ? amount : -amount;
}

// Explicit bounds win over the shape. Without them, kind 0 is measured by its box and any other
// kind by the rectangle around its two end points.
geom::Rect<int> OverlayRepaintArea(const WindowOverlay& overlay, const geom::Rect<int>& client) {
  geom::Rect<int> shape;
  if (!IsEmpty(overlay.bounds)) {
    shape = Ordered(overlay.bounds);
  } else if (overlay.kind == 0) {
    shape = Ordered(overlay.box);
  } else {
    // Right and bottom are exclusive, so one is added to take in the end points. It also keeps a
    // level or upright line from giving an empty rectangle: (10,10) to (50,10) becomes 10, 10, 51,
    // 11.
    shape = {std::min(overlay.from.x, overlay.to.x), std::min(overlay.from.y, overlay.to.y),
             std::max(overlay.from.x, overlay.to.x) + 1, std::max(overlay.from.y, overlay.to.y) + 1};
  }
  // Two pixels on each side cover the pen's width and the box edges, which DrawOverlays draws on
  // the right and bottom coordinates themselves. The line above grows to 8, 8, 53, 13.
  const geom::Rect<int> widened{shape.left - 2, shape.top - 2, shape.right + 2, shape.bottom + 2};
  const bool overlaps = client.left < widened.right && widened.left < client.right && client.top < widened.bottom &&
                        widened.top < client.bottom;
  return overlaps ? widened : geom::Rect<int>{};
}

// The fromModule result tells the caller where to load from: the program's own resources when
// true, the system's when false. An unknown code falls back to the system arrow.
LPCSTR CursorResourceFor(int cursorCode, bool& fromModule) {
  static constexpr std::array<int, 8> kResources = {1000, 1001, 1002, 1004, 1005, 1006, 1007, 1008};
  fromModule = false;
  if (cursorCode == kCursorCross) {
    return IDC_CROSS;
  }
  // The codes from kCursorNote to kCursorText must stay consecutive and match the table entry for
  // entry. The resource numbers skip 1003, so an offset of 3 gives 1004 and plain addition would
  // not do.
  if (cursorCode >= kCursorNote && cursorCode <= kCursorText) {
    fromModule = true;
    return MAKEINTRESOURCEA(kResources[static_cast<std::size_t>(cursorCode - kCursorNote)]);
  }
  return IDC_ARROW;
}

// The handle returned still belongs to the table, so callers must not destroy it. It is null when
// the window has no accelerators.
HACCEL FindAcceleratorTable(HWND window) {
  const auto& table = AcceleratorTable();
  const auto found = table.find(window);
  return found != table.end() ? found->second : nullptr;
}

// The owner knows its peer from here on, though there is no native window before Create. Until
// then the operations that test m_window do nothing.
Win32Window::Win32Window(IWindow& owner, WindowParams params, HWND parent)
    : m_owner(&owner), m_params(std::move(params)), m_parent(parent) {
  owner.SetPeer(this);
}

// On the usual way out OnNcDestroy has already cleared both m_window and m_owner, so neither
// branch runs. They serve a peer deleted before its native window took over.
Win32Window::~Win32Window() {
  if (m_window != nullptr) {
    // Deleted while its native window lives (a failed creation after the
    // window was made): the window must not call back into a dead peer.
    ::SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    // With the user data cleared, OnNcDestroy will not run for this window, so its accelerator
    // table has to go here.
    RemoveAccelerators(m_window);
    ::DestroyWindow(m_window);
  }
  // A window that never came to be owned by its native window stays its
  // creator's, with no peer.
  if (IWindow* owner = std::exchange(m_owner, nullptr); owner != nullptr && owner->GetPeer() == this) {
    // Cleared only while the owner still points at this peer, so that a different peer set since
    // then is kept.
    owner->SetPeer(nullptr);
  }
}

// Hands back the name of a registered class, reusing the one found under the same key. New names
// are numbered from the table's size, so the first ends in 1 and the second in 2. An empty name
// means failure, which Create passes on as false.
std::string Win32Window::RegisterWindowClass(const WindowParams& params) {
  const std::string key =
      fmt::format("{}|{}|{}|{}", params.iconId, params.doubleClicks ? 1 : 0, params.backgroundColour, params.menuName);
  auto& table = ClassTable();
  if (const auto found = table.find(key); found != table.end()) {
    return found->second.className;
  }
  ClassEntry entry{fmt::format("{}{}", kClassNamePrefix, table.size() + 1), params.menuName};
  HINSTANCE module = ::GetModuleHandleA(nullptr);
  // A Unicode class: its windows get typed characters and text as UTF-16,
  // so nothing beyond the ANSI code page is lost on the way in.
  const std::wstring className = Utf8ToWide(entry.className);
  const std::wstring menuName = Utf8ToWide(entry.menuName);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = params.doubleClicks ? CS_DBLCLKS : 0;
  windowClass.lpfnWndProc = &Win32Window::StaticWindowProc;
  windowClass.hInstance = module;
  windowClass.hIcon = params.iconId != 0 ? ::LoadIconA(module, MAKEINTRESOURCEA(params.iconId)) : nullptr;
  windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  // Never deleted: the class lives as long as the process.
  windowClass.hbrBackground = params.hasBackground ? ::CreateSolidBrush(params.backgroundColour) : nullptr;
  windowClass.lpszMenuName = menuName.empty() ? nullptr : menuName.c_str();
  windowClass.lpszClassName = className.c_str();
  // A class that already exists under this name counts as success. Any other failure leaves the
  // table unchanged, so the next window with this key tries again.
  if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return {};
  }
  // Copied out before the entry is moved into the table, since a moved-from string cannot be
  // relied on.
  std::string name = entry.className;
  table.emplace(key, std::move(entry));
  return name;
}

bool Win32Window::Create() {
  const std::string className = RegisterWindowClass(m_params);
  if (className.empty()) {
    return false;
  }
  DWORD style = 0;
  // The system reads this one argument in two ways: as the control's id for a child window, and as
  // a menu otherwise, where null selects the menu of the class.
  HMENU idOrMenu = nullptr;
  if (m_parent != nullptr) {
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    style |= m_params.hasHScroll ? WS_HSCROLL : 0;
    style |= m_params.hasVScroll ? WS_VSCROLL : 0;
    style |= m_params.border ? WS_BORDER : 0;
    idOrMenu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(m_params.childId));
  } else if (m_params.frameKind == 1) {
    style = WS_OVERLAPPEDWINDOW;
  } else if (m_params.frameKind == 2) {
    style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  } else {
    style = WS_POPUP | WS_BORDER;
  }
  // A top-level window never paints under its panes: each paints itself.
  if (m_parent == nullptr) {
    style |= WS_CLIPCHILDREN;
  }
  const DWORD exStyle = m_params.topmost ? WS_EX_TOPMOST : 0;
  // Messages arrive while CreateWindowExW is still running. The flag tells OnNcDestroy that a
  // window dying now was never made, so the owner must not be deleted.
  m_creating = true;
  HWND window = ::CreateWindowExW(exStyle, Utf8ToWide(className).c_str(), Utf8ToWide(m_params.name).c_str(), style, 0,
                                  0, 0, 0, m_parent, idOrMenu, ::GetModuleHandleW(nullptr), this);
  m_creating = false;
  if (window == nullptr) {
    m_window = nullptr;
    return false;
  }
  m_window = window;
  return true;
}

// WM_NCCREATE brings the peer in its creation parameters, and later messages find it in the user
// data. Messages that come before WM_NCCREATE, or after OnNcDestroy has cleared the user data,
// find no peer and get the default treatment.
LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32Window* peer = nullptr;
  if (message == WM_NCCREATE) {
    peer = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (peer != nullptr) {
      // Stored before the first handler runs, because Setup is called inside CreateWindowExW, long
      // before Create receives the handle.
      peer->m_window = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
    }
  } else {
    peer = reinterpret_cast<Win32Window*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (peer == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  return peer->WindowProc(message, wParam, lParam);
}

// Messages nest: a handler that sends a message or destroys the window comes back in here. The
// depth counts those calls, so a peer marked dead by an inner call lives until the outermost one
// has finished with its members.
LRESULT Win32Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  ++m_depth;
  const LRESULT result =
      CallGuarded<LRESULT>(FailedResult(message), [&] { return HandleMessage(message, wParam, lParam); });
  --m_depth;
  // The result sits in a local, so nothing reads the peer once it has deleted itself.
  if (m_dead && m_depth == 0) {
    delete this;
  }
  return result;
}

LRESULT Win32Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Copied: a handler may destroy the window, which forgets the handle.
  const Message args{m_window, message, wParam, lParam};
  if (m_owner == nullptr || args.window == nullptr) {
    return args.Default();
  }
  if (IsTestThrowMessage(message)) {
    throw std::runtime_error("a window handler failed on purpose for a test");
  }
  // The range for private messages. One the owner declines goes on to the groups below and from
  // there to the default procedure.
  if (message >= WM_USER && message <= 0x7FFF) {
    if (m_owner->OnUserMessage(message, static_cast<std::uint64_t>(wParam), static_cast<std::int64_t>(lParam))) {
      return 0;
    }
    // The owner may have destroyed its window while answering, and the groups below call through
    // m_owner.
    if (m_owner == nullptr) {
      return 0;
    }
  }
  // Each group answers the messages it knows and leaves the rest alone.
  using Group = std::optional<LRESULT> (Win32Window::*)(const Message&);
  // No message id appears in two groups, so their order does not change the outcome. A result of 0
  // is an answer and ends the search, while an empty optional passes the message on.
  static constexpr std::array<Group, 4> kGroups = {&Win32Window::OnLifetimeMessage, &Win32Window::OnFrameMessage,
                                                   &Win32Window::OnCommandMessage, &Win32Window::OnMouseMessage};
  for (const Group group : kGroups) {
    if (const std::optional<LRESULT> result = (this->*group)(args)) {
      return *result;
    }
  }
  return args.Default();
}

std::optional<LRESULT> Win32Window::OnLifetimeMessage(const Message& args) {
  switch (args.id) {
    case WM_NCCREATE: {
      const LONG_PTR style = ::GetWindowLongPtrW(args.window, GWL_STYLE);
      m_scroller.Attach(args.window, (style & WS_HSCROLL) != 0, (style & WS_VSCROLL) != 0);
      return args.Default();
    }
    case WM_CREATE:
      ApplyDarkModeToWindow(args.window);
      m_created = true;
      try {
        m_owner->Setup();
      } catch (...) {
        // Creation fails; the factory hands the error to the creator, who
        // still owns the window.
        m_setupError = std::current_exception();
        return -1;
      }
      return 0;
    case WM_CLOSE:
      // Disabled, the window lies under a modal box of its own, whose
      // command is still running beneath it: closing now would destroy the
      // window under that command. The request is made again once the
      // window is enabled.
      if (::IsWindowEnabled(args.window) == FALSE) {
        m_closeWaiting = true;
        return 0;
      }
      if (m_owner->OnClose()) {
        ::DestroyWindow(args.window);
      }
      return 0;
    case WM_ENABLE:
      // The flag is read only when the window is being enabled, so a disabling message leaves a
      // waiting close in place, and taking it clears it, so one close is posted. Posting lets the
      // code that enabled the window finish first.
      if (args.wParam != FALSE && std::exchange(m_closeWaiting, false)) {
        ::PostMessageW(args.window, WM_CLOSE, 0, 0);
      }
      return 0;
    case WM_QUERYENDSESSION:
      return m_owner->OnQueryEndSession() ? TRUE : FALSE;
    case WM_ENDSESSION:
      m_owner->OnEndSession(args.wParam != FALSE);
      return 0;
    case WM_NCDESTROY:
      // The owner is gone after this call, but the peer is not: the depth count in WindowProc
      // holds it. The default procedure still gets the handle because args keeps a copy.
      OnNcDestroy();
      return args.Default();
    default:
      return std::nullopt;
  }
}

std::optional<LRESULT> Win32Window::OnFrameMessage(const Message& args) {
  switch (args.id) {
    case WM_SIZE:
      // Done before the owner is told, as the copy belongs to the old size and OnSize may destroy
      // the window.
      MarkLastPaintStale();
      m_owner->OnSize({LOWORD(args.lParam), HIWORD(args.lParam)});
      return 0;
    case WM_SETFOCUS:
      m_owner->OnSetFocus();
      return 0;
    case WM_KILLFOCUS:
      m_owner->OnKillFocus();
      return 0;
    case WM_PAINT:
      PaintWith();
      return 0;
    case WM_SETTINGCHANGE:
      OnSettingChange(args.window);
      return args.Default();
    case WM_SETCURSOR:
      // The hit code is signed, with -1 and -2 among its values, so the word goes through short to
      // keep its sign. Answering TRUE stops the system from setting the class cursor over the
      // owner's.
      if (m_owner->OnSetCursor(reinterpret_cast<void*>(args.wParam), static_cast<short>(LOWORD(args.lParam)),
                               static_cast<int>(HIWORD(args.lParam)))) {
        return TRUE;
      }
      return args.Default();
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(args.lParam));
      return 0;
    case WM_NCHITTEST:
      if (const std::optional<LRESULT> native = NativeHitTest(m_owner->HitTest(MessagePoint(args.lParam)))) {
        return *native;
      }
      return args.Default();
    case WM_NCPAINT:
      return OnNcPaint(args);
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DPICHANGED:
    case WM_STYLECHANGED:
      // These messages mean the scroll bars or border may now be drawn differently, so the kept
      // picture of them no longer fits.
      m_nonClient.Discard();
      return args.Default();
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      if (HBRUSH brush = ThemeControlColours(args.id, reinterpret_cast<HDC>(args.wParam)); brush != nullptr) {
        return reinterpret_cast<LRESULT>(brush);
      }
      return args.Default();
    default:
      return std::nullopt;
  }
}

LRESULT Win32Window::OnNcPaint(const Message& args) {
  // Only a child window's scroll bars are worth keeping: they are all its
  // non-client area holds beside the border, and they cost the most to draw.
  const bool keep = m_parent != nullptr && m_scroller.HasBars();
  // The border colour goes along with the kept picture, both when it is stored and when it is
  // asked for. Without a border it is 0.
  const std::uint32_t look =
      m_params.border ? static_cast<std::uint32_t>(RoleColour(GetThemePalette(), ThemeRole::Border)) : 0;
  if (keep && m_nonClient.Paint(args.window, args.wParam, look)) {
    return 0;
  }
  // The order matters: the default procedure draws the bars and its own border, PaintBorder covers
  // that border with the theme's colour, and only then is the finished result kept.
  const LRESULT result = args.Default();
  PaintBorder();
  if (keep && m_window != nullptr) {
    m_nonClient.Keep(args.window, args.wParam, look);
  }
  return result;
}

void Win32Window::OnSettingChange(HWND window) {
  // Dropped on any setting change, while the full repaint below happens only if the dark mode
  // check reports true.
  m_nonClient.Discard();
  if (!FollowDarkModeSettingInTree(window)) {
    return;
  }
  MarkPictureStale({});
  MarkLastPaintsStaleInTree(window);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
}

void Win32Window::OnGetMinMaxInfo(MINMAXINFO& info) {
  int width = 0;
  int height = 0;
  // Both sizes start at 0, and a size left at 0 or below keeps the system's own minimum for that
  // direction.
  m_owner->GetMinimumSize(width, height);
  if (width > 0) {
    info.ptMinTrackSize.x = width;
  }
  if (height > 0) {
    info.ptMinTrackSize.y = height;
  }
}

std::optional<LRESULT> Win32Window::OnCommandMessage(const Message& args) {
  switch (args.id) {
    case WM_COMMAND:
      // A control puts its handle in lParam, with the notification code in the high word and its
      // id in the low word. Menus and accelerators leave lParam at 0.
      if (args.lParam != 0) {
        MapControlNotification(*m_owner, reinterpret_cast<HWND>(args.lParam), HIWORD(args.wParam),
                               LOWORD(args.wParam));
      } else {
        m_owner->OnCommand(LOWORD(args.wParam));
      }
      return 0;
    case WM_TIMER:
      // This id is the peer's own, so a program timer set under the same number would not reach
      // OnTimer.
      if (args.wParam == kKeptPictureTimer) {
        FreshenPictureWhileIdle();
        return 0;
      }
      m_owner->OnTimer(static_cast<int>(args.wParam));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScrollMessage(args.id == WM_HSCROLL, ScrollCodeFrom(LOWORD(args.wParam)), HIWORD(args.wParam));
      return 0;
    case WM_INITMENUPOPUP:
      // A nonzero high word marks the window's system menu, whose commands are not the program's
      // to update.
      if (HIWORD(args.lParam) == 0 && args.wParam != 0) {
        InitMenuPopup(reinterpret_cast<HMENU>(args.wParam));
      }
      return 0;
    case WM_DROPFILES:
      m_owner->OnDropFiles(reinterpret_cast<void*>(args.wParam));
      return 0;
    default:
      return std::nullopt;
  }
}

// The scroller goes first, so the owner's handler already finds the new position. The test between
// them covers a window destroyed while scrolling.
void Win32Window::OnScrollMessage(bool horizontal, ScrollCode code, unsigned thumbPosition) {
  if (horizontal) {
    m_scroller.OnHScroll(code);
  } else {
    m_scroller.OnVScroll(code);
  }
  if (m_owner == nullptr) {
    return;
  }
  if (horizontal) {
    m_owner->OnHScroll(code, thumbPosition);
  } else {
    m_owner->OnVScroll(code, thumbPosition);
  }
}

std::optional<LRESULT> Win32Window::OnMouseMessage(const Message& args) {
  const geom::Point<int> point = MessagePoint(args.lParam);
  const MouseModifier modifier = MessageModifier(args.wParam);
  switch (args.id) {
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT track{};
      track.cbSize = sizeof(track);
      // A leave request is used up when WM_MOUSELEAVE arrives, so each move asks again. Asking
      // while one is pending does no harm.
      track.dwFlags = TME_LEAVE;
      track.hwndTrack = args.window;
      ::TrackMouseEvent(&track);
      m_owner->MouseMove(point, modifier);
      return 0;
    }
    case WM_LBUTTONDOWN:
      m_owner->MouseDown(point, modifier);
      return 0;
    case WM_LBUTTONUP:
      m_owner->MouseUp(point, modifier);
      return 0;
    case WM_LBUTTONDBLCLK:
      m_owner->MouseDoubleClick(point, modifier);
      return 0;
    case WM_RBUTTONDOWN:
      m_owner->RightMouseDown(point, modifier);
      return 0;
    case WM_RBUTTONDBLCLK:
      m_owner->RightMouseDoubleClick(point, modifier);
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      OnWheelMessage(args);
      return 0;
    case WM_MOUSELEAVE:
      m_owner->OnMouseLeave();
      return 0;
    default:
      return std::nullopt;
  }
}

void Win32Window::OnWheelMessage(const Message& args) {
  // Wheel messages carry screen pixels, unlike the button and move messages, so the point is
  // converted before the owner sees it. Coordinates can be negative on a second monitor, which the
  // signed macros preserve.
  POINT screen{GET_X_LPARAM(args.lParam), GET_Y_LPARAM(args.lParam)};
  ::ScreenToClient(args.window, &screen);
  const geom::Point<int> client{screen.x, screen.y};
  const int delta = GET_WHEEL_DELTA_WPARAM(args.wParam);
  const bool control = (GET_KEYSTATE_WPARAM(args.wParam) & MK_CONTROL) != 0;
  if (args.id == WM_MOUSEWHEEL && control) {
    // One notch of 120 magnifies by 0.25 and a notch back by -0.25. Control has this effect on the
    // vertical wheel alone.
    m_owner->MouseMagnify(client, MessageModifier(args.wParam), delta / 120.0 * 0.25);
    return;
  }
  UINT lines = 3;
  if (::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) == FALSE) {
    lines = 3;
  }
  // The system marks page scrolling with the largest unsigned value, which becomes the -1 that
  // WheelScrollAmount tests for. Both wheels use the same lines setting.
  const int systemLines = lines == WHEEL_PAGESCROLL ? -1 : static_cast<int>(lines);
  if (args.id == WM_MOUSEWHEEL) {
    m_owner->MouseWheel(client, MessageModifier(args.wParam),
                        WheelScrollAmount(delta, false, systemLines, m_scroller.GetYPage()));
  } else {
    m_owner->MouseHWheel(client, MessageModifier(args.wParam),
                         WheelScrollAmount(delta, true, systemLines, m_scroller.GetXPage()));
  }
}

// The last message the peer handles. The handle is kept in a local because the cleanup still needs
// it after m_window is cleared.
void Win32Window::OnNcDestroy() {
  HWND window = m_window;
  // From here on every message goes to the default procedure.
  ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (m_toolTip != nullptr) {
    ::DestroyWindow(m_toolTip);
    m_toolTip = nullptr;
  }
  RemoveAccelerators(window);
  m_window = nullptr;
  m_scroller.Detach();
  if (m_creating) {
    // The system gave up on the window while making it: the program window
    // stays its creator's, and the factory deletes the peer.
    m_created = false;
    return;
  }
  // Cleared before the delete, so neither a nested call nor the peer's destructor reaches an owner
  // that is being destroyed. The handle is null by now too, so operations the owner's destructor
  // calls on its peer and that test m_window do nothing.
  IWindow* owner = std::exchange(m_owner, nullptr);
  m_created = false;
  m_dead = true;
  delete owner;
}

// Also runs when the owner's painting destroys the window, so the handle is copied for EndPaint.
// The guard object calls it on each way out, exceptions included, since a paint left open would
// upset later ones.
void Win32Window::PaintWith() {
  const auto started = std::chrono::steady_clock::now();
  HWND window = m_window;
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(window, &paint);
  if (dc == nullptr) {
    return;
  }
  // Painting ends whatever the program's painting does, after its
  // renderers have finished their drawing.
  struct PaintEnd {
    HWND window;
    PAINTSTRUCT* paint;
    ~PaintEnd() { ::EndPaint(window, paint); }
  } end{window, &paint};
  const geom::Rect<int> update = FromRect(paint.rcPaint);
  // Tried in turn until one reports success: the kept picture, the copy of the last paint, then a
  // full paint by the owner.
  const bool painted = PaintFromPicture(dc, update) || PaintFromLastPaint(dc, update) || PaintDirectly(dc, update);
  // The peer object still exists here because WindowProc has not returned, but its window and
  // owner are gone.
  if (m_dead) {
    return;
  }
  if (painted) {
    QV_LOG_DEBUG("{} painted {}x{} in {:.2f} ms", m_params.name, update.right - update.left, update.bottom - update.top,
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  m_scroller.SyncScrollBars();
}

// Returns false only when no renderer could be made. The renderer is gone before the caller's
// EndPaint gives back the device context it draws on.
bool Win32Window::PaintDirectly(HDC dc, const Rect& update) {
  std::unique_ptr<graphics::IRenderer> renderer =
      MakeWindowRenderer(dc, m_params.plainPainting ? WindowSurface::PlainPaint : WindowSurface::Paint);
  if (renderer == nullptr) {
    return false;
  }
  m_owner->Paint(*renderer, update);
  // Counts as painted. The overlays are skipped, and PaintWith makes its own check before going
  // further.
  if (m_dead) {
    return true;
  }
  DrawOverlays(*renderer);
  // A renderer that gathers its drawing hands it over as it goes: the
  // paint's time counts that too.
  renderer.reset();
  return true;
}

// Runs after the owner's painting so that the overlays lie on top. Kind 0 is a box drawn as four
// lines, and any other kind is a single line from one point to the other.
void Win32Window::DrawOverlays(graphics::IRenderer& renderer) {
  for (const WindowOverlay& overlay : m_overlays) {
    graphics::Pen pen;
    pen.colour = overlay.colour;
    pen.width = 1.0f;
    pen.dashStyle = overlay.dotted ? graphics::kDashDot : graphics::kDashSolid;
    if (overlay.kind != 0) {
      renderer.Line(overlay.from, overlay.to, pen);
      continue;
    }
    const geom::Rect<int>& box = overlay.box;
    renderer.Line({box.left, box.top}, {box.right, box.top}, pen);
    renderer.Line({box.right, box.top}, {box.right, box.bottom}, pen);
    renderer.Line({box.right, box.bottom}, {box.left, box.bottom}, pen);
    renderer.Line({box.left, box.bottom}, {box.left, box.top}, pen);
  }
}

// Works in window coordinates, whose origin is the outer top left corner, so the size alone places
// the strips. Windows under 3 pixels either way are skipped, as a border on both sides would leave
// no room inside.
void Win32Window::PaintBorder() {
  if (m_parent == nullptr || !m_params.border || m_window == nullptr) {
    return;
  }
  RECT outer{};
  ::GetWindowRect(m_window, &outer);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  if (width < 3 || height < 3) {
    return;
  }
  const ReleasedDc owned(m_window, ReleasedDc::Area::WholeWindow);
  HDC dc = owned.Get();
  if (dc == nullptr) {
    return;
  }
  HBRUSH brush = ::CreateSolidBrush(RoleColour(GetThemePalette(), ThemeRole::Border));
  // Each strip is one pixel thick, with exclusive right and bottom edges: at a width of 100 the
  // right strip covers column 99.
  const std::array<RECT, 4> strips = {RECT{0, 0, width, 1}, RECT{0, height - 1, width, height}, RECT{0, 0, 1, height},
                                      RECT{width - 1, 0, width, height}};
  for (const RECT& strip : strips) {
    ::FillRect(dc, &strip, brush);
  }
  ::DeleteObject(brush);
}

void Win32Window::InitMenuPopup(HMENU menu) {
  HMENU menuBar = ::GetMenu(m_window);
  WalkMenuCommands(menu, menuBar, [this](Win32CommandEnabler& enabler, unsigned id, unsigned position) {
    // Tested for every command, because updating an earlier one may have destroyed the window.
    if (m_owner != nullptr) {
      m_owner->UpdateCommand(enabler, id, position);
    }
  });
}

void Win32Window::SetTimer(unsigned timerId, int elapseMs) {
  if (m_window != nullptr) {
    ::SetTimer(m_window, timerId, static_cast<UINT>(std::max(elapseMs, 0)), nullptr);
  }
}

// Runs to the end before returning: WM_NCDESTROY arrives inside this call and deletes the owner.
// If no message was being handled, the peer is deleted as well, so callers must not touch either
// afterwards.
void Win32Window::Destroy() {
  if (m_window != nullptr) {
    ::DestroyWindow(m_window);
  }
}

// For changes in the window's own content, so the kept picture goes stale along with the copy of
// the last paint.
void Win32Window::Invalidate(const Rect& rect) {
  if (m_window == nullptr) {
    return;
  }
  MarkPictureStale(rect);
  InvalidateOver(rect);
}

// For changes that lie over the content, such as overlays: the kept picture stays valid and the
// window is only asked to paint again.
void Win32Window::InvalidateOver(const Rect& rect) {
  if (m_window == nullptr) {
    return;
  }
  // Everything a window paints is in the copy of its last paint, so the copy
  // goes stale here too.
  MarkLastPaintStale();
  // An empty rectangle stands for the whole client area. In both cases the background is not
  // erased.
  if (IsEmpty(rect)) {
    ::InvalidateRect(m_window, nullptr, FALSE);
    return;
  }
  const RECT native{rect.left, rect.top, rect.right, rect.bottom};
  ::InvalidateRect(m_window, &native, FALSE);
}

void Win32Window::RedrawFrame() {
  if (m_window != nullptr) {
    MarkPictureStale({});
    MarkLastPaintsStaleInTree(m_window);
    ::RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE);
  }
}

void Win32Window::Update() {
  if (m_window != nullptr) {
    ::UpdateWindow(m_window);
  }
}

void Win32Window::PostMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
  if (m_window != nullptr) {
    ::PostMessageW(m_window, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
  }
}

// Unlike Destroy, this is a request: the owner's OnClose can refuse it. Being posted, it also
// waits until the running handler is done.
void Win32Window::Close() {
  if (m_window != nullptr) {
    ::PostMessageW(m_window, WM_CLOSE, 0, 0);
  }
}

void Win32Window::InvalidateOverlay(const WindowOverlay& overlay) {
  const geom::Rect<int> area = OverlayRepaintArea(overlay, GetClientRect());
  InvalidateOver(area);
}

void Win32Window::SetOverlays(const std::vector<WindowOverlay>& overlays) {
  if (&overlays == &m_overlays) {
    return;
  }
  // The old places need repainting to remove what was drawn there, the new ones to show what
  // comes. An overlay in both lists is simply invalidated twice.
  for (const WindowOverlay& overlay : m_overlays) {
    InvalidateOverlay(overlay);
  }
  for (const WindowOverlay& overlay : overlays) {
    InvalidateOverlay(overlay);
  }
  m_overlays = overlays;
}

void Win32Window::AddOverlay(const WindowOverlay& overlay) {
  // An equal overlay is already on the list, and drawing it again would add nothing.
  if (std::find(m_overlays.begin(), m_overlays.end(), overlay) != m_overlays.end()) {
    return;
  }
  InvalidateOverlay(overlay);
  m_overlays.push_back(overlay);
}

void* Win32Window::GetNativeHandle() { return m_window; }

IWindowPeer::Rect Win32Window::GetClientRect() {
  RECT client{};
  if (m_window != nullptr) {
    ::GetClientRect(m_window, &client);
  }
  return FromRect(client);
}

bool Win32Window::IsVisible() { return m_window != nullptr && ::IsWindowVisible(m_window) != FALSE; }

// Reads the window's own visible bit. IsVisible also needs every ancestor to be visible, so a
// shown pane in a hidden parent is shown but not visible.
bool Win32Window::IsShown() {
  return m_window != nullptr && (::GetWindowLongPtrW(m_window, GWL_STYLE) & WS_VISIBLE) != 0;
}

// Shows the window without activating it, so the focus stays where it is.
void Win32Window::Show() {
  if (m_window != nullptr) {
    ::ShowWindow(m_window, SW_SHOWNA);
  }
}

void Win32Window::Hide() {
  if (m_window != nullptr) {
    ::ShowWindow(m_window, SW_HIDE);
  }
}

void Win32Window::Move(const Rect& rect) {
  if (m_window != nullptr) {
    ::MoveWindow(m_window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  }
}

void Win32Window::BringToTop() {
  if (m_window != nullptr) {
    ::SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

void Win32Window::CaptureMouse() {
  if (m_window != nullptr) {
    ::SetCapture(m_window);
  }
}

void Win32Window::ReleaseMouse() { ::ReleaseCapture(); }

IWindowPeer::Point Win32Window::GetCursorScreenPos() {
  POINT position{};
  ::GetCursorPos(&position);
  return {position.x, position.y};
}

IWindowPeer::Point Win32Window::ScreenToClient(const Point& screenPoint) {
  POINT position{screenPoint.x, screenPoint.y};
  if (m_window != nullptr) {
    ::ScreenToClient(m_window, &position);
  }
  return {position.x, position.y};
}

// Gives the coordinates Move expects for a child window. Without a parent the point stays in
// screen pixels, which is what a top-level window needs.
IWindowPeer::Point Win32Window::ScreenToParentClient(const Point& screenPoint) {
  POINT position{screenPoint.x, screenPoint.y};
  if (m_parent != nullptr) {
    ::ScreenToClient(m_parent, &position);
  }
  return {position.x, position.y};
}

// A top-level window is measured against the desktop window instead.
IWindowPeer::Rect Win32Window::GetParentClientRect() {
  RECT client{};
  ::GetClientRect(m_parent != nullptr ? m_parent : ::GetDesktopWindow(), &client);
  return FromRect(client);
}

IWindowPeer::Rect Win32Window::GetWindowRect() {
  RECT outer{};
  if (m_window != nullptr) {
    ::GetWindowRect(m_window, &outer);
  }
  return FromRect(outer);
}

// The tool tip window is made at the first request and shared by the window's tips. OnNcDestroy
// destroys it.
bool Win32Window::EnsureToolTipWindow() {
  if (m_toolTip != nullptr) {
    return true;
  }
  m_toolTip = CreateToolTipWindow(m_window);
  return m_toolTip != nullptr;
}

void Win32Window::SetControlToolTip(int childControlId, int stringId) {
  HWND child = m_window != nullptr ? ::GetDlgItem(m_window, childControlId) : nullptr;
  if (child == nullptr || !EnsureToolTipWindow()) {
    return;
  }
  AddControlToolTip(m_toolTip, m_window, child, ToolTipText(stringId));
}

void Win32Window::SetAreaToolTip(int toolId, const Rect& area, int stringId) {
  if (!EnsureToolTipWindow()) {
    return;
  }
  TTTOOLINFOW tool{};
  // The size of the structure without its last field, which older versions of the common controls
  // also accept.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = m_window;
  tool.uId = static_cast<UINT_PTR>(toolId);
  // Id 0 means no text: the area's tip is removed. The window handle and tool id are enough to
  // find it.
  if (stringId == 0) {
    ::SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  // Kept in a local so that the pointer in the structure stays valid until the message has been
  // sent. A text that cannot be loaded leaves an earlier tip as it was.
  std::wstring text = ToolTipText(stringId);
  if (text.empty()) {
    return;
  }
  // Adding a tool whose id is taken adds a second one rather than failing,
  // and the first keeps its old area: the id's tool goes first.
  ::SendMessageW(m_toolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // Lets the tool tip watch the window's mouse messages itself, so none have to be relayed to it.
  tool.uFlags = TTF_SUBCLASS;
  tool.rect = {area.left, area.top, area.right, area.bottom};
  tool.lpszText = text.data();
  ::SendMessageW(m_toolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32Window::SetFocus() {
  if (m_window != nullptr) {
    ::SetFocus(m_window);
  }
}

void Win32Window::SetCursor(int cursorCode) {
  bool fromModule = false;
  LPCSTR resource = CursorResourceFor(cursorCode, fromModule);
  HCURSOR cursor = ::LoadCursorA(fromModule ? ::GetModuleHandleA(nullptr) : nullptr, resource);
  // A cursor that cannot be loaded leaves the current one, as setting null would hide the pointer.
  if (cursor != nullptr) {
    ::SetCursor(cursor);
  }
}

void Win32Window::DestroyCaret() { ::DestroyCaret(); }

void Win32Window::SetTitle(const std::string& utf8) {
  if (m_window != nullptr) {
    ::SetWindowTextW(m_window, Utf8ToWide(utf8).c_str());
  }
}

void Win32Window::Enable(bool enable) {
  if (m_window != nullptr) {
    // Marked before the call, because EnableWindow sends WM_ENABLE at once. That is also where a
    // close held back while the window was disabled is posted again.
    MarkLastPaintStale();
    ::EnableWindow(m_window, enable ? TRUE : FALSE);
  }
}

bool Win32Window::IsMinimized() { return m_window != nullptr && ::IsIconic(m_window) != FALSE; }
bool Win32Window::IsMaximized() { return m_window != nullptr && ::IsZoomed(m_window) != FALSE; }

void Win32Window::AcceptDroppedFiles(bool accept) {
  if (m_window != nullptr) {
    ::DragAcceptFiles(m_window, accept ? TRUE : FALSE);
  }
}

// With lParam at 0 the command takes the same path as a menu choice and reaches OnCommand after
// the current handler. The id travels in 16 bits.
void Win32Window::PostCommand(int commandId) {
  if (m_window != nullptr) {
    ::PostMessageW(m_window, WM_COMMAND, MAKEWPARAM(commandId, 0), 0);
  }
}

// Empties the queue and then returns without waiting. With a target, messages for windows outside
// it and its descendants are thrown away, as are those addressed to no window. Without a window,
// peer or native handle there is no target, and everything is dispatched.
void Win32Window::PumpMessagesFor(IWindow* window) {
  HWND target = nullptr;
  if (window != nullptr && window->GetPeer() != nullptr) {
    target = static_cast<HWND>(window->GetPeer()->GetNativeHandle());
  }
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    // A paint request is not taken off the queue by removing it: the window
    // keeps asking until it has painted, so throwing it away would never end.
    if (target != nullptr && message.message != WM_QUIT && message.message != WM_PAINT && message.hwnd != target &&
        (message.hwnd == nullptr || ::IsChild(target, message.hwnd) == FALSE)) {
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void Win32Window::PumpMessages() { PumpMessagesFor(nullptr); }

void Win32Window::DrawNow(const std::function<void(graphics::IRenderer&)>& draw) {
  HWND window = m_window;
  if (window == nullptr) {
    return;
  }
  // Declared before the renderer, so it is destroyed after it: the drawing is finished before the
  // device context is given back.
  const ReleasedDc owned(window);
  HDC dc = owned.Get();
  if (dc == nullptr) {
    return;
  }
  // What is drawn now is on the screen but not in the copy of the last
  // paint.
  MarkLastPaintStale();
  std::unique_ptr<graphics::IRenderer> renderer = MakeWindowRenderer(dc, WindowSurface::Immediate);
  if (renderer != nullptr) {
    draw(*renderer);
  }
}

void Win32Window::SetMenu(IMenu* menu) {
  if (m_window == nullptr) {
    return;
  }
  // A null menu, or one that is not a Win32Menu, takes the menu bar off the window.
  auto* native = dynamic_cast<Win32Menu*>(menu);
  ::SetMenu(m_window, native != nullptr ? native->GetHandle() : nullptr);
}

// The peer owns one wrapper and rebinds it at each call, so a pointer handed out earlier follows
// the current menu bar and must not outlive the peer.
IMenu* Win32Window::GetMenu() {
  HMENU bar = m_window != nullptr ? ::GetMenu(m_window) : nullptr;
  if (m_menu == nullptr) {
    m_menu = std::make_unique<Win32Menu>(bar, false);
  } else {
    m_menu->Rebind(bar);
  }
  return m_menu.get();
}

void Win32Window::LoadAccelerators(int resourceId) {
  // The old table goes first, so a resource that cannot be loaded leaves the window with no
  // accelerators.
  RemoveAccelerators(m_window);
  HACCEL table = ::LoadAcceleratorsA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resourceId));
  // The map takes ownership only when there is a window to file the table under. Otherwise the
  // table is destroyed at once, as nothing else would release it.
  if (table != nullptr && m_window != nullptr) {
    AcceleratorTable()[m_window] = table;
  } else if (table != nullptr) {
    ::DestroyAcceleratorTable(table);
  }
}

}  // namespace qv::win
