#pragma once

// Running the real program (and its harness) under Wine from the end-to-end
// tests: where the programs are, a fresh folder for a run, and a run to its
// end that captures the output and answers the message boxes shown.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

inline constexpr DWORD kRunTimeoutMs = 90000;

// The installed program and the harness, as Windows paths.
std::wstring Program();
std::wstring Harness();
std::wstring Quoted(const std::wstring& text);
// A folder of this test's own under the (Windows) temporary folder, empty.
std::filesystem::path FreshFolder(const std::string& name);
std::string ReadAll(const std::filesystem::path& path);

struct Finished {
  DWORD exitCode = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
  std::vector<std::string> boxes;  // texts of the message boxes it showed
};

// Runs the command line to its end (at most the timeout, then it is
// stopped), capturing its output and answering every message box it shows
// after recording the box's texts.
Finished RunToEnd(const std::wstring& commandLine, DWORD timeoutMs = kRunTimeoutMs);
// The harness's output lines "key value".
std::string HarnessValue(const std::string& out, const std::string& key);
// Lines of the harness's output that start with the text.
std::vector<std::string> LinesStartingWith(const std::string& out, const std::string& start);
// Where a picture of a step goes: the test output folder, or the test's own.
std::wstring PicturePath(const std::filesystem::path& folder, const std::string& name);

}  // namespace qv::test
