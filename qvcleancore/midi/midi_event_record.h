#pragma once

// One timed MIDI message of the play list that the player sends. `data`
// holds exactly the message's own bytes, nothing padded: its size is the
// message's byte count. A record whose first byte is below 0xF0 is a channel
// message of 1 to 3 bytes and goes out as a short message of data.size()
// bytes (note-on, note-off, key pressure, control change and pitch wheel 3;
// program change and channel pressure 2); a first byte of 0xF0 (system
// exclusive) goes out whole as a long message.
//
// Every constructor takes the time and the no-track flag first, then the
// status byte (channel bits clear: 0x80 note-off, 0x90 note-on, ...) and the
// channel; the first data byte is status | channel. Only the low four bits of
// the channel are used: a larger value would otherwise change the message
// kind (0x80 | 0x10 is a note-on).

#include <cstdint>
#include <vector>

#include "qvcleancore/objects/model_values.h"

namespace qv {

struct MidiEventRecord {
  // Tick at which the message is due; the callers give 0 for anything below 1.
  Tick time = 0;
  // 1 when the score object the message comes from belongs to no track.
  std::int32_t noTrack = 0;
  std::vector<std::uint8_t> data;

  friend bool operator==(const MidiEventRecord&, const MidiEventRecord&) = default;
};

// status | channel, d1, d2: note-off (pitch, 0), note-on (pitch, velocity),
// key pressure (pitch, pressure).
MidiEventRecord MakeNoteEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                              std::uint8_t d1, std::uint8_t d2);

// status | channel, controller, value.
MidiEventRecord MakeControlChangeEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                       std::uint8_t controller, std::uint8_t value);

// The same bytes as MakeControlChangeEvent; the player makes one for the
// channel volume (controller 7) of each track at time 0.
MidiEventRecord MakeControllerEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                    std::uint8_t controller, std::uint8_t value);

// status | channel, d1: program change (the patch).
MidiEventRecord MakeProgramChangeEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                       std::uint8_t d1);

// status | channel, d1: channel pressure.
MidiEventRecord MakeChannelPressureEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                         std::uint8_t d1);

// status | channel followed by the given bytes, which the record takes over:
// pitch wheel (the event's data bytes), system exclusive (channel 0).
MidiEventRecord MakeMidiDataEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                  std::vector<std::uint8_t> bytes);

}  // namespace qv
