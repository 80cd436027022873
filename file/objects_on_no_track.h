#pragma once

// The song's objects that belong to none of its tracks. The writers store
// objects track by track, so these cannot be written; the caller tells the
// user which ones were left out.

#include <string>

namespace qv {

class ISong;

// "3 Notes, 1 Lyric"-style list of the notes, connectors and texts on no
// track of the song, kind by kind in the order first met; empty when every
// object has a track of the song.
std::string DescribeObjectsOnNoTrack(const ISong& song);

}  // namespace qv
