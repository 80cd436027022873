/*
 * Keeps the page's display objects in step with the score, one score object at a time. An id is
 * resolved through the song, the factory builds its display objects, and these are appended and
 * their rectangles invalidated. Changes that may shift other objects take a second path: they set
 * m_relayout and leave the rebuilding to the next paint. Rectangles are invalidated before their
 * display objects are erased, and new display objects join the list before ShowObjectOnDisplay
 * searches it. Matching is by id where the caller has only an id, and by address where it holds
 * the score object.
 */
#include "qvcore/display/displaylist.h"

#include <algorithm>
#include <utility>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/displayobjectfactory.h"

namespace qv {

namespace displaylist_detail {

constexpr auto kScreen = graphics::OutputDeviceType::Screen;

// Ids are compared at their full width: a narrower comparison would let two
// objects whose ids share their low bits answer for each other.
bool HasId(const DisplayablePtr& object, std::uint64_t id) {
  if (!object) return false;
  const std::shared_ptr<IMusicObjectBase> music = object->GetMusicObject();
  return music && ScoreObjectId(*music) == id;
}

// Compares addresses, not ids, so another instance with the same id does not match. The null test
// keeps display objects without a score object from matching a null argument.
bool BelongsTo(const DisplayablePtr& object, const IMusicObjectBase* music) {
  return object && music != nullptr && object->GetMusicObject().get() == music;
}

bool IsConnectorType(ObjectType type) {
  return type == ObjectType::Tie || type == ObjectType::Slur || type == ObjectType::Beam ||
         type == ObjectType::Triplet;
}

// The kinds whose display objects ShowSongObject passes on to the list.
bool IsShownInPlace(ObjectType type) {
  // These are the underlying values of ObjectType, so renumbering that enum changes which kinds
  // pass here without any compile error.
  const int t = static_cast<int>(type);
  return t == 1 || t == 5 || t == 6 || t == 9 || t == 11 || t == 12 || (t >= 14 && t <= 19) || t == 21 ||
         (t >= 30 && t <= 34) || (t >= 41 && t <= 48) || t == 60 || t == 70 || t == 71 || t == 72;
}

}  // namespace displaylist_detail

using namespace displaylist_detail;

DisplayList::DisplayList(IQVCoreContext* context, INotifier* notifier) : m_context(context), m_notifier(notifier) {
  if (m_notifier == nullptr) return;
  // None of these repairs anything: the next paint rebuilds the page once,
  // however many changes arrive before it.
  const auto relayout = [this] { m_relayout = true; };
  const auto relayoutOnValue = [this](const std::string&) { m_relayout = true; };
  // The callbacks capture this. The connections are scoped and owned by the list, so they are cut
  // when the list is destroyed and cannot reach it afterwards.
  m_connections.emplace_back(m_notifier->SubscribeSignal(SignalType::StavesChanged, relayout));
  m_connections.emplace_back(m_notifier->SubscribeSignal(SignalType::TracksChanged, relayout));
  m_connections.emplace_back(
      m_notifier->SubscribeProperty(PropertyId::ContextTicksPerDivision, true, relayoutOnValue));
  m_connections.emplace_back(m_notifier->SubscribeProperty(PropertyId::ContextDivisionFactor, true, relayoutOnValue));
}

DisplayList::~DisplayList() = default;

bool DisplayList::HasObjectWithId(std::uint64_t id) const {
  return std::any_of(m_objects.begin(), m_objects.end(), [id](const DisplayablePtr& d) { return HasId(d, id); });
}

void DisplayList::AddObjectToDisplay(std::uint64_t id) {
  QV_LOG_DEBUG("with id {}", id);
  if (HasObjectWithId(id)) {
    QV_LOG_WARN("object with id {} already in list", id);
    return;
  }
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  const std::shared_ptr<IPersistable> found = song ? song->GetObjectById(id) : nullptr;
  if (!found) {
    QV_LOG_WARN("unable to find object with id {}", id);
    return;
  }
  const auto object = std::dynamic_pointer_cast<IMusicObjectBase>(found);
  if (!object) {
    QV_LOG_ERROR("unable to cast object {} to IMusicObjectBase", id);
    return;
  }
  QV_LOG_DEBUG("tick {}", object->GetTick());
  // Appended before the call below, which looks for the object's display objects in the list and
  // asks for a full relayout when it finds none. That also happens when the factory returns
  // nothing.
  AddObjects(DisplayObjectFactory::CreateDisplaysFor(m_context, object, kScreen));
  ShowObjectOnDisplay(object);
}

void DisplayList::AddObjects(Objects objects) {
  if (m_objects.empty()) {
    m_objects = std::move(objects);
    return;
  }
  m_objects.insert(m_objects.end(), std::make_move_iterator(objects.begin()), std::make_move_iterator(objects.end()));
}

void DisplayList::ClearObjectFromDisplay(const std::shared_ptr<IMusicObjectBase>& object) {
  QV_LOG_DEBUG("with object id {}", object ? ScoreObjectId(*object) : 0);
  InvalidateSelectionBounds();
  if (!object) return;
  const IMusicObjectBase* music = object.get();
  for (const DisplayablePtr& d : m_objects) {
    // The old rectangles are known only while the display objects exist, so this pass has to come
    // before the erase.
    if (BelongsTo(d, music)) InvalidateLogicalRect(d->GetRect());
  }
  std::erase_if(m_objects, [music](const DisplayablePtr& d) { return BelongsTo(d, music); });
}

void DisplayList::ClearObjectFromDisplay(std::uint64_t id) {
  QV_LOG_DEBUG("with id {}", id);
  InvalidateSelectionBounds();
  for (const DisplayablePtr& d : m_objects) {
    if (!HasId(d, id)) continue;
    // HasId has already established that the score object is not null. Removing something that
    // takes up room can close a gap in the layout, so a repaint of its rectangle alone would not
    // do.
    if (d->GetMusicObject()->OccupiesSpace()) m_relayout = true;
    InvalidateLogicalRect(d->GetRect());
  }
  std::erase_if(m_objects, [id](const DisplayablePtr& d) { return HasId(d, id); });
}

void DisplayList::RefreshObject(std::uint64_t id) {
  QV_LOG_DEBUG("id {}", id);
  if (m_objects.empty()) {
    QV_LOG_DEBUG("list is empty");
    return;
  }
  InvalidateSelectionBounds();
  const auto first = std::find_if(m_objects.begin(), m_objects.end(), [id](const DisplayablePtr& d) { return HasId(d, id); });
  if (first == m_objects.end()) {
    QV_LOG_WARN("object id {} not found in display list", id);
    AddObjectToDisplay(id);
    return;
  }
  // Holds its own reference, so the score object stays alive when its display objects are erased
  // below and can be given to the factory.
  const std::shared_ptr<IMusicObjectBase> object = (*first)->GetMusicObject();
  const ObjectType type = object->GetObjectType();
  if (type == ObjectType::Stave) {
    QV_LOG_WARN("object id {} type stave cannot be refreshed", id);
    return;
  }
  // The connectors are rebuilt once the notes of the move have landed.
  if (m_context != nullptr && m_context->GetBulkMoving() && IsConnectorType(type)) return;
  if (object->OccupiesSpace()) {
    // Everything after it may move: the old display objects stay until the
    // rebuild replaces them with the rest.
    m_relayout = true;
    InvalidateAll();
    return;
  }
  for (const DisplayablePtr& d : m_objects) {
    if (!d) {
      QV_LOG_ERROR("object is empty");
      continue;
    }
    if (HasId(d, id)) InvalidateLogicalRect(d->GetRect());
  }
  // One score object may have several display objects; all of them go before the new set is built,
  // so old and new never stand in the list together.
  std::erase_if(m_objects, [id](const DisplayablePtr& d) { return HasId(d, id); });
  Objects fresh = DisplayObjectFactory::CreateDisplaysFor(m_context, object, kScreen);
  // Every kind's new area is painted, ties, slurs and tuplets included: the
  // kinds that ShowSongObject passes over would otherwise stay unpainted
  // where they now stand until something else repaints the page there.
  if (IsShownInPlace(type)) {
    // ShowObjectOnDisplay finds the new display objects through the list, so they must be added
    // first. It also deals with a hidden object.
    AddObjects(std::move(fresh));
    ShowObjectOnDisplay(object);
    return;
  }
  if (!object->IsHidden()) {
    // Runs before the move into AddObjects, which leaves fresh without its contents. A hidden
    // object is still added to the list but invalidates nothing.
    for (const DisplayablePtr& d : fresh) {
      if (d) InvalidateLogicalRect(d->GetRect());
    }
  }
  AddObjects(std::move(fresh));
}

void DisplayList::ShowObjectOnDisplay(const std::shared_ptr<const IMusicObjectBase>& object) {
  if (!object) return;
  QV_LOG_DEBUG("id {}", ScoreObjectId(*object));
  if (object->IsHidden()) {
    QV_LOG_DEBUG("object is hidden");
    return;
  }
  const IMusicObjectBase* music = object.get();
  bool any = false;
  for (const DisplayablePtr& d : m_objects) {
    if (!BelongsTo(d, music)) continue;
    any = true;
    const geom::Rect<int> rect = d->GetRect();
    QV_LOG_DEBUG("invalidating id {} at tick {} loc {}", ScoreObjectId(*object), object->GetTick(), RectText(rect));
    if (object->OccupiesSpace()) {
      m_relayout = true;
      InvalidateAll();
    } else {
      InvalidateLogicalRect(rect);
    }
  }
  // The object is visible but has no display object on the list, so there is no rectangle to
  // repaint; only rebuilding the page can bring it in.
  if (!any) {
    m_relayout = true;
    InvalidateAll();
  }
}

// Invalidates nothing itself: the page is rebuilt when the next paint comes, whatever causes that
// paint.
void DisplayList::flush() {
  QV_LOG_DEBUG("flushing display list");
  m_relayout = true;
  m_objects.clear();
}

// Walks the live vector, so an insertion or removal inside a callback would invalidate the
// iterators. Empty entries are passed on unchecked, so the predicate must cope with a null
// pointer.
void DisplayList::ForEachObject(const Action& action, const Predicate& predicate) const {
  for (const DisplayablePtr& d : m_objects) {
    if (predicate(d)) action(d);
  }
}

// The cast settles which base's GetId is called. HasId compares against this value, so ids passed
// to the list must be of the same kind.
std::uint64_t ScoreObjectId(const IMusicObjectBase& object) { return static_cast<const ISelectable&>(object).GetId(); }

void ShowSongObject(IQVCoreContext* context, const std::shared_ptr<const IMusicObjectBase>& object) {
  if (context == nullptr || !object) return;
  // Other kinds are dropped here without a repaint. RefreshObject does not rely on this function
  // for them and invalidates their new rectangles itself.
  if (!IsShownInPlace(object->GetObjectType())) return;
  if (DisplayList* list = context->GetDisplayList()) list->ShowObjectOnDisplay(object);
}

}  // namespace qv
