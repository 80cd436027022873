#include "qvcore/frame/qvframewindow.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/log.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/platform/os_service.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/dlg/warningdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/frame_palette_commands.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/panes/iconwindow.h"
#include "qvcore/panes/ipalette.h"
#include "qvcore/panes/mididevicehelpers.h"
#include "qvcore/panes/playwindow.h"
#include "qvcore/panes/rulerwindow.h"
#include "qvcore/panes/statuswindow.h"
#include "qvcore/panes/workwindow.h"
#include "qvcore/tools/asyncnoteplayer.h"
#include "qvcore/tools/imusictool.h"

namespace qv {

namespace frame_window {

constexpr int kUndoLabelString = 379;
// The player menu's items as they change with the player.
constexpr const char* kPlayLabel = "&Play\tCtrl+L";
constexpr const char* kStopLabel = "&Stop\tCtrl+L";
constexpr const char* kPauseLabel = "&Pause";
constexpr const char* kResumeLabel = "&Resume";
// The bars' heights and where their native windows are first made.
constexpr int kIconBarHeight = 28;
constexpr int kPlayBarHeight = 28;
constexpr int kRulerHeight = 24;
constexpr int kStatusHeight = 24;
constexpr int kPaneOffset = 30;
constexpr geom::Rect<int> kIconWindowRect{0, 0, 470, 28};
constexpr geom::Rect<int> kStatusWindowRect{0, 150, 470, 174};
constexpr geom::Rect<int> kPlayWindowRect{0, 28, 470, 56};
// Commands of the panes and the keys they take first.
constexpr int kCmdDivisionsMatchNote = 32774;
constexpr int kCmdPlayNoteWhenDragging = 32775;
constexpr int kCmdSnap = 32776;
constexpr int kCmdEnter = 32797;
constexpr int kCmdEscape = 32798;
constexpr int kCmdBackspace = 32801;
constexpr int kCmdCyclePositionFormat = 32911;
constexpr int kCmdPreviousPage = 6074;
constexpr int kCmdNextPage = 6075;
constexpr int kCmdZoomOut = 513;
constexpr int kCmdZoomPageWidth = 514;
constexpr int kCmdZoomFullPage = 515;
constexpr int kCmdZoomActualSize = 663;
constexpr int kCmdLeft = 523;
constexpr int kCmdRight = 524;
constexpr int kCmdUp = 525;
constexpr int kCmdDown = 526;
constexpr int kCmdPageUp = 527;
constexpr int kCmdPageDown = 528;
constexpr int kCmdSpace = 32794;
constexpr int kCmdTab = 32795;
constexpr int kCmdShiftTab = 32796;
constexpr int kCmdCtrlTab = 32799;
constexpr int kCmdCtrlShiftTab = 32800;

}  // namespace frame_window

geom::Rect<int> FrameDefaultSize(int desktopWidth, int desktopHeight) {
  return geom::Rect<int>{0, 0, (desktopWidth / 4) * 3, (desktopHeight / 3) * 2};
}

QVFrameWindow::QVFrameWindow(IQVCoreContext* context, std::filesystem::path inputFile, IWindowFactory* factory)
    : m_context(context),
      m_inputFile(std::move(inputFile)),
      m_factory(factory),
      m_title(kProgramTitle),
      m_poster(std::make_shared<TextCommandPoster>()) {
  if (m_context != nullptr) {
    m_context->SetFrameWindow(this);
  }
  auto icon = std::make_unique<IconWindow>();
  auto status = std::make_unique<StatusWindow>(this);
  auto work = std::make_unique<WorkWindow>(frame_window::kPaneOffset);
  auto ruler = std::make_unique<RulerWindow>(frame_window::kPaneOffset);
  auto play = std::make_unique<PlayWindow>(m_context);
  m_iconWindow = icon.get();
  m_statusWindow = status.get();
  m_workWindow = work.get();
  m_workWindow->MakePalettes();
  m_rulerWindow = ruler.get();
  m_playWindow = play.get();
  m_unplacedPanes.push_back(std::move(icon));
  m_unplacedPanes.push_back(std::move(status));
  m_unplacedPanes.push_back(std::move(work));
  m_unplacedPanes.push_back(std::move(ruler));
  m_unplacedPanes.push_back(std::move(play));
}

QVFrameWindow::~QVFrameWindow() {
  // The listener may still hold the poster: from here on its texts are
  // dropped instead of reaching a peer that is going.
  m_poster->Detach();
  if (m_context != nullptr && m_context->GetFrameWindow() == this) {
    m_context->SetFrameWindow(nullptr);
  }
}

geom::Rect<int> QVFrameWindow::GetDefaultSize() const {
  const geom::Rect<int> desktop = m_desktopRect ? m_desktopRect() : geom::Rect<int>{0, 0, 1024, 768};
  return FrameDefaultSize(desktop.right - desktop.left, desktop.bottom - desktop.top);
}

WindowParams QVFrameWindow::GetWindowParams() const {
  WindowParams params;
  params.name = m_title;
  params.frameKind = 1;
  params.iconId = kProgramIconId;
  params.menuName = kFrameMenuName;
  params.acceleratorId = kNormalAccelerators;
  params.hasBackground = true;
  params.backgroundColour = 0xFFFFFF;
  params.plainPainting = true;
  return params;
}

void QVFrameWindow::Setup() {
  if (m_osService != nullptr) {
    QV_LOG_INFO("platform: {} - {}", m_osService->GetOSName(), m_osService->GetProcessDescription());
  } else {
    QV_LOG_INFO("unknown platform");
  }
  LogMidiDevices();
  if (m_context->GetApplicationTitle().empty()) {
    m_context->SetApplicationTitle(kProgramTitle);
  }
  IWindowPeer* peer = GetPeer();
  MakePaneWindows();
  if (peer != nullptr) {
    peer->LoadAccelerators(kNormalAccelerators);
  }
  m_fileHandler = std::make_unique<FileHandler>(
      m_context, m_context->GetNotifier(), this, this, [this] { m_loadingDocument.exchange(true); },
      [this] { m_loadingDocument.exchange(false); });
  m_fileHandler->SetFolderManager(m_folders);
  m_fileHandler->SetPlatform(m_fileHandlerPlatform);
  m_fileHandler->RegisterCommands(m_registry, [this] { return m_autoLayoutRunning.load(); });
  RegisterFileCommands();
  RegisterEditCommands();
  RegisterViewCommands();
  RegisterPaneCommands();
  RegisterPlayerCommands();
  RegisterPageCommands();
  RegisterScoreCommands();
  RegisterSettingsCommands();
  RegisterToolCommands();
  RegisterLyricCommands();
  RegisterConnectorCommands();
  RegisterPaletteCommands(m_registry, *m_workWindow, m_context->GetNotifier());
  RegisterObjectCommands();
  RegisterDialogCommands();
  RegisterClipboardCommands();
  RegisterDebugCommands();
  RegisterStaveCommands();
  RegisterViewStepCommands();
  RegisterDisplayPrefsCommands();
  RegisterGlyphCommands();
  m_fileHandler->AddFilesToMenu();
  if (INotifier* notifier = m_context->GetNotifier()) {
    for (const PropertyId id :
         {PropertyId::FileLoad, PropertyId::FileNew, PropertyId::FileSave, PropertyId::StartNewOperation}) {
      m_subscriptions.emplace_back(notifier->SubscribeProperty(id, false, [this](const std::string&) { UpdateTitle(); }));
    }
    m_subscriptions.emplace_back(notifier->SubscribeAction(
        [this](ActionType type, const IPersistable* object) { OnObjectAction(type, object); }));
  }
  if (peer != nullptr) {
    peer->AcceptDroppedFiles(true);
  }
  m_poster->Attach(peer);
  // Outputs first: the user reads about the device that plays before the one
  // that records.
  if (m_context->GetConfig()->GetBool("configure.mididevices", false)) {
    ConfigureMidiOutDevice(*m_context);
    ConfigureMidiInDevice(*m_context);
  }
  m_fileHandler->OpenOrNew(m_inputFile, FilterKind::FileIn, true, true);
  UpdateTitle();
}

void QVFrameWindow::RegisterFileCommands() {
  m_registry.Register(cmd::kExit, [this] {
    if (GetPeer() != nullptr) {
      GetPeer()->Close();
    }
  });
  RegisterPrintCommands(m_registry, *m_context, *this, m_printing, [this] { CMPrint(); }, [this] { ShowScreenPage(); });
}

void QVFrameWindow::CMPrint() {
  PrintSong(
      *m_context, *this, m_printing,
      [this](const std::string& text) { Ask(text, message_box::kButtonsOk, message_box::kIconWarning); },
      [this] { ShowScreenPage(); });
}

void QVFrameWindow::ShowScreenPage() {
  if (PageDetails* pages = m_context->GetPageDetails()) {
    ShowPage(*pages, m_context->GetCurrentPage());
  } else {
    Refresh();
  }
}

void QVFrameWindow::RegisterEditCommands() {
  m_registry.Register(
      cmd::kUndo, [this] { UndoOrRedo(true); },
      [this](ICommandEnabler& item) {
        const IUndo* undo = CurrentUndo();
        const bool can = undo != nullptr && undo->CanUndo();
        item.Enable(can);
        std::string label = ResourceInterface().GetString(frame_window::kUndoLabelString);
        const std::string name = can ? undo->UndoName() : std::string();
        if (const auto at = label.find("{}"); at != std::string::npos) {
          label.replace(at, 2, name);
        }
        if (!label.empty()) {
          item.SetText(label);
        }
      });
  m_registry.Register(
      cmd::kRedo, [this] { UndoOrRedo(false); },
      [this](ICommandEnabler& item) {
        const IUndo* undo = CurrentUndo();
        item.Enable(undo != nullptr && !undo->IsRedoListEmpty());
      });
  // The page shows the new selection at once: a replaced selection names no
  // object to repaint.
  m_registry.Register(cmd::kSelectAll, [this] {
    if (const std::shared_ptr<ISong> song = m_context->GetSong()) song->SelectAll();
    if (PageWindow* page = m_context->GetPageWindow(); page != nullptr && page->GetPeer() != nullptr) {
      page->GetPeer()->Invalidate({});
    }
  });
}

const IUndo* QVFrameWindow::CurrentUndo() const {
  const IUndoManager* manager = m_context->GetUndoManager();
  return manager != nullptr ? manager->GetUndo() : nullptr;
}

void QVFrameWindow::UndoOrRedo(bool undo) {
  if (auto song = m_context->GetSong()) {
    if (undo) {
      song->Undo();
    } else {
      song->Redo();
    }
    Refresh();
  }
}

void QVFrameWindow::ChangeDocument(const std::string& undoName, std::function<void()> change,
                                   std::function<void()> putBack) {
  const std::shared_ptr<ISong> song = m_context->GetSong();
  IUndoManager* manager = m_context->GetUndoManager();
  IUndo* undo = manager != nullptr ? manager->GetUndo() : nullptr;
  if (song == nullptr || undo == nullptr) {
    change();
    return;
  }
  song->StartNewOperation(undoName, 1);
  change();
  undo->RegisterActions(std::move(putBack), std::move(change), "");
}

void QVFrameWindow::MakePaneWindows() {
  using namespace frame_window;
  INotifier* notifier = m_context->GetNotifier();
  m_iconWindow->SetContext(m_context, notifier);
  m_statusWindow->SetContext(m_context, notifier);
  m_workWindow->SetContext(m_context, notifier);
  m_rulerWindow->SetContext(m_context, notifier);
  m_playWindow->SetContext(m_context, notifier);
  if (IWindowFactory* factory = m_context->GetWindowFactory(); factory != nullptr && GetPeer() != nullptr) {
    // A pane belongs to its peer as soon as its native window exists; one
    // that could not be made (or whose set-up threw) stays here.
    const auto place = [this, factory](IWindow& pane, const Rect& rect) {
      if (factory->CreateChildWindow(pane, *this, rect)) {
        std::erase_if(m_unplacedPanes, [&pane](std::unique_ptr<IWindow>& held) {
          return held.get() == &pane && held.release() != nullptr;
        });
      }
    };
    place(*m_iconWindow, kIconWindowRect);
    place(*m_statusWindow, kStatusWindowRect);
    place(*m_workWindow, m_workWindow->GetDefaultRect());
    place(*m_rulerWindow, m_rulerWindow->GetInitialRect());
    place(*m_playWindow, kPlayWindowRect);
  }
  m_workWindow->RestoreLayout();
}

void QVFrameWindow::RegisterPageCommands() {
  using namespace frame_window;
  // Each runs on the page window once the work window has made it.
  const auto onPage = [this](void (PageWindow::*action)()) {
    return [this, action] {
      if (PageWindow* page = m_context->GetPageWindow()) {
        (page->*action)();
      }
    };
  };
  // The same, but not while the status line's position edit takes the keys.
  const auto onPageUnlessEditing = [this](void (PageWindow::*action)()) {
    return [this, action] {
      PageWindow* page = m_context->GetPageWindow();
      if (page != nullptr && !m_statusWindow->IsPositionEditing()) {
        (page->*action)();
      }
    };
  };
  const auto zoomAndRepaint = [this](void (PageWindow::*zoom)()) {
    return [this, zoom] {
      if (PageWindow* page = m_context->GetPageWindow()) {
        (page->*zoom)();
        RepaintPage();
      }
    };
  };
  m_registry.Register(kCmdZoomOut, onPage(&PageWindow::ZoomOut));
  m_registry.Register(kCmdZoomPageWidth, zoomAndRepaint(&PageWindow::ZoomPageWidth));
  m_registry.Register(kCmdZoomFullPage, zoomAndRepaint(&PageWindow::ZoomFullPage));
  m_registry.Register(kCmdZoomActualSize, onPage(&PageWindow::ZoomActualSize));
  m_registry.Register(kCmdLeft, onPage(&PageWindow::OnPreviousKey));
  m_registry.Register(kCmdRight, onPage(&PageWindow::OnNextKey));
  m_registry.Register(kCmdUp, onPage(&PageWindow::OnUpArrow));
  m_registry.Register(kCmdDown, onPage(&PageWindow::OnDownArrow));
  m_registry.Register(kCmdSpace, onPage(&PageWindow::DropObject));
  m_registry.Register(kCmdTab, onPageUnlessEditing(&PageWindow::OnNextKey));
  m_registry.Register(kCmdShiftTab, onPageUnlessEditing(&PageWindow::OnPreviousKey));
  m_registry.Register(kCmdCtrlTab, onPageUnlessEditing(&PageWindow::OnCtrlTabKey));
  m_registry.Register(kCmdCtrlShiftTab, onPageUnlessEditing(&PageWindow::OnCtrlShiftTabKey));
  // Scrolling that finds no more page to scroll turns the page.
  m_registry.Register(kCmdPageUp, [this] {
    PageWindow* page = m_context->GetPageWindow();
    if (page != nullptr && !page->PageUp() && TurnPage(-1)) {
      page->ScrollToEnd();
    }
  });
  m_registry.Register(kCmdPageDown, [this] {
    PageWindow* page = m_context->GetPageWindow();
    if (page != nullptr && !page->PageDown() && TurnPage(1)) {
      page->ScrollHome();
    }
  });
}

void QVFrameWindow::RegisterPaneCommands() {
  using namespace frame_window;
  // The status line's own edit takes Enter, Escape and Backspace first.
  m_registry.Register(kCmdEnter, [this] {
    if (!m_statusWindow->ApplyEditText()) {
      if (PageWindow* page = m_context->GetPageWindow()) {
        page->EndToolEdit();
      }
    }
  });
  m_registry.Register(kCmdEscape, [this] {
    if (!m_statusWindow->CancelEdit()) {
      if (PageWindow* page = m_context->GetPageWindow()) {
        page->CancelToolEdit();
      }
    }
  });
  m_registry.Register(kCmdBackspace, [this] {
    PageWindow* page = m_context->GetPageWindow();
    if (page == nullptr || !page->OnBackspace()) {
      m_statusWindow->OnBackspace();
    }
  });
  m_registry.Register(kCmdCyclePositionFormat, [this] { m_statusWindow->CyclePositionFormat(); });
  m_registry.Register(kCmdPreviousPage, [this] { TurnPage(-1); });
  m_registry.Register(kCmdNextPage, [this] { TurnPage(1); });
  // The toggles change the setting only; the status buttons follow what the
  // context publishes.
  m_registry.Register(kCmdDivisionsMatchNote,
                      [this] { m_context->SetDivisionsMatchNote(!m_context->GetDivisionsMatchNote()); });
  m_registry.Register(kCmdPlayNoteWhenDragging, [this] {
    const bool on = !m_context->GetPlayNoteWhenDragging();
    m_context->SetPlayNoteWhenDragging(on);
    // The current tool sounds notes from now on, or stops.
    const std::shared_ptr<IMusicTool> tool = m_context->GetCurrentMusicTool();
    if (!tool) return;
    if (!on) {
      if (tool->GetNotePlayer() != nullptr) tool->ClearNotePlayer();
    } else if (const auto object = tool->GetNewObject(); object && object->IsNote() && !tool->GetNotePlayer()) {
      tool->SetNotePlayer(CreateToolNotePlayer(static_cast<std::int32_t>(m_context->GetNotePlayerDevice())));
    }
  });
  m_registry.Register(kCmdSnap,
                      [this] { m_context->SetSnap(m_context->GetSnap() == Snap::On ? Snap::Off : Snap::On); });
}

void QVFrameWindow::RegisterPlayerCommands() {
  using namespace frame_window;
  const auto onModel = [this](void (IPlayWindowModel::*call)()) {
    return [this, call] {
      if (IPlayWindowModel* model = m_playWindow->GetModel()) {
        (model->*call)();
      }
    };
  };
  // Play turns into Stop while the song plays, Pause into Resume while
  // paused.
  m_registry.Register(
      cmd::kPlay, [this] { m_playWindow->PlayAll(-1, -1); },
      [this](ICommandEnabler& item) {
        const IPlayWindowModel* model = m_playWindow->GetModel();
        item.Enable(true);
        item.SetText(model != nullptr && (model->IsPlaying() || model->IsRecording()) ? kStopLabel : kPlayLabel);
      });
  m_registry.Register(cmd::kRecord, [this] {
    m_context->SetEditorValue(0);
    m_playWindow->Record();
  });
  m_registry.Register(cmd::kStop, [this] { m_playWindow->Stop(); });
  m_registry.Register(cmd::kPause, onModel(&IPlayWindowModel::TogglePause), [this](ICommandEnabler& item) {
    const IPlayWindowModel* model = m_playWindow->GetModel();
    item.Enable(true);
    item.SetText(model != nullptr && model->IsPaused() ? kResumeLabel : kPauseLabel);
  });
  m_registry.Register(cmd::kRewind, onModel(&IPlayWindowModel::UpdatePlayMarkers));
  m_registry.Register(cmd::kPlaySelected, [this] { m_playWindow->PlaySelection(-1, -1); });
  m_registry.Register(cmd::kPlayStave, [this] { m_playWindow->PlayStave(-1, -1); });
  m_registry.Register(cmd::kPlayTrack, [this] { m_playWindow->PlayTrack(-1, -1); });
  m_registry.Register(cmd::kStepRecord, [this] {
    m_context->SetEditorValue(1);
    m_playWindow->CreatePlayer();
  });
  m_registry.Register(cmd::kCloseDevices, [this] { m_playWindow->CloseDevices(); });
  INotifier* notifier = m_context->GetNotifier();
  if (notifier == nullptr) {
    return;
  }
  // Every report of the player moves the play position; the record start
  // also starts taking MIDI input.
  m_subscriptions.emplace_back(notifier->SubscribeEvent([this](EventType type, int first, int second) {
    if (IPlayWindowModel* model = m_playWindow->GetModel()) {
      model->MidiUpdatePlayBar(first, second);
      if (type == EventType::RecordStart) {
        model->BeginRecording();
      }
    }
  }));
  m_subscriptions.emplace_back(notifier->SubscribeProperty(
      PropertyId::PlayTick, false, [this](const std::string& value) { m_lastPlayTick = value; }));
  // The page's play tracker stops where playback ended, once per playback.
  m_subscriptions.emplace_back(notifier->SubscribePlayerStatus([this, notifier](PlayerStatus status) {
    if (status == PlayerStatus::Playing) {
      m_playerRunning = true;
    } else if (std::exchange(m_playerRunning, false)) {
      notifier->Notify(PropertyId::PlayFinish, m_lastPlayTick.empty() ? std::string("0") : m_lastPlayTick);
    }
  }));
}

bool QVFrameWindow::TurnPage(int step) {
  PageDetails* pages = m_context->GetPageDetails();
  const int page = m_context->GetCurrentPage() + step;
  if (pages == nullptr || page < 1 || page > pages->GetMaxNumPages()) {
    return false;
  }
  QV_LOG_DEBUG("turning to page {}", page);
  ShowPage(*pages, page);
  return true;
}

void QVFrameWindow::ShowPage(PageDetails& pages, int page) {
  pages.GotoPage(graphics::OutputDeviceType::Screen, page);
  // The display objects are those of the page that was shown.
  SetRelayout();
  RepaintPage();
}

void QVFrameWindow::RegisterViewCommands() {
  m_registry.Register(cmd::kRefresh, [this] { Refresh(); });
}

// The page is laid out and drawn again as well: the frame's own repaint
// does not reach into its child windows.
void QVFrameWindow::Refresh() {
  SetRelayout();
  if (PageWindow* page = m_workWindow != nullptr ? m_workWindow->GetPageWindow() : nullptr;
      page != nullptr && page->GetPeer() != nullptr) {
    page->GetPeer()->Invalidate({});
  }
  if (IWindowPeer* peer = GetPeer()) {
    peer->Invalidate(peer->GetClientRect());
  }
}

void QVFrameWindow::GotoPageOrBar(const GotoTarget& target) {
  if (target.digits.empty() || target.digits.find_first_not_of("0123456789") != std::string::npos ||
      target.digits.find_first_not_of('0') == std::string::npos) {
    return;
  }
  int number = 0;
  try {
    number = std::stoi(target.digits);
  } catch (const std::out_of_range&) {
    throw std::out_of_range("stoi argument out of range");
  }
  PageDetails* pages = m_context->GetPageDetails();
  if (pages == nullptr) {
    return;
  }
  int page = number;
  if (!target.isPage) {
    const auto song = m_context->GetSong();
    if (song == nullptr) {
      return;
    }
    const ControlFlags& flags = m_context->GetControlFlags();
    const Tick start = GetBarStartTick(song->GetGlobalsList(), number - 1, static_cast<int>(song->GetCrotchetDuration()),
                                      flags.defaultNumerator, flags.defaultDenominator);
    page = pages->GetPageOfTick(graphics::OutputDeviceType::Screen, start);
    if (page < 1) {
      return;
    }
  }
  ShowPage(*pages, page);
}

bool QVFrameWindow::PlaybackHoldsMidiDevice() const {
  const IPlayWindowModel* model = m_playWindow != nullptr ? m_playWindow->GetModel() : nullptr;
  return model != nullptr && (model->HasOutputDevice() || model->HasInputDevice());
}

void QVFrameWindow::OnSize(const Size& clientSize) {
  using namespace frame_window;
  const int w = clientSize.width;
  const int h = clientSize.height;
  // A pane takes room when it is shown itself. Before the frame is first
  // shown no pane is visible on screen: asked that, the first sizing would
  // place none of them and the showing of the frame would move and repaint
  // each on screen.
  const auto visible = [](const IWindow* pane) { return pane->GetPeer() != nullptr && pane->GetPeer()->IsShown(); };
  m_paneRects.clear();
  const auto place = [this](IWindow* pane, const Rect& rect) {
    pane->GetPeer()->Move(rect);
    if (pane->GetPeer()->IsShown()) {
      m_paneRects.push_back(rect);
    }
  };
  int top = 0;
  if (visible(m_iconWindow)) {
    place(m_iconWindow, {-1, 0, w + 1, kIconBarHeight});
    top = kIconBarHeight;
  }
  if (visible(m_playWindow)) {
    place(m_playWindow, {-1, top, w + 1, top + kPlayBarHeight});
    top += kPlayBarHeight;
  }
  if (visible(m_rulerWindow)) {
    place(m_rulerWindow, {0, top, w, top + kRulerHeight});
    top += kRulerHeight;
  }
  const int workBottom = std::max(top, h - kStatusHeight);
  if (m_workWindow->GetPeer() != nullptr) {
    place(m_workWindow, {0, top, w, workBottom});
  }
  if (PageWindow* page = m_workWindow->GetPageWindow(); page != nullptr && page->GetPeer() != nullptr) {
    page->GetPeer()->Move({0, 0, w, workBottom - top});
  }
  if (m_statusWindow->GetPeer() != nullptr) {
    place(m_statusWindow, {-1, h - kStatusHeight, w + 1, h});
  }
  Refresh();
}

void QVFrameWindow::OnObjectAction(ActionType type, const IPersistable* object) {
  unsigned message = 0;
  switch (type) {
    case ActionType::Add:
      message = kAddToDisplayMessage;
      break;
    case ActionType::Remove:
      message = kRemoveFromDisplayMessage;
      break;
    case ActionType::Change:
      message = kRefreshDisplayedMessage;
      break;
    default:
      return;  // selection changes are drawn by the selection's own path
  }
  // A song being read is not the open one yet; the page is built anew once
  // it is.
  // Nor is anything shown object by object once the page is to be rebuilt:
  // an edit of the whole song sends a notice for each object.
  if (m_loadingDocument.load() || m_displayOverflow) {
    return;
  }
  const IMusicObjectBase* music = AsMusicObject(object);
  if (music == nullptr) music = dynamic_cast<const IMusicObjectBase*>(object);
  IWindowPeer* peer = GetPeer();
  // An object without an id is not in the song yet (a tool's new object
  // being set up): its addition brings it on screen.
  if (music == nullptr || peer == nullptr || object->GetId() == 0) {
    return;
  }
  const std::shared_ptr<ISong> song = m_context->GetSong();
  if (song == nullptr || music->GetSong().lock() != song) {
    return;
  }
  if (m_pendingDisplayMessages >= kMaxPendingDisplayMessages) {
    QV_LOG_DEBUG("{} display messages waiting: the page is rebuilt instead", m_pendingDisplayMessages);
    m_displayOverflow = true;
    SetRelayout();
    RepaintPage();
    return;
  }
  ++m_pendingDisplayMessages;
  peer->PostMessage(message, 0, static_cast<std::int64_t>(object->GetId()));
}

bool QVFrameWindow::OnDisplayMessage(unsigned message, std::int64_t id) {
  if (message < kRefreshDisplayedMessage || message > kAddToDisplayMessage) {
    return false;
  }
  m_pendingDisplayMessages = std::max(0, m_pendingDisplayMessages - 1);
  if (m_displayOverflow) {
    // The page is rebuilt from the song at its next paint, which comes after
    // every message waiting: showing each object first (a search of the
    // whole song for each) would only be thrown away.
    m_displayOverflow = m_pendingDisplayMessages > 0;
    return true;
  }
  DisplayList* list = m_context->GetDisplayList();
  if (list == nullptr) {
    return true;
  }
  const auto objectId = static_cast<std::uint64_t>(id);
  if (message == kAddToDisplayMessage) {
    list->AddObjectToDisplay(objectId);
  } else if (message == kRemoveFromDisplayMessage) {
    list->ClearObjectFromDisplay(objectId);
  } else {
    list->RefreshObject(objectId);
  }
  return true;
}

bool QVFrameWindow::OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
  if (OnDisplayMessage(message, lParam)) {
    return true;
  }
  if (message == kFrameSetPlayTickMessage) {
    if (INotifier* notifier = m_context->GetNotifier()) {
      notifier->Notify(PropertyId::PlayTick, std::to_string(static_cast<std::int32_t>(wParam)));
    }
    return true;
  }
  if (message >= kFirstPlayerMessage && message <= kLastPlayerMessage) {
    if (INotifier* notifier = m_context->GetNotifier()) {
      notifier->Notify(static_cast<EventType>(message - kFirstPlayerMessage), static_cast<int>(wParam),
                       static_cast<int>(lParam));
    }
    return true;
  }
  return false;
}

void QVFrameWindow::OnCommand(int commandId) {
  QV_LOG_DEBUG("command {}", commandId);
  // Nothing else touches the song while the automatic layout edits it.
  if (m_autoLayoutRunning.load()) {
    QV_LOG_WARN("command {} refused: the automatic layout is running", commandId);
    return;
  }
  RunCommandReportingFailure(m_registry, commandId, this);
}

void QVFrameWindow::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  // Items no command is registered for are shown greyed rather than doing
  // nothing when chosen.
  const int id = static_cast<int>(commandId);
  if (!m_registry.Contains(id) || m_autoLayoutRunning.load()) {
    enabler.Enable(false);
    return;
  }
  m_registry.Update(id, enabler);
}

bool QVFrameWindow::OnClose() {
  if (m_workEnded) {
    return true;  // the session's end has asked and stored already
  }
  if (!SaveOrDiscardChanges()) {
    return false;
  }
  EndWork();
  return true;
}

bool QVFrameWindow::OnQueryEndSession() { return m_workEnded || SaveOrDiscardChanges(); }

void QVFrameWindow::OnEndSession(bool ending) {
  if (!ending || m_workEnded) {
    return;
  }
  EndWork();
  // The process may be ended before the context's teardown writes the
  // settings file: it is written now.
  if (INotifier* notifier = m_context->GetNotifier()) {
    notifier->Notify(PropertyId::ConfigImportantChange, "");
  }
}

bool QVFrameWindow::SaveOrDiscardChanges() {
  // The user's work comes first: text typed but not entered counts as
  // entered, and a cancelled question (or a Yes whose save failed) keeps the
  // program running.
  EnterTypedText(m_context->GetCurrentMusicTool().get());
  const IUndoManager* manager = m_context->GetUndoManager();
  return manager == nullptr || !manager->IsModified() || m_fileHandler == nullptr ||
         m_fileHandler->QuerySaveChanges() != kQuestionCancel;
}

void QVFrameWindow::EndWork() {
  m_workEnded = true;
  // Playback and recording end before their windows go.
  m_playWindow->OnClose();
  // A setting that cannot be stored must not keep the program from closing.
  const auto save = [](const char* what, const std::function<void()>& store) {
    try {
      store();
    } catch (const std::exception& error) {
      QV_LOG_ERROR("the {} could not be saved: {}", what, error.what());
    }
  };
  save("colours", [this] { m_context->SaveColours(); });
  save("filters", [this] { m_context->SaveFilters(); });
  save("layout of the panes", [this] { m_workWindow->SaveLayout(); });
  m_poster->Detach();
}

void QVFrameWindow::OnDropFiles(void* dropHandle) {
  if (m_fileHandler != nullptr) {
    m_fileHandler->OnDropFiles(dropHandle);
  }
}

void QVFrameWindow::StopPlayback() {
  const IPlayWindowModel* model = m_playWindow->GetModel();
  if (model != nullptr && (model->IsPlaying() || model->IsRecording())) {
    m_playWindow->Stop();
  }
}

// Also while the play pane is hidden (and at start-up, before the frame
// shows): the panes show the song they were last refreshed for, and their
// scale must match the song the player publishes ticks of.
void QVFrameWindow::RefreshPlayer(Tick highestNoteTick) { m_playWindow->UpdateChildren(highestNoteTick); }

// The rulers and the page table are reset by the file handler.
void QVFrameWindow::ResetForNewSong(bool flush) {
  // The old song's display objects must not outlive it on the page.
  if (DisplayList* list = m_context->GetDisplayList(); list != nullptr && flush) {
    list->flush();
  }
}

void QVFrameWindow::SetRelayout() {
  if (DisplayList* list = m_context->GetDisplayList()) {
    list->SetRelayout(true);
  }
}

void QVFrameWindow::ScrollHome() {
  if (PageWindow* page = m_workWindow->GetPageWindow()) {
    page->ScrollHome();
  }
}

void QVFrameWindow::RepaintPage() {
  PageWindow* page = m_workWindow->GetPageWindow();
  if (page != nullptr && page->GetPeer() != nullptr) {
    page->GetPeer()->Invalidate({});
    return;
  }
  Refresh();
}

IWindow* QVFrameWindow::GetPageWindow() {
  if (PageWindow* page = m_workWindow->GetPageWindow()) {
    return page;
  }
  return this;
}

std::vector<geom::Rect<int>> UncoveredParts(const geom::Rect<int>& area, const std::vector<geom::Rect<int>>& covers) {
  std::vector<geom::Rect<int>> parts;
  if (area.left < area.right && area.top < area.bottom) {
    parts.push_back(area);
  }
  for (const geom::Rect<int>& cover : covers) {
    std::vector<geom::Rect<int>> remaining;
    for (const geom::Rect<int>& part : parts) {
      const int top = std::max(part.top, cover.top);
      const int bottom = std::min(part.bottom, cover.bottom);
      const int l = std::max(part.left, cover.left);
      const int r = std::min(part.right, cover.right);
      if (l >= r || top >= bottom) {
        remaining.push_back(part);
        continue;
      }
      // What lies above, below, then beside the cover within the part.
      if (part.top < top) remaining.push_back({part.left, part.top, part.right, top});
      if (bottom < part.bottom) remaining.push_back({part.left, bottom, part.right, part.bottom});
      if (part.left < l) remaining.push_back({part.left, top, l, bottom});
      if (r < part.right) remaining.push_back({r, top, part.right, bottom});
    }
    parts = std::move(remaining);
  }
  return parts;
}

// The panes cover nearly all of the client area: only what they leave is
// the frame's to paint.
void QVFrameWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  for (const Rect& part : UncoveredParts(updateRect, m_paneRects)) {
    renderer.FillRect(part, Colour(0xFFFFFFFFu));
  }
}

bool QVFrameWindow::ShowWarning(const std::string& message, CanDisableWarning kind,
                                std::function<bool()> stillWanted, std::function<void(bool)> store) {
  if (kind == kCanDisable) {
    return dlg::ShowWarning(this, m_factory, kProgramTitle, message, stillWanted, store);
  }
  Ask(message, message_box::kButtonsOk, message_box::kIconNone);
  return true;
}

void QVFrameWindow::SetCurrentPalette(IPalette* palette) {
  if (palette != nullptr) {
    palette->BringToTop();
  }
  if (palette == m_currentPalette) {
    return;
  }
  m_currentPalette = palette;
  if (INotifier* notifier = m_context->GetNotifier()) {
    notifier->Notify(PropertyId::CurrentPalette, palette != nullptr ? palette->GetName() : std::string());
  }
}

bool QVFrameWindow::PostPlayerMessage(int kind, int first, int second) {
  if (kind < 0 || kind > static_cast<int>(kLastPlayerMessage - kFirstPlayerMessage)) {
    return false;
  }
  return m_poster->PostWindowMessage(kFirstPlayerMessage + static_cast<unsigned>(kind),
                                     static_cast<std::uint64_t>(static_cast<std::int64_t>(first)), second);
}

void QVFrameWindow::MessageParser(std::string text) { ParseAndPostTextCommand(text, *m_poster); }

int QVFrameWindow::Ask(const std::string& text, int buttons, int icon) {
  if (m_resources != nullptr) {
    return m_resources->ShowMessage(this, text, kProgramTitle, buttons, icon);
  }
  return ResourceInterface().ShowMessage(this, text, kProgramTitle, buttons, icon);
}

void QVFrameWindow::UpdateTitle() {
  if (m_context == nullptr) {
    return;
  }
  m_title = m_context->GetSongFileName().empty() ? m_context->GetApplicationTitle() : m_context->GetTitleBarText();
  if (m_title.empty()) {
    m_title = kProgramTitle;
  }
  if (IWindowPeer* peer = GetPeer()) {
    peer->SetTitle(m_title);
  }
}

}  // namespace qv
