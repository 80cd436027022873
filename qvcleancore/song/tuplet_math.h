#pragma once

// Scaling tick positions and lengths by a ratio a : b, as tuplets need:
// counting the note positions a tuplet spans, moving a note inside a tuplet
// when its ratio changes, and scaling a tuplet's length. No state.
//
// Objects are read through their score-object face (tick and
// playDurationTickOffset); a pointer that is empty or not a score object
// counts as missing. Rounding is half away from zero; a rounded value beyond
// the 32-bit range is held at its limit. Integer products that overflow 32
// bits wrap.

#include <memory>

namespace qv {

class ITieable;

// (last.tick - first.tick) / step + 1, truncating; 0 when either object is
// missing or step is 0.
unsigned TupletNoteCount(int step, const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last);

// round((object.playDurationTickOffset + a) * b / a), replaced by b - 1 when
// it equals b; b - 1 when the object is missing, 0 when a is 0.
unsigned ScaledTupletLength(int a, int b, const std::shared_ptr<ITieable>& object);

// (b - a) * c / a in 32-bit integers; 0 when any of the three is 0.
int ScaleDelta(int a, int b, int c);

// The shift that moves tick to start + (tick - start) * a / b:
// start + round((tick - start) * a / b) - tick. 0 when a or b is 0. It
// undoes ScaledTieOffset with the same a and b: when several distances from
// start would have been sent to tick's, the one on the roundest grid (the
// most factors shared with the ticks of a bar) is taken.
int ScaledTickOffset(int a, int b, int start, int tick);

// The shift that moves the object's tick from start + d to start + d * b / a:
// round(b * d / a - d). 0 when the object is missing or a is 0.
int ScaledTieOffset(int a, int b, int start, const std::shared_ptr<ITieable>& object);

}  // namespace qv
