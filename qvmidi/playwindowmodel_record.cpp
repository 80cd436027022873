// Recording of the play-window model: real-time recording with the song or
// the metronome playing, step recording, and the take that turns MIDI input
// into notes and events of the song. The input device reports on its own
// thread; every report is handled here on the user-interface thread, in
// arrival order (MidiInputInbox).

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/current_tool_properties.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/metronome/metronome.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/imusictool.h"
#include "qvmidi/playwindowmodel.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv {

namespace play_record {

constexpr const char* kTakeRefusedText = "Error attempting to start recording";
constexpr const char* kTakeRefusedTitle = "record";
constexpr const char* kTakeLostEventsText =
    "The MIDI input sent more than could be recorded: {} messages of this take were lost. Check the recorded "
    "notes, or record again.";
constexpr const char* kTakeBadTimeStampsText =
    "{} of the messages of this take came with a time stamp out of step with the recording (the MIDI input's clock "
    "jumped): each was recorded at the time this computer received it, and what followed it kept its own timing. "
    "Check the recorded notes, or record again.";

// How far a message's time stamp may lie ahead of the time the take has run
// by this computer's clock. The device's clock starts a moment before the
// take's (the take's starts once the device has started) and its messages
// reach us after they were stamped, so a sound stamp is never much ahead;
// this leaves room for a slow start of the device on a loaded machine.
constexpr std::int64_t kTimeStampLeadMs = 10'000;

// Bits of Play.UsePatchCaches.
constexpr int kCacheBeforeRecordingWithPlayback = 1 << 3;
constexpr int kCacheBeforeRecordingIntoEmptySong = 1 << 5;
// Bit of Metronome.Mode: the metronome clicks while recording.
constexpr int kMetronomeWhileRecording = 1 << 0;

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kPolyAfterTouch = 0xA0;
constexpr std::uint8_t kController = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelPressure = 0xD0;
constexpr std::uint8_t kPitchWheel = 0xE0;
constexpr std::uint8_t kSystem = 0xF0;
constexpr int kChannelVolume = 7;
constexpr std::uint8_t kTrackChannel = 255;

// The names of the take's undo steps.
constexpr const char* kRecordOperation = "record";
constexpr const char* kStepRecordOperation = "step record";
constexpr const char* kAddNoteOperation = "add note";

std::int32_t RecordDeviceId(std::uint32_t setting) { return static_cast<std::int32_t>(setting); }

// The markers of a recording run. An unplaced start marker counts as the
// song's start (the record-from marker as the play-from one), an unplaced
// end marker as no end.
struct RecordRange {
  Tick recordFrom = 0;
  Tick recordTo = -1;
  Tick playFrom = 0;
  Tick playTo = -1;
};

RecordRange ReadRecordRange(const ISong& song) {
  RecordRange range;
  if (const PlayMarkerSet* markers = song.GetPlayMarkers()) {
    range.playFrom = std::max<Tick>(0, markers->GetPlayFrom());
    range.recordFrom = markers->GetRecordFrom() < 0 ? range.playFrom : markers->GetRecordFrom();
    range.recordTo = markers->GetRecordTo();
    range.playTo = markers->GetPlayTo();
  }
  return range;
}

// A run without an end marker records until it is stopped, but the player
// builds the whole run, clicks included, when it starts: the clicks reach
// this many bars past the later of the run's start and the song's end.
constexpr int kOpenRunClickBars = 1000;

// The end the player is given: the markers' end, or for a run without one
// an end far enough on for the metronome to click while the user records
// (the player clicks only where its range has an end).
Tick PlayerEndTick(const IQVContext& context, const ISong& song, Tick start, Tick end) {
  if (start < end) {
    return end;
  }
  const ControlFlags& flags = context.GetControlFlags();
  const int crotchet = context.GetCrotchetDuration();
  const ObjectList& globals = song.GetGlobalsList();
  const Tick from = std::max(start, song.GetHighestNoteTick());
  const int bar = GetBarAtTick(globals, from, crotchet, flags.defaultNumerator, flags.defaultDenominator);
  const int last = static_cast<int>(std::min<std::int64_t>(std::int64_t{bar} + kOpenRunClickBars, INT_MAX));
  return GetBarStartTick(globals, last, crotchet, flags.defaultNumerator, flags.defaultDenominator);
}

}  // namespace play_record

void PlayWindowModel::ShowMidiError(const std::string& text) {
  if (m_message) {
    m_message(text, kMidiErrorTitle, message_box::kButtonsOk, message_box::kIconError);
  }
}

void PlayWindowModel::Record() {
  using namespace play_record;
  if (m_context == nullptr) {
    return;
  }
  if (const auto tool = m_core != nullptr ? m_core->GetCurrentMusicTool() : nullptr;
      tool != nullptr && tool->GetNotePlayer() != nullptr) {
    tool->ClearNotePlayer();
  }
  m_refreshRequested = false;
  const auto song = m_context->GetSong();
  if (song == nullptr) {
    return;
  }
  const auto& countInputs = win::Winmm().inGetNumDevs;
  if (!countInputs || countInputs() == 0) {
    ShowMessage(kNoInputDeviceString, message_box::kIconError);
    return;
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  const bool hasNotes = song->CountObjectsOfType(ObjectType::Note) != 0;
  const bool outputNeeded = flags.passThrough || (flags.metronomeMode & kMetronomeWhileRecording) != 0 || hasNotes;
  const auto& countOutputs = win::Winmm().outGetNumDevs;
  if (outputNeeded && (!countOutputs || countOutputs() == 0)) {
    ShowMessage(kNoOutputDeviceString, message_box::kIconError);
    return;
  }
  if (m_playing || m_recording || m_recordRun) {
    return;
  }
  PreparePlayer();
  m_countInTicks = 0;
  m_inputStartFailed = false;
  m_takeRefused = false;
  m_playState.player->SetRecordingStarted(false);
  m_playState.player->SetOption2(false);
  m_recordRun = true;
  if (hasNotes) {
    RecordWithPlayback();
  } else {
    RecordIntoEmptySong();
  }
}

bool PlayWindowModel::RecordWithPlayback() {
  using namespace play_record;
  const auto song = m_context->GetSong();
  const RecordRange range = ReadRecordRange(*song);
  const Tick start = std::min(range.playFrom, range.recordFrom);
  const Tick end = std::max(range.recordTo, range.playTo);
  TimeBeatConverter times(m_context, &song->GetGlobalsList(), 0);
  const int startTime = times.GetTime(start, false);
  m_startTick = start;
  m_startTime = startTime;
  play::IPlayer& player = *m_playState.player;
  player.SetOption1(0);
  player.SetStopTick(start < end ? times.GetTime(end, false) - startTime : 0);
  player.SetRecordStart(times.GetTime(range.recordFrom, false) - startTime);
  player.SetRecordEnd(range.recordFrom < range.recordTo ? times.GetTime(range.recordTo, false) - startTime : 0);
  if (!OpenRunOutputs(kCacheBeforeRecordingWithPlayback, kMetronomeWhileRecording)) {
    return false;
  }
  const auto& filters = m_core->GetFilters();
  const auto playFilter = filters.find(FilterKind::Play);
  // Without an end marker the run records until stopped.
  player.Start(m_core, std::make_shared<TrackListEventGrabber>(&song->GetNoteList()), m_playOut, m_metronomeOut,
               m_timerSettings.intervalMs, start, PlayerEndTick(*m_context, *song, start, end),
               playFilter != filters.end() ? &playFilter->second : nullptr, true, true, m_metronome.get());
  if (OpenRecorder() == nullptr) {
    Stop();
    return false;
  }
  return StartPlayingTimer();
}

void PlayWindowModel::RecordIntoEmptySong() {
  using namespace play_record;
  const auto song = m_context->GetSong();
  const ControlFlags& flags = m_context->GetControlFlags();
  const RecordRange range = ReadRecordRange(*song);
  const Tick start = std::min(range.recordFrom, range.playFrom);
  const Tick end = std::max(range.recordTo, range.playTo);
  TimeBeatConverter times(m_context, &song->GetGlobalsList(), 0);
  const int startTime = times.GetTime(start, false);
  m_startTick = start;
  m_startTime = startTime;
  const auto& filters = m_core->GetFilters();
  const auto playFilter = filters.find(FilterKind::Play);
  const Filter* filter = playFilter != filters.end() ? &playFilter->second : nullptr;
  auto grabber = std::make_shared<TrackListEventGrabber>(&song->GetNoteList());
  play::IPlayer& player = *m_playState.player;
  const bool metronome = (flags.metronomeMode & kMetronomeWhileRecording) != 0;
  if (metronome) {
    if ((flags.usePatchCaches & kCacheBeforeRecordingIntoEmptySong) != 0) {
      CachePatches();
    }
    // Count-in bars only when recording starts with the run.
    OpenMetronome(range.recordFrom <= start);
  }
  player.Start(m_core, std::move(grabber), m_playOut, m_metronomeOut, m_timerSettings.intervalMs, start,
               PlayerEndTick(*m_context, *song, start, end), filter, metronome, true, m_metronome.get());
  if (OpenRecorder() == nullptr) {
    Stop();
    PublishStatus();
    return;
  }
  int stopTime = 0;
  if (start < range.recordFrom) {
    player.SetRecordStart(times.GetTime(range.recordFrom, false) - startTime);
    player.SetRecordEnd(range.recordFrom < range.recordTo ? times.GetTime(range.recordTo, false) - startTime : 0);
    player.SetOption1(0);
    stopTime = start < end ? times.GetTime(end, false) - startTime : 0;
  } else {
    player.SetOption1(0);
    player.SetRecordStart(0);
    const int countInBars = m_context->GetConfig()->GetInt("Metronome.CountIn", 0);
    if (m_metronome != nullptr && countInBars > 0) {
      const int barLength = GetBarLengthAtTick(song->GetGlobalsList(), range.recordFrom,
                                               m_context->GetCrotchetDuration(), flags.defaultNumerator,
                                               flags.defaultDenominator);
      m_countInTicks = countInBars * barLength;
      player.SetRecordStart(times.GetTime(m_countInTicks, false));
    }
    const int recordStart = player.GetRecordStart();
    player.SetRecordEnd(range.recordFrom < range.recordTo
                            ? recordStart + times.GetTime(range.recordTo, false) - startTime
                            : 0);
    stopTime = start < end ? recordStart + times.GetTime(end, false) - startTime : 0;
  }
  player.SetStopTick(stopTime);
  if (!StartTimer()) {
    Stop();
  }
  PublishStatus();
}

std::shared_ptr<play::SharedMidiInHandle> PlayWindowModel::OpenRecorder() {
  if (m_context == nullptr) {
    return nullptr;
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  if (m_recorder == nullptr) {
    const RecordBufferSettings& buffers = m_core->GetRecordBuffer();
    m_recorder = play::CreateMidiInputRecorder(
        play_record::RecordDeviceId(flags.recorderDevice), static_cast<std::uint32_t>(std::max(0, buffers.noOfBuffers)),
        static_cast<std::uint64_t>(std::max(0, buffers.sizeOfBuffer)), m_inbox->Deliverer());
    if (!m_recorder->Open()) {
      const std::string text = m_recorder->GetErrorText();
      m_recorder.reset();
      ShowMidiError(text);
    }
  }
  // A take refused in this run is not tried again on the player's next
  // report: the user has been told once.
  if (m_recorder != nullptr && !m_take.active && !m_takeRefused) {
    BeginTake();
  }
  m_input = m_recorder != nullptr ? m_recorder->GetInputHandle() : nullptr;
  if (m_input != nullptr && flags.passThrough && m_thruOut == nullptr) {
    m_thruOut = m_devices->OpenOutputDevice(
        play_record::RecordDeviceId(flags.allMidiOutput ? flags.playerDevice : flags.passThroughDevice));
    m_inbox->SetPassThrough(m_thruOut);
  }
  return m_input;
}

void PlayWindowModel::BeginRecording() {
  // The player repeats its report until the input has started; after a
  // failed start, or outside a recording run, the reports change nothing,
  // nor does one of an earlier playback.
  if (m_staleReport) {
    return;
  }
  if (m_recordRun && !m_recording && !m_inputStartFailed) {
    StartRecorderInput();
  }
  PublishStatus();
}

int PlayWindowModel::StartRecorderInput() {
  OpenRecorder();
  if (m_recording) {
    return MMSYSERR_NOERROR;
  }
  const int code = m_recorder != nullptr ? m_recorder->Start() : MMSYSERR_ERROR;
  if (code == MMSYSERR_NOERROR) {
    if (m_playState.player != nullptr) {
      m_playState.player->SetRecordingStarted(true);
    }
    m_recording = true;
    m_take.inputStart = m_clock();
    m_take.inputStarted = true;
    PublishStatus();
    return code;
  }
  // Told once: the run ends before the message shows, so the reports the
  // player has queued meanwhile find no run.
  m_inputStartFailed = true;
  const std::string text = m_devices->GetErrorText(code);
  QV_LOG_ERROR("MIDI input did not start: {}", text);
  Stop();
  ShowMidiError(text);
  return code;
}

void PlayWindowModel::EndRecording() {
  StopRecording();
  PublishStatus();
}

void PlayWindowModel::StopRecording() {
  if (m_recording) {
    if (m_playState.player != nullptr) {
      m_playState.player->SetOption2(true);
    }
    const int code = m_recorder != nullptr ? m_recorder->Stop() : MMSYSERR_ERROR;
    m_playing = false;
    m_recording = false;
    if (m_recorder == nullptr || code != MMSYSERR_NOERROR) {
      ShowMidiError(m_devices->GetErrorText(code));
    }
  }
  if (m_take.active) {
    // What arrived before the stop still belongs to the take.
    HandleWaitingInput();
    FinishTake();
  }
  PublishStatus();
}

bool PlayWindowModel::CreatePlayer() {
  if (m_recording || m_playing || m_recordRun || m_context == nullptr) {
    return false;
  }
  m_countInTicks = 0;
  if (m_playState.player != nullptr) {
    return false;
  }
  const auto& countInputs = win::Winmm().inGetNumDevs;
  if (!countInputs || countInputs() == 0) {
    ShowMessage(kNoInputDeviceString, message_box::kIconError);
    return false;
  }
  // As PreparePlayer makes them, but not marked prepared: the idle player
  // stays when the step recording stops.
  PreparePlayer();
  m_prepared = false;
  m_playTimeConverter.reset();
  m_playState.timer = play::MakePlayTimer(m_timerSettings);
  m_playState.player->StartIdle(m_core);
  m_recordRun = true;
  m_inputStartFailed = false;
  m_takeRefused = false;
  OpenRecorder();
  if (StartRecorderInput() == MMSYSERR_NOERROR) {
    PublishStatus();
    return true;
  }
  return false;
}

void PlayWindowModel::BeginTake() {
  using namespace play_record;
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return;
  }
  m_take = Take{};
  const RecordRange range = ReadRecordRange(*song);
  m_take.stepMode = m_core->GetEditorValue() == 1;
  const auto& filters = m_core->GetFilters();
  const auto recordFilter = filters.find(FilterKind::Record);
  m_take.filter = recordFilter != filters.end() ? &recordFilter->second : nullptr;
  std::shared_ptr<Track> track = song->GetCurrentTrack().lock();
  if (track == nullptr && !song->GetTracks().empty()) {
    track = song->GetTracks().front();
  }
  m_take.tracks[0] = track;
  std::shared_ptr<Stave> stave = StepStave();
  if (stave == nullptr && !song->GetStaves().empty()) {
    stave = song->GetStaves().front();
  }
  m_take.staves[0] = stave;
  if (track == nullptr || stave == nullptr) {
    // A song without a track or stave has nowhere to put what is played:
    // no builder can be made for it.
    const std::string reason = fmt::format("the song has no {} to record into; the input is not recorded",
                                           track == nullptr ? "track" : "stave");
    QV_LOG_WARN("recording: {}", reason);
    RefuseTake(reason);
    return;
  }
  m_take.speedRecord = !m_take.stepMode && m_context->GetConfig()->GetBool("Record.SpeedRecord", false);
  try {
    m_take.converter = std::make_unique<TimeBeatConverter>(m_context, &song->GetGlobalsList(), range.recordFrom);
    if (!m_take.speedRecord) {
      m_take.builder = CreateNoteBuilder(m_context, song, &m_take.tracks, &m_take.staves);
    }
  } catch (const std::bad_alloc&) {
    const std::string reason = "out of memory making the take";
    QV_LOG_ERROR("recording: {}", reason);
    RefuseTake(reason);
    return;
  }
  m_take.active = true;
  m_take.droppedAtStart = m_inbox != nullptr ? m_inbox->DroppedCount() : 0;
  QV_LOG_DEBUG("take begins: {} recording on track '{}'", m_take.stepMode ? "step" : "real-time",
               track != nullptr ? track->GetTrackName() : std::string());
}

void PlayWindowModel::RefuseTake(const std::string& reason) {
  m_take = Take{};
  m_takeRefused = true;
  if (m_message) {
    m_message(fmt::format("{}: {}.", play_record::kTakeRefusedText, reason), play_record::kTakeRefusedTitle,
              message_box::kButtonsOk, message_box::kIconNone);
  }
}

void PlayWindowModel::OpenTakeOperation() {
  if (m_take.operationOpen) {
    return;
  }
  if (const auto song = m_context->GetSong()) {
    song->StartNewOperation(m_take.stepMode ? play_record::kStepRecordOperation : play_record::kRecordOperation, 1);
  }
  m_take.operationOpen = true;
}

Tick PlayWindowModel::StepTick() const {
  IStateFactory* states = m_core != nullptr ? m_core->GetStateFactory() : nullptr;
  const Tick tick = states != nullptr ? states->GetState().m_marker.GetTick() : 0;
  return std::max<Tick>(tick, 0);
}

std::shared_ptr<Stave> PlayWindowModel::StepStave() const {
  IStateFactory* states = m_core != nullptr ? m_core->GetStateFactory() : nullptr;
  return states != nullptr ? states->GetState().m_marker.GetStave() : nullptr;
}

void PlayWindowModel::MoveStepMarker(Tick tick) {
  IStateFactory* states = m_core != nullptr ? m_core->GetStateFactory() : nullptr;
  if (states == nullptr) {
    return;
  }
  PositionState& state = states->GetState();
  const ScorePos marker = state.m_marker;
  std::shared_ptr<Stave> stave = marker.GetStave();
  if (stave == nullptr) {
    stave = std::dynamic_pointer_cast<Stave>(m_take.staves[0]);
  }
  const ScorePos moved(tick, marker.GetRuler(), stave, marker.GetPitch());
  // The page draws the marker where it now stands; beyond the song's end
  // (where the page cannot show it yet) the position moves all the same.
  if (PageWindow* page = m_core->GetPageWindow(); page != nullptr && page->GetPeer() != nullptr) {
    page->MoveMarkerToScoreCoord(moved);
  }
  if (state.m_marker.GetTick() != tick) {
    state.SetMarker(moved);
  }
}

void PlayWindowModel::HandleWaitingInput() {
  if (m_inbox != nullptr) {
    m_inbox->Drain();
  }
}

void PlayWindowModel::HandleInputReport(const MidiInputReport& report) {
  switch (report.kind) {
    case play::MidiInputMessage::Close:
      // The device went away under the take.
      if (m_take.active) {
        FinishTake();
      }
      break;
    case play::MidiInputMessage::Data:
      OnMidiInputData(static_cast<std::uint32_t>(report.first), static_cast<std::uint32_t>(report.second));
      break;
    default:
      // The opening report comes before the take begins; system-exclusive
      // data and errors are not recorded.
      break;
  }
}

void PlayWindowModel::OnMidiInputData(std::uint32_t message, std::uint32_t timeStamp) {
  using namespace play_record;
  if (!m_take.active || (m_take.builder == nullptr && !m_take.speedRecord) || m_take.converter == nullptr) {
    return;
  }
  // Masked before use: the bytes come from the device.
  const auto status = static_cast<std::uint8_t>(message & 0xFF);
  if (status < kNoteOff || status >= kSystem) {
    return;
  }
  const std::uint8_t kind = status & 0xF0;
  const auto channel = static_cast<std::uint8_t>(status & 0x0F);
  const int first = static_cast<int>((message >> 8) & 0x7F);
  const bool twoBytes = kind != kProgramChange && kind != kChannelPressure;
  const auto second = static_cast<std::uint8_t>(twoBytes ? (message >> 16) & 0x7F : 0);
  const std::int64_t takeMs = TakeTimeOf(timeStamp);
  const Tick eventTick =
      m_take.converter->GetTick(static_cast<int>(std::clamp<std::int64_t>(takeMs, 0, INT_MAX)), false);
  m_take.eventTick = eventTick;
  if (!TakeTrackAcceptsInput()) {
    return;
  }
  const Filter* filter = m_take.filter;
  const bool placeTest = filter == nullptr || (filter->AllowsTrackContent() && filter->AllowsStaveContent());
  const auto allows = [filter](std::size_t flag) { return filter == nullptr || filter->Has(flag); };
  const RecordedMessage recorded{kind, channel, first, second, eventTick, m_take.stepMode ? StepTick() : eventTick};
  const auto song = m_context->GetSong();
  if (song == nullptr) {
    return;
  }
  const std::shared_ptr<Track>& track = m_take.tracks[0];
  switch (kind) {
    case kNoteOff:
    case kNoteOn:
      if (placeTest && allows(kFilterNoteOnOff)) {
        RecordNote(recorded);
      }
      return;
    case kPolyAfterTouch:
      if (placeTest && allows(kFilterNoteOnOff) && allows(kFilterAfterTouch)) {
        RecordAfterTouch(recorded);
      }
      return;
    case kController:
      if (filter == nullptr || filter->GetControlChanges().test(static_cast<std::size_t>(first))) {
        RecordController(recorded, song);
      }
      return;
    case kProgramChange: {
      if (!placeTest || !allows(kFilterPatch)) {
        return;
      }
      const IQVContext::RecordPatchList patches = m_context->GetRecordPatchList();
      if (static_cast<std::size_t>(first) < patches.size()) {
        m_recordPatch = static_cast<std::int16_t>(patches[static_cast<std::size_t>(first)] & 0xFFFF);
      }
      return;
    }
    case kChannelPressure: {
      if (!placeTest || !allows(kFilterChannelPressure)) {
        return;
      }
      FileRecordedEvent(std::make_shared<ChannelPressure>(
          m_context, song, m_context->GetNotifier(), m_context->GetUndoManager(), track, m_take.staves[0],
          recorded.placedTick, channel, kind, EventImpl::Data{static_cast<std::uint8_t>(first)}));
      return;
    }
    case kPitchWheel: {
      if (!placeTest || !allows(kFilterPitchBend)) {
        return;
      }
      FileRecordedEvent(std::make_shared<PitchWheel>(m_context, song, m_context->GetNotifier(),
                                                     m_context->GetUndoManager(), track, m_take.staves[0],
                                                     recorded.placedTick, channel, kind,
                                                     EventImpl::Data{static_cast<std::uint8_t>(first), second}));
      return;
    }
    default:
      return;
  }
}

std::optional<std::int64_t> PlayWindowModel::TakeClockMs() const {
  if (!m_take.inputStarted) {
    return std::nullopt;
  }
  return std::max<std::int64_t>(
      0, std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_take.inputStart).count());
}

std::int64_t PlayWindowModel::TakeTimeOf(std::uint32_t timeStamp) {
  using namespace play_record;
  // The device's clock may jump: a driver that restarts it mid-take, or a
  // stamp of garbage (0xFFFFFFFF). A stamp before the last one, or far ahead
  // of the time the take has run, is such a jump; kept as it is it would end
  // notes before they start, or pin every later message to one time.
  const std::optional<std::int64_t> ranMs = TakeClockMs();
  const auto inStep = [&](std::uint32_t last, std::int64_t shift) {
    return timeStamp >= last && (!ranMs || std::int64_t{timeStamp} + shift <= *ranMs + kTimeStampLeadMs);
  };
  const auto accept = [&](std::int64_t shift) {
    m_take.stampShift = shift;
    m_take.lastTimeStamp = timeStamp;
    m_take.lastTakeMs = std::int64_t{timeStamp} + shift;
    return m_take.lastTakeMs;
  };
  // The message after a jump that goes on from the clock before it shows
  // the jump was one stray stamp: the take goes back to that clock.
  const bool afterJump = m_take.jumped;
  m_take.jumped = false;
  if (afterJump && inStep(m_take.stampBeforeJump, m_take.shiftBeforeJump)) {
    return accept(m_take.shiftBeforeJump);
  }
  if (inStep(m_take.lastTimeStamp, m_take.stampShift)) {
    return accept(m_take.stampShift);
  }
  // The take goes on from this computer's clock at the message, so each
  // message after it keeps its time from it as the device stamped it.
  const std::int64_t takeMs = ranMs.value_or(m_take.lastTakeMs);
  if (m_take.badTimeStamps++ == 0) {
    QV_LOG_WARN("recording: a time stamp of {} ms after {} ms is out of step; the take goes on from {} ms", timeStamp,
                m_take.lastTimeStamp, takeMs);
  }
  m_take.jumped = true;
  m_take.stampBeforeJump = m_take.lastTimeStamp;
  m_take.shiftBeforeJump = m_take.stampShift;
  return accept(takeMs - std::int64_t{timeStamp});
}

Tick PlayWindowModel::NotBeforeItsNoteOn(Tick tick, int key, std::uint8_t channel) const {
  // Across a jump of the device's clock a key's release may be stamped
  // before its press; the note then ends where it starts.
  const std::pair<int, int> sounding{key, channel & 0x0F};
  const auto keys = m_take.sounding.equal_range(sounding);
  for (auto at = keys.first; at != keys.second; ++at) {
    tick = std::max(tick, at->second.tick);
  }
  return tick;
}

bool PlayWindowModel::TakeTrackAcceptsInput() {
  const std::shared_ptr<Track>& track = m_take.tracks[0];
  if (track == nullptr || track->IsEditable()) {
    return true;
  }
  if (!m_take.lockedTrackLogged) {
    QV_LOG_WARN("recording: track '{}' is locked, the input is not recorded", track->GetTrackName());
    m_take.lockedTrackLogged = true;
  }
  return false;
}

void PlayWindowModel::RecordNote(const RecordedMessage& message) {
  const SpelledPitch pitch = KeySigDetails().GetNotePitch(message.first);
  const auto patch = static_cast<std::uint16_t>(m_recordPatch);
  if (m_take.speedRecord) {
    m_take.queue.push_back(QueuedNote{message.kind, message.second, message.eventTick, message.first, pitch, patch});
  } else {
    HandleNote(message.eventTick, message.first, pitch, message.second, patch, message.channel, message.kind);
  }
}

void PlayWindowModel::RecordAfterTouch(const RecordedMessage& message) {
  const SpelledPitch pitch = KeySigDetails().GetNotePitch(message.first);
  if (m_take.speedRecord) {
    m_take.queue.push_back(QueuedNote{message.kind, message.second, message.placedTick, message.first, pitch, 0});
  } else if (m_take.builder != nullptr) {
    m_take.builder->AddAfterTouch(m_context, NotBeforeItsNoteOn(message.placedTick, message.first, message.channel),
                                  message.first, pitch.step, message.channel, message.second);
  }
}

void PlayWindowModel::RecordController(const RecordedMessage& message, const std::shared_ptr<ISong>& song) {
  const std::shared_ptr<Track>& track = m_take.tracks[0];
  if (message.first == play_record::kChannelVolume) {
    if (track != nullptr && track->GetVelocity() != message.second) {
      if (m_take.stepMode) {
        song->StartNewOperation(play_record::kStepRecordOperation, 1);
      } else {
        OpenTakeOperation();
      }
      track->SetVelocity(message.second);
    }
    return;
  }
  FileRecordedEvent(std::make_shared<Event>(m_context, song, m_context->GetNotifier(), m_context->GetUndoManager(),
                                            track, m_take.staves[0], message.placedTick, message.channel,
                                            message.kind,
                                            EventImpl::Data{static_cast<std::uint8_t>(message.first), message.second}));
}

void PlayWindowModel::FileRecordedEvent(const std::shared_ptr<IPersistable>& event) {
  const auto song = m_context->GetSong();
  INotifier* notifier = m_context->GetNotifier();
  IUndoManager* undo = m_context->GetUndoManager();
  if (song == nullptr || notifier == nullptr || undo == nullptr) {
    return;
  }
  if (m_take.stepMode) {
    song->StartNewOperation(play_record::kStepRecordOperation, 1);
  } else {
    OpenTakeOperation();
  }
  bl::ListUtils::AddWithId(song->GetNoteList(), *notifier, *undo, event);
  ++m_take.eventsAdded;
}

void PlayWindowModel::HandleNote(Tick tick, int key, const SpelledPitch& pitch, std::uint8_t velocity,
                                 std::uint16_t patch, std::uint8_t channel, std::uint8_t kind) {
  using namespace play_record;
  if (m_take.builder == nullptr) {
    return;
  }
  if (m_take.stepMode) {
    // Where the marker stands now.
    if (auto stave = StepStave()) {
      m_take.staves[0] = std::move(stave);
    }
  }
  const bool ends = kind == kNoteOff || velocity == 0;
  if (ends) {
    tick = NotBeforeItsNoteOn(tick, key, channel);
  }
  const NoteBuildResult result = m_take.builder->AddNote(
      tick, key, pitch.step, velocity, patch, channel, kind, 0, static_cast<int>(pitch.accidental),
      &m_take.noteState, m_context->GetDisplayIni().allowDoubleDottedNotes == 1, m_take.stepMode ? 1 : 0, 1);
  if (result.status != NoteBuildStatus::Done) {
    return;
  }
  const std::pair<int, int> sounding{key, channel & 0x0F};
  if (result.note == nullptr) {
    m_take.sounding.emplace(sounding, Take::SoundingNote{pitch, tick});
    return;
  }
  if (const auto found = m_take.sounding.find(sounding); found != m_take.sounding.end()) {
    m_take.sounding.erase(found);
  }
  FileRecordedNote(result.note);
}

void PlayWindowModel::FileRecordedNote(const std::shared_ptr<Note>& note) {
  using namespace play_record;
  const auto song = m_context->GetSong();
  if (song == nullptr) {
    return;
  }
  const Tick stepTick = StepTick();
  if (m_take.stepMode) {
    // One undo step for each chord.
    if (!m_take.chordOpen) {
      song->StartNewOperation(kAddNoteOperation, 1);
      m_take.chordOpen = true;
    }
    // Not yet filed: the tick is only stored.
    note->SetTickValue(stepTick);
  } else {
    OpenTakeOperation();
  }
  {
    // Not through the song's publication, which would have the page make
    // the note's display objects one note at a time: shown below when asked
    // for, otherwise with all the others when the take ends.
    PublicationHold hold(m_context->GetNotifier());
    song->AddToList(note);
    hold.End(true);
  }
  ++m_take.notesAdded;
  if (m_context->GetControlFlags().useDodgyChannelFix && !song->GetTracks().empty() &&
      note->GetChannel() != kTrackChannel) {
    song->GetTracks().front()->SetChannel(note->GetChannel());
  }
  if (m_take.stepMode || m_context->GetControlFlags().showNotesWhileRecording) {
    if (DisplayList* list = m_core->GetDisplayList()) {
      list->AddObjects(DisplayObjectFactory::CreateDisplaysFor(m_core, note, graphics::OutputDeviceType::Screen));
    }
    ShowSongObject(m_core, note);
  }
  if (m_take.stepMode && m_take.builder->GetOpenNoteCount() == 0) {
    // The chord is complete: the marker moves on by the note length.
    m_take.chordOpen = false;
    MoveStepMarker(stepTick + m_context->GetCurrentToolProperties().GetDuration());
  }
}

Tick PlayWindowModel::TakeStopTick() {
  Tick tick = m_take.eventTick;
  if (m_take.inputStarted && m_take.converter != nullptr) {
    const std::int64_t elapsed = TakeClockMs().value_or(0);
    tick = std::max(tick, m_take.converter->GetTick(static_cast<int>(std::min<std::int64_t>(elapsed, INT_MAX)), false));
  }
  return tick;
}

void PlayWindowModel::FinishTake() {
  using namespace play_record;
  if (m_finishingTake || !m_take.active) {
    return;
  }
  m_finishingTake = true;
  m_take.active = false;
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song != nullptr) {
    const Tick stopTick = TakeStopTick();
    if (m_take.speedRecord) {
      m_take.builder = CreateNoteBuilder(m_context, song, &m_take.tracks, &m_take.staves);
      while (!m_take.queue.empty()) {
        const QueuedNote entry = m_take.queue.front();
        m_take.queue.pop_front();
        const auto channel = static_cast<std::uint8_t>(entry.status & 0x0F);
        const std::uint8_t kind = entry.status & 0xF0;
        if (kind == kPolyAfterTouch) {
          m_take.builder->AddAfterTouch(m_context, NotBeforeItsNoteOn(entry.tick, entry.key, channel), entry.key,
                                        entry.pitch.step, channel, entry.value);
        } else {
          HandleNote(entry.tick, entry.key, entry.pitch, entry.value, entry.patch, channel, kind);
        }
      }
    }
    // A note whose note-off never came (the take stopped, the device went)
    // ends at the stop.
    while (!m_take.sounding.empty() && m_take.builder != nullptr) {
      const auto [keyAndChannel, note] = *m_take.sounding.begin();
      const std::size_t before = m_take.sounding.size();
      HandleNote(stopTick, keyAndChannel.first, note.pitch, 0, static_cast<std::uint16_t>(m_recordPatch),
                 static_cast<std::uint8_t>(keyAndChannel.second), kNoteOff);
      if (m_take.sounding.size() == before) {
        m_take.sounding.erase(m_take.sounding.begin());
      }
    }
  }
  const bool changed = m_take.operationOpen || m_take.stepMode;
  QV_LOG_INFO("take ends: {} notes and {} events recorded", m_take.notesAdded, m_take.eventsAdded);
  const std::uint64_t lost = m_inbox != nullptr ? m_inbox->DroppedCount() - m_take.droppedAtStart : 0;
  const std::uint64_t badTimeStamps = m_take.badTimeStamps;
  m_take = Take{};
  if (badTimeStamps > 0) {
    QV_LOG_WARN("take ends: {} time stamps were out of step", badTimeStamps);
  }
  // One message for all that went wrong with the take.
  std::string troubles;
  if (lost > 0) {
    troubles = fmt::format(fmt::runtime(play_record::kTakeLostEventsText), lost);
  }
  if (badTimeStamps > 0) {
    troubles += (troubles.empty() ? "" : "\n\n") +
                fmt::format(fmt::runtime(play_record::kTakeBadTimeStampsText), badTimeStamps);
  }
  if (!troubles.empty() && m_message && !m_destroying) {
    m_message(troubles, play_record::kTakeRefusedTitle, message_box::kButtonsOk, message_box::kIconWarning);
  }
  if (changed) {
    RefreshAfterTake();
  }
  m_finishingTake = false;
}

void PlayWindowModel::RefreshAfterTake() {
  if (m_destroying || m_core == nullptr) {
    return;
  }
  // Laid out again and drawn: the take may have changed every bar it played.
  if (DisplayList* list = m_core->GetDisplayList()) {
    list->SetRelayout(true);
  }
  auto* frame = dynamic_cast<QVFrameWindow*>(m_core->GetFrameWindow());
  if (frame == nullptr) {
    return;
  }
  frame->RepaintPage();
  if (const auto song = m_context->GetSong()) {
    frame->RefreshPlayer(song->GetHighestNoteTick());
  }
}

}  // namespace qv
