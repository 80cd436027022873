/*
 * Builds a small song, saves it through MidiFileWriter into a temporary folder and reads the
 * result back in two ways. Chunks walks the raw bytes itself, while Events goes through MidiFile
 * and MidiTrack and turns deltas into absolute times; ChannelMessages and NoteMessages narrow that
 * result by status byte. The builders add their objects to the song's list, so a test adds its
 * objects first, then calls Save, and only then reads. The readers open Target() afresh on each
 * call and therefore show the last save.
 */
#pragma once

// A song with one track ("Piano", channel 0, patch 5, volume 100) and one
// stave, a fake context wired to it (crotchet 240), the program's string
// texts that the MIDI writer reports with, and readers of the written file:
// its chunks as bytes and each chunk's events with their absolute times.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "file/midifile.h"
#include "file/midifilewriter.h"
#include "file/midinumbers.h"
#include "file/miditrack.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/symbols/filter.h"
#include "tests/file/midi_test_bytes.h"
#include "tests/support/fake_context.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_score_object.h"

namespace qv::test {

// One event of a written chunk: its absolute time in file ticks and its
// bytes as the file spells them out, status included even where running
// status left it out (meta events as FF, type, data; system exclusive as F0
// and the data).
struct WrittenEvent {
  std::uint32_t time = 0;
  MidiBytes bytes;

  // Compares time and bytes member by member, so two event lists are equal only if order, times
  // and every byte agree.
  friend bool operator==(const WrittenEvent&, const WrittenEvent&) = default;
  // GoogleTest prints a mismatch through this operator: a note-off at 480 shows as {480: 80 3C
  // 64}, with the time in decimal and the bytes in hex.
  friend std::ostream& operator<<(std::ostream& out, const WrittenEvent& event) {
    out << "{" << event.time << ":";
    for (const std::uint8_t byte : event.bytes) {
      out << fmt::format(" {:02X}", byte);
    }
    return out << "}";
  }
};

// The defaults describe a plain note at velocity 100 that takes patch and channel from its track;
// a test overrides only what it is about.
struct NoteOptions {
  std::uint16_t velocity = 100;
  std::uint16_t patch = Note::kTrackPatch;
  // 255 lies outside the channels 0 to 15 and stands for the track's own channel; a value such as
  // 20 is instead held to 15 when written.
  std::uint8_t channel = 255;
  Accidental accidental = Accidental::None;
  // Ticks added to the written position for playback; a note at tick 0 with -10 has its play tick
  // at -10.
  int playTickOffset = 0;
  AfterTouchList afterTouch;
};

// This helper and those below start from the defaults and change one field, so a note that needs
// two special values must fill a NoteOptions itself.
inline NoteOptions WithVelocity(std::uint16_t velocity) {
  NoteOptions options;
  options.velocity = velocity;
  return options;
}
inline NoteOptions WithPatch(std::uint16_t patch) {
  NoteOptions options;
  options.patch = patch;
  return options;
}
inline NoteOptions WithChannel(std::uint8_t channel) {
  NoteOptions options;
  options.channel = channel;
  return options;
}
inline NoteOptions WithAccidental(Accidental accidental) {
  NoteOptions options;
  options.accidental = accidental;
  return options;
}
inline NoteOptions WithPlayTickOffset(int offset) {
  NoteOptions options;
  options.playTickOffset = offset;
  return options;
}
inline NoteOptions WithAfterTouch(const AfterTouchList& afterTouch) {
  NoteOptions options;
  options.afterTouch = afterTouch;
  return options;
}

// Public, so that table-driven cases can set the song up through it.
class MidiWriterFixture : public TempFolderTest {
 public:
  // Wires the context before creating the track, because AddTrack hands it on. The default track
  // enters the song first and is therefore written as chunk 1, right after the conductor track;
  // tracks that a test adds follow from chunk 2.
  MidiWriterFixture() {
    m_context.song = m_env.song;
    m_context.notifier = &m_env.notifier;
    m_context.undoManager = &m_env.undoManager;
    m_context.crotchetDuration = 240;
    // Keeps the loader that was installed before, so that the destructor can put it back.
    m_previousLoader = SetResourceStringLoader([](int id) {
      // Static, so the table is built once and the lambda needs no capture and does not depend on
      // the fixture's lifetime.
      static const std::map<int, std::string> kTexts = {{218, "Unable to create track block"},
                                                        {219, "Unable to open track block"},
                                                        {221, "Unable to create midi file"},
                                                        {437, "Error {} {} {}"},
                                                        {453, "Quillotone Solivane 5"}};
      const auto found = kTexts.find(id);
      // An id outside the table gives an empty text instead of an error.
      return found == kTexts.end() ? std::string() : found->second;
    });
    m_track = AddTrack("Piano", 0, 5, 100);
    m_stave = m_env.AddStave("Upper");
  }
  // Without this, tests that run later in the same process would still get this fixture's texts.
  ~MidiWriterFixture() override { SetResourceStringLoader(m_previousLoader); }

  // The pitch offset shifts the keys of the track's notes: 70 moves key 60 to 130, which the
  // writer then clamps. The order of calls decides the order of the track chunks.
  std::shared_ptr<Track> AddTrack(const std::string& name, int channel, int patch, int velocity,
                                  std::int16_t pitchOffset = 0, bool visible = true,
                                  const std::string& instrument = "") {
    TrackFlags flags;
    flags.isVisible = visible;
    auto track = Track::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, name, channel, patch,
                               instrument, Track::kDefaultColour, 0, velocity, flags, pitchOffset);
    m_env.song->AddToList(track);
    return track;
  }

  // A null track or stave selects the fixture's own. The pitch is a staff position, not a MIDI
  // key: with no key signature or accidental, 35 sounds as key 60 and 36 as key 62.
  std::shared_ptr<Note> AddNote(Tick tick, NotePitch pitch, Tick duration, const NoteOptions& options = {},
                                std::shared_ptr<Track> track = nullptr, std::shared_ptr<Stave> stave = nullptr) {
    // The accidental travels inside the attributes, unlike the other options, which are arguments
    // of their own.
    ObjectAttributes attributes;
    attributes.accidental = options.accidental;
    auto note = Note::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, track ? track : m_track,
                             stave ? stave : m_stave, tick, pitch, duration, options.velocity, options.patch,
                             options.channel, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                             attributes, options.afterTouch, 0, options.playTickOffset, 0, 0, Links{}, 0, false);
    m_env.song->AddToList(note);
    return note;
  }

  // Links both ends: the earlier note gets the tie on its right and the later one on its left. The
  // tie is created on the default track and stave, so pass notes that live there.
  void Tie(const std::shared_ptr<Note>& from, const std::shared_ptr<Note>& to) {
    // The qualification is needed because inside the class the plain name Tie means this method.
    auto tie = qv::Tie::Create(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track, m_stave, from,
                               to, 1, 0, 0, 0);
    m_env.song->AddToList(tie);
    from->SetTieRight(tie);
    to->SetTieLeft(tie);
  }

  // EventKind must offer kStatus and a constructor with this argument order. The event lands on
  // the default track and stave.
  template <typename EventKind>
  std::shared_ptr<EventKind> AddEvent(Tick tick, std::uint8_t channel, const EventImpl::Data& data) {
    auto event = std::make_shared<EventKind>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, m_track,
                                             m_stave, tick, channel, EventKind::kStatus, data);
    m_env.song->AddToList(event);
    return event;
  }

  void AddKeySig(const std::shared_ptr<Stave>& stave, Tick tick, KeySigType type, KeySigMode mode) {
    m_env.song->AddToList(std::make_shared<KeySig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                                   stave, tick, KeySigDetails(type, mode), 0));
  }
  void AddTempo(Tick tick, int tempo) {
    m_env.song->AddToList(
        std::make_shared<Tempo>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager, tick, tempo));
  }
  void AddTimeSig(Tick tick, int numerator, int denominator) {
    m_env.song->AddToList(std::make_shared<TimeSig>(&m_context, m_env.song, &m_env.notifier, &m_env.undoManager,
                                                    tick, numerator, denominator, false));
  }

  // The value is stored before the reload, so that the reloaded flags already reflect it.
  void SetSetting(const std::string& key, int value) {
    m_context.config->SetInt(key, value);
    m_context.ReloadControlFlags();
  }

  std::filesystem::path Target() const { return m_temp / "song.mid"; }

  // Without a filter a null pointer is passed on. Repeated calls write to the same path, so read
  // the first result before saving again.
  bool Save(const Filter* filter = nullptr) {
    MidiFileWriter writer(&m_context, "Quillotone Solivane 5");
    return writer.SaveFile(*m_env.song, Target(), 0, 78, true, filter);
  }

  MidiBytes FileBytes() const { return AsBytes(TempFolder::ReadFile(Target())); }

  // The data of every chunk after the header chunk.
  std::vector<MidiBytes> Chunks() const {
    const MidiBytes bytes = FileBytes();
    std::vector<MidiBytes> chunks;
    // The header chunk takes 14 bytes: a four-byte type, a four-byte length and six bytes of data.
    std::size_t at = 14;
    while (at + 8 <= bytes.size()) {
      // The big-endian length follows the four-byte type and does not count these eight leading
      // bytes.
      const std::size_t length = ReadU32BE(bytes.data() + at + 4);
      // Checked before the copy, since the iterators below would otherwise point past the end of
      // the vector.
      if (at + 8 + length > bytes.size()) {
        ADD_FAILURE() << "chunk at " << at << " runs past the end";
        break;
      }
      chunks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
      at += 8 + length;
    }
    return chunks;
  }

  // The events of a chunk (0 is the conductor track), the end of track left
  // out.
  std::vector<WrittenEvent> Events(std::uint16_t chunk) const {
    MidiFile file;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(file.Open(Target()), 1);
    MidiTrack track;
    EXPECT_EQ(track.Open(file, chunk), 1);
    std::vector<WrittenEvent> events;
    std::uint32_t time = 0;
    while (true) {
      std::uint8_t kind = 0;
      std::uint8_t status = 0;
      std::uint32_t delta = 0;
      const std::uint8_t* data = nullptr;
      std::uint32_t length = 0;
      const bool end = track.ReadEvent(kind, delta, status, data, length) == 1;
      // Added before any event is skipped, so that the delta of an event left out still counts
      // towards the later ones.
      time += delta;
      if (kind == MidiTrack::kMeta && status == 0x2F) {
        break;
      }
      if (kind != 0) {
        WrittenEvent event{time, {}};
        if (kind == MidiTrack::kMeta) {
          event.bytes = {0xFF, status};
        } else {
          event.bytes = {status};
        }
        // The bytes are copied, so the result no longer depends on the track, which ends with this
        // call.
        event.bytes.insert(event.bytes.end(), data, data + length);
        events.push_back(event);
      }
      // Tested only after the event has been stored, so that one delivered together with the end
      // signal is kept.
      if (end) {
        break;
      }
    }
    return events;
  }

  // The channel messages of a chunk.
  std::vector<WrittenEvent> ChannelMessages(std::uint16_t chunk) const {
    std::vector<WrittenEvent> messages;
    for (const WrittenEvent& event : Events(chunk)) {
      // Indexing is fine here because Events puts at least the status byte into each event.
      if (event.bytes[0] != 0xFF && event.bytes[0] != 0xF0 && event.bytes[0] != 0xF7) {
        messages.push_back(event);
      }
    }
    return messages;
  }

  // The note-ons, note-offs and key pressures of a chunk.
  std::vector<WrittenEvent> NoteMessages(std::uint16_t chunk) const {
    std::vector<WrittenEvent> messages;
    for (const WrittenEvent& event : ChannelMessages(chunk)) {
      // Drops the channel in the low four bits, so 0x93 counts as the note-on 0x90.
      const int kind = event.bytes[0] & 0xF0;
      if (kind == 0x80 || kind == 0x90 || kind == 0xA0) {
        messages.push_back(event);
      }
    }
    return messages;
  }

  // Flags that are not listed stay clear. Control changes are all on or all off.
  static Filter MakeFilter(std::initializer_list<std::size_t> flags, bool allControlChanges = true) {
    Filter::Flags bits;
    for (const std::size_t flag : flags) {
      bits.set(flag);
    }
    Filter::ControlChanges controls;
    if (allControlChanges) {
      controls.set();
    }
    return Filter(bits, controls);
  }

  // Must stay declared before m_context, which holds pointers into it: members are destroyed in
  // reverse order, so the context goes first.
  TestSongEnvironment m_env;
  FakeContext m_context;
  ResourceStringLoader m_previousLoader;
  std::shared_ptr<Track> m_track;
  std::shared_ptr<Stave> m_stave;
};

}  // namespace qv::test
