#pragma once

// The pointer tool: selecting and moving what is already on the page. A click
// selects the object under the pointer (Shift or Ctrl toggles it), repeated
// clicks on one spot step through the objects stacked there, a drag on empty
// paper draws a rubber band that selects what it encloses, a drag that starts
// on an object moves it (or the whole selection) in time and pitch as one
// undo step, a double click opens the object's editor, and a right click on
// empty paper opens a menu of editing commands. A click on empty paper moves
// the page marker.
//
// Each button gesture is split in two: the mouse operations do the common
// work (capture, thresholds, picking, the rubber band) and call the four
// handlers below, which the connector tools override.
//
// User-interface thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/values/pitch.h"
#include "qvcleancore/window/imenu.h"
#include "qvcore/display/displayable.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/tools/musictoolbase.h"

namespace qv {

class INotifier;
class IQVCoreContext;
class ISelectList;
class IWindow;

// Shows a context menu at a device point of `pointWindow`; the chosen item's
// command reaches `commandWindow` as a menu command.
using PointerContextMenuFunction =
    std::function<void(IWindow& commandWindow, IWindow& pointWindow, const geom::Point<int>& devicePoint,
                       const std::vector<ContextMenuItem>& items)>;
// Installs the platform's context menu; returns the one it replaces. Without
// one a right click on empty paper shows nothing.
PointerContextMenuFunction SetPointerContextMenu(PointerContextMenuFunction show);

// The menu of a right click on empty paper: the editing commands of the main
// menu, and Hide and Show when every selected object is a group selection.
std::vector<ContextMenuItem> PointerContextMenuItems(const ISelectList* selection);

class PointerTool : public MusicToolBase {
 public:
  PointerTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning);
  ~PointerTool() override;

  MusicToolType GetToolType() const override;
  bool LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool LButtonUp(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool LButtonDblClk(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool RButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool RButtonUp(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool RButtonDblClk(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;
  bool MouseMove(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) override;

  void SetDefaultCursor() override;
  bool IsUserCursorShown() const override { return m_userCursorShown; }
  void HideUserCursor(graphics::IRenderer& renderer) override;
  bool IsDragging() const override { return m_moved; }
  void PrepareNewObject(std::shared_ptr<IMusicObjectBase> object) override;
  void CancelEdit() override {}
  void OnEnterKey() override {}
  void DrawUserCursor(graphics::IRenderer& renderer) override;

  // The press on an object that the tool accepted: selects it; true keeps
  // the press (and the capture).
  virtual bool LButtonDownHandle(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier);
  // The end of a drag of an object: commits it.
  virtual void LButtonUpHandle(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier);
  // After a rubber band selected; the answer is not used.
  virtual bool OnRubberBandSelection();
  // A move with the button down on an object: the drag image follows.
  virtual bool MouseMoveHandle(graphics::IRenderer& renderer, const CursorPos& cursor, DeltaPitch pitchOffset,
                               MouseModifier modifier);

  // The objects found under the last click point and the one picked last.
  const std::vector<DisplayablePtr>& GetPickCandidates() const { return m_pickCandidates; }
  std::size_t GetPickIndex() const { return m_pickIndex; }

 protected:
  // Shows or moves the drag image of the pressed object at the location,
  // sounding a dragged note at each new pitch or tick.
  void ShowUserCursor(graphics::IRenderer& renderer, const CursorPos& location, DeltaPitch dragPitchOffset);
  // The square of the pick area about a point.
  geom::Rect<int> PickSquare(graphics::IRenderer& renderer, const Point& point) const;
  // A note-like object on a locked track (which cannot be picked) whose
  // anchor lies in the rectangle.
  std::shared_ptr<IMusicObjectBase> LockedObjectIn(geom::Rect<int> rect) const;

  bool m_objectPressed = false;
  bool m_buttonDown = false;
  bool m_ignoreNextClick = false;
  std::vector<DisplayablePtr> m_pickCandidates;
  std::size_t m_pickIndex = 0;
  Point m_lastPickPoint{0, 0};
  bool m_moved = false;
  ScorePos m_savedScorePos;

 private:
  DisplayablePtr PickAt(graphics::IRenderer& renderer, const Point& point, bool cycle);
  DisplayablePtr PickPreferringSelected(graphics::IRenderer& renderer, const Point& point) const;
  void PublishPick();
  geom::Rect<int> PickRect(graphics::IRenderer& renderer, const Point& point) const;
  // The pitch offset of a drag of the pressed object to `pos`, in display
  // pitch; 0 when the object has no stave or no clef is found (logged when
  // `logMissingClef`). With `pitchedOnly`, clefs, signatures and the
  // objects hung from the ruler get 0 too.
  DeltaPitch PitchOffsetTo(const ScorePos& pos, bool pitchedOnly, bool logMissingClef) const;
  // The adjusted position of a page point for the pressed object, stored as
  // the context's cursor position.
  std::pair<ScorePos, Point> AdjustedPosition(graphics::IRenderer& renderer, const Point& point);
  // False, after telling the user, when the drag would move an object on a
  // locked or hidden track.
  bool DragAllowed() const;
  // Moves the pressed object (or the selection) to the drop point.
  void CommitDrag(graphics::IRenderer& renderer, const Point& point);
  void ClearPick();
  // Sounds the dragged note at the drop position when it differs from the
  // last one sounded.
  void SoundDraggedNote(const ScorePos& drop);

  ScorePos m_lastSounded;
  // A note of a locked track under a press that picked nothing: dragging
  // from it is refused with a word instead of drawing a band.
  std::shared_ptr<IMusicObjectBase> m_lockedUnderPress;
  bool m_pressRefused = false;
};

}  // namespace qv
