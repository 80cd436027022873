/*
 * Draws one music glyph for an ornament and carries out its move on the score. Show reaches Draw
 * through the hidden test; Draw measures the glyph, shifts it by the font map's offset and paints
 * it. In a drag, DragWithPitch shows the feedback, and FinishDrag writes the new tick, pitch and
 * stave into the score object. The symbol code is read once at construction, whereas the track
 * colour is looked up at each draw.
 */
#include "qvcore/display/displayornament.h"

#include <cmath>
#include <cstdint>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/dragger.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace display_ornament_detail {

// percent % of length, rounded half away from zero; the product is taken in
// 64 bits so that no glyph size overflows it.
int PercentOfLength(int percent, int length) {
  // With 15 percent of 30 the product 450 gives 4.5 and rounds to 5; -15 percent gives -5, so
  // opposite offsets stay symmetrical.
  return static_cast<int>(std::lround(static_cast<double>(std::int64_t{percent} * length) / 100.0));
}

}  // namespace display_ornament_detail

// The symbol is read from m_object, which the base has already set, because musicObject has been
// moved from by then. Without an ornament the code is a default value that Draw never uses, since
// it returns first.
DisplayOrnament::DisplayOrnament(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                                 std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type,
                                 std::shared_ptr<Ruler> ruler, int index)
    : TypedDisplayObject(context, position, rect, std::move(musicObject), type, std::move(ruler), index),
      m_charCode(m_object ? m_object->GetCharCode() : SymbolIndex{}) {}

void DisplayOrnament::Show(graphics::IRenderer& renderer) {
  display_style::Guarded("ornament", [&] { ShowUnlessHidden(renderer); });
}

void DisplayOrnament::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)renderer;
  (void)unused;
  (void)cursor;
  (void)dragType;
}

void DisplayOrnament::DragWithPitch(graphics::IRenderer& renderer, const CursorPos& cursor, int dragType) {
  (void)dragType;
  if (!m_object || m_context == nullptr) return;
  Dragger().DragWithPitch(renderer, *m_context, m_object->GetSong(), cursor, m_object->GetCategory(), m_object);
}

void DisplayOrnament::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  if (!m_object) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  if (context == nullptr) return;
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(*context);
  // Measured with the same fonts as the drawing below, since the offset is a share of this glyph's
  // own size.
  const geom::Size<int> size = renderer.MeasureGlyph(m_charCode, fonts.music, fonts.fallback);
  const graphics::Pen pen = GlyphPen(qv::TrackColourOrInk(renderer, m_object->GetTrack()));
  const auto [percentX, percentY] = FontSymbolMap::GetOffset(m_charCode);
  // A width of 40 and an offset of -50 percent move the glyph 20 to the left.
  const int dx = display_ornament_detail::PercentOfLength(percentX, size.width);
  const int dy = display_ornament_detail::PercentOfLength(percentY, size.height);
  renderer.DrawGlyph(m_charCode, {position.x + dx, position.y + dy}, fonts.music, fonts.fallback, pen);
}

void DisplayOrnament::StartDrag(geom::Point<int> mouseDown, DisplayObjectType dragType) {
  (void)mouseDown;
  (void)dragType;
  if (!m_object) return;
  display_style::StartMove(*m_object, m_context, 368);
}

void DisplayOrnament::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                                 const std::shared_ptr<IDisplayable>& self) {
  (void)device;
  (void)self;
  if (!m_object) return;
  const Tick tick = cursor.scorePos.GetTick();
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  // Both refusals come before the first setter, so a drop that is turned down leaves the ornament
  // wholly unchanged.
  if (display_style::IsPlaying(display_style::ContextOf(*m_object, m_context))) return;
  if (!display_style::LockSong(*m_object)) return;
  m_object->SetTick(tick);
  // The pitch is the caller's argument, while tick and stave come from the cursor's score
  // position.
  m_object->SetPitch(pitch);
  // A drop off every stave keeps the stave the ornament had, rather than
  // leaving it on none.
  if (stave) m_object->SetStave(stave);
}

}  // namespace qv
