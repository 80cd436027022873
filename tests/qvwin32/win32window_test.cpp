/*
 * Sends and posts native messages to real windows and checks which calls arrive at the test window
 * behind them; value conversions are checked separately from plain tables. A message passes
 * through the window procedure to the TestWindow, which notes the call and its arguments as text
 * in a WindowLog. The log is shared with the test, so it can still be read once the window object
 * is gone. Posted messages need PumpPending before the log is checked, while sent ones have been
 * handled by the time SendMessage returns.
 */
#include "qvwin32/window/win32window.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"

namespace {

using qv::MouseModifier;
using qv::ScrollCode;
using qv::WindowOverlay;
using qv::WindowParams;
using qv::test::PumpPending;
using qv::test::TestWindow;
using qv::test::WindowLog;

// Compares the whole text, arguments included, and accepts a match anywhere in the log, so it says
// nothing about order.
bool Called(const WindowLog& log, const std::string& call) {
  return std::find(log.calls.begin(), log.calls.end(), call) != log.calls.end();
}

class Win32WindowTest : public ::testing::Test {
 protected:
  // A top-level overlapped window made through the factory; the log outlives
  // it.
  TestWindow& MakeWindow(WindowParams params = Overlapped(), geom::Rect<int> rect = {100, 50, 500, 350}) {
    // Ownership passes to the native window on creation, so the returned reference is valid only
    // until that window is destroyed.
    auto* window = new TestWindow(m_log, std::move(params));
    m_factory->CreateTopLevelWindow(*window, rect);
    // The handle is kept rather than the object, because a test may destroy the window itself and
    // leave a pointer dangling.
    m_windows.push_back(window->Handle());
    return *window;
  }

  static WindowParams Overlapped() {
    WindowParams params;
    params.name = "Peer test";
    params.frameKind = 1;
    return params;
  }

  void TearDown() override {
    for (HWND window : m_windows) {
      // Windows that a test has already destroyed are skipped.
      if (::IsWindow(window) != FALSE) {
        ::DestroyWindow(window);
      }
    }
    // Drains what the destruction left in the thread's queue, so that it can't reach the next
    // test.
    PumpPending();
  }

  std::shared_ptr<WindowLog> m_log = std::make_shared<WindowLog>();
  std::unique_ptr<qv::IWindowFactory> m_factory = qv::win::CreateWindowFactory();
  std::vector<HWND> m_windows;
  // Collects what escapes from window handlers; tests expecting no failure check that it stayed
  // empty.
  qv::test::RecordingErrorHandler m_errors;
};

TEST_F(Win32WindowTest, ATopLevelWindowHasTheRequestedClientAreaAndOuterCorner) {
  TestWindow& window = MakeWindow();
  RECT client{};
  ::GetClientRect(window.Handle(), &client);
  RECT outer{};
  ::GetWindowRect(window.Handle(), &outer);
  // The rectangle mixes two meanings: its corner (100, 50) places the outer frame, while its size,
  // 500 - 100 by 350 - 50, is that of the client area. The frame therefore extends beyond the
  // right and bottom edges given.
  EXPECT_EQ(client.right, 400);
  EXPECT_EQ(client.bottom, 300);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 50);
  EXPECT_TRUE(::IsWindowVisible(window.Handle()));
  // Setup has to come before any other call, so that a window is prepared when the first message
  // reaches it.
  EXPECT_EQ(m_log->calls.front(), "Setup");
  EXPECT_EQ(window.GetPeer()->GetClientRect(), (geom::Rect<int>{0, 0, 400, 300}));
}

TEST_F(Win32WindowTest, WindowClassesAreRegisteredOncePerKeyAndReused) {
  WindowParams first = Overlapped();
  first.backgroundColour = 0x123456;
  WindowParams sameKey = first;
  sameKey.hasBackground = true;  // not part of the key
  WindowParams other = first;
  other.doubleClicks = true;
  const std::string a = qv::win::Win32Window::RegisterWindowClass(first);
  EXPECT_EQ(a.rfind("qvWin32Window_", 0), 0u);
  EXPECT_EQ(qv::win::Win32Window::RegisterWindowClass(sameKey), a);
  const std::string b = qv::win::Win32Window::RegisterWindowClass(other);
  EXPECT_NE(b, a);
  // The prefix is 14 characters long, so the rest is the class number. The repeated key in between
  // must not have used up a number, hence exactly one more.
  EXPECT_EQ(std::stoi(b.substr(14)), std::stoi(a.substr(14)) + 1);
  TestWindow& window = MakeWindow(first);
  std::array<char, 64> name{};
  ::GetClassNameA(window.Handle(), name.data(), static_cast<int>(name.size()));
  // A window created from the same parameters uses the class registered by hand above.
  EXPECT_EQ(std::string(name.data()), a);
}

// Unicode windows: typed characters reach them as UTF-16, and their names
// and titles keep every character beyond the ANSI code page.
TEST_F(Win32WindowTest, WindowsAreUnicodeOnesAndKeepTheirNamesWhole) {
  WindowParams params = Overlapped();
  params.name = "\xD0\x9F\xD0\xBE\xD0\xB9";
  TestWindow& window = MakeWindow(params);
  // Reads through the wide function, because the ANSI one would convert the title and lose the
  // very characters under test.
  const auto title = [&window] {
    std::array<wchar_t, 64> text{};
    ::GetWindowTextW(window.Handle(), text.data(), static_cast<int>(text.size()));
    return std::wstring(text.data());
  };
  EXPECT_NE(::IsWindowUnicode(window.Handle()), FALSE);
  EXPECT_EQ(title(), L"\u041F\u043E\u0439");
  window.GetPeer()->SetTitle("\xE6\xAD\x8C \xF0\x9D\x84\x9E");
  // The clef is a surrogate pair in UTF-16, so the title setter must convert from UTF-8 without
  // splitting or dropping it.
  EXPECT_EQ(title(), L"\u6B4C \U0001D11E");
}

TEST_F(Win32WindowTest, PostedMessagesReachTheWindowCalls) {
  TestWindow& window = MakeWindow();
  HWND handle = window.Handle();
  // Wheel messages carry screen coordinates and button messages client ones. Adding the client
  // origin to the former lets both kinds expect 10 20.
  POINT origin{0, 0};
  ::ClientToScreen(handle, &origin);
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string expected;
  };
  const LPARAM at = MAKELPARAM(10, 20);
  const LPARAM screen = MAKELPARAM(origin.x + 10, origin.y + 20);
  // The third number of a mouse call is the modifier sum: Shift 1, Control 2, extra button 4, so
  // all three give 7. A vertical wheel turn changes sign, a horizontal one keeps it, and with
  // Control a notch of 120 becomes a magnification of 0.25. Scroll code 9 is outside the known
  // codes and arrives as 8.
  const Case cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at, "MouseDown 10 20 1"},
      {WM_LBUTTONUP, MK_SHIFT | MK_CONTROL, at, "MouseUp 10 20 3"},
      {WM_MOUSEMOVE, MK_XBUTTON1, at, "MouseMove 10 20 4"},
      {WM_RBUTTONDOWN, MK_RBUTTON | MK_XBUTTON1 | MK_SHIFT | MK_CONTROL, at, "RightMouseDown 10 20 7"},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), screen, "MouseWheel 10 20 0 -120"},
      {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), screen, "MouseWheel 10 20 0 120"},
      {WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), screen, "MouseHWheel 10 20 0 120"},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), screen, "MouseMagnify 10 20 2 0.25"},
      {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), screen, "MouseMagnify 10 20 2 -0.25"},
      {WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0, "OnHScroll 1 0"},
      {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 33), 0, "OnVScroll 5 33"},
      {WM_VSCROLL, MAKEWPARAM(9, 0), 0, "OnVScroll 8 0"},
      {WM_TIMER, 7, 0, "OnTimer 7"},
      {WM_COMMAND, MAKEWPARAM(24331, 0), 0, "OnCommand 24331"},
      {WM_USER + 1, 5, -6, "OnUserMessage 0x401 5 -6"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a match can't come from an earlier message.
    m_log->calls.clear();
    ::PostMessageA(handle, c.message, c.wParam, c.lParam);
    PumpPending();
    EXPECT_TRUE(Called(*m_log, c.expected)) << c.expected;
  }
  // Keys reach the program only as accelerators and menu commands.
  m_log->calls.clear();
  ::PostMessageA(handle, WM_KEYDOWN, 'A', 1);
  ::PostMessageA(handle, WM_CHAR, 'a', 1);
  PumpPending();
  // Other calls, such as a paint, may appear here; only mouse and command calls would mean that a
  // key was passed on.
  EXPECT_TRUE(std::none_of(m_log->calls.begin(), m_log->calls.end(), [](const std::string& call) {
    return call.rfind("Mouse", 0) == 0 || call.rfind("OnCommand", 0) == 0;
  }));
  ::MoveWindow(handle, 100, 50, 300, 200, TRUE);
  RECT client{};
  ::GetClientRect(handle, &client);
  // MoveWindow sets the outer size, whereas OnSize reports the client area, so the expected
  // numbers are read back from the window.
  EXPECT_TRUE(Called(*m_log, "OnSize " + std::to_string(client.right) + " " + std::to_string(client.bottom)));
}

TEST_F(Win32WindowTest, HitTestCodesBecomeNativeValuesAndOthersGetTheDefault) {
  TestWindow& window = MakeWindow();
  // The middle of the client area, where the default procedure answers HTCLIENT. A border code can
  // then only come from the window's own answer.
  POINT centre{200, 150};
  ::ClientToScreen(window.Handle(), &centre);
  const LPARAM at = MAKELPARAM(centre.x, centre.y);
  window.hitTestAnswer = 9;
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_NCHITTEST, 0, at), HTBOTTOMRIGHT);
  window.hitTestAnswer = 2;
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_NCHITTEST, 0, at), HTLEFT);
  // 0 and 12 lie just outside the two ends of the known codes, so the default answer must come
  // through.
  for (const int unknown : {0, 12}) {
    window.hitTestAnswer = unknown;
    EXPECT_EQ(::SendMessageA(window.Handle(), WM_NCHITTEST, 0, at), HTCLIENT) << unknown;
  }
  // The window is asked in screen coordinates, unlike in the mouse button calls.
  EXPECT_TRUE(Called(*m_log, "HitTest " + std::to_string(centre.x) + " " + std::to_string(centre.y)));
}

TEST_F(Win32WindowTest, ClosingAsksTheWindowAndOnlyAYesDestroysIt) {
  TestWindow& window = MakeWindow();
  HWND handle = window.Handle();
  window.closeAnswer = false;
  ::SendMessageA(handle, WM_CLOSE, 0, 0);
  // A refusal must leave both the native window and its object alive, since the second half of the
  // test goes on using them.
  EXPECT_TRUE(::IsWindow(handle));
  EXPECT_FALSE(m_log->destroyed);
  window.closeAnswer = true;
  window.GetPeer()->Close();
  // Pumping covers a close request that is posted rather than carried out at once. From here on
  // the window reference is dead, so the checks use the handle and the log.
  PumpPending();
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_TRUE(m_log->destroyed);
}

// A window under a modal box of its own is disabled while the command that
// opened the box still runs: a close request then waits for the box to go.
TEST_F(Win32WindowTest, ACloseRequestWhileTheWindowIsDisabledWaitsUntilItIsEnabled) {
  TestWindow& window = MakeWindow();
  HWND handle = window.Handle();
  ::EnableWindow(handle, FALSE);
  ::PostMessageA(handle, WM_CLOSE, 0, 0);
  PumpPending();
  EXPECT_TRUE(::IsWindow(handle));
  EXPECT_FALSE(Called(*m_log, "OnClose"));
  ::EnableWindow(handle, TRUE);
  // No second WM_CLOSE is posted: the request made while the window was disabled must have been
  // kept, and now runs.
  PumpPending();
  EXPECT_TRUE(Called(*m_log, "OnClose"));
  EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(Win32WindowTest, TheEndOfTheSessionIsAskedOfTheWindowAndAnnouncedToIt) {
  TestWindow& window = MakeWindow();
  window.endSessionAnswer = false;
  // FALSE is how a window objects to the session ending, so the handler's answer has to become the
  // message result.
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
  window.endSessionAnswer = true;
  EXPECT_EQ(::SendMessageA(window.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  ::SendMessageA(window.Handle(), WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(Called(*m_log, "OnEndSession true"));
}

TEST_F(Win32WindowTest, UnhandledPrivateMessagesGoToTheDefaultProcedure) {
  TestWindow& window = MakeWindow();
  window.handleUserMessages = false;
  // 0x7FFF is the last message of the WM_USER range. The window is asked first, and when it
  // declines, the default procedure's 0 is returned.
  EXPECT_EQ(::SendMessageA(window.Handle(), 0x7FFF, 1, 2), 0);
  EXPECT_TRUE(Called(*m_log, "OnUserMessage 0x7fff 1 2"));
  m_log->calls.clear();
  ::SendMessageA(window.Handle(), 0x8000, 1, 2);
  // 0x8000 is WM_APP, one past that range, and must not reach OnUserMessage at all.
  EXPECT_TRUE(m_log->calls.empty());
}

TEST_F(Win32WindowTest, OpeningAPopupMenuAsksForCommandItemsOnly) {
  TestWindow& window = MakeWindow();
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuA(menu, MF_SEPARATOR, 0, "");
  ::AppendMenuA(menu, MF_STRING, 1, "OK-like");
  ::AppendMenuA(menu, MF_STRING, 24331, "Command");
  ::AppendMenuA(menu, MF_STRING, SC_CLOSE, "System");  // 61536 ends the walk
  ::AppendMenuA(menu, MF_STRING, 300, "After");
  ::SendMessageA(window.Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 0));
  // Pairs of reported id and menu position. The separator at 0 is not asked about but still
  // counts, so id 1 is at position 1 and is reported as -1. The item with id 300 is an ordinary
  // command, yet it comes after the system one and is never reached.
  const std::vector<std::pair<int, int>> expected = {{-1, 1}, {24331, 2}};
  EXPECT_EQ(m_log->updatedCommands, expected);
  m_log->updatedCommands.clear();
  // The window menu asks nothing.
  ::SendMessageA(window.Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, 1));
  EXPECT_TRUE(m_log->updatedCommands.empty());
  ::DestroyMenu(menu);
}

TEST_F(Win32WindowTest, ControlNotificationsArriveByClassAndCode) {
  TestWindow& window = MakeWindow();
  // For a child window the menu argument holds the control id, which is why small numbers are cast
  // to HMENU here.
  HWND button = ::CreateWindowExA(0, "BUTTON", "b", WS_CHILD, 0, 0, 10, 10, window.Handle(),
                                  reinterpret_cast<HMENU>(41), nullptr, nullptr);
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 10, 10, window.Handle(),
                                reinterpret_cast<HMENU>(42), nullptr, nullptr);
  HWND combo = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 10, 10, window.Handle(),
                                 reinterpret_cast<HMENU>(43), nullptr, nullptr);
  // Drops whatever creating the window and its controls logged, since the whole log is compared at
  // the end.
  m_log->calls.clear();
  ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(41, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(42, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
  // A combo box's edit change is not passed on.
  ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(43, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(combo));
  // Nor is an edit's change while it holds half of a surrogate pair: the
  // second half is still to be typed.
  const wchar_t halfClef[] = {L'a', wchar_t(0xD834), L'\0'};
  HWND typing = ::CreateWindowExW(0, L"EDIT", halfClef, WS_CHILD, 0, 0, 10, 10, window.Handle(),
                                  reinterpret_cast<HMENU>(44), nullptr, nullptr);
  ::SendMessageA(window.Handle(), WM_COMMAND, MAKEWPARAM(44, EN_CHANGE), reinterpret_cast<LPARAM>(typing));
  // Comparing the complete list also proves that the combo box and the half-typed edit produced
  // nothing.
  const std::vector<std::string> expected = {"OnButtonClicked 41", "OnEditChange 42"};
  EXPECT_EQ(m_log->calls, expected);
}

TEST_F(Win32WindowTest, AnExceptionInAHandlerIsReportedAndTheWindowGoesOn) {
  TestWindow& window = MakeWindow();
  // Only mouse presses throw, so the timer message later can show that the window still works.
  window.onCall = [](const std::string& call) {
    if (call.rfind("MouseDown", 0) == 0) {
      throw std::runtime_error("the tool broke");
    }
  };
  ::PostMessageA(window.Handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1));
  PumpPending();
  // Stops the test on a mismatch, because the next line reads the first report.
  ASSERT_EQ(m_errors.reports.size(), 1u);
  EXPECT_EQ(m_errors.reports[0], "the tool broke");
  ::PostMessageA(window.Handle(), WM_TIMER, 3, 0);
  PumpPending();
  // The exception must be caught before it leaves the window procedure, otherwise this later
  // message would never be dispatched.
  EXPECT_TRUE(Called(*m_log, "OnTimer 3"));
}

TEST_F(Win32WindowTest, PaintingEndsEvenWhenThePaintThrowsAndOverlaysAreDrawnAfterIt) {
  qv::test::RecordingWindowRenderer renderer;
  TestWindow& window = MakeWindow();
  WindowOverlay line;
  line.kind = 1;
  line.from = {10, 10};
  line.to = {50, 10};
  line.colour = 0xFFFF0000;
  line.dotted = true;
  // Added before the update, so the paint below already has the overlay to draw.
  window.GetPeer()->AddOverlay(line);
  ::UpdateWindow(window.Handle());
  std::vector<qv::test::RenderCall> lines;
  std::copy_if(renderer.calls.begin(), renderer.calls.end(), std::back_inserter(lines),
               [](const qv::test::RenderCall& call) { return call.op == qv::test::RenderOp::Line; });
  // The test window's own painting may be in the record too, so only line calls are counted: one
  // overlay, one line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].pen.dashStyle, qv::graphics::kDashDot);

  // Installed after the first paint, which has to succeed for the overlay check above.
  window.onCall = [](const std::string& call) {
    if (call == "Paint") {
      throw std::runtime_error("paint failed");
    }
  };
  // An empty rectangle must still cause a paint, or the handler would never get to throw.
  window.GetPeer()->Invalidate({});
  ::UpdateWindow(window.Handle());
  EXPECT_EQ(m_errors.reports, std::vector<std::string>{"paint failed"});
  RECT pending{};
  // GetUpdateRect returns zero when nothing awaits painting. An area still pending after a failed
  // paint would bring WM_PAINT back again and again.
  EXPECT_FALSE(::GetUpdateRect(window.Handle(), &pending, FALSE)) << "painting was not ended";
}

TEST_F(Win32WindowTest, AnOverlayEqualButForItsBoundsChangesNothing) {
  TestWindow& window = MakeWindow();
  ::UpdateWindow(window.Handle());
  WindowOverlay box;
  box.box = {20, 20, 60, 40};
  window.GetPeer()->AddOverlay(box);
  RECT pending{};
  ASSERT_TRUE(::GetUpdateRect(window.Handle(), &pending, FALSE));
  // The box is repainted with a margin of 2 pixels: left 20 - 2 = 18, bottom 40 + 2 = 42.
  EXPECT_EQ(pending.left, 18);
  EXPECT_EQ(pending.bottom, 42);
  ::ValidateRect(window.Handle(), nullptr);
  WindowOverlay same = box;
  // Bounds don't count when overlays are compared, so this one is taken as already present and
  // invalidates nothing.
  same.bounds = {0, 0, 100, 100};
  window.GetPeer()->AddOverlay(same);
  EXPECT_FALSE(::GetUpdateRect(window.Handle(), &pending, FALSE));
  // Wholly outside the client area: the whole client area is repainted.
  WindowOverlay outside;
  outside.box = {1000, 1000, 1010, 1010};
  window.GetPeer()->AddOverlay(outside);
  ASSERT_TRUE(::GetUpdateRect(window.Handle(), &pending, FALSE));
  // The repaint area of an overlay outside the client comes out empty, and an empty area is
  // treated as the whole client, 0 to 400.
  EXPECT_EQ(pending.left, 0);
  EXPECT_EQ(pending.right, 400);
}

TEST_F(Win32WindowTest, NoCallReachesTheWindowDuringOrAfterItsDestruction) {
  TestWindow& window = MakeWindow();
  // Makes the object send a message to its own handle while it is being deleted; that message must
  // not come back to it as a call.
  window.sendsToItselfWhenDeleted = true;
  ::SendMessageA(window.Handle(), WM_USER + 9, 0, 0);  // lets the window note its handle
  // Destroyed from inside one of its own handlers: the peer goes after the
  // handler returns.
  window.onCall = [&window](const std::string& call) {
    if (call == "OnCommand 5") {
      window.GetPeer()->Destroy();
    }
  };
  // Copied beforehand, because the window object is gone once the message has been handled.
  HWND handle = window.Handle();
  ::SendMessageA(handle, WM_COMMAND, 5, 0);
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_TRUE(m_log->destroyed);
  // Counts calls that arrive after the object's destruction; the log outlives the object precisely
  // so that this can be seen.
  EXPECT_EQ(m_log->callsAfterDestruction, 0);
  EXPECT_TRUE(m_errors.reports.empty());
}

TEST_F(Win32WindowTest, ChildWindowsAreMadeInTheParentAndShownWithoutActivation) {
  TestWindow& parent = MakeWindow();
  auto childLog = std::make_shared<WindowLog>();
  WindowParams params;
  params.childId = 77;
  params.hasVScroll = true;
  auto* child = new TestWindow(childLog, params);
  m_factory->CreateChildWindow(*child, parent, {10, 20, 110, 70});
  ASSERT_NE(child->GetPeer(), nullptr);
  HWND handle = child->Handle();
  EXPECT_EQ(::GetParent(handle), parent.Handle());
  EXPECT_EQ(::GetDlgCtrlID(handle), 77);
  EXPECT_TRUE(::IsWindowVisible(handle));
  EXPECT_NE(::GetWindowLongPtrA(handle, GWL_STYLE) & WS_VSCROLL, 0);
  // For a child the requested rectangle is the outer one: 110 - 10 = 100 wide, including the
  // scroll bar. A top-level window would take it as the client size.
  EXPECT_EQ(child->GetPeer()->GetWindowRect().right - child->GetPeer()->GetWindowRect().left, 100);
  // A parent without a peer gets nothing.
  auto orphanLog = std::make_shared<WindowLog>();
  // Never given to the factory, so it has no peer and can't serve as a native parent.
  TestWindow peerless(orphanLog);
  auto* orphan = new TestWindow(orphanLog);
  m_factory->CreateChildWindow(*orphan, peerless, {0, 0, 10, 10});
  EXPECT_EQ(orphan->GetPeer(), nullptr);
  // The failed creation took no ownership, so the object must be deleted here.
  delete orphan;
}

TEST_F(Win32WindowTest, AWindowWhoseSetupThrowsStaysItsCreatorsAndTheChildrenItMadeGo) {
  auto childLog = std::make_shared<WindowLog>();
  // Held in a unique_ptr, unlike in the other tests, because creation fails and ownership never
  // passes to a native window.
  auto parent = std::make_unique<TestWindow>(m_log, Overlapped());
  parent->onCall = [&](const std::string& call) {
    if (call != "Setup") {
      return;
    }
    auto child = std::make_unique<TestWindow>(childLog);
    // Release follows success only. If creation failed, the unique_ptr would still have to delete
    // the child.
    if (m_factory->CreateChildWindow(*child, *parent, {0, 0, 50, 50})) {
      static_cast<void>(child.release());  // its native window's now
    }
    // Thrown once the child exists, so undoing the parent has to deal with a native child already
    // inside it.
    throw std::runtime_error("set-up failed");
  };
  std::string error;
  try {
    m_factory->CreateTopLevelWindow(*parent, {100, 50, 500, 350});
  } catch (const std::runtime_error& thrown) {
    error = thrown.what();
  }
  // The creator hears of it, not the window error handler.
  EXPECT_EQ(error, "set-up failed");
  EXPECT_TRUE(m_errors.reports.empty());
  // The peer is detached from the surviving object, so a later call can't reach a native window
  // that is gone.
  EXPECT_EQ(parent->GetPeer(), nullptr);
  EXPECT_FALSE(m_log->destroyed);
  // The child belonged to its native window and goes with the parent's, although the parent object
  // itself lives on.
  EXPECT_TRUE(childLog->destroyed);
  // Still the creator's to delete, once.
  parent.reset();
  EXPECT_TRUE(m_log->destroyed);
  // A second deletion or a late message would show up as a call after destruction.
  EXPECT_EQ(m_log->callsAfterDestruction, 0);
  EXPECT_EQ(childLog->callsAfterDestruction, 0);
}

TEST_F(Win32WindowTest, AnAreaTipSetAgainMovesTheOneTipOfItsIdAndStringZeroRemovesIt) {
  TestWindow& window = MakeWindow();
  qv::IWindowPeer& peer = *window.GetPeer();
  peer.SetAreaToolTip(7, {0, 0, 10, 10}, 30001);
  peer.SetAreaToolTip(7, {20, 0, 30, 10}, 30001);
  peer.SetAreaToolTip(8, {40, 0, 50, 10}, 30001);
  // The peer doesn't hand out its tooltip control, so it is looked up among this thread's windows
  // by owner and class name. The callback captures nothing and gets this struct through its
  // LPARAM.
  struct Search {
    HWND owner;
    HWND tip;
  } search{window.Handle(), nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND candidate, LPARAM data) -> BOOL {
        auto* found = reinterpret_cast<Search*>(data);
        std::array<char, 64> name{};
        ::GetClassNameA(candidate, name.data(), static_cast<int>(name.size()));
        if (::GetWindow(candidate, GW_OWNER) == found->owner && std::string(name.data()) == TOOLTIPS_CLASSA) {
          found->tip = candidate;
          // FALSE ends the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  ASSERT_NE(search.tip, nullptr);
  // Three calls but two ids: setting 7 again replaced its area instead of adding a tool.
  EXPECT_EQ(::SendMessageA(search.tip, TTM_GETTOOLCOUNT, 0, 0), 2);
  std::array<char, 1024> text{};
  TTTOOLINFOA tool{};
  // The V2 size leaves out the trailing reserved field, because common controls that don't know
  // this field refuse the larger structure.
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = window.Handle();
  tool.uId = 7;
  // The control copies the tip's text into this buffer, so the pointer must lead to real space
  // even though the text isn't checked.
  tool.lpszText = text.data();
  ASSERT_NE(::SendMessageA(search.tip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)), FALSE);
  // The second rectangle, 20 to 30, has replaced the first, 0 to 10.
  EXPECT_EQ(tool.rect.left, 20);
  EXPECT_EQ(tool.rect.right, 30);
  peer.SetAreaToolTip(7, {}, 0);
  // Removing 7 leaves the tip with id 8 in place.
  EXPECT_EQ(::SendMessageA(search.tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(Win32WindowTest, PumpingForOneWindowPaintsAnotherThatWaitsInsteadOfSpinning) {
  qv::test::RecordingWindowRenderer renderer;
  TestWindow& target = MakeWindow();
  auto otherLog = std::make_shared<WindowLog>();
  auto* other = new TestWindow(otherLog, Overlapped());
  m_factory->CreateTopLevelWindow(*other, {150, 100, 450, 300});
  // Created without MakeWindow, so it must be registered by hand for TearDown to destroy it.
  m_windows.push_back(other->Handle());
  // Gets the first paints and other creation messages out of the way, so the log holds only what
  // is caused below.
  PumpPending();
  otherLog->calls.clear();
  ::InvalidateRect(other->Handle(), nullptr, FALSE);
  ::PostMessageA(other->Handle(), WM_COMMAND, 6, 0);
  ::PostMessageA(target.Handle(), WM_COMMAND, 5, 0);
  target.GetPeer()->PumpMessagesFor(&target);
  EXPECT_TRUE(Called(*m_log, "OnCommand 5"));
  // The other window's input is lost, its paint is not.
  EXPECT_EQ(otherLog->calls, (std::vector<std::string>{"Paint"}));
  // Windows keeps producing WM_PAINT while an update area remains, so a pump that discarded the
  // paint would never see the queue run empty.
  EXPECT_FALSE(::GetUpdateRect(other->Handle(), nullptr, FALSE));
}

TEST(Win32WindowValuesTest, KeyFlagsScrollCodesHitTestsAndWheelAmounts) {
  EXPECT_EQ(qv::win::MouseModifierFromKeyFlags(0), MouseModifier::None);
  // Mouse button flags are ignored: the left button adds nothing to Shift.
  EXPECT_EQ(qv::win::MouseModifierFromKeyFlags(MK_SHIFT | MK_LBUTTON), MouseModifier::Shift);
  EXPECT_EQ(qv::win::MouseModifierFromKeyFlags(MK_SHIFT | MK_CONTROL), MouseModifier::ShiftControl);
  EXPECT_EQ(qv::win::MouseModifierFromKeyFlags(MK_XBUTTON1), MouseModifier::ExtraButton);
  EXPECT_EQ(qv::win::MouseModifierFromKeyFlags(MK_XBUTTON1 | MK_SHIFT | MK_CONTROL),
            MouseModifier::ExtraButtonShiftControl);
  // Codes 0 to 7 keep their number. Anything outside, on either side, becomes EndScroll, which
  // moves nothing.
  for (int code = 0; code <= 7; ++code) {
    EXPECT_EQ(static_cast<int>(qv::win::ScrollCodeFrom(code)), code);
  }
  EXPECT_EQ(qv::win::ScrollCodeFrom(8), ScrollCode::EndScroll);
  EXPECT_EQ(qv::win::ScrollCodeFrom(-1), ScrollCode::EndScroll);
  EXPECT_EQ(qv::win::NativeHitTest(9), HTBOTTOMRIGHT);
  // Code 1 is the client area, a real answer, whereas an empty optional means that the default
  // procedure decides.
  EXPECT_EQ(qv::win::NativeHitTest(1), HTCLIENT);
  EXPECT_EQ(qv::win::NativeHitTest(5), HTBOTTOM);
  EXPECT_FALSE(qv::win::NativeHitTest(0).has_value());
  EXPECT_FALSE(qv::win::NativeHitTest(12).has_value());

  struct Wheel {
    int delta;
    bool horizontal;
    int lines;
    int page;
    int amount;
  };
  // The amount is delta * lines / 3, rounded to nearest: 120 with 1 line gives 40, 1 gives 0.33
  // and so 0, and 2 gives 0.67 and so 1. Vertical amounts are then negated. Lines of -1 mean a
  // page per notch, so the page size is returned with the sign of the turn.
  const Wheel wheels[] = {
      {120, false, 3, 50, -120}, {120, true, 3, 50, 120},   {-120, false, 3, 50, 120}, {60, false, 3, 50, -60},
      {120, false, 1, 50, -40},  {120, false, -1, 50, -50}, {-120, false, -1, 50, 50}, {120, true, -1, 30, 30},
      {-120, true, -1, 30, -30}, {1, false, 1, 50, 0},      {2, false, 1, 50, -1},
  };
  for (const Wheel& w : wheels) {
    EXPECT_EQ(qv::win::WheelScrollAmount(w.delta, w.horizontal, w.lines, w.page), w.amount)
        << w.delta << " " << w.horizontal << " " << w.lines;
  }
}

TEST(Win32WindowValuesTest, OverlayRepaintAreas) {
  const geom::Rect<int> client{0, 0, 400, 300};
  WindowOverlay box;
  box.box = {60, 40, 20, 20};  // corners in either order
  // The corners are first put in order as 20, 20, 60, 40 and then widened by 2 on each side.
  EXPECT_EQ(qv::win::OverlayRepaintArea(box, client), (geom::Rect<int>{18, 18, 62, 42}));
  WindowOverlay line;
  line.kind = 1;
  line.from = {30, 10};
  line.to = {10, 20};
  // The ends span 10, 10 to 30, 20. The margin is 2 at the left and top but 3 at the right and
  // bottom, because the end point's own pixel must be covered too.
  EXPECT_EQ(qv::win::OverlayRepaintArea(line, client), (geom::Rect<int>{8, 8, 33, 23}));
  line.bounds = {5, 5, 0, 0};
  // Bounds, once set, replace the line's own points: ordered to 0, 0, 5, 5 and widened by 2. The
  // result may stick out of the client, so it isn't clipped.
  EXPECT_EQ(qv::win::OverlayRepaintArea(line, client), (geom::Rect<int>{-2, -2, 7, 7}));
  box.box = {-50, -50, -10, -10};
  // An area that misses the client entirely becomes the empty rectangle, which AddOverlay turns
  // into a full repaint.
  EXPECT_EQ(qv::win::OverlayRepaintArea(box, client), (geom::Rect<int>{}));
}

TEST(Win32WindowValuesTest, CursorCodesLoadTheProgramsCursors) {
  struct Case {
    int code;
    int resource;  // 0: a system cursor
  };
  // The resource numbers don't simply follow the codes: 4 gives 1002 but 5 gives 1004. Codes
  // outside 2 to 9 fall back to a system cursor.
  const Case cases[] = {{2, 1000}, {3, 1001}, {4, 1002}, {5, 1004}, {6, 1005},
                        {7, 1006}, {8, 1007}, {9, 1008}, {0, 0},    {1, 0},  {10, 0}, {-1, 0}};
  for (const Case& c : cases) {
    bool fromModule = false;
    LPCSTR resource = qv::win::CursorResourceFor(c.code, fromModule);
    EXPECT_EQ(fromModule, c.resource != 0) << c.code;
    if (c.resource != 0) {
      // An integer resource id travels inside the pointer value, so it is compared as a number and
      // never read as a string.
      EXPECT_EQ(reinterpret_cast<ULONG_PTR>(resource), static_cast<ULONG_PTR>(c.resource));
      // Loading from the running executable proves that the resource is linked in, not just that
      // the number is right.
      EXPECT_NE(::LoadCursorA(::GetModuleHandleA(nullptr), resource), nullptr) << c.resource;
    }
  }
  bool fromModule = true;
  EXPECT_EQ(qv::win::CursorResourceFor(10, fromModule), IDC_ARROW);
  EXPECT_EQ(qv::win::CursorResourceFor(1, fromModule), IDC_CROSS);
  EXPECT_NE(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(3006)), nullptr);
}

}  // namespace
