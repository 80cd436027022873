#pragma once

// The kinds of note-list object that sound when played: what the song
// counts as playable on a track or stave, and what makes the MIDI writer
// give a chunk its volume.

#include <algorithm>
#include <iterator>

#include "qvcleancore/objects/object_type.h"

namespace qv {

inline constexpr ObjectType kPlayableTypes[] = {ObjectType::Note,       ObjectType::Event,      ObjectType::ChannelPressure,
                                                ObjectType::PitchWheel, ObjectType::AfterTouch, ObjectType::SysEx};

constexpr bool IsPlayableType(ObjectType type) {
  return std::find(std::begin(kPlayableTypes), std::end(kPlayableTypes), type) != std::end(kPlayableTypes);
}

}  // namespace qv
