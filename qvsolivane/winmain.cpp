// The Windows entry point. The arguments are taken from the wide command
// line: the C runtime's narrow ones are in the ANSI code page, which turns
// every character it lacks (a document named in Cyrillic, Hebrew or with an
// emoji) into '?', and such a file can then no longer be found.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/os.h"
#include "qvsolivane/qvmain.h"

namespace {

struct LocalFreer {
  void operator()(wchar_t** block) const { ::LocalFree(block); }
};

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*show*/) {
  int count = 0;
  const std::unique_ptr<wchar_t*, LocalFreer> wide(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!wide) {
    // Without the split line the program still starts, with no arguments.
    count = 0;
  }
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) {
    // A wide text as a path gives its UTF-8 form, whatever it names.
    arguments.push_back(qv::os::PathToUtf8(std::filesystem::path(wide.get()[i])));
  }
  if (arguments.empty()) {
    arguments.emplace_back("qvsolivane.exe");
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(argument.c_str());
  }
  argv.push_back(nullptr);
  return qv::RunApplication(static_cast<int>(arguments.size()), argv.data());
}
