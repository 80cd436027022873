/*
 * Draws a time signature and moves it to another tick when it is dragged. Draw chooses between one
 * combined symbol and two rows of digits, which DrawTimeSigDigits centres. During a drag only a
 * feedback box is shown and the object stays unchanged; StartDrag opens the undo step that the
 * tick set by FinishDrag belongs to, so it has to run first.
 */
#include "qvcore/display/displaytimesig.h"

#include <string>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/layout/layout.h"

namespace qv {
namespace display_timesig_detail {

// Glyph codes that Draw uses for 2/2 and 4/4 respectively.
constexpr int kCutTime = 45;
constexpr int kCommonTime = 47;

}  // namespace display_timesig_detail

using namespace display_timesig_detail;

void DisplayTimeSig::DrawTimeSigDigits(graphics::IRenderer& renderer, const std::string& text, geom::Point<int> point,
                                       int advance, const MusicSymbolFonts& fonts, const graphics::Pen& pen) {
  const int n = static_cast<int>(text.size());
  // Half the row's width is taken off the centre: "12" with an advance of 15 starts 15 left of the
  // point and puts its second digit on it; a single digit starts 7 left.
  int x = point.x - (n * advance) / 2;
  for (const char c : text) {
    // The cast keeps a character above 127 from turning into a negative glyph code where char is
    // signed.
    renderer.DrawGlyph(static_cast<unsigned char>(c), {x, point.y}, fonts.music, fonts.fallback, pen);
    x += advance;
  }
}

void DisplayTimeSig::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick /*tick*/) const {
  if (!m_object) return;
  // The object's own context wins; the display object's is used only when the object has none.
  const IQVContext* context = m_object->GetContext() != nullptr ? m_object->GetContext() : m_context;
  if (context == nullptr) return;
  const int gap = context->GetLineGap();
  const ControlFlags& flags = context->GetControlFlags();
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(*context);
  const graphics::Pen pen = GlyphPen(qv::TrackColourOrInk(renderer, m_object->GetTrack()));
  const int numerator = m_object->GetNumerator();
  const int denominator = m_object->GetDenominator();
  // Both numbers must match as well as the flag being set: 4/4 and 2/2 get a symbol, while 4/2 or
  // 3/3 still falls through to digits.
  if (m_object->IsAlternateDisplay() && numerator == denominator && (numerator == 4 || numerator == 2)) {
    renderer.DrawGlyph(numerator == 4 ? kCommonTime : kCutTime, {position.x, position.y + 2 * gap}, fonts.music,
                       fonts.fallback, pen);
    return;
  }
  // The product is truncated, so a line gap of 7 gives an advance of 10 for Bravura and 8 for
  // other fonts.
  const int advance = static_cast<int>(gap * (flags.musicFontName == "Bravura" ? 1.5 : 1.2));
  DrawTimeSigDigits(renderer, std::to_string(numerator), position, advance, fonts, pen);
  DrawTimeSigDigits(renderer, std::to_string(denominator), {position.x, position.y + 2 * gap}, advance, fonts, pen);
}

void DisplayTimeSig::Drag(graphics::IRenderer& renderer, int /*unused*/, CursorPos& cursor, int /*dragType*/) {
  if (!m_object || m_context == nullptr || m_context->GetLayout() == nullptr || !cursor.scorePos.IsValid()) return;
  // A place with no stave has no lines to box.
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (stave == nullptr) return;
  const int gap = m_context->GetLineGap();
  // This y is the stave's middle line, two gaps below its top line. With a ruler top of 100, a
  // stave offset of 40, a space above of 3 and a gap of 10 it is 190, and the box runs from 170 to
  // 210.
  const int y = m_context->GetLayout()->GetRulerTopOfTick(cursor.scorePos.GetTick()) + stave->GetScreenOffset() +
                gap * (stave->GetSpaceAbove() + 2);
  const int x = cursor.pt.x;
  DrawFeedbackRect(renderer, {x, y - 2 * gap, x + 2 * gap, y + 2 * gap},
                   Colour::FromColorRef(m_context->GetHighlightColour()));
}

void DisplayTimeSig::StartDrag(geom::Point<int> /*mouseDown*/, DisplayObjectType /*dragType*/) {
  if (m_object) StartMoveOperation(*m_object);
}

void DisplayTimeSig::FinishDrag(graphics::OutputDeviceType /*device*/, const CursorPos& cursor, NotePitch /*pitch*/,
                                const std::shared_ptr<IDisplayable>& /*self*/) {
  if (!m_object) return;
  const IQVContext* context = m_object->GetContext() != nullptr ? m_object->GetContext() : m_context;
  // Without any context the player cannot be asked, and the move goes ahead.
  if (context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing) return;
  // The song's first time signature sets its meter from the start; it stays.
  if (m_object->GetTick() == 0 || !cursor.scorePos.IsValid()) return;
  // Only the tick of the drop is used; the stave and height under the pointer have no effect.
  m_object->SetTick(cursor.scorePos.GetTick());
}

}  // namespace qv
