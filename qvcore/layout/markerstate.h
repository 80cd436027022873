#pragma once

// What the page window shows over the score: the insertion marker and the
// play tracker. Every setter writes only when the value differs, so the page
// window can compare before and after to decide what to repaint.

#include <optional>

#include "common/geom.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

struct MarkerState {
  geom::Point<int> point;
  ScorePos pos;
  bool visible = false;

  void SetMarkerPoint(geom::Point<int> newPoint);
  void SetMarkerStatePos(const ScorePos& newPos);
  void SetMarkerVisible(bool show);
};

struct PlayTrackerState {
  // The rectangle last drawn; absent when nothing is on screen.
  std::optional<geom::Rect<int>> drawnRect;
  ScorePos pos;
  bool visible = false;

  void SetPlayTrackerStatePos(const ScorePos& newPos);
  ScorePos GetPlayTrackerStatePos() const { return pos; }
  void SetPlayTrackerVisible(bool show);
  void ClearPlayTrackerRect() { drawnRect.reset(); }
  bool PlayTrackerStateEquals(const PlayTrackerState& other) const;
};

}  // namespace qv
