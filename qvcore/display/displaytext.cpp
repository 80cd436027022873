/*
 * Paints a free text at its place on the page and moves it by the distance dragged. Draw expands
 * the field codes, repairs the result to valid UTF-8 and hands it over in the stored font and
 * alignment. StartDrag opens the undo step, Drag outlines the text at the pointer, and FinishDrag
 * stores the new place. Unlike a symbol's drop, this one uses no tick, pitch or stave.
 */
#include "qvcore/display/displaytext.h"

#include <algorithm>
#include <exception>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void DisplayText::Show(graphics::IRenderer& renderer) {
  display_style::Guarded("text", [&] { ShowUnlessHidden(renderer); });
}

void DisplayText::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  (void)dragType;
  if (!m_object) return;
  DrawFeedbackRect(renderer, display_style::MovedTo(m_object->GetExpandedTextRect(), cursor.pt),
                   display_style::HighlightColour(m_context));
}

void DisplayText::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  // The stored text is tested here, before its field codes are expanded.
  if (!m_object || m_object->GetText().empty()) return;
  const SharedFont font = m_object->GetFont();
  if (font.Get() == nullptr) return;
  // The position is a by-value copy, so the adjustment stays within this paint.
  position.x += m_object->GetXAdjust();
  // Expanded on every paint, so that a changed title or page number shows
  // without the text being edited.
  const std::string text = display_style::DrawableText(m_object->ExpandFieldCodes(m_object->GetText()));
  renderer.DrawText(text, position, display_style::TextFont(*font.Get()), renderer.GetInkColour(),
                    display_style::TextAlignFor(m_object->GetAlignment()));
}

void DisplayText::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (!m_object) return;
  display_style::StartMove(*m_object, m_context, 373);
}

void DisplayText::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                             const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)pitch;
  (void)self;
  if (!m_object) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (display_style::IsPlaying(context)) return;
  // Moved by the pointer's travel, not to the pointer, so it doesn't matter where the text was
  // grabbed: from (300, 400), a drag from (120, 80) to (150, 60) ends at (330, 380).
  geom::Point<int> where = m_object->GetWhere();
  where.x += cursor.rawPt.x - cursor.mouseDownPt.x;
  where.y += cursor.rawPt.y - cursor.mouseDownPt.y;
  // Kept on the page to the right and below; a text dragged off the top or
  // left stays off the page, as the user put it.
  if (const IPageSize* page = context != nullptr ? context->GetPageSize() : nullptr) {
    // On a page 1000 wide an x of 1040 becomes 1000, while -20 stays. With no page size the place
    // is stored unlimited.
    const geom::Size<int> size = page->GetSize();
    where.x = std::min(where.x, size.width);
    where.y = std::min(where.y, size.height);
  }
  m_object->SetWhere(where);
}

}  // namespace qv
