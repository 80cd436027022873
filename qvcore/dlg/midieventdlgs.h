#pragma once

// The dialogs of MIDI events placed in the score: Channel Pressure, MIDI
// Event (a control change) and Pitch Wheel. Each shows the event's position,
// its track and its data bytes, in hexadecimal ("0x40") or decimal as the
// settings say. OK refuses, with a message and the dialog kept open, a
// position that cannot be read and a byte that is not a number from 0 to
// 127: a data byte of a MIDI message has no eighth bit.

#include <optional>
#include <string>

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct ChannelPressureArgs {
  std::string beat;
  std::string pressure;
  ComboItems tracks;
  bool operator==(const ChannelPressureArgs&) const = default;
};

struct MidiEventArgs {
  std::string beat;
  std::string value;
  ComboItems tracks;
  // The 128 control-change names; an item's index is its controller number.
  ComboItems events;
  bool operator==(const MidiEventArgs&) const = default;
};

struct PitchWheelArgs {
  std::string beat;
  std::string data1;
  std::string data2;
  ComboItems tracks;
  bool operator==(const PitchWheelArgs&) const = default;
};

// A data byte typed as the dialogs show them: leading blanks, an optional
// sign, then with hex set hexadecimal digits after an optional "0x", with
// it clear a decimal number, or a hexadecimal one after "0x", or an octal
// one after a leading 0. Blanks may follow. Empty unless the whole text
// reads so and the value lies from 0 to 127.
std::optional<int> ReadMidiDataByte(const std::string& text, bool hex);

// Whether OK may write the dialog back: every byte field reads as a data
// byte and the position can be read; otherwise the peer tells the user
// which field is wrong and focuses it.
bool AcceptMidiFields(IDialog& dialog, int beatId, std::initializer_list<int> byteIds, bool hex);

class ChannelPressureDlg final : public Dialog<ChannelPressureArgs> {
 public:
  static constexpr int kTemplateId = 4020;
  static constexpr int kBeat = 3861;
  static constexpr int kPressure = 3860;
  static constexpr int kTrack = 3866;
  ChannelPressureDlg(ChannelPressureArgs* args, bool hex) : Dialog(args), m_hex(hex) {}
  bool Validate() override { return AcceptMidiFields(*this, kBeat, {kPressure}, m_hex); }
  void ExchangeArgs(bool save, ChannelPressureArgs& args) override {
    ExchangeText(kBeat, args.beat, save);
    ExchangeText(kPressure, args.pressure, save);
    ExchangeCombo(kTrack, args.tracks, save);
  }

 private:
  bool m_hex;
};

class MidiEventDlg final : public Dialog<MidiEventArgs> {
 public:
  static constexpr int kTemplateId = 4031;
  static constexpr int kEvent = 3190;
  static constexpr int kValue = 3191;
  static constexpr int kTrack = 3193;
  static constexpr int kBeat = 3196;
  MidiEventDlg(MidiEventArgs* args, bool hex) : Dialog(args), m_hex(hex) {}
  bool Validate() override { return AcceptMidiFields(*this, kBeat, {kValue}, m_hex); }
  void ExchangeArgs(bool save, MidiEventArgs& args) override {
    ExchangeText(kBeat, args.beat, save);
    ExchangeText(kValue, args.value, save);
    ExchangeCombo(kTrack, args.tracks, save);
    ExchangeCombo(kEvent, args.events, save);
  }

 private:
  bool m_hex;
};

class PitchWheelDlg final : public Dialog<PitchWheelArgs> {
 public:
  static constexpr int kTemplateId = 4044;
  static constexpr int kData1 = 3870;
  static constexpr int kData2 = 3871;
  static constexpr int kTrack = 3872;
  static constexpr int kBeat = 3876;
  PitchWheelDlg(PitchWheelArgs* args, bool hex) : Dialog(args), m_hex(hex) {}
  bool Validate() override { return AcceptMidiFields(*this, kBeat, {kData1, kData2}, m_hex); }
  void ExchangeArgs(bool save, PitchWheelArgs& args) override {
    ExchangeText(kBeat, args.beat, save);
    ExchangeText(kData1, args.data1, save);
    ExchangeText(kData2, args.data2, save);
    ExchangeCombo(kTrack, args.tracks, save);
  }

 private:
  bool m_hex;
};

}  // namespace qv::dlg
