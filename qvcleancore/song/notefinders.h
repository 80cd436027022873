#pragma once

// Searches of an object list (in practice the song's note list) for notes by
// tick. A note is a score object of object type Note; every other object is
// passed over. Track and stave filters compare identity: the note's link,
// locked, must be the very object given, so a note whose track (stave) has
// gone never matches a filter.

#include <memory>
#include <optional>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class IStave;
class ITrack;
class MusicObjectBase;

// The tick of the nearest note start strictly after `from` (after true) or
// strictly before it (after false), among the notes of the track and the
// stave where they are given (null: any). With skipTiedContinuations, a note
// that continues a tie (has a left tie) is no start; a tick where another
// note starts still counts. Empty when no tick qualifies.
std::optional<Tick> FindAdjacentNoteTick(const ObjectList& list, Tick from, const ITrack* track, const IStave* stave,
                                         bool after, bool skipTiedContinuations);

// The first note in list order at exactly the tick, on the stave when one is
// given; empty when there is none.
std::shared_ptr<MusicObjectBase> FindNoteAtTick(const ObjectList& list, Tick tick, const IStave* stave);

}  // namespace qv
