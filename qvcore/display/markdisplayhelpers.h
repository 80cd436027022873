#pragma once

// What the display classes of clefs, signatures, tempo marks and staves
// share: the two fonts of music-font symbols, the colour of a score object,
// the glyph pen, and the undo step a drag of a mark opens.

#include <cstdint>

#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/pen.h"
#include "qvcleancore/graphics/text_font.h"

namespace qv {

namespace graphics {
class IRenderer;
}
class IMusicObjectBase;
class IQVContext;
class IQVCoreContext;
class MusicObjectBase;
class ControlFlags;

// The music font of the settings and, for the symbols it lacks, the
// program's own symbol font, both at the size (the em height).
struct MusicSymbolFonts {
  graphics::FontSpec music;
  graphics::FontSpec fallback;
};
MusicSymbolFonts MusicSymbolFontsAt(const ControlFlags& flags, float size);
// The same at four line gaps of the context, the size notes and marks are
// drawn at.
MusicSymbolFonts MusicSymbolFontsOf(const IQVContext& context);

// A solid pen in the colour: width 1 as glyphs are drawn with, or the width
// of a stroke.
graphics::Pen GlyphPen(const Colour& colour, float width = 1.0f);

// After a drop: the display list rebuilds the display objects of the score
// object with that id, and the page window repaints at once. Nothing for a
// null context; what the context lacks is skipped.
void RefreshOnPage(IQVCoreContext* context, std::uint64_t id);

// Opens the undo step "Move " and the object's display name on its song;
// logs "attempting to lock song" when the song has gone.
void StartMoveOperation(const MusicObjectBase& object);

}  // namespace qv
