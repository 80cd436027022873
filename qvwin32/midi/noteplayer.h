#pragma once

// The platform's two small players that sound MIDI outside playback (their
// interfaces are portable: qvcleancore/midi/click_players.h): the note
// player plays one note on an output and waits for it to end; the metronome
// player clicks every 500 ms on the system's timer-queue threads until it is
// stopped, accenting the first click of each bar.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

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
  void StopNotes() override;
  bool HasDevice() const { return m_out != nullptr; }

 private:
  std::shared_ptr<SharedMidiOutHandle> m_out;
  std::mutex m_stopMutex;
  std::condition_variable m_stopSignal;
  bool m_stopped = false;
};

std::unique_ptr<INotePlayer> CreateSimpleNotePlayer(std::int32_t deviceId);

// The clicks of the settings: the down-beat sound ("Metronome.Down...") is
// the accented click, the up-beat sound ("Metronome.Up...") the normal one,
// on "Metronome.Device" with four beats to the bar.
MetronomeClicks ReadMetronomeClicks(const IConfig& config);

// A stopped metronome player; freeing it stops it.
std::unique_ptr<IMetronomePlayer> CreateMetronomePlayer();

}  // namespace qv::play
