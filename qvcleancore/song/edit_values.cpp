/*
 * Combines the values gathered from two groups of selected objects, one set at a time, so that the
 * result shows for each field whether the groups agree.
 */
#include "qvcleancore/song/edit_values.h"

namespace qv {

// Sets drop duplicates: velocities {80} merged with {80} stay one value, merged with {80, 96}
// become two. A field added to the struct needs its own line here, or its values are missing after
// a merge.
void EditSelectedValues::Merge(const EditSelectedValues& other) {
  beats.insert(other.beats.begin(), other.beats.end());
  velocities.insert(other.velocities.begin(), other.velocities.end());
  durations.insert(other.durations.begin(), other.durations.end());
  patches.insert(other.patches.begin(), other.patches.end());
  tracks.insert(other.tracks.begin(), other.tracks.end());
  staves.insert(other.staves.begin(), other.staves.end());
  channels.insert(other.channels.begin(), other.channels.end());
  midiPitches.insert(other.midiPitches.begin(), other.midiPitches.end());
  spelledPitches.insert(other.spelledPitches.begin(), other.spelledPitches.end());
  headFlipped.insert(other.headFlipped.begin(), other.headFlipped.end());
  headTypes.insert(other.headTypes.begin(), other.headTypes.end());
  triplets.insert(other.triplets.begin(), other.triplets.end());
  graceTypes.insert(other.graceTypes.begin(), other.graceTypes.end());
  orientations.insert(other.orientations.begin(), other.orientations.end());
  accents.insert(other.accents.begin(), other.accents.end());
  horizontalOffsets.insert(other.horizontalOffsets.begin(), other.horizontalOffsets.end());
  playStartOffsets.insert(other.playStartOffsets.begin(), other.playStartOffsets.end());
  playDurationOffsets.insert(other.playDurationOffsets.begin(), other.playDurationOffsets.end());
  keySigTypes.insert(other.keySigTypes.begin(), other.keySigTypes.end());
}

}  // namespace qv
