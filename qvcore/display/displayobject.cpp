/*
 * Holds what display objects have in common: a place on the page, the score object behind it, and
 * plain answers to drawing, dragging and picking. A drawing class routes its show through
 * ShowUnlessHidden, which calls the virtual Draw at the anchor. During a drag, Drag or
 * DragSelected puts feedback on the page window through the DrawFeedback helpers and leaves the
 * score object as it is. The two selectability tests need only the type code and whether the track
 * may be edited.
 */
#include "qvcore/display/displayobject.h"

#include <utility>

#include <fmt/format.h>

#include "common/log.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/values/display_object_type_names.h"
#include "qvcore/display/dragfeedback.h"
#include "qvcore/display/objecttypefilter.h"
#include "qvcore/display/pagesurface.h"
#include "qvcore/layout/ruler.h"

namespace qv {

IDisplayable::~IDisplayable() = default;

// The context is not owned and may be null; when given, it must outlive the object. The hit
// rectangle starts out empty, which GetHitRect takes as not set.
DisplayObject::DisplayObject(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                             std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type,
                             std::shared_ptr<Ruler> ruler, int index)
    : m_context(context),
      m_position(position),
      m_rect(rect),
      m_musicObject(std::move(musicObject)),
      m_type(type),
      m_ruler(std::move(ruler)),
      m_index(index) {}

// The members are declared so that the ruler goes first, then the score
// object, then the hit rectangle.
DisplayObject::~DisplayObject() = default;

// Until SetHitRect is called, picking uses the ordinary rectangle. GetRect is virtual, so an
// override in a derived class counts here too.
geom::Rect<int> DisplayObject::GetHitRect() const { return m_hitRect ? *m_hitRect : GetRect(); }

void DisplayObject::SetHitRect(const geom::Rect<int>& rect) { m_hitRect = std::make_shared<geom::Rect<int>>(rect); }

void DisplayObject::Show(graphics::IRenderer& renderer) { (void)renderer; }

void DisplayObject::ShowUnlessHidden(graphics::IRenderer& renderer) {
  // Without a score object there is no hidden flag to ask, so Draw is still called.
  if (m_musicObject && m_musicObject->IsHidden()) return;
  Draw(renderer, GetPosition(), -1);
}

Colour TrackColourOrInk(graphics::IRenderer& renderer, const std::shared_ptr<ITrack>& track) {
  // The cast yields null both for an empty track and for an ITrack that is not a Track, so either
  // one ends in the ink colour.
  if (const auto* own = dynamic_cast<const Track*>(track.get())) return own->GetColour(renderer.GetOutputDeviceType());
  return renderer.GetInkColour();
}

Colour DisplayObject::TrackColourOrInk(graphics::IRenderer& renderer) const {
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  return qv::TrackColourOrInk(renderer, m_musicObject ? m_musicObject->GetTrack() : nullptr);
}

void DisplayObject::OpenUndoStep(const std::string& verb) const {
  // The score object refers to its song weakly; the locked pointer keeps the song alive until the
  // step is open. A missing score object takes the same way out as a missing song.
  const std::shared_ptr<ISong> song = m_musicObject ? m_musicObject->GetSong().lock() : nullptr;
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const auto* persistable = dynamic_cast<const IPersistable*>(m_musicObject.get());
  song->StartNewOperation(fmt::format("{} {}", verb, persistable ? persistable->GetDisplayName() : ""), 1);
}

void DisplayObject::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  (void)dragType;
  if (!m_musicObject) return;
  const Colour colour = Colour::FromColorRef(m_context != nullptr ? m_context->GetHighlightColour() : 0);
  const geom::Rect<int> extents = m_musicObject->GetExtents();
  const geom::Point<int> at = cursor.pt;
  // The extents are taken as relative to the anchor, so the cursor's point is added to each edge:
  // a left of -10 and a right of 30 with the cursor at x 200 give a box from 190 to 230.
  DrawFeedbackRect(renderer, {extents.left + at.x, extents.top + at.y, extents.right + at.x, extents.bottom + at.y},
                   colour);
}

void DisplayObject::DrawFeedbackLine(graphics::IRenderer& renderer, const geom::Point<int>& from,
                                     const geom::Point<int>& to, const Colour& colour) {
  IPageSurface* page = PageSurfaceOf(m_context);
  if (page == nullptr) return;
  page->SetWorld(renderer);
  feedback::AddLineFeedback(page->GetSurfacePeer(), renderer, from, to, colour, true);
}

void DisplayObject::DrawFeedbackRect(graphics::IRenderer& renderer, const geom::Rect<int>& rect,
                                     const Colour& colour) {
  IPageSurface* page = PageSurfaceOf(m_context);
  if (page == nullptr) return;
  page->SetWorld(renderer);
  feedback::AddBoxFeedback(page->GetSurfacePeer(), renderer, rect, colour);
}

void DisplayObject::DragSelected(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  // Drag is virtual, so a class that overrides it shows its own feedback here as well.
  Drag(renderer, unused, cursor, dragType);
}

void DisplayObject::DrawDebugInfo(graphics::IRenderer& renderer, int categoryMask, bool applyFilter) {
  const DisplayObjectType type = GetType();
  const std::string name = DisplayObjectTypeName(type);
  if (applyFilter && m_context != nullptr) {
    const std::string& filter = m_context->GetControlFlags().objectExtentsFilter;
    // An empty filter lets every type through.
    if (!filter.empty() && !MatchesObjectTypeList(filter, name)) return;
  }
  Colour colour;
  // Mask value 1 admits primary types, 2 extras and 4 the rest, so a mask of 5 leaves out the
  // extras alone. The primary test comes first and wins for a type that would pass both.
  if (IsPrimaryDisplayType(type)) {
    if ((categoryMask & 1) == 0) return;
    colour = Colour(0xFF, 207, 96, 1);
  } else if (IsExtraDisplayType(type)) {
    if ((categoryMask & 2) == 0) return;
    colour = Colour(0xFF, 96, 207, 1);
  } else {
    if ((categoryMask & 4) == 0) return;
    colour = Colour(0xFF, 96, 1, 207);
  }
  const bool pickExtents = m_context != nullptr && m_context->GetControlFlags().showPickExtents;
  const geom::Rect<int> rect = pickExtents ? GetHitRect() : GetRect();
  graphics::Pen pen;
  pen.colour = colour;
  renderer.Rectangle(rect, pen);
  graphics::FontSpec font;
  font.face = "Arial";
  font.size = 50.0f;
  // The name's baseline lies on the top edge, so the letters stand above the box.
  renderer.DrawText(name, {rect.left, rect.top}, font, Colour(0xFF, 207, 96, 6),
                    graphics::TextAlign::BaselineLeft);
}

bool DisplayObject::IsInRect(const geom::Rect<int>& rect) {
  const geom::Point<int> p = m_position;
  // The edges must be in order: with left greater than right no point matches. With left 10 and
  // right 20, an anchor at x 20 is still inside.
  return IsSelectable() && rect.left <= p.x && p.x <= rect.right && rect.top <= p.y && p.y <= rect.bottom;
}

void DisplayObject::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)renderer;
  (void)position;
  (void)tick;
}

void DisplayObject::LButtonDblClk(geom::Point<int> point, DisplayObjectType type) {
  (void)point;
  (void)type;
}

// The empty mouse handlers let a caller run press and drop on a display object without first
// asking whether its type can be moved.
void DisplayObject::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
}

void DisplayObject::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                               const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)cursor;
  (void)pitch;
  (void)self;
}

bool DisplayObject::IsSelectable() const { return !IsExtraDisplayType(m_type) && IsOnEditableTrack(); }

bool DisplayObject::IsSelectableForEdit() const {
  if (m_type == DisplayObjectType::Stave || m_type == DisplayObjectType::StaveObject) return false;
  if (IsExtraDisplayType(m_type)) {
    const int kind = DisplayKindCode(m_type);
    // Of the extras, only kinds 2030 to 2039 go on to the track test: 2033 may pass and 2040 is
    // refused, while IsSelectable refuses both.
    if (kind < 2030 || kind > 2039) return false;
  }
  return IsOnEditableTrack();
}

bool DisplayObject::IsOnEditableTrack() const {
  if (!m_musicObject) return false;
  const std::shared_ptr<ITrack> track = m_musicObject->GetTrack();
  return !track || track->IsEditable();
}

}  // namespace qv
