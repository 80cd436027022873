// Starts the program, waits until its main window is up and painted, and
// then does what it is asked: tells how long that took, saves a picture of
// the window, posts commands, closes it. The run script and the end-to-end
// tests drive the real program with it; it is not installed.
//
//   qvharness [options] -- program.exe [program arguments]
//     --png PATH        save the main window as a PNG (a Windows path)
//     --title-has TEXT  wait until the title holds TEXT as well
//     --timeout SEC     give up after SEC seconds (default 60)
//     --command ID      post the command to the window (repeatable)
//     --key NAME        press and release a key: WM_KEYDOWN and WM_KEYUP
//                       posted to the program's focus window (the page
//                       window when none has it), so they pass the
//                       program's own message loop and accelerators; NAME is
//                       left, right, up, down, prior, next, home, end,
//                       escape, return, tab, back, space, delete, a letter
//                       or a digit (repeatable)
//     --type TEXT       the characters of TEXT, each posted as WM_CHAR to the
//                       program's focus window (the page window when none
//                       has it), as typing would deliver them: one UTF-16
//                       unit a message, a character beyond the basic plane
//                       as its two halves (repeatable)
//     --click PANE:X,Y  a left click at the client point of the child window
//                       titled PANE ("PageWindow", "StatusWindow", ...): the
//                       pointer moves there, the button goes down and up; a
//                       negative X or Y counts from the right or bottom edge
//                       (repeatable)
//     --dblclick PANE:X,Y
//                       a double click at the client point of PANE, as
//                       the system reports one: button down, up, the
//                       double click, up (repeatable)
//     --move PANE:X,Y   the pointer moves to the client point of PANE, no
//                       button pressed (repeatable)
//     --click-child PANE:X,Y
//                       as --click, but on the child window of PANE under
//                       the point (a palette's button), as the user's click
//                       would land; on PANE itself where it has none
//                       (repeatable)
//     --drag PANE:X1,Y1,X2,Y2
//                       a drag with the left button in the child window
//                       titled PANE: the button goes down at the first
//                       client point, the pointer moves to the second in
//                       four steps with the button held, and the button
//                       comes up there (repeatable)
//     --throw           makes a handler of the main window throw: posts the
//                       registered message "Quillotone.ThrowForTest", which
//                       only a program started with the debug flag
//                       "throwtest" obeys, then waits as --idle does,
//                       answering the report's box when one comes
//                       (repeatable)
//     --expose          the system's repaint of the whole main window with
//                       its panes, as when a window over it goes away: it is
//                       invalidated from outside the program (repeatable)
//     --fill ID=TEXT    wait for a dialog of the program with the control
//                       ID (as --dialog-shot waits) and set that control to
//                       TEXT as the user would, before a --confirm presses
//                       its OK: a text box or the box of a drop-down is
//                       typed into (the dialog hears of the change), a
//                       drop-down list gets the entry TEXT chosen
//                       (repeatable)
//     --idle            wait until the program has handled everything the
//                       steps before gave it and painted what that changed
//                       (it answers a message posted after them from its
//                       message loop), closing any box it shows meanwhile
//                       (repeatable)
//     --pause MS        wait so long between the steps before and after it,
//                       answering any box the program shows meanwhile: for
//                       what takes time of its own (playing, recording)
//                       (repeatable)
//     --confirm         wait for a box or dialog of the program (as
//                       --dialog-shot waits) and answer it with its default
//                       button (OK); then, as --idle, answering any further
//                       box so; the run fails when none came (repeatable)
//     --box TEXT        wait for a box or dialog of the program whose texts
//                       hold TEXT (as --dialog-shot waits) and close it as
//                       --idle would; the run fails when none came
//                       (repeatable)
//     --wait-file PATH  wait until the file PATH exists: a test's word that
//                       it is done with the running program; the run fails
//                       when it never came (repeatable)
//     --shot PATH       save the main window as a PNG at this point of the
//                       steps, once the program has painted (repeatable)
//     --dialog-shot PATH
//                       wait for a dialog of the program and save it as a
//                       PNG, as it shows then; the wait ends without one
//                       when the program comes back to its message loop
//                       showing none, or after 30 seconds, and the run
//                       fails (repeatable)
//     --linger MS       wait so long after the commands, before the picture
//                       and closing (default 0)
//     --close           post WM_CLOSE and wait for the program's exit
//
//     --windows         after the steps, print the main window's panes and
//                       text boxes and which window has the focus
//     --modules         after the steps, print the DLLs the program has
//                       loaded
//
// Commands, keys, clicks, exposes and pauses run in the order given. Prints
// "window-ms N", "idle-ms N", "title T", "expose-at TIME" for each expose,
// "box-at LEFT TOP RIGHT BOTTOM" (screen pixels) and "box | TEXTS" for each
// message box it answered,
// with --windows "child PARENT/CLASS TITLE visible V text T" for each pane
// and text box, "rect PARENT/CLASS TITLE LEFT TOP RIGHT BOTTOM" for each pane
// (in its parent's client area) and "focus PARENT/CLASS TITLE", with --modules "module NAME"
// for each DLL loaded (its file name in lower case), and, with --close,
// "exit-code N". Exits 0 when everything asked was done, 1 otherwise.

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/constants.h"
#include "qvwin32/application.h"
#include "qvwin32/screen_png.h"
#include "qvwin32/textconv.h"
#include "qvwin32/window/window_helpers.h"

namespace {

struct Search {
  DWORD processId = 0;
  std::wstring titleHas;
  HWND found = nullptr;
};

std::wstring WindowTitle(HWND window) {
  std::wstring text(512, L'\0');
  const int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

BOOL CALLBACK FindMainWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !::IsWindowVisible(window) || ::GetMenu(window) == nullptr) {
    return TRUE;
  }
  const std::wstring title = WindowTitle(window);
  static const std::wstring titlePrefix = qv::Utf8ToWide(qv::kProgramTitle);
  if (title.rfind(titlePrefix, 0) != 0) {
    return TRUE;
  }
  if (!search->titleHas.empty() && title.find(search->titleHas) == std::wstring::npos) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

struct Boxes {
  DWORD processId = 0;
  std::vector<HWND> found;
};

BOOL CALLBACK FindBoxes(HWND window, LPARAM data) {
  auto* boxes = reinterpret_cast<Boxes*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  if (owner == boxes->processId && ::IsWindowVisible(window) && std::wstring(className) == L"#32770") {
    boxes->found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK AppendText(HWND child, LPARAM data) {
  // A list's rows, as the user reads them.
  wchar_t className[16] = {};
  ::GetClassNameW(child, className, 16);
  if (::_wcsicmp(className, L"ListBox") == 0) {
    const LRESULT count = ::SendMessageW(child, LB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count && row < 200; ++row) {
      const LRESULT length = ::SendMessageW(child, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0);
      if (length == LB_ERR || length > 1023) {
        continue;
      }
      wchar_t item[1024] = {};
      ::SendMessageW(child, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(item));
      *reinterpret_cast<std::wstring*>(data) += L" | " + std::wstring(item);
    }
    return TRUE;
  }
  wchar_t text[1024] = {};
  if (::GetWindowTextW(child, text, 1024) > 0) {
    std::wstring shown = text;
    // A group caption as the user reads it, without the room the program
    // gives its last letter.
    if (qv::win::IsGroupBox(child) && !shown.empty() && shown.back() == L' ') {
      shown.pop_back();
    }
    *reinterpret_cast<std::wstring*>(data) += L" | " + shown;
  }
  return TRUE;
}

std::string Narrow(const std::wstring& text);

// The texts of a box or dialog, " | " before each, as the user reads them.
std::wstring BoxTexts(HWND box) {
  std::wstring text;
  ::EnumChildWindows(box, &AppendText, reinterpret_cast<LPARAM>(&text));
  return text;
}

// Prints the box's place and texts and answers it: confirming presses its
// default button, as Enter would; otherwise a box that can be cancelled is
// closed (a question then counts as cancelled), and a report with only OK,
// which does not end on being closed, has its OK pressed.
void AnswerBox(HWND box, bool confirm) {
  RECT place{};
  ::GetWindowRect(box, &place);
  std::printf("box-at %ld %ld %ld %ld\n", place.left, place.top, place.right, place.bottom);
  std::printf("box%s\n", Narrow(BoxTexts(box)).c_str());
  std::fflush(stdout);
  HWND cancel = ::GetDlgItem(box, IDCANCEL);
  if (confirm) {
    const LRESULT defaultId = ::SendMessageW(box, DM_GETDEFID, 0, 0);
    ::PostMessageW(box, WM_COMMAND, HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK, 0);
  } else if (cancel != nullptr && ::IsWindowVisible(cancel)) {
    ::PostMessageW(box, WM_CLOSE, 0, 0);
  } else {
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
}

// Until the answered boxes have closed: one still shown would be answered
// (and reported) again.
void WaitUntilClosed(const std::vector<HWND>& answered) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (HWND box : answered) {
    while (::IsWindow(box) && ::IsWindowVisible(box) && std::chrono::steady_clock::now() < until) {
      ::Sleep(10);
    }
  }
}

// A message box of the program (a first-run question, a report) would wait
// for a person: its texts are printed and it is answered. True when there
// was one.
bool DismissBoxes(DWORD processId, bool confirm = false) {
  Boxes boxes{processId, {}};
  ::EnumWindows(&FindBoxes, reinterpret_cast<LPARAM>(&boxes));
  for (HWND box : boxes.found) {
    AnswerBox(box, confirm);
  }
  WaitUntilClosed(boxes.found);
  return !boxes.found.empty();
}

BOOL CALLBACK PrintWindowOf(HWND window, LPARAM data) {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == static_cast<DWORD>(data)) {
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    std::fprintf(stderr, "qvharness: window \"%s\" class %s visible %d menu %d\n", Narrow(WindowTitle(window)).c_str(),
                 Narrow(className).c_str(), ::IsWindowVisible(window) ? 1 : 0, ::GetMenu(window) != nullptr ? 1 : 0);
  }
  return TRUE;
}

// What the program shows, for a run that found no main window.
void ListWindows(DWORD processId) { ::EnumWindows(&PrintWindowOf, static_cast<LPARAM>(processId)); }

std::string Narrow(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<std::size_t>(size) - 1);
  return out;
}

std::wstring Quote(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// One step after the main window is up, in the order of the command line.
struct Step {
  enum class Kind {
    Command, Key, Click, ChildClick, Drag, Expose, Pause, Confirm, Shot, Throw, Fill, DoubleClick, DialogShot, Type,
    Idle, Move, Box, WaitFile
  } kind = Kind::Command;
  int value = 0;  // command id, virtual key, milliseconds or control id
  std::wstring pane;  // the pane of a click, the file of a shot, the text of a fill or of typing
  POINT point{};
  POINT to{};  // where a drag ends
};

void WaitUntilPainted(HWND main);

// Saves the main window as it shows now; false when it could not.
bool SaveWindowPng(HWND main, const std::wstring& png) {
  ::SetForegroundWindow(main);
  ::Sleep(300);
  WaitUntilPainted(main);
  RECT area{};
  ::GetWindowRect(main, &area);
  if (!qv::win::SaveScreenAreaPng(area, png)) {
    std::fprintf(stderr, "qvharness: cannot write %s\n", Narrow(png).c_str());
    return false;
  }
  return true;
}

// A key's name as the option gives it; 0 when it names none.
int VirtualKeyNamed(const std::wstring& name) {
  static const std::vector<std::pair<std::wstring, int>> kNames{
      {L"left", VK_LEFT},     {L"right", VK_RIGHT}, {L"up", VK_UP},         {L"down", VK_DOWN},
      {L"prior", VK_PRIOR},   {L"next", VK_NEXT},   {L"home", VK_HOME},     {L"end", VK_END},
      {L"escape", VK_ESCAPE}, {L"return", VK_RETURN}, {L"tab", VK_TAB},     {L"back", VK_BACK},
      {L"space", VK_SPACE},   {L"delete", VK_DELETE}};
  for (const auto& [text, key] : kNames) {
    if (name == text) {
      return key;
    }
  }
  if (name.size() == 1 && ((name[0] >= L'0' && name[0] <= L'9') || (name[0] >= L'a' && name[0] <= L'z'))) {
    return static_cast<int>(::towupper(name[0]));
  }
  return 0;
}

// "PANE:X,Y"; false when the text is not of that form.
bool ParseClick(const std::wstring& text, Step& step) {
  const std::size_t colon = text.rfind(L':');
  const std::size_t comma = text.rfind(L',');
  if (colon == std::wstring::npos || colon == 0 || comma == std::wstring::npos || comma < colon) {
    return false;
  }
  wchar_t* end = nullptr;
  const std::wstring x = text.substr(colon + 1, comma - colon - 1);
  const std::wstring y = text.substr(comma + 1);
  step.point.x = static_cast<LONG>(std::wcstol(x.c_str(), &end, 10));
  if (x.empty() || *end != L'\0') {
    return false;
  }
  step.point.y = static_cast<LONG>(std::wcstol(y.c_str(), &end, 10));
  if (y.empty() || *end != L'\0') {
    return false;
  }
  step.pane = text.substr(0, colon);
  step.kind = Step::Kind::Click;
  return true;
}

// "PANE:X1,Y1,X2,Y2"; false when the text is not of that form.
bool ParseDrag(const std::wstring& text, Step& step) {
  const std::size_t colon = text.rfind(L':');
  if (colon == std::wstring::npos || colon == 0) {
    return false;
  }
  LONG values[4] = {};
  std::size_t at = colon + 1;
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = i < 3 ? text.find(L',', at) : text.size();
    if (comma == std::wstring::npos || comma == at) {
      return false;
    }
    const std::wstring number = text.substr(at, comma - at);
    wchar_t* end = nullptr;
    values[i] = static_cast<LONG>(std::wcstol(number.c_str(), &end, 10));
    if (*end != L'\0') {
      return false;
    }
    at = comma + 1;
  }
  step.pane = text.substr(0, colon);
  step.point = {values[0], values[1]};
  step.to = {values[2], values[3]};
  step.kind = Step::Kind::Drag;
  return true;
}

struct ChildSearch {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK FindChildTitled(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ChildSearch*>(data);
  if (WindowTitle(child) == search->title) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

// The main window's descendant with that title, or null.
HWND ChildTitled(HWND main, const std::wstring& title) {
  ChildSearch search{title, nullptr};
  ::EnumChildWindows(main, &FindChildTitled, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The window of the program that has the keyboard focus, or null.
HWND FocusWindow(HWND main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  const DWORD thread = ::GetWindowThreadProcessId(main, nullptr);
  return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// "PARENT/CLASS TITLE" of a window.
std::string Describe(HWND window) {
  wchar_t className[64] = {};
  ::GetClassNameW(window, className, 64);
  const HWND parent = ::GetParent(window);
  return Narrow(parent != nullptr ? WindowTitle(parent) : std::wstring()) + "/" + Narrow(className) + " " +
         Narrow(WindowTitle(window));
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  wchar_t className[64] = {};
  ::GetClassNameW(child, className, 64);
  // The panes have titles; of the untitled ones only text boxes tell
  // anything (the buttons are pictures).
  if (WindowTitle(child).empty() && ::_wcsicmp(className, L"Edit") != 0) {
    return TRUE;
  }
  // The text is asked for by message, so an edit control answers with what
  // was typed into it.
  wchar_t text[512] = {};
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(child, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &length);
  std::printf("child %s visible %d text %s\n", Describe(child).c_str(), ::IsWindowVisible(child) ? 1 : 0,
              Narrow(text).c_str());
  // Where a pane lies in its parent's client area.
  if (!WindowTitle(child).empty()) {
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(child), reinterpret_cast<POINT*>(&place), 2);
    std::printf("rect %s %ld %ld %ld %ld\n", Describe(child).c_str(), place.left, place.top, place.right,
                place.bottom);
  }
  return TRUE;
}

// "module NAME" for each module loaded in the process, the executable's
// own included; nothing when they cannot be listed.
void PrintModules(HANDLE process) {
  std::vector<HMODULE> modules(512);
  DWORD needed = 0;
  if (!::EnumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed)) {
    std::fprintf(stderr, "qvharness: the program's modules cannot be listed (error %lu)\n", ::GetLastError());
    return;
  }
  modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
  for (const HMODULE module : modules) {
    std::wstring name(MAX_PATH, L'\0');
    const DWORD length = ::GetModuleBaseNameW(process, module, name.data(), static_cast<DWORD>(name.size()));
    name.resize(length);
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
    std::printf("module %s\n", Narrow(name).c_str());
  }
}

void PrintWindows(HWND main) {
  ::EnumChildWindows(main, &PrintChild, 0);
  const HWND focus = FocusWindow(main);
  std::printf("focus %s\n", focus != nullptr ? Describe(focus).c_str() : "none");
  std::fflush(stdout);
}

BOOL CALLBACK FindPendingPaint(HWND child, LPARAM data) {
  if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(data) = true;
    return FALSE;
  }
  return TRUE;
}

// Waits (at most a few seconds) until the program has handled what was
// queued and no window of it waits to be painted: bringing the window to the
// front repaints all of it, and a picture taken meanwhile shows panes that
// are still blank.
void WaitUntilPainted(HWND main) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  int quiet = 0;
  while (quiet < 2 && std::chrono::steady_clock::now() < until) {
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &ignored);
    bool pending = ::GetUpdateRect(main, nullptr, FALSE) != FALSE;
    if (!pending) {
      ::EnumChildWindows(main, &FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
    }
    quiet = pending ? 0 : quiet + 1;
    ::Sleep(100);
  }
}

// The idle ping (application.h): the program's own message loop answers it
// once everything posted before it is handled; a nested loop (a dialog's)
// drops it, so a wait posts it again. Each wait has numbers of its own,
// rising, and the answer is the last number the loop handled.
WPARAM NextPing() {
  static WPARAM sequence = 0;
  return ++sequence;
}

void PostPing(HWND main, WPARAM number) {
  static const UINT ping = ::RegisterWindowMessageA(qv::kIdlePingMessageName);
  ::PostMessageW(main, ping, number, 0);
}

// True once the loop answered the ping `number` or a later one.
bool PingAnswered(HWND main, WPARAM number) {
  return reinterpret_cast<WPARAM>(::GetPropA(main, qv::kIdlePongPropertyName)) >= number;
}

// What waiting for the program does with a box or dialog it shows meanwhile:
// leaves it for the next step (and ends the wait: the program then waits for
// the user), closes it, or answers it with its default button.
enum class BoxAnswer { Leave, Close, Confirm };

// Waits until the program has handled every message posted to it before this
// call and painted what they changed: the program's message loop answers a
// posted ping (application.h) only once the messages before it are done. A
// nested loop (a dialog's, a progress window's) passes the ping on unanswered,
// so it is posted again while the wait lasts. Paints come after the posted
// messages, so after each answer it waits until no window waits to be
// painted; twice, so that what those messages and paints posted or
// invalidated in turn is done too (a ping posted after a paint began is
// answered after it ended). False when the program's window went away or it
// did not answer in time.
bool WaitUntilIdle(HWND main, BoxAnswer boxes, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(main, &processId);
  const auto until = std::chrono::steady_clock::now() + limit;
  for (int round = 0; round < 2; ++round) {
    const WPARAM mine = NextPing();
    auto posted = std::chrono::steady_clock::time_point{};
    while (!PingAnswered(main, mine)) {
      const auto now = std::chrono::steady_clock::now();
      if (::IsWindow(main) == FALSE || now > until) {
        std::fprintf(stderr, "qvharness: the program did not come back to its message loop\n");
        return false;
      }
      if (boxes == BoxAnswer::Leave) {
        Boxes shown{processId, {}};
        ::EnumWindows(&FindBoxes, reinterpret_cast<LPARAM>(&shown));
        if (!shown.found.empty()) {
          return true;
        }
      } else {
        DismissBoxes(processId, boxes == BoxAnswer::Confirm);
      }
      if (now - posted > std::chrono::milliseconds(250)) {
        PostPing(main, mine);
        posted = now;
      }
      ::Sleep(5);
    }
    bool pending = true;
    while (pending && std::chrono::steady_clock::now() < until) {
      pending = ::GetUpdateRect(main, nullptr, FALSE) != FALSE;
      if (!pending) {
        ::EnumChildWindows(main, &FindPendingPaint, reinterpret_cast<LPARAM>(&pending));
      }
      if (pending) {
        ::Sleep(10);
      }
    }
  }
  return true;
}

// A visible box or dialog of the program that `wanted` accepts. Opening one
// can take the program seconds (a long list filled, a slow heap-checked run,
// a loaded machine), so no fixed time is given for it: the wait ends without
// one once the program has answered the idle ping twice, which it cannot
// while a modal dialog runs (the second ping comes after anything the
// handling of the steps before posted), or after 30 seconds. Null when none
// came.
template <typename Accept>
HWND WaitForBox(HWND main, Accept wanted) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(main, &processId);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  WPARAM awaited = 0;
  int answered = 0;
  auto posted = std::chrono::steady_clock::time_point{};
  for (;;) {
    // Answered before the look: a dialog shown by then is found.
    if (awaited != 0 && PingAnswered(main, awaited)) {
      ++answered;
      awaited = 0;
    }
    Boxes boxes{processId, {}};
    ::EnumWindows(&FindBoxes, reinterpret_cast<LPARAM>(&boxes));
    for (HWND box : boxes.found) {
      if (wanted(box)) {
        return box;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (answered == 2 || now > until || ::IsWindow(main) == FALSE) {
      return nullptr;
    }
    if (awaited == 0) {
      awaited = NextPing();
      posted = {};
    }
    if (now - posted > std::chrono::milliseconds(250)) {
      PostPing(main, awaited);
      posted = now;
    }
    ::Sleep(20);
  }
}

// A visible dialog of the program that has the control `id` (any dialog
// when `id` is 0), waited for as WaitForBox waits; null when none came.
HWND WaitForDialog(HWND main, int id) {
  return WaitForBox(main, [id](HWND box) { return id == 0 || ::GetDlgItem(box, id) != nullptr; });
}

// Sets a dialog's control as the user would. Typed text reaches a text box
// directly; a drop-down has the entry chosen from its list and the dialog
// told, as a click in its list would; text that no entry holds is typed
// into the drop-down's edit control, which tells the drop-down and the
// dialog of the change. False when a list without an edit control lacks it.
bool FillControl(HWND control, const std::wstring& text) {
  wchar_t className[32] = {};
  ::GetClassNameW(control, className, 32);
  if (::_wcsicmp(className, L"ComboBox") != 0) {
    ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
  }
  const LRESULT index = ::SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(text.c_str()));
  if (index != CB_ERR) {
    ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(control), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(control));
    return true;
  }
  // The edit control is found among the drop-down's children, never through
  // GetComboBoxInfo: under Wine that has the program's window procedure
  // write its answer at this process's address, inside the program, where
  // it corrupted the program's stack.
  if (const HWND edit = ::FindWindowExW(control, nullptr, L"Edit", nullptr); edit != nullptr) {
    ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return true;
  }
  return false;
}

// The process id of the program that owns the main window.
DWORD ProcessOf(HWND main) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(main, &processId);
  return processId;
}

bool RunThrow(HWND main) {
  static const UINT message = ::RegisterWindowMessageW(L"Quillotone.ThrowForTest");
  ::PostMessageW(main, message, 0, 0);
  // The report's box runs a loop of its own, which leaves the idle ping
  // unanswered until the box is closed.
  return WaitUntilIdle(main, BoxAnswer::Close);
}

bool RunFill(HWND main, const Step& step) {
  const HWND box = WaitForDialog(main, step.value);
  if (box == nullptr) {
    std::fprintf(stderr, "qvharness: no box or dialog came with the control %d\n", step.value);
    return false;
  }
  if (!FillControl(::GetDlgItem(box, step.value), step.pane)) {
    std::fprintf(stderr, "qvharness: the list %d has no entry %s\n", step.value, Narrow(step.pane).c_str());
    return false;
  }
  return true;
}

bool RunDialogShot(HWND main, const Step& step) {
  const HWND box = WaitForDialog(main, 0);
  if (box == nullptr) {
    std::fprintf(stderr, "qvharness: no box or dialog came to save\n");
    return false;
  }
  // The dialog paints itself on the program's thread: once a message
  // sent to it comes back, what it was asked to paint is painted.
  ::Sleep(300);
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &ignored);
  ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::Sleep(200);
  RECT area{};
  ::GetWindowRect(box, &area);
  if (!qv::win::SaveScreenAreaPng(area, step.pane)) {
    std::fprintf(stderr, "qvharness: cannot write %s\n", Narrow(step.pane).c_str());
    return false;
  }
  return true;
}

// As WaitUntilIdle, printing how long the program took to come back:
// "busy-ms N", a timing the benchmarks read.
bool TimedWaitUntilIdle(HWND main, BoxAnswer boxes) {
  const auto start = std::chrono::steady_clock::now();
  const bool idle = WaitUntilIdle(main, boxes);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  std::printf("busy-ms %lld\n", static_cast<long long>(took.count()));
  std::fflush(stdout);
  return idle;
}

bool RunPause(HWND main, const Step& step) {
  // A box shown meanwhile is answered, so the next step (a close above
  // all) does not reach the program while the box waits.
  const DWORD processId = ProcessOf(main);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(step.value);
  while (std::chrono::steady_clock::now() < until) {
    if (DismissBoxes(processId)) {
      ::Sleep(300);  // until the answered box has closed
    }
    ::Sleep(20);
  }
  return true;
}

bool RunConfirm(HWND main) {
  if (WaitForDialog(main, 0) == nullptr) {
    std::fprintf(stderr, "qvharness: no box or dialog came to confirm\n");
    return false;
  }
  DismissBoxes(ProcessOf(main), true);
  // What the box was for is done once the program is back in its loop.
  return TimedWaitUntilIdle(main, BoxAnswer::Confirm);
}

bool RunBox(HWND main, const Step& step) {
  const HWND box = WaitForBox(main, [&step](HWND shown) { return BoxTexts(shown).find(step.pane) != std::wstring::npos; });
  if (box == nullptr) {
    std::fprintf(stderr, "qvharness: no box or dialog came that says %s\n", Narrow(step.pane).c_str());
    return false;
  }
  AnswerBox(box, false);
  WaitUntilClosed({box});
  return true;
}

bool RunWaitFile(HWND main, const Step& step) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (::GetFileAttributesW(step.pane.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (::IsWindow(main) == FALSE || std::chrono::steady_clock::now() > until) {
      std::fprintf(stderr, "qvharness: %s never came\n", Narrow(step.pane).c_str());
      return false;
    }
    DismissBoxes(ProcessOf(main));
    ::Sleep(20);
  }
  return true;
}

bool RunExpose(HWND main) {
  // The local time, as the program's log writes it, so that a log's
  // paints can be matched to the expose that asked for them.
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  std::printf("expose-at %04u-%02u-%02u %02u:%02u:%02u.%03u\n", now.wYear, now.wMonth, now.wDay, now.wHour,
              now.wMinute, now.wSecond, now.wMilliseconds);
  std::fflush(stdout);
  ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitUntilPainted(main);
  return true;
}

// Where typing and keys go: the window with the focus, else the page
// window, else the main window.
HWND KeyboardTarget(HWND main) {
  HWND target = FocusWindow(main);
  if (target == nullptr) {
    target = ChildTitled(main, L"PageWindow");
  }
  if (target == nullptr) {
    target = main;
  }
  return target;
}

bool RunType(HWND main, const Step& step) {
  const HWND target = KeyboardTarget(main);
  // One UTF-16 unit at a time, as the keyboard delivers them (a character
  // beyond the basic plane as its two halves), so that the program sees the
  // text grow.
  for (const wchar_t c : step.pane) {
    ::PostMessageW(target, WM_CHAR, static_cast<WPARAM>(c), 1);
    if (!WaitUntilIdle(main, BoxAnswer::Leave)) {
      return false;
    }
  }
  return true;
}

bool RunKey(HWND main, const Step& step) {
  const HWND target = KeyboardTarget(main);
  Boxes shown{ProcessOf(main), {}};
  ::EnumWindows(&FindBoxes, reinterpret_cast<LPARAM>(&shown));
  const UINT scan = ::MapVirtualKeyW(static_cast<UINT>(step.value), MAPVK_VK_TO_VSC);
  const LPARAM down = 1 | static_cast<LPARAM>(scan << 16);
  const LPARAM up = down | (LPARAM{1} << 30) | (LPARAM{1} << 31);
  ::PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(step.value), down);
  ::PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(step.value), up);
  // The key may move the focus (into a text box, back to the page): the
  // next key goes where this one left it. While a dialog is up the program
  // answers no idle ping, so a Tab there is waited for by the focus leaving
  // the control it was sent to; otherwise the next key would be sent to
  // that control before the dialog moved the focus on.
  if (!shown.found.empty() && step.value == VK_TAB) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (FocusWindow(main) == target && ::IsWindow(target) && std::chrono::steady_clock::now() < until) {
      ::Sleep(10);
    }
    return true;
  }
  return WaitUntilIdle(main, BoxAnswer::Leave);
}

// The pane a click or drag names; null (after saying so) when there is none.
HWND PaneOfStep(HWND main, const Step& step) {
  const HWND pane = ChildTitled(main, step.pane);
  if (pane == nullptr) {
    std::fprintf(stderr, "qvharness: no window titled %s\n", Narrow(step.pane).c_str());
  }
  return pane;
}

bool RunClick(HWND main, const Step& step) {
  const HWND pane = PaneOfStep(main, step);
  if (pane == nullptr) {
    return false;
  }
  RECT client{};
  ::GetClientRect(pane, &client);
  const LONG x = step.point.x < 0 ? client.right + step.point.x : step.point.x;
  const LONG y = step.point.y < 0 ? client.bottom + step.point.y : step.point.y;
  HWND target = pane;
  POINT point{x, y};
  if (step.kind == Step::Kind::ChildClick) {
    if (const HWND child = ::ChildWindowFromPointEx(pane, point, CWP_SKIPINVISIBLE); child != nullptr) {
      ::MapWindowPoints(pane, child, &point, 1);
      target = child;
    }
  }
  const LPARAM at = MAKELPARAM(point.x, point.y);
  ::PostMessageW(target, WM_MOUSEMOVE, 0, at);
  if (step.kind == Step::Kind::Move) {
    return WaitUntilIdle(main, BoxAnswer::Leave);
  }
  ::PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(target, WM_LBUTTONUP, 0, at);
  if (step.kind == Step::Kind::DoubleClick) {
    ::PostMessageW(target, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::PostMessageW(target, WM_LBUTTONUP, 0, at);
  }
  return WaitUntilIdle(main, BoxAnswer::Leave);
}

bool RunDrag(HWND main, const Step& step) {
  const HWND pane = PaneOfStep(main, step);
  if (pane == nullptr) {
    return false;
  }
  constexpr int kDragSteps = 4;
  ::PostMessageW(pane, WM_MOUSEMOVE, 0, MAKELPARAM(step.point.x, step.point.y));
  ::PostMessageW(pane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(step.point.x, step.point.y));
  for (int i = 1; i <= kDragSteps; ++i) {
    const LONG x = step.point.x + (step.to.x - step.point.x) * i / kDragSteps;
    const LONG y = step.point.y + (step.to.y - step.point.y) * i / kDragSteps;
    ::PostMessageW(pane, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    ::Sleep(50);
  }
  ::PostMessageW(pane, WM_LBUTTONUP, 0, MAKELPARAM(step.to.x, step.to.y));
  return WaitUntilIdle(main, BoxAnswer::Leave);
}

// Runs one step; false when it could not (an unknown pane).
bool RunStep(HWND main, const Step& step) {
  switch (step.kind) {
    case Step::Kind::Throw:
      return RunThrow(main);
    case Step::Kind::Command:
      ::PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(step.value), 0);
      return true;
    case Step::Kind::Fill:
      return RunFill(main, step);
    case Step::Kind::Shot:
      return SaveWindowPng(main, step.pane);
    case Step::Kind::DialogShot:
      return RunDialogShot(main, step);
    case Step::Kind::Pause:
      return RunPause(main, step);
    case Step::Kind::Confirm:
      return RunConfirm(main);
    case Step::Kind::Box:
      return RunBox(main, step);
    case Step::Kind::WaitFile:
      return RunWaitFile(main, step);
    case Step::Kind::Idle:
      return TimedWaitUntilIdle(main, BoxAnswer::Close);
    case Step::Kind::Expose:
      return RunExpose(main);
    case Step::Kind::Type:
      return RunType(main, step);
    case Step::Kind::Key:
      return RunKey(main, step);
    case Step::Kind::Click:
    case Step::Kind::ChildClick:
    case Step::Kind::DoubleClick:
    case Step::Kind::Move:
      return RunClick(main, step);
    case Step::Kind::Drag:
      return RunDrag(main, step);
  }
  return false;
}

// What the command line asks for.
struct Options {
  std::wstring png;
  std::wstring titleHas;
  double timeoutSeconds = 60;
  std::vector<Step> steps;
  bool close = false;
  bool printWindows = false;
  bool printModules = false;
  DWORD lingerMs = 0;
  // The program and its arguments, quoted for CreateProcess.
  std::wstring commandLine;
};

enum class StepOption { Added, Unknown, Wrong };

// The step an option with a value asks for, added to the steps; Unknown
// when the option is none of the steps', Wrong (after saying why) when the
// value is not of the step's form.
StepOption AddStepWithValue(const std::wstring& arg, const std::wstring& value, std::vector<Step>& steps) {
  if (arg == L"--command") {
    steps.push_back({Step::Kind::Command, _wtoi(value.c_str()), {}, {}});
  } else if (arg == L"--key") {
    const int key = VirtualKeyNamed(value);
    if (key == 0) {
      std::fprintf(stderr, "qvharness: unknown key %s\n", Narrow(value).c_str());
      return StepOption::Wrong;
    }
    steps.push_back({Step::Kind::Key, key, {}, {}});
  } else if (arg == L"--click" || arg == L"--click-child" || arg == L"--dblclick" || arg == L"--move") {
    Step step;
    if (!ParseClick(value, step)) {
      std::fprintf(stderr, "qvharness: a click is PANE:X,Y, not %s\n", Narrow(value).c_str());
      return StepOption::Wrong;
    }
    if (arg == L"--click-child") {
      step.kind = Step::Kind::ChildClick;
    } else if (arg == L"--dblclick") {
      step.kind = Step::Kind::DoubleClick;
    } else if (arg == L"--move") {
      step.kind = Step::Kind::Move;
    }
    steps.push_back(step);
  } else if (arg == L"--drag") {
    Step step;
    if (!ParseDrag(value, step)) {
      std::fprintf(stderr, "qvharness: a drag is PANE:X1,Y1,X2,Y2, not %s\n", Narrow(value).c_str());
      return StepOption::Wrong;
    }
    steps.push_back(step);
  } else if (arg == L"--fill") {
    const std::size_t equals = value.find(L'=');
    if (equals == std::wstring::npos || _wtoi(value.substr(0, equals).c_str()) == 0) {
      std::fprintf(stderr, "qvharness: a fill is ID=TEXT, not %s\n", Narrow(value).c_str());
      return StepOption::Wrong;
    }
    steps.push_back({Step::Kind::Fill, _wtoi(value.substr(0, equals).c_str()), value.substr(equals + 1), {}});
  } else if (arg == L"--type") {
    steps.push_back({Step::Kind::Type, 0, value, {}});
  } else if (arg == L"--pause") {
    steps.push_back({Step::Kind::Pause, _wtoi(value.c_str()), {}, {}});
  } else if (arg == L"--wait-file") {
    steps.push_back({Step::Kind::WaitFile, 0, value, {}});
  } else if (arg == L"--box") {
    steps.push_back({Step::Kind::Box, 0, value, {}});
  } else if (arg == L"--shot") {
    steps.push_back({Step::Kind::Shot, 0, value, {}});
  } else if (arg == L"--dialog-shot") {
    steps.push_back({Step::Kind::DialogShot, 0, value, {}});
  } else {
    return StepOption::Unknown;
  }
  return StepOption::Added;
}

// An option of the harness's own, at argv[i]; i moves past its value. False
// (after saying why) when it is unknown or wrong.
bool ParseOption(int argc, wchar_t** argv, int& i, Options& options) {
  const std::wstring arg = argv[i];
  if (arg == L"--close") {
    options.close = true;
  } else if (arg == L"--throw") {
    options.steps.push_back({Step::Kind::Throw, 0, {}, {}});
  } else if (arg == L"--expose") {
    options.steps.push_back({Step::Kind::Expose, 0, {}, {}});
  } else if (arg == L"--idle") {
    options.steps.push_back({Step::Kind::Idle, 0, {}, {}});
  } else if (arg == L"--confirm") {
    // It once took a time to wait: a number after it is a test written for
    // that, which would now pass or fail by the clock.
    if (i + 1 < argc && std::iswdigit(argv[i + 1][0])) {
      std::fprintf(stderr, "qvharness: --confirm takes no time: it waits for the box itself\n");
      return false;
    }
    options.steps.push_back({Step::Kind::Confirm, 0, {}, {}});
  } else if (arg == L"--windows") {
    options.printWindows = true;
  } else if (arg == L"--modules") {
    options.printModules = true;
  } else if (i + 1 < argc && arg == L"--png") {
    options.png = argv[++i];
  } else if (i + 1 < argc && arg == L"--title-has") {
    options.titleHas = argv[++i];
  } else if (i + 1 < argc && arg == L"--timeout") {
    options.timeoutSeconds = _wtof(argv[++i]);
  } else if (i + 1 < argc && arg == L"--linger") {
    options.lingerMs = static_cast<DWORD>(_wtoi(argv[++i]));
  } else {
    const StepOption step = i + 1 < argc ? AddStepWithValue(arg, argv[i + 1], options.steps) : StepOption::Unknown;
    if (step == StepOption::Unknown) {
      std::fprintf(stderr, "qvharness: unknown option %s\n", Narrow(arg).c_str());
    }
    if (step != StepOption::Added) {
      return false;
    }
    ++i;
  }
  return true;
}

// The options, then after "--" the program and its arguments; false (after
// saying why) when they are wrong or no program is given.
bool ParseCommandLine(int argc, wchar_t** argv, Options& options) {
  int i = 1;
  for (; i < argc; ++i) {
    if (std::wstring(argv[i]) == L"--") {
      ++i;
      break;
    }
    if (!ParseOption(argc, argv, i, options)) {
      return false;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "qvharness: no program given\n");
    return false;
  }
  for (int a = i; a < argc; ++a) {
    options.commandLine += (a > i ? L" " : L"") + Quote(argv[a]);
  }
  return true;
}

using Clock = std::chrono::steady_clock;

// Waits for the program's main window, answering the boxes it shows
// meanwhile; null when the program ended or the time ran out first.
HWND WaitForMainWindow(const PROCESS_INFORMATION& process, Search& search, Clock::time_point start,
                       std::chrono::milliseconds timeout) {
  search.processId = process.dwProcessId;
  while (search.found == nullptr) {
    ::EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      break;
    }
    DismissBoxes(process.dwProcessId);
    if (::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 || Clock::now() - start > timeout) {
      break;
    }
    ::Sleep(5);
  }
  return search.found;
}

// Once the main window is up: the times and title, the steps, the printed
// windows and the picture. False when anything asked failed.
bool DriveMainWindow(HWND main, const PROCESS_INFORMATION& process, const Options& options, Clock::time_point start,
                     std::chrono::milliseconds timeout) {
  const auto elapsedMs = [&start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  bool ok = true;
  std::printf("window-ms %lld\n", static_cast<long long>(elapsedMs()));
  // Idle: the program has handled everything queued, its first paint
  // included.
  ::WaitForInputIdle(process.hProcess, static_cast<DWORD>(timeout.count()));
  ::UpdateWindow(main);
  std::printf("idle-ms %lld\n", static_cast<long long>(elapsedMs()));
  std::printf("title %s\n", Narrow(WindowTitle(main)).c_str());
  std::fflush(stdout);
  // The steps first, so the picture shows what they did.
  for (const Step& step : options.steps) {
    if (!RunStep(main, step)) {
      ok = false;
    }
  }
  ::Sleep(options.lingerMs);
  if (options.printWindows) {
    PrintWindows(main);
  }
  if (options.printModules) {
    PrintModules(process.hProcess);
  }
  if (!options.png.empty() && !SaveWindowPng(main, options.png)) {
    ok = false;
  }
  return ok;
}

// Posts WM_CLOSE (when there is a main window) and waits for the program's
// end, stopping it when it does not end; prints its exit code. False when
// it had to be stopped.
bool CloseProgram(HWND main, const PROCESS_INFORMATION& process, Clock::time_point start,
                  std::chrono::milliseconds timeout) {
  if (main != nullptr) {
    ::PostMessageW(main, WM_CLOSE, 0, 0);
  }
  const auto left = timeout - (Clock::now() - start);
  const auto closeDeadline =
      Clock::now() +
      std::max(std::chrono::milliseconds(10000), std::chrono::duration_cast<std::chrono::milliseconds>(left));
  // The question about unsaved changes, or a report, is answered as a
  // closed box: the program then stays open, which the caller sees.
  bool ended = false;
  while (!ended && Clock::now() < closeDeadline) {
    ended = ::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0;
    if (!ended) {
      DismissBoxes(process.dwProcessId);
    }
  }
  if (!ended) {
    std::fprintf(stderr, "qvharness: the program did not end; stopping it\n");
    ::TerminateProcess(process.hProcess, 99);
    ::WaitForSingleObject(process.hProcess, 5000);
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  std::printf("exit-code %lu\n", code);
  return ended;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseCommandLine(argc, argv, options)) {
    return 1;
  }
  const auto start = Clock::now();
  const auto timeout = std::chrono::milliseconds(static_cast<long long>(options.timeoutSeconds * 1000));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // Wine reports a process that ended while it was being set up, before any
  // of the program's own code ran, as an internal error; that has been seen
  // on a machine under heavy load. Such a start is tried again, a few times.
  for (int attempt = 1;; ++attempt) {
    if (::CreateProcessW(nullptr, options.commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process)) {
      break;
    }
    const DWORD error = ::GetLastError();
    std::fprintf(stderr, "qvharness: cannot start the program (error %lu)\n", error);
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) {
      return 1;
    }
  }
  int result = 0;
  Search search;
  search.titleHas = options.titleHas;
  const HWND mainWindow = WaitForMainWindow(process, search, start, timeout);
  if (mainWindow == nullptr) {
    ListWindows(process.dwProcessId);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    std::fprintf(stderr, "qvharness: no main window (program %s, code %lu)\n",
                 code == STILL_ACTIVE ? "still running" : "ended", code);
    result = 1;
  } else if (!DriveMainWindow(mainWindow, process, options, start, timeout)) {
    result = 1;
  }
  if (options.close && !CloseProgram(mainWindow, process, start, timeout)) {
    result = 1;
  }
  std::fflush(stdout);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return result;
}
