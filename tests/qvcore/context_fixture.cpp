/*
 * Sets up, starts and tears down an application context inside a temporary folder. The platform
 * hooks record logger set-up and font changes instead of performing them, so tests can inspect the
 * requests.
 */
#include "tests/qvcore/context_fixture.h"

#include <fstream>

#include "common/debug.h"
#include "qvcleancore/theme/theme.h"
#include "tests/support/run_paths.h"

namespace qv::test {

ContextFixture::ContextFixture() {
  m_paths.PlaceUnder(m_temp.Path());
  m_platform.initLogger = [this](const logger::LoggerOptions& options) { m_loggerOptions.push_back(options); };
  m_platform.addPrivateFont = [this](const std::filesystem::path& path) {
    m_fontsAdded.push_back(path);
    return true;
  };
  m_platform.removePrivateFont = [this](const std::filesystem::path& path) { m_fontsRemoved.push_back(path); };
}

ContextFixture::~ContextFixture() {
  // The context goes first, while the temporary folder still exists for its settings file and
  // before the debug flags and theme are reset.
  Stop();
  std::vector<std::string> none;
  debug::SetFlags(none);
  ApplyTheme(std::nullopt);
}

void ContextFixture::InstallShippedSupportFiles() const {
  std::filesystem::copy(std::filesystem::path(test::SourceDir()) / "support", Install() / "support",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

void ContextFixture::WriteSettings(const std::string& toml) const {
  std::filesystem::create_directories(DataRoot());
  std::ofstream(SettingsFile(), std::ios::binary) << toml;
}

QVContext& ContextFixture::Start(const std::filesystem::path& configFile) {
  // Stop belongs before a second Start, because this assignment frees the folder manager whose raw
  // pointer the earlier context was given.
  m_folders = std::make_unique<io::FolderManager>(m_paths, &m_dialogs, m_paths.executable);
  // The factory is moved out, so a later Start passes none unless the test sets m_windowFactory
  // again.
  m_context = std::make_unique<QVContext>(nullptr, nullptr, std::move(m_windowFactory), m_platform);
  ContextInitArgs args;
  args.executablePath = m_paths.executable;
  args.configFile = configFile;
  args.notifier = &m_notifier;
  args.fileDialogSvc = &m_dialogs;
  args.pathProvider = &m_paths;
  args.folderManager = m_folders.get();
  m_context->Init(args);
  return *m_context;
}

void ContextFixture::Stop() { m_context.reset(); }

}  // namespace qv::test
