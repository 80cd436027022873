#pragma once

// Folders and programs that CTest names to the tests through their
// environment, so that no path of one clone is compiled into a test program
// (compiled paths would keep a clone in another folder from reusing the
// compiler cache). The values are Unix paths; under Wine they are reached as
// Z: followed by the path.

#include <string>

namespace qv::test {

// The value of the environment variable; throws std::runtime_error naming it
// when the run did not set it.
std::string RunPath(const char* variable);

// The root of the source tree (QV_SOURCE_DIR).
std::string SourceDir();

// A path as a Windows program under Wine reaches it: backslashes, and Z:
// before an absolute Unix path.
std::string WindowsPath(std::string path);
// The same as a wide string (for paths of ASCII characters).
std::wstring WinePath(const std::string& unixPath);

}  // namespace qv::test
