#pragma once

// The metronome of playback and recording: a down-beat click on the first
// beat of every bar, an up-beat click on every other beat, and optionally
// count-in bars before the music.
//
// Clicks fall at `from` and every beat length after it. The bar bookkeeping
// moves on when a click reaches or passes the start of the next bar, taking
// that bar's beat length; a click exactly on a bar start is a down-beat. With
// count-in, when the clicks first reach the end of the bar they started in,
// they start again at `from`, one bar length later, once per count-in bar:
// the song's ticks are shifted by the count-in, the clicks' ticks are not.
//
// Use: construct, LoadSettings, then the player looks with GetCurrentClick
// and takes with GetNextClick; Reset at the end. Before LoadSettings, after
// Reset, without a timeline, or where the timeline gives no positive beat
// length, every request is empty. No lock: one thread at a time (set up on
// the user-interface thread, then asked by the player only).

#include <cstdint>
#include <memory>
#include <optional>

#include "qvcleancore/metronome/imetronome.h"
#include "qvcleancore/metronome/imetronome_timeline.h"
#include "qvcleancore/settings/iconfig.h"

namespace qv {

class Metronome : public IMetronome {
 public:
  // The settings store is read by LoadSettings only and must outlive the
  // metronome.
  Metronome(const IConfig& config, std::shared_ptr<const IMetronomeTimeline> timeline);

  std::optional<MetronomeClick> GetCurrentClick(Tick from, Tick to) override;
  std::optional<MetronomeClick> GetNextClick(Tick from, Tick to) override;

  // Reads the count-in and both click sounds ("Metronome.*"); later changes
  // of the settings do not reach a loaded metronome. countInEnabled says
  // whether this run gives count-in bars at all.
  void LoadSettings(bool countInEnabled);
  // Forgets the run, the pending click and both sounds.
  void Reset();

 private:
  // The sound of one kind of click.
  struct Sound {
    std::int32_t pitch = 0;
    std::int32_t velocity = 0;
    std::int32_t duration = 0;
    std::int32_t channel = 0;
    std::int32_t patch = 0;
  };

  Sound ReadSound(const char* prefix, const Sound& defaults) const;
  void StartAt(Tick from);
  // Bar, its start, the next bar's start and the beat length at the tick.
  void MoveToBarAt(Tick tick);

  const IConfig& m_config;
  std::shared_ptr<const IMetronomeTimeline> m_timeline;

  int m_countIn = 0;
  int m_countInDone = 0;
  std::optional<Sound> m_downSound;
  std::optional<Sound> m_upSound;
  // Computed by a look-ahead and not yet taken.
  std::optional<MetronomeClick> m_pending;
  bool m_countInEnabled = false;
  bool m_started = false;
  int m_bar = 0;
  Tick m_barStart = 0;
  Tick m_nextBarStart = 0;
  int m_beatLength = 0;
  // The song tick of the next click.
  Tick m_position = 0;
  // Added to every click's tick: one bar length per count-in bar given.
  std::int64_t m_offset = 0;
  // The next click would lie beyond the tick range: no more clicks this run.
  bool m_exhausted = false;
};

}  // namespace qv
