// Songs written as standard MIDI files and read back keep their notes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "file/midifilereader.h"
#include "file/midifilewriter.h"
#include "qvcleancore/song/isong.h"
#include "tests/file/midifilewriter_fixture.h"

namespace qv::test {
namespace {

// Tick, MIDI key and duration of a note.
using NoteFacts = std::tuple<Tick, int, Tick>;

std::vector<NoteFacts> NotesOf(const ISong& song) {
  std::vector<NoteFacts> notes;
  for (const auto& entry : song.GetNoteList()) {
    if (const auto* note = dynamic_cast<const Note*>(entry.second.get())) {
      notes.emplace_back(note->GetTick(), note->GetMidiPitch(), note->GetDuration());
    }
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

class MidiRoundTripTest : public MidiWriterFixture {
 protected:
  // Up to 40 notes on up to three tracks, the plain steps of C major from
  // C3 to A5, never overlapping another note of the same key on the track
  // (a reader could not tell which note-off ends which note).
  void MakeRandomSong(std::uint32_t seed) {
    std::mt19937 random(seed);
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<std::shared_ptr<Track>> tracks = {m_track};
    const int extraTracks = between(0, 2);
    for (int i = 0; i < extraTracks; ++i) {
      tracks.push_back(AddTrack("Track", i + 1, between(0, 127), 100));
    }
    std::vector<std::tuple<Track*, NotePitch, Tick, Tick>> placed;
    const int count = between(1, 40);
    for (int i = 0; i < count; ++i) {
      const auto& track = tracks[static_cast<std::size_t>(between(0, static_cast<int>(tracks.size()) - 1))];
      const NotePitch pitch = between(28, 47);
      const Tick tick = between(0, 7680);
      const Tick duration = between(1, 960);
      const bool overlaps = std::any_of(placed.begin(), placed.end(), [&](const auto& other) {
        const auto& [otherTrack, otherPitch, otherTick, otherDuration] = other;
        return otherTrack == track.get() && otherPitch == pitch && tick < otherTick + otherDuration &&
               otherTick < tick + duration;
      });
      if (overlaps) {
        continue;
      }
      placed.emplace_back(track.get(), pitch, tick, duration);
      AddNote(tick, pitch, duration, WithVelocity(static_cast<std::uint16_t>(between(1, 127))), track);
    }
  }
};

TEST_F(MidiRoundTripTest, RandomSongsReadBackWithTheSameTicksKeysAndDurations) {
  for (std::uint32_t seed = 1; seed <= 25; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    // A fresh song for every seed.
    m_env.song = Song::Create(nullptr, &m_env.notifier, &m_env.undoManager, m_env.config, 960);
    m_context.song = m_env.song;
    m_track = AddTrack("Piano", 0, 5, 100);
    m_stave = m_env.AddStave("Upper");
    MakeRandomSong(seed);
    const std::vector<NoteFacts> written = NotesOf(*m_env.song);

    ASSERT_TRUE(Save());
    MidiFileReader reader(&m_context, "Quillotone Solivane 5");
    const auto [song, counts, ok] = reader.LoadFile(Target(), 0, 0, false, nullptr);
    ASSERT_TRUE(ok);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(NotesOf(*song), written);
  }
}

}  // namespace
}  // namespace qv::test
