/*
 * Picks the track for new objects and words the reasons for refusing a change. Callers treat an
 * empty refusal as permission, so a null track must be checked separately.
 */
#include "qvcore/tools/track_refusal.h"

#include <fmt/format.h>

#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"

namespace qv {

std::shared_ptr<Track> TrackToWriteInto(const ISong& song) {
  if (std::shared_ptr<Track> current = bl::TrackListUtils::GetCurrentTrack(song)) return current;
  return bl::TrackListUtils::GetFirstTrack(song.GetTracks());
}

std::string TrackRefusalText(const ITrack* track, HiddenTrack hidden) {
  if (track == nullptr) return {};
  // Tested before the hidden state, so a track both locked and hidden is reported as locked.
  if (!track->IsEditable()) {
    return fmt::format("The track \"{}\" is locked: unlock it to change what it holds.", track->GetTrackName());
  }
  // The hidden state is read through Track; another ITrack implementation passes this test.
  const auto* full = dynamic_cast<const Track*>(track);
  if (hidden == HiddenTrack::Refuses && full != nullptr && full->IsHidden()) {
    return fmt::format("The track \"{}\" is hidden: show it to change what it holds.", track->GetTrackName());
  }
  return {};
}

std::string NoTrackText() {
  return "The song has no track to hold it: choose Score > Add Track, then try again.";
}

}  // namespace qv
