/*
 * Stateless helpers for painting score objects and committing drags of them. While painting,
 * Guarded wraps the work, and the font, alignment, glyph and text functions turn stored values
 * into what a renderer takes. When a drag begins, StartMove locks the object's song through
 * LockSong and opens an undo step on it, naming it by way of ContextOf and ResourceText if it is
 * given a string number. Missing contexts, layouts and songs are met here with a fallback or an
 * empty result, so callers test the result instead of catching errors.
 */
#include "qvcore/display/displaystyle.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "common/log.h"
#include "common/saturate.h"
#include "common/utf8.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_utils.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/unicode_text.h"
#include "qvcleancore/window/iwindow_peer.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/ruler.h"

namespace qv::display_style {

graphics::FontSpec TextFont(const FontDescription& font) {
  graphics::FontSpec spec;
  spec.face = font.faceName;
  // The sign turns after the conversion: a converter result of 40 gives a size of -40.
  spec.size = -static_cast<float>(FontUtils::GetHeightConverter()(font.height));
  spec.bold = font.weight >= 700;
  spec.italic = font.italic != 0;
  spec.symbol = false;
  spec.sizeUnit = 0;
  return spec;
}

graphics::TextAlign TextAlignFor(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Centred:
      return graphics::TextAlign::BaselineCentre;
    case TextAlignment::Right:
      return graphics::TextAlign::BaselineRight;
    default:
      return graphics::TextAlign::BaselineLeft;
  }
}

void DrawMusicGlyph(graphics::IRenderer& renderer, const IQVContext& context, int glyph, geom::Point<int> at,
                    const Colour& colour) {
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(context);
  renderer.DrawGlyph(glyph, at, fonts.music, fonts.fallback, GlyphPen(colour));
}

std::string DrawableText(std::string_view stored) { return utf8::Repair(stored); }

std::string DrawableText(std::u16string_view stored) {
  std::string text;
  Utf16ToUtf8(stored, text);
  return text;
}

const IQVContext* ContextOf(const IMusicObjectBase& object, const IQVContext* fallback) {
  const IQVContext* context = object.GetContext();
  return context != nullptr ? context : fallback;
}

std::shared_ptr<ISong> LockSong(const IMusicObjectBase& object) {
  // The object holds its song weakly, so the pointer returned here is what keeps the song alive
  // while the caller works on it.
  std::shared_ptr<ISong> song = object.GetSong().lock();
  if (!song) QV_LOG_ERROR("attempting to lock song");
  return song;
}

void StartMove(const IMusicObjectBase& object, const std::string& name) {
  if (const std::shared_ptr<ISong> song = LockSong(object)) song->StartNewOperation(name, 1);
}

void StartMove(const IMusicObjectBase& object, const IQVContext* fallback, int nameId) {
  if (const std::shared_ptr<ISong> song = LockSong(object)) {
    // The name is looked up only once the song is locked; with no song the string table is not
    // touched.
    song->StartNewOperation(ResourceText(ContextOf(object, fallback), nameId), 1);
  }
}

std::string ResourceText(const IQVContext* context, int id) {
  const ResourceInterface* resources = context != nullptr ? context->GetResourceInterface() : nullptr;
  // The default-built table lives only for this expression, which is enough because the text is
  // returned by value.
  return resources != nullptr ? resources->GetString(id) : ResourceInterface().GetString(id);
}

void Guarded(std::string_view what, const std::function<void()>& paint) {
  try {
    // Runs before Guarded returns, so a paint step may capture the caller's locals by reference.
    paint();
  } catch (const std::exception& e) {
    QV_LOG_ERROR("unable to draw {}: {}", what, e.what());
  }
}

void RefreshAtOnce(IQVCoreContext* context, const IMusicObjectBase& object) {
  RefreshOnPage(context, static_cast<const ISelectable&>(object).GetId());
}

Colour HighlightColour(const IQVCoreContext* context) {
  return Colour::FromColorRef(context != nullptr ? context->GetHighlightColour() : 0);
}

geom::Rect<int> MovedTo(const geom::Rect<int>& rect, geom::Point<int> at) {
  // Both corners shift by the same amount, so the size is kept: {-10, -5, 30, 15} moved to (100,
  // 200) is {90, 195, 130, 215}.
  return {rect.left + at.x, rect.top + at.y, rect.right + at.x, rect.bottom + at.y};
}

std::optional<SystemSpan> SystemOfTick(const IQVCoreContext* context, Tick tick) {
  const Layout* layout = context != nullptr ? context->GetLayout() : nullptr;
  if (layout == nullptr) return std::nullopt;
  std::shared_ptr<Ruler> ruler = layout->GetRulerOfTick(tick);
  if (!ruler) return std::nullopt;
  SystemSpan span;
  span.top = layout->GetRulerTopOfTick(tick);
  span.first = ruler->GetFirstStave();
  span.last = ruler->GetLastStave();
  // Moved last, because the staves above are read through this pointer.
  span.ruler = std::move(ruler);
  return span;
}

bool IsPlaying(const IQVContext* context) {
  return context != nullptr && context->GetPlayerStatus() == PlayerStatus::Playing;
}

// Five units to each tenth, so 25 gives 125. The product is formed in 64 bits: 500000000 tenths
// come to 2500000000, past the int range, and are held at its limit instead of wrapping.
int TenthsToPage(int tenths) { return SaturateToInt(static_cast<std::int64_t>(tenths) * 50 / 10); }

}  // namespace qv::display_style
