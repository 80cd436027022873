#include "qvwin32/application.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <dbghelp.h>
#include <shlwapi.h>
#include <uxtheme.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <set>

#include "common/log.h"
#include "common/logger.h"
#include "common/os.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvwin32/d2dwarmup.h"
#include "qvwin32/window/darkmode.h"
#include "qvwin32/window/window_errors.h"

namespace qv {

namespace application_detail {

// The exit code of abort, which the terminate handler keeps.
constexpr UINT kTerminateExitCode = 3;
constexpr DWORD kWaitForOtherDumpMs = 60000;

std::atomic<AcceleratorTableLookup> g_acceleratorLookup{nullptr};

// 0 until the first crash handler takes it; from then on no dump is begun.
std::atomic<LONG> g_crashDumpOnce{0};
// The thread writing the dump, and whether it has finished (or given up).
// A handler failing on another thread meanwhile waits for the dump before
// it lets the process end under it.
std::atomic<DWORD> g_crashDumpWriter{0};
std::atomic<bool> g_crashDumpDone{false};

void WaitForOtherThreadsDump() {
  if (g_crashDumpWriter.load() == ::GetCurrentThreadId()) {
    return;  // a fault inside our own dump writing: nothing to wait for
  }
  for (DWORD waited = 0; !g_crashDumpDone.load() && waited < kWaitForOtherDumpMs; waited += 10) {
    ::Sleep(10);
  }
}

void ShowBox(const std::string& text, const std::string& caption, int icon) {
  ResourceInterface().ShowMessage(nullptr, text, caption, message_box::kButtonsOk, icon);
}

// What a window or dialog procedure caught: logged each time, shown once
// for each text, so a handler that fails on every paint does not bury the
// user in boxes.
void ReportWindowError(const std::string& what) {
  static std::set<std::string> shown;
  if (!shown.insert(what).second) {
    QV_LOG_CRITICAL("unhandled exception in the message loop: {}", what);
    return;
  }
  ReportUnhandledException(what);
}

void WriteDumpFile(_EXCEPTION_POINTERS* pointers, bool withException) {
  std::filesystem::path path;
  try {
    path = MakeCrashDumpPath();
  } catch (...) {
    // No folder for the dump: the process ends without one.
    return;
  }
  const HANDLE file =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  MINIDUMP_EXCEPTION_INFORMATION exception{};
  exception.ThreadId = ::GetCurrentThreadId();
  exception.ExceptionPointers = pointers;
  exception.ClientPointers = FALSE;
  ::MiniDumpWriteDump(::GetCurrentProcess(), ::GetCurrentProcessId(), file, MiniDumpWithThreadInfo,
                      withException ? &exception : nullptr, nullptr, nullptr);
  ::CloseHandle(file);
}

}  // namespace application_detail

Application::~Application() = default;

bool Application::OnStarted() { return true; }

void Application::SetMainWindow(IWindow* window) {
  if (m_mainWindow == nullptr) {
    QV_LOG_ERROR("the main window was set outside the message loop");
    return;
  }
  IWindowPeer* peer = window != nullptr ? window->GetPeer() : nullptr;
  m_mainWindow->handle = peer != nullptr ? peer->GetNativeHandle() : nullptr;
  m_mainWindow->window = window;
}

AcceleratorTableLookup SetAcceleratorTableLookup(AcceleratorTableLookup lookup) {
  return application_detail::g_acceleratorLookup.exchange(lookup);
}

int RunMessageLoop(Application& app) {
  MainWindowRecord record;
  app.m_mainWindow = &record;
  // The record dies with this frame: the application must not keep
  // pointing at it. The window procedures report what their handlers throw
  // as the loop does, while it runs.
  struct LoopScope {
    Application& app;
    win::WindowErrorHandler previous = win::SetWindowErrorHandler(&application_detail::ReportWindowError);
    ~LoopScope() {
      app.m_mainWindow = nullptr;
      win::SetWindowErrorHandler(std::move(previous));
    }
  } scope{app};

  app.InitMainWindow();
  static const UINT idlePing = ::RegisterWindowMessageA(kIdlePingMessageName);
  MSG message{};
  for (;;) {
    const HWND mainWindow = static_cast<HWND>(record.handle);
    if (mainWindow == nullptr || ::IsWindow(mainWindow) == FALSE) {
      return 0;
    }
    // Wide forms throughout: typed characters come to the program's Unicode
    // windows as UTF-16, those beyond the ANSI code page included.
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      return static_cast<int>(message.wParam);
    }
    if (got == -1) {
      return -1;
    }
    if (message.message == idlePing && idlePing != 0) {
      // Not while Direct2D warms up: its end repaints what was painted
      // meanwhile. Unanswered, the ping is posted again.
      if (!win::D2DWarmUpRunning()) {
        ::SetPropA(mainWindow, kIdlePongPropertyName, reinterpret_cast<HANDLE>(message.wParam));
      }
      continue;
    }
    // The main window's table for every message of the thread, so keys
    // typed in its child windows are translated too.
    if (const AcceleratorTableLookup lookup = application_detail::g_acceleratorLookup.load(); lookup != nullptr) {
      if (const HACCEL table = static_cast<HACCEL>(lookup(mainWindow));
          table != nullptr && ::TranslateAcceleratorW(mainWindow, table, &message) != 0) {
        continue;
      }
    }
    ::TranslateMessage(&message);
    std::string error;
    if (!DispatchGuarded(message, error)) {
      ReportUnhandledException(error);
    }
  }
}

bool DispatchGuarded(const tagMSG& message, std::string& error) {
  try {
    ::DispatchMessageW(&message);
    return true;
  } catch (const std::exception& exception) {
    error = exception.what() != nullptr ? exception.what() : "an unknown error";
  } catch (...) {
    error = "an unknown error";
  }
  return false;
}

void ReportUnhandledException(const std::string& what) {
  QV_LOG_CRITICAL("unhandled exception in the message loop: {}", what);
  application_detail::ShowBox("Quillotone hit an internal error.\n\n" + what +
                                  "\n\nYour work is still open. Save it under a new name, then restart Quillotone.",
                              "Quillotone", message_box::kIconError);
}

bool InitWindowsControls() {
  // The dark-mode setting is read before any control or window exists, so
  // the first ones are made in the user's choice of light or dark.
  win::InitDarkMode();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES | ICC_LINK_CLASS;
  return ::InitCommonControlsEx(&controls) != FALSE;
}

void CheckVisualStyles() {
  using GetVersionFunction = HRESULT(CALLBACK*)(DLLVERSIONINFO*);
  // Only a module that is loaded already: the check must not load another
  // copy of the controls.
  if (const HMODULE module = ::GetModuleHandleA("comctl32.dll"); module != nullptr) {
    const auto getVersion =
        reinterpret_cast<GetVersionFunction>(reinterpret_cast<void*>(::GetProcAddress(module, "DllGetVersion")));
    DLLVERSIONINFO version{};
    version.cbSize = 20;
    if (getVersion != nullptr && SUCCEEDED(getVersion(&version))) {
      application_detail::ShowBox(
          "Common Controls version: " + std::to_string(version.dwMajorVersion) + "." +
              std::to_string(version.dwMinorVersion) + "\n" +
              (version.dwMajorVersion >= 6 ? "Visual styles enabled!" : "Old version - visual styles NOT enabled"),
          "Visual Styles Check", message_box::kIconInformation);
    }
  }
  if (::IsThemeActive() != FALSE) {
    application_detail::ShowBox("Visual themes are ACTIVE\nDialogs should have modern appearance.",
                                "Visual Styles OK", message_box::kIconInformation);
  } else {
    application_detail::ShowBox(
        "Warning: Visual themes are NOT active!\nDialogs will use classic Windows 95 style.\n\nCheck that:\n"
        "1. Windows theme service is running\n2. app.manifest is properly embedded\n3. Common Controls 6.0 is "
        "loaded",
        "Visual Styles Warning", message_box::kIconWarning);
  }
}

void InstallCrashHandlers() {
  ::SetUnhandledExceptionFilter(&CrashExceptionFilter);
  std::set_terminate(&CrashTerminateHandler);
}

long __stdcall CrashExceptionFilter(_EXCEPTION_POINTERS* pointers) {
  WriteCrashDump(pointers, true);
  return EXCEPTION_CONTINUE_SEARCH;
}

void CrashTerminateHandler() {
  WriteCrashDump(nullptr, false);
  ::TerminateProcess(::GetCurrentProcess(), application_detail::kTerminateExitCode);
  // TerminateProcess does not return for the current process; this is for
  // the compiler.
  std::_Exit(static_cast<int>(application_detail::kTerminateExitCode));
}

void WriteCrashDump(_EXCEPTION_POINTERS* pointers, bool withException) {
  if (application_detail::g_crashDumpOnce.exchange(1) != 0) {
    application_detail::WaitForOtherThreadsDump();
    return;
  }
  application_detail::g_crashDumpWriter.store(::GetCurrentThreadId());
  application_detail::WriteDumpFile(pointers, withException);
  application_detail::g_crashDumpDone.store(true);
}

std::filesystem::path MakeCrashDumpPath() {
  std::filesystem::path folder = os::NarrowToPath(logger::GetLogFilePath()).parent_path();
  if (folder.empty()) {
    folder = std::filesystem::temp_directory_path();
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_s(&local, &now);
  char stamp[32] = {};
  std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
  return folder / ("Quillotone-crash-" + std::string(stamp) + ".dmp");
}

}  // namespace qv
