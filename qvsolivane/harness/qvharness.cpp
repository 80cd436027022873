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
//     --pause MS        wait so long after each command, so that each one
//                       is handled and painted before the next (default 0)
//     --linger MS       wait so long after the commands, before the picture
//                       and closing (default 0)
//     --close           post WM_CLOSE and wait for the program's exit
//
// Prints "window-ms N", "idle-ms N", "title T" and, with --close,
// "exit-code N". Exits 0 when everything asked was done, 1 otherwise.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qvwin32/screen_png.h"

namespace {

constexpr wchar_t kTitlePrefix[] = L"Quillotone Solivane 5";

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
  if (title.rfind(kTitlePrefix, 0) != 0) {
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
  wchar_t text[1024] = {};
  if (::GetWindowTextW(child, text, 1024) > 0) {
    *reinterpret_cast<std::wstring*>(data) += std::wstring(L" | ") + text;
  }
  return TRUE;
}

std::string Narrow(const std::wstring& text);

// A message box of the program (a first-run question, a report) would wait
// for a person: its texts are printed and it is closed.
void DismissBoxes(DWORD processId) {
  Boxes boxes{processId, {}};
  ::EnumWindows(&FindBoxes, reinterpret_cast<LPARAM>(&boxes));
  for (HWND box : boxes.found) {
    std::wstring text;
    ::EnumChildWindows(box, &AppendText, reinterpret_cast<LPARAM>(&text));
    std::printf("box%s\n", Narrow(text).c_str());
    std::fflush(stdout);
    // A box that can be cancelled is closed (a question then counts as
    // cancelled); a report with only OK does not end on being closed, so
    // its OK is pressed.
    HWND cancel = ::GetDlgItem(box, IDCANCEL);
    if (cancel != nullptr && ::IsWindowVisible(cancel)) {
      ::PostMessageW(box, WM_CLOSE, 0, 0);
    } else {
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  }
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring png;
  Search search;
  double timeoutSeconds = 60;
  std::vector<int> commands;
  bool close = false;
  DWORD lingerMs = 0;
  DWORD pauseMs = 0;
  int i = 1;
  for (; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--") {
      ++i;
      break;
    }
    if (arg == L"--close") {
      close = true;
    } else if (i + 1 < argc && arg == L"--png") {
      png = argv[++i];
    } else if (i + 1 < argc && arg == L"--title-has") {
      search.titleHas = argv[++i];
    } else if (i + 1 < argc && arg == L"--timeout") {
      timeoutSeconds = _wtof(argv[++i]);
    } else if (i + 1 < argc && arg == L"--linger") {
      lingerMs = static_cast<DWORD>(_wtoi(argv[++i]));
    } else if (i + 1 < argc && arg == L"--pause") {
      pauseMs = static_cast<DWORD>(_wtoi(argv[++i]));
    } else if (i + 1 < argc && arg == L"--command") {
      commands.push_back(_wtoi(argv[++i]));
    } else {
      std::fprintf(stderr, "qvharness: unknown option %s\n", Narrow(arg).c_str());
      return 1;
    }
  }
  if (i >= argc) {
    std::fprintf(stderr, "qvharness: no program given\n");
    return 1;
  }
  std::wstring commandLine;
  for (int a = i; a < argc; ++a) {
    commandLine += (a > i ? L" " : L"") + Quote(argv[a]);
  }

  const auto start = std::chrono::steady_clock::now();
  const auto elapsedMs = [&start] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  const auto timeout = std::chrono::milliseconds(static_cast<long long>(timeoutSeconds * 1000));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    std::fprintf(stderr, "qvharness: cannot start the program (error %lu)\n", ::GetLastError());
    return 1;
  }
  search.processId = process.dwProcessId;
  int result = 0;
  while (search.found == nullptr) {
    ::EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      break;
    }
    DismissBoxes(process.dwProcessId);
    if (::WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0 ||
        std::chrono::steady_clock::now() - start > timeout) {
      break;
    }
    ::Sleep(5);
  }
  if (search.found == nullptr) {
    ListWindows(process.dwProcessId);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    std::fprintf(stderr, "qvharness: no main window (program %s, code %lu)\n",
                 code == STILL_ACTIVE ? "still running" : "ended", code);
    result = 1;
  } else {
    std::printf("window-ms %lld\n", static_cast<long long>(elapsedMs()));
    // Idle: the program has handled everything queued, its first paint
    // included.
    ::WaitForInputIdle(process.hProcess, static_cast<DWORD>(timeout.count()));
    ::UpdateWindow(search.found);
    std::printf("idle-ms %lld\n", static_cast<long long>(elapsedMs()));
    std::printf("title %s\n", Narrow(WindowTitle(search.found)).c_str());
    std::fflush(stdout);
    // The commands first, so the picture shows what they did.
    for (int command : commands) {
      ::PostMessageW(search.found, WM_COMMAND, static_cast<WPARAM>(command), 0);
      ::Sleep(pauseMs);
    }
    ::Sleep(lingerMs);
    if (!png.empty()) {
      ::SetForegroundWindow(search.found);
      ::Sleep(300);
      RECT area{};
      ::GetWindowRect(search.found, &area);
      if (!qv::win::SaveScreenAreaPng(area, png)) {
        std::fprintf(stderr, "qvharness: cannot write %s\n", Narrow(png).c_str());
        result = 1;
      }
    }
  }
  if (close) {
    if (search.found != nullptr) {
      ::PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    const auto left = timeout - (std::chrono::steady_clock::now() - start);
    const auto closeDeadline = std::chrono::steady_clock::now() +
                               std::max(std::chrono::milliseconds(10000),
                                        std::chrono::duration_cast<std::chrono::milliseconds>(left));
    // The question about unsaved changes, or a report, is answered as a
    // closed box: the program then stays open, which the caller sees.
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < closeDeadline) {
      ended = ::WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0;
      if (!ended) {
        DismissBoxes(process.dwProcessId);
      }
    }
    if (!ended) {
      std::fprintf(stderr, "qvharness: the program did not end; stopping it\n");
      ::TerminateProcess(process.hProcess, 99);
      ::WaitForSingleObject(process.hProcess, 5000);
      result = 1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    std::printf("exit-code %lu\n", code);
  }
  std::fflush(stdout);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return result;
}
