#include "qvcore/display/displayclef.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <fmt/format.h>
#include <gsl/util>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/scorepos.h"

namespace qv {
namespace display_clef_detail {

// A length scaled by a percentage a document gives, kept to what the
// renderer can take: no negative size, no overflow.
int ScaledByPercent(int length, int percent) {
  const std::int64_t scaled = static_cast<std::int64_t>(percent) * length / 100;
  return static_cast<int>(std::clamp<std::int64_t>(scaled, 0, std::numeric_limits<int>::max() / 8));
}

}  // namespace display_clef_detail

using namespace display_clef_detail;

int DisplayClef::GlyphOfClefType(int clefType) {
  switch (clefType) {
    case 0: return 71;   // treble
    case 1: return 70;   // bass
    case 2: return 67;   // alto
    case 3: return 68;   // tenor
    case 4: return 66;   // drum
    case 5: return 81;   // treble 8vb
    case 6: return 82;   // bass 8va
    default: return 0;
  }
}

void DisplayClef::Show(graphics::IRenderer& renderer) {
  if (m_musicObject && m_musicObject->IsHidden()) return;
  DrawClef(renderer);
}

void DisplayClef::DrawClef(graphics::IRenderer& renderer) {
  const auto clef = std::dynamic_pointer_cast<Clef>(m_musicObject);
  if (!clef) {
    QV_LOG_ERROR("could not cast object to clef");
    return;
  }
  if (m_context == nullptr) return;
  const int glyph = GlyphOfClefType(static_cast<int>(clef->GetClef()));
  if (glyph == 0) return;
  const int fullGap = m_context->GetLineGap();
  const int fullHeadWidth = m_context->GetHeadWidth();
  // Whatever happens while drawing, the context keeps its own sizes.
  const auto restore = gsl::finally([this, fullGap, fullHeadWidth] {
    m_context->SetLineGap(fullGap);
    m_context->SetHeadWidth(fullHeadWidth);
  });
  int gap = fullGap;
  if (GetType() == DisplayObjectType::Clef) {
    gap = ScaledByPercent(fullGap, clef->GetScalePercent());
    m_context->SetLineGap(gap);
    m_context->SetHeadWidth(ScaledByPercent(fullHeadWidth, clef->GetScalePercent()));
  }
  const MusicSymbolFonts fonts = MusicSymbolFontsAt(m_context->GetControlFlags(), static_cast<float>(4 * gap));
  const geom::Point<int> at{GetPosition().x, GetPosition().y + 2 * gap};
  renderer.DrawGlyph(glyph, at, fonts.music, fonts.fallback, GlyphPen(qv::TrackColourOrInk(renderer, clef->GetTrack())));
}

void DisplayClef::Drag(graphics::IRenderer& renderer, int /*unused*/, CursorPos& cursor, int /*dragType*/) {
  if (!m_musicObject || m_context == nullptr || !cursor.scorePos.IsValid()) return;
  const geom::Rect<int> e = m_musicObject->GetExtents();
  const geom::Point<int> at = cursor.pt;
  DrawFeedbackRect(renderer, {at.x + e.left, at.y + e.top, at.x + e.right, at.y + e.bottom},
                   Colour::FromColorRef(m_context->GetHighlightColour()));
}

void DisplayClef::StartDrag(geom::Point<int> /*mouseDown*/, DisplayObjectType /*dragType*/) {
  const auto clef = std::dynamic_pointer_cast<Clef>(m_musicObject);
  if (clef) StartMoveOperation(*clef);
}

void DisplayClef::FinishDrag(graphics::OutputDeviceType /*device*/, const CursorPos& cursor, NotePitch /*pitch*/,
                             const std::shared_ptr<IDisplayable>& /*self*/) {
  const auto clef = std::dynamic_pointer_cast<Clef>(m_musicObject);
  if (!clef) return;
  const IQVContext* context = clef->GetContext() != nullptr ? clef->GetContext() : m_context;
  if (context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing) return;
  // The clef at the start of the song sets the stave's clef; it stays.
  if (clef->GetTick() == 0) return;
  // A drop off the staves has no place to move to.
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (!cursor.scorePos.IsValid() || stave == nullptr) return;
  clef->BuildUndoObject();
  clef->SetTick(cursor.scorePos.GetTick());
  clef->SetStave(stave);
  RefreshOnPage(m_context, clef->GetId());
}

}  // namespace qv
