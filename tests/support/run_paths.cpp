/*
 * Takes test paths from the environment and rewrites them for Windows programs, so /src/a becomes
 * Z:\src\a and src/a becomes src\a.
 */
#include "tests/support/run_paths.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace qv::test {

std::string RunPath(const char* variable) {
  const char* value = std::getenv(variable);
  // An empty value counts as unset, so no caller goes on with an empty path.
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(variable) + " is not set: run the tests through CTest");
  }
  return value;
}

std::string SourceDir() { return RunPath("QV_SOURCE_DIR"); }

std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path.rfind('\\', 0) == 0 ? "Z:" + path : path;
}

std::wstring WinePath(const std::string& unixPath) {
  const std::string path = WindowsPath(unixPath);
  std::wstring wide;
  for (const char c : path) {
    // Without the step through unsigned char, a byte above 0x7F could be sign-extended.
    wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  return wide;
}

}  // namespace qv::test
