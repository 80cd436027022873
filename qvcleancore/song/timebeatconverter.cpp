/*
 * Answers time and tick queries from two neighbouring tempo stretches, m_current and m_next, and
 * the rate of the first. Reset builds the pair from the head of the list, Advance shifts it
 * forward mark by mark, and GetTick and GetTime interpolate inside m_current once the asked point
 * lies between the two. When the marks run out, MarkEnd puts a limit at kEndTick into m_next. The
 * rate has to follow each change of m_current, because the time of the next mark is computed from
 * it.
 */
#include "qvcleancore/song/timebeatconverter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {
namespace {

// A double held to the int range; NaN gives 0.
int ClampToInt(double value) {
  // NaN passes through std::clamp unchanged, and converting it to int is undefined, so it is
  // caught first.
  if (std::isnan(value)) {
    return 0;
  }
  constexpr double kLowest = std::numeric_limits<int>::min();
  constexpr double kHighest = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(value, kLowest, kHighest));
}

}  // namespace

TimeBeatConverter::TimeBeatConverter(IQVContext* context, const ObjectList* globalsList, Tick startTick)
    : m_context(context),
      m_list(globalsList != nullptr ? globalsList : &songedit::EmptyObjectList()),
      m_position(m_list->cbegin()),
      m_startTick(startTick) {
  // Reset reads the settings through the context, so the check has to come before it.
  if (m_context == nullptr) {
    throw std::invalid_argument("a time-and-beat converter needs a context");
  }
  Reset();
}

double TimeBeatConverter::TicksPerMillisecond(double tempo, Tick crotchetDuration) {
  return static_cast<double>(crotchetDuration) * tempo / 60000.0;
}

// A rate of 0 would make the divisions in SetNextFromMark and GetTime divide by zero.
std::int32_t TimeBeatConverter::PlayableTempo(std::int32_t tempo) const { return tempo > 0 ? tempo : m_defaultTempo; }

void TimeBeatConverter::UseCurrentRate() {
  m_ticksPerMs = TicksPerMillisecond(static_cast<double>(m_current.tempo), m_crotchetDuration);
}

void TimeBeatConverter::SetNextFromMark(Tick tick, std::int32_t tempo) {
  m_next.tick = tick;
  // Needs m_current and its rate already in place. With 480 ticks to a crotchet and tempo 120 the
  // rate is 0.96 ticks per millisecond, so a mark at tick 960 after a stretch from tick 0 gets
  // time 1000.
  m_next.time =
      m_current.time + static_cast<double>(m_next.tick - static_cast<std::int64_t>(m_current.tick)) / m_ticksPerMs;
  m_next.tempo = PlayableTempo(tempo);
}

void TimeBeatConverter::MarkEnd() {
  m_current = m_next;
  UseCurrentRate();
  m_next.time = std::numeric_limits<double>::max();
  m_next.tick = kEndTick;
}

bool TimeBeatConverter::ReadTempoMark(const IPersistable& entry, Tick& tick, std::int32_t& tempo) {
  if (entry.GetObjectType() != ObjectType::Tempo) {
    return false;
  }
  const auto* mark = dynamic_cast<const Tempo*>(&entry);
  if (mark == nullptr) {
    return false;
  }
  tick = mark->GetTick();
  tempo = mark->GetTempo();
  return true;
}

void TimeBeatConverter::Reset() {
  const std::int32_t configured = m_context->GetControlFlags().defaultTempo;
  m_defaultTempo = configured > 0 ? configured : kFallbackTempo;
  m_crotchetDuration = std::max<Tick>(1, m_context->GetCrotchetDuration());

  m_current = TempoSegment{0.0, 0, m_defaultTempo};
  m_position = m_list->cbegin();
  UseCurrentRate();
  m_next = m_current;
  // Marks at tick 0 replace the default tempo instead of ending a stretch: with marks at 0 and
  // 960, the first pass puts the mark at 0 into m_next, the second moves it to m_current and stops
  // with 960 in m_next.
  while (m_position != m_list->cend() && m_next.tick == 0) {
    const IPersistable& entry = *m_position->second;
    ++m_position;
    Tick tick = 0;
    std::int32_t tempo = 0;
    if (ReadTempoMark(entry, tick, tempo)) {
      m_current = m_next;
      UseCurrentRate();
      SetNextFromMark(tick, tempo);
    }
  }
  if (m_next.tick == 0) {
    MarkEnd();
  }
  m_startTime = 0;
  if (m_startTick > 0) {
    // The reset flag must be false here: GetTime would otherwise call Reset again without end.
    m_startTime = GetTime(m_startTick, false);
  }
}

void TimeBeatConverter::Dispose() {}

template <typename Reached>
void TimeBeatConverter::Advance(Reached reached) {
  // An entry that is no tempo mark leaves m_current equal to m_next, an empty stretch. The limit
  // still reaches m_next then, so the walk goes on until a later mark or MarkEnd gives the stretch
  // a length.
  while (m_position != m_list->cend() && reached(m_next)) {
    const IPersistable& entry = *m_position->second;
    ++m_position;
    m_current = m_next;
    UseCurrentRate();
    Tick tick = 0;
    std::int32_t tempo = 0;
    if (ReadTempoMark(entry, tick, tempo)) {
      SetNextFromMark(tick, tempo);
    }
  }
  // The tail stretch is already the last one: walking past it would leave
  // the converter with no stretch to answer from.
  if (m_next.tick != kEndTick && reached(m_next)) {
    MarkEnd();
  }
}

Tick TimeBeatConverter::GetTick(int ms, bool reset) {
  const double t = static_cast<double>(ms) + static_cast<double>(m_startTime);
  if (reset || m_current.time > t) {
    Reset();
  }
  Advance([t](const TempoSegment& next) { return t >= next.time; });
  if (m_current.time <= t && t < m_next.time) {
    // From a stretch starting at 1000 ms and tick 960 with rate 0.48, t = 1500 gives 960 + 500 *
    // 0.48 = 1200.
    return ClampToInt(std::round(static_cast<double>(m_current.tick) + (t - m_current.time) * m_ticksPerMs));
  }
  QV_LOG_ERROR("Time out of range");
  return 0;
}

int TimeBeatConverter::GetTime(Tick tick, bool reset) {
  if (reset || tick < m_current.tick) {
    Reset();
  }
  Advance([tick](const TempoSegment& next) { return tick >= next.tick; });
  if (m_current.tick <= tick && tick < m_next.tick) {
    return ClampToInt(static_cast<double>(tick - static_cast<std::int64_t>(m_current.tick)) / m_ticksPerMs +
                      m_current.time);
  }
  QV_LOG_ERROR("Beat out of range");
  return 0;
}

int TimeBeatConverter::GetTimeSpan(IQVContext* context, int count, Tick start) {
  if (count <= 0 || context == nullptr) {
    return 0;
  }
  // Held to the end of the function, since the converter keeps only a pointer to the song's list.
  const std::shared_ptr<ISong> song = context->GetSong();
  TimeBeatConverter converter(context, song ? &song->GetGlobalsList() : nullptr, 0);
  // The end is held at the last tick of the song rather than overflowing.
  const auto end = static_cast<Tick>(
      std::min<std::int64_t>(static_cast<std::int64_t>(start) + count, std::numeric_limits<Tick>::max() - 1));
  // The end is asked first, so a start in an earlier stretch makes the second call reset and walk
  // again.
  const std::int64_t span = static_cast<std::int64_t>(converter.GetTime(end, false)) - converter.GetTime(start, false);
  return span > 0 ? static_cast<int>(std::min<std::int64_t>(span, std::numeric_limits<int>::max())) : 0;
}

}  // namespace qv
