#pragma once

// The states of a track in which the tools add nothing to it, each with the
// one message the user then gets; `Reset` gives the track back its edits.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/song/track.h"

namespace qv::test {

struct TrackRefusalCase {
  const char* name;
  std::function<void()> set;
  std::string warning;
};

inline std::vector<TrackRefusalCase> LockedAndHiddenTrack(const std::shared_ptr<Track>& track) {
  const std::string name = track->GetTrackName();
  return {
      {"locked", [track] { track->SetEditable(false); },
       "The track \"" + name + "\" is locked: unlock it to change what it holds."},
      {"hidden", [track] { track->SetHidden(true); },
       "The track \"" + name + "\" is hidden: show it to change what it holds."},
  };
}

inline void Reset(Track& track) {
  track.SetEditable(true);
  track.SetHidden(false);
}

inline const std::string kNoTrackWarning =
    "The song has no track to hold it: choose Score > Add Track, then try again.";

}  // namespace qv::test
