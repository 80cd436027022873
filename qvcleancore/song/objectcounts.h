#pragma once

// Counting the score objects of one of the song's object lists that pass a
// stave or track filter. Used by the song's counts and the file writers;
// they only read.
//
// An entry is looked at through a checked cast to the class a count needs
// (MusicObjectBase, Note or Ornament); entries of other classes are not
// counted. A filter is a stave or track compared by address, empty for none;
// an object passes it when its own stave (track), locked from its weak
// reference, is that object, so an object whose stave (track) has gone
// passes no filter. Empty lists give 0.

#include <cstddef>
#include <memory>

#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class IPersistable;
class IStave;
class ITrack;
class MusicObjectBase;

// The stave and track filter of the counts below and of the note finders: a
// null filter passes every object; otherwise the object's own stave (track),
// locked from its weak reference, must be that very object, so an object
// whose stave (track) has gone passes no filter.
bool PassesStaveAndTrackFilter(const MusicObjectBase& object, const IStave* stave, const ITrack* track);

// The MusicObjectBase entries on the stave (all of them with no stave).
std::size_t CountObjectsOnStave(const ObjectList& list, const std::shared_ptr<IStave>& stave);

// The MusicObjectBase entries on the track (all of them with no track).
std::size_t CountObjectsOnTrack(const ObjectList& list, const std::shared_ptr<ITrack>& track);

// By type, each entry passing the stave filter and then the track filter:
// - AfterTouch (20): the after-touch samples of the notes, which live inside
//   the notes rather than in the list;
// - Rest (74): ornaments of object type 14 that are rests;
// - OrnamentExceptRest (75): ornaments of object type 14 that are not rests;
// - any other type: the MusicObjectBase entries of that object type (14
//   counts rests and other ornaments alike).
std::size_t CountObjectsOfTypeInList(const ObjectList& list, ObjectType type, const std::shared_ptr<IStave>& stave,
                                     const std::shared_ptr<ITrack>& track);

// What the counts of every playable type (playable_types.h) above give
// together for one MusicObjectBase entry that passes the filters: 1 for a
// playable object type, plus a note's after-touch samples.
std::size_t CountPlayableInEntry(const IPersistable& entry);

}  // namespace qv
