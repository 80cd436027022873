// The message loop on real (message-only) windows, the controls' set-up and
// the crash handlers, which a child process exercises by crashing on
// purpose.

#include "qvwin32/application.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/logger.h"
#include "common/os.h"
#include "qvcleancore/window/iwindow.h"
#include "qvwin32/window/win32windowfactory.h"
#include "tests/qvwin32/test_window.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Messages the test windows understand.
constexpr UINT kDestroyThenQuit = WM_APP + 1;  // destroys the window, then posts WM_QUIT 5
constexpr UINT kThrowStandard = WM_APP + 2;    // throws std::runtime_error("x")
constexpr UINT kThrowOther = WM_APP + 3;       // throws an int
constexpr UINT kQuitWith = WM_APP + 4;         // posts WM_QUIT with wParam
constexpr int kAcceleratorCommand = 4001;

std::vector<std::string> g_windowLog;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kDestroyThenQuit:
      ::DestroyWindow(window);
      ::PostQuitMessage(5);
      return 0;
    case kThrowStandard:
      throw std::runtime_error("x");
    case kThrowOther:
      throw 42;
    case kQuitWith:
      ::PostQuitMessage(static_cast<int>(wParam));
      return 0;
    case WM_COMMAND:
      g_windowLog.push_back("command " + std::to_string(LOWORD(wParam)));
      ::PostQuitMessage(4);
      return 0;
    case WM_KEYDOWN:
      g_windowLog.push_back("key");
      return 0;
    default:
      return ::DefWindowProcA(window, message, wParam, lParam);
  }
}

HWND MakeMessageWindow() {
  static const ATOM windowClass = [] {
    WNDCLASSA definition{};
    definition.lpfnWndProc = &TestWindowProc;
    definition.hInstance = ::GetModuleHandleA(nullptr);
    definition.lpszClassName = "QvApplicationTestWindow";
    return ::RegisterClassA(&definition);
  }();
  EXPECT_NE(windowClass, 0);
  const HWND window = ::CreateWindowExA(0, "QvApplicationTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        ::GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(window, nullptr);
  return window;
}

// A peer whose native handle is a real window.
class HandlePeer : public test::FakeWindowPeer {
 public:
  HandlePeer(test::FakeWindowFactory& factory, HWND handle)
      : test::FakeWindowPeer(factory, *new test::PlainWindow, nullptr), m_handle(handle) {}
  void* GetNativeHandle() override { return m_handle; }

 private:
  HWND m_handle;
};

// An application whose main window is a message-only window; `start` runs
// once the window is recorded, to queue what the test needs.
class TestApplication : public Application {
 public:
  explicit TestApplication(std::function<void(HWND)> start) : m_start(std::move(start)) {}
  ~TestApplication() override {
    if (::IsWindow(main) != FALSE) {
      ::DestroyWindow(main);
    }
  }

  void InitMainWindow() override {
    main = MakeMessageWindow();
    m_peer = std::make_unique<HandlePeer>(m_factory, main);
    SetMainWindow(m_peer->window.get());
    m_start(main);
  }

  HWND main = nullptr;

 private:
  std::function<void(HWND)> m_start;
  test::FakeWindowFactory m_factory;
  std::unique_ptr<HandlePeer> m_peer;
};

// Throws away what an earlier test left in the thread's queue.
void DrainQueue() {
  MSG message{};
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
  }
}

TEST(MessageLoop, AQuitMessageEndsTheLoopWithItsCode) {
  DrainQueue();
  TestApplication app([](HWND) { ::PostQuitMessage(7); });
  EXPECT_EQ(RunMessageLoop(app), 7);
}

TEST(MessageLoop, AnApplicationWithoutAMainWindowEndsAtOnce) {
  DrainQueue();
  struct NoWindow : Application {
    void InitMainWindow() override {}
  } app;
  EXPECT_EQ(RunMessageLoop(app), 0);
}

TEST(MessageLoop, DestroyingTheMainWindowEndsTheLoopWithZeroBeforeAQueuedQuit) {
  DrainQueue();
  TestApplication app([](HWND window) { ::PostMessageA(window, kDestroyThenQuit, 0, 0); });
  EXPECT_EQ(RunMessageLoop(app), 0);
  DrainQueue();
}

TEST(MessageLoop, AThrowingHandlerIsReportedAndTheNextMessageRuns) {
  DrainQueue();
  test::LogCapture log;
  test::ScriptedMessageBox box({0, 0});
  TestApplication app([](HWND window) {
    ::PostMessageA(window, kThrowStandard, 0, 0);
    ::PostMessageA(window, kThrowOther, 0, 0);
    ::PostMessageA(window, kQuitWith, 9, 0);
  });
  EXPECT_EQ(RunMessageLoop(app), 9);
  ASSERT_EQ(box.Calls().size(), 2U);
  EXPECT_EQ(box.Calls()[0].text,
            "Quillotone hit an internal error.\n\nx\n\nYour work is still open. Save it under a new name, then "
            "restart Quillotone.");
  EXPECT_EQ(box.Calls()[0].caption, "Quillotone");
  EXPECT_EQ(box.Calls()[0].owner, nullptr);
  EXPECT_EQ(box.Calls()[0].buttons, 0);
  EXPECT_EQ(box.Calls()[0].icon, 3);
  EXPECT_NE(box.Calls()[1].text.find("\n\nan unknown error\n\n"), std::string::npos);
  EXPECT_TRUE(log.Contains(spdlog::level::critical, "unhandled exception in the message loop: x"));
  EXPECT_TRUE(log.Contains(spdlog::level::critical, "unhandled exception in the message loop: an unknown error"));
}

TEST(MessageLoop, AWindowHandlerThatThrowsIsLoggedEachTimeAndShownOnceForEachText) {
  DrainQueue();
  test::LogCapture log;
  test::ScriptedMessageBox box({0, 0});
  // A program window on a real peer: its procedure catches what the handler
  // throws, and the loop's handler reports it.
  struct ProgramApplication : Application {
    void InitMainWindow() override {
      auto* window = new test::TestWindow(std::make_shared<test::WindowLog>());
      window->onCall = [](const std::string& call) {
        if (call.rfind("OnCommand", 0) == 0) {
          throw std::runtime_error(call == "OnCommand 5" ? "five" : "six");
        }
      };
      factory->CreateTopLevelWindow(*window, {0, 0, 200, 100});
      SetMainWindow(window);
      for (const WPARAM command : {5, 5, 6}) {
        ::PostMessageA(window->Handle(), WM_COMMAND, command, 0);
      }
      // Delivered once the queue is empty.
      ::PostQuitMessage(8);
      main = window->Handle();
    }
    std::unique_ptr<IWindowFactory> factory = win::CreateWindowFactory();
    HWND main = nullptr;
  } app;
  EXPECT_EQ(RunMessageLoop(app), 8);
  ::DestroyWindow(app.main);
  DrainQueue();
  ASSERT_EQ(box.Calls().size(), 2U);
  EXPECT_NE(box.Calls()[0].text.find("internal error.\n\nfive\n\n"), std::string::npos);
  EXPECT_NE(box.Calls()[1].text.find("internal error.\n\nsix\n\n"), std::string::npos);
  EXPECT_EQ(log.Find(spdlog::level::critical, "unhandled exception in the message loop: five").size(), 2U);
}

HACCEL g_testAccelerators = nullptr;
HWND g_acceleratorOwner = nullptr;

void* FindTestAccelerators(void* window) {
  return window == g_acceleratorOwner ? g_testAccelerators : nullptr;
}

TEST(MessageLoop, TheMainWindowsAcceleratorsTranslateKeysMeantForOtherWindows) {
  DrainQueue();
  g_windowLog.clear();
  ACCEL f5{FVIRTKEY, VK_F5, kAcceleratorCommand};
  g_testAccelerators = ::CreateAcceleratorTableA(&f5, 1);
  ASSERT_NE(g_testAccelerators, nullptr);
  const AcceleratorTableLookup previous = SetAcceleratorTableLookup(&FindTestAccelerators);
  const HWND other = MakeMessageWindow();
  TestApplication app([other](HWND main) {
    g_acceleratorOwner = main;
    ::PostMessageA(other, WM_KEYDOWN, VK_F6, 0);  // not an accelerator: dispatched to its window
    ::PostMessageA(other, WM_KEYDOWN, VK_F5, 0);
  });
  EXPECT_EQ(RunMessageLoop(app), 4);
  EXPECT_EQ(g_windowLog, (std::vector<std::string>{"key", "command 4001"}));
  SetAcceleratorTableLookup(previous);
  ::DestroyWindow(other);
  ::DestroyAcceleratorTable(g_testAccelerators);
  g_acceleratorOwner = nullptr;
}

TEST(WindowsControls, InitialiseAndReportTheVisualStyles) {
  EXPECT_TRUE(InitWindowsControls());
  test::ScriptedMessageBox box({0, 0});
  CheckVisualStyles();
  ASSERT_GE(box.Calls().size(), 1U);
  ASSERT_LE(box.Calls().size(), 2U);
  if (box.Calls().size() == 2) {
    EXPECT_EQ(box.Calls()[0].caption, "Visual Styles Check");
    EXPECT_EQ(box.Calls()[0].text.rfind("Common Controls version: ", 0), 0U) << box.Calls()[0].text;
    EXPECT_EQ(box.Calls()[0].icon, 1);
  }
  const test::ScriptedMessageBox::Call& themes = box.Calls().back();
  if (themes.caption == "Visual Styles OK") {
    EXPECT_EQ(themes.text, "Visual themes are ACTIVE\nDialogs should have modern appearance.");
    EXPECT_EQ(themes.icon, 1);
  } else {
    EXPECT_EQ(themes.caption, "Visual Styles Warning");
    EXPECT_EQ(themes.text.rfind("Warning: Visual themes are NOT active!\nDialogs will use classic Windows 95 style.", 0),
              0U);
    EXPECT_EQ(themes.icon, 2);
  }
}

// Restores the process's log file path when it goes.
class LogPathScope {
 public:
  explicit LogPathScope(std::string path) : m_previous(logger::GetLogFilePath()) {
    logger::SetLogFilePath(std::move(path));
  }
  ~LogPathScope() { logger::SetLogFilePath(m_previous); }

 private:
  std::string m_previous;
};

const std::regex kDumpName("Quillotone-crash-[0-9]{8}-[0-9]{6}\\.dmp");

TEST(CrashDump, TheDumpGoesBesideTheLogFileOrIntoTheTemporaryFolder) {
  {
    const LogPathScope log("C:\\logs\\app.log");
    const fs::path path = MakeCrashDumpPath();
    EXPECT_EQ(path.parent_path(), fs::path("C:\\logs"));
    EXPECT_TRUE(std::regex_match(path.filename().string(), kDumpName)) << path.string();
  }
  for (const char* noFolder : {"", "app.log"}) {
    const LogPathScope log(noFolder);
    EXPECT_EQ(MakeCrashDumpPath().parent_path(), (fs::temp_directory_path() / "name").parent_path()) << noFolder;
  }
}

struct ChildResult {
  DWORD exitCode = 0;
  bool ended = false;
  std::vector<fs::path> dumps;
  std::vector<fs::path> others;
};

// Starts the crash child (built beside this program), which crashes in the
// given way, with its log file in the folder. heapChecked: under Wine the
// child's heap is checked, so that a dump writer freeing memory it does not
// own faults instead of passing unseen.
HANDLE StartCrashingChild(const std::string& mode, const fs::path& folder, bool heapChecked) {
  // The child takes a copy of the environment as it is while these live.
  std::optional<test::ScopedEnv> heapCheck;
  if (heapChecked) {
    heapCheck.emplace("WINEDEBUG", "-all,warn+heap");
  }
  const test::ScopedEnv childMode("QV_CRASH_CHILD", mode);
  const test::ScopedEnv childFolder("QV_CRASH_FOLDER", os::PathToNarrow(folder));
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring child = (fs::path(self).parent_path() / L"qv_crash_child.exe").wstring();
  std::wstring command = L"\"" + child + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(child.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
  if (started == FALSE) {
    ADD_FAILURE() << "cannot start the child: " << ::GetLastError();
    return nullptr;
  }
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

// Waits (bounded) for the child to end and lists what it left in the folder.
ChildResult FinishCrashingChild(HANDLE process, const fs::path& folder) {
  ChildResult result;
  if (process == nullptr) {
    return result;
  }
  // Writing a dump under Wine takes long on a busy machine.
  result.ended = ::WaitForSingleObject(process, 180000) == WAIT_OBJECT_0;
  if (!result.ended) {
    ::TerminateProcess(process, 99);
    ::WaitForSingleObject(process, 10000);
  }
  ::GetExitCodeProcess(process, &result.exitCode);
  ::CloseHandle(process);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    (std::regex_match(entry.path().filename().string(), kDumpName) ? result.dumps : result.others)
        .push_back(entry.path());
  }
  return result;
}

void ExpectOneMinidump(const ChildResult& result, const std::string& mode) {
  ASSERT_EQ(result.dumps.size(), 1U) << mode;
  EXPECT_TRUE(result.others.empty()) << mode << ": " << result.others.front().string();
  std::ifstream dump(result.dumps.front(), std::ios::binary);
  char signature[4] = {};
  dump.read(signature, 4);
  EXPECT_EQ(std::string(signature, 4), "MDMP") << mode;
  EXPECT_GT(fs::file_size(result.dumps.front()), 1000U) << mode;
}

// The children run side by side: each takes long under Wine.
TEST(CrashDump, EveryWayOfDyingWritesExactlyOneDumpBesideTheLog) {
  struct Case {
    std::string mode;
    std::optional<DWORD> exitCode;  // empty: whatever the system's handling gives, but not 0
    bool heapChecked = false;
  };
  const std::vector<Case> cases = {
      {"fault", std::nullopt},
      {"two-faults", std::nullopt},
      // The terminate handler ends the process itself, with abort's code,
      // once the dump is written: a fault in the writing ends it otherwise.
      {"terminate", 3, true},
  };
  std::vector<std::unique_ptr<test::TempFolder>> folders;
  std::vector<HANDLE> children;
  for (const Case& c : cases) {
    folders.push_back(std::make_unique<test::TempFolder>());
    children.push_back(StartCrashingChild(c.mode, folders.back()->Path(), c.heapChecked));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const ChildResult result = FinishCrashingChild(children[i], folders[i]->Path());
    EXPECT_TRUE(result.ended) << cases[i].mode;
    if (cases[i].exitCode) {
      EXPECT_EQ(result.exitCode, *cases[i].exitCode) << cases[i].mode;
    } else {
      EXPECT_NE(result.exitCode, 0U) << cases[i].mode;
      EXPECT_NE(result.exitCode, STILL_ACTIVE) << cases[i].mode;
    }
    ExpectOneMinidump(result, cases[i].mode);
  }
}

}  // namespace
}  // namespace qv
