// libFuzzer target for standard MIDI files: the input is the whole file.
// First the byte layer: every chunk the walk finds is opened and decoded to
// its end, every data byte handed out is touched (so AddressSanitizer sees a
// read outside the buffer), and the first track is decoded a second time
// after a rewind, which must give the same events. Then the whole reader
// imports the bytes into a new song: whatever the bytes, it must either
// succeed with a song or fail without one, and never crash or hang.
//
// Built by scripts/fuzz.sh (the fuzz build links the libraries); run with
//   build/fuzz/fuzz/midifile_fuzz -max_len=4096 corpus/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <tuple>
#include <vector>

#include "file/midifile.h"
#include "file/midifilereader.h"
#include "file/miditrack.h"
#include "fuzz/fuzz_context.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/song/isong.h"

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

// Imports the bytes through the MIDI reader.
void Import(const std::uint8_t* bytes, std::size_t size) {
  qv::fuzz::FuzzContext fuzz;
  qv::test::FakeContext& context = fuzz.context;
  qv::MidiFileReader reader(&context, qv::kProgramTitle);
  const qv::LoadResult result =
      reader.LoadBytes(std::span<const std::uint8_t>(bytes, size), "fuzz.mid", 0, nullptr);
  if (std::get<2>(result) != (std::get<0>(result) != nullptr)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  Import(bytes, size);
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
