#pragma once

// Every score object of a song that stands on one track, or on one stave,
// from every list the song keeps score objects in: the note list, the extras
// list, the key-signature list, the globals list and the texts, in this
// order and each in list order. The structural edits (merging and deleting
// a track, deleting a stave) and the selection of a track's objects take
// their objects from here, so that none of them can pass over a list and
// leave an object on a track or stave the song no longer has.
//
// An object is on a track (stave) when its own track (stave), locked from
// its weak reference, is that very object. The result is a copy: the caller
// may change or remove the objects while it walks it.

#include <memory>
#include <vector>

namespace qv {

class ISong;
class IStave;
class ITrack;
class MusicObjectBase;

using ScoreObjects = std::vector<std::shared_ptr<MusicObjectBase>>;

ScoreObjects ObjectsOnTrack(const ISong& song, const ITrack& track);
ScoreObjects ObjectsOnStave(const ISong& song, const IStave& stave);

}  // namespace qv
