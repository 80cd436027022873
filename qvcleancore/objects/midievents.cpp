/*
 * Makes a copy of a MIDI event for another track, stave and tick. Each kind's Clone turns its weak
 * reference to the song into a shared one and hands it to MakeCopyAt, which builds the new object
 * from the message of this one; the four bodies are alike.
 */
#include "qvcleancore/objects/midievents.h"

#include "common/log.h"

namespace qv {

std::shared_ptr<EventImpl> Event::Clone(const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                                        Tick tick) const {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  // The lock taken above lasts until the copy is built, so the song cannot go between the check
  // and the construction. Null tells the caller that no event was made.
  return song ? MakeCopyAt(song, track, stave, tick) : nullptr;
}

std::shared_ptr<EventImpl> ChannelPressure::Clone(const std::shared_ptr<ITrack>& track,
                                                  const std::shared_ptr<IStave>& stave, Tick tick) const {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  return song ? MakeCopyAt(song, track, stave, tick) : nullptr;
}

std::shared_ptr<EventImpl> PitchWheel::Clone(const std::shared_ptr<ITrack>& track,
                                             const std::shared_ptr<IStave>& stave, Tick tick) const {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  return song ? MakeCopyAt(song, track, stave, tick) : nullptr;
}

std::shared_ptr<EventImpl> SysEx::Clone(const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                                        Tick tick) const {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  return song ? MakeCopyAt(song, track, stave, tick) : nullptr;
}

}  // namespace qv
