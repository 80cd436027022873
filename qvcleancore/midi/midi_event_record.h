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

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "qvcleancore/objects/model_values.h"

namespace qv {

// The bytes of one message, read-only once made. A message of three bytes or
// fewer (every channel message) is held in place, a longer one (system
// exclusive) in a vector of its own, reached by one pointer: a start of
// playback makes a record for every note-on, note-off and controller of the
// range and moves each several times, and a heap block for each, or a
// record of twice the size, cost more than the rest of making it.
class MidiBytes {
 public:
  using value_type = std::uint8_t;
  using size_type = std::size_t;
  using const_iterator = const std::uint8_t*;
  using iterator = const_iterator;
  using const_reference = const std::uint8_t&;
  using reference = const_reference;

  MidiBytes() = default;
  MidiBytes(std::initializer_list<std::uint8_t> bytes) {
    if (bytes.size() > kInPlace) {
      m_long = std::make_unique<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    } else {
      Assign(bytes.begin(), bytes.size());
    }
  }
  // Implicit, as the vector the bytes used to be; a long message's block is
  // taken over.
  MidiBytes(std::vector<std::uint8_t> bytes) {  // NOLINT(google-explicit-constructor)
    if (bytes.size() > kInPlace) {
      m_long = std::make_unique<std::vector<std::uint8_t>>(std::move(bytes));
    } else {
      Assign(bytes.data(), bytes.size());
    }
  }
  MidiBytes(const MidiBytes& other)
      : m_inPlace(other.m_inPlace),
        m_inPlaceSize(other.m_inPlaceSize),
        m_long(other.m_long != nullptr ? std::make_unique<std::vector<std::uint8_t>>(*other.m_long) : nullptr) {}
  MidiBytes(MidiBytes&&) noexcept = default;
  MidiBytes& operator=(const MidiBytes& other) {
    if (this != &other) {
      *this = MidiBytes(other);
    }
    return *this;
  }
  MidiBytes& operator=(MidiBytes&&) noexcept = default;
  ~MidiBytes() = default;

  bool empty() const { return size() == 0; }
  size_type size() const { return m_long == nullptr ? m_inPlaceSize : m_long->size(); }
  const std::uint8_t* data() const { return m_long == nullptr ? m_inPlace.data() : m_long->data(); }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size(); }
  const std::uint8_t& operator[](size_type index) const { return data()[index]; }
  const std::uint8_t& front() const { return *data(); }

  // The bytes as a vector; from an rvalue, a long message's block is handed
  // over and the bytes are left empty.
  operator std::vector<std::uint8_t>() const& {  // NOLINT(google-explicit-constructor)
    return std::vector<std::uint8_t>(begin(), end());
  }
  operator std::vector<std::uint8_t>() && {  // NOLINT(google-explicit-constructor)
    if (m_long != nullptr) {
      std::vector<std::uint8_t> bytes = std::move(*m_long);
      m_long.reset();
      return bytes;
    }
    return std::vector<std::uint8_t>(begin(), end());
  }

  friend bool operator==(const MidiBytes& a, const MidiBytes& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const MidiBytes& a, const std::vector<std::uint8_t>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  static constexpr size_type kInPlace = 3;

  void Assign(const std::uint8_t* bytes, size_type count) {
    std::copy(bytes, bytes + count, m_inPlace.begin());
    m_inPlaceSize = static_cast<std::uint8_t>(count);
  }

  std::array<std::uint8_t, kInPlace> m_inPlace{};
  std::uint8_t m_inPlaceSize = 0;
  // Null unless the message is longer than kInPlace.
  std::unique_ptr<std::vector<std::uint8_t>> m_long;
};

struct MidiEventRecord {
  // Tick at which the message is due; the callers give 0 for anything below 1.
  Tick time = 0;
  // 1 when the score object the message comes from belongs to no track.
  std::int32_t noTrack = 0;
  MidiBytes data;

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
