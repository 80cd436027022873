#pragma once

// Two small players that sound MIDI outside playback: the note player plays
// one note on an output and waits for it to end (the editing tools and the
// metronome dialog's previews); the metronome player clicks every 500 ms on
// the system's timer-queue threads until it is stopped, accenting the first
// click of each bar.

#include <cstdint>
#include <memory>

#include "qvcleancore/midi/click_players.h"
#include "qvwin32/midi/mididevicemanager.h"

namespace qv {
class IConfig;
}

namespace qv::play {

// A note player on the shared handle of the output device; silent when the
// device cannot be opened (the device manager has logged why).
class SimpleNotePlayer final : public INotePlayer {
 public:
  explicit SimpleNotePlayer(std::int32_t deviceId);
  void PlayNote(std::uint16_t channel, std::uint16_t program, std::uint16_t note, std::uint16_t velocity,
                std::int64_t durationMs) override;
  bool HasDevice() const { return m_out != nullptr; }

 private:
  std::shared_ptr<SharedMidiOutHandle> m_out;
};

std::unique_ptr<INotePlayer> CreateSimpleNotePlayer(std::int32_t deviceId);

struct ClickNote {
  std::uint16_t channel = 0;
  std::uint16_t program = 0;
  std::uint32_t note = 0;
  std::uint16_t velocity = 0;
  std::int64_t durationMs = 0;
};

struct MetronomeClicks {
  std::int32_t device = 0;
  ClickNote accented;
  ClickNote normal;
  // 0: every click is a normal one.
  std::int32_t beatsPerBar = 4;
};

// The clicks of the settings: the down-beat sound ("Metronome.Down...") is
// the accented click, the up-beat sound ("Metronome.Up...") the normal one,
// on "Metronome.Device" with four beats to the bar.
MetronomeClicks ReadMetronomeClicks(const IConfig& config);

class IMetronomePlayer {
 public:
  virtual ~IMetronomePlayer() = default;
  // 0 when running (also when it ran already: the first clicks stay), 1 when
  // an event could not be made, 2 when the timer queue could not be made, 3
  // when its timer could not be made.
  virtual int Start(const MetronomeClicks& clicks) = 0;
  // Always 0; when it returns no click plays and none will.
  virtual int Stop() = 0;
};

// A stopped metronome player; freeing it stops it.
std::unique_ptr<IMetronomePlayer> CreateMetronomePlayer();

}  // namespace qv::play
