#pragma once

// Exports a song as a standard MIDI file of format 1: a conductor track
// (copyright, title, the first stave's key signatures, time signatures and
// tempos) and one track chunk for every visible track (names, program,
// volume, then the notes, note-offs, after-touch, control changes, channel
// pressure, pitch wheel, lyrics and system-exclusive messages in time order).
//
// The file is written as the target's name with ".tmp" appended and moved
// over the target only after every byte was written, so a failed save leaves
// an existing file as it was.
//
// Song ticks become file ticks through two values fixed at the start of every
// save and shared by every writer of the process (so two saves must never
// overlap): the division, the context's crotchet duration, and the beat
// factor, song ticks per file tick, which is 1 for every crotchet duration
// from 1 to 32,767. A larger crotchet duration is written with a division
// scaled down below 32,768 (a division with its top bit set would read as a
// SMPTE time code) and the beat factor that maps it back.
//
// Decisions at the edges:
// - a song without staves writes no key signatures;
// - a tempo of 0 or below writes nothing; one so slow that its microseconds
//   per crotchet need more than three bytes is written as the slowest tempo
//   that fits (0xFFFFFF);
// - a message that would go back in time (possible in the conductor track and
//   for notes that start before tick 0) is written with delta 0, and the
//   chunk's last time stays where it was, so later deltas do not drift;
// - every data byte of a channel message keeps its low seven bits, so a patch,
//   volume, controller or pressure above 127 can never pass for a status byte;
//   channels keep their low four bits (notes: above 15 becomes 15);
// - a note without a stave takes the key of the song's first stave;
// - a stave position outside 0 to 255 does not carry accidentals through the
//   bar;
// - an after-touch message addresses the key of its note's note-on;
// - a note at the end of a tie whose chain was broken (another position, a
//   gap beyond the tie tolerance) sounds by itself rather than not at all.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "file/io/file_io.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class BarLookup;
class EventImpl;
class IStave;
class ITrack;
class Filter;
class IMusicObjectBase;
class IPersistable;
class IQVContext;
class ISong;
class KeySig;
class MidiFile;
class MidiTrack;
class MidiFileWriter;
class Note;
class PendingEndNote;
class Stave;
class Track;

// The state of the chunk being written, handed to every writing step.
struct MidiWriteState {
  IQVContext* context = nullptr;
  MidiFileWriter* writer = nullptr;
  MidiFile* file = nullptr;
  // The chunk being written; null between chunks.
  MidiTrack* track = nullptr;
  // The song time of the last timed message of this chunk.
  Tick lastTime = 0;
  // The target's path (not the temporary one), for messages.
  std::filesystem::path path;
  // Null: everything is written.
  const Filter* filter = nullptr;
  // By due time, then key; equal ones in the order they were made. Ordered
  // as they come in, so a chunk with many notes sounding at once is not
  // sorted again before every object.
  std::multimap<std::pair<Tick, std::int32_t>, std::shared_ptr<PendingEndNote>> pendingEvents;
  // Empty for the conductor track.
  std::shared_ptr<Track> currentTrack;
  // By channel: the patch of the last program change written for a note;
  // -1 at the start of every chunk. A chunk may carry several channels, and
  // each needs its own program change.
  std::array<std::int32_t, 16> currentPatch{};
};

class MidiFileWriter final : public io::IFileWriter {
 public:
  // Bar and accidental of the last accidental written at a stave position.
  struct AccidentalMemoryEntry {
    std::int32_t bar = -1;
    std::int32_t accidental = 1;
    // The tick of the note that wrote it: it carries to later notes of the
    // bar only, not to the other notes of its chord.
    Tick tick = 0;
    // What was in force before that tick, for the other notes of its chord.
    std::int32_t barBefore = -1;
    std::int32_t accidentalBefore = 1;
  };
  static constexpr std::size_t kAccidentalMemorySize = 256;
  // The time of the last call of WriteNoteEnds in a chunk: later than every
  // pending message.
  static constexpr Tick kEndOfChunkTime = 2147483647;

  // The context is not owned and never null; the title is kept but not used.
  MidiFileWriter(IQVContext* context, const std::string& title);
  ~MidiFileWriter();

  // Writes the song to path. Only the song, the path and the filter count: the
  // whole song is written from tick 0. True when the target holds the new
  // file; false after reporting the failure through Error, and then the
  // target is as it was.
  bool SaveFile(ISong& song, const std::filesystem::path& path, Tick origin, std::int32_t revision, bool wholeSong,
                const Filter* filter) override;

  // Logs "Error {} {} {}" (string 437) with "saving" ("loading" when saving
  // is false), the path and the message at error level, and shows it when
  // the setting "Debug.ShowError" is on. The button that closed the message
  // dialog, or 0 when nothing was shown.
  std::int32_t Error(bool saving, const std::filesystem::path& path, const std::string& message);

  // The writing steps of one save, each for the chunk in state.
  // Key signatures of the first stave (null: none), time signatures and
  // tempos, merged by tick; at equal ticks the key signature comes first.
  void WriteMidiTimeTrack(const Stave* firstStave, MidiWriteState& state);
  void WriteMidiKeySig(const KeySig& keySig, MidiWriteState& state);
  // A time signature or a tempo; any other object writes nothing.
  void WriteMidiTimeSigOrTempo(const IPersistable& object, MidiWriteState& state);
  // One whole chunk; nothing for a hidden track.
  void WriteMidiTrack(const std::shared_ptr<Track>& track, MidiWriteState& state);
  // A control change, channel pressure or pitch wheel event.
  void WriteMidiEvent(const EventImpl& event, MidiWriteState& state);
  // A lyric.
  void WriteMidiText(const IPersistable& object, MidiWriteState& state);
  void WriteSysEx(const EventImpl& event, MidiWriteState& state);
  // A note's program change and note-on now, its note-off and after-touch
  // later (pending); tied continuations write nothing.
  void WriteMidiNote(const Note& note, MidiWriteState& state);
  // Writes, in time and then key order, every pending message due at or
  // before the time (raised to 0), and forgets them.
  void WriteNoteEnds(Tick time, MidiWriteState& state);

  const std::array<AccidentalMemoryEntry, kAccidentalMemorySize>& GetAccidentalMemory() const {
    return m_accidentals;
  }

 private:
  // No filter, or track content (flag 0 or 2), stave content (flag 1 or 3)
  // and the flag.
  static bool AllowsTrackAndStave(const Filter* filter, std::size_t flag);
  // The delta time of a message at songTime after one at lastTime, in file
  // ticks; 0 when songTime is earlier.
  static std::uint32_t DeltaTime(Tick lastTime, Tick songTime);
  // Writes a channel message at songTime and makes it the chunk's last time.
  static void WriteTimedChannelMessage(MidiWriteState& state, Tick songTime, const std::uint8_t* bytes,
                                       std::uint16_t count);
  static void WriteTimedMetaEvent(MidiWriteState& state, Tick songTime, std::uint8_t type, const std::string& data);
  void ResetAccidentalMemory();
  // The object's play tick raised to 0.
  static Tick SongTimeOf(const IMusicObjectBase& object);

  // The note list's objects of the track, in list order, gathered once per
  // save (one pass for all tracks instead of one per track).
  using TrackObjects = std::vector<std::pair<const IMusicObjectBase*, const IPersistable*>>;
  const TrackObjects& ObjectsOf(const ITrack* track);
  // The key signature in force on the stave at the tick; null for none.
  const KeySig* KeySigAt(const IStave* stave, Tick tick);
  std::int32_t BarAt(Tick tick);
  // The accidental a note sounds with: its own, else what an earlier note of
  // the bar at its position left; a note's own accidental is remembered for
  // the rest of the bar.
  std::int32_t AccidentalInBar(const Note& note, std::int32_t ownAccidental);
  // The note's play duration with those of the notes tied on from it at the
  // same position (each within the tie tolerance of the one before), which
  // are marked written.
  std::int64_t TiedPlayLength(const Note& note);
  // Forgets the indexes of the last save.
  void ClearIndexes();

  IQVContext* m_context;
  std::string m_title;
  std::unordered_map<const ITrack*, TrackObjects> m_trackObjects;
  bool m_trackObjectsBuilt = false;
  // The key signatures of every stave in list (tick) order.
  std::unordered_map<const IStave*, std::vector<const KeySig*>> m_staveKeys;
  bool m_staveKeysBuilt = false;
  std::unique_ptr<BarLookup> m_bars;
  std::array<AccidentalMemoryEntry, kAccidentalMemorySize> m_accidentals{};
  std::unordered_set<std::uint64_t> m_consumedNotes;
  ISong* m_song = nullptr;
};

}  // namespace qv
