/*
 * Draws a lyric syllable outward from its own text and turns a drop into a change of the lyric.
 * Draw places the syllable first, then works left for the carried-over hyphen and the verse
 * number, and right for the hyphen and the extender line. Drag previews only the text box, while
 * FinishDrag works out tick, stave and pitch from the cursor and touches the object only once it
 * has all three and one of them differs.
 */
#include "qvcore/display/displaylyric.h"

#include <string>

#include "common/log.h"
#include "common/text_forms.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/scorepos.h"

namespace qv {

void DisplayLyric::Show(graphics::IRenderer& renderer) {
  display_style::Guarded("lyric", [&] { ShowUnlessHidden(renderer); });
}

void DisplayLyric::Drag(graphics::IRenderer& renderer, int unused, CursorPos& cursor, int dragType) {
  (void)unused;
  (void)dragType;
  if (!m_object || !cursor.scorePos.IsValid()) return;
  DrawFeedbackRect(renderer, display_style::MovedTo(m_object->GetTextRect(), cursor.pt),
                   display_style::HighlightColour(m_context));
}

void DisplayLyric::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  (void)tick;
  if (!m_object) return;
  const SharedFont stored = m_object->GetFont();
  if (stored.Get() == nullptr) return;
  const IQVContext* context = display_style::ContextOf(*m_object, m_context);
  const graphics::FontSpec font = display_style::TextFont(*stored.Get());
  const TextAlignment alignment = m_object->GetAlignment();
  const Colour ink = renderer.GetInkColour();
  const int x = position.x + m_object->GetXAdjust();
  const int y = position.y;
  // Without a context the gap is 0 and no measurer is found, so the syllable still appears but the
  // marks beside it get no spacing.
  const int gap = context != nullptr ? context->GetLineGap() : 0;
  const int half = gap / 2;

  const std::string syllable = display_style::DrawableText(m_object->GetText());
  renderer.DrawText(syllable, {x, y}, font, ink, display_style::TextAlignFor(alignment));

  const int trailing = m_object->GetTrailingSpace();
  // The text is measured only when something stands beside it; a plain syllable ends here.
  if (trailing <= 0 && m_verseNumber <= 0 && !m_leadingHyphen) return;

  const graphics::ITextMeasurer* measurer = context != nullptr ? context->GetTextMeasurer() : nullptr;
  const int width = measurer != nullptr ? measurer->MeasureText(syllable, font).width : 0;
  // Finds the text's left edge from its anchor: centred at x 100 with width 40, it runs from 80 to
  // 120.
  int left = x;
  if (alignment == TextAlignment::Centred) {
    left = x - width / 2;
  } else if (alignment == TextAlignment::Right) {
    left = x - width;
  }
  const int right = left + width;

  // Before the syllable, right to left: the carried-over hyphen, then the
  // verse number.
  int s = left - half;
  // With left 80, gap 10 and hyphen width 6, the hyphen ends at 75 and the verse number at 64;
  // without the hyphen the number ends at 75.
  if (m_leadingHyphen) {
    renderer.DrawText("-", {s, y}, font, ink, graphics::TextAlign::BaselineRight);
    s = s - half - m_object->GetHyphenWidth();
  }
  if (m_verseNumber > 0) {
    renderer.DrawText(std::to_string(m_verseNumber), {s, y}, font, ink, graphics::TextAlign::BaselineRight);
  }

  if (trailing <= 0) return;
  int c = right + half;
  const Syllabic syllabic = m_object->GetSyllabic();
  if (m_object->GetKind() != LyricKind::Text && (syllabic == Syllabic::Begin || syllabic == Syllabic::Middle) &&
      !m_suppressHyphen) {
    renderer.DrawText("-", {c, y}, font, ink, graphics::TextAlign::BaselineLeft);
    // Starts the extender half a gap beyond the hyphen: right 120, gap 10 and hyphen width 6 give
    // 136 instead of 125.
    c = right + m_object->GetHyphenWidth() + 2 * half;
  }
  if (m_object->GetExtend()) {
    const int lineY = y + (measurer != nullptr ? measurer->GetDescent(font) : 0) / 2;
    // An extender end that is not beyond the start, such as the default 0, falls back to the
    // trailing space.
    const int end = m_extenderEnd > c ? m_extenderEnd : right + trailing;
    graphics::Pen pen;
    pen.colour = ink;
    pen.width = 1.0f;
    renderer.Line({c, lineY}, {end, lineY}, pen);
  }
}

void DisplayLyric::FinishDrag(graphics::OutputDeviceType device, const CursorPos& cursor, NotePitch pitch,
                              const std::shared_ptr<IDisplayable>& self) {
  (void)pitch;
  (void)self;
  if (!m_object) return;
  const Tick tick = cursor.scorePos.GetTick();
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (display_style::IsPlaying(m_context)) return;
  const std::shared_ptr<ISong> song = display_style::LockSong(*m_object);
  if (!song || !stave) return;
  // The pitch depends on the clef in force at the drop, so a drop without one changes nothing.
  const Expected<std::shared_ptr<Clef>> clef = bl::KeySigUtils::ClefForTick(song->GetKeySigList(), tick, stave.get());
  if (!clef || !*clef) {
    QV_LOG_ERROR("unable to get clef at tick {}", tick);
    return;
  }
  const Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  if (layout == nullptr) return;
  const NotePitch newPitch = GetStavePitchAtY(*layout, device, stave, static_cast<int>((*clef)->GetClef()), tick,
                                              m_object->GetCategory(), cursor.rawPt.y)
                                 .pitch;
  const std::shared_ptr<IStave> current = m_object->GetStave();
  if (m_object->GetTick() == tick && current && current->GetStaveName() == stave->GetStaveName() &&
      m_object->GetPitch() == newPitch) {
    return;
  }
  // The undo object must be built inside the new operation and before the setters, while the lyric
  // still holds its old place.
  song->StartNewOperation(display_style::ResourceText(display_style::ContextOf(*m_object, m_context), 371), 1);
  m_object->BuildUndoObject();
  m_object->SetTick(tick);
  m_object->SetPitch(newPitch);
  m_object->SetStave(stave);
}

}  // namespace qv
