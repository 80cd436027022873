/*
 * Paints a custom space as a music-font glyph and lets a drag carry it to another tick. StartDrag
 * opens the move, Drag paints only a guide line, and the object keeps its tick until FinishDrag
 * writes the one under the cursor. The refresh comes last, once the new tick is in place.
 */
#include "qvcore/display/displaycustomspace.h"

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void DisplayCustomSpace::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  if (!m_object || renderer.GetOutputDeviceType() != graphics::OutputDeviceType::Screen) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (context == nullptr) return;
  display_style::DrawMusicGlyph(renderer, *context, 40, {position.x, position.y + context->GetLineGap()},
                                qv::TrackColourOrInk(renderer, m_object->GetTrack()));
}

void DisplayCustomSpace::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  (void)dragType;
  if (!m_object || !cursor.scorePos.IsValid()) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  // The system is looked up from the tick under the pointer, not the object's own, so the line
  // changes systems along with the drag.
  const auto system = display_style::SystemOfTick(m_context, cursor.scorePos.GetTick());
  if (!system || context == nullptr) return;
  const int gap = context->GetLineGap();
  // From the top line of the system's first stave to the bottom line of its
  // last.
  const int top =
      system->top + (system->first ? system->first->GetScreenOffset() + system->first->GetSpaceAbove() * gap : 0);
  // Four gaps span the five lines of a stave: with the stave at 120, a space above of 3 and a gap
  // of 8, the top line is at 144 and the bottom line at 176. Without a last stave the system's top
  // stands in.
  const int bottom =
      system->top + (system->last ? system->last->GetScreenOffset() + (system->last->GetSpaceAbove() + 4) * gap : 0);
  DrawFeedbackLine(renderer, {cursor.pt.x, top}, {cursor.pt.x, bottom}, display_style::HighlightColour(m_context));
}

void DisplayCustomSpace::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (!m_object) return;
  display_style::StartMove(*m_object, "Move Custom Space");
}

void DisplayCustomSpace::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                                    const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)pitch;
  (void)self;
  if (!m_object || display_style::IsPlaying(display_style::ContextOf(*m_object, m_context))) return;
  m_object->SetTick(cursor.scorePos.GetTick());
  display_style::RefreshAtOnce(m_context, *m_object);
}

}  // namespace qv
