#pragma once

// Turns the song objects of a play range into timed MIDI messages in play
// order. The player makes one factory per start: it asks once for the
// messages every playing track gets at time 0, then for the messages of all
// objects of the range, which it hands over one at a time. Tempo marks act
// through the time converter; the factory sends nothing and keeps no
// reference to the records it returns.
//
// Play order: by time; at one time note-offs first, then every other
// message, then note-ons (so a program or volume change precedes the note it
// is for, and a note ending where the next starts is released first).
// Records equal in time and rank keep no defined order. A note's note-off
// comes at least a millisecond after its note-on, however short the note.
//
// The records' bytes are exact (see midi_event_record.h): a first byte below
// 0xF0 is a short message of data.size() bytes (2 or 3), 0xF0 a system-
// exclusive message sent whole.
//
// A range whose end lies before its start gives no message at all.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvcleancore/midi/bar_accidentals.h"
#include "qvcleancore/midi/midi_event_record.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/barbeat.h"

namespace qv {

class EventImpl;
class Filter;
class IMusicObjectBase;
class IQVCoreContext;
class ISong;
class IStave;
class ITrack;
class Note;
class Stave;
class TimeBeatConverter;
class Track;
class ControlFlags;

class EventProxyFactory {
 public:
  // Gives the object after `previous` (empty at first), or empty to end.
  using NextObject =
      std::function<std::shared_ptr<IMusicObjectBase>(const std::shared_ptr<IMusicObjectBase>& previous)>;

  // An end tick of 0 means the range is unbounded.
  EventProxyFactory(IQVCoreContext* context, std::shared_ptr<ISong> song, std::int32_t numberOfStaves, Tick startTick,
                    Tick endTick);

  // The program and volume every playing track starts with, at time 0; each
  // playing track's velocity to play is set to its velocity. A null filter
  // lets both through.
  std::vector<MidiEventRecord> MakeInitialTrackEvents(const Filter* filter);

  // Empties `out`, fills it with the messages of every object `next` yields
  // and sorts it into play order. `timeOffset` is added to every converted
  // time, and a time below 1 becomes 0. The converter is only asked forwards
  // (ticks in rising order), so a song's tempo marks are walked once.
  std::vector<MidiEventRecord>& WriteBlock(std::vector<MidiEventRecord>& out, TimeBeatConverter& converter,
                                           std::int32_t timeOffset, const NextObject& next);

  // The messages of one object, by its object type, unsorted.
  std::vector<MidiEventRecord> MakeObjectEvents(TimeBeatConverter& converter, std::int32_t timeOffset,
                                                const std::shared_ptr<IMusicObjectBase>& object);

  // Whether record a goes out before record b.
  static bool PlaysBefore(const MidiEventRecord& a, const MidiEventRecord& b);

 private:
  // The messages of the object appended to `out` with their ticks in place
  // of their times.
  void AppendObjectEvents(std::vector<MidiEventRecord>& out, const std::shared_ptr<IMusicObjectBase>& object);
  void AppendEventMessages(std::vector<MidiEventRecord>& out, const EventImpl& event);
  void AppendSysEx(std::vector<MidiEventRecord>& out, const EventImpl& event);
  void AppendNoteMessages(std::vector<MidiEventRecord>& out, const Note& note);
  // The key number of a note on a track, carrying accidentals through the bar.
  int KeyNumberOnTrack(const Note& note, const KeySigDetails& key, int pitchOffset, int staveNumber);
  // The sounding length of the note with the notes tied to it, which count
  // as merged from now on.
  std::int64_t MergeTieChain(const Note& note);
  int BarOfTick(Tick tick);
  // The key signature of the stave at or before the tick (of several at one
  // tick, the last in list order); null when there is none.
  const KeySigDetails* KeySigInForce(const IStave* stave, Tick tick);
  // Turns the ticks in the records' time fields into play times; a note-off
  // comes at least a millisecond after its note-on.
  void TimeRecords(std::vector<MidiEventRecord>& records, TimeBeatConverter& converter, std::int32_t timeOffset);
  // The channel of a message whose own channel may stand for its track's;
  // `track` is the object's track as the song's own class, or null.
  std::uint8_t ChannelOf(std::int32_t ownChannel, const Track* track) const;
  // The song's own class of the object's track, or null.
  const Track* OwnTrack(const ITrack* track);
  const Stave* OwnStave(const IStave* stave);
  bool IsEmptyRange() const { return m_endTick < m_startTick; }
  // The visible tracks that have no playable object, in no order.
  std::vector<const ITrack*> TracksWithoutPlayable() const;

  IQVCoreContext* m_context;
  std::shared_ptr<ISong> m_song;
  Tick m_startTick;
  Tick m_endTick;
  // The program and the volume last requested on each channel.
  std::array<std::int32_t, 16> m_lastProgram{};
  std::array<std::int32_t, 16> m_lastVolume{};
  // The key in force for the note being handled, by stave number.
  std::vector<KeySigDetails> m_keyPerStave;
  // The play filter the message builders would follow; nothing sets it, so
  // every kind of message is made.
  const Filter* m_filter = nullptr;
  BarAccidentals m_accidentals;
  // The ids of the notes already sounded, alone or as part of a tie chain:
  // open addressing in a table of twice the entries or more, 0 marking a
  // free slot (the id 0 is kept apart), since a start files every note.
  class IdSet {
   public:
    bool Contains(std::uint64_t id) const;
    void Insert(std::uint64_t id);

   private:
    std::size_t SlotOf(std::uint64_t id) const;
    std::vector<std::uint64_t> m_slots;
    std::size_t m_count = 0;
    bool m_hasZero = false;
  };
  IdSet m_mergedNotes;
  // The context's flags, read once per build.
  const ControlFlags* m_flags = nullptr;
  // Built on first use: most notes never need their bar.
  std::optional<BarLookup> m_bars;
  // Each stave's key signatures as (tick, key) in list order, read on first use.
  std::optional<std::unordered_map<const IStave*, std::vector<std::pair<Tick, KeySigDetails>>>> m_keySigsByStave;
  // Scratch of one build: the positions of each note's note-on and note-off,
  // and the records' positions in the order of their ticks (with the tick
  // in the high bits).
  std::vector<std::pair<std::size_t, std::size_t>> m_notePairs;
  std::vector<std::uint64_t> m_tickOrder;
  std::vector<std::uint64_t> m_sortScratch;
};

}  // namespace qv
