/*
 * Draws the parts of a stave, each shown by a display object of its own type: the five lines, the
 * full or short title, the brace or bracket, the bar line and the bar number. Draw picks the
 * helper by that type. In a drag, StartDrag opens a named operation on the song, Drag paints a
 * guide line across the page, and FinishDrag moves the stave and sends StavesChanged.
 */
#include "qvcore/display/displaystave.h"

#include <cstdint>
#include <string>

#include "common/log.h"
#include "common/saturate.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/graphics/notationdrawing.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcore/display/displaystyle.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/layout/staveplacement.h"

namespace qv {
namespace display_stave_detail {

constexpr int kCurlyBrace = 180;
constexpr int kBracketTop = 182;
constexpr int kBracketBottom = 183;
constexpr int kMoveStaveString = 305;

// The context's default font, plain, at its height in page units.
graphics::FontSpec TitleFont(const IQVContext& context) {
  const FontDescription font = context.GetFont();
  graphics::FontSpec spec;
  spec.face = font.faceName;
  spec.size = -static_cast<float>(FontUtils::GetHeightConverter()(font.height));
  return spec;
}

}  // namespace display_stave_detail

using namespace display_stave_detail;

void DisplayStave::Draw(graphics::IRenderer& renderer, geom::Point<int> /*position*/, Tick /*tick*/) const {
  // The drawing helpers use the stave and the context without testing them again, so this test has
  // to come before the switch.
  if (m_object == nullptr || m_context == nullptr) return;
  switch (GetType()) {
    case DisplayObjectType::Stave: DrawLines(renderer); break;
    case DisplayObjectType::StaveTitle: DrawTitle(renderer, false); break;
    case DisplayObjectType::StaveShortTitle: DrawTitle(renderer, true); break;
    case DisplayObjectType::StaveBrace: DrawBrace(renderer); break;
    case DisplayObjectType::StaveBar: DrawBarLine(renderer); break;
    case DisplayObjectType::BarNumber: DrawBarNumber(renderer); break;
    default: break;
  }
}

void DisplayStave::DrawLines(graphics::IRenderer& renderer) const {
  const int d = m_context->GetLineGap();
  graphics::Pen pen;
  pen.colour = renderer.GetInkColour();
  pen.width = static_cast<float>(display_style::TenthsToPage(m_context->GetDisplayIni().staveLineThickness));
  const geom::Point<int> at = GetPosition();
  const geom::Rect<int> rect = GetRect();
  // The object's position is the middle line, the others lying one and two gaps to each side: at y
  // 500 with a gap of 10, they are 480, 490, 500, 510 and 520.
  for (const int y : {at.y, at.y - d, at.y + d, at.y - 2 * d, at.y + 2 * d}) {
    renderer.Line({rect.left, y}, {rect.right, y}, pen);
  }
}

void DisplayStave::DrawTitle(graphics::IRenderer& renderer, bool shortTitle) const {
  std::string text = m_object->GetStaveName();
  // A name that starts with '#' is the user's way of keeping a stave
  // untitled while still naming it in the stave list.
  if (text.empty() || text.front() == '#') return;
  // With no length set, or a length of zero or less, the short title is the full name.
  if (shortTitle) {
    const std::optional<int> length = m_context->GetShortStaveTitleLength();
    if (length && *length > 0) text = CutToCharacters(text, static_cast<std::size_t>(*length));
  }
  const geom::Rect<int> rect = GetRect();
  renderer.DrawText(text, {rect.left, rect.top}, TitleFont(*m_context), renderer.GetInkColour(),
                    graphics::TextAlign::TopLeft);
}

// Brace type 0 is a single glyph scaled to the height of the pair. Any other type is put together
// from a filled bar and two hooks, so that the pieces of neighbouring pairs can join into one long
// bracket.
void DisplayStave::DrawBrace(graphics::IRenderer& renderer) const {
  const int d = m_context->GetLineGap();
  const geom::Point<int> at = GetPosition();
  const geom::Rect<int> rect = GetRect();
  const Colour ink = renderer.GetInkColour();
  const graphics::Pen pen = GlyphPen(ink);
  if (m_object->GetBraceType() == 0) {
    MusicSymbolFonts fonts = MusicSymbolFontsOf(*m_context);
    // The rectangle reaches two gaps beyond the staves at top and at bottom, so four gaps come
    // off: a height of 300 with a gap of 10 gives a size of 260.
    fonts.music.size = static_cast<float>(rect.bottom - rect.top - 4 * d);
    renderer.DrawGlyph(kCurlyBrace, at, fonts.music, fonts.fallback, pen);
    return;
  }
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(*m_context);
  const Layout* layout = m_context->GetLayout();
  if (layout == nullptr) return;
  // The bar runs from the upper stave's top line to the lower stave's bottom
  // line; each hook's origin is the bar's outer corner at its end (the top
  // hook rises from its baseline, the bottom hook hangs from it).
  const geom::Rect<int> bar{rect.right - 2 * d, rect.top + 2 * d, rect.right - 2 * d + (28 * d) / 50,
                            rect.bottom - 2 * d};
  const graphics::OutputDeviceType device = renderer.GetOutputDeviceType();
  const std::shared_ptr<Stave> next = layout->GetNextStaveInRuler(device, m_object);
  // When the next stave is bracketed to this one, the bracket goes on downward and the bottom hook
  // is left to a later piece.
  if (next == nullptr || !next->IsBracedToLast()) {
    renderer.DrawGlyph(kBracketBottom, {bar.left, bar.bottom}, fonts.music, fonts.fallback, pen);
  }
  // The bracket starts here unless the stave above is itself bracketed to
  // one above it in this system.
  const std::shared_ptr<Stave> previous = layout->GetPreviousStaveInRuler(device, m_object);
  // Take staves 1, 2 and 3, with 2 and 3 each bracketed to the one above. The piece of stave 2
  // draws the top hook, as stave 1 is not bracketed upward; the piece of stave 3 draws only the
  // bottom hook. If stave 1 is absent from this system, stave 3's piece draws the top hook too,
  // because stave 2 then has nothing above it.
  if (previous == nullptr || !previous->IsBracedToLast() || !layout->HasPreviousStaveInRuler(device, previous)) {
    renderer.DrawGlyph(kBracketTop, {bar.left, bar.top}, fonts.music, fonts.fallback, pen);
  }
  renderer.FillRect(bar, ink);
}

void DisplayStave::DrawBarLine(graphics::IRenderer& renderer) const {
  const std::shared_ptr<ISong> song = m_object->GetSong().lock();
  if (song == nullptr) return;
  if (m_object->AreLinesHidden()) {
    // Hidden bar lines leave only the system's edges the song asks for.
    const SongProperties* properties = song->GetSongProperties();
    const std::shared_ptr<Ruler> ruler = GetRuler();
    // For a bar line GetIndex is its tick, so comparing it with the ruler's first and last tick
    // tells whether it stands at a system edge. Missing properties or a missing ruler count as an
    // edge not asked for.
    const bool left = properties != nullptr && properties->showLeftBarLine && ruler != nullptr &&
                      GetIndex() == ruler->GetStartTick();
    const bool right = properties != nullptr && properties->showRightBarLine && ruler != nullptr &&
                       GetIndex() == ruler->GetEndTick();
    if (!left && !right) return;
  }
  const geom::Rect<int> rect = GetRect();
  DrawBarLines(renderer, {GetPosition().x, rect.top}, rect.bottom - rect.top,
               display_style::TenthsToPage(m_context->GetDisplayIni().barLineThickness), renderer.GetInkColour(),
               m_context->GetControlFlags().verticalLineFix);
}

void DisplayStave::DrawBarNumber(graphics::IRenderer& renderer) const {
  const std::shared_ptr<ISong> song = m_object->GetSong().lock();
  if (song == nullptr) return;
  const SongProperties* properties = song->GetSongProperties();
  const std::int64_t bar = BarOfTick(m_context, *song, GetIndex());
  // The song's start number is added to the bar found from the tick: a start number of 5 and a bar
  // of 2 show 7. The sum is made in 64 bits, and zero or less draws nothing, so a negative start
  // number leaves the first bars unnumbered.
  const std::int64_t number = (properties != nullptr ? properties->startBarNumber : 0) + bar;
  if (number <= 0) return;
  renderer.DrawText(std::to_string(number), GetPosition(), TitleFont(*m_context), renderer.GetInkColour(),
                    graphics::TextAlign::BaselineCentre);
}

void DisplayStave::Drag(graphics::IRenderer& renderer, int /*unused*/, CursorPos& cursor, int dragType) {
  if (dragType != static_cast<int>(DisplayObjectType::Stave) || m_object == nullptr || m_context == nullptr) return;
  const IPageSize* page = m_context->GetPageSize();
  if (page == nullptr) return;
  const int y = cursor.pt.y;
  // The line follows only the pointer's height and spans the page between its margins: a width of
  // 2100 with margins of 100 gives 100 to 2000. The stave stays where it is until the drop.
  DrawFeedbackLine(renderer, {page->GetMargins().left, y}, {page->GetSize().width - page->GetMargins().right, y},
                   Colour::FromColorRef(m_context->GetHighlightColour()));
}

void DisplayStave::StartDrag(geom::Point<int> /*mouseDown*/, DisplayObjectType /*dragType*/) {
  if (m_object == nullptr) return;
  const std::shared_ptr<ISong> song = m_object->GetSong().lock();
  if (song == nullptr) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  std::string name;
  if (m_context != nullptr && m_context->GetResourceInterface() != nullptr) {
    name = m_context->GetResourceInterface()->GetString(kMoveStaveString);
  }
  // Without a resource interface the operation is still opened, under an empty name.
  song->StartNewOperation(name, 1);
}

void DisplayStave::FinishDrag(graphics::OutputDeviceType /*device*/, const CursorPos& cursor, NotePitch /*pitch*/,
                              const std::shared_ptr<IDisplayable>& /*self*/) {
  if (m_object == nullptr || m_context == nullptr) return;
  if (m_context->GetPlayerStatus() == PlayerStatus::Playing || GetType() != DisplayObjectType::Stave) return;
  // The stave moves by the distance dragged, not to the pointer, so it does not jump when grabbed
  // off its middle line. Widening before the subtraction keeps two far-apart coordinates from
  // overflowing an int.
  const std::int64_t dy = static_cast<std::int64_t>(cursor.rawPt.y) - cursor.mouseDownPt.y;
  const std::shared_ptr<ISong> song = m_object->GetSong().lock();
  if (song == nullptr) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const Layout* layout = m_context->GetLayout();
  const std::shared_ptr<Ruler> ruler = layout != nullptr ? layout->GetCurrentRuler() : nullptr;
  // The target is the present offset plus the distance: an offset of 200 dragged up by 50 gives
  // 150. A sum outside the range of int is held at its limit.
  MoveStaveToY(song->GetStaves(), ruler, m_object, SaturateToInt(m_object->GetScreenOffset() + dy));
  m_object->SetScreenOffset(SaturateToInt(m_object->GetScreenOffset() + dy));
  // Sent last, so that a listener reading the stave's offset finds the new one.
  if (INotifier* notifier = m_context->GetNotifier()) notifier->Notify(SignalType::StavesChanged);
}

}  // namespace qv
