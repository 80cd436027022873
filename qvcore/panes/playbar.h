#pragma once

// The play bar of the transport strip: the song as a horizontal scale with a
// thumb at the play position, between a left and a right arrow box. It
// follows playback ("Play.Tick") unless the user holds the button in it. An
// arrow click steps the thumb by a small step and a click in the track by a
// large one, without moving the play position; letting go of a dragged thumb
// asks the play window to play on from there.
//
// The scale counts bar units of `divisor` ticks each, so that a long song
// still fits a range below 32000.

#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "qvcore/panes/iplaywindowmodel.h"

namespace qv {

class PlayBar final : public IPlayBar {
 public:
  explicit PlayBar(PlayWindow& playWindow);
  ~PlayBar() override;

  // IPlayBar
  void SetContext(IQVCoreContext* context, INotifier* notifier) override;
  void UpdateScale() override;
  bool SetPlayTick(Tick tick) override;

  // IWindow
  WindowParams GetWindowParams() const override;
  void Setup() override;
  void OnSize(const Size& clientSize) override;
  void OnMouseLeave() override;
  void MouseDown(const Point& point, MouseModifier modifier) override;
  void MouseMove(const Point& point, MouseModifier modifier) override;
  void MouseUp(const Point& point, MouseModifier modifier) override;
  void Paint(graphics::IRenderer& renderer, const Rect& updateRect) override;

  // The scale, in bar units.
  int GetDivisor() const { return m_divisor; }
  int GetRangeEnd() const { return m_rangeEnd; }
  int GetThumb() const { return m_thumb; }
  int GetSmallStep() const { return m_smallStep; }
  int GetLargeStep() const { return m_largeStep; }

 private:
  // The bar's parts for the client rectangle of the moment.
  struct Geometry {
    Rect client;
    // The height, which is also the width of each arrow box.
    int h = 0;
    // The track between the arrow boxes.
    int trackLength = 0;
    int thumbWidth = 0;
    // The range's length, at least 1.
    int span = 1;
    // The thumb's left edge.
    int thumbLeft = 0;
  };
  Geometry Measure() const;
  void StepThumb(int delta);
  void Invalidate();

  PlayWindow& m_playWindow;
  IQVCoreContext* m_context = nullptr;
  INotifier* m_notifier = nullptr;
  std::vector<boost::signals2::scoped_connection> m_subscriptions;
  int m_smallStep = 1;
  int m_largeStep = 10;
  int m_divisor = 1;
  Tick m_songEnd = 0;
  int m_rangeStart = 0;
  int m_rangeEnd = 0;
  int m_thumb = 0;
  bool m_pressed = false;
  bool m_dragging = false;
  bool m_hovered = false;
};

std::unique_ptr<IPlayBar> MakePlayBar(PlayWindow& playWindow);

}  // namespace qv
