/*
 * Pairs note messages into finished notes. AddNote drops pitches outside the limits and then picks
 * AddNoteStart or AddNoteEnd by status and velocity. Pending notes live in one map ordered by
 * arrival number, and two sorted sets index the same notes for FindPending. The three containers
 * must agree, so entries enter them only in AddNoteStart and leave them only in ErasePending.
 * Notes still open when the builder is destroyed are dropped without becoming a Note.
 */
#include "qvcleancore/notes/notebuilder.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"

namespace qv {
namespace {

constexpr std::uint8_t kTrackChannel = 255;
constexpr std::uint32_t kTrackPatch = 0xFFFF;

// A missing vector, a bad index and an empty element all give the caller a null pointer, but only
// the first two are logged.
template <typename Vector>
typename Vector::value_type ElementAt(const Vector* vector, int index) {
  if (vector == nullptr || index < 0 || static_cast<std::size_t>(index) >= vector->size()) {
    QV_LOG_ERROR("note builder: index {} is outside the track or stave list", index);
    return {};
  }
  return (*vector)[static_cast<std::size_t>(index)];
}

// a - b without overflowing: a note-off far from its note-on wraps round
// instead of being undefined.
Tick TickDifference(Tick a, Tick b) {
  return static_cast<Tick>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

}  // namespace

NoteBuilder::NoteBuilder(IQVContext* context, std::shared_ptr<ISong> song, const NoteBuilderTracks* tracks,
                         const NoteBuilderStaves* staves)
    : m_context(context), m_song(std::move(song)), m_tracks(tracks), m_staves(staves) {}

NoteBuilder::~NoteBuilder() = default;

std::shared_ptr<Track> NoteBuilder::TrackAt(int index) const { return ElementAt(m_tracks, index); }

std::shared_ptr<IStave> NoteBuilder::StaveAt(int index) const { return ElementAt(m_staves, index); }

std::uint64_t NoteBuilder::GetOpenNoteCount() const { return m_pendingNotes.size(); }

NoteBuildResult NoteBuilder::AddNote(Tick tick, int key, NotePitch pitch, std::uint16_t velocity,
                                     std::uint16_t patch, std::uint8_t channel, std::uint8_t status, int index,
                                     int accidental, std::uint64_t* noteCounter, bool allowDoubleDots, int stepMode,
                                     int recording) {
  // The test stands before the split into start and end, so note-offs are checked as well as
  // note-ons.
  if (!IsWithinPitchLimits(pitch)) {
    return NoteBuildResult{NoteBuildStatus::PitchOutOfRange, nullptr};
  }
  if (status == kNoteOff) {
    return AddNoteEnd(tick, key, pitch, velocity, patch, channel, status, index, accidental, noteCounter,
                      allowDoubleDots, stepMode, recording);
  }
  if (velocity != 0) {
    AddNoteStart(tick, key, pitch, velocity, patch, channel, status, index, accidental, noteCounter,
                 allowDoubleDots, stepMode, recording);
    return NoteBuildResult{};
  }
  // A note-on with velocity 0 is a note-off. One that ends nothing is a
  // stray note-off (files often double them): opening a silent note for it
  // would let the next note-off end that phantom instead of a real note, and
  // end up as notes that are not in the file.
  return AddNoteEnd(tick, key, pitch, 0, patch, channel, status, index, accidental, noteCounter, allowDoubleDots,
                    stepMode, recording);
}

// Both indexes are sorted with the arrival number last, so a lower bound with arrival 0 lands on
// the earliest candidate. With key 60, channel 2 and velocity 90 pending as arrivals 4 and 7, the
// search from (60, 2, 90, 0) stops at arrival 4.
std::map<NoteBuilder::Sequence, NoteBuilder::PendingNote>::iterator NoteBuilder::FindPending(
    int key, std::uint32_t channel, const std::uint32_t* velocity) {
  Sequence found = 0;
  bool any = false;
  if (velocity != nullptr) {
    const auto first = m_byVelocity.lower_bound(ByVelocity{key, channel, *velocity, 0});
    // The lower bound may land on the next larger entry of another key, channel or velocity, so
    // the fields are compared before the entry counts as a match.
    if (first != m_byVelocity.end() && std::get<0>(*first) == key && std::get<1>(*first) == channel &&
        std::get<2>(*first) == *velocity) {
      found = std::get<3>(*first);
      any = true;
    }
  } else {
    const auto first = m_byKey.lower_bound(ByKey{key, channel, 0});
    if (first != m_byKey.end() && std::get<0>(*first) == key && std::get<1>(*first) == channel) {
      found = std::get<2>(*first);
      any = true;
    }
  }
  return any ? m_pendingNotes.find(found) : m_pendingNotes.end();
}

// Rebuilds both index entries from the stored note, so its key, channel and velocity must not
// change while it is pending. The mask has to be the one AddNoteStart uses, or the index entries
// would stay behind.
void NoteBuilder::ErasePending(std::map<Sequence, PendingNote>::iterator pending) {
  const PendingNote& note = pending->second;
  const std::uint32_t channel = note.channel & 0x0Fu;
  m_byVelocity.erase(ByVelocity{note.key, channel, note.velocity, pending->first});
  m_byKey.erase(ByKey{note.key, channel, pending->first});
  // The map entry goes last because the reference used above points into it.
  m_pendingNotes.erase(pending);
}

void NoteBuilder::AddNoteStart(Tick tick, int key, NotePitch pitch, std::uint16_t velocity, std::uint16_t patch,
                               std::uint8_t channel, std::uint8_t /*status*/, int index, int accidental,
                               std::uint64_t* /*noteCounter*/, bool /*allowDoubleDots*/, int /*stepMode*/,
                               int /*recording*/) {
  const auto track = TrackAt(index);
  PendingNote pending;
  pending.startTick = tick;
  pending.pitch = pitch;
  pending.key = key;
  pending.velocity = velocity;
  // A patch equal to the track's is stored as the marker value: on a track with patch 5, a message
  // with patch 5 stores 0xFFFF and one with patch 6 stores 6. Without a track the message's patch
  // is kept.
  pending.patch = track != nullptr && track->GetPatch() == static_cast<int>(patch) ? kTrackPatch : patch;
  pending.channel = channel;
  pending.accidental = accidental;
  // One number ties the three entries together and, because it only grows, also puts the notes in
  // order of arrival.
  const Sequence sequence = m_nextSequence++;
  m_byVelocity.emplace(pending.key, pending.channel & 0x0Fu, pending.velocity, sequence);
  m_byKey.emplace(pending.key, pending.channel & 0x0Fu, sequence);
  // The move comes after both index entries have been built from the note's fields.
  m_pendingNotes.emplace(sequence, std::move(pending));
}

NoteBuildResult NoteBuilder::AddNoteEnd(Tick tick, int key, NotePitch /*pitch*/, std::uint16_t velocity,
                                        std::uint16_t /*patch*/, std::uint8_t channel, std::uint8_t /*status*/,
                                        int index, int /*accidental*/, std::uint64_t* noteCounter,
                                        bool /*allowDoubleDots*/, int stepMode, int recording) {
  const std::uint32_t wantedVelocity = velocity;
  auto found = FindPending(key, channel, &wantedVelocity);
  if (found == m_pendingNotes.end()) {
    // AddNote opens notes only with a non-zero velocity, so a note-off that carries 0 normally
    // finds nothing in the first search and is paired here, by key and channel alone.
    found = FindPending(key, channel, nullptr);
  }
  if (found == m_pendingNotes.end()) {
    QV_LOG_DEBUG("start note not found for end note");
    return NoteBuildResult{NoteBuildStatus::NoMatchingStart, nullptr};
  }
  // The pointer stays valid until ErasePending removes the entry at the end of this method.
  const PendingNote* match = &found->second;
  if (tick == match->startTick) {
    QV_LOG_DEBUG("adding zero length note");
  }

  const bool stepRecording = stepMode == 1;
  const bool presetChannel = m_context->GetControlFlags().usePresetChannel;
  const auto track = TrackAt(index);
  // Only a recording takes a track of channel 0 for "the track's channel";
  // a file's track gets its channel from the first message of its chunk, and
  // a chunk may carry several channels.
  const bool fileRead = !stepRecording && recording != 1;
  const bool trackChannelTest = !fileRead && (track == nullptr || track->GetChannel() == 0);
  // In normal mode a recorder's note takes the track's channel, and a file's note does so only
  // when the preset channel is on: with it off, a message on channel 9 stays on 9. Step mode needs
  // both the preset channel and recording 1, unless the track is missing or on channel 0.
  const bool useTrackChannel =
      (stepRecording ? (presetChannel && recording == 1) : (presetChannel || recording == 1)) || trackChannelTest;
  const auto channelOfNote = useTrackChannel ? kTrackChannel : static_cast<std::uint8_t>(match->channel);

  std::shared_ptr<ITrack> noteTrack = track;
  std::shared_ptr<IStave> noteStave = StaveAt(index);
  Tick noteTick = match->startTick;
  // A note started at tick 480 and ended at 960 lasts 480. Step mode replaces this value below.
  Tick duration = TickDifference(tick, match->startTick);
  Orientation orientation = Orientation::Up;
  HeadType headType = HeadType::Normal;
  Accent accent = Accent::None;
  // Step mode takes track, position, length, stem, head and accent from the editor's state. The
  // messages still supply the pitch, velocity, patch, channel and accidental.
  if (stepRecording) {
    noteTrack = m_song != nullptr ? bl::TrackListUtils::GetCurrentTrack(*m_song) : nullptr;
    // Without a current stave, the stave found by index remains in use.
    if (auto currentStave = m_context->GetCurrentStave()) {
      noteStave = std::move(currentStave);
    }
    // The value from the context replaces the note-on's tick, and a negative one becomes 0.
    noteTick = std::max(m_context->GetCurrentStaveNumber(), 0);
    const CurrentToolProperties& tool = m_context->GetCurrentToolProperties();
    duration = tool.GetDuration();
    orientation = static_cast<Orientation>(tool.orientation);
    headType = static_cast<HeadType>(tool.headType);
    accent = static_cast<Accent>(tool.accent);
  }

  // The note is built before the pending entry is erased, since match is still read here for its
  // pitch, velocity, patch, accidental and after-touch samples.
  auto note = Note::Create(m_context, m_song, m_context->GetNotifier(), m_context->GetUndoManager(), noteTrack,
                           noteStave, noteTick, match->pitch, duration, static_cast<std::uint16_t>(match->velocity),
                           static_cast<std::uint16_t>(match->patch), channelOfNote, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, 0, nullptr, orientation, false, headType, accent, true,
                           ObjectAttributes{static_cast<Accidental>(match->accidental), true, true, true},
                           match->afterTouch, 0, 0, 0, 0, 0, false);

  // Reached only when a note was made, so unmatched note-offs are not counted.
  if (noteCounter != nullptr) {
    ++*noteCounter;
  }
  ErasePending(found);
  return NoteBuildResult{NoteBuildStatus::Done, std::move(note)};
}

bool NoteBuilder::AddAfterTouch(IQVContext* /*context*/, Tick tick, int key, NotePitch pitch, std::uint8_t channel,
                                std::uint8_t pressure) {
  if (!IsWithinPitchLimits(pitch)) {
    return true;
  }
  // The message carries pressure and no note-on velocity, so the search goes by key and channel
  // only.
  const auto pending = FindPending(key, channel, nullptr);
  if (pending != m_pendingNotes.end()) {
    // Samples are stored relative to the note's start: a message at tick 130 for a note started at
    // 100 gives 30.
    pending->second.afterTouch.emplace_back(TickDifference(tick, pending->second.startTick), pressure);
  }
  return true;
}

std::unique_ptr<INoteBuilder> CreateNoteBuilder(IQVContext* context, std::shared_ptr<ISong> song,
                                                const NoteBuilderTracks* tracks, const NoteBuilderStaves* staves) {
  return std::make_unique<NoteBuilder>(context, std::move(song), tracks, staves);
}

}  // namespace qv
