#pragma once

// Turns MIDI note-on, note-off and polyphonic after-touch messages into
// notes. A note-on opens a pending note; the note-off that pairs with it
// finishes it and the builder hands the Note back; after-touch that arrives
// while a note is pending becomes one of its samples. The builder never adds
// a note to the song: its caller does that, on the user-interface thread.
//
// Users: the standard MIDI file reader (one builder per track), real-time
// recording and step recording (one per recording). The callers turn times
// into ticks and spell pitches before they call.
//
// Threads: a builder takes no lock and is used by one thread at a time. In
// normal mode it reads only its own state, the caller's track and stave
// vectors, the context's notifier, undo manager and settings snapshot, and
// the pitch limits, so the recorder may call it on its MIDI input thread.
// Step mode also reads the song's current track, the editor's current stave
// and step position and the current tool: call it on the user-interface
// thread.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "qvcleancore/notes/aftertouch.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class IQVContext;
class ISong;
class IStave;
class Note;
class Track;

using NoteBuilderTracks = std::vector<std::shared_ptr<Track>>;
using NoteBuilderStaves = std::vector<std::shared_ptr<IStave>>;

enum class NoteBuildStatus : std::int32_t {
  Done = 0,             // a note was started, or finished and returned
  NoMatchingStart = 1,  // no pending note matched a note-off
  PitchOutOfRange = 2,  // the pitch lies outside the pitch limits
};

struct NoteBuildResult {
  NoteBuildStatus status = NoteBuildStatus::Done;
  // Set only when a note was finished.
  std::shared_ptr<Note> note;
};

class INoteBuilder {
 public:
  static constexpr std::uint8_t kNoteOff = 0x80;
  static constexpr std::uint8_t kNoteOn = 0x90;

  virtual ~INoteBuilder() = default;

  // The number of pending notes (started and not yet ended).
  virtual std::uint64_t GetOpenNoteCount() const = 0;

  // One note message. status is the status byte with the channel bits clear
  // (0x80 note-off; anything else is taken as a note-on, and a note-on with
  // velocity 0 ends a note). index selects the track and stave in the
  // caller's vectors. noteCounter (may be null) is raised by 1 for each note
  // finished. allowDoubleDots is not used. stepMode 1: step recording;
  // recording 1: the caller is the recorder (0: the file reader).
  //
  // A pitch outside the limits gives PitchOutOfRange and changes nothing. A
  // note-off (or velocity-0 note-on) without a matching pending note gives
  // NoMatchingStart and changes nothing (logged "start note not found for
  // end note" at debug level: a file of doubled note-offs has thousands, and
  // its reader reports them in one line).
  virtual NoteBuildResult AddNote(Tick tick, int key, NotePitch pitch, std::uint16_t velocity, std::uint16_t patch,
                                  std::uint8_t channel, std::uint8_t status, int index, int accidental,
                                  std::uint64_t* noteCounter, bool allowDoubleDots, int stepMode, int recording) = 0;

  // One polyphonic key-pressure message: the earliest pending note of that
  // key and channel takes the sample (tick - its start tick, pressure).
  // Nothing happens for a pitch outside the limits or without such a note.
  // Always true. The context is not used.
  virtual bool AddAfterTouch(IQVContext* context, Tick tick, int key, NotePitch pitch, std::uint8_t channel,
                             std::uint8_t pressure) = 0;
};

class NoteBuilder final : public INoteBuilder {
 public:
  // A started note whose note-off has not arrived.
  struct PendingNote {
    Tick startTick = 0;
    NotePitch pitch = 0;
    std::int32_t key = 0;
    std::uint32_t velocity = 0;
    // 0xFFFF when it equals the patch of the note-on's track.
    std::uint32_t patch = 0;
    std::uint32_t channel = 0;
    std::int32_t accidental = 0;
    AfterTouchList afterTouch;
  };

  // The two vectors belong to the caller and must outlive the builder; their
  // elements are read at each call, so the caller may fill or replace them
  // in between. An index outside either vector, or an empty element, stands
  // for no track (no stave): such an index is logged as an error and the
  // note gets no track (stave) and plays its own channel rules as for a
  // track on channel 0.
  NoteBuilder(IQVContext* context, std::shared_ptr<ISong> song, const NoteBuilderTracks* tracks,
              const NoteBuilderStaves* staves);
  ~NoteBuilder() override;

  std::uint64_t GetOpenNoteCount() const override;
  NoteBuildResult AddNote(Tick tick, int key, NotePitch pitch, std::uint16_t velocity, std::uint16_t patch,
                          std::uint8_t channel, std::uint8_t status, int index, int accidental,
                          std::uint64_t* noteCounter, bool allowDoubleDots, int stepMode, int recording) override;
  bool AddAfterTouch(IQVContext* context, Tick tick, int key, NotePitch pitch, std::uint8_t channel,
                     std::uint8_t pressure) override;

  // The note-on half of AddNote: appends a pending note. No limit and no
  // check for a note already pending on the same key and channel. Pending
  // notes are indexed by key and channel, so pairing costs O(log n) however
  // many are open.
  void AddNoteStart(Tick tick, int key, NotePitch pitch, std::uint16_t velocity, std::uint16_t patch,
                    std::uint8_t channel, std::uint8_t status, int index, int accidental, std::uint64_t* noteCounter,
                    bool allowDoubleDots, int stepMode, int recording);
  // The note-off half: pairs the message with the earliest pending note of
  // the same key, channel and velocity, else the earliest of the same key
  // and channel, and makes the note. A note-off at the start tick makes a
  // note of length 0 (logged "adding zero length note" at debug level).
  //
  // The note's channel: 255 (the track's) when the preset channel or a
  // recording asks for the track's (see the table of the tests); a recorded
  // note on a track of channel 0 takes the track's too. A note read from a
  // file keeps its message's channel, since the track's channel is only the
  // first one its chunk used.
  NoteBuildResult AddNoteEnd(Tick tick, int key, NotePitch pitch, std::uint16_t velocity, std::uint16_t patch,
                             std::uint8_t channel, std::uint8_t status, int index, int accidental,
                             std::uint64_t* noteCounter, bool allowDoubleDots, int stepMode, int recording);

 private:
  // Arrival number of a pending note: the earlier, the smaller.
  using Sequence = std::uint64_t;
  // (key, channel's low four bits, velocity, arrival) and (key, channel,
  // arrival) of every pending note.
  using ByVelocity = std::tuple<int, std::uint32_t, std::uint32_t, Sequence>;
  using ByKey = std::tuple<int, std::uint32_t, Sequence>;

  std::shared_ptr<Track> TrackAt(int index) const;
  std::shared_ptr<IStave> StaveAt(int index) const;
  // The earliest pending note of the key and channel (and velocity when
  // given); m_pendingNotes.end() when there is none.
  std::map<Sequence, PendingNote>::iterator FindPending(int key, std::uint32_t channel,
                                                        const std::uint32_t* velocity);
  void ErasePending(std::map<Sequence, PendingNote>::iterator pending);

  IQVContext* m_context;
  std::shared_ptr<ISong> m_song;
  const NoteBuilderTracks* m_tracks;
  const NoteBuilderStaves* m_staves;
  std::map<Sequence, PendingNote> m_pendingNotes;
  std::set<ByVelocity> m_byVelocity;
  std::set<ByKey> m_byKey;
  Sequence m_nextSequence = 0;
};

// A NoteBuilder; the caller owns it.
std::unique_ptr<INoteBuilder> CreateNoteBuilder(IQVContext* context, std::shared_ptr<ISong> song,
                                                const NoteBuilderTracks* tracks, const NoteBuilderStaves* staves);

}  // namespace qv
