#pragma once

// What the display classes of texts, marks and layout marks share when they
// draw or commit a drag: the colour an object is drawn in, the font request
// of a stored font, one music glyph, texts that are safe to hand to a
// renderer, and the song and string-table lookups every drop makes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/geom.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/text_align.h"
#include "qvcleancore/graphics/text_font.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/values/text_alignment.h"

namespace qv {

namespace graphics {
class IRenderer;
}
class IMusicObjectBase;
class IQVContext;
class IQVCoreContext;
class ISong;
class Ruler;
class Stave;

namespace display_style {


// A stored font as texts are drawn in it: its face, the height through the
// current font-height converter with the sign turned (so that, as with a
// Windows font height, a negative stored height asks for a character height
// and a positive one for a cell height), bold from weight 700, italic, no
// symbol character set.
graphics::FontSpec TextFont(const FontDescription& font);

// Centred and right texts hang from their baseline's centre and right end;
// every other alignment from its left end.
graphics::TextAlign TextAlignFor(TextAlignment alignment);

// One glyph of the music font (fallback included) at four line gaps of the
// context, drawn with a pen of the colour, width 1.
void DrawMusicGlyph(graphics::IRenderer& renderer, const IQVContext& context, int glyph, geom::Point<int> at,
                    const Colour& colour);

// Stored bytes made fit to draw: every byte that is not part of a
// well-formed UTF-8 character becomes U+FFFD.
std::string DrawableText(std::string_view stored);
// A UTF-16 text as UTF-8, an unpaired surrogate drawn as U+FFFD.
std::string DrawableText(std::u16string_view stored);

// The object's own context; the display object's when the object has none.
const IQVContext* ContextOf(const IMusicObjectBase& object, const IQVContext* fallback);

// The object's song, or null after logging "attempting to lock song".
std::shared_ptr<ISong> LockSong(const IMusicObjectBase& object);

// Opens the named undo step (kind 1) of a move on the object's song; logs
// "attempting to lock song" and opens nothing when the song has gone.
void StartMove(const IMusicObjectBase& object, const std::string& name);
// The same with the string-table text of that number, from the object's
// context (else `fallback`).
void StartMove(const IMusicObjectBase& object, const IQVContext* fallback, int nameId);

// The string-table text of the context's resources (the program's own
// table when the context has none).
std::string ResourceText(const IQVContext* context, int id);

// Runs a paint step; an exception it raises is logged at error level as
// "unable to draw <what>: <reason>" and goes no further, so one bad object
// never stops the rest of the page from being drawn.
void Guarded(std::string_view what, const std::function<void()>& paint);

// After a layout mark moved: its display objects rebuilt at once and the
// page repainted, rather than at the next change notice.
void RefreshAtOnce(IQVCoreContext* context, const IMusicObjectBase& object);

// The context's highlight colour made opaque (opaque black without a
// context): the colour of drag feedback.
Colour HighlightColour(const IQVCoreContext* context);

// A rectangle relative to an object moved to a page point.
geom::Rect<int> MovedTo(const geom::Rect<int>& rect, geom::Point<int> at);

// The system that holds a tick in the context's layout: its ruler, its top
// and its first and last staves (either may be gone). Empty without a
// layout or a system at the tick.
struct SystemSpan {
  std::shared_ptr<Ruler> ruler;
  int top = 0;
  std::shared_ptr<Stave> first;
  std::shared_ptr<Stave> last;
};
std::optional<SystemSpan> SystemOfTick(const IQVCoreContext* context, Tick tick);

// Whether the player of the context (null: none) is playing, when drops of
// most objects change nothing.
bool IsPlaying(const IQVContext* context);

// A display setting in tenths of a millimetre as page units (50 to the
// millimetre), held at the int range.
int TenthsToPage(int tenths);

}  // namespace display_style
}  // namespace qv
