/*
 * Builds the transport strip and passes control both ways between the user and the model. Setup
 * makes the panes and buttons, hands out the context and then subscribes, so that the handlers
 * find what they use in place. Clicks reach OnButton and play commands reach the small forwarding
 * methods, and both end in model calls. In the other direction a player status notification runs
 * FollowPlayer, which asks the model for its state, and an edited play marker runs RefreshPanes.
 * The model and the panes can each be null, so they are tested before use.
 */
#include "qvcore/panes/playwindow.h"

#include <typeinfo>
#include <utility>

#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/settings/setting_ranges.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/panes/iconbutton.h"
#include "qvcore/panes/mididevicehelpers.h"

namespace qv {

namespace play_window {

constexpr int kRewind = 327;
constexpr int kPlay = 322;
constexpr int kPause = 326;
constexpr int kStop = 325;
constexpr int kRecord = 323;

// A downImage of 0 goes with rewind and stop, the two buttons whose state FollowPlayer does not
// set.
struct ButtonSpec {
  int command;
  int upImage;
  int downImage;
};

// In the order made, left to right.
constexpr std::array<ButtonSpec, 5> kButtons{{
    {kRewind, 2239, 0},
    {kPlay, 2185, 2186},
    {kPause, 2179, 2180},
    {kStop, 2252, 0},
    {kRecord, 2195, 2196},
}};
// Positions in kButtons, and in m_buttons too because Setup adds the buttons in that order; a
// reordered table needs these changed with it.
constexpr std::size_t kPlayButton = 1;
constexpr std::size_t kPauseButton = 2;
constexpr std::size_t kRecordButton = 4;
// Neighbouring buttons share one pixel column.
constexpr int kButtonStep = 35;
constexpr Colour kBackground(0xFFC0C0C0u);
constexpr int kNoOutputDeviceString = 432;

// A function-local static is built at its first use, so parts can be registered even while other
// static objects are still being initialised.
PlaybackParts& Registered() {
  static PlaybackParts parts;
  return parts;
}

}  // namespace play_window

// Replaces the whole set. The constructor reads makeModel and Setup reads the pane makers, so a
// window made earlier does not pick up a later model maker.
void RegisterPlaybackParts(PlaybackParts parts) { play_window::Registered() = std::move(parts); }

const PlaybackParts& GetPlaybackParts() { return play_window::Registered(); }

// The callback holds this window's address, so the window must outlive the model and must not
// move.
PlayWindow::PlayWindow(IQVCoreContext* context) : m_context(context) {
  if (const auto& makeModel = GetPlaybackParts().makeModel) {
    m_model = makeModel(context, [this](const ModelMessage& message, const std::string& caption, int buttons,
                                        int icon) { ShowModelMessage(message, caption, buttons, icon); });
  }
}

// Members are destroyed in reverse order of declaration, which would end m_model before
// m_subscriptions and leave handlers connected to a model already gone; hence the explicit order.
PlayWindow::~PlayWindow() {
  // The handlers reach the model: they go first.
  m_subscriptions.clear();
  m_model.reset();
}

// The panes get these two pointers in Setup, so a call after that reaches the model but neither
// the panes nor the subscriptions.
void PlayWindow::SetContext(IQVCoreContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
  if (m_model != nullptr) {
    m_model->SetContext(context, notifier);
  }
}

WindowParams PlayWindow::GetWindowParams() const {
  WindowParams params;
  params.name = "PlayWindow";
  // A fill and the buttons' bitmaps: no need of the screen renderer.
  params.plainPainting = true;
  // Its buttons change only with the play state: a repaint of the strip,
  // after a window over it went away, copies the last paint.
  params.keepLastPaint = true;
  return params;
}

bool PlayWindow::IsVisible() const { return GetPeer() != nullptr && GetPeer()->IsVisible(); }

void PlayWindow::Setup() {
  using namespace play_window;
  const PlaybackParts& parts = GetPlaybackParts();
  IWindowFactory* factory = m_context != nullptr ? m_context->GetWindowFactory() : nullptr;
  // A window whose native window exists belongs to its peer; one that could
  // not be made stays here.
  const auto place = [this, factory](auto pane, const Rect& rect) {
    // The plain pointer is taken before ownership moves on, because it is what the caller keeps in
    // either case.
    auto* raw = pane.get();
    if (raw == nullptr) {
      return raw;
    }
    if (factory != nullptr) {
      factory->CreateChildWindow(*raw, *this, rect);
    }
    // Letting go here avoids a second delete, as the peer now owns the pane. Without a factory no
    // peer is made by this call, and the pane goes to m_unplaced so that the returned pointer
    // stays valid.
    if (raw->GetPeer() != nullptr) {
      pane.release();
    } else {
      m_unplaced.push_back(std::move(pane));
    }
    return raw;
  };
  auto playBar = parts.makePlayBar ? parts.makePlayBar(*this) : nullptr;
  auto recordWindow = parts.makeRecordWindow ? parts.makeRecordWindow(*this) : nullptr;
  auto readout = parts.makeReadout ? parts.makeReadout(*this) : nullptr;
  // Each pane has its context and notifier before place makes its native window.
  if (playBar) {
    playBar->SetContext(m_context, m_notifier);
  }
  if (recordWindow) {
    recordWindow->SetContext(m_context, m_notifier);
  }
  if (readout) {
    readout->SetContext(m_context, m_notifier);
  }
  // The bar and the range are empty until the first resize.
  m_playBar = place(std::move(playBar), {kPaneLeft, 0, kPaneLeft, 0});
  m_recordWindow = place(std::move(recordWindow), {kPaneLeft, 0, kPaneLeft, 0});
  m_readout = place(std::move(readout), {0, 0, kReadoutWidth, 28});
  int x = 0;
  // With a step of 35 and a width of 36 the buttons start at 0, 35, 70, 105 and 140, and the last
  // one ends at 176, one past kPaneLeft.
  for (std::size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonSpec& spec = kButtons[i];
    m_buttons.Add(std::make_unique<IconButton>(spec.command, spec.upImage, spec.downImage, 0,
                                               [this](int id) { OnButton(id); }),
                  {x, 0, x + kButtonWidth, kButtonHeight});
    x += kButtonStep;
  }
  if (m_notifier == nullptr) {
    return;
  }
  // The null test has to stand before typeid, which throws std::bad_typeid on a dereferenced null
  // pointer.
  m_subscriptions.emplace_back(m_notifier->SubscribeAction([this](ActionType type, const IPersistable* object) {
    // Heard for every object an edit changes: the class is final, so its
    // type alone answers, without a cast through the whole class tree.
    if ((type == ActionType::Add || type == ActionType::Change) && object != nullptr &&
        typeid(*object) == typeid(PlayMarker)) {
      RefreshPanes();
    }
  }));
  // Before the status handler exists, so this window does not hear it.
  m_notifier->Notify(PlayerStatus::Stopped);
  m_subscriptions.emplace_back(m_notifier->SubscribePlayerStatus([this](PlayerStatus) { FollowPlayer(); }));
}

// Sets all three states on every notification, so that one change, such as from playing to paused,
// both clears and sets buttons. It needs the buttons Setup adds, which is why the subscription
// comes after them.
void PlayWindow::FollowPlayer() {
  using namespace play_window;
  const bool playing = m_model != nullptr && m_model->IsPlaying();
  const bool paused = m_model != nullptr && m_model->IsPaused();
  const bool recording = m_model != nullptr && m_model->IsRecording();
  m_buttons.At(kPlayButton)->SetState(playing ? 1 : 0);
  m_buttons.At(kPauseButton)->SetState(paused ? 1 : 0);
  m_buttons.At(kRecordButton)->SetState(recording ? 1 : 0);
}

// Needs all three panes: if one was not made, the others keep the rectangles Setup gave them.
void PlayWindow::OnSize(const Size& clientSize) {
  if (m_playBar == nullptr || m_recordWindow == nullptr || m_readout == nullptr) {
    return;
  }
  constexpr SettingRange kBarHeight = SettingRow("PlayerBar.ScrollBarHeight");
  // The default height stands when there is no context or no configuration.
  int h = static_cast<int>(kBarHeight.defaultValue);
  if (m_context != nullptr) {
    if (const auto config = m_context->GetConfig()) {
      // Held to a range: a bar taller than the strip paints it black.
      h = ReadIntSetting(*config, kBarHeight);
    }
  }
  const int w = clientSize.width;
  const auto move = [](IWindow* pane, const Rect& rect) {
    if (pane->GetPeer() != nullptr) {
      pane->GetPeer()->Move(rect);
    }
  };
  // For a width of 600 the bar and the record range run from 175 to 530 and the readout from 530
  // to 600.
  move(m_playBar, {kPaneLeft, 0, w - kReadoutWidth, h});
  move(m_recordWindow, {kPaneLeft, h, w - kReadoutWidth, h + 10});
  move(m_readout, {w - kReadoutWidth, 0, w, 28});
}

// Stops the player and waits for its end before the window closes; each path allows the close.
bool PlayWindow::OnClose() {
  if (m_model == nullptr) {
    return true;
  }
  // Cleared before Stop, so that a flag left from an earlier run cannot end the wait at once, and
  // one raised during Stop is not wiped out.
  m_model->SetStoppedFlag(false);
  m_model->Stop();
  // The player reports its end through posted messages: keep handling them
  // until the model says it has stopped.
  while (!m_model->GetStoppedFlag() && GetPeer() != nullptr) {
    // A handled message may take the native window away, so the loop asks for the peer anew on
    // each round and ends without one.
    GetPeer()->PumpMessages();
  }
  m_model->OnPlayFinished(0, 0);
  return true;
}

void PlayWindow::MouseUp(const Point& point, MouseModifier modifier) { m_buttons.MouseUp(point, modifier); }

void PlayWindow::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  // Fills the whole client area, not just the part to update, and comes first because the fill
  // would cover the buttons.
  renderer.FillRect(GetPeer() != nullptr ? GetPeer()->GetClientRect() : updateRect, play_window::kBackground);
  m_buttons.Paint(renderer);
}

void PlayWindow::RefreshPanes() {
  if (m_playBar != nullptr) {
    m_playBar->UpdateScale();
  }
  if (m_recordWindow != nullptr) {
    m_recordWindow->UpdateRange();
  }
  if (m_readout != nullptr) {
    m_readout->Refresh();
  }
}

void PlayWindow::UpdateChildren(Tick /*tick*/) { RefreshPanes(); }

void PlayWindow::OnButton(int commandId) {
  using namespace play_window;
  // Stands before the model test, so the editor value is reset on record even when there is no
  // model.
  if (commandId == kRecord && m_context != nullptr) {
    m_context->SetEditorValue(0);
  }
  if (m_model == nullptr) {
    // Of the five buttons only play explains a missing output device; the others do nothing
    // without a model.
    if (commandId == kPlay) {
      SayIfNoOutputDevice();
    }
    return;
  }
  switch (commandId) {
    case kPlay:
      // A press while playing or recording is ignored. The public PlayAll has no such test and
      // passes each request on.
      if (!m_model->IsPlaying() && !m_model->IsRecording()) {
        m_model->PlayAll(-1, -1);
      }
      break;
    case kRecord:
      if (!m_model->IsPlaying() && !m_model->IsRecording()) {
        // Brings the scale, the range and the readout up to date before recording begins.
        RefreshPanes();
        m_model->Record();
      }
      break;
    case kStop:
      m_model->Stop();
      break;
    case kPause:
      m_model->TogglePause();
      break;
    case kRewind:
      m_model->UpdatePlayMarkers();
      break;
    default:
      break;
  }
}

void PlayWindow::ShowModelMessage(const ModelMessage& message, const std::string& caption, int buttons, int icon) {
  // Stands in when the context or its resource interface is missing; declared at function level so
  // that it lives until the message box returns.
  ResourceInterface fallback;
  ResourceInterface* resources =
      m_context != nullptr && m_context->GetResourceInterface() != nullptr ? m_context->GetResourceInterface() : &fallback;
  const std::string text =
      std::holds_alternative<int>(message) ? resources->GetString(std::get<int>(message)) : std::get<std::string>(message);
  resources->ShowMessage(this, text, caption, buttons, icon);
}

void PlayWindow::OnPlayTick(Tick tick, bool show) {
  // The order of the tests matters: the bar is asked first, and when it refuses the tick the
  // readout is left alone, so the two stay in step.
  if (show && m_playBar != nullptr && m_playBar->SetPlayTick(tick) && m_readout != nullptr) {
    m_readout->ShowTick(tick);
  }
}

void PlayWindow::ShowTick(Tick tick) {
  // While the player runs the readout belongs to it, so taking hold of a range end then leaves the
  // text unchanged.
  if (m_model != nullptr && (m_model->IsPlaying() || m_model->IsRecording())) {
    return;
  }
  if (m_readout != nullptr) {
    m_readout->ShowTick(tick);
  }
}

void PlayWindow::PlayAll(Tick start, Tick end) {
  // Play requests go through WithPlayer, which speaks up about a missing device; the calls through
  // WithModel are silently dropped without a model.
  WithPlayer([=](IPlayWindowModel& model) { model.PlayAll(start, end); });
}
void PlayWindow::PlaySelection(Tick start, Tick end) {
  WithPlayer([=](IPlayWindowModel& model) { model.PlaySelection(start, end); });
}
void PlayWindow::PlayStave(Tick start, Tick end) {
  WithPlayer([=](IPlayWindowModel& model) { model.PlayStave(start, end); });
}
void PlayWindow::PlayTrack(Tick start, Tick end) {
  WithPlayer([=](IPlayWindowModel& model) { model.PlayTrack(start, end); });
}

void PlayWindow::SayIfNoOutputDevice() {
  // The player says so itself; without one the user still learns why
  // nothing sounds.
  if (!DefaultMidiOutSelection().valid) {
    ShowModelMessage(play_window::kNoOutputDeviceString, kProgramTitle, message_box::kButtonsOk,
                     message_box::kIconError);
  }
}
void PlayWindow::Record() {
  // Goes straight to the model, without the editor reset, the running test and the pane refresh of
  // the record button.
  WithModel([](IPlayWindowModel& model) { model.Record(); });
}
void PlayWindow::CreatePlayer() {
  WithModel([](IPlayWindowModel& model) { model.CreatePlayer(); });
}
void PlayWindow::CloseDevices() {
  WithModel([](IPlayWindowModel& model) { model.CloseDevices(); });
}
void PlayWindow::Stop() {
  WithModel([](IPlayWindowModel& model) { model.Stop(); });
}
void PlayWindow::RequestRefresh() {
  WithModel([](IPlayWindowModel& model) { model.RequestRefresh(); });
}
void PlayWindow::PlayFrom(Tick tick) {
  WithModel([=](IPlayWindowModel& model) { model.PlayFrom(tick); });
}

}  // namespace qv
