/*
 * Paints a symbol found by name in the context's symbol table and moves it when it is dropped.
 * Draw looks the definition up afresh on each paint and takes characters, font, size and offset
 * from it. During a drag the Dragger shows the feedback; StartDrag opens the undo step, and
 * FinishDrag then writes the new tick, pitch and stave to the object. The pitch comes from the
 * pointer's height read against the clef in force on the drop stave.
 */
#include "qvcore/display/displaysymbol.h"

#include <optional>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/dragger.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void DisplaySymbol::Show(graphics::IRenderer& renderer) {
  display_style::Guarded("symbol", [&] { ShowUnlessHidden(renderer); });
}

void DisplaySymbol::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)renderer;
  (void)unused;
  (void)cursor;
  (void)dragType;
}

void DisplaySymbol::DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) {
  (void)dragType;
  // The dragger takes the context by reference, so without one there is no feedback.
  if (!m_object || m_context == nullptr) return;
  Dragger().DragWithPitch(renderer, *m_context, m_object->GetSong(), cursor, m_object->GetCategory(), m_object);
}

void DisplaySymbol::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  if (!m_object) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (context == nullptr) return;
  const std::optional<SymbolDefinition> definition = context->FindSymbol(m_object->GetSymbolName());
  if (!definition) return;
  const int gap = context->GetLineGap();
  graphics::FontSpec font;
  font.face = definition->GetFont();
  font.size = -static_cast<float>(Symbol::ScaledSize(gap, definition->GetPointSize()));
  font.sizeUnit = 0;
  const SymbolDefinition::Offset offset = definition->GetOffset();
  // The line gap is added on both axes, the object's own adjustment only across. With position
  // (100, 200), adjustment 3, offset (2, -4) and gap 10 the text is centred on x 115 with its
  // baseline at y 206.
  const geom::Point<int> at{position.x + m_object->GetXAdjust() + offset.x + gap, position.y + offset.y + gap};
  renderer.DrawText(display_style::DrawableText(definition->GetSymbol()), at, font,
                    qv::TrackColourOrInk(renderer, m_object->GetTrack()), graphics::TextAlign::BaselineCentre);
}

void DisplaySymbol::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (!m_object) return;
  display_style::StartMove(*m_object, m_context, 366);
}

void DisplaySymbol::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                               const std::shared_ptr<IDisplayable>& self) {
  (void)pitch;
  (void)self;
  if (!m_object) return;
  const Tick tick = cursor.scorePos.GetTick();
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (display_style::IsPlaying(m_context)) return;
  const std::shared_ptr<ISong> song = display_style::LockSong(*m_object);
  if (!song) return;
  // Set before the stave is tested, so a drop off the staves still moves the symbol in time and
  // leaves its pitch and stave as they were.
  m_object->SetTick(tick);
  if (!stave) return;
  // This can fail in two ways: an error, logged below, or a success that holds a null clef, caught
  // together with the missing layout.
  const Expected<std::shared_ptr<Clef>> clef = bl::KeySigUtils::ClefForTick(song->GetKeySigList(), tick, stave.get());
  if (!clef) {
    QV_LOG_ERROR("{}", ErrorText(clef.error()));
    return;
  }
  const Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  if (layout == nullptr || !*clef) return;
  // The clef must be the drop stave's at the new tick, since the same height means another pitch
  // under another clef. Pitch and stave are written together after the last check, so a pitch read
  // on one stave is never stored with another.
  const StavePitch at = GetStavePitchAtY(*layout, device, stave, static_cast<int>((*clef)->GetClef()), tick,
                                         m_object->GetCategory(), cursor.rawPt.y);
  m_object->SetPitch(at.pitch);
  m_object->SetStave(stave);
}

}  // namespace qv
