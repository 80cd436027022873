/*
 * Shows a play or record marker on the screen and lets it be dragged to another tick. The
 * character code read at construction does double duty: it is the glyph that Draw paints, and it
 * tells Drag which way the flag points and FinishDrag which limit to set. The drop writes into the
 * song's PlayMarkerSet and not into the marker object itself.
 */
#include "qvcore/display/displayplaymarker.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

DisplayPlayMarker::DisplayPlayMarker(IQVCoreContext* context, const geom::Point<int>& position,
                                     const geom::Rect<int>& rect, std::shared_ptr<IMusicObjectBase> musicObject,
                                     DisplayObjectType type, std::shared_ptr<Ruler> ruler, int index)
    : TypedDisplayObject(context, position, rect, std::move(musicObject), type, std::move(ruler), index),
      m_charCode(m_object ? m_object->GetCharCode() : 0) {}

void DisplayPlayMarker::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  // The type of device is tested first, so a marker leaves no trace in other output.
  if (!m_object || renderer.GetOutputDeviceType() != graphics::OutputDeviceType::Screen) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (context == nullptr) return;
  const int gap = context->GetLineGap();
  // With a gap of 10 and the anchor at (100, 50) the glyph goes to (90, 60). It takes the ink
  // colour and does not ask for a track's colour.
  display_style::DrawMusicGlyph(renderer, *context, m_charCode, {position.x - gap, position.y + gap},
                                renderer.GetInkColour());
}

void DisplayPlayMarker::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  (void)dragType;
  if (!m_object) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  const auto system = display_style::SystemOfTick(m_context, cursor.scorePos.GetTick());
  if (!system || context == nullptr) return;
  const int gap = context->GetLineGap();
  // The line runs from the system's first stave to its last; where either is missing, that end
  // falls back to the system's top.
  const int top = system->top + (system->first ? system->first->GetScreenOffset() : 0);
  // With a system top of 100, a last stave offset of 200, a space above of 3 and a gap of 10, the
  // bottom is 100 + 200 + 7 * 10 = 370.
  const int bottom =
      system->top + (system->last ? system->last->GetScreenOffset() + (system->last->GetSpaceAbove() + 4) * gap : 0);
  const int x = cursor.pt.x;
  // The "from" markers (record from 34, play from 36) point right.
  const int flag = (m_charCode == 34 || m_charCode == 36) ? 2 * gap : -2 * gap;
  const Colour colour = display_style::HighlightColour(m_context);
  DrawFeedbackLine(renderer, {x, top}, {x, bottom}, colour);
  // The flag is two gaps long: with a gap of 10 it ends at x + 20 for codes 34 and 36, and at x -
  // 20 for the others.
  DrawFeedbackLine(renderer, {x, top}, {x + flag, top}, colour);
}

void DisplayPlayMarker::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (!m_object) return;
  display_style::StartMove(*m_object, m_context, 307);
}

void DisplayPlayMarker::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                                   const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)pitch;
  (void)self;
  if (!m_object) return;
  // Markers may move while the song plays: the next run uses them.
  const Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (layout == nullptr || context == nullptr) return;
  const Tick dropTick = cursor.scorePos.GetTick();
  const std::shared_ptr<Ruler> ruler = layout->GetRulerOfTick(dropTick);
  if (!ruler) return;
  const int x = cursor.rawPt.x;
  // A pointer beyond either end of the ruler passes -1 in place of the tick. With ends at 50 and
  // 500, x 49 gives -1, while x 500 still keeps the drop tick.
  const Tick tick = (x < ruler->GetLeftXPos() || x > ruler->GetRightXPos()) ? -1 : dropTick;
  std::shared_ptr<ISong> song = m_object->GetSong().lock();
  // When the marker's own song has gone, the context's current song is used instead.
  if (!song) song = context->GetSong();
  // The set is a plain pointer obtained from the song, so song has to stay in scope until the
  // setter has run.
  PlayMarkerSet* markers = song ? song->GetPlayMarkers() : nullptr;
  if (markers == nullptr) return;
  switch (m_charCode) {
    case 34:
      markers->SetRecordFrom(tick);
      break;
    case 35:
      markers->SetRecordTo(tick);
      break;
    case 36:
      markers->SetPlayFrom(tick);
      break;
    case 37:
      markers->SetPlayTo(tick);
      break;
    // A code outside 34 to 37 changes no limit.
    default:
      break;
  }
}

}  // namespace qv
