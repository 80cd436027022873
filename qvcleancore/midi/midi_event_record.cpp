/*
 * Puts together the play list's records from a status, a channel and the data bytes. The named
 * makers for notes, controllers, programs and pressure differ only in their callers' meaning: they
 * pass their values unchanged to one of two helpers, for three bytes or two. MakeMidiDataEvent
 * takes data of any length instead. In each case the first byte comes from StatusByte, so the
 * channel is masked in one place.
 */
#include "qvcleancore/midi/midi_event_record.h"

#include <utility>

namespace qv {
namespace {

// Channel 0x12 with status 0x90 gives 0x92: the high bits of the channel are dropped before the
// two are joined. The status must come with its low four bits clear, as they would mix with the
// channel.
std::uint8_t StatusByte(std::uint8_t status, std::uint8_t channel) {
  return static_cast<std::uint8_t>(status | (channel & 0x0F));
}

MidiEventRecord ThreeByteEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                               std::uint8_t d1, std::uint8_t d2) {
  return MidiEventRecord{time, noTrack, {StatusByte(status, channel), d1, d2}};
}

MidiEventRecord TwoByteEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                             std::uint8_t d1) {
  return MidiEventRecord{time, noTrack, {StatusByte(status, channel), d1}};
}

}  // namespace

MidiEventRecord MakeNoteEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                              std::uint8_t d1, std::uint8_t d2) {
  return ThreeByteEvent(time, noTrack, status, channel, d1, d2);
}

MidiEventRecord MakeControlChangeEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                       std::uint8_t controller, std::uint8_t value) {
  return ThreeByteEvent(time, noTrack, status, channel, controller, value);
}

MidiEventRecord MakeControllerEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                    std::uint8_t controller, std::uint8_t value) {
  return ThreeByteEvent(time, noTrack, status, channel, controller, value);
}

MidiEventRecord MakeProgramChangeEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                       std::uint8_t d1) {
  return TwoByteEvent(time, noTrack, status, channel, d1);
}

MidiEventRecord MakeChannelPressureEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                         std::uint8_t d1) {
  return TwoByteEvent(time, noTrack, status, channel, d1);
}

MidiEventRecord MakeMidiDataEvent(Tick time, std::int32_t noTrack, std::uint8_t status, std::uint8_t channel,
                                  std::vector<std::uint8_t> bytes) {
  // The status goes in front of the data, so two data bytes make a three-byte message that
  // MidiBytes holds in place, while anything longer keeps this vector. Empty data leaves a message
  // of the status byte alone.
  bytes.insert(bytes.begin(), StatusByte(status, channel));
  return MidiEventRecord{time, noTrack, MidiBytes(std::move(bytes))};
}

}  // namespace qv
