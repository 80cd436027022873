#pragma once

// Standard MIDI files built in memory for the benchmarks: byte helpers and
// an orchestral score (a conductor chunk and 34 instrument chunks of 19,000
// notes, 3/4 and 4/4, key changes, tempo changes, doubled note-offs).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "file/midinumbers.h"

namespace qv::bench {

inline constexpr std::uint16_t kDivision = 480;

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  qv::WriteU32BE(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

inline void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[qv::kMaxVarLenBytes];
  out.insert(out.end(), bytes, qv::WriteVarLen(bytes, value));
}

inline void PutChunk(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& events) {
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  // The events and an end of track.
  PutU32(file, static_cast<std::uint32_t>(events.size() + 4));
  file.insert(file.end(), events.begin(), events.end());
  file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
}

inline std::vector<std::uint8_t> Header(std::uint16_t chunks) {
  return {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<std::uint8_t>(chunks >> 8),
          static_cast<std::uint8_t>(chunks & 0xFF), kDivision >> 8, kDivision & 0xFF};
}

// A conductor chunk and 34 instrument chunks of 19,000 notes in all, in
// 3/4 and 4/4 with a key change every 16 bars and `tempos` tempo changes;
// every note-off is sent twice, as many sequencers do. With `controllers`,
// each note comes with that many controller messages (expression, the
// sustain pedal, modulation and pitch-wheel moves, as a played score has).
// With `mixedRhythms`, the notes of a part run through quavers, semiquavers,
// crotchets and dotted quavers, each part from its own place in the pattern,
// so the parts' notes start and end at different ticks.
inline std::vector<std::uint8_t> MakeOrchestralFile(int tempos, int controllers = 0, bool mixedRhythms = false) {
  constexpr int kInstruments = 34;
  constexpr int kNotesPerInstrument = 19'000 / kInstruments;
  constexpr std::uint32_t kLength = kDivision / 2;
  const std::uint32_t total = kNotesPerInstrument * kLength;
  std::vector<std::uint8_t> file = Header(kInstruments + 1);
  const std::uint32_t barStep = kDivision * 4 * 16;
  std::vector<std::uint8_t> merged;
  {
    struct Meta {
      std::uint32_t tick;
      std::vector<std::uint8_t> bytes;
    };
    std::vector<Meta> metas;
    for (std::uint32_t bar = 0; bar * barStep < total; ++bar) {
      metas.push_back({bar * barStep, {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(bar % 2 == 0 ? 4 : 3), 0x02, 0x18,
                                       0x08}});
      metas.push_back({bar * barStep,
                       {0xFF, 0x59, 0x02, static_cast<std::uint8_t>(static_cast<std::int8_t>(bar % 7) - 3), 0x00}});
    }
    for (int i = 0; i < tempos; ++i) {
      const std::uint32_t tick = static_cast<std::uint32_t>(static_cast<std::uint64_t>(total) * i / tempos);
      const std::uint32_t micro = 400'000 + static_cast<std::uint32_t>(i % 50) * 4'000;
      metas.push_back({tick, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micro >> 16),
                              static_cast<std::uint8_t>(micro >> 8), static_cast<std::uint8_t>(micro)}});
    }
    std::stable_sort(metas.begin(), metas.end(), [](const Meta& a, const Meta& b) { return a.tick < b.tick; });
    std::uint32_t last = 0;
    for (const Meta& meta : metas) {
      PutVarLen(merged, meta.tick - last);
      last = meta.tick;
      merged.insert(merged.end(), meta.bytes.begin(), meta.bytes.end());
    }
  }
  PutChunk(file, merged);
  for (int instrument = 0; instrument < kInstruments; ++instrument) {
    const auto channel = static_cast<std::uint8_t>(instrument % 16);
    std::vector<std::uint8_t> events = {0x00, static_cast<std::uint8_t>(0xC0 | channel),
                                        static_cast<std::uint8_t>(instrument * 3 % 128)};
    for (int i = 0; i < kNotesPerInstrument; ++i) {
      const auto key = static_cast<std::uint8_t>(36 + (instrument * 5 + i * 7) % 48);
      for (int c = 0; c < controllers; ++c) {
        const auto value = static_cast<std::uint8_t>((i * 13 + c * 29) % 128);
        PutVarLen(events, 0);
        if (c % 4 == 3) {
          events.insert(events.end(), {static_cast<std::uint8_t>(0xE0 | channel), value, 0x40});
        } else {
          const std::uint8_t controller = c % 4 == 0 ? 11 : (c % 4 == 1 ? 64 : 1);
          events.insert(events.end(), {static_cast<std::uint8_t>(0xB0 | channel), controller, value});
        }
      }
      PutVarLen(events, 0);
      events.insert(events.end(), {static_cast<std::uint8_t>(0x90 | channel), key, 80});
      // In quarters of a quaver; six notes last six quavers, as six plain ones do.
      constexpr std::uint32_t kQuarters[] = {4, 2, 2, 8, 6, 2};
      PutVarLen(events, mixedRhythms ? kLength * kQuarters[(i + instrument) % 6] / 4 : kLength);
      events.insert(events.end(), {static_cast<std::uint8_t>(0x80 | channel), key, 64});
      PutVarLen(events, 0);
      events.insert(events.end(), {static_cast<std::uint8_t>(0x90 | channel), key, 0});
    }
    PutChunk(file, events);
  }
  return file;
}

}  // namespace qv::bench
