/*
 * Sets up a throw-away user profile and installation on disk, and answers file choosers from a
 * prepared queue. Both choosers log their arguments before taking the next answer, so questions
 * and answers pair up in order until the queue runs out.
 */
#include "tests/support/fake_platform_paths.h"

namespace qv::test {

// Folders that already exist are accepted, so a second call with the same root works. The
// executable is only a path: no file is written for it.
void FakePathProvider::PlaceUnder(const std::filesystem::path& root) {
  localAppData = root / "local";
  documents = root / "docs";
  executable = root / "install" / "qvsolivane.exe";
  std::filesystem::create_directories(localAppData);
  std::filesystem::create_directories(documents);
  std::filesystem::create_directories(root / "install" / "support");
}

// An empty queue and a queued nullopt both read as a cancelled dialog, but only the second uses up
// an entry.
std::optional<std::filesystem::path> FakeFileDialogSvc::Answer() {
  if (answers.empty()) {
    return std::nullopt;
  }
  auto answer = answers.front();
  answers.pop_front();
  return answer;
}

std::optional<std::filesystem::path> FakeFileDialogSvc::ChooseSaveFile(const std::string& title,
                                                                       const std::filesystem::path& initialPath,
                                                                       const std::vector<FileFilter>& filters) {
  questions.push_back({true, title, initialPath, filters});
  return Answer();
}

std::optional<std::filesystem::path> FakeFileDialogSvc::ChooseOpenFile(const std::string& title,
                                                                       const std::filesystem::path& initialPath,
                                                                       const std::vector<FileFilter>& filters) {
  questions.push_back({false, title, initialPath, filters});
  return Answer();
}

}  // namespace qv::test
