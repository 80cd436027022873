#include "qvcore/display/displaytempo.h"

#include <algorithm>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/layout/layout.h"

namespace qv {
namespace display_tempo_detail {

constexpr int kTempoSymbol = 62;

}  // namespace display_tempo_detail

using namespace display_tempo_detail;

void DisplayTempo::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick /*tick*/) const {
  if (!m_object) return;
  const IQVContext* context = m_object->GetContext() != nullptr ? m_object->GetContext() : m_context;
  if (context == nullptr) return;
  const int gap = context->GetLineGap();
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(*context);
  renderer.DrawGlyph(kTempoSymbol, {position.x - gap, position.y}, fonts.music, fonts.fallback,
                     GlyphPen(qv::TrackColourOrInk(renderer, m_object->GetTrack())));
}

geom::Rect<int> DisplayTempo::InkArea(geom::Point<int> position, int lineGap, const geom::Rect<int>& extents) {
  // The symbol is drawn a gap left of the position at a size of four gaps,
  // on its baseline at the position's height.
  const int em = 4 * lineGap;
  return {position.x + std::min(extents.left, -lineGap - lineGap / 2), position.y + std::min(extents.top, -em),
          position.x + std::max(extents.right, em - lineGap), position.y + std::max(extents.bottom, em / 2)};
}

void DisplayTempo::Drag(graphics::IRenderer& renderer, int /*unused*/, CursorPos& cursor, int /*dragType*/) {
  if (!m_object || m_context == nullptr || m_context->GetLayout() == nullptr || !cursor.scorePos.IsValid()) return;
  const Layout& layout = *m_context->GetLayout();
  const Tick tick = cursor.scorePos.GetTick();
  if (layout.GetRulerOfTick(tick) == nullptr) return;
  const int gap = m_context->GetLineGap();
  const int top = layout.GetRulerTopOfTick(tick);
  const geom::Rect<int> e = m_object->GetExtents();
  const int x = cursor.pt.x;
  DrawFeedbackRect(renderer, {x + e.left + gap, top + e.top + 2 * gap, x + e.right - gap, top + e.bottom},
                   Colour::FromColorRef(m_context->GetHighlightColour()));
}

void DisplayTempo::StartDrag(geom::Point<int> /*mouseDown*/, DisplayObjectType /*dragType*/) {
  if (m_object) StartMoveOperation(*m_object);
}

void DisplayTempo::FinishDrag(graphics::OutputDeviceType /*device*/, const CursorPos& cursor, NotePitch pitch,
                              const std::shared_ptr<IDisplayable>& /*self*/) {
  if (!m_object) return;
  const IQVContext* context = m_object->GetContext() != nullptr ? m_object->GetContext() : m_context;
  if (context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing) return;
  if (!m_object->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // A drop off the staves has no place to move to.
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (!cursor.scorePos.IsValid() || stave == nullptr) return;
  m_object->SetTick(cursor.scorePos.GetTick());
  m_object->SetPitch(pitch);
  m_object->SetStave(stave);
}

}  // namespace qv
