#pragma once

// Which bars of a system carry a bar number, by the song's numbering
// settings; the stave display objects ask it for the first stave of each
// ruler.

#include "qvcleancore/song/song_properties.h"

namespace qv {

// Whether the bar with the zero-based index shows its number: never before
// numberFromBar (counted from 1); then by the numbering type: All always,
// First only at the ruler's start, EveryN when the index is a multiple of
// the interval, Custom when the custom ranges hold the index + 1, None (and
// any other type) never. An interval of 0 or less (a document may store
// one) counts as 1.
bool BarNumberShown(const SongProperties& properties, int barIndex, bool atRulerStart);

}  // namespace qv
