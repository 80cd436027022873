/*
 * Keeps a song's list of tracks and its current track in step with undo and the notification bus,
 * and answers lookups by name, predicate or position. Add and Remove change the vector first, then
 * register the undo record and publish last, so listeners see the finished list. DeleteTracks only
 * edits the vector, with no undo record, notice or change of current track. The selection
 * functions reach a track's objects through the song, not through the vector. Naming is one search
 * loop driven by a callback, which NameNumberer wraps to remember where to resume.
 */
#include "qvcleancore/song/tracklistutils.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <unordered_set>

#include "common/log.h"

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/objects_on.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv::bl::TrackListUtils {

std::shared_ptr<Track> Add(TrackVector& tracks, INotifier& notifier, IUndoManager& undoManager,
                           const std::shared_ptr<Track>& track) {
  // The id has to be settled before the track is listed and registered, because BuildUndoObject
  // makes no copy for a track without one. Id 0 means none.
  if (track->GetId() == 0) {
    track->SetId(GenerateObjectId());
  } else {
    ReserveObjectId(track->GetId());
  }
  tracks.push_back(track);
  // A track that already took its copy in this operation gets no second record. The added record
  // has the track as first argument and null as second; Remove passes them the other way round.
  if (undoManager.IsUndoEnabled() && !track->IsLastOpCount(undoManager.GetOperationNumber())) {
    if (IUndo* undo = undoManager.GetUndo(); undo != nullptr) {
      undo->Register(track, nullptr, "");
    }
  }
  notifier.Notify(SignalType::TracksChanged);
  return track;
}

void Remove(TrackVector& tracks, INotifier& notifier, IUndoManager& undoManager, ISong& song,
            const std::shared_ptr<Track>& track) {
  // Compares pointers, not contents, so a different track with the same name stays. The count
  // decides whether there is anything to undo, while the notice below goes out even when nothing
  // matched.
  const auto removed =
      std::erase_if(tracks, [&track](const std::shared_ptr<Track>& present) { return present == track; });
  if (removed > 0 && undoManager.IsUndoEnabled()) {
    if (IUndo* undo = undoManager.GetUndo(); undo != nullptr) {
      undo->Register(nullptr, track, "");
    }
  }
  // A removed track may well still exist (an undo record or the caller holds
  // it): what counts is whether it is still one of the song's tracks.
  const std::shared_ptr<Track> current = song.GetCurrentTrack().lock();
  // Runs after the erase, so the search sees only the remaining tracks, and before the notice, so
  // listeners don't meet a removed track as current.
  if (!current || std::find(tracks.begin(), tracks.end(), current) == tracks.end()) {
    song.SetCurrentTrack(tracks.empty() ? nullptr : tracks.front());
  }
  notifier.Notify(SignalType::TracksChanged);
}

namespace {

// The size test comes first because std::equal reads as many bytes of b as a has. The casts matter
// too: std::tolower is undefined for a negative char, which bytes above 127 can be. Unlike
// AsciiLowerCase, the folding follows the C locale.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void SelectAllNotesOnTrack(ISong* song, const std::shared_ptr<ITrack>& track) {
  if (song == nullptr) {
    QV_LOG_ERROR("null song passed to TrackListUtils::SelectAllNotesOnTrack");
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr) {
    return;
  }
  if (track == nullptr) {
    return;
  }
  for (const std::shared_ptr<MusicObjectBase>& object : ObjectsOnTrack(*song, *track)) {
    selection->AddObject(object);
  }
}

void DeselectAllNotesOnTrack(ISong* song, const std::shared_ptr<ITrack>& track) {
  if (song == nullptr) {
    QV_LOG_ERROR("null song passed to TrackListUtils::DeselectAllNotesOnTrack");
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr) {
    return;
  }
  if (track == nullptr) {
    return;
  }
  for (const std::shared_ptr<MusicObjectBase>& object : ObjectsOnTrack(*song, *track)) {
    selection->RemoveObject(object);
  }
}

void DeleteTracks(TrackVector& tracks, const TrackVector& toDelete) {
  // Addresses are collected before anything is erased, so each track is checked by one hash lookup
  // instead of a walk through toDelete, and passing the same vector twice simply empties it.
  const std::unordered_set<const Track*> doomed = [&toDelete] {
    std::unordered_set<const Track*> addresses;
    for (const std::shared_ptr<Track>& track : toDelete) {
      addresses.insert(track.get());
    }
    return addresses;
  }();
  std::erase_if(tracks, [&doomed](const std::shared_ptr<Track>& track) { return doomed.contains(track.get()); });
}

bool Exists(const TrackVector& tracks, const std::string& name) {
  return std::any_of(tracks.begin(), tracks.end(),
                     [&name](const std::shared_ptr<Track>& track) { return track->GetTrackName() == name; });
}

std::shared_ptr<Track> GetTrack(const TrackVector& tracks, const std::string& name) {
  const auto found = std::find_if(tracks.begin(), tracks.end(), [&name](const std::shared_ptr<Track>& track) {
    return EqualIgnoringCase(track->GetTrackName(), name);
  });
  return found == tracks.end() ? nullptr : *found;
}

TrackVector GetTracks(const TrackVector& tracks, const std::function<bool(const Track&)>& predicate) {
  TrackVector accepted;
  for (const std::shared_ptr<Track>& track : tracks) {
    if (predicate(*track)) {
      accepted.push_back(track);
    }
  }
  return accepted;
}

std::vector<std::string> GetNames(const TrackVector& tracks) {
  std::vector<std::string> names;
  names.reserve(tracks.size());
  for (const std::shared_ptr<Track>& track : tracks) {
    names.push_back(track->GetTrackName());
  }
  return names;
}

std::shared_ptr<Track> GetFirstTrack(const TrackVector& tracks) { return tracks.empty() ? nullptr : tracks.front(); }

std::shared_ptr<Track> GetFirstEditableTrack(const TrackVector& tracks) {
  // Null entries are skipped here, whereas the name lookups and GetTracks dereference every entry
  // they visit.
  const auto found = std::find_if(tracks.begin(), tracks.end(),
                                  [](const std::shared_ptr<Track>& track) { return track && track->IsEditable(); });
  return found != tracks.end() ? *found : nullptr;
}

std::shared_ptr<Track> GetCurrentTrack(const ISong& song) { return song.GetCurrentTrack().lock(); }

void SetCurrentTrack(const TrackVector& tracks, ISong& song, const std::string& name) {
  song.SetCurrentTrack(GetTrack(tracks, name));
}

std::string MakeUniqueName(const TrackVector& tracks, const std::string& base, int firstNumber) {
  // Exists compares exactly, so "piano 1" counts as free beside "Piano 1", although GetTrack would
  // then return whichever comes first.
  return MakeUniqueName([&tracks](const std::string& name) { return Exists(tracks, name); }, base, firstNumber);
}

std::string MakeUniqueName(const std::function<bool(const std::string&)>& taken, const std::string& base,
                           int firstNumber) {
  // With "Flute 1" and "Flute 2" taken and firstNumber 1, the loop returns "Flute 3". It ends only
  // when taken answers false, so the callback must accept some name eventually.
  const std::string stem = base.empty() ? std::string("Untitled Track") : base;
  // Numbers run on past the int range instead of wrapping back to names
  // already tried.
  for (std::int64_t number = firstNumber;; ++number) {
    std::string candidate = stem + " " + std::to_string(number);
    if (!taken(candidate)) {
      return candidate;
    }
  }
}

std::string NameNumberer::MakeUniqueName(const std::function<bool(const std::string&)>& taken,
                                         const std::string& base, int firstNumber) {
  // The first use of a base stores firstNumber; later uses keep the stored number. Only the key is
  // folded: "Violin" and then "violin" share one counter but keep their own spelling, giving
  // "Violin 1" and "violin 2" when both are free.
  std::int64_t& next = m_next.try_emplace(AsciiLowerCase(base), firstNumber).first->second;
  // The larger number wins, so asking for 10 when 3 is stored starts at 10 and later calls go on
  // from there. The cap is needed because the search takes an int while the counter is 64-bit.
  const auto start = static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(next, firstNumber),
                                                             std::numeric_limits<int>::max()));
  // Counting calls recovers the number found without parsing the name: from start 1 with "Violin
  // 1" taken, two tries give "Violin 2" and next becomes 3.
  std::int64_t tries = 0;
  std::string name = TrackListUtils::MakeUniqueName(
      [&](const std::string& candidate) {
        ++tries;
        return taken(candidate);
      },
      base, start);
  // The last try found the name: the next one starts after it.
  next = start + tries;
  return name;
}

}  // namespace qv::bl::TrackListUtils
