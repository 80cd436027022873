/*
 * Picks, selects, drags and edits the objects of a score with the mouse. A left press picks an
 * object and copies its stave into the shared position state; moves past a tolerance drag a ghost
 * of it, and the release commits the move through the display list or the object itself. A press
 * on empty space ends as a marker move or a rubber-band selection. The button handlers share the
 * flags m_buttonDown, m_objectPressed, m_moved and m_pressRefused, so they depend on running in
 * the order press, move, release. Picked candidates outlive the release so that another click
 * nearby can step through them.
 */
#include "qvcore/tools/pointertool.h"

#include <cstdlib>
#include <utility>

#include <fmt/format.h>

#include "common/debug.h"
#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/values/display_object_type_names.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/dragfeedback.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/musictoolfactory.h"
#include "qvcore/tools/musictoolregistrations.h"
#include "qvcore/tools/track_refusal.h"

namespace qv {

namespace pointer_tool_detail {

// CommitDrag compares class ids with this to send a single note through MoveSelectedObjects, while
// other objects go through StartDrag and FinishDrag.
constexpr int kNoteClassId = 299;
// Debug flag that turns on the drag traces; it changes no behaviour.
constexpr const char* kDragFlag = "drag";

// A function-local static is built on first use, so the menu function can be set from another
// file's static initialiser whatever the initialisation order.
PointerContextMenuFunction& ContextMenuSlot() {
  static PointerContextMenuFunction show;
  return show;
}

// True when bit 1 or bit 2 is set; bit 4 alone does not count, so a modifier of 4 gives false and
// 5 gives true.
bool HasShiftOrCtrl(MouseModifier modifier) { return (static_cast<int>(modifier) & 3) != 0; }
bool HasBit(MouseModifier modifier, int bit) { return (static_cast<int>(modifier) & bit) != 0; }

// The corners keep the direction of the drag: from (50, 40) to (10, 20) the result has left 50 and
// right 10. Code that compares against the edges has to order them first, as LockedObjectIn does.
geom::Rect<int> RectBetween(const geom::Point<int>& a, const geom::Point<int>& b) { return {a.x, a.y, b.x, b.y}; }

// Null when the object has no stave or its stave is not a Stave; callers test for it.
std::shared_ptr<Stave> PointerStaveOf(const IMusicObjectBase& object) {
  return std::dynamic_pointer_cast<Stave>(object.GetStave());
}

int ClassIdOf(const IMusicObjectBase& object) { return static_cast<const ISelectable&>(object).GetClassId(); }

// Why a drag may not move the object: its track is locked or hidden; empty
// when it may.
std::string PointerDragRefusal(const IMusicObjectBase& object) {
  return TrackRefusalText(object.GetTrack().get());
}

// Puts the page marker back where it stood when the guard was made.
class MarkerRestorer {
 public:
  // The page may be null, and then nothing is restored.
  MarkerRestorer(PageWindow* page, geom::Point<int> point) : m_page(page), m_point(point) {}
  ~MarkerRestorer() {
    if (m_page != nullptr) m_page->SetMarkerPoint(m_point);
  }
  // A copy would put the marker back a second time when it was destroyed.
  MarkerRestorer(const MarkerRestorer&) = delete;
  MarkerRestorer& operator=(const MarkerRestorer&) = delete;

 private:
  PageWindow* m_page;
  geom::Point<int> m_point;
};

}  // namespace pointer_tool_detail

using namespace pointer_tool_detail;

// Returns the function that was set before, so a caller can put it back later. With an empty
// function set, RButtonDown shows no menu.
PointerContextMenuFunction SetPointerContextMenu(PointerContextMenuFunction show) {
  return std::exchange(ContextMenuSlot(), std::move(show));
}

// Builds the fixed entries, then adds Hide and Show when the selection is non-empty and consists
// of group selections alone. A null selection gets the fixed entries.
std::vector<ContextMenuItem> PointerContextMenuItems(const ISelectList* selection) {
  const ContextMenuItem separator{0, {}, true};
  std::vector<ContextMenuItem> items{
      {24322, "Cut"},
      {24323, "Copy"},
      {24324, "Paste"},
      {213, "Paste Special"},
      {24326, "Clear"},
      separator,
      {210, "Select All"},
      {212, "Select..."},
      {211, "Deselect All"},
      separator,
      {216, "Edit Selected"},
      separator,
      {32908, "Beam"},
      {32906, "Tie"},
      {32907, "Slur"},
      {32909, "Tuplet"},
      separator,
      {310, "Quantise"},
      {311, "Transpose"},
      {316, "Shift"},
      {317, "Compress/Expand"},
      {356, "Auto Layout"},
      {32921, "Auto Layout Whole Score"},
      separator,
      {332, "Play Selected"},
  };
  bool allGroups = selection != nullptr && !selection->empty();
  if (allGroups) {
    for (const ISelectList::Entry& entry : *selection) {
      // One null entry or one entry that is not a group selection is enough to leave out Hide and
      // Show.
      if (!entry || !entry->IsGroupSelection()) {
        allGroups = false;
        break;
      }
    }
  }
  if (allGroups) {
    items.push_back(separator);
    items.push_back({220, "Hide"});
    items.push_back({221, "Show"});
  }
  return items;
}

void RegisterPointerTool(std::vector<MusicToolClass>& table) {
  table.push_back({MusicToolType::Pointer, &MakeMusicTool<PointerTool>});
}

PointerTool::PointerTool(IQVCoreContext* context, INotifier* notifier, ToolWarningCallback warning)
    : MusicToolBase(context, notifier, std::move(warning)) {
  // Virtual dispatch does not reach a derived class during construction; the qualified name makes
  // plain that this class's cursor is the one set.
  PointerTool::SetDefaultCursor();
}

PointerTool::~PointerTool() = default;

MusicToolType PointerTool::GetToolType() const { return MusicToolType::Pointer; }

void PointerTool::SetDefaultCursor() { m_cursorId = kCursorArrow; }

void PointerTool::PrepareNewObject(std::shared_ptr<IMusicObjectBase> object) {
  m_newObject = std::move(object);
  UpdateNewObjectPosition();
}

// --- Picking ---

geom::Rect<int> PointerTool::PickRect(graphics::IRenderer& renderer, const Point& point) const {
  // The pick area is a device length, so converting it keeps the target the same size on screen at
  // any zoom.
  const int d = renderer.DeviceToLogicalLength(Context()->GetControlFlags().pickArea);
  return {point.x - d, point.y - d, point.x + d, point.y + d};
}

void PointerTool::ClearPick() {
  m_pickCandidates.clear();
  m_pickIndex = 0;
}

// Returns the object under the point, stepping to the next candidate of the previous pick when
// cycle is set or the point is near that pick. Otherwise it queries the display list again and
// starts at the first candidate. Null when nothing is there.
DisplayablePtr PointerTool::PickAt(graphics::IRenderer& renderer, const Point& point, bool cycle) {
  const geom::Rect<int> rect = PickRect(renderer, point);
  const int d = point.x - rect.left;
  DisplayList* list = Context()->GetDisplayList();
  // A pending relayout makes the remembered candidates stale, so the pick starts afresh.
  if (list == nullptr || list->GetRelayout()) ClearPick();
  // Nearness is measured from the point of the last fresh query, since cycling leaves
  // m_lastPickPoint alone. With d = 5 and a pick at x = 100, a click at 105 still cycles and one
  // at 106 does not, unless cycle is set.
  const bool near = std::abs(point.x - m_lastPickPoint.x) <= d && std::abs(point.y - m_lastPickPoint.y) <= d;
  if (!m_pickCandidates.empty() && (cycle || near)) {
    // Wraps round: with three candidates index 2 goes to (2 + 1) % 3 = 0. A single candidate is
    // returned again.
    m_pickIndex = (m_pickIndex + 1) % m_pickCandidates.size();
    PublishPick();
    return m_pickCandidates[m_pickIndex];
  }
  m_pickCandidates = list != nullptr ? list->GetObjectsInRect(rect) : DisplayList::Objects{};
  m_pickIndex = 0;
  m_lastPickPoint = point;
  PublishPick();
  return m_pickCandidates.empty() ? nullptr : m_pickCandidates.front();
}

// Shows the picked object's type name in the status window, followed by its place among several
// candidates: index 1 of 3 adds " 2/3". An empty pick sends an empty text, which replaces the
// former one.
void PointerTool::PublishPick() {
  if (Notifier() == nullptr) return;
  std::string text;
  if (!m_pickCandidates.empty()) {
    text = DisplayObjectTypeName(m_pickCandidates[m_pickIndex]->GetType());
    if (m_pickCandidates.size() > 1) text += fmt::format(" {}/{}", m_pickIndex + 1, m_pickCandidates.size());
  }
  Notifier()->Notify(PropertyId::StatusWindowPick, text);
}

// Takes a candidate that is already selected before the frontmost one, so a right click on
// overlapping objects keeps to the selection. Unlike PickAt it leaves the cycling state and the
// status text as they are.
DisplayablePtr PointerTool::PickPreferringSelected(graphics::IRenderer& renderer, const Point& point) const {
  DisplayList* list = Context()->GetDisplayList();
  if (list == nullptr) return nullptr;
  const DisplayList::Objects candidates = list->GetObjectsInRect(PickRect(renderer, point));
  const std::shared_ptr<ISong> song = Context()->GetSong();
  const ISelectList* selection = song ? song->GetSelectList() : nullptr;
  if (selection != nullptr) {
    for (const DisplayablePtr& candidate : candidates) {
      const std::shared_ptr<IMusicObjectBase> music = candidate->GetMusicObject();
      if (music && selection->Contains(music.get())) return candidate;
    }
  }
  return candidates.empty() ? nullptr : candidates.front();
}

// --- Positions ---

std::pair<ScorePos, geom::Point<int>> PointerTool::AdjustedPosition(graphics::IRenderer& renderer,
                                                                    const Point& point) {
  Layout* layout = Context()->GetLayout();
  IStateFactory* states = Context()->GetStateFactory();
  if (layout == nullptr || states == nullptr) return {ScorePos{}, point};
  PositionState& state = states->GetState();
  auto adjusted = layout->GetAdjustedPosition(renderer.GetOutputDeviceType(), Context()->GetLineGap(),
                                              Context()->GetSnap(), SnapMarkTypesOf(m_newObject.get()),
                                              state.m_cursor.GetStave(), point);
  state.SetCursor(adjusted.first);
  return adjusted;
}

// Gives the distance between the position's pitch and the display pitch of m_newObject under the
// clef in force at the object's own tick. Anything missing on the way (object, stave, song or
// clef) gives 0, that is, no pitch change.
DeltaPitch PointerTool::PitchOffsetTo(const ScorePos& pos, bool pitchedOnly, bool logMissingClef) const {
  if (!m_newObject) return 0;
  const std::shared_ptr<Stave> stave = PointerStaveOf(*m_newObject);
  if (!stave) return 0;
  const int category = m_newObject->GetCategory();
  // MouseMove passes pitchedOnly, so the ghost of an object in these categories keeps its pitch;
  // CommitDrag passes false and gets the real offset.
  if (pitchedOnly && (category == 3 || category == 4)) return 0;
  const std::shared_ptr<ISong> song = Context()->GetSong();
  if (!song) return 0;
  const Expected<std::shared_ptr<Clef>> clef =
      bl::KeySigUtils::ClefForTick(song->GetKeySigList(), m_newObject->GetTick(), stave.get());
  if (!clef || !*clef) {
    // A failed lookup carries an error to log; a lookup that succeeds with a null clef is passed
    // over silently.
    if (logMissingClef && !clef) QV_LOG_ERROR("{}", clef.error().Message());
    return 0;
  }
  return PitchDifference(pos.GetPitch(), PitchUtils::NotePitchToDisplayPitch(static_cast<int>((*clef)->GetClef()),
                                                                             category, m_newObject->GetPitch()));
}

// --- Button gestures ---

geom::Rect<int> PointerTool::PickSquare(graphics::IRenderer& renderer, const Point& point) const {
  const int d = renderer.DeviceToLogicalLength(Context()->GetControlFlags().pickArea);
  return {point.x - d, point.y - d, point.x + d, point.y + d};
}

// Returns the first tieable object positioned in the rectangle whose track is not editable, so
// that a drag begun on it can be refused with a reason. It tests the object's position point,
// edges included, not its drawn extent.
std::shared_ptr<IMusicObjectBase> PointerTool::LockedObjectIn(geom::Rect<int> rect) const {
  DisplayList* list = Context()->GetDisplayList();
  if (list == nullptr) return nullptr;
  // Orders the corners so the comparisons below hold for any rectangle: (10, 10, 4, 6) becomes (4,
  // 6, 10, 10).
  rect = {std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
          std::max(rect.top, rect.bottom)};
  for (const DisplayablePtr& shown : list->GetObjects()) {
    const std::shared_ptr<IMusicObjectBase> object = shown->GetMusicObject();
    const geom::Point<int> p = shown->GetPosition();
    if (!object || !object->IsTieable() || p.x < rect.left || p.x > rect.right || p.y < rect.top || p.y > rect.bottom) {
      continue;
    }
    const std::shared_ptr<ITrack> track = object->GetTrack();
    if (track && !track->IsEditable()) return object;
  }
  return nullptr;
}

// Starts a gesture: resets what the last one left, captures the mouse so moves outside the window
// still arrive, and picks an object. Without a pick the press stays open as a possible marker
// click or rubber band.
bool PointerTool::LButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) {
  m_mouseDownPoint = point;
  QV_LOG_DEBUG("LButtonDown m_mouseDownPoint ({}, {})", point.x, point.y);
  m_userCursorLocation = m_userCursorLocation.WithSecondMember(point);
  m_moved = false;
  m_buttonDown = true;
  // Forgets the last sounded note so that the first drag position of this press sounds even if it
  // equals the previous drag's.
  m_lastSounded = ScorePos();
  PageWindow* page = Context()->GetPageWindow();
  IWindowPeer* peer = page != nullptr ? page->GetPeer() : nullptr;
  if (peer != nullptr) peer->CaptureMouse();

  m_pressRefused = false;
  m_dragDisplayObject = PickAt(renderer, point, HasBit(modifier, 4));
  if (!m_dragDisplayObject) {
    // Remembered rather than reported at once, since a plain click here is still allowed;
    // MouseMove reports it when the pointer goes past the tolerance.
    m_lockedUnderPress = LockedObjectIn(PickSquare(renderer, point));
    return true;
  }
  m_lockedUnderPress.reset();
  if (DisplayList* list = Context()->GetDisplayList()) list->ButtonDownOnObject(m_dragDisplayObject);
  if (!LButtonDownHandle(renderer, point, modifier)) {
    m_buttonDown = false;
    if (peer != nullptr) peer->ReleaseMouse();
  }
  return true;
}

bool PointerTool::LButtonDownHandle(graphics::IRenderer& /*renderer*/, const Point& /*point*/,
                                    MouseModifier modifier) {
  IStateFactory* states = Context()->GetStateFactory();
  const std::shared_ptr<IMusicObjectBase> object = m_dragDisplayObject->GetMusicObject();
  if (states != nullptr) {
    PositionState& state = states->GetState();
    // Kept as the fallback position for ShowUserCursor and DrawUserCursor when the pointer is
    // somewhere that gives no valid score position.
    if (state.m_cursor.IsValid()) m_savedScorePos = state.m_cursor;
    if (object) {
      if (const std::shared_ptr<Stave> stave = PointerStaveOf(*object)) {
        const ScorePos& cursor = state.m_cursor;
        // Swaps just the stave, keeping tick, ruler and pitch, so that AdjustedPosition snaps the
        // first move against the pressed object's stave.
        state.SetCursor(ScorePos(cursor.GetTick(), cursor.GetRuler(), stave, cursor.GetPitch()));
      }
    }
  }
  if (const std::shared_ptr<Ruler> ruler = m_dragDisplayObject->GetRuler()) {
    if (Layout* layout = Context()->GetLayout()) layout->SetCurrentRuler(ruler);
  }
  // Despite its name this field holds the pressed object's display type; CommitDrag casts it back
  // for StartDrag, and the drag drawing calls receive it too.
  m_pitchOffset = static_cast<int>(m_dragDisplayObject->GetType());
  PrepareNewObject(object);
  m_objectPressed = true;
  m_ledgerLinesShown = true;

  const std::shared_ptr<ISong> song = Context()->GetSong();
  ISelectList* selection = song ? song->GetSelectList() : nullptr;
  // An unselected object pressed without a modifier drops the old selection, so a drag moves that
  // object alone. A press on a selected object keeps the selection, so the drag moves the whole
  // group.
  if (selection != nullptr && object && !selection->Contains(object.get()) && !HasShiftOrCtrl(modifier)) {
    selection->DeselectAll();
  }
  return true;
}

bool PointerTool::MouseMove(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) {
  if (!m_buttonDown) return true;
  const auto [pos, snapped] = AdjustedPosition(renderer, point);
  if (m_objectPressed) {
    const int t = renderer.DeviceToLogicalLength(Context()->GetControlFlags().mouseMoveTolerance);
    // Within the tolerance on both axes the gesture is still a click: with t = 3 an offset of (3,
    // 3) is ignored and (4, 0) starts the drag.
    if (std::abs(m_mouseDownPoint.x - point.x) <= t && std::abs(m_mouseDownPoint.y - point.y) <= t) return true;
    const DeltaPitch offset = PitchOffsetTo(pos, true, false);
    MouseMoveHandle(renderer, CursorPos(m_mouseDownPoint, point, snapped, pos), offset, modifier);
    m_moved = true;
    return true;
  }
  PageWindow* page = Context()->GetPageWindow();
  IWindowPeer* peer = page != nullptr ? page->GetPeer() : nullptr;
  // The press landed on an object in a locked track: the first move past the tolerance reports why
  // and ends the gesture. Clearing m_buttonDown stops further moves, and m_pressRefused tells
  // LButtonUp to swallow the release.
  if (m_lockedUnderPress) {
    const int t = renderer.DeviceToLogicalLength(Context()->GetControlFlags().mouseMoveTolerance);
    if (std::abs(m_mouseDownPoint.x - point.x) <= t && std::abs(m_mouseDownPoint.y - point.y) <= t) return true;
    ReportRefusal(TrackRefusalText(m_lockedUnderPress->GetTrack().get(), HiddenTrack::Allowed));
    m_lockedUnderPress.reset();
    m_pressRefused = true;
    m_buttonDown = false;
    if (peer != nullptr) peer->ReleaseMouse();
    return true;
  }
  // A box is on screen only after an earlier move drew it; it has to go before the next one is
  // added.
  if (m_moved) feedback::ClearFeedback(peer);
  if (page != nullptr) page->SetWorld(renderer);
  // FromColorRef makes the colour opaque.
  const Colour highlight = Colour::FromColorRef(Context()->GetHighlightColour());
  feedback::AddBoxFeedback(peer, renderer, RectBetween(m_mouseDownPoint, point), highlight);
  m_userCursorLocation = m_userCursorLocation.WithSecondMember(point).WithPoint(snapped);
  m_moved = true;
  return true;
}

bool PointerTool::MouseMoveHandle(graphics::IRenderer& renderer, const CursorPos& cursor, DeltaPitch pitchOffset,
                                  MouseModifier /*modifier*/) {
  if (!m_objectPressed || cursor.rawPt == m_userCursorLocation.rawPt) return true;
  PageWindow* page = Context()->GetPageWindow();
  IStateFactory* states = Context()->GetStateFactory();
  if (page != nullptr) page->HideMarker();
  // Lives until the function returns, so the marker point is set back after ShowUserCursor has
  // done its drawing.
  const MarkerRestorer restore(page, states != nullptr ? states->GetState().m_markerDisplay.point : Point{});
  if (debug::IsFlagSet(kDragFlag)) QV_LOG_TRACE("** unexpected call! about to ShowUserCursor");
  ShowUserCursor(renderer, cursor, pitchOffset);
  return true;
}

// Ends the gesture in one of four ways: a swallowed release after a refusal, a committed drag, a
// click on an object, or a click or band on empty space. The state is cleared at the end because
// HideUserCursor and CommitDrag still need m_newObject.
bool PointerTool::LButtonUp(graphics::IRenderer& renderer, const Point& point, MouseModifier modifier) {
  PageWindow* page = Context()->GetPageWindow();
  IWindowPeer* peer = page != nullptr ? page->GetPeer() : nullptr;
  if (peer != nullptr) peer->ReleaseMouse();
  m_lockedUnderPress.reset();
  if (m_pressRefused) {
    // The drag was refused and told: the release selects and moves nothing.
    m_pressRefused = false;
    m_buttonDown = false;
    return true;
  }
  const int t = renderer.DeviceToLogicalLength(Context()->GetControlFlags().mouseMoveTolerance);
  // Measured from press to release, so a drag that comes back to its start counts as a click and
  // moves nothing.
  const bool movedFar = std::abs(m_mouseDownPoint.x - point.x) > t || std::abs(m_mouseDownPoint.y - point.y) > t;
  const std::shared_ptr<ISong> song = Context()->GetSong();
  ISelectList* selection = song ? song->GetSelectList() : nullptr;

  if (m_objectPressed) {
    if (m_moved && movedFar) {
      LButtonUpHandle(renderer, point, modifier);
    } else {
      // A click on an object; a drag image shown on the way goes.
      HideUserCursor(renderer);
      if (selection != nullptr) {
        // Without a modifier the selection is emptied first, so the toggle leaves just this object
        // selected. With one, the toggle adds the object or takes it out and the rest stays.
        if (!HasShiftOrCtrl(modifier)) selection->DeselectAll();
        if (m_newObject) selection->ToggleObject(m_newObject);
      }
    }
  } else {
    bool click = false;
    // LButtonDblClk does not set m_objectPressed, so the release that follows a double click
    // arrives here; the flag is spent on it and the marker stays put.
    if (m_ignoreNextClick) {
      m_ignoreNextClick = false;
    } else if (!movedFar) {
      click = true;
      if (page != nullptr) {
        IStateFactory* states = Context()->GetStateFactory();
        const std::shared_ptr<Stave> stave = states != nullptr ? states->GetState().m_cursor.GetStave() : nullptr;
        page->MoveMarkerTo(renderer.GetOutputDeviceType(), point, stave);
      }
    }
    if (m_moved) {
      DisplayList* list = Context()->GetDisplayList();
      feedback::ClearFeedback(peer);
      // A band that shrank back to a click clears its box but leaves the selection alone.
      if (!click && list != nullptr) {
        geom::Rect<int> band = RectBetween(m_mouseDownPoint, m_userCursorLocation.rawPt);
        // Bits 2 and 4 are tested first, so a modifier of 3 removes from the selection although
        // bit 1 is set too.
        const int mode = HasBit(modifier, 2) || HasBit(modifier, 4) ? DisplayList::kRemove
                         : HasBit(modifier, 1)                      ? DisplayList::kAdd
                                                                    : DisplayList::kReplace;
        list->SelectInRect(band, mode);
        if (debug::IsFlagSet(kDragFlag) && selection != nullptr) {
          QV_LOG_TRACE("rubber band in mode {}: {} objects selected", mode, selection->size());
        }
      }
      OnRubberBandSelection();
    }
  }
  m_moved = false;
  m_objectPressed = false;
  m_buttonDown = false;
  m_dragDisplayObject.reset();
  // The next press snaps by what it presses: a band by divisions alone.
  m_newObject.reset();
  // After a click in place the candidates stay, which is what lets the next press nearby cycle to
  // the object beneath.
  if (movedFar) ClearPick();
  return true;
}

// Checks the pressed object, then each member of a multiple selection up to the first refusal. One
// object in a locked or hidden track blocks the whole drag, and its reason is reported.
bool PointerTool::DragAllowed() const {
  const std::shared_ptr<ISong> song = Context()->GetSong();
  const ISelectList* selection = song ? song->GetSelectList() : nullptr;
  std::string refusal = m_newObject ? PointerDragRefusal(*m_newObject) : std::string();
  if (refusal.empty() && selection != nullptr && selection->size() > 1) {
    for (const ISelectList::Entry& entry : *selection) {
      const auto* object = dynamic_cast<const IMusicObjectBase*>(entry.get());
      if (object != nullptr) refusal = PointerDragRefusal(*object);
      if (!refusal.empty()) break;
    }
  }
  if (refusal.empty()) return true;
  ReportRefusal(refusal);
  return false;
}

void PointerTool::LButtonUpHandle(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  // Read before CommitDrag, which may change the object, so that the trace can show both ends of
  // the move.
  const Tick fromTick = m_newObject ? m_newObject->GetTick() : 0;
  const NotePitch fromPitch = m_newObject ? m_newObject->GetPitch() : 0;
  CommitDrag(renderer, point);
  if (m_newObject && debug::IsFlagSet(kDragFlag)) {
    QV_LOG_TRACE("drag of {} from tick {} pitch {} ends at tick {} pitch {}",
                 DisplayObjectTypeName(m_newObject->GetDisplayObjectType()), fromTick, fromPitch,
                 m_newObject->GetTick(), m_newObject->GetPitch());
  }
}

// Applies the drag in one of three ways: a multiple selection moves as a group, a single note
// moves through the selection, and any other object finishes its own drag.
void PointerTool::CommitDrag(graphics::IRenderer& renderer, const Point& point) {
  // Comes before the checks so that a refused or impossible drag leaves no ghost behind.
  HideUserCursor(renderer);
  const auto [pos, snapped] = AdjustedPosition(renderer, point);
  const CursorPos cursor(m_mouseDownPoint, snapped, snapped, pos);
  DisplayList* list = Context()->GetDisplayList();
  const std::shared_ptr<ISong> song = Context()->GetSong();
  ISelectList* selection = song ? song->GetSelectList() : nullptr;
  // DragAllowed is tested last because it reports a refusal; nothing is reported when the drag
  // could not happen anyway.
  if (list == nullptr || selection == nullptr || !m_newObject || !DragAllowed()) return;

  if (selection->size() > 1) {
    list->MoveSelectedObjects(cursor, PitchOffsetTo(pos, false, false), m_dragDisplayObject);
    return;
  }
  // Text may be dropped off the staves; other objects need a valid score position.
  if (!pos.IsValid() && !m_newObject->IsText()) return;
  if (ClassIdOf(*m_newObject) == kNoteClassId) {
    // A note without a stave has nowhere to go.
    if (!PointerStaveOf(*m_newObject)) return;
    // The press itself selects nothing, so the note may not be in the selection that
    // MoveSelectedObjects works on.
    selection->AddObject(m_newObject);
    list->MoveSelectedObjects(cursor, PitchOffsetTo(pos, false, true), m_dragDisplayObject);
    return;
  }
  if (!m_dragDisplayObject) return;
  const DeltaPitch offset = PitchOffsetTo(pos, false, false);
  m_dragDisplayObject->StartDrag(m_mouseDownPoint, static_cast<DisplayObjectType>(m_pitchOffset));
  NotePitch pitch = AddPitchDelta(m_newObject->GetPitch(), offset);
  // The lowest pitch passed on is 0: a result of -2 becomes 0, while 1 stays 1.
  if (pitch < 1) pitch = 0;
  m_dragDisplayObject->FinishDrag(renderer.GetOutputDeviceType(), CursorPos(m_mouseDownPoint, point, snapped, pos), pitch,
                                  m_dragDisplayObject);
  if (!selection->Contains(m_newObject.get())) selection->AddObject(m_newObject);
}

bool PointerTool::OnRubberBandSelection() { return true; }

// Opens the editor for the object last picked by the clicks, or for one found afresh when the
// candidates are gone. On empty space it edits the stave of the shared cursor.
bool PointerTool::LButtonDblClk(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  m_ignoreNextClick = true;
  const DisplayablePtr target =
      !m_pickCandidates.empty() ? m_pickCandidates[m_pickIndex] : PickPreferringSelected(renderer, point);
  auto* frame = dynamic_cast<IQVBaseWindow*>(Context()->GetFrameWindow());
  if (target) {
    const std::shared_ptr<IMusicObjectBase> music = target->GetMusicObject();
    // The object's own double click runs when no editor applies.
    if (!music || frame == nullptr || frame->EditObject(*music, target->GetType()) == 0) {
      target->LButtonDblClk(point, target->GetType());
    }
    return true;
  }
  IStateFactory* states = Context()->GetStateFactory();
  const std::shared_ptr<Stave> stave = states != nullptr ? states->GetState().m_cursor.GetStave() : nullptr;
  const std::shared_ptr<ISong> song = Context()->GetSong();
  // The shared cursor can hold on to a stave after the song has dropped it, so membership is
  // checked before editing.
  if (stave && song && frame != nullptr && song->IsInList(std::static_pointer_cast<const IPersistable>(stave))) frame->EditObject(*stave, DisplayObjectType{});
  return true;
}

bool PointerTool::RButtonDown(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  // A right press during a left-button gesture is turned away, so no menu or selection change
  // interrupts a drag.
  if (m_buttonDown) return false;
  if (const DisplayablePtr target = PickPreferringSelected(renderer, point)) {
    if (DisplayList* list = Context()->GetDisplayList()) list->RButtonDownOnObject(target);
    return true;
  }
  IWindow* frame = Context()->GetFrameWindow();
  PageWindow* page = Context()->GetPageWindow();
  const PointerContextMenuFunction& show = ContextMenuSlot();
  if (frame == nullptr || page == nullptr || !show) return true;
  const std::shared_ptr<ISong> song = Context()->GetSong();
  show(*frame, *page, renderer.LogicalToDevice(point), PointerContextMenuItems(song ? song->GetSelectList() : nullptr));
  return true;
}

bool PointerTool::RButtonUp(graphics::IRenderer& /*renderer*/, const Point& /*point*/, MouseModifier /*modifier*/) {
  return true;
}

bool PointerTool::RButtonDblClk(graphics::IRenderer& renderer, const Point& point, MouseModifier /*modifier*/) {
  const DisplayablePtr target = PickPreferringSelected(renderer, point);
  if (DisplayList* list = Context()->GetDisplayList()) list->RButtonDblClkObject(target);
  return true;
}

// --- The drag image ---

void PointerTool::ShowUserCursor(graphics::IRenderer& renderer, const CursorPos& location,
                                 DeltaPitch dragPitchOffset) {
  if (m_userCursorShown) {
    if (location.rawPt == m_userCursorLocation.rawPt) return;
    HideUserCursor(renderer);
  }
  EnsureNotePlayer();
  // Objects other than text need a score position. The last valid one stands in while the pointer
  // is off the score; with neither, nothing is shown.
  if (m_newObject && !m_newObject->IsText()) {
    if (location.scorePos.IsValid()) {
      m_savedScorePos = location.scorePos;
    } else if (!m_savedScorePos.IsValid()) {
      return;
    }
  }
  const Point device = renderer.LogicalToDevice(location.pt);
  if (debug::IsFlagSet(kDragFlag)) QV_LOG_TRACE("** unexpected call! about to ShowUserCursor");
  ShowLedgerLines(renderer, location);
  if (debug::IsFlagSet(kDragFlag)) QV_LOG_TRACE("showing user cursor");
  if (m_dragDisplayObject) {
    const std::shared_ptr<IMusicObjectBase> object = m_dragDisplayObject->GetMusicObject();
    int displayPitch = -1;
    const std::shared_ptr<ISong> song = Context()->GetSong();
    if (object && song) {
      if (const std::shared_ptr<Stave> stave = PointerStaveOf(*object)) {
        const Expected<std::shared_ptr<Clef>> clef =
            bl::KeySigUtils::ClefForTick(song->GetKeySigList(), object->GetTick(), stave.get());
        if (clef && *clef) {
          displayPitch = PitchUtils::NotePitchToDisplayPitch(static_cast<int>((*clef)->GetClef()),
                                                             object->GetCategory(), object->GetPitch());
        }
      }
    }
    // The tick comes from the saved position, but the pitch is the object's own display pitch plus
    // the offset, so an offset of 0 keeps the object at its height. The display pitch stays -1
    // when no clef is found.
    CursorPos drop(m_mouseDownPoint, location.rawPt, location.pt,
                   m_savedScorePos.WithPitch(AddPitchDelta(displayPitch, dragPitchOffset)));
    SoundDraggedNote(drop.scorePos);
    m_dragDisplayObject->Drag(renderer, 0, drop, m_pitchOffset);
    if (m_newObject && m_newObject->IsTieable()) InvalidateGhost(renderer, location.pt);
  }
  m_userCursorShown = true;
  m_userCursorLocation = location;
  m_userCursorDevicePoint = device;
}

// Sounds a dragged note when its tick or pitch differs from the last one sounded: two moves within
// tick 480 and one pitch sound once. It needs a player, a note and the setting for sounding while
// dragging.
void PointerTool::SoundDraggedNote(const ScorePos& drop) {
  if (!m_notePlayer || !m_newObject || !m_newObject->IsNote() || !Context()->GetPlayNoteWhenDragging()) return;
  if (!drop.IsValid() || (drop.GetTick() == m_lastSounded.GetTick() && drop.GetPitch() == m_lastSounded.GetPitch() &&
                          m_lastSounded.IsValid())) {
    return;
  }
  m_lastSounded = drop;
  if (const auto track = std::dynamic_pointer_cast<const Track>(m_newObject->GetTrack())) SoundPitchAt(*track, drop);
}

void PointerTool::HideUserCursor(graphics::IRenderer& renderer) {
  // Needs m_newObject as well as a shown ghost, so it must run before LButtonUp resets the object.
  if (!m_newObject || !m_userCursorShown) return;
  HideLedgerLines(renderer);
  if (debug::IsFlagSet(kDragFlag)) QV_LOG_TRACE("hiding user cursor");
  InvalidateGhost(renderer, m_userCursorLocation.pt);
  feedback::ClearFeedback(PagePeer());
  m_userCursorShown = false;
}

void PointerTool::DrawUserCursor(graphics::IRenderer& renderer) {
  if (!m_dragDisplayObject) return;
  CursorPos location = m_userCursorLocation;
  // A location without a valid score position borrows the saved one, matching the fallback in
  // ShowUserCursor.
  if (!location.scorePos.IsValid()) location = location.WithScorePos(m_savedScorePos);
  m_dragDisplayObject->DragWithPitch(renderer, location, m_pitchOffset);
}

}  // namespace qv
