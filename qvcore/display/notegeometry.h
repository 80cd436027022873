#pragma once

// Where a note stands on the page and which glyphs and widths its head and
// flag take, so that the note's x, head y, stem end and head width come out
// the same wherever they are needed. No state; layout errors pass through.

#include <string>

#include "common/error.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class IDisplayContext;
class ITieable;
class Note;
class ControlFlags;

// The x of the note's tick (its space kind, snapped) plus its adjustment;
// an adjustment that would leave the int range is held at its end.
Expected<int> GetNoteX(const IDisplayContext& context, const Note& note);
// The same for any tieable object.
Expected<int> GetTieableX(const IDisplayContext& context, const ITieable& tieable);
// The y of the note's head on its stave with the clef at its tick.
Expected<int> GetNoteY(const IDisplayContext& context, const Note& note, graphics::OutputDeviceType device);
// A note's GetNoteY; any other object stands at its pitch counted in half
// line gaps from the middle line (pitch 35).
Expected<int> GetTieableY(const IDisplayContext& context, const ITieable& tieable, graphics::OutputDeviceType device);
// A beamed note's stem ends on its beam line at the note's tick; any other
// note's at the head y less its signed stem length.
Expected<int> GetNoteStemY(const IDisplayContext& context, const Note& note, graphics::OutputDeviceType device,
                           bool allowDoubleDots);
// GetNoteStemY of a note, the head y of anything else.
Expected<int> GetTieableStemY(const IDisplayContext& context, const ITieable& tieable,
                              graphics::OutputDeviceType device, bool allowDoubleDots);
// Both ticks lie in the same ruler of the layout (two ticks without a ruler
// count as the same); the tick the last ruler ends at lies in none.
bool IsSameRuler(const IDisplayContext& context, Tick a, Tick b);

// The head glyph id: the head symbol when not 0; the settings' heads for the
// normal head; fixed shaped heads for head types 3 to 11; the drum head
// otherwise.
int GetNoteheadGlyph(int noteType, int headType, const ControlFlags& flags, int headSymbol);
// 230 to 352.
bool IsNoteheadGlyphCode(int glyph);
// The head's width in page units for a stave space of `baseWidth`;
// `defaultWidth` where the glyph has no known measure.
int GetNoteheadGlyphWidth(const std::string& musicFontName, int glyph, int baseWidth, int defaultWidth);
// The width of the note's head glyph (note type from its duration with the
// display settings' double-dot rule) for a stave space of `baseWidth`.
int GetNoteHeadWidth(const IDisplayContext& context, const Note& note, int baseWidth, int defaultWidth);
// The same with the line gap as stave space and the head width as default.
int GetContextNoteHeadWidth(const IDisplayContext& context, const Note& note, bool allowDoubleDots);
// The general form of both.
int GetContextNoteHeadWidth(const IDisplayContext& context, const Note& note, bool allowDoubleDots, int baseWidth,
                            int defaultWidth);
// Stem orientation 1 is up.
int GetFlagGlyph(int noteType, int orientation);
// Minus the x of the glyph's layout offset at a font size of 4 line gaps.
int GetStemOffset(int glyph, int lineGap);
// An accidental's width in stave spaces in "Bravura" (109 to 112), else 0.
double BravuraAccidentalFactor(const std::string& musicFontName, int glyph);

}  // namespace qv
