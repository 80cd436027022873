#pragma once

// The transport strip: five buttons (rewind, play, pause, stop, record), the
// play bar and record range from x 175, and the position readout at the
// right edge. It owns the play-window model, turns its buttons and the frame
// window's play commands into model calls, shows the messages the model asks
// for, and keeps the buttons and panes in step with the player.

#include <array>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcore/panes/iplaywindowmodel.h"
#include "qvcore/panes/panebuttons.h"

namespace qv {

class IconButton;

class PlayWindow final : public IWindow {
 public:
  static constexpr int kButtonWidth = 36;
  static constexpr int kButtonHeight = 26;
  static constexpr int kPaneLeft = 175;
  static constexpr int kReadoutWidth = 70;

  // Makes the model with the registered playback parts (none without them).
  explicit PlayWindow(IQVCoreContext* context);
  ~PlayWindow() override;

  // Before the native window is made; passed on to the model.
  void SetContext(IQVCoreContext* context, INotifier* notifier);

  // True when the native window exists and shows.
  bool IsVisible() const;
  // The click handler of the five buttons.
  void OnButton(int commandId);
  // The model's message callback: a string resource or a text, in a message
  // box owned by this window.
  void ShowModelMessage(const ModelMessage& message, const std::string& caption, int buttons, int icon);
  // The play bar moved its thumb by a click.
  void OnPlayTick(Tick tick, bool show);
  // The record window took hold of an end of the record range.
  void ShowTick(Tick tick);
  // Refreshes the play bar, the record range and the readout (the tick is
  // not read).
  void UpdateChildren(Tick tick);

  // Passed on to the model; nothing without one.
  void PlayAll(Tick start, Tick end);
  void PlaySelection(Tick start, Tick end);
  void PlayStave(Tick start, Tick end);
  // The song's current track.
  void PlayTrack(Tick start, Tick end);
  void Record();
  void CreatePlayer();
  void CloseDevices();
  void Stop();
  void RequestRefresh();
  void PlayFrom(Tick tick);

  // Null without registered playback parts.
  IPlayWindowModel* GetModel() const { return m_model.get(); }
  // Rewind, play, pause, stop, record; null before Setup.
  IconButton* GetButton(int index) const { return m_buttons.At(static_cast<std::size_t>(index)); }
  IPlayBar* GetPlayBar() const { return m_playBar; }
  IRecordWindow* GetRecordWindow() const { return m_recordWindow; }
  IReadoutWindow* GetReadout() const { return m_readout; }

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  // A release over a button is its click.
  void MouseUp(const Point& point, MouseModifier modifier) override;
  bool OnClose() override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

 private:
  void RefreshPanes();
  void FollowPlayer();
  template <typename Call>
  void WithModel(Call call) {
    if (m_model != nullptr) {
      call(*m_model);
    }
  }
  // A play request: to the model, or without one the reason nothing can
  // sound when the system has no MIDI output device.
  template <typename Call>
  void WithPlayer(Call call) {
    if (m_model != nullptr) {
      call(*m_model);
    } else {
      SayIfNoOutputDevice();
    }
  }
  void SayIfNoOutputDevice();

  IQVCoreContext* m_context;
  INotifier* m_notifier = nullptr;
  // Rewind, play, pause, stop, record, drawn by the strip.
  PaneButtons m_buttons{*this};
  IReadoutWindow* m_readout = nullptr;
  IRecordWindow* m_recordWindow = nullptr;
  IPlayBar* m_playBar = nullptr;
  // Windows whose native window could not be made stay ours.
  std::vector<std::unique_ptr<IWindow>> m_unplaced;
  std::vector<boost::signals2::scoped_connection> m_subscriptions;
  std::unique_ptr<IPlayWindowModel> m_model;
};

}  // namespace qv
