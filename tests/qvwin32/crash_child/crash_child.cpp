// The crash handlers' test child: installs the program's crash handlers and
// dies in the way QV_CRASH_CHILD names, with its log file (and so its dump)
// in QV_CRASH_FOLDER. A program of its own, and a small one: Wine's dump
// writer copies the unwinding record of every function in the process one
// by one, and Wine's debugger reads the program's debugging information, so
// a test program many times the size kept each crash alive for most of a
// minute on a busy machine.

#include <windows.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "common/logger.h"
#include "common/os.h"
#include "qvwin32/application.h"

int main() {
  std::string mode;
  std::string folder;
  if (!qv::os::ReadEnvironment("QV_CRASH_CHILD", mode) || !qv::os::ReadEnvironment("QV_CRASH_FOLDER", folder)) {
    return 2;
  }
  logger::SetLogFilePath(folder + "\\child.log");
  qv::InstallCrashHandlers();
  const auto fault = [] {
    int* volatile target = nullptr;
    *target = 1;
  };
  if (mode == "fault") {
    std::thread(fault).join();
  } else if (mode == "two-faults") {
    std::thread first(fault);
    std::thread second(fault);
    first.join();
    second.join();
  } else if (mode == "terminate") {
    std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
  }
  ::Sleep(30000);
  return 4;  // did not crash
}
