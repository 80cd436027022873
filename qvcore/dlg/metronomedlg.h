#pragma once

// The Metronome Configuration dialog: the metronome's device, its down-beat
// and up-beat click notes, the count-in and when it sounds, with three
// ready-made sounds that fill the ten note fields at once. The user can hear
// the settings without leaving it: each "Note" button plays its click once
// on a worker thread, one at a time, and "Play" runs a click track until it
// is pressed again or the dialog goes. A sounding note ends when the dialog
// goes: closing never waits for the length of a note. The dialog itself runs
// on the user-interface thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "qvcleancore/dialogdata/metronome_args.h"
#include "qvcleancore/midi/click_players.h"
#include "qvcleancore/settings/midi_device_entry.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv {

class IQVCoreContext;

namespace dlg {

// The ten note values as the settings store them (channel and patch counted
// from 0), in this order.
struct ClickSettings {
  int downPitch = 0;
  int downVelocity = 0;
  int downDuration = 0;
  int downChannel = 0;
  int downPatch = 0;
  int upPitch = 0;
  int upVelocity = 0;
  int upDuration = 0;
  int upChannel = 0;
  int upPatch = 0;
  friend bool operator==(const ClickSettings&, const ClickSettings&) = default;
};

struct ClickPreset {
  const char* name;
  ClickSettings settings;
};

// "Piano", "Wood block" and "Side stick"; the sound box lists them, then
// "Custom".
const std::array<ClickPreset, 3>& ClickPresets();

class MetronomeDlg final : public Dialog<MetronomeArgs> {
 public:
  static constexpr int kTemplateId = 4034;
  static constexpr int kDevice = 3744;
  static constexpr int kOnPlay = 3762;
  static constexpr int kOnRecord = 3763;
  // The note fields, in the record's order: down pitch, velocity, duration,
  // channel, patch, then the same for the up-beat.
  static constexpr int kFirstNoteField = 3764;
  static constexpr int kDownNote = 3774;
  static constexpr int kUpNote = 3776;
  static constexpr int kPlay = 3777;
  static constexpr int kCountIn = 3786;
  static constexpr int kSound = 3787;
  static constexpr int kCustomSound = 3;

  // The devices' names and numbers find the preview's device; the beats per
  // bar place the click track's accents (0 counts as 4). The context is not
  // owned. Makes the (stopped) click-track player.
  MetronomeDlg(MetronomeArgs* args, IQVCoreContext& context, std::uint8_t beatsPerBar,
               std::vector<MidiDeviceEntry> devices);
  // Ends a sounding preview note at once and waits for its task, which
  // then returns with the note-off sent.
  ~MetronomeDlg() override;

  void OnButtonClicked(int id) override;
  void OnComboBoxSelChange(int id) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  // Stops the click track and a sounding preview.
  void OnDestroy() override;
  void Initialise() override;
  void ExchangeArgs(bool save, MetronomeArgs& args) override;

  // Play the down-beat, or up-beat, note once; nothing while a preview
  // sounds or the click track runs.
  void PlayDn();
  void PlayUp();
  // Starts or stops the click track.
  void TogglePlay();
  // The ten note fields as stored values; nothing when one is not a number.
  std::optional<ClickSettings> ReadClickSettings() const;

 private:
  void Preview(bool downBeat);
  void TellNotNumbers() const;
  std::int32_t PreviewDevice() const;
  std::int64_t DurationMs(int ticks) const;
  void StopPreview();

  ComboBoxControl m_device;
  ComboBoxControl m_sound;
  DialogControl m_onRecord;
  DialogControl m_onPlay;
  std::array<DialogControl, 10> m_noteFields;
  DialogControl m_countIn;
  // True from the start of a preview task until its last use of the note
  // player; shared with the task, so only read and written atomically.
  std::atomic<bool> m_previewRunning{false};
  bool m_playing = false;
  IQVCoreContext* m_context;
  std::uint8_t m_beatsPerBar;
  std::vector<MidiDeviceEntry> m_devices;
  std::unique_ptr<play::IMetronomePlayer> m_metronomePlayer;
  std::unique_ptr<play::INotePlayer> m_notePlayer;
  std::int32_t m_notePlayerDevice = 0;
  bool m_notePlayerValid = false;
  // Declared last: destroyed first, before the note player its task uses.
  std::future<void> m_preview;
};

}  // namespace dlg
}  // namespace qv
