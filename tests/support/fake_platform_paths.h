#pragma once

// Known folders and file dialogs for tests: a path provider whose answers are
// public fields, and a file-dialog service that records every message and
// question and answers each chooser from a queue (no answer: cancelled).

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qvcleancore/platform/os_service.h"
#include "qvcleancore/window/ifile_dialog_svc.h"

namespace qv::test {

class FakePathProvider final : public iface::core::IPathProvider {
 public:
  std::filesystem::path GetLocalAppDataFolder() const override { return localAppData; }
  std::filesystem::path GetDocumentsFolder() const override { return documents; }
  std::filesystem::path GetExecutablePath() const override { return executable; }

  // A user and an installation under root: root/local (local application
  // data), root/docs (documents) and root/install/qvsolivane.exe beside an
  // empty root/install/support; the folders are created.
  void PlaceUnder(const std::filesystem::path& root);

  std::filesystem::path localAppData;
  std::filesystem::path documents;
  std::filesystem::path executable;
};

class FakeFileDialogSvc final : public iface::ui::IFileDialogSvc {
 public:
  struct Question {
    bool save;
    std::string title;
    std::filesystem::path initialPath;
    std::vector<FileFilter> filters;
  };

  void ShowMessage(const std::string& message) override { messages.push_back(message); }
  std::optional<std::filesystem::path> ChooseSaveFile(const std::string& title,
                                                      const std::filesystem::path& initialPath,
                                                      const std::vector<FileFilter>& filters) override;
  std::optional<std::filesystem::path> ChooseOpenFile(const std::string& title,
                                                      const std::filesystem::path& initialPath,
                                                      const std::vector<FileFilter>& filters) override;

  std::vector<std::string> messages;
  std::vector<Question> questions;
  // Answers to the choosers, first in first out.
  std::deque<std::optional<std::filesystem::path>> answers;

 private:
  std::optional<std::filesystem::path> Answer();
};

}  // namespace qv::test
