#pragma once

// The record bar under the play bar: the song's record range as two
// triangular markers over the song's length, with a margin left and right.
// Either marker can be dragged; every release writes both back to the song
// as record from and record to, the smaller first, so a marker dragged past
// the other swaps roles. Taking hold of a marker shows its tick in the
// readout.

#include <functional>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcore/panes/iplaywindowmodel.h"

namespace qv {

class RecordWindow final : public IRecordWindow {
 public:
  explicit RecordWindow(PlayWindow& playWindow);
  ~RecordWindow() override;

  // The width of the system's horizontal scroll-bar arrow, of which the
  // margin is one and a half; the platform tells it (17 until then).
  static void SetScrollArrowWidthSource(std::function<int()> source);

  // IRecordWindow
  void SetContext(IQVCoreContext* context, INotifier* notifier) override;
  void UpdateRange() override;

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void MouseDown(const Point& point, MouseModifier modifier) override;
  void MouseMove(const Point& point, MouseModifier modifier) override;
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

  int GetMargin() const { return m_margin; }
  int GetStartX() const { return m_start.x; }
  int GetEndX() const { return m_end.x; }

 private:
  struct Marker {
    bool dragging = false;
    int x = 0;
  };
  int ClientWidth() const;
  // The pixels the song's length is spread over, at least 1.
  int RangeWidth() const;
  void Invalidate();

  PlayWindow& m_playWindow;
  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  std::vector<boost::signals2::scoped_connection> m_subscriptions;
  Tick m_songLength = 0;
  int m_margin = 0;
  // The record range's ticks when last laid out.
  double m_startTick = 0;
  double m_endTick = 0;
  Marker m_start;
  Marker m_end;
};

std::unique_ptr<IRecordWindow> MakeRecordWindow(PlayWindow& playWindow);

}  // namespace qv
