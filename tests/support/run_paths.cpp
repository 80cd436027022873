#include "tests/support/run_paths.h"

#include <cstdlib>
#include <stdexcept>

namespace qv::test {

std::string RunPath(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') {
    throw std::runtime_error(std::string(variable) + " is not set: run the tests through CTest");
  }
  return value;
}

std::string SourceDir() { return RunPath("QV_SOURCE_DIR"); }

std::wstring WinePath(const std::string& unixPath) {
  std::wstring path = L"Z:";
  for (const char c : unixPath) {
    path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  }
  return path;
}

}  // namespace qv::test
