#pragma once

// The one wording every tool, editor and command uses to say why it changed
// nothing on a track: the user locked it, hid it, or the song has no track
// to write into.

#include <memory>
#include <string>

namespace qv {

class ISong;
class ITrack;
class Track;

// The track new objects go on: the song's current track or, when none is
// current (a track added to a song that had none), its first; empty when the
// song has no track.
std::shared_ptr<Track> TrackToWriteInto(const ISong& song);

enum class HiddenTrack { Refuses, Allowed };

// Why nothing may be changed on the track; empty when it takes changes.
// A missing track is not refused here (see NoTrackText).
std::string TrackRefusalText(const ITrack* track, HiddenTrack hidden = HiddenTrack::Refuses);

// Why nothing was placed in a song that has no track.
std::string NoTrackText();

}  // namespace qv
