#include "qvwin32/midi/player.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/metronome/imetronome.h"
#include "qvcleancore/midi/eventproxyfactory.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/eventgrabber.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/symbols/filter.h"
#include "qvwin32/midi/mididevicemanager.h"
#include "qvwin32/midi/midieventplayer.h"
#include "qvwin32/midi/playtick.h"

namespace qv::play {

namespace {

// Held by every Shutdown for its whole run; not the play tick's lock.
std::mutex& PlayerShutdownMutex() {
  static std::mutex mutex;
  return mutex;
}

HMIDIOUT PlayerHandleOf(const std::shared_ptr<SharedMidiOutHandle>& out) { return out ? out->Get() : nullptr; }

// The update-window maxima are kept as the setting times 32767, wrapping as
// a signed 32-bit product.
std::int32_t PlayerUpdateWindowMaximum(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(value) * 32767));
}

// The number of bytes of the message a status byte starts, 0 when it is not
// a status of a short message.
std::size_t PlayerShortMessageLength(std::uint8_t status) {
  if (status < 0x80 || status == 0xF0 || status == 0xF7) return 0;
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 2;
    case 0xF0:
      break;
    default:
      return 3;
  }
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 2;
    case 0xF2:
      return 3;
    default:
      return 1;
  }
}

// A metronome click as the factory plays it: a note without a track, keyed
// by its pitch.
std::shared_ptr<IMusicObjectBase> PlayerClickNote(IQVCoreContext* context, const std::shared_ptr<ISong>& song,
                                                  const MetronomeClick& click) {
  return Note::Create(context, song, context->GetNotifier(), context->GetUndoManager(), std::weak_ptr<ITrack>{},
                      std::weak_ptr<IStave>{}, click.tick, click.pitch, click.duration,
                      static_cast<std::uint16_t>(click.velocity), static_cast<std::uint16_t>(click.patch),
                      static_cast<std::uint8_t>(click.channel), 0, Orientation::Up, false, HeadType::Normal,
                      Accent::None, false, ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
}

}  // namespace

bool PackShortMessage(const MidiBytes& bytes, std::uint32_t& packed) {
  const std::size_t length = bytes.empty() ? 0 : PlayerShortMessageLength(bytes[0]);
  if (length == 0) return false;
  packed = 0;
  for (std::size_t i = 0; i < length && i < bytes.size(); ++i) {
    packed |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  }
  return true;
}

Player::Player(std::shared_ptr<IMidiEventPlayer> sink) : m_sink(std::move(sink)) {}

Player::~Player() = default;

void Player::Start(IQVCoreContext* context, std::shared_ptr<IEventGrabber> grabber,
                   std::shared_ptr<SharedMidiOutHandle> playOut, std::shared_ptr<SharedMidiOutHandle> metronomeOut,
                   int msPerTick, Tick startTick, Tick endTick, const Filter* filter, bool sendEvents, bool recordMode,
                   IMetronome* metronome) {
  if (IsStarted() || context == nullptr) {
    m_firstPartMs = 0;
    return;
  }
  m_grabber = std::move(grabber);
  BeginRun(context, startTick);
  m_rangedStart = true;
  m_recordMode = recordMode;
  m_sendEvents = sendEvents;
  m_endTick = endTick;
  const auto config = context->GetConfig();
  m_minUpdateTime = config->GetInt("Play.MinUpdateTime", 0);
  m_maxUpdateTime = PlayerUpdateWindowMaximum(config->GetInt("Play.MaxUpdateTime", 0x7fff));
  m_minUpdateBeat = config->GetInt("Play.MinUpdateBeat", 0);
  m_maxUpdateBeat = PlayerUpdateWindowMaximum(config->GetInt("Play.MaxUpdateBeat", 0x7fff));
  m_playOut = std::move(playOut);
  m_metronomeOut = std::move(metronomeOut);
  m_msPerTick = msPerTick;
  m_metronome = metronome;
  BuildRange(filter);
}

void Player::StartIdle(IQVCoreContext* context) {
  if (IsStarted() || context == nullptr) return;
  // The clock starts again from 0 too: the record range is measured from
  // this start, not from an earlier playback of the same player.
  BeginRun(context, 0);
  m_rangedStart = false;
  m_buffer.reset();
  m_sendEvents = false;
  m_recordMode = true;
  m_endTick = 0;
  m_metronome = nullptr;
  m_factory = std::make_unique<EventProxyFactory>(context, context->GetSong(), 0, 0, 0);
}

void Player::Restart(IQVCoreContext* context, Tick startTick) {
  if (IsStarted() || context == nullptr) return;
  BeginRun(context, startTick);
  BuildRange(nullptr);
}

void Player::BeginRun(IQVCoreContext* context, Tick startTick) {
  m_context = context;
  m_finished = false;
  m_tickCount = 0;
  m_startTick = startTick;
  m_recordingStarted = false;
  m_inputError = false;
  m_time = 0;
}

void Player::BuildRange(const Filter* filter) {
  m_buffer = std::make_unique<PlayEventBuffer>();
  m_factory.reset();
  m_converter.reset();
  m_startTime = 0;
  const auto song = m_context->GetSong();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  m_converter = std::make_unique<TimeBeatConverter>(m_context, &song->GetGlobalsList(), 0);
  m_startTime = m_converter->GetTime(m_startTick, false);
  m_factory = std::make_unique<EventProxyFactory>(m_context, song, static_cast<std::int32_t>(song->GetStaves().size()),
                                                  m_startTick, m_endTick);
  WriteBlock(filter);
}

void Player::WriteBlock(const Filter* filter) {
  FreeBuffer();
  m_buffer = std::make_unique<PlayEventBuffer>();
  const std::int32_t firstPartMs = std::exchange(m_firstPartMs, 0);
  m_buildingRest = false;
  m_heldOpening.clear();
  // A range that ends before it starts holds nothing; an end of 0 is open.
  if (!m_factory || !m_converter || (m_endTick != 0 && m_endTick < m_startTick)) return;

  auto opening = m_factory->MakeInitialTrackEvents(filter);
  Tick limit = std::numeric_limits<Tick>::max();
  if (firstPartMs > 0) {
    const std::int64_t limitTime = std::int64_t{m_startTime} + firstPartMs;
    limit = m_converter->GetTick(static_cast<int>(std::min<std::int64_t>(limitTime, INT_MAX)), false);
    m_restFilter = filter;
    m_buildingRest = true;
  }
  std::vector<MidiEventRecord> events = MakeRangeEvents(filter, *m_converter, limit);
  // Without one message of the range the song has nothing to play: the
  // tracks' opening messages are left out too, so playback ends at once.
  // A first part without one keeps them for the rest.
  if (events.empty()) {
    if (firstPartMs > 0) m_heldOpening = std::move(opening);
    return;
  }
  auto& records = m_buffer->records;
  records.reserve(opening.size() + events.size());
  AppendRecords(opening, records);
  AppendRecords(events, records);
  m_buffer->cursor = 0;
}

std::vector<MidiEventRecord> Player::MakeRangeEvents(const Filter* filter, TimeBeatConverter& converter, Tick limit) {
  const auto song = m_context->GetSong();
  const Filter noFilter;
  const Filter& grabFilter = filter != nullptr ? *filter : noFilter;
  EventProxyFactory::NextObject next =
      [&](const std::shared_ptr<IMusicObjectBase>& /*previous*/) -> std::shared_ptr<IMusicObjectBase> {
    std::optional<MetronomeClick> click;
    if (m_metronome != nullptr && m_startTick < m_endTick) click = m_metronome->GetCurrentClick(m_startTick, m_endTick);
    std::shared_ptr<IMusicObjectBase> event;
    if (m_sendEvents && m_grabber) event = m_grabber->PeekEvent(grabFilter, m_startTick, m_endTick);
    if (click && (!event || click->tick < event->GetPlayTick())) {
      if (click->tick >= limit) return nullptr;
      m_metronome->GetNextClick(m_startTick, m_endTick);
      return PlayerClickNote(m_context, song, *click);
    }
    // Peeked, not taken: an object at or past the limit starts the rest.
    if (event && event->GetPlayTick() < limit) return m_grabber->NextEvent(grabFilter, m_startTick, m_endTick);
    return nullptr;
  };
  std::vector<MidiEventRecord> events;
  // A note gives two messages: room for them at once, as for the records,
  // rather than a block grown by doubling (each fresh page costs). The first
  // seconds of a range hold few of them.
  if (m_grabber && limit == std::numeric_limits<Tick>::max()) events.reserve(2 * m_grabber->GatheredCount());
  m_factory->WriteBlock(events, converter, -m_startTime, next);
  return events;
}

void Player::AppendRecords(std::vector<MidiEventRecord>& events, std::vector<PlayEventRecord>& records) {
  const HMIDIOUT playOut = PlayerHandleOf(m_playOut);
  const HMIDIOUT metronomeOut = PlayerHandleOf(m_metronomeOut);
  for (auto& event : events) {
    if (event.data.empty()) continue;
    PlayEventRecord record;
    record.out = event.noTrack != 0 ? metronomeOut : playOut;
    record.time = static_cast<std::int32_t>(event.time);
    if (event.data[0] == 0xF0) {
      record.longMessage = std::make_shared<MidiSysExType>(std::move(event.data));
      record.header = m_sink->PrepareLongMessage(record.out, record.longMessage->data(),
                                                 static_cast<std::uint32_t>(record.longMessage->size()));
    } else if (!PackShortMessage(event.data, record.shortMessage)) {
      QV_LOG_WARN("a MIDI message starting with 0x{:02x} cannot be played; it is left out", event.data[0]);
      continue;
    }
    records.push_back(std::move(record));
  }
}

void Player::BuildRest() {
  if (!m_buildingRest) return;
  std::vector<PlayEventRecord> rest;
  const auto song = m_context != nullptr ? m_context->GetSong() : nullptr;
  if (m_factory && song) {
    // A converter of its own: the first part has asked its converter up to
    // the ends of its notes, past where the rest starts.
    TimeBeatConverter converter(m_context, &song->GetGlobalsList(), 0);
    std::vector<MidiEventRecord> events = MakeRangeEvents(m_restFilter, converter, std::numeric_limits<Tick>::max());
    if (!events.empty()) {
      rest.reserve(m_heldOpening.size() + events.size());
      AppendRecords(m_heldOpening, rest);
      AppendRecords(events, rest);
    }
  }
  m_heldOpening.clear();
  // 0 note-off, 1 anything else, 2 note-on, as the factory orders them.
  const auto rank = [](const PlayEventRecord& record) {
    if (record.longMessage) return 1;
    const std::uint32_t kind = record.shortMessage & 0xF0;
    return kind == 0x80 ? 0 : kind == 0x90 ? 2 : 1;
  };
  const auto before = [&rank](const PlayEventRecord& a, const PlayEventRecord& b) {
    return a.time != b.time ? a.time < b.time : rank(a) < rank(b);
  };
  std::vector<PlayEventRecord> replaced;
  // Only this thread resizes the records, so their room is made before the
  // ticks are held.
  std::vector<PlayEventRecord> merged;
  if (m_buffer) merged.reserve(m_buffer->records.size() + rest.size());
  RunWhilePlayTicksWait([&] {
    if (m_buffer) {
      // What the ticks have sent stays as it is; the first part's objects
      // come before the rest's at one time and rank, as in one build.
      auto& records = m_buffer->records;
      const auto sent = static_cast<std::ptrdiff_t>(std::min(m_buffer->cursor, records.size()));
      std::move(records.begin(), records.begin() + sent, std::back_inserter(merged));
      std::merge(std::make_move_iterator(records.begin() + sent), std::make_move_iterator(records.end()),
                 std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()),
                 std::back_inserter(merged), before);
      replaced.swap(records);
      records.swap(merged);
    }
    m_buildingRest = false;
  });
}

void Player::SilenceSoundingNotes(const std::string& label) {
  if (!m_buffer) return;
  // Count what the sent records left sounding, per output, channel and key,
  // and which pedals that hold notes on (sustain, sostenuto, hold 2) they
  // left down: a released key sounds on under a pedal.
  std::map<std::tuple<HMIDIOUT, std::uint8_t, std::uint8_t>, int> sounding;
  std::map<std::tuple<HMIDIOUT, std::uint8_t, std::uint8_t>, bool> pedalDown;
  const auto& records = m_buffer->records;
  for (std::size_t i = 0; i < m_buffer->cursor && i < records.size(); ++i) {
    const auto& record = records[i];
    if (record.longMessage) continue;
    const auto status = static_cast<std::uint8_t>(record.shortMessage & 0xF0);
    const auto channel = static_cast<std::uint8_t>(record.shortMessage & 0x0F);
    const auto key = static_cast<std::uint8_t>((record.shortMessage >> 8) & 0x7F);
    const auto velocity = (record.shortMessage >> 16) & 0x7F;
    if (status == 0x90 && velocity != 0) {
      ++sounding[{record.out, channel, key}];
    } else if (status == 0x80 || status == 0x90) {
      const auto found = sounding.find({record.out, channel, key});
      if (found != sounding.end() && --found->second == 0) sounding.erase(found);
    } else if (status == 0xB0 && (key == 64 || key == 66 || key == 69)) {
      // The controller number is where a note's key is; 64 and above is down.
      pedalDown[{record.out, channel, key}] = velocity >= 64;
    }
  }
  for (const auto& [note, count] : sounding) {
    const auto& [out, channel, key] = note;
    const std::uint32_t noteOff = 0x80U | channel | (static_cast<std::uint32_t>(key) << 8);
    for (int i = 0; i < count; ++i) m_sink->SendShortMessage(0, out, noteOff, label);
  }
  for (const auto& [pedal, down] : pedalDown) {
    if (!down) continue;
    const auto& [out, channel, controller] = pedal;
    m_sink->SendShortMessage(0, out, 0xB0U | channel | (static_cast<std::uint32_t>(controller) << 8), label);
  }
}

void Player::FreeBuffer() {
  if (!m_buffer) return;
  for (auto& record : m_buffer->records) {
    if (record.longMessage) m_sink->UnprepareLongMessage(record.out, std::exchange(record.header, nullptr));
  }
  m_buffer.reset();
}

bool Player::Stop() {
  SilenceSoundingNotes("stopping buf 1");
  m_factory.reset();
  return true;
}

bool Player::Shutdown() {
  const std::lock_guard lock(PlayerShutdownMutex());
  if (!IsStarted()) return true;
  SilenceSoundingNotes("");
  if (m_rangedStart) {
    m_converter.reset();
    FreeBuffer();
  }
  m_context = nullptr;
  m_metronome = nullptr;
  m_factory.reset();
  m_buildingRest = false;
  m_heldOpening.clear();
  return true;
}

std::shared_ptr<IPlayer> MakePlayer(std::shared_ptr<IMidiEventPlayer> sink) {
  return std::make_shared<Player>(std::move(sink));
}

}  // namespace qv::play
