#pragma once

// The program's main window: its menu bar and accelerators, the command
// registry every menu item, key and posted command ends in, the text
// commands from the TCP listener, the document named on the command line,
// and the close that must not lose the user's work.
//
// Start-up builds the object before the context is initialised; Setup runs
// while its native window is created, after that. Once the native window
// exists its peer owns the object and deletes it with the window.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/dialogdata/edit_command_args.h"
#include "qvcleancore/dialogdata/preferences_args.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcore/commands/command_registry.h"
#include "qvcore/commands/message_parser.h"
#include "qvcore/files/filehandler.h"
#include "qvcore/frame/frame_printing.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/panes/ipalette.h"
#include "qvcore/palettes/trackpalette.h"
#include "qvcore/panes/statuswindow.h"
#include "qvcore/tools/iplaybackdevicestate.h"

namespace qv {

class IconWindow;
class IQVCoreContext;
class IUndo;
class IWindowFactory;
class IPalette;
class PageDetails;
class PlayWindow;
class ResourceInterface;
class RulerWindow;
class WorkWindow;
enum class ConnectorKind;

namespace iface::core {
class IOService;
}
namespace io {
class FolderManager;
}

// The private message that carries a play tick from a text command.
inline constexpr unsigned kFrameSetPlayTickMessage = kSetPlayTickMessage;
// The player's messages, posted from the play timer: 1084 + the event type.
inline constexpr unsigned kFirstPlayerMessage = 1084;
inline constexpr unsigned kLastPlayerMessage = 1088;
// What the frame posts itself for an action on a score object of the open
// song, the object's id in the second parameter: the display list follows
// the change once the edit that made it is complete.
inline constexpr unsigned kRefreshDisplayedMessage = 1074;
inline constexpr unsigned kRemoveFromDisplayMessage = 1075;
inline constexpr unsigned kAddToDisplayMessage = 1076;
// More object actions than this waiting for their messages (a paste, a
// clear or an undo of many objects) are not posted one by one: the page is
// rebuilt once instead, which costs what the page holds, not what the edit
// touched, and keeps the message queue far from its limit.
inline constexpr int kMaxPendingDisplayMessages = 64;

// The menu and accelerator resources of the frame.
inline constexpr const char* kFrameMenuName = "QVMAINMENU";
inline constexpr int kNormalAccelerators = 1000;
inline constexpr int kTextEditAccelerators = 133;

// The parts of `area` that none of `covers` overlaps, as rectangles that do
// not overlap each other; nothing for an empty area.
std::vector<geom::Rect<int>> UncoveredParts(const geom::Rect<int>& area, const std::vector<geom::Rect<int>>& covers);

// (0, 0, (width / 4) * 3, (height / 3) * 2) of the desktop's size.
geom::Rect<int> FrameDefaultSize(int desktopWidth, int desktopHeight);

class QVFrameWindow final : public IWindow, public IQVBaseWindow, public IDocumentViews, public IPaletteHost,
                            public ITrackCommands, public IPageOrBarNavigator, public IPlaybackDeviceState {
 public:
  QVFrameWindow(IQVCoreContext* context, std::filesystem::path inputFile, IWindowFactory* factory);
  ~QVFrameWindow() override;

  // Set by start-up before the native window exists; not owned.
  void SetOSService(const iface::core::IOService* osService) { m_osService = osService; }
  // The folders and, through them, the file dialogs of the file commands.
  void SetFolderManager(io::FolderManager* folders) { m_folders = folders; }
  // The wait cursor and dropped files for the file handler.
  void SetFileHandlerPlatform(FileHandlerPlatform platform) { m_fileHandlerPlatform = std::move(platform); }
  // How the desktop's rectangle is found (the platform's); without one the
  // default size is made for a 1024 x 768 desktop.
  void SetDesktopRectSource(std::function<geom::Rect<int>()> source) { m_desktopRect = std::move(source); }
  // The message boxes; null: the program's own.
  void SetResourceInterface(ResourceInterface* resources) { m_resources = resources; }
  // The printer and its dialogs (the platform's); without them the printing
  // commands do nothing.
  void SetPrintingPlatform(PrintingPlatform platform) { m_printing = std::move(platform); }

  geom::Rect<int> GetDefaultSize() const;

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  bool OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) override;
  void OnCommand(int commandId) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  // Asks about unsaved changes (a cancel keeps the window), then ends the
  // work: playback stops, the colours, filters and panes' layout are stored.
  bool OnClose() override;
  // The same question when the session ends; the work ends once it does.
  bool OnQueryEndSession() override;
  void OnEndSession(bool ending) override;
  void OnDropFiles(void* dropHandle) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

  // IQVBaseWindow
  bool ShowWarning(const std::string& message, CanDisableWarning kind, std::function<bool()> stillWanted,
                   std::function<void(bool)> store) override;
  int EditObject(IMusicObjectBase& object, DisplayObjectType part) override;

  // ITrackCommands: the track palette's commands.
  void EditTrack(const std::shared_ptr<Track>& track) override;
  void MergeTrack(const std::shared_ptr<Track>& track) override;
  void DeleteTrack(const std::shared_ptr<Track>& track) override;

  // Text commands from the listener thread: parsed there, posted to this
  // window's peer; throws nothing. Texts that arrive before the native
  // window exists or after it is gone are logged and dropped.
  void MessageParser(std::string text);
  // What the listener's callback holds instead of the frame itself.
  std::shared_ptr<TextCommandPoster> GetTextCommandPoster() const { return m_poster; }

  CommandRegistry& GetCommandRegistry() { return m_registry; }

  // Posts a report of the player (kind 0 to 4, two values) to this window as
  // message 1084 + kind, which publishes it on the notification bus on the
  // user-interface thread. Any thread (the play timer's); false, posting
  // nothing, for another kind and before or after the native window.
  bool PostPlayerMessage(int kind, int first, int second);

  // The panes, made by the constructor; their native windows by Setup.
  IconWindow* GetIconWindow() const { return m_iconWindow; }
  StatusWindow* GetStatusWindow() const { return m_statusWindow; }
  WorkWindow* GetWorkWindow() const { return m_workWindow; }
  RulerWindow* GetRulerWindow() const { return m_rulerWindow; }
  PlayWindow* GetPlayWindow() const { return m_playWindow; }

  // The palette whose buttons are current; null when none. Not owned.
  IPalette* GetCurrentPalette() const override { return m_currentPalette; }
  // Brings the palette to the top; a new current palette (or none) is
  // published as "QVBaseWnd.CurrentPalette" with its name, which every
  // palette hears.
  void SetCurrentPalette(IPalette* palette) override;

  // Made by Setup; every document is opened, merged and saved through it.
  FileHandler* GetFileHandler() const { return m_fileHandler.get(); }
  // While set, the automatic layout runs: every command is greyed and
  // refused, and text commands are dropped with a log line.
  void SetAutoLayoutRunning(bool running) { m_autoLayoutRunning.store(running); }
  bool IsAutoLayoutRunning() const { return m_autoLayoutRunning.load(); }
  // How a run of the automatic layout executes, on its worker thread; by
  // default the run's own Execute. Tests stand in their own.
  using AutoLayoutExecutor = std::function<AutoLayoutStats(IAutoLayout& run)>;
  void SetAutoLayoutExecutor(AutoLayoutExecutor executor) { m_autoLayoutExecutor = std::move(executor); }
  // Set while a reader builds a song that replaces the open one: object
  // notifications of that song are not for the display.
  bool IsLoadingDocument() const { return m_loadingDocument.load(); }
  // The title bar's text for the current song.
  void UpdateTitle();
  // IPageOrBarNavigator: nothing for a target without digits or with digits
  // that are all zeros; otherwise goes to that page, or to the page holding
  // that bar, and redraws the page. Digits beyond the int range throw
  // std::out_of_range ("stoi argument out of range").
  void GotoPageOrBar(const GotoTarget& target) override;
  // IPlaybackDeviceState
  bool PlaybackHoldsMidiDevice() const override;

  // IDocumentViews: until the page window exists the frame's client area
  // stands for the page.
  void StopPlayback() override;
  void RefreshPlayer(Tick highestNoteTick) override;
  void ResetForNewSong(bool flush) override;
  void SetRelayout() override;
  void ScrollHome() override;
  void RepaintPage() override;
  IWindow* GetPageWindow() override;

 private:
  void RegisterFileCommands();
  void CMPrint();
  // Lays the screen's page out and paints it again (after printing or a new
  // page setup).
  void ShowScreenPage();
  void RegisterToolCommands();
  // Lyrics for Selection and the verse-line keys of the lyric tool.
  void RegisterLyricCommands();
  void RegisterConnectorCommands();
  void CMTieSelected();
  void CMSlurSelected();
  void CMBeamSelected();
  void CMTupletiseSelected();
  void ConnectSelection(ConnectorKind kind);
  void RegisterEditCommands();
  void RegisterViewCommands();
  void RegisterPaneCommands();
  // The play pane's commands and the bridge from the player's reports.
  void RegisterPlayerCommands();
  void RegisterPageCommands();
  // The Score menu's commands that ask for their arguments in a dialog.
  void RegisterScoreCommands();
  void CMCompress();
  void CMQuantise();
  void CMShift();
  // Insert and Delete: bars at the marker, on the current stave or all.
  void CMInsert();
  void CMDelete();
  void InsertOrDeleteBars(bool insert);
  // The Settings menu's MIDI device and metronome dialogs.
  void RegisterSettingsCommands();
  // Clear, Select and Edit Selected: the selection's commands.
  void RegisterObjectCommands();
  // Adding staves by clef, deleting the current stave and adding a track.
  void RegisterStaveCommands();
  void CMDeleteCurrentStave();
  void CMAddTrack();
  // Deletes the selection as one undo step.
  void Clear();
  void DeleteSelection(const std::string& undoName);
  void CMSelect();
  void CMEditSelected();
  // Edit Selected for a selection of lyrics only.
  void CMEditSelectedLyrics();
  void CMMidiDevices();
  void CMMetronome();
  // How a standard MIDI file is read into staves.
  void CMMidiFilePreferences();
  // The Settings menu's Display Preferences dialog.
  void RegisterDisplayPrefsCommands();
  void CMDisplayPreferences();
  // Transpose, Go To, About, and the information, paths and statistics
  // dialogs.
  void RegisterDialogCommands();
  void CMTranspose();
  void CMGoto();
  void CMAbout();
  void CMLayout();
  void CMPreferences();
  // Copies the current page to the clipboard as a picture, behind a
  // progress box.
  void CMCopyPage();
  // Cut, Copy, Paste, Paste Special, Set Filters and Deselect All.
  void RegisterClipboardCommands();
  // The selection written in the program's own format; false when nothing
  // was selected or it could not be written.
  bool CopySelectionToClipboard();
  // What the clipboard holds merged in at the marker as one undo step.
  void PasteFromClipboard(FilterKind filter);
  void CMPasteSpecial();
  void CMSetFilters();
  // The debug menu's switches of the page's drawing.
  void RegisterDebugCommands();
  // The tool bar's ruler division and note spacing steps, and Hide / Show
  // Selected.
  void RegisterViewStepCommands();
  // The symbol palette's commands on the music font's glyph catalog.
  void RegisterGlyphCommands();
  // Hides or shows every selected object off a locked track as one undo
  // step.
  void SetSelectionHidden(bool hidden);
  void CMInformation();
  // A change of what the song saves beside its objects (its texts and
  // numbering): made as one undo step of that name, which marks the song
  // modified; undo runs putBack, redo runs change again. Both run on the
  // context and the song as they are then, never on this window.
  void ChangeDocument(const std::string& undoName, std::function<void()> change, std::function<void()> putBack);
  void CMShowPaths();
  void CMShowStatistics();
  // Copies of the selection laid one after the other; the dialog starts
  // from the values confirmed the last time.
  void CMReplicate();
  // The automatic layout over the selection, or over the whole song, which
  // it selects first.
  void CMAutoLayout();
  void CMAutoLayoutWholeScore();
  void AutoLayoutSelectionOrScore(bool wholeScore);
  // Runs the automatic layout behind the progress window; the caller has
  // opened the undo step. Throws what the run threw.
  AutoLayoutStats ExecuteAutoLayout(const std::shared_ptr<ISong>& song, const dlg::AutoLayoutArgs& args);
  bool IsPlayerStopped() const;
  void MakePaneWindows();
  // False when there is no such page.
  bool TurnPage(int step);
  // Shows the page and has its display objects made anew.
  void ShowPage(PageDetails& pages, int page);
  int Ask(const std::string& text, int buttons, int icon);
  const IUndo* CurrentUndo() const;
  void UndoOrRedo(bool undo);
  void Refresh();
  // The display bridge: an action on a score object of the open song
  // becomes one of the display messages, or a rebuild of the whole page
  // when too many are waiting.
  void OnObjectAction(ActionType type, const IPersistable* object);
  bool OnDisplayMessage(unsigned message, std::int64_t id);
  // False when the user chose to keep working (a cancelled question, or a
  // Yes whose save failed).
  bool SaveOrDiscardChanges();
  // Stops playback and stores what outlives the run; once only.
  void EndWork();


  IQVCoreContext* m_context;
  std::filesystem::path m_inputFile;
  IWindowFactory* m_factory;
  const iface::core::IOService* m_osService = nullptr;
  io::FolderManager* m_folders = nullptr;
  FileHandlerPlatform m_fileHandlerPlatform;
  PrintingPlatform m_printing;
  std::unique_ptr<FileHandler> m_fileHandler;
  std::atomic<bool> m_loadingDocument{false};
  std::atomic<bool> m_autoLayoutRunning{false};
  AutoLayoutExecutor m_autoLayoutExecutor;
  dlg::ReplicateArgs m_replicateArgs;
  // Display messages posted and not yet handled; past the limit the page
  // is rebuilt instead and nothing more is posted until they are handled.
  int m_pendingDisplayMessages = 0;
  bool m_displayOverflow = false;
  bool m_workEnded = false;
  // The last play position published, and whether a playback runs: the
  // page's tracker is told where playback ended.
  std::string m_lastPlayTick;
  bool m_playerRunning = false;
  std::vector<boost::signals2::scoped_connection> m_subscriptions;
  ResourceInterface* m_resources = nullptr;
  std::function<geom::Rect<int>()> m_desktopRect;
  std::string m_title;
  CommandRegistry m_registry;
  std::shared_ptr<TextCommandPoster> m_poster;
  IPalette* m_currentPalette = nullptr;
  // The panes: owned here until their native windows exist, then by their
  // peers.
  IconWindow* m_iconWindow = nullptr;
  StatusWindow* m_statusWindow = nullptr;
  WorkWindow* m_workWindow = nullptr;
  RulerWindow* m_rulerWindow = nullptr;
  PlayWindow* m_playWindow = nullptr;
  std::vector<std::unique_ptr<IWindow>> m_unplacedPanes;
  // Where the last size placed the visible panes (client coordinates).
  std::vector<Rect> m_paneRects;
};

}  // namespace qv
