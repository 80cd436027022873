// The display list's answers to the mouse: the hit test of the button
// handlers, the actions on a hit object, rubber-band selection and the
// objects under a rectangle.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/page/positionstate.h"

namespace qv {

namespace displaylist_hit_detail {

constexpr int kEditSelectedCommand = 216;
constexpr int kStaveClassId = 329;

// Comparisons and sizes below need ordered edges; a rectangle with swapped edges would give a
// negative width.
geom::Rect<int> NormalisedHitRect(const IDisplayable& d) {
  const geom::Rect<int> r = d.GetHitRect();
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// An all-zero hit rectangle is treated as none at all, and the object's position takes its place.
bool AllZero(const geom::Rect<int>& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

bool InsideInclusive(geom::Point<int> p, const geom::Rect<int>& r) {
  return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

// A position on the border, or one unit inside it, is not taken.
bool InsideInner(geom::Point<int> p, const geom::Rect<int>& r) {
  // For edges at 10 and 20 the values 12 to 18 are taken. A rectangle less than four units wide or
  // high takes nothing.
  return r.left + 1 < p.x && p.x < r.right - 1 && r.top + 1 < p.y && p.y < r.bottom - 1;
}

// Touching edges count as a hit, unlike in the paint path. The given rectangle is not sorted here,
// so it must come with ordered edges.
bool TouchesRect(const IDisplayable& d, const geom::Rect<int>& rect) {
  const geom::Rect<int> hit = NormalisedHitRect(d);
  if (AllZero(hit)) return InsideInclusive(d.GetPosition(), rect);
  return hit.left <= rect.right && rect.left <= hit.right && hit.top <= rect.bottom && rect.top <= hit.bottom;
}

// An object without a track counts as editable.
bool IsOnEditableTrack(const IMusicObjectBase& music) {
  const std::shared_ptr<ITrack> track = music.GetTrack();
  return !track || track->IsEditable();
}

bool IsSelectableForEdit(const DisplayablePtr& d) {
  if (const auto* object = dynamic_cast<const DisplayObject*>(d.get())) return object->IsSelectableForEdit();
  // Display objects outside the common base follow the same rules.
  const DisplayObjectType type = d->GetType();
  if (type == DisplayObjectType::Stave || type == DisplayObjectType::StaveObject) return false;
  // Extra types are left out, except those that are parts of a note.
  if (IsExtraDisplayType(type) && !IsNotePartType(static_cast<int>(type))) return false;
  const std::shared_ptr<IMusicObjectBase> music = d->GetMusicObject();
  return music && IsOnEditableTrack(*music);
}

// Sort key for GetObjectsInRect, smallest first. Beam and triplet ends get 0 and so come to the
// front, while objects without any extent go to the back.
std::int64_t HitAreaKey(const IDisplayable& d) {
  if (IsBeamOrTripletEnd(d)) return 0;
  const geom::Rect<int> r = NormalisedHitRect(d);
  // Widened before the subtraction: an area of 70,000 by 70,000 is 4,900,000,000, too large for a
  // 32-bit int.
  const std::int64_t width = std::int64_t{r.right} - r.left;
  const std::int64_t height = std::int64_t{r.bottom} - r.top;
  if (width == 0 && height == 0) return std::numeric_limits<std::int64_t>::max();
  return width * height;
}

// The square is enough for comparing distances, so no root is taken.
std::int64_t CentreDistanceSquared(const IDisplayable& d, geom::Point<int> centre) {
  const geom::Rect<int> r = NormalisedHitRect(d);
  const geom::Point<int> p = AllZero(r) ? d.GetPosition() : geom::Point<int>{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const std::int64_t dx = std::int64_t{centre.x} - p.x;
  const std::int64_t dy = std::int64_t{centre.y} - p.y;
  return dx * dx + dy * dy;
}

}  // namespace displaylist_hit_detail

using namespace displaylist_hit_detail;

// Walks the list backwards, against the drawing order, so that of several overlapping objects the
// one drawn last is hit. Returns null if nothing is hit, and the action is then not called.
DisplayablePtr DisplayList::HitTest(const geom::Rect<int>& rect, const HitAction& action) {
  DisplayablePtr hit;
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    if (*it && (*it)->IsInRect(rect)) {
      hit = *it;
      break;
    }
  }
  // The scan is over and the hit held: the action may change the list.
  if (hit && action) action(hit, hit->GetType());
  return hit;
}

DisplayablePtr DisplayList::LButtonDown(const geom::Rect<int>& rect, geom::Point<int> point) {
  (void)point;
  return HitTest(rect, [this](const DisplayablePtr& d, DisplayObjectType) { ButtonDownOnObject(d); });
}

DisplayablePtr DisplayList::LButtonDblClk(const geom::Rect<int>& rect, geom::Point<int> point) {
  return HitTest(rect, [this, point](const DisplayablePtr& d, DisplayObjectType) { DoubleClickObject(d, point); });
}

DisplayablePtr DisplayList::RButtonDown(const geom::Rect<int>& rect, geom::Point<int> point) {
  (void)point;
  return HitTest(rect, [this](const DisplayablePtr& d, DisplayObjectType) { RButtonDownOnObject(d); });
}

DisplayablePtr DisplayList::RButtonDblClk(const geom::Rect<int>& rect, geom::Point<int> point) {
  (void)point;
  return HitTest(rect, [this](const DisplayablePtr& d, DisplayObjectType type) { EditObject(d, type); });
}

DisplayablePtr DisplayList::DoubleClickObject(const DisplayablePtr& object, geom::Point<int> point) {
  if (!object) return object;
  // The object's own double-click handler gets its turn only when EditObject returns 0.
  if (EditObject(object, object->GetType()) == 0) object->LButtonDblClk(point, object->GetType());
  return object;
}

// Has an effect only when the music object is a Stave; for others the object is simply returned.
DisplayablePtr DisplayList::ButtonDownOnObject(const DisplayablePtr& object) {
  if (!object) return object;
  const auto stave = std::dynamic_pointer_cast<Stave>(object->GetMusicObject());
  IStateFactory* states = m_context != nullptr ? m_context->GetStateFactory() : nullptr;
  if (!stave || states == nullptr) return object;
  // The stave becomes the cursor's stave; the tick and pitch stay.
  PositionState& state = states->GetState();
  const ScorePos& cursor = state.m_cursor;
  // The new position is complete before SetCursor runs, so reading from the cursor that is about
  // to be replaced does no harm.
  state.SetCursor(ScorePos(cursor.GetTick(), cursor.GetRuler(), stave, cursor.GetPitch()));
  return object;
}

DisplayablePtr DisplayList::RButtonDownOnObject(const DisplayablePtr& object) {
  if (!object) return object;
  const std::shared_ptr<ISong> song = m_context->GetSong();
  const ISelectList* selection = song ? song->GetSelectList() : nullptr;
  const std::shared_ptr<IMusicObjectBase> music = object->GetMusicObject();
  // A right click inside a selection of two or more objects concerns the selection as a whole. A
  // lone selected object, or one outside the selection, is edited directly below.
  if (selection != nullptr && music && selection->Contains(music.get()) && selection->size() > 1) {
    // The command edits the whole selection later, from the message loop.
    if (IWindow* frame = m_context->GetFrameWindow(); frame != nullptr && frame->GetPeer() != nullptr) {
      frame->GetPeer()->PostCommand(kEditSelectedCommand);
    }
    return object;
  }
  EditObject(object, object->GetType());
  return object;
}

DisplayablePtr DisplayList::RButtonDblClkObject(const DisplayablePtr& object) {
  if (!object) return object;
  EditObject(object, object->GetType());
  return object;
}

// The caller's rectangle is written back with ordered edges, even when there is no song. After
// kReplace has emptied the selection it adds objects like any mode other than kRemove.
void DisplayList::SelectInRect(geom::Rect<int>& rect, int mode) {
  const geom::Rect<int> given = rect;
  rect = {std::min(given.left, given.right), std::min(given.top, given.bottom), std::max(given.left, given.right),
          std::max(given.top, given.bottom)};
  const std::shared_ptr<ISong> song = m_context->GetSong();
  ISelectList* selection = song ? song->GetSelectList() : nullptr;
  if (selection == nullptr) return;
  // Done before the search, so a rectangle around nothing clears the selection.
  if (mode == kReplace) selection->DeselectAll();
  for (const DisplayablePtr& d : m_objects) {
    // The object's position decides, not its hit rectangle: an object that merely reaches into the
    // rectangle is not taken.
    if (!d || !InsideInner(d->GetPosition(), rect)) continue;
    const std::shared_ptr<IMusicObjectBase> music = d->GetMusicObject();
    if (!music || static_cast<const ISelectable&>(*music).GetClassId() == kStaveClassId) continue;
    if (!IsPrimaryDisplayType(d->GetType()) || !IsOnEditableTrack(*music)) continue;
    if (mode == kRemove) {
      selection->RemoveObject(music.get());
    } else {
      selection->AddObject(music);
    }
  }
}

// Lists the editable objects under the rectangle, best candidate first. Collecting from the back
// puts later-drawn objects first, and the stable sort keeps that order where area and distance are
// equal.
DisplayList::Objects DisplayList::GetObjectsInRect(const geom::Rect<int>& rect) const {
  Objects result;
  for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
    const DisplayablePtr& d = *it;
    if (!d || !IsSelectableForEdit(d) || !TouchesRect(*d, rect)) continue;
    if (!IsBeamOrTripletEnd(*d)) {
      const IMusicObjectBase* music = d->GetMusicObject().get();
      // Of several display objects for one music object only the first found is kept, which is the
      // one drawn last. Beam and triplet ends are exempt on both sides, so an end and another
      // display object of the same music object can both be listed.
      const bool represented = std::any_of(result.begin(), result.end(), [music](const DisplayablePtr& r) {
        return !IsBeamOrTripletEnd(*r) && r->GetMusicObject().get() == music;
      });
      if (represented) continue;
    }
    result.push_back(d);
  }
  const geom::Point<int> centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  std::stable_sort(result.begin(), result.end(), [centre](const DisplayablePtr& a, const DisplayablePtr& b) {
    const std::int64_t areaA = HitAreaKey(*a);
    const std::int64_t areaB = HitAreaKey(*b);
    // A small object wins over a large one around it: 10 by 10 gives 100 and comes before 50 by 20
    // with 1000. The distance to the centre decides only between equal areas.
    if (areaA != areaB) return areaA < areaB;
    return CentreDistanceSquared(*a, centre) < CentreDistanceSquared(*b, centre);
  });
  return result;
}

}  // namespace qv
