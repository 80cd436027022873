/*
 * Shows the two marks of a pad and lets each be dragged with a different effect. Draw picks the
 * glyph by the object's type, Drag paints a box for moving or stretching, and FinishDrag changes
 * either the pad's tick or its space. Widths are counted in half line gaps both in the feedback
 * and at the drop, so the two must be changed together.
 */
#include "qvcore/display/displaypad.h"

#include <fmt/format.h>

#include "common/log.h"
#include "common/saturate.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void DisplayPad::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  if (!m_object || renderer.GetOutputDeviceType() != graphics::OutputDeviceType::Screen) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (context == nullptr) return;
  const int gap = context->GetLineGap();
  const Colour colour = qv::TrackColourOrInk(renderer, m_object->GetTrack());
  // With a gap of 10 and the anchor at (100, 50), the end mark goes to (100, 60) and the start
  // mark to (80, 60), two gaps further left.
  if (m_type == DisplayObjectType::PadEnd) {
    display_style::DrawMusicGlyph(renderer, *context, 39, {position.x, position.y + gap}, colour);
  } else {
    display_style::DrawMusicGlyph(renderer, *context, 38, {position.x - 2 * gap, position.y + gap}, colour);
  }
}

void DisplayPad::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  if (!m_object || !cursor.scorePos.IsValid()) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  const Tick tick = cursor.scorePos.GetTick();
  const auto system = display_style::SystemOfTick(m_context, tick);
  if (!system || context == nullptr) return;
  const Ruler& ruler = *system->ruler;
  const int gap = context->GetLineGap();
  // The box reaches one gap to either side of this line: a system top of 100 and a gap of 10 give
  // 110, and a box from 100 to 120.
  const int base = system->top + gap;
  const Colour colour = display_style::HighlightColour(m_context);
  if (dragType == static_cast<int>(DisplayObjectType::PadEnd)) {
    // Stretching: from the pad's own tick to the pointer.
    const Expected<int> x0 = ruler.GetXOfTick(m_object->GetTick(), RuleMarkType::AnyLeft, Snap::Off);
    if (!x0) {
      QV_LOG_ERROR("{}", ErrorText(x0.error()));
      return;
    }
    // The right edge follows the raw pointer, the same coordinate from which FinishDrag works out
    // the stretch.
    DrawFeedbackRect(renderer, {*x0, base - gap, cursor.rawPt.x, base + gap}, colour);
    return;
  }
  const Expected<int> x0 = ruler.GetXOfTick(tick, RuleMarkType::AnyLeft, Snap::Off);
  if (!x0) return;
  // The gap is halved in whole numbers before multiplying: a space of 6 is 30 wide with a gap of
  // 10, and also with a gap of 11.
  DrawFeedbackRect(renderer, {*x0, base - gap, *x0 + m_object->GetPadSpace() * (gap / 2), base + gap}, colour);
}

void DisplayPad::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  if (!m_object) return;
  display_style::StartMove(*m_object, fmt::format("{} {}", dragType == DisplayObjectType::Pad ? "Move" : "Stretch",
                                                  m_object->GetDisplayName()));
}

void DisplayPad::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                            const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)pitch;
  (void)self;
  if (!m_object) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (display_style::IsPlaying(context)) return;
  if (m_type == DisplayObjectType::Pad) {
    // Called while the pad still has its old tick.
    m_object->BuildUndoObject();
    m_object->SetTick(cursor.scorePos.GetTick());
    display_style::RefreshAtOnce(m_context, *m_object);
    return;
  }
  const int half = (context != nullptr ? context->GetLineGap() : 0) / 2;
  // Half is 0 without a context or with a gap of 1, and the division below needs a divisor.
  if (half == 0) return;
  // Subtracting in 64 bits keeps far-apart coordinates from overflowing.
  const std::int64_t moved = static_cast<std::int64_t>(cursor.rawPt.x) - cursor.mouseDownPt.x;
  // With a gap of 10, a travel of 23 adds 23 / 5 = 4 and one of -23 takes 4 away. The sum is still
  // 64 bits wide and is limited to the int range only at the end.
  m_object->SetPadSpace(SaturateToInt(m_object->GetPadSpace() + moved / half));
}

}  // namespace qv
