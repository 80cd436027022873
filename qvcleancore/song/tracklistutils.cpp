#include "qvcleancore/song/tracklistutils.h"

#include <algorithm>

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv::bl::TrackListUtils {

std::shared_ptr<Track> Add(TrackVector& tracks, INotifier& notifier, IUndoManager& undoManager,
                           const std::shared_ptr<Track>& track) {
  if (track->GetId() == 0) {
    track->SetId(GenerateObjectId());
  } else {
    ReserveObjectId(track->GetId());
  }
  tracks.push_back(track);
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
  if (!current || std::find(tracks.begin(), tracks.end(), current) == tracks.end()) {
    song.SetCurrentTrack(tracks.empty() ? nullptr : tracks.front());
  }
  notifier.Notify(SignalType::TracksChanged);
}

}  // namespace qv::bl::TrackListUtils
