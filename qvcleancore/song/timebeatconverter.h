#pragma once

// Conversion between play time in milliseconds and ticks, following the
// tempo marks of the song's globals list (its entries of object type Tempo;
// the other entries are passed over). Where no mark is in force the default
// tempo of the settings snapshot ("Defaults.Tempo") holds.
//
// The converter walks the list forwards and remembers the stretch with one
// tempo that it last answered for: a later query continues from there, an
// earlier one (or the reset flag) starts again from tick 0. It sees the list
// as it is when it walks it, so a mark added behind its position is only
// seen after a reset.
//
// It owns nothing: the context and the list must outlive it, and the entry
// at its position must stay in the list while it is in use. It belongs to
// one user and is used from one thread at a time.
//
// A tempo of 0 or below (a mark or the default) would stop time altogether;
// such a tempo plays at the default tempo, and a default of 0 or below at
// 120. A crotchet duration below 1 counts as 1.

#include <cstdint>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class IQVContext;

// One stretch of the song with a single tempo.
struct TempoSegment {
  double time = 0.0;       // milliseconds from tick 0 to the stretch's first tick
  Tick tick = 0;           // its first tick
  std::int32_t tempo = 0;  // crotchets per minute
};

class TimeBeatConverter {
 public:
  // The tempo of the tail stretch, which runs to the end of the song.
  static constexpr Tick kEndTick = 2147483647;
  // The tempo used when the default tempo of the settings is not usable.
  static constexpr std::int32_t kFallbackTempo = 120;

  // The context must not be null (std::invalid_argument); a null list counts
  // as an empty one. Ready for use: Reset has run.
  TimeBeatConverter(IQVContext* context, const ObjectList* globalsList, Tick startTick);

  // The tick sounding ms milliseconds after the start tick, rounded half
  // away from zero. A time before the start tick logs "Time out of range"
  // and answers 0.
  Tick GetTick(int ms, bool reset);
  // The milliseconds from tick 0 to the tick, truncated toward zero (held
  // to the int range). A negative tick, or one at or past the end of the
  // song (2147483647), logs "Beat out of range" and answers 0.
  int GetTime(Tick tick, bool reset);
  // Starts again from tick 0 (and reads the default tempo and the crotchet
  // duration again).
  void Reset();
  // Tear-down before the owner frees the converter; nothing to release.
  void Dispose();

  // How long the ticks start to start + count last, in milliseconds, over
  // the current song's tempo marks (the default tempo alone when the context
  // has no song): 0 for a count of 0 or less or a null context, and never
  // negative.
  static int GetTimeSpan(IQVContext* context, int count, Tick start);
  // crotchetDuration * tempo / 60000.
  static double TicksPerMillisecond(double tempo, Tick crotchetDuration);

  double GetTicksPerMs() const { return m_ticksPerMs; }
  const TempoSegment& GetCurrent() const { return m_current; }
  const TempoSegment& GetNext() const { return m_next; }

 private:
  // The tempo a mark or the default really plays at.
  std::int32_t PlayableTempo(std::int32_t tempo) const;
  void UseCurrentRate();
  // m_next from a tempo mark met while walking.
  void SetNextFromMark(Tick tick, std::int32_t tempo);
  // The end of the list is reached: the current stretch runs to the end.
  void MarkEnd();
  // The tempo of the entry when it is a tempo mark.
  static bool ReadTempoMark(const IPersistable& entry, Tick& tick, std::int32_t& tempo);
  // Walks on while the limit has reached m_next (by time or by tick).
  template <typename Reached>
  void Advance(Reached reached);

  double m_ticksPerMs = 0.0;
  IQVContext* m_context;
  const ObjectList* m_list;
  ObjectList::const_iterator m_position;
  TempoSegment m_current;
  TempoSegment m_next;
  Tick m_startTick;
  std::int32_t m_startTime = 0;
  std::int32_t m_defaultTempo = kFallbackTempo;
  Tick m_crotchetDuration = 1;
};

}  // namespace qv
