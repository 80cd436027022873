// libFuzzer target for the standard MIDI file track decoder: the input is the
// whole file. Every chunk the walk finds is opened and decoded to its end,
// every data byte handed out is touched (so AddressSanitizer sees a read
// outside the buffer), and the first track is decoded a second time after a
// rewind, which must give the same events.
//
// Host build, from the repository root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     fuzz/midifile_fuzz.cpp file/midifile.cpp file/miditrack.cpp file/midinumbers.cpp -o midifile_fuzz
//   ./midifile_fuzz -max_len=4096 corpus/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "file/midifile.h"
#include "file/miditrack.h"

namespace {

struct Decoded {
  std::uint8_t kind;
  std::uint32_t delta;
  std::uint8_t status;
  std::uint32_t length;
  std::uint32_t sum;

  bool operator==(const Decoded&) const = default;
};

// Decodes a track to its end. Each call consumes at least one byte or ends
// the track, so the loop is bounded by the chunk's length; the cap is a
// guard against a decoder that stops moving.
std::vector<Decoded> DecodeTrack(qv::MidiTrack& track, const qv::MidiFile& file, const std::uint8_t* chunk) {
  const std::uint8_t* end = file.GetDataEnd();
  const std::size_t limit = static_cast<std::size_t>(end - chunk) + 2;
  std::vector<Decoded> events;
  while (!track.IsEnd()) {
    Decoded event{};
    const std::uint8_t* data = nullptr;
    const int result = track.ReadEvent(event.kind, event.delta, event.status, data, event.length);
    if (event.kind == qv::MidiTrack::kMeta || event.kind == qv::MidiTrack::kSysEx) {
      // Meta and system-exclusive data must lie inside the chunk.
      if (event.length != 0 && (data < chunk + 8 || data + event.length > end)) {
        std::abort();
      }
    }
    for (std::uint32_t i = 0; i < event.length; ++i) {
      event.sum = event.sum * 31u + data[i];
    }
    if (result != (track.IsEnd() ? 1 : 0) || events.size() > limit) {
      std::abort();
    }
    events.push_back(event);
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  qv::MidiFile file;
  if (file.OpenBytes(std::span<const std::uint8_t>(bytes, size)) != 1) {
    return 0;
  }
  const int chunks = file.CountTrackChunks();
  for (int index = 0; index < chunks && index <= 0xFFFF; ++index) {
    const std::uint8_t* chunk = file.GetTrackChunk(static_cast<std::uint16_t>(index));
    qv::MidiTrack track;
    if (chunk == nullptr || track.Open(file, static_cast<std::uint16_t>(index)) != 1) {
      std::abort();  // every counted chunk opens
    }
    const std::vector<Decoded> first = DecodeTrack(track, file, chunk);
    if (index == 0) {
      track.Rewind();
      if (DecodeTrack(track, file, chunk) != first) {
        std::abort();
      }
    }
  }
  qv::MidiTrack beyond;
  if (beyond.Open(file, static_cast<std::uint16_t>(chunks)) != 0 && chunks <= 0xFFFF) {
    std::abort();
  }
  file.Close();
  return 0;
}
