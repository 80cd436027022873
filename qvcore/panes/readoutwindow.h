#pragma once

// The readout at the right end of the transport strip: the play position as
// bar:beat:tick, bar and beat counted from 1. It follows playback through
// the play window, so that it stands still while the user holds the button
// in the play bar.

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcore/panes/iplaywindowmodel.h"

namespace qv {

class QVReadoutWindow final : public IReadoutWindow {
 public:
  explicit QVReadoutWindow(PlayWindow& playWindow);
  ~QVReadoutWindow() override;

  // IReadoutWindow
  void SetContext(IQVCoreContext* context, INotifier* notifier) override;
  void Refresh() override;
  // A tick before the song's start (an unplaced marker) shows the start.
  void ShowTick(Tick tick) override;

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

  // What the readout shows; empty until a position is shown.
  const std::string& GetText() const { return m_text; }

 private:
  PlayWindow& m_playWindow;
  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  std::vector<boost::signals2::scoped_connection> m_subscriptions;
  std::string m_text;
};

std::unique_ptr<IReadoutWindow> MakeReadoutWindow(PlayWindow& playWindow);

}  // namespace qv
