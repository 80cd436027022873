#pragma once

// A standard MIDI file of 40 notes whose silences are the longest the reader
// allows: each note comes 0x0FFFFFFF file ticks (the largest delta time)
// after the one before, at 120 ticks a crotchet, so a song of 240 ticks a
// crotchet has its first note at tick 536,870,910 and the rest at 2^31 - 1,
// the last tick there is, about 2.2 million bars later: a few hundred bytes
// that spread a few notes over the whole tick range.

#include <cstdint>

#include "file/midinumbers.h"
#include "tests/file/midi_test_bytes.h"

namespace qv::test {

inline MidiBytes SilentBarsMidiFile() {
  MidiBytes events;
  const auto put = [&events](std::uint32_t delta, std::initializer_list<std::uint8_t> message) {
    std::uint8_t bytes[kMaxVarLenBytes];
    events.insert(events.end(), bytes, WriteVarLen(bytes, delta));
    events.insert(events.end(), message);
  };
  for (int i = 0; i < 40; ++i) {
    const auto key = static_cast<std::uint8_t>(60 + i % 12);
    put(0x0FFFFFFF, {0x90, key, 100});
    put(60, {0x80, key, 0});
  }
  put(0, {0xFF, 0x2F, 0x00});
  return Concat({MidiHeader(0, 1, 120), MidiChunk("MTrk", events)});
}

// A standard MIDI file of minims whose onsets lie 999 bars of 4/4 apart, at
// 120 ticks a crotchet: 2,239 of them (the default, about 24 KB) reach the
// last bar a song of 240 ticks a crotchet can hold. Each silence is just
// short of a thousand bars.
inline MidiBytes NotesNineHundredNinetyNineBarsApartMidiFile(int notes = 2239) {
  constexpr std::uint32_t kBarTicks = 4 * 120;
  constexpr std::uint32_t kMinim = 2 * 120;
  MidiBytes events;
  const auto put = [&events](std::uint32_t delta, std::initializer_list<std::uint8_t> message) {
    std::uint8_t bytes[kMaxVarLenBytes];
    events.insert(events.end(), bytes, WriteVarLen(bytes, delta));
    events.insert(events.end(), message);
  };
  for (int i = 0; i < notes; ++i) {
    const auto key = static_cast<std::uint8_t>(60 + i % 12);
    put(i == 0 ? 0 : 999 * kBarTicks - kMinim, {0x90, key, 100});
    put(kMinim, {0x80, key, 0});
  }
  put(0, {0xFF, 0x2F, 0x00});
  return Concat({MidiHeader(0, 1, 120), MidiChunk("MTrk", events)});
}

}  // namespace qv::test
