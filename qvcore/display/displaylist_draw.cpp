// Drawing the display list: the paint path over an area, the whole list for
// printing and metafiles, the selection highlight and selection boxes.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/debug.h"
#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/graphics/pen.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/values/display_object_type_names.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/objecttypefilter.h"
#include "qvcore/display/pitchutils.h"

namespace qv {

namespace displaylist_draw_detail {

using Clock = std::chrono::steady_clock;

// Rectangles that only touch along an edge do not meet.
bool Meets(const geom::Rect<int>& rect, const geom::Rect<int>& area) {
  // A rectangle of zero width or height still meets the area when it lies strictly inside it. The
  // edges are taken as given, without sorting.
  return rect.left < area.right && area.left < rect.right && rect.top < area.bottom && area.top < rect.bottom;
}

// MergeSelectionBoxes sorts by the left edge and grows to the right, so each rectangle needs left
// <= right and top <= bottom before it is collected.
geom::Rect<int> Normalised(const geom::Rect<int>& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

std::string TypeName(const DisplayablePtr& d) { return DisplayObjectTypeName(d->GetType()); }

// The two debug filters, prepared over the objects about to be drawn.
struct DrawFilters {
  std::string drawFilter;
  // A filter that names nothing in the list is ignored.
  bool drawActive = false;
  // Handed through to DrawDebugInfo; false only when an outline filter is set and matches no type
  // in the list.
  bool outlineEffective = true;

  // The type name is built only while the filter is active, so an ordinary paint pays nothing for
  // it.
  bool Hides(const DisplayablePtr& d) const { return drawActive && !MatchesObjectTypeList(drawFilter, TypeName(d)); }
};

// One pass decides for both filters whether any object in the list matches. The whole list counts,
// not just the part inside the painted area, so a filter does not switch on and off from one paint
// to the next.
DrawFilters PrepareFilters(const DisplayList::Objects& objects, const ControlFlags& flags) {
  DrawFilters filters;
  filters.drawFilter = flags.objectsFilter;
  const std::string& outline = flags.objectExtentsFilter;
  bool drawMatches = false;
  bool outlineMatches = false;
  for (const DisplayablePtr& d : objects) {
    // Null entries must be passed over because TypeName dereferences the object. Once both filters
    // have found a match, the rest of the list costs only this test.
    if (!d || (drawMatches && outlineMatches)) continue;
    const std::string name = TypeName(d);
    drawMatches = drawMatches || MatchesObjectTypeList(filters.drawFilter, name);
    outlineMatches = outlineMatches || MatchesObjectTypeList(outline, name);
  }
  // A non-empty filter without a match stays inactive, so everything is drawn rather than nothing.
  filters.drawActive = !filters.drawFilter.empty() && drawMatches;
  filters.outlineEffective = outline.empty() || outlineMatches;
  return filters;
}

// "before DrawObject Note": built once per type and thread.
const std::string& DrawObjectLabel(DisplayObjectType type) {
  // One map per thread needs no lock. The returned reference stays good while the map grows, since
  // rehashing an unordered_map does not move its elements.
  thread_local std::unordered_map<int, std::string> labels;
  auto [it, inserted] = labels.try_emplace(static_cast<int>(type));
  if (inserted) it->second = "before DrawObject " + DisplayObjectTypeName(type);
  return it->second;
}

// The fraction is cut off, not rounded: 1,999,999 ns gives 1.
int WholeMilliseconds(Clock::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count() /
                          1'000'000);
}

// Filter for the end marks, shared by both ShowObjects overloads. A hidden music object loses only
// its non-primary display objects here, while extra types are rejected whether hidden or not.
bool RejectedForEndMarks(const DisplayablePtr& d) {
  const DisplayObjectType type = d->GetType();
  const std::shared_ptr<IMusicObjectBase> music = d->GetMusicObject();
  if (!IsPrimaryDisplayType(type) && music && music->IsHidden()) return true;
  return IsExtraDisplayType(type);
}

// The weights add up to 1000, so the result stays within 0 to 255. Pure green gives 587 * 255 /
// 1000 = 149.
int Luma(const Colour& c) { return (299 * c.GetRed() + 587 * c.GetGreen() + 114 * c.GetBlue()) / 1000; }

}  // namespace displaylist_draw_detail

using namespace displaylist_draw_detail;

// Returns the highlight unchanged if its luma is at least 96 away from the object's. Otherwise it
// is mixed towards white over a dark object, or towards black over a light one, just far enough to
// reach that distance.
Colour ContrastHighlight(const Colour& highlight, const Colour& object) {
  const int lh = Luma(highlight);
  const int lo = Luma(object);
  if (std::abs(lh - lo) >= 96) return highlight;
  double target = 0.0;
  double t = 0.0;
  if (lo < 128) {
    target = 255.0;
    // The share of the way to white that lifts the luma to lo + 96. With lo = 0 and lh = 40, t =
    // 56 / 215, about 0.26, and the luma goes from 40 to 96.
    t = lh >= 255 ? 1.0 : static_cast<double>(lo + 96 - lh) / static_cast<double>(255 - lh);
  } else {
    const int floor = std::max(lo - 96, 0);
    if (lh <= floor) return highlight;
    target = 0.0;
    // The share of the way to black that lowers the luma to the floor. With lo = 200 and lh = 150
    // the floor is 104 and t = 46 / 150, about 0.31. The divisor cannot be zero, as lh is above
    // the floor here.
    t = static_cast<double>(lh - floor) / static_cast<double>(lh);
  }
  t = std::clamp(t, 0.0, 1.0);
  const auto blend = [&](std::uint8_t c) {
    const long value = std::lround(c + (target - c) * t);
    return static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
  };
  return Colour(0xFF, blend(highlight.GetRed()), blend(highlight.GetGreen()), blend(highlight.GetBlue()));
}

// Joins rectangles into boxes by horizontal distance alone; the vertical position plays no part,
// so callers must separate rows beforehand. The vector is taken by value because it is sorted in
// place.
std::vector<geom::Rect<int>> MergeSelectionBoxes(std::vector<geom::Rect<int>> rects, int gap, int pad) {
  std::vector<geom::Rect<int>> boxes;
  if (rects.empty()) return boxes;
  std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
  // Padding is added only when a box is finished, so it does not count towards the gap between
  // neighbours.
  const auto close = [&](const geom::Rect<int>& box) {
    boxes.push_back({box.left - pad, box.top - pad, box.right + pad, box.bottom + pad});
  };
  geom::Rect<int> box = rects.front();
  for (std::size_t i = 1; i < rects.size(); ++i) {
    const geom::Rect<int>& r = rects[i];
    // With a gap of 10 and a box ending at 100, a rectangle starting at 110 still joins and one
    // starting at 111 opens a new box.
    if (r.left > box.right + gap) {
      close(box);
      box = r;
    } else {
      // The right edge needs the maximum too: a rectangle that starts later may end before the box
      // does.
      box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
             std::max(box.bottom, r.bottom)};
    }
  }
  // The last box is still open when the loop ends.
  close(box);
  return boxes;
}

// Paints in layers: the objects meeting the area, then on a screen the highlight and boxes, then
// the end marks. The redrawing flag is cleared last, also after an aborted print.
void DisplayList::ShowObjects(graphics::IRenderer& renderer, const geom::Rect<int>& area) {
  LogGuiResources("ShowObjects", ">>");
  const Clock::time_point drawStart = Clock::now();
  const graphics::OutputDeviceType device = renderer.GetOutputDeviceType();
  const ControlFlags& flags = m_context->GetControlFlags();
  const int extents = flags.showObjectExtents;
  const bool paintTrace = debug::IsFlagSet("paint");
  const DrawFilters filters = PrepareFilters(m_objects, flags);

  int displayed = 0;
  int hidden = 0;
  for (const DisplayablePtr& d : m_objects) {
    // The abort request is asked for before each object, so a long print stops between two
    // objects.
    if (device == graphics::OutputDeviceType::Printer && m_context->GetAbortPrint()) break;
    if (!d || filters.Hides(d)) {
      ++hidden;
      continue;
    }
    const geom::Rect<int> rect = d->GetRect();
    if (Meets(rect, area)) {
      ++displayed;
      LogGuiResources("ShowObjects", DrawObjectLabel(d->GetType()));
      // State changed by Show or DrawDebugInfo must not carry over to the next object.
      renderer.SaveState();
      d->Show(renderer);
      // Any of the three low bits calls for debug output here, while the overload without an area
      // reacts only to the bit of value 2.
      if ((extents & 7) != 0) d->DrawDebugInfo(renderer, extents, filters.outlineEffective);
      renderer.RestoreState();
      LogGuiResources("ShowObjects", "after DrawObject");
    } else {
      if (paintTrace) QV_LOG_TRACE("for loop skipping objectRect {} displayArea {}", RectText(rect), RectText(area));
      ++hidden;
    }
  }
  const int drawMs = WholeMilliseconds(drawStart);
  const Clock::time_point selectionStart = Clock::now();

  // Runs after the object loop so that the highlight lies over the normal drawing.
  if (device == graphics::OutputDeviceType::Screen) DrawHighlightAndBoxes(renderer, area, filters.drawActive);

  DrawSelection([&](const DisplayablePtr& d) { DrawEndMark(renderer, d); },
                [&](const DisplayablePtr& d) {
                  if (RejectedForEndMarks(d)) return false;
                  const geom::Rect<int> rect = d->GetRect();
                  if (Meets(rect, area)) return true;
                  QV_LOG_DEBUG("Operate skipping objectRect {} displayArea {}", RectText(rect), RectText(area));
                  return false;
                });
  const int selectionMs = WholeMilliseconds(selectionStart);
  QV_LOG_DEBUG("count displayed: {}, hidden: {} (draw {} ms, selection {} ms)", displayed, hidden, drawMs,
               selectionMs);
  m_context->SetRedrawing(false);
  LogGuiResources("ShowObjects", "<<");
}

// Gathers ids and rectangles over the whole selection, but redraws in the highlight colour only
// what meets the area. The boxes follow from the gathered rectangles, and their union is handed
// over at the end.
void DisplayList::DrawHighlightAndBoxes(graphics::IRenderer& renderer, const geom::Rect<int>& area,
                                        bool drawFilterActive) {
  const Colour highlight = Colour::FromColorRef(m_context->GetHighlightColour());
  const std::string drawFilter = m_context->GetControlFlags().objectsFilter;
  // Counts music objects, not display objects: several display objects of one music object add a
  // single id.
  std::unordered_set<std::uint64_t> highlightedIds;
  // Display objects without a ruler share the entry of the null ruler.
  std::map<const Ruler*, std::vector<geom::Rect<int>>> rectsByRuler;

  const std::shared_ptr<ISong> song = m_context->GetSong();
  const ISelectList* selection = song ? song->GetSelectList() : nullptr;
  if (selection != nullptr && !selection->GetObjects().empty()) {
    // The boxes and their bounds come from the whole selection, whatever
    // part of the page this paint covers: bounds of the painted part alone
    // would differ from one part to the next, and each change repaints the
    // old and new bounds, which would paint on without end.
    DrawSelection(
        [&](const DisplayablePtr& d) {
          const std::shared_ptr<IMusicObjectBase> music = d->GetMusicObject();
          if (music) highlightedIds.insert(ScoreObjectId(*music));
          const geom::Rect<int> rect = Normalised(d->GetRect());
          // Only a rectangle that is empty in both directions is dropped; a plain vertical or
          // horizontal line still counts towards a box.
          if (rect.left != rect.right || rect.top != rect.bottom) rectsByRuler[d->GetRuler().get()].push_back(rect);
          // This test must stay below the collecting above, or the bounds would depend on the
          // painted area.
          if (!Meets(d->GetRect(), area)) return;
          const auto track = music ? std::dynamic_pointer_cast<Track>(music->GetTrack()) : nullptr;
          // The contrast is measured against the colour the object's track has on this device, or
          // the ink colour when there is no track.
          const Colour own = track ? track->GetColour(renderer.GetOutputDeviceType()) : renderer.GetInkColour();
          const Colour contrast = ContrastHighlight(highlight, own);
          renderer.SetColourOverride(
              Colour(140, contrast.GetRed(), contrast.GetGreen(), contrast.GetBlue()));
          renderer.SaveState();
          d->Show(renderer);
          renderer.RestoreState();
          // Without this reset the boxes and end marks drawn later would still be under the
          // override.
          renderer.SetColourOverride(std::nullopt);
        },
        [&](const DisplayablePtr& d) {
          const std::shared_ptr<IMusicObjectBase> music = d->GetMusicObject();
          if (!music || music->IsHidden()) return false;
          return !drawFilterActive || MatchesObjectTypeList(drawFilter, TypeName(d));
        });
  }

  std::vector<geom::Rect<int>> boxes;
  // A single selected music object is highlighted but gets no box.
  if (highlightedIds.size() >= 2) {
    const int gap = 2 * m_context->GetLineGap();
    // Converted from device units, so the margin keeps its size on the device at any scale.
    const int pad = renderer.DeviceToLogicalLength(4);
    // Merging ruler by ruler keeps one box from spanning objects of different rulers.
    for (auto& [ruler, rects] : rectsByRuler) {
      (void)ruler;
      std::vector<geom::Rect<int>> merged = MergeSelectionBoxes(std::move(rects), gap, pad);
      boxes.insert(boxes.end(), merged.begin(), merged.end());
    }
  }
  std::optional<geom::Rect<int>> bounds;
  graphics::Pen pen;
  pen.colour = highlight;
  for (const geom::Rect<int>& box : boxes) {
    renderer.Rectangle(box, pen);
    bounds = bounds ? geom::Rect<int>{std::min(bounds->left, box.left), std::min(bounds->top, box.top),
                                      std::max(bounds->right, box.right), std::max(bounds->bottom, box.bottom)}
                    : box;
  }
  // Called even without boxes, so that an empty value is passed on when nothing, or only one music
  // object, is highlighted.
  HandOverSelectionBounds(renderer, bounds);
}

// Draws every object the filter lets through, with no area test, no highlight and no boxes.
void DisplayList::ShowObjects(graphics::IRenderer& renderer) {
  // Pumping messages below may run the list's own upkeep: walk a snapshot.
  const Objects snapshot = m_objects;
  const ControlFlags& flags = m_context->GetControlFlags();
  const int extents = flags.showObjectExtents;
  const DrawFilters filters = PrepareFilters(snapshot, flags);
  for (const DisplayablePtr& d : snapshot) {
    if (!d || filters.Hides(d)) continue;
    d->Show(renderer);
    if ((extents & 2) != 0) d->DrawDebugInfo(renderer, extents, filters.outlineEffective);
    // Messages are handled between objects only during playback, so that a long drawing does not
    // hold them up.
    if (m_context->GetPlayerStatus() == PlayerStatus::Playing) PumpPageMessages();
  }
  DrawSelection([&](const DisplayablePtr& d) { DrawEndMark(renderer, d); },
                [](const DisplayablePtr& d) { return !RejectedForEndMarks(d); });
}

// On a screen, the selection mark at a beam or triplet end, in the ink
// colour; nothing for other objects or devices.
void DisplayList::DrawEndMark(graphics::IRenderer& renderer, const DisplayablePtr& object) const {
  if (!object || renderer.GetOutputDeviceType() != graphics::OutputDeviceType::Screen) return;
  if (IsBeamOrTripletEnd(*object)) DrawSelectionMark(renderer, object->GetPosition(), renderer.GetInkColour());
}

// Calls draw for each display object whose music object is selected and which passes the filter,
// in list order. Without a context, song or selection it does nothing.
void DisplayList::DrawSelection(const Action& draw, const Predicate& filter) const {
  const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
  const ISelectList* selection = song ? song->GetSelectList() : nullptr;
  if (selection == nullptr || selection->empty()) return;
  // The page holds a few hundred objects where the selection may hold the
  // whole song, and a paint asks more than once: each object on the page is
  // looked up in the selection rather than the selection walked whole.
  std::unordered_set<std::uint64_t> ids;
  for (const DisplayablePtr& d : m_objects) {
    if (!d) continue;
    const std::shared_ptr<IMusicObjectBase> music = d->GetMusicObject();
    // The selection is asked by pointer, but the score id is what is kept. The second pass
    // therefore also finds display objects whose music object is a different instance with the
    // same id.
    if (music && selection->Contains(static_cast<const ISelectable*>(music.get()))) ids.insert(ScoreObjectId(*music));
  }
  if (ids.empty()) return;
  Objects collected;
  collected.reserve(m_objects.size());
  for (const DisplayablePtr& d : m_objects) {
    if (!d) continue;
    const std::shared_ptr<IMusicObjectBase> music = d->GetMusicObject();
    if (music && ids.contains(ScoreObjectId(*music)) && filter(d)) collected.push_back(d);
  }
  // Drawing starts only after the walk over the list has ended, so the callback never runs inside
  // that loop.
  for (const DisplayablePtr& d : collected) draw(d);
}

}  // namespace qv
