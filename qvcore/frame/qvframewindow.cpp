#include "qvcore/frame/qvframewindow.h"

#include <stdexcept>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/platform/os_service.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/layout/pagedetails.h"

namespace qv {

namespace frame_window {

constexpr const char* kProgramTitle = "Quillotone Solivane 5";
constexpr int kButtonsOk = 0;
constexpr int kButtonsOkCancel = 1;
constexpr int kIconNone = 0;
constexpr int kAnswerOk = 0;
constexpr int kUndoLabelString = 379;

}  // namespace frame_window

geom::Rect<int> FrameDefaultSize(int desktopWidth, int desktopHeight) {
  return geom::Rect<int>{0, 0, (desktopWidth / 4) * 3, (desktopHeight / 3) * 2};
}

QVFrameWindow::QVFrameWindow(IQVCoreContext* context, std::filesystem::path inputFile, IWindowFactory* factory)
    : m_context(context),
      m_inputFile(std::move(inputFile)),
      m_factory(factory),
      m_title(frame_window::kProgramTitle),
      m_poster(std::make_shared<TextCommandPoster>()) {
  if (m_context != nullptr) {
    m_context->SetFrameWindow(this);
  }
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
  params.iconId = kFrameIconId;
  params.menuName = kFrameMenuName;
  params.acceleratorId = kNormalAccelerators;
  params.hasBackground = true;
  params.backgroundColour = 0xFFFFFF;
  return params;
}

void QVFrameWindow::Setup() {
  if (m_osService != nullptr) {
    QV_LOG_INFO("platform: {} - {}", m_osService->GetOSName(), m_osService->GetProcessDescription());
  } else {
    QV_LOG_INFO("unknown platform");
  }
  if (m_context->GetApplicationTitle().empty()) {
    m_context->SetApplicationTitle(frame_window::kProgramTitle);
  }
  IWindowPeer* peer = GetPeer();
  if (peer != nullptr) {
    peer->LoadAccelerators(kNormalAccelerators);
  }
  m_fileHandler = std::make_unique<FileHandler>(
      m_context, m_context->GetNotifier(), this, this, [this] { m_loadingDocument.exchange(true); },
      [this] { m_loadingDocument.exchange(false); });
  m_fileHandler->SetFolderManager(m_folders);
  m_fileHandler->SetPlatform(m_fileHandlerPlatform);
  m_fileHandler->RegisterCommands(m_registry, [this] { return m_autoLayoutRunning; });
  RegisterFileCommands();
  RegisterEditCommands();
  RegisterViewCommands();
  // Commands of the panes, the player, the tools and the settings dialogs are
  // registered here by their subsystems as they come.
  m_fileHandler->AddFilesToMenu();
  if (INotifier* notifier = m_context->GetNotifier()) {
    for (const PropertyId id :
         {PropertyId::FileLoad, PropertyId::FileNew, PropertyId::FileSave, PropertyId::StartNewOperation}) {
      m_subscriptions.emplace_back(notifier->SubscribeProperty(id, false, [this](const std::string&) { UpdateTitle(); }));
    }
  }
  if (peer != nullptr) {
    peer->AcceptDroppedFiles(true);
  }
  m_poster->Attach(peer);
  m_fileHandler->OpenOrNew(m_inputFile, FilterKind::FileIn, true, true);
  UpdateTitle();
}

void QVFrameWindow::RegisterFileCommands() {
  m_registry.Register(cmd::kExit, [this] {
    if (GetPeer() != nullptr) {
      GetPeer()->Close();
    }
  });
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

void QVFrameWindow::RegisterViewCommands() {
  m_registry.Register(cmd::kRefresh, [this] { Refresh(); });
}

void QVFrameWindow::Refresh() {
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
  pages->GotoPage(graphics::OutputDeviceType::Screen, page);
  RepaintPage();
}

void QVFrameWindow::OnSize(const Size& /*clientSize*/) { Refresh(); }

bool QVFrameWindow::OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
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

void QVFrameWindow::OnCommand(int commandId) { RunCommandReportingFailure(m_registry, commandId, this); }

void QVFrameWindow::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  // Items whose subsystem has not registered them yet are shown greyed
  // rather than doing nothing when chosen.
  const int id = static_cast<int>(commandId);
  if (!m_registry.Contains(id)) {
    enabler.Enable(false);
    return;
  }
  m_registry.Update(id, enabler);
}

bool QVFrameWindow::OnClose() {
  // The user's work comes first: a cancelled question keeps the window.
  const IUndoManager* manager = m_context->GetUndoManager();
  if (manager != nullptr && manager->IsModified() && m_fileHandler != nullptr &&
      m_fileHandler->QuerySaveChanges() == kQuestionCancel) {
    return false;
  }
  m_poster->Detach();
  return true;
}

void QVFrameWindow::OnDropFiles(void* dropHandle) {
  if (m_fileHandler != nullptr) {
    m_fileHandler->OnDropFiles(dropHandle);
  }
}

bool QVFrameWindow::IsPlayingOrRecording() const { return m_context->GetPlayerStatus() == PlayerStatus::Playing; }

void QVFrameWindow::RefreshPlayer(Tick /*highestNoteTick*/) {}

// The display list is not built yet: there is nothing of the old song to
// flush here. The rulers and the page table are reset by the file handler.
void QVFrameWindow::ResetForNewSong(bool /*flush*/) {}

void QVFrameWindow::SetRelayout() {}

void QVFrameWindow::ScrollHome() {}

void QVFrameWindow::RepaintPage() { Refresh(); }

void QVFrameWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  renderer.FillRect(updateRect, Colour(0xFFFFFFFFu));
}

bool QVFrameWindow::ShowWarning(const std::string& message, CanDisableWarning kind,
                                std::function<bool()> stillWanted, std::function<void(bool)> /*store*/) {
  if (kind == kCanDisable) {
    if (stillWanted && !stillWanted()) {
      return true;
    }
    return Ask(message, frame_window::kButtonsOkCancel, frame_window::kIconNone) == frame_window::kAnswerOk;
  }
  Ask(message, frame_window::kButtonsOk, frame_window::kIconNone);
  return true;
}

void QVFrameWindow::MessageParser(std::string text) { ParseAndPostTextCommand(text, *m_poster); }

int QVFrameWindow::Ask(const std::string& text, int buttons, int icon) {
  if (m_resources != nullptr) {
    return m_resources->ShowMessage(this, text, frame_window::kProgramTitle, buttons, icon);
  }
  return ResourceInterface().ShowMessage(this, text, frame_window::kProgramTitle, buttons, icon);
}

void QVFrameWindow::UpdateTitle() {
  if (m_context == nullptr) {
    return;
  }
  m_title = m_context->GetSongFileName().empty() ? m_context->GetApplicationTitle() : m_context->GetTitleBarText();
  if (m_title.empty()) {
    m_title = frame_window::kProgramTitle;
  }
  if (IWindowPeer* peer = GetPeer()) {
    peer->SetTitle(m_title);
  }
}

}  // namespace qv
