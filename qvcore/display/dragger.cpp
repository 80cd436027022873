/*
 * Previews an object dragged over a stave by building a temporary display object at the landing
 * place and letting it paint itself. The pointer's score position supplies the tick, stave and
 * pitch, from which the ruler and the anchor height follow. A separate helper writes a bar, beat
 * and tick position as text.
 */
#include "qvcore/display/dragger.h"

#include <cstdint>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void Dragger::DragWithPitch(graphics::IRenderer& renderer, IQVCoreContext& context, const std::weak_ptr<ISong>& song,
                            const CursorPos& cursor, int category,
                            const std::shared_ptr<IMusicObjectBase>& object) const {
  const ScorePos& coord = cursor.scorePos;
  if (!object) return;
  if (!coord.IsValid()) {
    QV_LOG_DEBUG("DragWithPitch: no score coordinate, the pointer is not over a stave");
    return;
  }
  // The song is only checked for being alive; the lock is not held while drawing.
  if (!song.lock()) {
    QV_LOG_DEBUG("DragWithPitch: the song has gone, so there is nothing to draw the drag against");
    return;
  }
  const Layout* layout = context.GetLayout();
  // A missing layout yields a null ruler, so the return below also protects the use of *layout
  // further down.
  const std::shared_ptr<Ruler> ruler = layout != nullptr ? layout->GetRulerOfTick(coord.GetTick()) : nullptr;
  if (!ruler) {
    QV_LOG_DEBUG("DragWithPitch: no ruler at tick {}, so the drag has nowhere to sit", coord.GetTick());
    return;
  }
  StavePitch stavePitch;
  stavePitch.stave = coord.GetStave();
  stavePitch.pitch = coord.GetPitch();
  // The preview follows the pointer sideways, but its height comes from the placement category and
  // stave position rather than from the pointer's y.
  const geom::Point<int> anchor{cursor.pt.x, GetAnchorY(*layout, ruler, category, stavePitch, context.GetLineGap())};
  const geom::Rect<int> extents = object->GetExtents();
  // Extents are relative to the anchor: {-5, -10, 5, 0} at anchor (200, 300) gives {195, 290, 205,
  // 300}.
  const geom::Rect<int> rect{extents.left + anchor.x, extents.top + anchor.y, extents.right + anchor.x,
                             extents.bottom + anchor.y};
  const DisplayObjectType type = object->GetDisplayObjectType();
  const DisplayablePtr preview =
      DisplayObjectFactory::CreateDisplayObject(&context, anchor, rect, object, type, ruler, -1);
  if (!preview) {
    QV_LOG_DEBUG("DragWithPitch: no display object for drag type {}", static_cast<int>(type));
    return;
  }
  preview->Show(renderer);
}

std::string FormatTickPosition(const BarBeatTick& position) {
  // Bar 0, beat 2, tick 120 reads "1:3:120" when one-based and "0:2:120" otherwise; the tick is
  // not shifted. The 64-bit sum keeps the largest 32-bit bar from overflowing.
  const std::int64_t shift = position.oneBased == 1 ? 1 : 0;
  return fmt::format("{}{}:{}:{}", position.relative ? "+" : "", std::int64_t{position.bar} + shift,
                     std::int64_t{position.beat} + shift,
                     position.tick);
}

}  // namespace qv
