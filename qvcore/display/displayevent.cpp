/*
 * Draws an event as a text label with a symbol beneath it and moves the event when a drag ends.
 * Draw takes the text from the virtual GetLabel and passes it to DrawLabel, so a derived mark
 * changes its text without touching the drawing. During a drag the event stays as it is: StartDrag
 * opens the undo step, Drag paints a box, and FinishDrag writes the new place.
 */
#include "qvcore/display/displayevent.h"

#include <cmath>
#include <string>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/midieventimpl.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace display_event_detail {

// The program's own symbol font serves the symbols the music font lacks.
constexpr const char* kEventFallbackFace = "Quillotone Symbols";
// The label font and the offsets of label and symbol, in device pixels.
constexpr const char* kEventLabelFace = "Small Fonts";
constexpr float kEventLabelSize = 10.0f;
constexpr int kEventLabelRise = 10;
constexpr int kEventSymbolDrop = 7;

// Null for an empty pointer as well as for an object of another type, so callers need one test.
// The result is borrowed and lasts only as long as the object does.
const EventImpl* AsEvent(const std::shared_ptr<IMusicObjectBase>& object) {
  return dynamic_cast<const EventImpl*>(object.get());
}

}  // namespace display_event_detail

using namespace display_event_detail;

void DisplayEvent::Show(graphics::IRenderer& renderer) { ShowUnlessHidden(renderer); }

void DisplayEvent::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  DrawLabel(renderer, position, GetLabel());
}

std::string DisplayEvent::GetLabel() const {
  const EventImpl* event = AsEvent(m_musicObject);
  if (event == nullptr || event->GetData().empty()) return {};
  return std::to_string(static_cast<int>(event->GetData().front()));
}

void DisplayEvent::DrawLabel(graphics::IRenderer& renderer, geom::Point<int> point, const std::string& label) const {
  const EventImpl* event = AsEvent(m_musicObject);
  if (event == nullptr) return;
  // The event's own context takes precedence; the display object's serves only when the event has
  // none.
  const IQVContext* context = event->GetContext();
  if (context == nullptr) context = m_context;
  if (context == nullptr) return;
  const float gap = static_cast<float>(context->GetLineGap());
  // A tenth of four line gaps, rounded to a whole number: a gap of 8 gives 3.2 and so 3, a gap of
  // 20 gives 8.
  const int size = static_cast<int>(std::lround(static_cast<double>(gap * 4.0f) * 0.1));
  const Colour colour = TrackColourOrInk(renderer);

  graphics::FontSpec music;
  music.face = context->GetControlFlags().musicFontName;
  music.size = static_cast<float>(size);
  graphics::FontSpec fallback;
  fallback.face = kEventFallbackFace;
  fallback.size = static_cast<float>(size);
  graphics::FontSpec labelFont;
  labelFont.face = kEventLabelFace;
  labelFont.size = kEventLabelSize;

  // The anchor is converted before the offsets are added, which makes them device pixels: an
  // anchor at device y 200 puts the label's baseline at 190 and the symbol at 207.
  const geom::Point<int> device = renderer.LogicalToDevice(point);
  renderer.DrawTextUnscaled(label, {device.x, device.y - kEventLabelRise}, labelFont, colour,
                            graphics::TextAlign::BaselineCentre);
  renderer.DrawGlyphUnscaled(event->GetCharCode(), {device.x, device.y + kEventSymbolDrop}, music, fallback,
                             GlyphPen(colour), 1);
}

void DisplayEvent::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  (void)dragType;
  if (!cursor.scorePos.IsValid() || !m_musicObject || m_context == nullptr) return;
  const geom::Rect<int> extents = m_musicObject->GetExtents();
  const geom::Point<int> at = cursor.pt;
  // Extents are relative to the anchor, so adding the pointer moves the box there: a left of -5
  // with the pointer at 100 gives 95.
  const geom::Rect<int> box{extents.left + at.x, extents.top + at.y, extents.right + at.x, extents.bottom + at.y};
  DrawFeedbackRect(renderer, box, Colour::FromColorRef(m_context->GetHighlightColour()));
}

void DisplayEvent::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (AsEvent(m_musicObject) == nullptr) return;
  OpenUndoStep("Move");
}

void DisplayEvent::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                              const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)pitch;
  (void)self;
  auto* event = dynamic_cast<EventImpl*>(m_musicObject.get());
  if (event == nullptr) return;
  const IQVContext* context = event->GetContext();
  if (context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing) return;
  // The lock only tests that the song still exists, and it comes before the first write so that a
  // refused drop leaves tick and stave alone.
  if (!event->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  event->SetTick(cursor.scorePos.GetTick());
  // A stave that went while the pointer was over it leaves the event where
  // it is rather than on no stave.
  if (const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave()) event->SetStave(stave);
}

}  // namespace qv
