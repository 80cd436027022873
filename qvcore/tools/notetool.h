#pragma once

// The note tool places copies of the object a palette prepared (a note, a
// rest, a clef, a dynamic, a play marker ...): a ghost of it follows the
// pointer, snapped to the ruler's marks and the stave's lines and spaces,
// with ledger lines beside a note above or below the stave, and sounds the
// note when it reaches another tick or pitch; a click adds a copy at the
// tick and pitch under the pointer as one undo step named "Add " and the
// object's name. A play-marker prototype moves one of the song's play or
// record markers instead. The marker tool is a note tool whose clicks add
// nothing.

#include <memory>
#include <vector>

#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/tools/musictoolbase.h"

namespace qv {

class ISong;
class MusicObjectBase;

class NoteTool : public MusicToolBase {
 public:
  using MusicToolBase::MusicToolBase;
  ~NoteTool() override;

  MusicToolType GetToolType() const override { return MusicToolType::Note; }
  bool LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool RButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool MouseMove(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  void SetDefaultCursor() override { m_cursorId = kCursorNote; }
  bool IsUserCursorShown() const override { return m_userCursorShown; }
  void HideUserCursor(graphics::IRenderer& renderer) override;
  bool IsDragging() const override { return false; }
  void PrepareNewObject(std::shared_ptr<IMusicObjectBase> object) override;
  void CancelEdit() override {}
  void OnEnterKey() override {}
  void DrawUserCursor(graphics::IRenderer& renderer) override;

  // Shows the ghost at the location, or moves it there (nothing when the
  // mouse point is the one shown).
  void ShowUserCursor(graphics::IRenderer& renderer, const CursorPos& location);
  const ScorePos& GetLastPosition() const { return m_lastPosition; }

 protected:
  // Snaps a page point to the score with the stave hint.
  std::pair<ScorePos, Point> Snap(graphics::IRenderer& renderer, const std::shared_ptr<Stave>& hint,
                                  const Point& point) const;

 private:
  void PlaceUserCursor(graphics::IRenderer& renderer, const CursorPos& location);
  // Sounds the note at the position when it differs from the last one.
  void SoundNote(const ScorePos& position);
  bool PlacePlayMarker(const std::shared_ptr<MusicObjectBase>& copy, const ScorePos& click, const Point& point);
  bool PlaceObject(graphics::IRenderer& renderer, const std::shared_ptr<MusicObjectBase>& copy,
                   const ScorePos& click);
  // Why the current track takes nothing; empty when it may be edited.
  std::string RefusalForTrack(const ISong& song) const;

  ScorePos m_lastPosition;
};

class MarkerTool final : public NoteTool {
 public:
  using NoteTool::NoteTool;

  MusicToolType GetToolType() const override { return MusicToolType::Marker; }
  bool LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool RButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
};

}  // namespace qv
