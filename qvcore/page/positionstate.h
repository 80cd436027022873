#pragma once

// The editor's position record: where the pointer is over the score, where
// the insertion marker stands and where it is drawn, and where the play
// tracker is. The page window, the tools and the display list share one,
// kept by the context's state factory; it outlives the page window.
// User-interface thread only.

#include "qvcore/layout/markerstate.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

struct PositionState {
  // Under the pointer, snapped to the score.
  ScorePos m_cursor;
  // The insertion marker's score position.
  ScorePos m_marker;
  // The play tracker's position; only its tick is kept up to date.
  ScorePos m_playTracker;
  // Where the marker is drawn (page units).
  MarkerState m_markerDisplay;
  // Where the tracker was drawn (zoomed page coordinates).
  PlayTrackerState m_trackerDisplay;
  // Page-window scrolls and paints under way; the tracker is not drawn while
  // any is.
  int m_scrollsInProgress = 0;
  // The tracker moves on one line only by at least this many ticks.
  int m_minTrackerStep = 50;

  // Each stores only when the value differs.
  void SetCursor(const ScorePos& pos) { AssignScorePos(&m_cursor, pos); }
  void SetMarker(const ScorePos& pos) { AssignScorePos(&m_marker, pos); }
  void SetPlayTracker(const ScorePos& pos) { AssignScorePos(&m_playTracker, pos); }
};

// Hands out the one position record.
class IStateFactory {
 public:
  virtual ~IStateFactory();
  virtual PositionState& GetState() = 0;
};

class StateFactory final : public IStateFactory {
 public:
  PositionState& GetState() override { return m_state; }

 private:
  PositionState m_state;
};

}  // namespace qv
