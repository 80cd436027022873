/*
 * Produces metronome clicks one at a time by stepping a position beat by beat through the bars an
 * IMetronomeTimeline reports. The first request after Reset starts the run at its from tick.
 * LoadSettings has to supply the two sounds after a Reset, as no click is given without them.
 * GetCurrentClick parks the click it takes in m_pending, and GetNextClick hands that one out
 * first.
 */
#include "qvcleancore/metronome/metronome.h"

#include <limits>
#include <string>
#include <utility>

namespace qv {

namespace {

constexpr std::int64_t kTickMax = std::numeric_limits<Tick>::max();
constexpr std::int64_t kTickMin = std::numeric_limits<Tick>::min();

}  // namespace

Metronome::Metronome(const IConfig& config, std::shared_ptr<const IMetronomeTimeline> timeline)
    : m_config(config), m_timeline(std::move(timeline)) {}

Metronome::Sound Metronome::ReadSound(const char* prefix, const Sound& defaults) const {
  const std::string key(prefix);
  Sound sound;
  sound.pitch = m_config.GetInt(key + "Pitch", defaults.pitch);
  sound.velocity = m_config.GetInt(key + "Velocity", defaults.velocity);
  sound.duration = m_config.GetInt(key + "Duration", defaults.duration);
  sound.channel = m_config.GetInt(key + "Channel", defaults.channel);
  sound.patch = m_config.GetInt(key + "Patch", defaults.patch);
  return sound;
}

void Metronome::LoadSettings(bool countInEnabled) {
  m_countInEnabled = countInEnabled;
  m_countIn = m_config.GetInt("Metronome.CountIn", 0);
  m_countInDone = 0;
  m_offset = 0;
  m_downSound = ReadSound("Metronome.Down", Sound{84, 110, 20, 0, 0});
  m_upSound = ReadSound("Metronome.Up", Sound{72, 75, 12, 0, 0});
  m_pending.reset();
}

void Metronome::Reset() {
  m_started = false;
  m_pending.reset();
  m_downSound.reset();
  m_upSound.reset();
}

// Caches the bar's edges and beat length, so the timeline is asked again only when the position
// reaches the next bar.
void Metronome::MoveToBarAt(Tick tick) {
  m_bar = m_timeline->GetBarAtTick(tick);
  m_barStart = m_timeline->GetBarStartTick(m_bar);
  m_nextBarStart = m_timeline->GetBarStartTick(m_bar + 1);
  m_beatLength = m_timeline->GetBeatLengthAtTick(tick);
}

void Metronome::StartAt(Tick from) {
  m_started = true;
  m_countInDone = 0;
  m_offset = 0;
  m_exhausted = false;
  m_position = from;
  if (m_timeline) {
    MoveToBarAt(from);
  }
  m_pending.reset();
}

std::optional<MetronomeClick> Metronome::GetNextClick(Tick from, Tick to) {
  if (!m_started) {
    StartAt(from);
  }
  if (!m_downSound || !m_upSound || !m_timeline) {
    return std::nullopt;
  }
  if (m_pending) {
    // A parked click is handed out whatever from and to are now, since the position has already
    // moved past it.
    return std::exchange(m_pending, std::nullopt);
  }
  if (m_exhausted || (to > from && m_position > to)) {
    return std::nullopt;
  }
  // A beat length of 0 would click at one tick for ever.
  if (m_beatLength <= 0) {
    return std::nullopt;
  }

  // The position goes back while m_offset keeps the given ticks rising. With from 0, a bar of
  // 1920, beats of 480 and a count-in of 1, the clicks at 0 to 1440 are followed by the same
  // positions at 1920 to 3360, and the second bar starts at 3840.
  if (m_position == m_nextBarStart && m_countInEnabled && m_countInDone < m_countIn) {
    // The bar just clicked is clicked again, one bar length later.
    m_position = from;
    m_offset += static_cast<std::int64_t>(m_nextBarStart) - m_barStart;
    ++m_countInDone;
  }
  // Catch up with the bar that holds the click: on a bar line the new bar
  // starts with its down-beat and its own beat length; a bar shorter than a
  // beat is stepped over whole.
  if (m_position >= m_nextBarStart) {
    MoveToBarAt(m_position);
    if (m_beatLength <= 0) {
      return std::nullopt;
    }
  }

  const std::int64_t tick = static_cast<std::int64_t>(m_position) + m_offset;
  if (tick > kTickMax || tick < kTickMin) {
    m_exhausted = true;
    return std::nullopt;
  }
  const bool down = m_position == m_barStart;
  const Sound& sound = down ? *m_downSound : *m_upSound;
  MetronomeClick click{static_cast<Tick>(tick), down,          sound.pitch, sound.velocity,
                       sound.duration,          sound.channel, sound.patch};

  const std::int64_t next = static_cast<std::int64_t>(m_position) + m_beatLength;
  // The click in hand is still returned; later requests find m_exhausted set, which StartAt
  // clears.
  if (next > kTickMax) {
    m_exhausted = true;
  } else {
    m_position = static_cast<Tick>(next);
  }
  m_pending.reset();
  return click;
}

std::optional<MetronomeClick> Metronome::GetCurrentClick(Tick from, Tick to) {
  if (!m_pending) {
    // GetNextClick empties m_pending before it returns, so the click must be stored afterwards. An
    // empty result is not remembered, and the next call asks again.
    m_pending = GetNextClick(from, to);
  }
  return m_pending;
}

}  // namespace qv
