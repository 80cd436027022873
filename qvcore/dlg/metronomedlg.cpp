/*
 * Edits the metronome's settings and lets the user hear them, as single notes or as a running
 * click track. The ten note fields are the shared source: ReadClickSettings turns them into stored
 * values for matching a preset, for a preview and for the click track, and a chosen preset writes
 * them back. Two flags keep order: m_previewRunning lets one preview task run at a time, and
 * m_playing marks the click track and blocks previews. Tearing down has to stop the sound, wait
 * for the task and only then free the note player.
 */
#include "qvcore/dlg/metronomedlg.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/timebeatconverter.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/panes/mididevicehelpers.h"

namespace qv::dlg {

namespace metronome_dlg {

constexpr const char* kNotNumbers =
    "Enter a number in every field before playing.\n\nThe note previews and the click track take their values "
    "from the fields above them.";
constexpr const char* kCustomName = "Custom";

// The ten note values in the order of the fields (3764 on) and of
// ClickSettings.
constexpr std::array<int ClickSettings::*, 10> kClickValues{
    &ClickSettings::downPitch, &ClickSettings::downVelocity, &ClickSettings::downDuration,
    &ClickSettings::downChannel, &ClickSettings::downPatch, &ClickSettings::upPitch,
    &ClickSettings::upVelocity, &ClickSettings::upDuration, &ClickSettings::upChannel,
    &ClickSettings::upPatch};
// Entry i here, entry i of kClickValues and control kFirstNoteField + i are the same value, so
// both tables, the controls and the field numbers tested below must be reordered together.
constexpr std::array<int MetronomeArgs::*, 10> kRecordValues{
    &MetronomeArgs::downPitch, &MetronomeArgs::downVelocity, &MetronomeArgs::downDuration,
    &MetronomeArgs::downChannel, &MetronomeArgs::downPatch, &MetronomeArgs::upPitch,
    &MetronomeArgs::upVelocity, &MetronomeArgs::upDuration, &MetronomeArgs::upChannel,
    &MetronomeArgs::upPatch};

bool IsChannel(std::size_t field) { return field == 3 || field == 8; }
bool IsPatch(std::size_t field) { return field == 4 || field == 9; }

// What the user's numbering adds to the stored value of the field.
int UserOffset(const ControlFlags& flags, std::size_t field) {
  if (IsChannel(field)) {
    return flags.oneBasedChannels ? 1 : 0;
  }
  if (IsPatch(field)) {
    return flags.oneBasedPatches ? 1 : 0;
  }
  return 0;
}

// A decimal integer after any blanks, with one optional sign, up to the
// first other character; nothing without a digit or beyond 32 bits.
std::optional<int> ReadClickField(std::string_view text) {
  std::size_t pos = 0;
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (pos < text.size() && blank(text[pos])) {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t firstDigit = pos;
  // The cap of 2 to the 32nd lies outside int with either sign, and ten times it plus a digit
  // still fits 64 bits, so a number of any length neither overflows nor slips back into range.
  constexpr std::int64_t kBeyond = std::int64_t{1} << 32;
  std::int64_t magnitude = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    magnitude = std::min(kBeyond, magnitude * 10 + (text[pos] - '0'));
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // A lone sign or an empty field ends with no digit read. "-2147483648" passes, because its
  // magnitude is held in 64 bits until the sign is applied.
  if (pos == firstDigit || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

play::ClickNote ClickOf(int channel, int patch, int pitch, int velocity, std::int64_t durationMs) {
  play::ClickNote click;
  click.channel = static_cast<std::uint16_t>(channel);
  click.program = static_cast<std::uint16_t>(patch);
  click.note = static_cast<std::uint32_t>(pitch);
  click.velocity = static_cast<std::uint16_t>(velocity);
  click.durationMs = durationMs;
  return click;
}

}  // namespace metronome_dlg

const std::array<ClickPreset, 3>& ClickPresets() {
  // Each row follows the order of ClickSettings: "Wood block" has a down-beat of pitch 76,
  // velocity 110, 10 ticks, channel 9 and patch 0. Channels and patches count from 0 here,
  // whatever numbering the user sees.
  static const std::array<ClickPreset, 3> presets{{
      {"Piano", {84, 110, 20, 0, 0, 72, 75, 12, 0, 0}},
      {"Wood block", {76, 110, 10, 9, 0, 77, 75, 8, 9, 0}},
      {"Side stick", {37, 110, 10, 9, 0, 42, 70, 8, 9, 0}},
  }};
  return presets;
}

MetronomeDlg::MetronomeDlg(MetronomeArgs* args, IQVCoreContext& context, std::uint8_t beatsPerBar,
                           std::vector<MidiDeviceEntry> devices)
    : Dialog(args),
      m_device(*this, kDevice),
      m_sound(*this, kSound),
      m_onRecord(*this, kOnRecord),
      m_onPlay(*this, kOnPlay),
      m_noteFields{DialogControl(*this, kFirstNoteField),     DialogControl(*this, kFirstNoteField + 1),
                   DialogControl(*this, kFirstNoteField + 2), DialogControl(*this, kFirstNoteField + 3),
                   DialogControl(*this, kFirstNoteField + 4), DialogControl(*this, kFirstNoteField + 5),
                   DialogControl(*this, kFirstNoteField + 6), DialogControl(*this, kFirstNoteField + 7),
                   DialogControl(*this, kFirstNoteField + 8), DialogControl(*this, kFirstNoteField + 9)},
      m_countIn(*this, kCountIn),
      m_context(&context),
      m_beatsPerBar(beatsPerBar),
      m_devices(std::move(devices)),
      m_metronomePlayer(MakeMetronomePlayer()) {}

// Does the work of OnDestroy again in case that has not run; if it has, m_playing is false and
// Stop is not repeated. The note player may go only after StopPreview, since the task holds a
// plain pointer to it.
MetronomeDlg::~MetronomeDlg() {
  StopPreview();
  m_preview = {};
  m_notePlayer.reset();
  if (m_playing && m_metronomePlayer != nullptr) {
    m_metronomePlayer->Stop();
  }
  m_metronomePlayer.reset();
}

void MetronomeDlg::StopPreview() {
  // The note player outlives its task: the task ends at once, note-off
  // sent, and is waited for.
  if (m_notePlayer != nullptr) {
    m_notePlayer->StopNotes();
  }
  // The future is empty until the first preview, and waiting on an empty one is undefined
  // behaviour.
  if (m_preview.valid()) {
    m_preview.wait();
  }
}

void MetronomeDlg::Initialise() {
  ComboItems sounds;
  for (const ClickPreset& preset : ClickPresets()) {
    sounds.items.emplace_back(preset.name);
  }
  // "Custom" lands at index 3, the value of kCustomSound, only because three presets come before
  // it; another preset means changing that constant too.
  sounds.items.emplace_back(metronome_dlg::kCustomName);
  m_sound.SetComboItems(sounds);
}

void MetronomeDlg::ExchangeArgs(bool save, MetronomeArgs& args) {
  ExchangeCheck(kOnRecord, args.onRecord, save);
  ExchangeCheck(kOnPlay, args.onPlay, save);
  for (std::size_t i = 0; i < metronome_dlg::kRecordValues.size(); ++i) {
    ExchangeNumber(kFirstNoteField + static_cast<int>(i), args.*metronome_dlg::kRecordValues[i], save);
  }
  ExchangeNumber(kCountIn, args.countIn, save);
  // On saving, the ten numbers are already in the record. The chosen sound is not stored, because
  // loading works it out again from those numbers.
  if (save) {
    const ComboItems devices = m_device.GetComboItems();
    args.devices = devices.items;
    args.deviceIndex = devices.selected;
    return;
  }
  m_device.SetComboItems({args.devices, args.deviceIndex});
  int sound = kCustomSound;
  // The loop above has filled the fields, so they can be read back and compared with the presets.
  // With channels counted from 1, a field showing 10 is read as 9 and can match "Wood block". An
  // unreadable field, or no match, leaves "Custom".
  if (const std::optional<ClickSettings> settings = ReadClickSettings()) {
    for (std::size_t i = 0; i < ClickPresets().size() && sound == kCustomSound; ++i) {
      if (ClickPresets()[i].settings == *settings) {
        sound = static_cast<int>(i);
      }
    }
  }
  m_sound.SetSelectedIndex(sound);
}

std::optional<ClickSettings> MetronomeDlg::ReadClickSettings() const {
  const ControlFlags& flags = m_context->GetControlFlags();
  ClickSettings settings;
  for (std::size_t i = 0; i < m_noteFields.size(); ++i) {
    const std::optional<int> value = metronome_dlg::ReadClickField(m_noteFields[i].GetText());
    // One unreadable field discards all ten, so that a caller never gets typed values mixed with
    // zero defaults.
    if (!value) {
      return std::nullopt;
    }
    settings.*metronome_dlg::kClickValues[i] = *value - metronome_dlg::UserOffset(flags, i);
  }
  return settings;
}

void MetronomeDlg::OnComboBoxSelChange(int id) {
  if (id != kSound) {
    return;
  }
  const int selected = m_sound.GetComboItems().selected;
  if (selected < 0 || selected >= static_cast<int>(ClickPresets().size())) {
    return;  // "Custom" keeps the fields
  }
  const ControlFlags& flags = m_context->GetControlFlags();
  const ClickSettings& preset = ClickPresets()[static_cast<std::size_t>(selected)].settings;
  for (std::size_t i = 0; i < m_noteFields.size(); ++i) {
    // The reverse of ReadClickSettings: a stored channel 9 is shown as 10 when channels are
    // counted from 1, and as 9 otherwise.
    m_noteFields[i].SetText(
        std::to_string(preset.*metronome_dlg::kClickValues[i] + metronome_dlg::UserOffset(flags, i)));
  }
}

void MetronomeDlg::OnButtonClicked(int id) {
  if (id == kDownNote) {
    PlayDn();
  } else if (id == kUpNote) {
    PlayUp();
  } else if (id == kPlay) {
    TogglePlay();
  }
}

void MetronomeDlg::UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned /*position*/) {
  const int id = static_cast<int>(commandId);
  if (id == kPlay) {
    enabler.SetText(m_playing ? "Stop" : "Play");
  } else if (id == kDownNote || id == kUpNote) {
    enabler.Enable(!m_playing);
  }
}

void MetronomeDlg::OnDestroy() {
  if (m_playing && m_metronomePlayer != nullptr) {
    m_metronomePlayer->Stop();
  }
  m_playing = false;
  // The window goes, and so does the note it previews.
  StopPreview();
}

void MetronomeDlg::TellNotNumbers() const {
  // Used when the context has no resources of its own, so that the message can be shown either
  // way.
  ResourceInterface fallback;
  ResourceInterface* resources = m_context->GetResourceInterface();
  (resources != nullptr ? resources : &fallback)
      ->ShowMessage(nullptr, metronome_dlg::kNotNumbers, kProgramTitleStringId, message_box::kButtonsOk,
                    message_box::kIconInformation);
}

std::int32_t MetronomeDlg::PreviewDevice() const {
  const ControlFlags& flags = m_context->GetControlFlags();
  if (flags.allMidiOutput) {
    return static_cast<std::int32_t>(flags.playerDevice);
  }
  const std::string name = m_device.GetSelectedText();
  if (name.empty()) {
    return 0;
  }
  // The box gives only a name, so the number is looked up by it; of two devices with the same name
  // the first is taken.
  for (const MidiDeviceEntry& device : m_devices) {
    if (device.name == name) {
      return device.id;
    }
  }
  return 0;
}

std::int64_t MetronomeDlg::DurationMs(int ticks) const {
  return ticks <= 0 ? 0 : TimeBeatConverter::GetTimeSpan(m_context, ticks, 0);
}

void MetronomeDlg::PlayDn() { Preview(true); }

void MetronomeDlg::PlayUp() { Preview(false); }

void MetronomeDlg::Preview(bool downBeat) {
  // Past this check the previous task no longer uses the note player, so the code below may
  // replace it.
  if (m_previewRunning.load() || m_playing) {
    return;
  }
  const std::optional<ClickSettings> settings = ReadClickSettings();
  if (!settings) {
    TellNotNumbers();
    return;
  }
  const std::int32_t device = PreviewDevice();
  // The player is kept between previews and opened anew only for another device or after a failed
  // attempt.
  if (m_notePlayer == nullptr || !m_notePlayerValid || m_notePlayerDevice != device) {
    std::unique_ptr<play::INotePlayer> opened = MakeNotePlayer(device);
    m_notePlayer = std::move(opened);
    m_notePlayerDevice = device;
    m_notePlayerValid = m_notePlayer != nullptr;
  }
  if (m_notePlayer == nullptr) {
    return;  // the platform gives no player: nothing can sound
  }
  const play::ClickNote note =
      downBeat ? metronome_dlg::ClickOf(settings->downChannel, settings->downPatch, settings->downPitch,
                                        settings->downVelocity, DurationMs(settings->downDuration))
               : metronome_dlg::ClickOf(settings->upChannel, settings->upPatch, settings->upPitch,
                                        settings->upVelocity, DurationMs(settings->upDuration));
  // Set here and not in the task: a second click could otherwise get through before the thread has
  // started.
  m_previewRunning.exchange(true);
  play::INotePlayer* player = m_notePlayer.get();
  std::atomic<bool>* running = &m_previewRunning;
  // The task takes plain pointers and a copy of the note, so it reads nothing else of the dialog.
  // Assigning over the previous future waits for its task, which by then has only to return.
  m_preview = std::async(std::launch::async, [player, running, note] {
    player->PlayNote(note.channel, note.program, static_cast<std::uint16_t>(note.note), note.velocity,
                     note.durationMs);
    // Must stay the task's last step: once the flag is false, the next preview may free this
    // player.
    running->exchange(false);
  });
}

void MetronomeDlg::TogglePlay() {
  if (m_playing) {
    if (m_metronomePlayer != nullptr) {
      m_metronomePlayer->Stop();
    }
    m_playing = false;
  } else {
    const std::optional<ClickSettings> settings = ReadClickSettings();
    if (!settings) {
      TellNotNumbers();
      return;
    }
    play::MetronomeClicks clicks;
    clicks.device = PreviewDevice();
    clicks.accented = metronome_dlg::ClickOf(settings->downChannel, settings->downPatch, settings->downPitch,
                                             settings->downVelocity, DurationMs(settings->downDuration));
    clicks.normal = metronome_dlg::ClickOf(settings->upChannel, settings->upPatch, settings->upPitch,
                                           settings->upVelocity, DurationMs(settings->upDuration));
    clicks.beatsPerBar = m_beatsPerBar != 0 ? m_beatsPerBar : 4;
    // Start returns 0 on success. After a failure, or without a player, m_playing stays false and
    // the button keeps showing "Play".
    m_playing = m_metronomePlayer != nullptr && m_metronomePlayer->Start(clicks) == 0;
  }
  UpdateControls();
}

}  // namespace qv::dlg
