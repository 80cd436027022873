#pragma once

// A throw-away installation and user for the application context: an
// executable path beside a "support" folder (empty, or the shipped support
// files), a local application-data folder and a documents folder, all in a
// temporary folder; the real notification bus; a scripted message box; a
// log capture that stays the default logger (the context's logger set-up is
// recorded instead of run).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notify/notifier.h"
#include "qvcore/folder_manager.h"
#include "qvcore/qvcontext.h"
#include "tests/support/fake_platform_paths.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_message_box.h"
#include "tests/support/temp_folder.h"

namespace qv::test {

class ContextFixture : public ::testing::Test {
 protected:
  ContextFixture();
  ~ContextFixture() override;

  std::filesystem::path Install() const { return m_temp / "install"; }
  std::filesystem::path DataRoot() const { return m_temp / "local" / "Pellucidora" / "QuillotoneSolivane5.0"; }
  std::filesystem::path SettingsFile() const { return DataRoot() / "Quillotone.toml"; }
  // Copies the shipped support files into the installation.
  void InstallShippedSupportFiles() const;
  // Writes the per-user settings file.
  void WriteSettings(const std::string& toml) const;

  // A context made and initialised (configFile: the command line's).
  QVContext& Start(const std::filesystem::path& configFile = {});
  // Destroys the context (which writes the settings file).
  void Stop();

  TempFolder m_temp;
  LogCapture m_log;
  ScopedEnv m_noDebugFlags{"QV_DEBUG_FLAGS", std::nullopt};
  ScriptedMessageBox m_box;
  Notifier m_notifier;
  FakePathProvider m_paths;
  FakeFileDialogSvc m_dialogs;
  std::unique_ptr<io::FolderManager> m_folders;
  ContextPlatform m_platform;
  // Handed to the next context Start makes.
  std::unique_ptr<IWindowFactory> m_windowFactory;
  std::vector<logger::LoggerOptions> m_loggerOptions;
  std::vector<std::filesystem::path> m_fontsAdded;
  std::vector<std::filesystem::path> m_fontsRemoved;
  std::unique_ptr<QVContext> m_context;
};

}  // namespace qv::test
