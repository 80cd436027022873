#pragma once

// The platform's part of the process: the crash handlers that write one
// minidump when the program dies, the window controls' set-up, the
// visual-styles report and the message loop that drives the application
// object until its main window is gone.

#include <filesystem>
#include <string>

struct _EXCEPTION_POINTERS;
struct tagMSG;

namespace qv {

class IWindow;

// The main window as the message loop knows it; lives on the loop's stack.
struct MainWindowRecord {
  void* handle = nullptr;     // the native window handle; null until set
  IWindow* window = nullptr;  // not owned
};

// The application object that the message loop drives.
class Application {
 public:
  virtual ~Application();
  // Creates the main window and everything it needs, and ends with
  // SetMainWindow. Exceptions pass out of RunMessageLoop.
  virtual void InitMainWindow() = 0;
  // True unless overridden; the loop does not call it.
  virtual bool OnStarted();

  // Records the window and its native handle (null when it has no peer) as
  // the main window; only the handle decides how long the loop runs. Call
  // it from InitMainWindow, while the loop runs.
  void SetMainWindow(IWindow* window);

 private:
  friend int RunMessageLoop(Application& app);
  MainWindowRecord* m_mainWindow = nullptr;
};

// Makes the main window through the application (InitMainWindow) and runs
// the message loop: returns 0 once the main window's handle no longer names
// a window, the WM_QUIT's wParam when that arrives first, and -1 when
// GetMessage fails. Each message is first offered to the accelerator table
// of the main window (whichever window it is meant for); an exception that
// escapes a message handler is reported (ReportUnhandledException) and the
// loop goes on. While it runs it is also the window error handler
// (window_errors.h): what a window or dialog procedure caught is logged
// likewise, and its box is shown once for each text.
int RunMessageLoop(Application& app);

// A registered window message that another program (the harness that drives
// the end-to-end tests) posts to the main window to learn when the program
// has handled everything posted before it: the message loop itself, never a
// nested one, answers by setting the main window's property of the second
// name to the message's wParam. Posted messages are handled in order, so an
// answer means the program is back in its loop with those messages done.
inline constexpr const char* kIdlePingMessageName = "Quillotone.IdlePing";
inline constexpr const char* kIdlePongPropertyName = "Quillotone.IdlePong";

// Finds the accelerator table (HACCEL) registered for a native window
// (HWND); null when it has none. The window peer installs its lookup at
// start-up; without one the loop translates no accelerators.
using AcceleratorTableLookup = void* (*)(void* windowHandle);
AcceleratorTableLookup SetAcceleratorTableLookup(AcceleratorTableLookup lookup);

// Dispatches one message; false when an exception escaped its handler, with
// the exception's text (or "an unknown error") in `error`.
bool DispatchGuarded(const tagMSG& message, std::string& error);

// Logs "unhandled exception in the message loop: {}" (critical) and shows
// the internal-error box, with no owner window.
void ReportUnhandledException(const std::string& what);

// Sets up dark mode for the process, then initialises the common controls
// (ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
// ICC_COOL_CLASSES | ICC_LINK_CLASS); false when that failed.
bool InitWindowsControls();

// Shows the common controls' version and whether visual themes are active
// (two message boxes with no owner).
void CheckVisualStyles();

// Crash handling. Install first of all, once: the unhandled-exception filter
// and the terminate handler then write exactly one minidump for the process,
// however many threads fail.
void InstallCrashHandlers();

// The unhandled-exception filter: writes the dump with the exception and
// returns EXCEPTION_CONTINUE_SEARCH (0), so the system's own handling ends
// the process.
long __stdcall CrashExceptionFilter(_EXCEPTION_POINTERS* pointers);

// The terminate handler: writes the dump without exception information and
// ends the process at once with exit code 3, the code abort gives, without
// abort's own error box or a second dump through the filter.
[[noreturn]] void CrashTerminateHandler();

// Writes the process's one minidump (MiniDumpWithThreadInfo) to
// MakeCrashDumpPath(); nothing when the file cannot be made. When another
// thread has begun the dump already, it writes nothing and waits (up to a
// minute) until that dump is finished, so its own failure does not end the
// process under the writer.
void WriteCrashDump(_EXCEPTION_POINTERS* pointers, bool withException);

// The log file's folder (the user's temporary folder when there is no log
// file) / "Quillotone-crash-" + local time as %Y%m%d-%H%M%S + ".dmp". Throws
// std::filesystem::filesystem_error when the temporary folder is needed and
// cannot be obtained.
std::filesystem::path MakeCrashDumpPath();

}  // namespace qv
