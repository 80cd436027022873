#include "qvcore/display/displaytempo.h"

#include <algorithm>
#include <climits>
#include <cstdint>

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
constexpr const char* kTempoLabelFace = "Times New Roman";

// Sizes in fifths of a line gap: the symbol's em (its stem rises 0.7 of it
// above the baseline), the label's em, the label's start right of the
// anchor and its baseline below the symbol's, level with the note's foot.
constexpr int kTempoSymbolFifths = 12;
constexpr int kTempoLabelFifths = 8;
constexpr int kTempoLabelLeftFifths = 1;
constexpr int kTempoLabelDropFifths = 2;

int TempoFifths(int lineGap, int fifths) { return lineGap * fifths / 5; }

}  // namespace display_tempo_detail

using namespace display_tempo_detail;

std::string DisplayTempo::Label(int tempo) { return "= " + std::to_string(tempo); }

void DisplayTempo::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick /*tick*/) const {
  if (!m_object) return;
  const IQVContext* context = m_object->GetContext() != nullptr ? m_object->GetContext() : m_context;
  if (context == nullptr) return;
  const int gap = context->GetLineGap();
  const Colour colour = qv::TrackColourOrInk(renderer, m_object->GetTrack());
  const MusicSymbolFonts fonts =
      MusicSymbolFontsAt(context->GetControlFlags(), static_cast<float>(TempoFifths(gap, kTempoSymbolFifths)));
  renderer.DrawGlyph(kTempoSymbol, {position.x - gap, position.y}, fonts.music, fonts.fallback, GlyphPen(colour));
  graphics::FontSpec font;
  font.face = kTempoLabelFace;
  font.size = -static_cast<float>(TempoFifths(gap, kTempoLabelFifths));
  font.bold = true;
  renderer.DrawText(Label(m_object->GetTempo()),
                    {position.x + TempoFifths(gap, kTempoLabelLeftFifths),
                     position.y + LabelDrop(gap)},
                    font, colour, graphics::TextAlign::BaselineLeft);
}

int DisplayTempo::LabelDrop(int lineGap) { return TempoFifths(lineGap, kTempoLabelDropFifths); }

int DisplayTempo::LabelEnd(int x, int lineGap, int tempo) {
  // Digits, the space and the equals sign are about half the em wide.
  const int labelEm = TempoFifths(lineGap, kTempoLabelFifths);
  const std::int64_t width = static_cast<std::int64_t>(Label(tempo).size()) * labelEm / 2 + labelEm / 5;
  return static_cast<int>(std::min<std::int64_t>(
      std::int64_t{x} + TempoFifths(lineGap, kTempoLabelLeftFifths) + width, INT_MAX));
}

geom::Rect<int> DisplayTempo::InkArea(geom::Point<int> position, int lineGap, const geom::Rect<int>& extents,
                                      int tempo) {
  // No character of the label is wider than its em; the symbol's stem
  // rises 0.7 of its em, its head and the label reach a gap below.
  const int labelEm = TempoFifths(lineGap, kTempoLabelFifths);
  const auto labelWidth = static_cast<std::int64_t>(Label(tempo).size()) * labelEm;
  const int right = static_cast<int>(
      std::min<std::int64_t>(TempoFifths(lineGap, kTempoLabelLeftFifths) + labelWidth, INT_MAX / 2));
  const int top = TempoFifths(lineGap, kTempoSymbolFifths) * 7 / 10 + lineGap / 2;
  return {position.x + std::min(extents.left, -2 * lineGap), position.y + std::min(extents.top, -top),
          position.x + std::max(extents.right, right), position.y + std::max(extents.bottom, lineGap)};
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
