#pragma once

// The program from the process's start to its exit code: the application
// object that builds every long-lived service in a fixed order, hands over
// to the context's start, makes the main window and tears everything down
// again in the reverse order.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "qvwin32/application.h"

namespace qv {

class INotifier;
class QVContext;
class QVFrameWindow;

namespace iface::core {
class IOService;
}
namespace pal::windows {
class PathProvider;
}
namespace iface::ui {
class IFileDialogSvc;
}
namespace io {
class FolderManager;
}
class MusicToolManager;

class QVApp final : public Application {
 public:
  // Attaches to the parent's console, starts COM and parses the command
  // line (UTF-8 arguments); the command line's exceptions pass.
  QVApp(int argc, const char* const* argv);
  ~QVApp() override;
  QVApp(const QVApp&) = delete;
  QVApp& operator=(const QVApp&) = delete;

  void InitMainWindow() override;

 private:
  // The steps of InitMainWindow: the services the frame and the context
  // take (file dialogs, notifier, tools, paths, folders, the platform's
  // parts), then the context's set-up, which reads the settings and starts
  // the listener.
  void MakeServices(QVFrameWindow& frame);
  void InitContext(QVFrameWindow& frame);

  std::unique_ptr<QVContext> m_context;
  std::unique_ptr<INotifier> m_notifier;
  // Goes before the notifier and the context: its tools publish through
  // both as they go.
  std::unique_ptr<MusicToolManager> m_toolManager;
  int m_debugLevel = 0;
  std::optional<bool> m_logToConsole;
  std::string m_logFile;
  std::string m_logLevel;
  std::string m_debugLogLevel;
  std::filesystem::path m_configFile;
  std::filesystem::path m_inputFile;
  bool m_hideSplash = false;
  bool m_testVisualStyles = false;
  bool m_crashTest = false;
  std::optional<int> m_listenPort;
  std::unique_ptr<iface::ui::IFileDialogSvc> m_fileDialogSvc;
  std::unique_ptr<pal::windows::PathProvider> m_pathProvider;
  std::unique_ptr<iface::core::IOService> m_osService;
  std::unique_ptr<io::FolderManager> m_folderManager;
  bool m_comInitialised = false;
};

// The splash screen in the middle of the screen; it closes itself.
void ShowSplashScreen();

// Shows and logs why the program could not start.
void ReportStartupFailure(const std::string& what);

// The whole program, on the command line's arguments in UTF-8; the process's
// exit code.
int RunApplication(int argc, const char* const* argv);

}  // namespace qv
