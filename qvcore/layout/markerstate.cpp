/*
 * Changes the marker and play tracker states in place; nothing here draws or notifies.
 */
#include "qvcore/layout/markerstate.h"

namespace qv {

void MarkerState::SetMarkerPoint(geom::Point<int> newPoint) {
  // One differing coordinate is enough: from (3, 5) to (3, 6) writes both.
  if (newPoint.x != point.x || newPoint.y != point.y) {
    point = newPoint;
  }
}

void MarkerState::SetMarkerStatePos(const ScorePos& newPos) {
  if (pos != newPos) {
    pos = newPos;
  }
}

void MarkerState::SetMarkerVisible(bool show) {
  if (visible != show) {
    visible = show;
  }
}

void PlayTrackerState::SetPlayTrackerStatePos(const ScorePos& newPos) {
  if (pos != newPos) {
    pos = newPos;
  }
}

void PlayTrackerState::SetPlayTrackerVisible(bool show) {
  if (visible != show) {
    visible = show;
  }
}

// Two absent rectangles are equal, but an absent one differs from a present one even when pos and
// visible match.
bool PlayTrackerState::PlayTrackerStateEquals(const PlayTrackerState& other) const {
  return drawnRect == other.drawnRect && pos == other.pos && visible == other.visible;
}

}  // namespace qv
