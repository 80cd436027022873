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
  // A note-on with velocity 0 is a note-off; when it ends nothing, it opens a
  // pending note of velocity 0, which the next velocity-0 note-off on that key
  // ends in preference to the others.
  NoteBuildResult result = AddNoteEnd(tick, key, pitch, 0, patch, channel, status, index, accidental, noteCounter,
                                      allowDoubleDots, stepMode, recording);
  if (result.status == NoteBuildStatus::NoMatchingStart) {
    AddNoteStart(tick, key, pitch, 0, patch, channel, status, index, accidental, noteCounter, allowDoubleDots,
                 stepMode, recording);
    return NoteBuildResult{};
  }
  return result;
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
  pending.patch = track != nullptr && track->GetPatch() == static_cast<int>(patch) ? kTrackPatch : patch;
  pending.channel = channel;
  pending.accidental = accidental;
  m_pendingNotes.push_back(std::move(pending));
}

NoteBuildResult NoteBuilder::AddNoteEnd(Tick tick, int key, NotePitch /*pitch*/, std::uint16_t velocity,
                                        std::uint16_t /*patch*/, std::uint8_t channel, std::uint8_t /*status*/,
                                        int index, int /*accidental*/, std::uint64_t* noteCounter,
                                        bool /*allowDoubleDots*/, int stepMode, int recording) {
  const auto sameKeyAndChannel = [&](const PendingNote& pending) {
    return pending.key == key && (pending.channel & 0x0Fu) == channel;
  };
  auto match = std::find_if(m_pendingNotes.begin(), m_pendingNotes.end(), [&](const PendingNote& pending) {
    return sameKeyAndChannel(pending) && pending.velocity == velocity;
  });
  if (match == m_pendingNotes.end()) {
    match = std::find_if(m_pendingNotes.begin(), m_pendingNotes.end(), sameKeyAndChannel);
  }
  if (match == m_pendingNotes.end()) {
    QV_LOG_ERROR("start note not found for end note");
    return NoteBuildResult{NoteBuildStatus::NoMatchingStart, nullptr};
  }
  if (tick == match->startTick) {
    QV_LOG_ERROR("adding zero length note");
  }

  const bool stepRecording = stepMode == 1;
  const bool presetChannel = m_context->GetControlFlags().usePresetChannel;
  const auto track = TrackAt(index);
  const bool trackChannelTest = track == nullptr || track->GetChannel() == 0;
  const bool useTrackChannel =
      (stepRecording ? (presetChannel && recording == 1) : (presetChannel || recording == 1)) || trackChannelTest;
  const auto channelOfNote = useTrackChannel ? kTrackChannel : static_cast<std::uint8_t>(match->channel);

  std::shared_ptr<ITrack> noteTrack = track;
  std::shared_ptr<IStave> noteStave = StaveAt(index);
  Tick noteTick = match->startTick;
  Tick duration = TickDifference(tick, match->startTick);
  Orientation orientation = Orientation::Up;
  HeadType headType = HeadType::Normal;
  Accent accent = Accent::None;
  if (stepRecording) {
    noteTrack = m_song != nullptr ? bl::TrackListUtils::GetCurrentTrack(*m_song) : nullptr;
    if (auto currentStave = m_context->GetCurrentStave()) {
      noteStave = std::move(currentStave);
    }
    noteTick = std::max(m_context->GetCurrentStaveNumber(), 0);
    const CurrentToolProperties& tool = m_context->GetCurrentToolProperties();
    duration = tool.GetDuration();
    orientation = static_cast<Orientation>(tool.orientation);
    headType = static_cast<HeadType>(tool.headType);
    accent = static_cast<Accent>(tool.accent);
  }

  auto note = Note::Create(m_context, m_song, m_context->GetNotifier(), m_context->GetUndoManager(), noteTrack,
                           noteStave, noteTick, match->pitch, duration, static_cast<std::uint16_t>(match->velocity),
                           static_cast<std::uint16_t>(match->patch), channelOfNote, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, 0, nullptr, orientation, false, headType, accent, true,
                           ObjectAttributes{static_cast<Accidental>(match->accidental), true, true, true},
                           match->afterTouch, 0, 0, 0, 0, 0, false);

  if (noteCounter != nullptr) {
    ++*noteCounter;
  }
  m_pendingNotes.erase(match);
  return NoteBuildResult{NoteBuildStatus::Done, std::move(note)};
}

bool NoteBuilder::AddAfterTouch(IQVContext* /*context*/, Tick tick, int key, NotePitch pitch, std::uint8_t channel,
                                std::uint8_t pressure) {
  if (!IsWithinPitchLimits(pitch)) {
    return true;
  }
  const auto pending = std::find_if(m_pendingNotes.begin(), m_pendingNotes.end(), [&](const PendingNote& note) {
    return note.key == key && (note.channel & 0x0Fu) == channel;
  });
  if (pending != m_pendingNotes.end()) {
    pending->afterTouch.emplace_back(TickDifference(tick, pending->startTick), pressure);
  }
  return true;
}

std::unique_ptr<INoteBuilder> CreateNoteBuilder(IQVContext* context, std::shared_ptr<ISong> song,
                                                const NoteBuilderTracks* tracks, const NoteBuilderStaves* staves) {
  return std::make_unique<NoteBuilder>(context, std::move(song), tracks, staves);
}

}  // namespace qv
