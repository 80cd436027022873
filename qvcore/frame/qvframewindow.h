#pragma once

// The program's main window: its menu bar and accelerators, the command
// registry every menu item, key and posted command ends in, the text
// commands from the TCP listener, the document named on the command line,
// and the close that must not lose the user's work.
//
// Start-up builds the object before the context is initialised; Setup runs
// while its native window is created, after that. Once the native window
// exists its peer owns the object and deletes it with the window.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "qvcleancore/window/iwindow.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/commands/message_parser.h"
#include "qvcore/frame/iqvbasewindow.h"

namespace qv {

class IQVCoreContext;
class IUndo;
class IWindowFactory;
class Palette;
class ResourceInterface;

namespace iface::core {
class IOService;
}
namespace iface::ui {
class IFileDialogSvc;
}

// The private message that carries a play tick from a text command.
inline constexpr unsigned kFrameSetPlayTickMessage = kSetPlayTickMessage;
// The player's messages, posted from the play timer: 1084 + the event type.
inline constexpr unsigned kFirstPlayerMessage = 1084;
inline constexpr unsigned kLastPlayerMessage = 1088;

// The menu and accelerator resources of the frame.
inline constexpr const char* kFrameMenuName = "QVMAINMENU";
inline constexpr int kNormalAccelerators = 1000;
inline constexpr int kTextEditAccelerators = 133;
inline constexpr int kFrameIconId = 3006;

// (0, 0, (width / 4) * 3, (height / 3) * 2) of the desktop's size.
geom::Rect<int> FrameDefaultSize(int desktopWidth, int desktopHeight);

class QVFrameWindow final : public IWindow, public IQVBaseWindow {
 public:
  QVFrameWindow(IQVCoreContext* context, std::filesystem::path inputFile, IWindowFactory* factory);
  ~QVFrameWindow() override;

  // Set by start-up before the native window exists; not owned.
  void SetOSService(const iface::core::IOService* osService) { m_osService = osService; }
  void SetFileDialogService(iface::ui::IFileDialogSvc* fileDialogSvc) { m_fileDialogSvc = fileDialogSvc; }
  // How the desktop's rectangle is found (the platform's); without one the
  // default size is made for a 1024 x 768 desktop.
  void SetDesktopRectSource(std::function<geom::Rect<int>()> source) { m_desktopRect = std::move(source); }
  // The message boxes; null: the program's own.
  void SetResourceInterface(ResourceInterface* resources) { m_resources = resources; }

  geom::Rect<int> GetDefaultSize() const;

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  bool OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) override;
  void OnCommand(int commandId) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  bool OnClose() override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

  // IQVBaseWindow
  bool ShowWarning(const std::string& message, CanDisableWarning kind, std::function<bool()> stillWanted,
                   std::function<void(bool)> store) override;

  // Text commands from the listener thread: parsed there, posted to this
  // window's peer; throws nothing. Texts that arrive before the native
  // window exists or after it is gone are logged and dropped.
  void MessageParser(std::string text);
  // What the listener's callback holds instead of the frame itself.
  std::shared_ptr<TextCommandPoster> GetTextCommandPoster() const { return m_poster; }

  CommandRegistry& GetCommandRegistry() { return m_registry; }

  // The palette whose buttons are current; null when none. Not owned.
  Palette* GetCurrentPalette() const { return m_currentPalette; }
  void SetCurrentPalette(Palette* palette) { m_currentPalette = palette; }

  // Reads the file into a new song with the reader of its kind and makes it
  // the current one; false (with the reason shown) when it could not be
  // read, the open song staying as it was.
  bool OpenDocument(const std::filesystem::path& path);
  // Writes the song to its file (asking for a name when it has none); 0
  // saved, 2 cancelled or failed.
  int Save();
  int SaveAs();
  // When the song was changed: asks whether to save it. 0 saved, 1 not
  // saved, 2 cancel.
  int QuerySaveChanges();
  // The title bar's text for the current song.
  void UpdateTitle();

 private:
  void RegisterFileCommands();
  void RegisterEditCommands();
  void RegisterViewCommands();
  int Ask(const std::string& text, int buttons, int icon);
  const IUndo* CurrentUndo() const;
  void UndoOrRedo(bool undo);
  void Refresh();

  IQVCoreContext* m_context;
  std::filesystem::path m_inputFile;
  IWindowFactory* m_factory;
  const iface::core::IOService* m_osService = nullptr;
  iface::ui::IFileDialogSvc* m_fileDialogSvc = nullptr;
  ResourceInterface* m_resources = nullptr;
  std::function<geom::Rect<int>()> m_desktopRect;
  std::string m_title;
  CommandRegistry m_registry;
  std::shared_ptr<TextCommandPoster> m_poster;
  Palette* m_currentPalette = nullptr;
};

}  // namespace qv
