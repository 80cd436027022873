#pragma once

// Positions carried through the editor: a ScorePos says where something is in
// the score (tick, system, stave, pitch); a CursorPos where the mouse is (the
// button-down point, the raw pointer point, the point snapped to the score
// and the ScorePos of that point). Both are plain values copied freely; a
// ScorePos keeps its ruler alive but only observes its stave.

#include <memory>
#include <string>
#include <utility>

#include "common/geom.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class Ruler;
class Stave;

class ScorePos {
 public:
  // Invalid: tick 0, no ruler, no stave, pitch 0.
  ScorePos() = default;
  // Valid.
  ScorePos(Tick tick, std::shared_ptr<Ruler> ruler, const std::shared_ptr<Stave>& stave, NotePitch pitch);

  // Tick, ruler (same object), stave (same object; a gone stave counts as
  // none), pitch and the valid flag.
  bool operator==(const ScorePos& other) const;
  bool operator!=(const ScorePos& other) const { return !(*this == other); }

  // Copies that change one member and keep the valid flag.
  ScorePos WithTick(Tick tick) const;
  ScorePos WithRuler(std::shared_ptr<Ruler> ruler) const;
  ScorePos WithStave(const std::shared_ptr<Stave>& stave) const;
  ScorePos WithPitch(NotePitch pitch) const;

  Tick GetTick() const { return m_tick; }
  const std::shared_ptr<Ruler>& GetRuler() const { return m_ruler; }
  std::shared_ptr<Stave> GetStave() const { return m_stave.lock(); }
  NotePitch GetPitch() const { return m_pitch; }
  bool IsValid() const { return m_valid; }

 private:
  Tick m_tick = 0;
  std::shared_ptr<Ruler> m_ruler;
  std::weak_ptr<Stave> m_stave;
  NotePitch m_pitch = 0;
  bool m_valid = false;
};

// "tick 480 ruler (tick 0, 1920 y 100, 400) stave Piano pitch 35 valid";
// "?" for a missing ruler or stave.
std::string ScorePosToString(const ScorePos& pos);

struct CursorPos {
  geom::Point<int> mouseDownPt;
  geom::Point<int> rawPt;
  geom::Point<int> pt;
  ScorePos scorePos;

  CursorPos() = default;
  CursorPos(geom::Point<int> mouseDown, geom::Point<int> raw, geom::Point<int> snapped, ScorePos pos)
      : mouseDownPt(mouseDown), rawPt(raw), pt(snapped), scorePos(std::move(pos)) {}

  bool operator==(const CursorPos& other) const {
    return mouseDownPt == other.mouseDownPt && rawPt == other.rawPt && pt == other.pt && scorePos == other.scorePos;
  }
  bool operator!=(const CursorPos& other) const { return !(*this == other); }

  CursorPos WithMouseDownPoint(geom::Point<int> point) const;
  CursorPos WithSecondMember(geom::Point<int> point) const;
  CursorPos WithPoint(geom::Point<int> point) const;
  CursorPos WithScorePos(const ScorePos& pos) const;
};

// The editor state's three positions, in this order: the cursor (under the
// mouse), the insertion marker and the play tracker.
struct EditorPositions {
  ScorePos cursor;
  ScorePos marker;
  ScorePos playTracker;
};

// Each writes only when the new position differs from the target.
void AssignScorePos(ScorePos* target, const ScorePos& pos);
void SetMarkerScorePos(EditorPositions* state, const ScorePos& pos);
void SetPlayTrackerScorePos(EditorPositions* state, const ScorePos& pos);

}  // namespace qv
