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
//
// Deleting a stave keeps the song-wide marks among them (IsSongWideMark):
// they stand on a stave only to be drawn there.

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

// Whether the object rules the whole song whatever stave it is drawn on: a
// tempo, time signature, pad, double bar, repeat or end of the song (the
// globals list). A custom space is not: on a stave, it spaces only that
// stave laid out on its own.
bool IsSongWideMark(const MusicObjectBase& object);

}  // namespace qv
