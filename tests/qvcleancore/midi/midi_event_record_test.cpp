/*
 * Checks the small functions that build MIDI messages and the byte container that holds them. Each
 * function joins a message kind and a channel into the status byte and puts the data bytes after
 * it, while time and the no-track flag travel beside the bytes. The container must behave alike
 * whether it stores its bytes in place or apart.
 */
#include "qvcleancore/midi/midi_event_record.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MidiEventRecordTest, ShortMessagesHoldExactlyTheirBytesWithTheChannelInTheStatus) {
  struct Case {
    const char* what;
    qv::MidiEventRecord record;
    Bytes expected;
  };
  // The kind is passed as a full status byte with channel 0, and the channel fills its low four
  // bits: 144 is 0x90, and with channel 2 it becomes 0x92.
  const Case cases[] = {
      {"note-on", qv::MakeNoteEvent(10, 0, 144, 2, 60, 100), {0x92, 60, 100}},
      {"note-off", qv::MakeNoteEvent(10, 0, 128, 15, 60, 0), {0x8F, 60, 0}},
      {"key pressure", qv::MakeNoteEvent(10, 0, 160, 1, 61, 33), {0xA1, 61, 33}},
      {"control change", qv::MakeControlChangeEvent(10, 0, 176, 3, 64, 127), {0xB3, 64, 127}},
      {"channel volume", qv::MakeControllerEvent(0, 0, 176, 9, 7, 100), {0xB9, 7, 100}},
      {"program change", qv::MakeProgramChangeEvent(10, 0, 192, 0, 5), {0xC0, 5}},
      {"channel pressure", qv::MakeChannelPressureEvent(10, 0, 208, 4, 90), {0xD4, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.record.data, c.expected);
  }
}

TEST(MidiEventRecordTest, TimeAndNoTrackFlagAreKept) {
  const auto record = qv::MakeNoteEvent(480, 1, 144, 0, 60, 100);
  EXPECT_EQ(record.time, 480);
  EXPECT_EQ(record.noTrack, 1);
}

TEST(MidiEventRecordTest, LongMessagesCarryTheirBytesAfterTheStatus) {
  const auto sysEx = qv::MakeMidiDataEvent(0, 0, 240, 0, Bytes{0x41, 0x10, 0xF7});
  EXPECT_EQ(sysEx.data, (Bytes{0xF0, 0x41, 0x10, 0xF7}));

  const auto wheel = qv::MakeMidiDataEvent(5, 0, 224, 3, Bytes{0x00, 0x40});
  EXPECT_EQ(wheel.data, (Bytes{0xE3, 0x00, 0x40}));

  // Without data the status byte still stands alone; the builder does not drop the message.
  EXPECT_EQ(qv::MakeMidiDataEvent(0, 0, 240, 0, Bytes{}).data, (Bytes{0xF0}));
}

TEST(MidiEventRecordTest, BytesHeldInPlaceOrApartReadAndHandOverTheSame) {
  // Three bytes or fewer are held in place, more apart; the player takes a
  // system-exclusive block over as a vector.
  for (std::size_t length = 0; length <= 6; ++length) {
    SCOPED_TRACE(length);
    Bytes bytes;
    for (std::size_t i = 0; i < length; ++i) {
      bytes.push_back(static_cast<std::uint8_t>(0xF0 + i));
    }
    qv::MidiBytes held(bytes);
    EXPECT_EQ(held.size(), length);
    EXPECT_EQ(held, bytes);
    EXPECT_EQ(held, qv::MidiBytes(bytes));
    EXPECT_EQ(Bytes(held), bytes) << "a copy leaves the bytes";
    EXPECT_EQ(held.size(), length);
    // The move comes last because it may empty the container, and nothing may rely on its contents
    // afterwards.
    EXPECT_EQ(Bytes(std::move(held)), bytes);
  }
  EXPECT_FALSE(qv::MidiBytes({0x90, 60, 100}) == qv::MidiBytes({0x90, 60}));
  // A listed system-exclusive block is held apart too, whole.
  const qv::MidiBytes listed{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  EXPECT_EQ(listed, (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
}

TEST(MidiEventRecordTest, AChannelAbove15CannotChangeTheMessageKind) {
  // Channel 16 or'ed in whole would turn a note-off (0x80) into a note-on (0x90).
  EXPECT_EQ(qv::MakeNoteEvent(0, 0, 128, 16, 60, 0).data, (Bytes{0x80, 60, 0}));
  // The channel keeps its low four bits, so 255 becomes 15 and the status 0xCF.
  EXPECT_EQ(qv::MakeProgramChangeEvent(0, 0, 192, 255, 1).data, (Bytes{0xCF, 1}));
}

}  // namespace
