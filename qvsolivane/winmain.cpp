// The Windows entry point. The arguments are taken from the wide command
// line: the C runtime's narrow ones are in the ANSI code page, which turns
// every character it lacks (a document named in Cyrillic, Hebrew or with an
// emoji) into '?', and such a file can then no longer be found.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "qvsolivane/qvmain.h"

namespace {

std::string WideArgumentToUtf8(const wchar_t* argument) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, argument, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) {
    return {};
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, argument, -1, text.data(), length, nullptr, nullptr);
  text.pop_back();  // the terminator the call wrote
  return text;
}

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
    arguments.push_back(WideArgumentToUtf8(wide.get()[i]));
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
