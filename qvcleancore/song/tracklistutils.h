#pragma once

// Operations on a song's track vector (kept in the order of adding) and on
// the objects of one track. Add and Remove are what the song's own add and
// detach of a track go through. Track names are byte strings: Exists and
// MakeUniqueName compare them exactly, GetTrack ignores the case of each
// byte.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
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

// Selects (deselects) every score object of the track (ObjectsOnTrack),
// through the song's selection; objects already selected (not selected) are
// left alone. A null song is logged and changes nothing; a null track
// changes nothing.
void SelectAllNotesOnTrack(ISong* song, const std::shared_ptr<ITrack>& track);
void DeselectAllNotesOnTrack(ISong* song, const std::shared_ptr<ITrack>& track);
// Removes from tracks every track that is also in toDelete (by address);
// the others keep their order.
void DeleteTracks(TrackVector& tracks, const TrackVector& toDelete);
// Whether a track has exactly this name (case counts).
bool Exists(const TrackVector& tracks, const std::string& name);
// The first track whose name equals the name ignoring case; empty when none.
std::shared_ptr<Track> GetTrack(const TrackVector& tracks, const std::string& name);
// The tracks the predicate accepts (it must be set), in list order.
TrackVector GetTracks(const TrackVector& tracks, const std::function<bool(const Track&)>& predicate);
// The names, in list order.
std::vector<std::string> GetNames(const TrackVector& tracks);
// Empty for an empty list.
std::shared_ptr<Track> GetFirstTrack(const TrackVector& tracks);
// The first track that is not locked; empty when there is none.
std::shared_ptr<Track> GetFirstEditableTrack(const TrackVector& tracks);
// The song's current track; empty when it has none or it has gone.
std::shared_ptr<Track> GetCurrentTrack(const ISong& song);
// Makes the track found by GetTrack the song's current track; none when no
// track has the name.
void SetCurrentTrack(const TrackVector& tracks, ISong& song, const std::string& name);
// base + " " + n for the first n from firstNumber up that no track's name
// equals exactly; an empty base stands for "Untitled Track".
std::string MakeUniqueName(const TrackVector& tracks, const std::string& base, int firstNumber);
// The same over names that `taken` says are in use: for a caller that keeps
// its own index of names instead of walking every track for each try.
std::string MakeUniqueName(const std::function<bool(const std::string&)>& taken, const std::string& base,
                           int firstNumber);

// MakeUniqueName for a reader that names many parts, remembering for each
// base (ignoring case) the number after the last one it gave and starting
// there when that is above the first number asked for: a file of n parts
// of one name is named in n tries, not n * n / 2. A number skipped because
// its name was taken is not tried again.
class NameNumberer {
 public:
  std::string MakeUniqueName(const std::function<bool(const std::string&)>& taken, const std::string& base,
                             int firstNumber);

 private:
  std::unordered_map<std::string, std::int64_t> m_next;
};

}  // namespace bl::TrackListUtils
}  // namespace qv
