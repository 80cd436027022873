#include "qvcore/display/displaytempo.h"

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/scorepos.h"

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
  const MusicSymbolFonts fonts = MusicSymbolFontsAt(context->GetControlFlags(), static_cast<float>(4 * gap));
  renderer.DrawGlyph(kTempoSymbol, {position.x - gap, position.y}, fonts.music, fonts.fallback,
                     GlyphPen(ScoreObjectColour(*m_object, renderer)));
}

void DisplayTempo::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)renderer;
  (void)unused;
  (void)cursor;
  (void)dragType;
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
