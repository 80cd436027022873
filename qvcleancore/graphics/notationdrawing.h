#pragma once

// Shapes of notation that are not glyphs of the music font: beam bars and
// stems, ties and curved tuplet brackets as filled arcs, straight tuplet
// brackets, the dashed octave line, bar lines and the selection mark. They
// draw only through IRenderer, so the same code serves screen, printer and
// metafile.
//
// Coordinates are logical page units. A "line" (beam, tie or bracket line) is
// the pair of points (left, top) and (right, bottom) of a Rect; its y at some
// x is y0 + (y1 - y0) * (x - x0) / (x1 - x0) in floating point, truncated.
// Every shape is drawn in one colour: strokes with a solid pen of that colour,
// filled shapes with pen width 0 and the same colour as fill colour.
//
// The arc profile of ties and curved brackets, for a chord parameter c and n
// segments: sample i of 0..n has s = c/2 - i*c/n and
// h(i) = (sqrt(1 - s*s) - h0) / (1 - h0) with h0 = sqrt(1 - (c/2)^2), so h is
// 0 at both ends and 1 in the middle. Arc points are rounded to the nearest
// unit, halves away from zero.

#include "common/geom.h"
#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/values/display_object_type.h"

namespace qv {

// `count` filled bars along the beam line between xFrom and xTo, each
// thickness / 2 thick and thickness * 3 / 4 after the one before, stacked
// away from the notes. Direction 1 shifts the line and the x range right by
// stemWidth / 2 and stacks downwards; any other direction shifts left and
// stacks upwards. The shift is written back into beamLine's x0 and x1 even
// when count is 0 or less. Nothing is drawn, and the line is not shifted,
// when xFrom equals xTo or x0 equals x1.
void DrawBeamBars(graphics::IRenderer& renderer, geom::Rect<int>& beamLine, int count, int xFrom, int xTo,
                  int direction, const Colour& colour, int thickness, int stemWidth);

// One stem from the note point to the beam line, pen width
// trunc(thickness * 50 / 10), moved into the note head by
// (headWidth - pen width) / 2 (to the right for direction 1, to the left
// otherwise) and at the note end by verticalAdjustment / 10 (up for direction
// 1, down otherwise). Nothing when x0 equals x1 or the thickness is not a
// finite number.
void DrawBeamStem(graphics::IRenderer& renderer, const geom::Rect<int>& beamLine, const geom::Point<int>& note,
                  int direction, const Colour& colour, int verticalAdjustment, int headWidth, double thickness);

// A filled arc along the line, height `height` in the middle and `thickness`
// thick there: 2 * segments + 2 points, the outer edge left to right, then
// the inner edge back. A height below 1 bends the other way with the edges
// exchanged. Nothing when segments < 1, the chord is 0, above 2 in size or
// not finite, or height or thickness is not finite.
void DrawTieCurve(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line, double height,
                  double thickness, int segments, double chord);

// The points of the arc of DrawTieCurve whose x lies in [clip.left,
// clip.right + 1) and whose y in [clip.top, clip.bottom + 1), as one filled
// polygon; nothing when no point is left (or DrawTieCurve would draw nothing).
void DrawClippedArc(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line,
                    const geom::Rect<int>& clip, double height, double thickness, int segments, double chord);

// The arc of DrawTieCurve twice, leaving out the x range between gapLeftX and
// gapRightX for the tuplet number: clipped from x0 to gapLeftX and from
// gapRightX to x1, and in y from the line's smaller y minus margin * 10 to
// its larger y plus margin * 10.
void DrawTupletBracket(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line, int gapLeftX,
                       int gapRightX, double height, double thickness, int segments, int margin, double chord);

// A straight bracket: a hook of hookLength at each end and a line from each
// hook's end toward the middle, stopping at gapX on the left and at the
// mirror of gapX on the right. Pen width trunc(thickness * 50 / 10). Nothing
// when x0 equals x1 or the thickness is not a finite number.
void DrawTupletBracketLines(graphics::IRenderer& renderer, const Colour& colour, const geom::Rect<int>& line,
                            int gapX, int hookLength, double thickness);

// Horizontal dashes of period * 2 / 3 at start.y, one every `period` from
// start.x, as long as a dash ends at or before start.x + length. Nothing when
// the period is 0 or less.
void DrawOctaveLine(graphics::IRenderer& renderer, const geom::Point<int>& start, int length, float penWidth,
                    const Colour& colour, int period);

// A small square, DeviceToLogicalLength(2) from the point on each side,
// filled in the colour and outlined in the colour lightened by 0.8. Nothing on
// a printer.
void DrawSelectionMark(graphics::IRenderer& renderer, const geom::Point<int>& point, const Colour& colour);

// A bar line: the rectangle from (x - width / 2, y) to (x + width / 2,
// y + height) filled in the colour and, with centreLine, a line of pen width 1
// from (x, y) to (x, y + height).
void DrawBarLines(graphics::IRenderer& renderer, const geom::Point<int>& top, int height, int width,
                  const Colour& colour, bool centreLine);

// The colour moved toward white: each of red, green and blue c becomes
// trunc((255 - c) * factor + c) with the factor clamped to 0..1 (NaN counts
// as 0); alpha is kept.
Colour LightenColour(const Colour& colour, double factor);

// A whole object: the type's kind code is below 1000.
bool IsPrimaryDisplayType(DisplayObjectType type);
// An extra (stem, dot, bar number...): the kind code is above 1999. Parts of
// objects (1000 to 1999) are neither primary nor extra.
bool IsExtraDisplayType(DisplayObjectType type);

}  // namespace qv
