#pragma once

// Where a note stands on the page and which glyphs and widths its head and
// flag take, so that the note's x, head y, stem end and head width come out
// the same wherever they are needed. No state; layout errors pass through.

#include <string>

#include "common/error.h"
#include "qvcleancore/graphics/output_device_type.h"

namespace qv {

class IDisplayContext;
class Note;
struct ControlFlags;

// The x of the note's tick (its space kind, snapped) plus its adjustment.
Expected<int> GetNoteX(const IDisplayContext& context, const Note& note);
// The y of the note's head on its stave with the clef at its tick.
Expected<int> GetNoteY(const IDisplayContext& context, const Note& note, graphics::OutputDeviceType device);
// The head y less the note's signed stem length. A beamed note's stem ends
// on its beam line, which needs the beam geometry: until it exists a beamed
// note answers with an error rather than a stem end off its beam.
Expected<int> GetNoteStemY(const IDisplayContext& context, const Note& note, graphics::OutputDeviceType device,
                           bool allowDoubleDots);

// The head glyph id: the head symbol when not 0; the settings' heads for the
// normal head; fixed shaped heads for head types 3 to 11; the drum head
// otherwise.
int GetNoteheadGlyph(int noteType, int headType, const ControlFlags& flags, int headSymbol);
// 230 to 352.
bool IsNoteheadGlyphCode(int glyph);
// The head's width in page units for a stave space of `baseWidth`;
// `defaultWidth` where the glyph has no known measure.
int GetNoteheadGlyphWidth(const std::string& musicFontName, int glyph, int baseWidth, int defaultWidth);
// Stem orientation 1 is up.
int GetFlagGlyph(int noteType, int orientation);
// Minus the x of the glyph's layout offset at a font size of 4 line gaps.
int GetStemOffset(int glyph, int lineGap);
// An accidental's width in stave spaces in "Bravura" (109 to 112), else 0.
double BravuraAccidentalFactor(const std::string& musicFontName, int glyph);

}  // namespace qv
