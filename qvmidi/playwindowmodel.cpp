/*
 * Runs playback of a song: it opens the MIDI outputs, fills a player with a range of events and
 * lets a timer tick it. PlayAll, PlayStave, PlayTrack and PlaySelection differ in the grabber they
 * hand to Play, which does the common start. The player's reports travel as posted messages and
 * come back through the notifier, counted per playback so that a late one does not disturb a newer
 * run. Stop, the destructor and a current finished report all lead to OnPlayFinished, which
 * releases the player and the devices.
 */
#include "qvmidi/playwindowmodel.h"

#include <optional>
#include <string>
#include <utility>

#include "common/log.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/metronome/metronome.h"
#include "qvcleancore/metronome/song_metronome_timeline.h"
#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/song/track.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/tools/imusictool.h"
#include "qvwin32/midi/player.h"
#include "qvwin32/mididevices.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv {

namespace play_model {

// Bits of Play.UsePatchCaches.
constexpr int kCacheOn = 1 << 0;
constexpr int kCacheDrums = 1 << 1;
// Has an effect only together with kCacheOn, which CachePatches tests as well.
constexpr int kCacheBeforePlaying = 1 << 2;
// Bit of Metronome.Mode: the metronome clicks while playing.
constexpr int kMetronomeWhilePlaying = 1 << 1;
// Bit of Play.ControlPlayer: the end of the input ends the run.
constexpr int kInputEndsRun = 1 << 1;
// The play time a start builds before the timer starts: far more than the
// rest of a large score takes to build.
constexpr int kFirstPartMs = 2000;

// Gives the signed id that the device manager takes: a setting of 0xFFFFFFFF becomes -1.
std::int32_t DeviceId(std::uint32_t setting) { return static_cast<std::int32_t>(setting); }

// Whether the song holds a note, as a count of its notes above 0 would say;
// the first one found ends the walk.
bool SongHoldsANote(const ISong& song) {
  for (const ObjectList* list : {&song.GetNoteList(), &song.GetExtrasList()}) {
    for (const auto& [key, object] : *list) {
      if (object != nullptr && object->GetObjectType() == ObjectType::Note &&
          dynamic_cast<const MusicObjectBase*>(object.get()) != nullptr) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace play_model

PlayWindowModel::PlayWindowModel(IQVCoreContext* coreContext, ModelMessageCallback message,
                                 std::shared_ptr<play::IMidiDeviceManager> devices)
    : m_core(coreContext), m_devices(std::move(devices)), m_message(std::move(message)) {
  // The handler captures this, so the inbox must go before the members it uses; the destructor
  // resets it explicitly.
  m_inbox = std::make_unique<MidiInputInbox>(m_devices, [this](const MidiInputReport& report) {
    HandleInputReport(report);
  });
}

PlayWindowModel::~PlayWindowModel() {
  // What Stop does, without the stopped flag; no handler of ours may run
  // while the members go.
  m_subscriptions.clear();
  m_destroying = true;
  Halt();
  // The device closes with the recorder; its report goes nowhere now.
  m_recorder.reset();
  m_inbox.reset();
  m_playState = {};
}

void PlayWindowModel::SetContext(IQVContext* context, INotifier* notifier) {
  m_context = context;
  m_notifier = notifier;
  if (m_context != nullptr) {
    if (const auto config = m_context->GetConfig()) {
      m_timerSettings = play::ReadPlayTimerSettings(*config);
    }
  }
  if (m_notifier != nullptr) {
    // Arrived takes one posted report off its count, so it is asked once per event. The input's
    // end is sent without posting, and skipping Arrived for it keeps the counts in step with the
    // messages still under way.
    m_subscriptions.emplace_back(m_notifier->SubscribeEvent([this](EventType type, int status, int value) {
      // The input's end is reported here and now, not posted.
      m_staleReport = !m_reportingInputEnd && !m_reports->Arrived();
      // The flag stays set after this event, and MidiUpdatePlayBar reads it to ignore a position
      // report of an earlier playback.
      if (type == EventType::PlayFinished && !m_staleReport) {
        OnPlayFinished(status, value);
      }
    }));
  }
}

void PlayWindowModel::ShowMessage(const ModelMessage& message, int icon) {
  if (m_message) {
    m_message(message, kProgramTitle, message_box::kButtonsOk, icon);
  }
}

void PlayWindowModel::PublishStatus() {
  // A paused playback keeps m_playing set, so it is published as Playing.
  if (m_notifier != nullptr) {
    m_notifier->Notify(m_playing ? PlayerStatus::Playing : PlayerStatus::Stopped);
  }
}

// Starts a run of what the grabber finds between two ticks. A start of -1 means the play-from
// marker, or 0 without one; an end of -1 means the play-to marker, or the end of the music without
// one. With play-from at 960 and no play-to, a call with -1 and -1 plays from 960 to the end.
// Returns false when nothing was started; a run already in progress is refused without a message.
bool PlayWindowModel::Play(std::shared_ptr<IEventGrabber> grabber, Tick start, Tick end) {
  using namespace play_model;
  if (m_context == nullptr) {
    return false;
  }
  const auto config = m_context->GetConfig();
  const auto song = m_context->GetSong();
  PlayMarkerSet* markers = song != nullptr ? song->GetPlayMarkers() : nullptr;
  const Tick playFrom = markers != nullptr ? markers->GetPlayFrom() : -1;
  const Tick playTo = markers != nullptr ? markers->GetPlayTo() : -1;
  if (config != nullptr && config->GetInt("Play.ShowStartBeat", 0) != 0 && m_message) {
    m_message("start tick " + std::to_string(start) + " end tick " + std::to_string(end) + " recorder play from " +
                  std::to_string(playFrom) + " to " + std::to_string(playTo),
              "starting player in PlayWindowModel::Play", message_box::kButtonsOk, message_box::kIconNone);
  }
  if (const auto tool = m_core != nullptr ? m_core->GetCurrentMusicTool() : nullptr;
      tool != nullptr && tool->GetNotePlayer() != nullptr) {
    tool->ClearNotePlayer();
  }
  m_refreshRequested = false;
  // Without an output device the playback can still go into the player's
  // trace when the settings ask for one.
  const bool traceOnly = !HasAnyOutputDevice();
  if (traceOnly && !WritesPlayerTrace()) {
    ShowMessage(kNoOutputDeviceString, message_box::kIconError);
    return false;
  }
  if (m_playing || m_recording || m_recordRun) {
    return false;
  }
  m_countInTicks = 0;
  if (song == nullptr || !play_model::SongHoldsANote(*song)) {
    ShowMessage(kNoDataString, message_box::kIconNone);
    return false;
  }
  // From here on a failed start has to go through Stop, which drops the player prepared here.
  // OpenRunOutputs and StartPlayingTimer call it themselves before they return false.
  PreparePlayer();
  // A trace-only run skips this step: it opens no device, caches no patches and makes no
  // metronome.
  if (!traceOnly && !OpenRunOutputs(kCacheBeforePlaying, kMetronomeWhilePlaying)) {
    return false;
  }
  if (start == -1) {
    start = playFrom == -1 ? 0 : playFrom;
  }
  if (end == -1) {
    end = playTo;
  }
  // An end at or before the start counts as no end: start 1920 with a play-to marker at 960 plays
  // on to the end of the music.
  if (end == -1 || end <= start) {
    // A grabber of the note list finds the song's end in the walk that
    // gathers what it plays: the list is walked once.
    const std::optional<Tick> listEnd = grabber != nullptr ? grabber->GatherFindingEnd(start) : std::nullopt;
    end = listEnd.has_value() ? *listEnd : song->GetHighestNoteTick();
  }
  m_startTick = start;
  TimeBeatConverter converter(m_context, &song->GetGlobalsList(), 0);
  // The player's clock does not include the part of the song before the range, so
  // MidiUpdatePlayBar adds this time before it looks up a tick.
  m_startTime = converter.GetTime(start, false);
  const auto& filters = m_core->GetFilters();
  const auto playFilter = filters.find(FilterKind::Play);
  // The timer starts on the range's first seconds; the rest, which takes a
  // large score tens of milliseconds, is built while they play.
  m_playState.player->SetFirstPart(kFirstPartMs);
  // The player has its range and outputs before the timer can tick. It gets the metronome as a raw
  // pointer, so m_metronome must stay alive for as long as the player uses it.
  m_playState.player->Start(m_core, std::move(grabber), m_playOut, m_metronomeOut, m_timerSettings.intervalMs, start,
                            end, playFilter != filters.end() ? &playFilter->second : nullptr, true, false,
                            m_metronome.get());
  if (!StartPlayingTimer()) {
    return false;
  }
  try {
    m_playState.player->BuildRest();
  } catch (...) {
    // The ticks wait for the rest to end playback: without it they would
    // play silence until the user pressed Stop.
    Stop();
    throw;
  }
  return true;
}

// Acts as a toggle: during a playback or recording it stops the run and returns true without
// starting another. A caller that wants a restart has to call Stop first.
bool PlayWindowModel::PlayAll(Tick start, Tick end) {
  if (m_playing || m_recording || m_recordRun) {
    Stop();
    return true;
  }
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return false;
  }
  return Play(std::make_shared<TrackListEventGrabber>(&song->GetNoteList()), start, end);
}

// Plays the stave at the marker. It does not toggle as PlayAll does: Play refuses while a run is
// on. Without a state factory the grabber gets a null stave.
bool PlayWindowModel::PlayStave(Tick start, Tick end) {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return false;
  }
  std::shared_ptr<IStave> stave;
  if (IStateFactory* states = m_core != nullptr ? m_core->GetStateFactory() : nullptr) {
    stave = states->GetState().m_marker.GetStave();
  }
  return Play(std::make_shared<TrackListGetEventsOnStave>(&song->GetNoteList(), std::move(stave)), start, end);
}

bool PlayWindowModel::PlayTrack(Tick start, Tick end) {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return false;
  }
  // The current track is held weakly by the song; if it has gone, lock gives the grabber a null
  // track.
  return Play(std::make_shared<TrackListGetEventsOnTrack>(&song->GetNoteList(), song->GetCurrentTrack().lock()), start,
              end);
}

// The caller's start is ignored, because playback begins where the selection does.
bool PlayWindowModel::PlaySelection(Tick /*start*/, Tick end) {
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (song == nullptr) {
    return false;
  }
  auto grabber = std::make_shared<SelectListGetEvents>(&song->GetNoteList(), song->GetSelectList());
  // Read before the call, since the order in which arguments are evaluated is not fixed and the
  // grabber might already have been moved from.
  const Tick first = grabber->GetStartTick();
  return Play(std::move(grabber), first, end);
}

// Pausing stops the ticks but keeps the player, the outputs and m_playing. Resuming makes a new
// timer for the same player, as m_prepared is still set and PreparePlayer then does nothing.
void PlayWindowModel::TogglePause() {
  if (!m_playing || m_recording) {
    return;
  }
  if (m_paused) {
    m_paused = false;
    if (!StartTimer()) {
      // A resume that cannot tick would leave the buttons saying "playing"
      // over silence: the playback ends instead.
      ShowMessage(kNoTimerString, message_box::kIconError);
      Stop();
      return;
    }
  } else {
    m_paused = true;
    if (m_timerRunning) {
      // The timer is stopped directly because StopTimer would also discard the player that the
      // resume needs.
      m_playState.timer->Stop();
      m_timerRunning = false;
    }
    if (m_playState.player != nullptr) {
      m_playState.player->Stop();
    }
  }
  PublishStatus();
}

void PlayWindowModel::RequestRefresh() {
  if (m_playing || m_recording) {
    m_refreshRequested = true;
  }
}

void PlayWindowModel::Stop() {
  Halt();
  m_stopped = true;
}

// Takes a run down in order: the timer, the player it ticks, the recording, and then the clean-up
// shared with a run that ends by itself. It also serves starts that failed halfway, so parts of
// the run may not exist.
void PlayWindowModel::Halt() {
  m_paused = false;
  if (m_timerRunning) {
    m_playState.timer->Stop();
    m_timerRunning = false;
  }
  StopPlayer();
  StopRecording();
  // StopPlayer does nothing unless m_playing is set, so this call reaches a player whose run never
  // got as far as playing.
  if (m_playState.player != nullptr) {
    m_playState.player->Shutdown();
  }
  OnPlayFinished(0, 0);
}

// Called by Halt and for a current PlayFinished event, and it can be entered again from
// CloseInputAndThru. Its steps therefore have to cope with a run that is already partly or wholly
// taken down.
void PlayWindowModel::OnPlayFinished(int /*status*/, int /*value*/) {
  StopTimer();
  CloseOutput();
  if (m_metronomeOut != nullptr) {
    if (m_metronome != nullptr) {
      m_metronome->Reset();
      m_metronome.reset();
    }
    m_metronomeOut.reset();
  }
  CloseInputAndThru();
  if (m_recordRun) {
    m_recordRun = false;
    // The idle player of step recording goes with its run, so that the
    // next step recording can start.
    if (!m_prepared) {
      m_playState.player.reset();
    }
  }
}

// Ends the preparation along with the timer, so the next start builds a new player and time
// converter under a new playback number.
void PlayWindowModel::StopTimer() {
  if (m_timerRunning) {
    m_playState.timer->Stop();
    m_timerRunning = false;
  }
  if (m_prepared) {
    // A tick still running holds its own copy of the player.
    m_playState.player.reset();
    m_prepared = false;
    m_playTimeConverter.reset();
  }
}

void PlayWindowModel::StopPlayer() {
  if (!m_playing) {
    return;
  }
  // Null when a run ends by itself: StopTimer has already let the player go, and only the flag and
  // the published status remain to be changed.
  if (m_playState.player != nullptr) {
    m_playState.player->Shutdown();
  }
  m_playing = false;
  if (m_notifier != nullptr) {
    m_notifier->Notify(PlayerStatus::Stopped);
  }
}

void PlayWindowModel::CloseOutput() {
  StopPlayer();
  m_playOut.reset();
}

void PlayWindowModel::CloseInputAndThru() {
  StopRecording();
  if (m_input == nullptr) {
    return;
  }
  // Reset before the notification below, which can bring OnPlayFinished and this method in again
  // through the subscription. The nested call finds no input and returns, which ends the
  // recursion.
  m_input.reset();
  if (m_context != nullptr && (m_context->GetControlFlags().controlPlayer & play_model::kInputEndsRun) != 0 &&
      m_notifier != nullptr) {
    m_reportingInputEnd = true;
    m_notifier->Notify(EventType::PlayFinished, 0, 0);
    m_reportingInputEnd = false;
  }
  // The inbox lets go first, so the callback thread has stopped sending to the thru output when
  // the model drops its own reference.
  if (m_inbox != nullptr) {
    m_inbox->SetPassThrough(nullptr);
  }
  m_thruOut.reset();
}

void PlayWindowModel::CloseDevices() {
  if (m_playing || m_recording || m_recordRun) {
    Stop();
  }
  if (m_inbox != nullptr) {
    m_inbox->SetPassThrough(nullptr);
  }
  // Stop has released the outputs of a run; this catches those still open without one and resets
  // each device before letting it go.
  for (auto* out : {&m_playOut, &m_metronomeOut, &m_thruOut}) {
    if (*out != nullptr) {
      m_devices->ResetOutput(*out);
      out->reset();
    }
  }
  if (m_input != nullptr) {
    m_devices->ResetInput(m_input);
    m_input.reset();
  }
  // The recorder goes before the waiting input is handled, so that a report queued while it closes
  // can still be taken.
  m_recorder.reset();
  HandleWaitingInput();
}

// Moves the current position to the play-from marker, or back to 0 when it is already there. With
// play-from at 1920 and the current tick at 0, the first call publishes 1920 and a second
// publishes 0 and clears both markers. A running playback restarts from the new position.
void PlayWindowModel::UpdatePlayMarkers() {
  if (m_recording || m_paused || m_context == nullptr) {
    return;
  }
  const auto song = m_context->GetSong();
  PlayMarkerSet* markers = song != nullptr ? song->GetPlayMarkers() : nullptr;
  if (markers == nullptr) {
    return;
  }
  const Tick playFrom = markers->GetPlayFrom();
  if (playFrom == markers->GetCurrentTick()) {
    if (m_notifier != nullptr) {
      m_notifier->Notify(PropertyId::PlayTick, "0");
    }
    markers->SetPlayFrom(0);
    markers->SetCurrentTick(0);
  } else {
    if (m_notifier != nullptr) {
      m_notifier->Notify(PropertyId::PlayTick, std::to_string(playFrom));
    }
    markers->SetCurrentTick(static_cast<int>(playFrom));
  }
  if (m_playing) {
    // Without this Stop, PlayAll would merely end the run instead of restarting it.
    Stop();
    PlayAll(markers->GetCurrentTick(), -1);
  }
}

void PlayWindowModel::PlayFrom(Tick tick) {
  if (!m_playing || m_paused || m_recording) {
    return;
  }
  Stop();
  if (const auto song = m_context != nullptr ? m_context->GetSong() : nullptr) {
    if (PlayMarkerSet* markers = song->GetPlayMarkers()) {
      markers->SetCurrentTick(static_cast<int>(tick));
    }
  }
  // The end of -1 lets Play use the play-to marker; if that lies at or before the tick, playback
  // goes on to the end of the music.
  PlayAll(tick, -1);
}

// Publishes the play position as a tick. The message's own values are ignored: the time is read
// from the player on arrival, so a delayed message still shows the current position. Times and
// ticks outside the player's update window are not published.
void PlayWindowModel::MidiUpdatePlayBar(int /*first*/, int /*second*/) {
  if (m_staleReport) {
    QV_LOG_DEBUG("PlayWindowModel::MidiUpdatePlayBar: a report of an earlier playback");
    return;
  }
  // Copies: the tick may drop the model's references meanwhile.
  const play::PlayState state = m_playState;
  if (state.player == nullptr) {
    QV_LOG_DEBUG("PlayWindowModel::MidiUpdatePlayBar: no player");
    return;
  }
  const int time = state.player->GetTime();
  const int minTime = state.player->GetMinUpdateTime();
  const int maxTime = state.player->GetMaxUpdateTime();
  if (time < minTime || time > maxTime) {
    QV_LOG_DEBUG("PlayWindowModel::MidiUpdatePlayBar: time {} outside update window [{}, {}]", time, minTime, maxTime);
    return;
  }
  if (m_playTimeConverter == nullptr) {
    QV_LOG_DEBUG("PlayWindowModel::MidiUpdatePlayBar: no timeBeatConverter");
    return;
  }
  // For a range starting at song time 4000 and a player time of 500, the tick is looked up at
  // 4500; the ticks of the count-in are then taken off.
  const Tick tick = m_playTimeConverter->GetTick(m_startTime + time, false) - m_countInTicks;
  const Tick minBeat = state.player->GetMinUpdateBeat();
  const Tick maxBeat = state.player->GetMaxUpdateBeat();
  if (tick < minBeat || tick > maxBeat) {
    QV_LOG_DEBUG("PlayWindowModel::MidiUpdatePlayBar: tick {} outside update range [{}, {}]", tick, minBeat, maxBeat);
    return;
  }
  QV_LOG_DEBUG("PlayWindowModel::MidiUpdatePlayBar: Notify Play.Tick {}", tick);
  if (m_notifier != nullptr) {
    m_notifier->Notify(PropertyId::PlayTick, std::to_string(tick));
  }
}

// Starts a new playback number and turns reports still under way into an earlier playback's. If 3
// are outstanding, the next three calls of Arrived return false and the fourth returns true. The
// sum accumulates, so several quick restarts are covered as well.
std::uint64_t PlayWindowModel::Reports::BeginPlayback() {
  const std::lock_guard lock(m_mutex);
  m_postedByEarlier += std::exchange(m_postedByCurrent, 0);
  return ++m_playback;
}

void PlayWindowModel::Reports::Post(std::uint64_t playback, const std::function<bool()>& post) {
  // Counted and posted under the lock: a new playback begun meanwhile finds
  // the report counted as an earlier one's.
  const std::lock_guard lock(m_mutex);
  // A publisher of an earlier playback fails the number test and posts nothing. A post that fails
  // is not counted, since no message will arrive to take it off again.
  if (playback == m_playback && post()) {
    ++m_postedByCurrent;
  }
}

bool PlayWindowModel::Reports::Arrived() {
  const std::lock_guard lock(m_mutex);
  // The messages arrive in the order they were posted: the earlier
  // playbacks' first.
  if (m_postedByEarlier > 0) {
    --m_postedByEarlier;
    return false;
  }
  // With both counts at 0 the event did not come through Post, and it is accepted as current.
  if (m_postedByCurrent > 0) {
    --m_postedByCurrent;
  }
  return true;
}

// Making a publisher begins a new playback, which silences the previous publisher, so it must be
// made once per player. A poster set in m_reportPoster takes the place of the frame window.
play::MidiEventPublisher PlayWindowModel::MakeUiPublisher() const {
  ReportPoster post = m_reportPoster;
  if (!post) {
    auto* frame = m_core != nullptr ? dynamic_cast<QVFrameWindow*>(m_core->GetFrameWindow()) : nullptr;
    if (frame == nullptr) {
      // With no frame window to post to, the publisher is empty and no new playback number is
      // taken.
      return {};
    }
    post = [frame](EventType type, int first, int second) {
      return frame->PostPlayerMessage(static_cast<int>(type), first, second);
    };
  }
  return [post = std::move(post), reports = m_reports, playback = m_reports->BeginPlayback()](
             EventType type, int first, int second) {
    reports->Post(playback, [&] { return post(type, first, second); });
  };
}

// Builds the sink, the player and the time converter for one run. Play calls it early and
// StartTimer calls it again; m_prepared makes the second call do nothing until StopTimer clears
// it.
void PlayWindowModel::PreparePlayer() {
  if (m_prepared || m_context == nullptr) {
    return;
  }
  const auto config = m_context->GetConfig();
  std::shared_ptr<play::IMidiEventPlayer> sink;
  // A true answer implies that there is a config, so it is used below without a test. When both
  // sinks are combined, only the device's gets the publisher, or each report would be posted
  // twice.
  if (WritesPlayerTrace()) {
    const std::string name = config->GetString("Debug.SavePlayerToFileName", play::kDefaultPlayerTraceName);
    const auto file = play::PlayerTraceFilePath(name, m_core->GetLogFileName().parent_path());
    // With no device to send to, the trace alone carries the playback and
    // its reports.
    sink = HasAnyOutputDevice()
               ? play::MakeCompositeMidiEventPlayer(play::MakeWindowsMidiEventPlayer(MakeUiPublisher()),
                                                    play::MakeFileMidiEventPlayer({}, file))
               : play::MakeFileMidiEventPlayer(MakeUiPublisher(), file);
  } else {
    sink = play::MakeWindowsMidiEventPlayer(MakeUiPublisher());
  }
  m_playState.sink = sink;
  m_playState.player = play::MakePlayer(std::move(sink));
  m_prepared = true;
  const auto song = m_context->GetSong();
  m_playTimeConverter =
      std::make_unique<TimeBeatConverter>(m_context, song != nullptr ? &song->GetGlobalsList() : nullptr, 0);
}

bool PlayWindowModel::HasAnyOutputDevice() {
  const auto& countOutputs = win::Winmm().outGetNumDevs;
  // An empty outGetNumDevs counts as having no device.
  return countOutputs && countOutputs() != 0;
}

bool PlayWindowModel::WritesPlayerTrace() const {
  const auto config = m_context != nullptr ? m_context->GetConfig() : nullptr;
  return config != nullptr && config->GetBool("Debug.SavePlayerToFile", false);
}

bool PlayWindowModel::StartTimer() {
  PreparePlayer();
  m_playState.timer = play::MakePlayTimer(m_timerSettings);
  // The timer gets the address of a member, so it must be stopped before the model goes; the
  // destructor does that through Halt.
  m_timerRunning = m_playState.timer->Start(&m_playState);
  return m_timerRunning;
}

bool PlayWindowModel::StartPlayingTimer() {
  if (!StartTimer()) {
    ShowMessage(kNoTimerString, message_box::kIconError);
    Stop();
    return false;
  }
  // Set only once the timer runs. A failed start was not published as Playing, and StopPlayer
  // accordingly publishes no Stopped for it.
  m_playing = true;
  PublishStatus();
  return true;
}

// Opens the devices of a run. The two bits select which settings apply, so the kind of run decides
// when patches are cached and the metronome clicks. On failure the message has been shown and the
// run stopped.
bool PlayWindowModel::OpenRunOutputs(int cacheBit, int metronomeBit) {
  // The output first: caching acts on the device that plays.
  int openResult = MMSYSERR_NOERROR;
  if (OpenOutput(&openResult) == nullptr) {
    ShowMessage(m_devices->GetErrorText(openResult), message_box::kIconError);
    Stop();
    return false;
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  if ((flags.usePatchCaches & cacheBit) != 0) {
    CachePatches();
  }
  if ((flags.metronomeMode & metronomeBit) != 0) {
    OpenMetronome(false);
  }
  return true;
}

std::shared_ptr<play::SharedMidiOutHandle> PlayWindowModel::OpenOutput(int* result) {
  // An output that is already open is reused and the result is left untouched, which is why the
  // caller sets it to MMSYSERR_NOERROR beforehand.
  if (m_playOut == nullptr && m_context != nullptr) {
    m_playOut = m_devices->OpenOutputDevice(play_model::DeviceId(m_context->GetControlFlags().playerDevice), result);
  }
  return m_playOut;
}

void PlayWindowModel::OpenMetronome(bool countIn) {
  if (m_metronomeOut != nullptr || m_context == nullptr) {
    return;
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  if (m_metronome == nullptr) {
    // The clicks follow a copy of the song's time signatures: the player
    // asks for them on its own thread.
    std::shared_ptr<const IMetronomeTimeline> timeline;
    if (const auto song = m_context->GetSong()) {
      timeline = std::make_shared<SongMetronomeTimeline>(song->GetGlobalsList(), song->GetCrotchetDuration(),
                                                         flags.defaultNumerator, flags.defaultDenominator);
    }
    m_metronome = std::make_unique<Metronome>(*m_context->GetConfig(), std::move(timeline));
    m_metronome->LoadSettings(countIn);
  }
  // With allMidiOutput set, the clicks go to the device that plays the song.
  m_metronomeOut = m_devices->OpenOutputDevice(
      play_model::DeviceId(flags.allMidiOutput ? flags.playerDevice : flags.metronomeDevice));
}

void PlayWindowModel::CachePatches() {
  using namespace play_model;
  const ControlFlags& flags = m_context->GetControlFlags();
  if ((flags.usePatchCaches & kCacheOn) == 0 || !m_devices->DeviceSupportsPatchCaching(DeviceId(flags.playerDevice)) ||
      m_playOut == nullptr) {
    return;
  }
  play::PatchCacheTable table{};
  // Bit n of drumPatch marks channel n as a drum channel: 0x0200 marks channel 9. Channels outside
  // 0 to 15 count as drums too, which keeps them out of the shift in add.
  const auto isDrum = [&flags](int channel) {
    return channel < 0 || channel > 15 || ((flags.drumPatch >> channel) & 1) != 0;
  };
  const auto add = [&table, &isDrum](int patch, int channel) {
    if (patch >= 0 && patch <= 127 && !isDrum(channel)) {
      // Each patch has a mask of the channels that use it: patch 40 on channels 0 and 2 gives
      // table[40] the value 5.
      table[static_cast<std::size_t>(patch)] |= static_cast<std::uint16_t>(1u << channel);
    }
  };
  if (const auto song = m_context->GetSong()) {
    for (const auto& track : song->GetTracks()) {
      if (track != nullptr) {
        add(track->GetPatch(), track->GetChannel());
      }
    }
  }
  const auto config = m_context->GetConfig();
  // The click sounds are cached with the song's patches, unless their channel is a drum channel,
  // which add skips.
  add(config->GetInt("Metronome.DownPatch", 0), config->GetInt("Metronome.DownChannel", 0));
  add(config->GetInt("Metronome.UpPatch", 0), config->GetInt("Metronome.UpChannel", 0));
  m_devices->CachePatches(m_playOut, flags.patchBank, table, true);
  if ((flags.usePatchCaches & kCacheDrums) != 0) {
    // The table is reused with a different meaning: each entry now stands for a drum key and asks
    // for it on the drum channels.
    table.fill(static_cast<std::uint16_t>(flags.drumPatch & 0xFFFF));
    m_devices->CacheDrumPatches(m_playOut, flags.drumPatchBank, table, true);
  }
}

}  // namespace qv
