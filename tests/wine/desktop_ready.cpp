// Brings the Wine desktop of a test run's Wine session fully up before the
// tests that share the session start, and keeps it up until the session is
// ended (cmake/wine-session.sh runs it under the Wine runner).
//
// The trap: under Wine 8 a thread keeps what its first look at the desktop
// found, the desktop window and the parent of message-only (HWND_MESSAGE)
// windows, and never asks again. A session's desktop process (explorer
// /desktop), which a helper of the session's start, or the first program
// that needs a desktop, brings up just as other programs start, makes the
// desktop window first and that parent a moment later, longer on a busy
// machine. A thread that looks in between learns the desktop but no message
// parent, and each message-only window it makes afterwards is made as a
// top-level window instead: a program without a graphics driver (started
// without DISPLAY) is then refused every one of them, with no error set
// (MidiInputInbox's window, COM's apartment window). So the tests start
// only once the desktop process has made both and waits for input.
//
// The second trap: Wine closes a desktop, and its desktop process quits, a
// second after the last program on it has gone; the next program brings up
// a new one, and the race is back. So a keeper (this program, started again
// with --keep-desktop) stays on the desktop until the session is ended.
//
// Exits 0 once the desktop is up and kept; 1 when a message-only window
// that a new thread makes, which looks at the desktop afresh, is still not
// made under the message parent, or when the keeper could not be started.

#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>

namespace {

// Bounds the waits for a desktop process that never gets to its message
// loop and for a keeper that never gets on the desktop.
constexpr DWORD kDesktopIdleTimeoutMs = 5 * 60 * 1000;
constexpr DWORD kKeeperTimeoutMs = 5 * 60 * 1000;
constexpr const wchar_t* kKeepOption = L"--keep-desktop";

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Waits until the process that owns the desktop window (Wine's desktop
// process) first waits for input: it has then made the desktop window and
// the message parent. Nothing to wait for when the desktop belongs to no
// process (the Wine server made it itself) or to this one.
void WaitForTheDesktopProcess() {
  DWORD owner = 0;
  ::GetWindowThreadProcessId(::GetDesktopWindow(), &owner);
  if (owner == 0 || owner == ::GetCurrentProcessId()) {
    return;
  }
  const HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, owner);
  if (process == nullptr) {
    std::fprintf(stderr, "wine desktop: the desktop process %lu could not be opened (error %lu)\n",
                 static_cast<unsigned long>(owner), static_cast<unsigned long>(::GetLastError()));
    return;
  }
  const DWORD waited = ::WaitForInputIdle(process, kDesktopIdleTimeoutMs);
  if (waited != 0) {
    std::fprintf(stderr, "wine desktop: waiting for the desktop process %lu ended with %lu (error %lu)\n",
                 static_cast<unsigned long>(owner), static_cast<unsigned long>(waited),
                 static_cast<unsigned long>(::GetLastError()));
  }
  ::CloseHandle(process);
}

// Whether a message-only window made on a new thread hangs under the message
// parent rather than under the desktop; false too when it cannot be made.
bool MessageWindowsGetTheirParent() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &ProbeWindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QvWineDesktopProbe";
  if (::RegisterClassExW(&windowClass) == 0) {
    std::fprintf(stderr, "wine desktop: the probe's window class could not be registered (error %lu)\n",
                 static_cast<unsigned long>(::GetLastError()));
    return false;
  }
  bool underParent = false;
  std::thread([&underParent] {
    const HWND window = ::CreateWindowExW(0, L"QvWineDesktopProbe", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (window == nullptr) {
      std::fprintf(stderr, "wine desktop: no message-only window could be made (error %lu)\n",
                   static_cast<unsigned long>(::GetLastError()));
      return;
    }
    const HWND parent = ::GetAncestor(window, GA_PARENT);
    underParent = parent != nullptr && parent != ::GetDesktopWindow();
    if (!underParent) {
      std::fprintf(stderr, "wine desktop: a message-only window was made under the desktop\n");
    }
    ::DestroyWindow(window);
  }).join();
  return underParent;
}

// Starts the keeper and waits until it is on the desktop; this program
// stays on it until then, so the desktop never goes without a program.
bool StartTheKeeper() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE onDesktop = ::CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  if (onDesktop == nullptr) {
    std::fprintf(stderr, "wine desktop: no event for the keeper (error %lu)\n",
                 static_cast<unsigned long>(::GetLastError()));
    return false;
  }
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + kKeepOption + L" " +
                         std::to_wstring(reinterpret_cast<std::uintptr_t>(onDesktop));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION keeper{};
  if (::CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &keeper) ==
      FALSE) {
    std::fprintf(stderr, "wine desktop: the keeper could not be started (error %lu)\n",
                 static_cast<unsigned long>(::GetLastError()));
    ::CloseHandle(onDesktop);
    return false;
  }
  ::CloseHandle(keeper.hThread);
  const HANDLE waitFor[] = {onDesktop, keeper.hProcess};
  const DWORD waited = ::WaitForMultipleObjects(2, waitFor, FALSE, kKeeperTimeoutMs);
  ::CloseHandle(keeper.hProcess);
  ::CloseHandle(onDesktop);
  if (waited != WAIT_OBJECT_0) {
    std::fprintf(stderr, "wine desktop: the keeper did not get on the desktop (wait %lu)\n",
                 static_cast<unsigned long>(waited));
    return false;
  }
  return true;
}

// The keeper: on the desktop (a program that has looked at it is one of its
// users), it says so and waits until the session's end ends it.
int KeepTheDesktop(const wchar_t* eventText) {
  ::GetDesktopWindow();
  const auto onDesktop = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::wcstoull(eventText, nullptr, 10)));
  ::SetEvent(onDesktop);
  ::CloseHandle(onDesktop);
  ::Sleep(INFINITE);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], kKeepOption) == 0) {
    return KeepTheDesktop(argv[2]);
  }
  WaitForTheDesktopProcess();
  if (!MessageWindowsGetTheirParent()) {
    return 1;
  }
  return StartTheKeeper() ? 0 : 1;
}
