/*
 * Makes altered copies of score and cursor positions and writes positions into the editor state.
 * The With functions copy the whole object and replace one member, so the source stays as it was
 * and calls can be chained. The marker and play tracker setters check the state and leave the
 * comparison to AssignScorePos.
 */
#include "qvcore/layout/scorepos.h"

#include <fmt/format.h>

#include "qvcleancore/song/stave.h"
#include "qvcore/layout/ruler.h"

namespace qv {

ScorePos::ScorePos(Tick tick, std::shared_ptr<Ruler> ruler, const std::shared_ptr<Stave>& stave, NotePitch pitch)
    : m_tick(tick), m_ruler(std::move(ruler)), m_stave(stave), m_pitch(pitch), m_valid(true) {}

// Because lock() gives null for a destroyed stave, the result can change without a write to either
// position.
bool ScorePos::operator==(const ScorePos& other) const {
  return m_tick == other.m_tick && m_ruler.get() == other.m_ruler.get() &&
         m_stave.lock().get() == other.m_stave.lock().get() && m_pitch == other.m_pitch && m_valid == other.m_valid;
}

ScorePos ScorePos::WithTick(Tick tick) const {
  ScorePos copy = *this;
  copy.m_tick = tick;
  return copy;
}

ScorePos ScorePos::WithRuler(std::shared_ptr<Ruler> ruler) const {
  ScorePos copy = *this;
  copy.m_ruler = std::move(ruler);
  return copy;
}

ScorePos ScorePos::WithStave(const std::shared_ptr<Stave>& stave) const {
  ScorePos copy = *this;
  copy.m_stave = stave;
  return copy;
}

ScorePos ScorePos::WithPitch(NotePitch pitch) const {
  ScorePos copy = *this;
  copy.m_pitch = pitch;
  return copy;
}

std::string ScorePosToString(const ScorePos& pos) {
  // Holding the stave for the whole call means the null test and the name come from the same
  // living object.
  const std::shared_ptr<Stave> stave = pos.GetStave();
  return fmt::format("tick {} ruler {} stave {} pitch {} {}", pos.GetTick(),
                     pos.GetRuler() ? RulerText(*pos.GetRuler()) : std::string("?"),
                     stave ? stave->GetStaveName() : std::string("?"), pos.GetPitch(),
                     pos.IsValid() ? "valid" : "invalid");
}

CursorPos CursorPos::WithMouseDownPoint(geom::Point<int> point) const {
  CursorPos copy = *this;
  copy.mouseDownPt = point;
  return copy;
}

// Sets rawPt, the second member in declaration order; the snapped point in pt is left alone.
CursorPos CursorPos::WithSecondMember(geom::Point<int> point) const {
  CursorPos copy = *this;
  copy.rawPt = point;
  return copy;
}

CursorPos CursorPos::WithPoint(geom::Point<int> point) const {
  CursorPos copy = *this;
  copy.pt = point;
  return copy;
}

CursorPos CursorPos::WithScorePos(const ScorePos& pos) const {
  CursorPos copy = *this;
  copy.scorePos = pos;
  return copy;
}

void AssignScorePos(ScorePos* target, const ScorePos& pos) {
  // The comparison also makes assigning a position to itself do nothing.
  if (target != nullptr && *target != pos) {
    *target = pos;
  }
}

void SetMarkerScorePos(EditorPositions* state, const ScorePos& pos) {
  if (state != nullptr) {
    AssignScorePos(&state->marker, pos);
  }
}

void SetPlayTrackerScorePos(EditorPositions* state, const ScorePos& pos) {
  if (state != nullptr) {
    AssignScorePos(&state->playTracker, pos);
  }
}

}  // namespace qv
