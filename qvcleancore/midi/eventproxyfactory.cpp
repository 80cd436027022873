#include "qvcleancore/midi/eventproxyfactory.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "common/log.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midieventimpl.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/fetch_object.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/objectcounts.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"

namespace qv {

namespace {

constexpr std::uint8_t kNoteOffStatus = 0x80;
constexpr std::uint8_t kNoteOnStatus = 0x90;
constexpr std::uint8_t kKeyPressureStatus = 0xA0;
constexpr std::uint8_t kControlChangeStatus = 0xB0;
constexpr std::uint8_t kProgramChangeStatus = 0xC0;
constexpr std::uint8_t kChannelPressureStatus = 0xD0;
constexpr std::uint8_t kPitchWheelStatus = 0xE0;
constexpr std::uint8_t kSysExStatus = 0xF0;
constexpr std::uint8_t kVolumeController = 7;
constexpr std::int32_t kSingleChannelOff = -1;

// A tick the converter answers for: from 0 to the tick before the end of the
// song (beyond it the converter answers 0, which would sound a note's end
// before its start).
Tick PlayableTick(std::int64_t tick) {
  return static_cast<Tick>(std::clamp<std::int64_t>(tick, 0, TimeBeatConverter::kEndTick - 1));
}

std::uint8_t DataByte(std::int64_t value) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 127)); }

// A data byte as a short message can carry it: seven bits (a set top bit
// would read as a status byte).
std::uint8_t SevenBits(std::uint8_t value) { return static_cast<std::uint8_t>(value & 0x7F); }

std::int32_t FactoryTimeOf(TimeBeatConverter& converter, std::int32_t timeOffset, Tick tick) {
  const std::int64_t time = std::int64_t{converter.GetTime(tick, false)} + timeOffset;
  return time < 1 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(time, std::numeric_limits<Tick>::max()));
}

// 0 note-off, 1 anything else, 2 note-on.
int PlayRank(const MidiEventRecord& record) {
  if (record.data.empty()) {
    return 1;
  }
  const std::uint8_t first = record.data.front();
  const std::uint8_t kind = first >= kSysExStatus ? first : static_cast<std::uint8_t>(first & 0xF0);
  return kind == kNoteOffStatus ? 0 : kind == kNoteOnStatus ? 2 : 1;
}

bool AllowsTrackAndStaveKind(const Filter* filter, std::size_t flag) {
  return filter == nullptr || (filter->Has(flag) && filter->AllowsTrackContent() && filter->AllowsStaveContent());
}

// The object as the final class `To`, or null: for a final class, comparing
// the type answers as a checked cast would, at a fraction of its cost, which
// a start pays for every note.
template <class To, class From>
const To* ExactCast(const From* object) {
  static_assert(std::is_final_v<To>);
  return object != nullptr && typeid(*object) == typeid(To) ? static_cast<const To*>(object) : nullptr;
}

// The object as an EventImpl, or null; the answer is kept per class (the
// event classes are few), as AsMusicObject keeps its own.
const EventImpl* AsEvent(const IMusicObjectBase* object) {
  const MusicObjectBase* music = AsMusicObject(static_cast<const ISelectable*>(object));
  if (music == nullptr) {
    return object != nullptr ? dynamic_cast<const EventImpl*>(object) : nullptr;
  }
  thread_local music_object_cast_detail::KnownClasses classes{};
  using music_object_cast_detail::Kind;
  const std::type_info* type = &typeid(*music);
  if (const Kind* known = classes.Find(type)) {
    return *known == Kind::Static ? static_cast<const EventImpl*>(music)
           : *known == Kind::None ? nullptr
                                  : dynamic_cast<const EventImpl*>(music);
  }
  const auto* event = dynamic_cast<const EventImpl*>(music);
  classes.Add(type, event == nullptr                               ? Kind::None
                    : event == static_cast<const EventImpl*>(music) ? Kind::Static
                                                                    : Kind::Dynamic);
  return event;
}

long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// A record's position and its sort key packed into one number: the key in
// the high bits, the position in the low ones, so that equal keys keep the
// records' order.
constexpr int kPositionBits = 30;
constexpr std::size_t kMostPackedRecords = std::size_t{1} << kPositionBits;

std::uint64_t PackKey(std::uint64_t key, std::size_t position) {
  return (key << kPositionBits) | static_cast<std::uint64_t>(position);
}

std::size_t PositionOf(std::uint64_t packed) {
  return static_cast<std::size_t>(packed & (kMostPackedRecords - 1));
}

// Sorts keys packed as PackKey(tick, position), made in rising position, by
// value: a stable radix sort on the tick bits, eleven at a time, skipping
// the digits every key shares (a song's ticks need two or three passes).
void SortPackedByTick(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch) {
  constexpr int kDigitBits = 11;
  constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
  if (keys.size() < 2) {
    return;
  }
  scratch.resize(keys.size());
  for (int shift = kPositionBits; shift < 64; shift += kDigitBits) {
    std::array<std::size_t, kDigitMask + 1> starts{};
    for (const std::uint64_t key : keys) {
      ++starts[(key >> shift) & kDigitMask];
    }
    if (starts[(keys.front() >> shift) & kDigitMask] == keys.size()) {
      continue;  // every key has this digit alike
    }
    std::size_t total = 0;
    for (std::size_t& start : starts) {
      total += std::exchange(start, total);
    }
    for (const std::uint64_t key : keys) {
      scratch[starts[(key >> shift) & kDigitMask]++] = key;
    }
    keys.swap(scratch);
  }
}

// Sorts by a key made once per record (time, then rank, then the record's
// position), so that comparing never reaches into a record's bytes and the
// records move only once. `keys` holds the records' positions in the order
// of their ticks, in which their times rise too: the keys made from it, in
// its place, are nearly sorted already.
void SortIntoPlayOrder(std::vector<MidiEventRecord>& records, std::vector<std::uint64_t>& keys) {
  for (std::uint64_t& key : keys) {
    const std::size_t position = PositionOf(key);
    const MidiEventRecord& record = records[position];
    // Times are 0 or more (see FactoryTimeOf): with the rank, 33 bits.
    key = PackKey(static_cast<std::uint64_t>(record.time) * 4 + PlayRank(record), position);
  }
  // Times rise with ticks, so mostly only the runs of one time need their
  // ranks put in order; the whole is sorted only when a time falls (a short
  // note's note-off moved a millisecond on).
  for (auto run = keys.begin(); run != keys.end();) {
    const std::uint64_t time = *run >> (kPositionBits + 2);
    const auto runEnd = std::find_if(run, keys.end(), [time](std::uint64_t key) {
      return key >> (kPositionBits + 2) != time;
    });
    std::sort(run, runEnd);
    run = runEnd;
  }
  if (!std::is_sorted(keys.begin(), keys.end())) {
    std::sort(keys.begin(), keys.end());
  }
  // The records go into that order where they are, one cycle of the
  // permutation at a time: a second block of them would be fresh memory,
  // paid for page by page. The top bit of a key, above the 33 bits of time
  // and rank, marks its place as filled.
  constexpr std::uint64_t kPlaced = std::uint64_t{1} << 63;
  for (std::size_t first = 0; first < keys.size(); ++first) {
    if ((keys[first] & kPlaced) != 0) {
      continue;
    }
    MidiEventRecord held = std::move(records[first]);
    std::size_t place = first;
    while (true) {
      keys[place] |= kPlaced;
      const std::size_t from = PositionOf(keys[place]);
      if (from == first) {
        records[place] = std::move(held);
        break;
      }
      records[place] = std::move(records[from]);
      place = from;
    }
  }
}

}  // namespace

EventProxyFactory::EventProxyFactory(IQVCoreContext* context, std::shared_ptr<ISong> song, std::int32_t numberOfStaves,
                                     Tick startTick, Tick endTick)
    : m_context(context),
      m_song(std::move(song)),
      m_startTick(startTick),
      m_endTick(endTick == 0 ? TimeBeatConverter::kEndTick : endTick),
      m_keyPerStave(static_cast<std::size_t>(std::max(numberOfStaves, 0))) {}

bool EventProxyFactory::PlaysBefore(const MidiEventRecord& a, const MidiEventRecord& b) {
  if (a.time != b.time) {
    return a.time < b.time;
  }
  return PlayRank(a) < PlayRank(b);
}

std::uint8_t EventProxyFactory::ChannelOf(std::int32_t ownChannel, const Track* track) const {
  const std::int32_t single = m_flags->channel;
  std::int32_t channel = single != kSingleChannelOff ? single : ownChannel;
  if (channel == BaseNoteImpl::kTrackChannel) {
    channel = track != nullptr ? track->GetChannel() : 0;
  }
  return static_cast<std::uint8_t>(channel & 0x0F);
}

const Track* EventProxyFactory::OwnTrack(const ITrack* track) { return ExactCast<Track>(track); }

const Stave* EventProxyFactory::OwnStave(const IStave* stave) { return ExactCast<Stave>(stave); }

bool EventProxyFactory::IdSet::Contains(std::uint64_t id) const {
  if (id == 0) {
    return m_hasZero;
  }
  return !m_slots.empty() && m_slots[SlotOf(id)] == id;
}

void EventProxyFactory::IdSet::Insert(std::uint64_t id) {
  if (id == 0) {
    m_hasZero = true;
    return;
  }
  if (2 * (m_count + 1) > m_slots.size()) {
    std::vector<std::uint64_t> old(std::max<std::size_t>(1024, 2 * m_slots.size()), 0);
    old.swap(m_slots);
    m_count = 0;
    for (const std::uint64_t kept : old) {
      if (kept != 0) {
        Insert(kept);
      }
    }
  }
  std::uint64_t& slot = m_slots[SlotOf(id)];
  if (slot == 0) {
    slot = id;
    ++m_count;
  }
}

std::size_t EventProxyFactory::IdSet::SlotOf(std::uint64_t id) const {
  // The table's size is a power of two; ids are mixed so that runs of them
  // spread. The slot is the id's own or the free one where it would go.
  const std::size_t mask = m_slots.size() - 1;
  std::size_t slot = static_cast<std::size_t>((id * 0x9E3779B97F4A7C15ULL) >> 17) & mask;
  while (m_slots[slot] != 0 && m_slots[slot] != id) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

std::vector<MidiEventRecord> EventProxyFactory::MakeInitialTrackEvents(const Filter* filter) {
  std::vector<MidiEventRecord> records;
  if (IsEmptyRange() || m_song == nullptr) {
    return records;
  }
  const bool playEmpty = m_context->GetControlFlags().playEmptyTracks;
  const bool sendProgram = AllowsTrackAndStaveKind(filter, kFilterPatch);
  const bool sendVolume = filter == nullptr || filter->GetControlChanges().test(kVolumeController);
  const std::vector<const ITrack*> silent = playEmpty ? std::vector<const ITrack*>{} : TracksWithoutPlayable();
  for (const std::shared_ptr<Track>& track : m_song->GetTracks()) {
    if (track == nullptr || !track->IsVisible() ||
        std::find(silent.begin(), silent.end(), track.get()) != silent.end()) {
      continue;
    }
    const auto channel = static_cast<std::uint8_t>(track->GetChannel());
    if (sendProgram) {
      records.push_back(MakeProgramChangeEvent(0, 0, kProgramChangeStatus, channel, 0));
    }
    if (sendVolume) {
      records.push_back(MakeControlChangeEvent(0, 0, kControlChangeStatus, channel, kVolumeController,
                                               DataByte(track->GetVelocity())));
    }
    track->SetVelocityToPlay(track->GetVelocity());
  }
  return records;
}

std::vector<const ITrack*> EventProxyFactory::TracksWithoutPlayable() const {
  std::vector<const ITrack*> silent;
  for (const std::shared_ptr<Track>& track : m_song->GetTracks()) {
    if (track != nullptr && track->IsVisible()) {
      silent.push_back(track.get());
    }
  }
  // One walk of the note list for all tracks, which ends once every track
  // has been found to play: in a score every part plays within its first
  // bars, but a part that never plays (an empty stave of a score) takes the
  // walk to the end. Each object is fetched a few entries before it is
  // looked at, so that its fetch overlaps the walk of the nodes between.
  const ObjectList& notes = m_song->GetNoteList();
  constexpr int kFetchAhead = 8;
  auto ahead = notes.begin();
  for (int i = 0; i < kFetchAhead && ahead != notes.end(); ++i, ++ahead) {
    FetchObject(ahead->second.get());
  }
  for (auto entry = notes.begin(); entry != notes.end() && !silent.empty(); ++entry) {
    if (ahead != notes.end()) {
      FetchObject(ahead->second.get());
      ++ahead;
    }
    if (entry->second == nullptr || CountPlayableInEntry(*entry->second) == 0) {
      continue;
    }
    // Most entries are notes, whose class the id tells without a cast.
    const MusicObjectBase* object = entry->second->GetClassId() == Note::kClassId
                                        ? static_cast<const Note*>(entry->second.get())
                                        : AsMusicObject(entry->second.get());
    if (object != nullptr) {
      const auto found = std::find(silent.begin(), silent.end(), object->GetTrack().get());
      if (found != silent.end()) {
        *found = silent.back();
        silent.pop_back();
      }
    }
  }
  return silent;
}

std::vector<MidiEventRecord>& EventProxyFactory::WriteBlock(std::vector<MidiEventRecord>& out,
                                                            TimeBeatConverter& converter, std::int32_t timeOffset,
                                                            const NextObject& next) {
  const auto start = std::chrono::steady_clock::now();
  m_flags = &m_context->GetControlFlags();
  out.clear();
  m_notePairs.clear();
  // An empty range gives nothing: its objects are not even asked for.
  for (std::shared_ptr<IMusicObjectBase> object = IsEmptyRange() ? nullptr : next(nullptr); object != nullptr;
       object = next(object)) {
    AppendObjectEvents(out, object);
  }
  TimeRecords(out, converter, timeOffset);
  QV_LOG_INFO("get data elapsed time {}ms", MillisecondsSince(start));

  const auto sortStart = std::chrono::steady_clock::now();
  SortIntoPlayOrder(out, m_tickOrder);
  QV_LOG_INFO("sort elapsed time {}ms", MillisecondsSince(sortStart));
  return out;
}

std::vector<MidiEventRecord> EventProxyFactory::MakeObjectEvents(TimeBeatConverter& converter, std::int32_t timeOffset,
                                                                 const std::shared_ptr<IMusicObjectBase>& object) {
  std::vector<MidiEventRecord> records;
  m_flags = &m_context->GetControlFlags();
  m_notePairs.clear();
  AppendObjectEvents(records, object);
  TimeRecords(records, converter, timeOffset);
  return records;
}

void EventProxyFactory::AppendObjectEvents(std::vector<MidiEventRecord>& out,
                                           const std::shared_ptr<IMusicObjectBase>& object) {
  if (object == nullptr || m_song == nullptr || IsEmptyRange()) {
    return;
  }
  switch (object->GetObjectType()) {
    case ObjectType::Event:
    case ObjectType::ChannelPressure:
    case ObjectType::PitchWheel:
      if (const EventImpl* event = AsEvent(object.get())) {
        AppendEventMessages(out, *event);
      }
      break;
    case ObjectType::Note:
      if (const Note* note = ExactCast<Note>(object.get())) {
        AppendNoteMessages(out, *note);
      }
      break;
    case ObjectType::SysEx:
      if (const EventImpl* event = AsEvent(object.get())) {
        AppendSysEx(out, *event);
      }
      break;
    default:
      break;
  }
}

void EventProxyFactory::AppendEventMessages(std::vector<MidiEventRecord>& out, const EventImpl& event) {
  const std::shared_ptr<ITrack> track = event.GetTrack();
  const std::int32_t noTrack = track == nullptr ? 1 : 0;
  const Tick tick = PlayableTick(event.GetPlayTick());
  const std::uint8_t channel = ChannelOf(event.GetChannel(), OwnTrack(track.get()));
  const EventImpl::Data& data = event.GetData();
  // A message missing a data byte it needs cannot be sent.
  switch (event.GetStatus() & 0xF0) {
    case kControlChangeStatus:
      if (data.size() >= 2 && (m_filter == nullptr || m_filter->GetControlChanges().test(SevenBits(data[0])))) {
        out.push_back(MakeControlChangeEvent(tick, noTrack, kControlChangeStatus, channel, SevenBits(data[0]),
                                             SevenBits(data[1])));
      }
      break;
    case kChannelPressureStatus:
      if (!data.empty() && AllowsTrackAndStaveKind(m_filter, kFilterChannelPressure)) {
        out.push_back(MakeChannelPressureEvent(tick, noTrack, kChannelPressureStatus, channel, SevenBits(data[0])));
      }
      break;
    case kPitchWheelStatus:
      // Exactly the two bytes of the wheel's position (low seven bits first).
      if (data.size() >= 2 && AllowsTrackAndStaveKind(m_filter, kFilterPitchBend)) {
        out.push_back(
            MakeMidiDataEvent(tick, noTrack, kPitchWheelStatus, channel, {SevenBits(data[0]), SevenBits(data[1])}));
      }
      break;
    default:
      break;
  }
}

void EventProxyFactory::AppendSysEx(std::vector<MidiEventRecord>& out, const EventImpl& event) {
  const EventImpl::Data& data = event.GetData();
  if (data.empty() || (m_filter != nullptr && !m_filter->Has(kFilterSystemExclusive))) {
    return;
  }
  const std::int32_t noTrack = event.GetTrack() == nullptr ? 1 : 0;
  out.push_back(MakeMidiDataEvent(PlayableTick(event.GetPlayTick()), noTrack, kSysExStatus, 0, data));
}

void EventProxyFactory::AppendNoteMessages(std::vector<MidiEventRecord>& out, const Note& note) {
  const Tick playTick = note.GetPlayTick();
  if (playTick < m_startTick || playTick > m_endTick) {
    return;
  }
  const std::shared_ptr<ITrack> itrack = note.GetTrack();
  const Track* track = OwnTrack(itrack.get());
  const std::int32_t noTrack = track == nullptr ? 1 : 0;
  const std::int32_t program =
      note.GetPatch() == Note::kTrackPatch ? (track != nullptr ? track->GetPatch() : 0) : note.GetPatch();
  const Tick tick = PlayableTick(playTick);
  const std::uint8_t channel = ChannelOf(note.GetChannel(), track);
  const bool noteOn = (note.GetStatus() & 0xF0) == kNoteOnStatus;
  const ControlFlags& flags = *m_flags;

  if (flags.writeVelocityChanges && track != nullptr && track->GetVelocityToPlay() != m_lastVolume[channel]) {
    m_lastVolume[channel] = track->GetVelocityToPlay();
    out.push_back(MakeControlChangeEvent(tick, noTrack, kControlChangeStatus, channel, kVolumeController,
                                         DataByte(track->GetVelocityToPlay())));
  }
  if (noteOn && program != m_lastProgram[channel] && AllowsTrackAndStaveKind(m_filter, kFilterPatch)) {
    m_lastProgram[channel] = program;
    out.push_back(MakeProgramChangeEvent(tick, noTrack, kProgramChangeStatus, channel,
                                         static_cast<std::uint8_t>(program & 0x7F)));
  }

  KeySigDetails key;
  const Stave* stave = OwnStave(note.GetStave().get());
  if (stave != nullptr) {
    if (const KeySigDetails* inForce = KeySigInForce(stave, tick)) {
      key = *inForce;
    }
    const int staveNumber = stave->GetStaveNumber();
    if (staveNumber >= 0 && static_cast<std::size_t>(staveNumber) < m_keyPerStave.size()) {
      m_keyPerStave[static_cast<std::size_t>(staveNumber)] = key;
    }
  }

  if (!noteOn || (track != nullptr && m_mergedNotes.Contains(note.GetId())) ||
      !AllowsTrackAndStaveKind(m_filter, kFilterNoteOnOff)) {
    return;
  }
  // A note without a track is a metronome click: its step is the key number.
  const int keyNumber = track != nullptr ? KeyNumberOnTrack(note, key, track->GetPitchOffset(),
                                                            stave != nullptr ? stave->GetStaveNumber() : 0)
                                         : note.GetPitch();
  const std::uint8_t keyByte = DataByte(keyNumber);
  const std::size_t noteOnIndex = out.size();
  out.push_back(MakeNoteEvent(tick, noTrack, kNoteOnStatus, channel, keyByte, DataByte(note.GetVelocity())));
  if (AllowsTrackAndStaveKind(m_filter, kFilterAfterTouch)) {
    for (const AfterTouch& point : note.GetAfterTouch()) {
      out.push_back(MakeNoteEvent(PlayableTick(std::int64_t{playTick} + point.GetTick()), noTrack, kKeyPressureStatus,
                                  channel, keyByte, DataByte(point.GetPressure())));
    }
  }
  if (track != nullptr) {
    m_mergedNotes.Insert(note.GetId());
  }
  const std::int64_t length = MergeTieChain(note);
  m_notePairs.emplace_back(noteOnIndex, out.size());
  out.push_back(MakeNoteEvent(PlayableTick(std::int64_t{tick} + length), noTrack, kNoteOffStatus, channel, keyByte, 0));
}

void EventProxyFactory::TimeRecords(std::vector<MidiEventRecord>& records, TimeBeatConverter& converter,
                                    std::int32_t timeOffset) {
  if (records.size() >= kMostPackedRecords) {
    throw std::length_error("too many MIDI messages to play");
  }
  // The records hold ticks so far. Converting the distinct ticks in rising
  // order lets the converter walk the tempo marks once, instead of from the
  // start for every note-off that lies behind the next note-on. The records
  // come by object, so their ticks mostly rise already.
  m_tickOrder.clear();
  m_tickOrder.reserve(records.size());
  for (std::size_t position = 0; position < records.size(); ++position) {
    // Ticks are 0 or more (see PlayableTick).
    m_tickOrder.push_back(PackKey(static_cast<std::uint32_t>(records[position].time), position));
  }
  SortPackedByTick(m_tickOrder, m_sortScratch);
  bool converted = false;
  Tick lastTick = 0;
  std::int32_t lastTime = 0;
  for (const std::uint64_t packed : m_tickOrder) {
    MidiEventRecord& record = records[PositionOf(packed)];
    if (!converted || record.time != lastTick) {
      converted = true;
      lastTick = record.time;
      lastTime = FactoryTimeOf(converter, timeOffset, lastTick);
    }
    record.time = lastTime;
  }
  // A note shorter than a millisecond would otherwise end at its own start,
  // where the note-off sorts first and the note would hang.
  for (const auto& [on, off] : m_notePairs) {
    if (records[off].time <= records[on].time && records[on].time < std::numeric_limits<Tick>::max()) {
      records[off].time = records[on].time + 1;
    }
  }
}

int EventProxyFactory::KeyNumberOnTrack(const Note& note, const KeySigDetails& key, int pitchOffset, int staveNumber) {
  const NotePitch step = note.GetPitch();
  auto accidental = static_cast<std::int32_t>(note.GetAccidental().accidental);
  if (accidental == static_cast<std::int32_t>(Accidental::None)) {
    const BarAccidentals::Found found = m_accidentals.Find(staveNumber, step);
    if (found.bar != -1) {
      if (BarOfTick(note.GetTick()) == found.bar) {
        accidental = found.accidental;
      } else {
        m_accidentals.Forget(staveNumber, step);
      }
    }
  }
  if (accidental != static_cast<std::int32_t>(Accidental::None)) {
    m_accidentals.Remember(staveNumber, step, BarOfTick(note.GetTick()), accidental);
  }
  return pitchOffset + key.GetMidiPitch(SpelledPitch{step, static_cast<Accidental>(accidental)});
}

std::int64_t EventProxyFactory::MergeTieChain(const Note& note) {
  std::int64_t total = note.GetPlayDuration();
  const Tick tolerance = m_flags->tieTolerance;
  std::shared_ptr<const Note> held;  // keeps the current note alive past the first
  const Note* current = &note;
  while (true) {
    const auto tie = std::dynamic_pointer_cast<TieImpl>(current->GetTieRight());
    const std::shared_ptr<ITieable> end = tie != nullptr ? tie->GetTieTo() : nullptr;
    if (end == nullptr) {
      break;
    }
    const std::int64_t currentEnd = std::int64_t{current->GetPlayTick()} + current->GetPlayDuration();
    if (currentEnd >= m_endTick || end->GetClassId() != Note::kClassId) {
      break;
    }
    auto next = std::dynamic_pointer_cast<const Note>(end);
    if (next == nullptr) {
      break;
    }
    const std::int64_t gap = std::int64_t{next->GetPlayTick()} - currentEnd;
    if (gap < -std::int64_t{tolerance} || gap > tolerance || next->GetPitch() != current->GetPitch() ||
        m_mergedNotes.Contains(next->GetId())) {
      break;
    }
    total += next->GetPlayDuration();
    m_mergedNotes.Insert(next->GetId());
    held = std::move(next);
    current = held.get();
  }
  return total;
}

const KeySigDetails* EventProxyFactory::KeySigInForce(const IStave* stave, Tick tick) {
  if (!m_keySigsByStave.has_value()) {
    // The stave's key signatures in list order, as the key-signature lookup
    // collects them for every call; one walk serves the whole range.
    auto& byStave = m_keySigsByStave.emplace();
    for (const auto& entry : m_song->GetKeySigList()) {
      if (const auto* keySig = dynamic_cast<const KeySig*>(entry.second.get())) {
        byStave[keySig->GetStave().get()].emplace_back(keySig->GetTick(), keySig->GetKeySigDetails());
      }
    }
  }
  const auto found = m_keySigsByStave->find(stave);
  if (found == m_keySigsByStave->end()) {
    return nullptr;
  }
  const auto& keySigs = found->second;
  const auto after = std::upper_bound(keySigs.begin(), keySigs.end(), tick,
                                      [](Tick wanted, const auto& keySig) { return wanted < keySig.first; });
  return after == keySigs.begin() ? nullptr : &std::prev(after)->second;
}

int EventProxyFactory::BarOfTick(Tick tick) {
  if (!m_bars.has_value()) {
    const ControlFlags& flags = m_context->GetControlFlags();
    m_bars.emplace(m_song->GetCrotchetDuration(), flags.defaultNumerator, flags.defaultDenominator);
    m_bars->Reset(m_song->GetGlobalsList());
  }
  return m_bars->BarAt(tick);
}

}  // namespace qv
