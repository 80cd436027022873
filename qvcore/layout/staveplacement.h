#pragma once

// Placing staves relative to a ruler: the page y of a stave's middle line,
// for the editing tools, and the new stave order when the user drags a stave
// up or down in a system.

#include <memory>

#include "qvcleancore/song/stave.h"

namespace qv {

class Ruler;

// rulerTop + screenOffset + lineGap * (spaceAbove + 2) when the stave lies in
// the ruler's stave range (a gone end stave counts as number 0); 0 for a
// null ruler, a null stave or a stave outside. The staves are not read.
int GetStaveMiddleLineY(const StaveVector& staves, const std::shared_ptr<Ruler>& ruler, int rulerTop, int lineGap,
                        const std::shared_ptr<Stave>& stave);
// Puts the dragged stave in front of the first stave of the ruler's range
// whose screen offset is greater than y (at the end when there is none),
// numbers the staves 0, 1, 2 ... in the new order and sorts the vector by
// number; true. False, changing nothing, for no stave or one that is not
// among the staves.
bool MoveStaveToY(StaveVector& staves, const std::shared_ptr<Ruler>& ruler, const std::shared_ptr<Stave>& dragged,
                  int y);

}  // namespace qv
