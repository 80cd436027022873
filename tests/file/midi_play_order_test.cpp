// Every song of the MIDI corpus, turned into the player's ordered message
// list: each note-on has its note-off after it, times never go back, every
// message is as long as its kind, and no playable object goes missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "qvcleancore/midi/eventproxyfactory.h"
#include "qvcleancore/objects/midieventimpl.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/symbols/filter.h"
#include "tests/file/midifilereader_fixture.h"

namespace qv::test {
namespace {

class MidiPlayOrderTest : public MidiReaderTest {};

// The messages an event object must give: one, when it holds the data bytes
// its kind needs.
bool MakesAMessage(const EventImpl& event) {
  const std::size_t size = event.GetData().size();
  switch (event.GetObjectType()) {
    case ObjectType::ChannelPressure:
      return size >= 1;
    case ObjectType::SysEx:
      return size >= 1;
    default:
      return size >= 2;
  }
}

TEST_F(MidiPlayOrderTest, EveryCorpusSongPlaysEveryObjectInOrderWithNoHangingNote) {
  // Without volume messages of its own every control change is an event's.
  m_context.GetControlFlags().writeVelocityChanges = false;
  int songsPlayed = 0;
  for (const std::filesystem::path& file : MidiCorpusFiles()) {
    SCOPED_TRACE(file.string());
    MidiFileReader reader(&m_context, "Quillotone Solivane 5");
    const std::shared_ptr<ISong> song = SongOf(reader.LoadFile(file, 0, 0, false, nullptr));
    if (song == nullptr) {
      continue;
    }
    m_context.song = song;
    m_context.crotchetDuration = song->GetCrotchetDuration();
    ++songsPlayed;

    EventProxyFactory factory(&m_context, song, static_cast<std::int32_t>(song->GetStaves().size()), 0, 0);
    factory.MakeInitialTrackEvents(nullptr);
    TrackListEventGrabber grabber(&song->GetNoteList());
    const Filter filter;
    std::size_t notes = 0;
    std::size_t tiedOnNotes = 0;
    std::size_t events = 0;
    TimeBeatConverter converter(&m_context, &song->GetGlobalsList(), 0);
    std::vector<MidiEventRecord> records;
    factory.WriteBlock(records, converter, 0, [&](const std::shared_ptr<IMusicObjectBase>&) {
      std::shared_ptr<IMusicObjectBase> object = grabber.NextEvent(filter, 0, 0);
      if (const auto* note = dynamic_cast<const Note*>(object.get())) {
        ++notes;
        tiedOnNotes += note->GetTieLeft() != nullptr ? 1 : 0;
      } else if (const auto* event = dynamic_cast<const EventImpl*>(object.get())) {
        events += MakesAMessage(*event) ? 1 : 0;
      }
      return object;
    });

    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](const MidiEventRecord& a, const MidiEventRecord& b) { return a.time < b.time; }));
    std::map<std::pair<int, int>, int> sounding;  // by channel and key
    std::size_t noteOns = 0;
    std::size_t otherMessages = 0;
    for (const MidiEventRecord& record : records) {
      ASSERT_FALSE(record.data.empty());
      const std::uint8_t status = record.data[0];
      const int kind = status >= 0xF0 ? status : status & 0xF0;
      const std::size_t expectedSize = kind == 0xC0 || kind == 0xD0 ? 2u : 3u;
      if (kind != 0xF0) {
        ASSERT_EQ(record.data.size(), expectedSize) << "status " << int{status};
      }
      const std::pair<int, int> key{status & 0x0F, record.data.size() > 1 ? record.data[1] : -1};
      if (kind == 0x90) {
        ++noteOns;
        ++sounding[key];
      } else if (kind == 0x80) {
        ASSERT_GT(sounding[key], 0) << "a note-off before its note-on at " << record.time;
        --sounding[key];
      } else if (kind == 0xB0 || kind == 0xD0 || kind == 0xE0 || kind == 0xF0) {
        ++otherMessages;
      }
    }
    for (const auto& [key, count] : sounding) {
      EXPECT_EQ(count, 0) << "channel " << key.first << " key " << key.second << " hangs";
    }
    // Tied-on notes may sound as part of the note before them.
    EXPECT_LE(noteOns, notes);
    EXPECT_GE(noteOns, notes - tiedOnNotes);
    EXPECT_EQ(otherMessages, events);
  }
  EXPECT_GE(songsPlayed, 20);
}

}  // namespace
}  // namespace qv::test
