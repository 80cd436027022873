#pragma once

// The notes of a MIDI file as a player hears them, decoded straight from its
// bytes, for tests that compare what two files play.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "file/midifile.h"
#include "file/midifilewriter.h"
#include "file/miditrack.h"
#include "qvcleancore/song/isong.h"
#include "tests/file/midi_test_bytes.h"

namespace qv::test {

// Start, key, length, channel and program of a sounding note, in file ticks.
using Sounding = std::tuple<std::int64_t, int, std::int64_t, int, int>;
// Tick and microseconds per crotchet of a tempo event.
using TempoEvent = std::pair<std::int64_t, std::uint32_t>;

struct Music {
  std::vector<Sounding> notes;
  std::vector<TempoEvent> tempos;
};

// The music of a file as a player hears it, decoded straight from the bytes:
// a note-off (or a note-on of velocity 0) ends the earliest sounding note of
// its key and channel in the chunk with its own velocity, else the earliest
// of any; a note-off that ends nothing, and a note never ended, sound
// nothing. Keys below `lowestKey` are left out, as the reader's pitch limits
// leave them out.
inline Music Decode(const MidiBytes& bytes, int lowestKey) {
  Music music;
  MidiFile file;
  if (file.OpenBytes(bytes) != 1) {
    return music;
  }
  const int chunks = std::min<int>(file.CountTrackChunks(), file.GetTrackCount());
  for (int index = 0; index < chunks; ++index) {
    MidiTrack track;
    if (track.Open(file, static_cast<std::uint16_t>(index)) != 1) {
      continue;
    }
    std::array<int, 16> programs{};
    // (channel, key) -> (arrival, start, velocity, program) of sounding notes.
    std::map<std::pair<int, int>, std::vector<std::tuple<std::int64_t, std::int64_t, int, int>>> sounding;
    std::int64_t time = 0;
    std::int64_t arrival = 0;
    while (!track.IsEnd()) {
      std::uint8_t kind = 0;
      std::uint32_t delta = 0;
      std::uint8_t status = 0;
      const std::uint8_t* data = nullptr;
      std::uint32_t length = 0;
      track.ReadEvent(kind, delta, status, data, length);
      if (kind == 0) {
        break;
      }
      time += delta;
      if (kind == MidiTrack::kMeta && status == 0x51 && length >= 3) {
        music.tempos.emplace_back(time, (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2]);
      }
      if (kind != MidiTrack::kChannelMessage) {
        continue;
      }
      const int channel = status & 0x0F;
      const int type = status & 0xF0;
      if (type == 0xC0) {
        programs[static_cast<std::size_t>(channel)] = data[0];
      }
      if ((type != 0x80 && type != 0x90) || data[0] < lowestKey) {
        continue;
      }
      auto& notes = sounding[{channel, data[0]}];
      if (type == 0x90 && data[1] != 0) {
        notes.emplace_back(arrival++, time, data[1], programs[static_cast<std::size_t>(channel)]);
        continue;
      }
      const int velocity = type == 0x90 ? 0 : data[1];
      auto ended = std::find_if(notes.begin(), notes.end(), [&](const auto& n) { return std::get<2>(n) == velocity; });
      if (ended == notes.end()) {
        ended = notes.begin();
      }
      if (ended != notes.end()) {
        music.notes.emplace_back(std::get<1>(*ended), data[0], time - std::get<1>(*ended), channel,
                                 std::get<3>(*ended));
        notes.erase(ended);
      }
    }
  }
  std::sort(music.notes.begin(), music.notes.end());
  std::sort(music.tempos.begin(), music.tempos.end());
  return music;
}

inline MidiBytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return MidiBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The song written as a MIDI file at `path`, as bytes.
inline MidiBytes WrittenMidiBytes(IQVContext* context, ISong& song, const std::filesystem::path& path) {
  MidiFileWriter writer(context, "Quillotone Solivane 5");
  EXPECT_TRUE(writer.SaveFile(song, path, 0, 0, true, nullptr));
  return ReadAll(path);
}

inline std::uint16_t MidiFileDivision(const MidiBytes& bytes) {
  return bytes.size() < 14 ? 96 : static_cast<std::uint16_t>((bytes[12] << 8) | bytes[13]);
}

inline void ExpectSameNotes(const std::vector<Sounding>& expected, const std::vector<Sounding>& actual,
                            const char* what) {
  if (expected == actual) {
    return;
  }
  // The first difference, readably.
  const auto [left, right] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto show = [](const std::vector<Sounding>& notes, std::vector<Sounding>::const_iterator at) {
    if (at == notes.end()) {
      return std::string("(none)");
    }
    const auto& [start, key, length, channel, program] = *at;
    return testing::PrintToString(std::vector<std::int64_t>{start, key, length, channel, program});
  };
  ADD_FAILURE() << what << " differ at note " << (left - expected.begin()) << " of " << expected.size() << "/"
                << actual.size() << ": (start, key, length, channel, program) " << show(expected, left) << " vs "
                << show(actual, right);
}

}  // namespace qv::test
