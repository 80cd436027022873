#pragma once

// Operations on a song's track vector (kept in the order of adding). These
// two are what the song's own add and detach of a track go through.

#include <memory>
#include <vector>

#include "qvcleancore/song/track.h"

namespace qv {

class INotifier;
class ISong;
class IUndoManager;

using TrackVector = std::vector<std::shared_ptr<Track>>;

namespace bl::TrackListUtils {

// Gives the track an id when it has none (a track that brings one keeps it,
// and later ids stay above it), appends it, registers an added record when
// undo recording is on and the track took no copy in this operation, and
// publishes TracksChanged. Returns the track.
std::shared_ptr<Track> Add(TrackVector& tracks, INotifier& notifier, IUndoManager& undoManager,
                           const std::shared_ptr<Track>& track);
// Removes every entry holding the track (registering a removed record when
// one was removed and undo recording is on). When the song's current track
// has gone or is no longer in the list, the first remaining track becomes
// current (none when the list is empty). Publishes TracksChanged.
void Remove(TrackVector& tracks, INotifier& notifier, IUndoManager& undoManager, ISong& song,
            const std::shared_ptr<Track>& track);

}  // namespace bl::TrackListUtils
}  // namespace qv
