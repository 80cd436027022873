#pragma once

// The dialogs of the objects that shape the staff: the Clef dialog (display
// size), Edit Key Signature (key, stave, play start offset) and Time
// Signature (numerator and denominator). Each works on its record only.

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/pitch_controls.h"

namespace qv::dlg {

struct ClefArgs {
  int scalePercent = 100;
  bool operator==(const ClefArgs&) const = default;
};

struct KeySigArgs {
  ComboItems keySigTypes;
  ComboItems staves;
  int playTickOffset = 0;
  bool operator==(const KeySigArgs&) const = default;
};

struct TimeSigArgs {
  int numerator = 4;
  int denominator = 4;
  bool operator==(const TimeSigArgs&) const = default;
};

class ClefDlg final : public Dialog<ClefArgs> {
 public:
  static constexpr int kTemplateId = 4013;
  static constexpr int kScale = 3000;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, ClefArgs& args) override { ExchangeNumber(kScale, args.scalePercent, save); }
};

class KeySigDlg final : public Dialog<KeySigArgs> {
 public:
  static constexpr int kTemplateId = 5010;
  static constexpr int kKey = 1008;
  static constexpr int kStave = 1009;
  static constexpr int kPlayOffset = 3850;
  using Dialog::Dialog;
  // A key or stave typed into the lists chooses the item of that name.
  bool Validate() override {
    CommitComboText(*this, kKey);
    CommitComboText(*this, kStave);
    return true;
  }
  void ExchangeArgs(bool save, KeySigArgs& args) override {
    ExchangeNumber(kPlayOffset, args.playTickOffset, save);
    ExchangeCombo(kKey, args.keySigTypes, save);
    ExchangeCombo(kStave, args.staves, save);
  }
};

class TimeSigDlg final : public Dialog<TimeSigArgs> {
 public:
  static constexpr int kTemplateId = 4076;
  static constexpr int kNumerator = 3580;
  static constexpr int kDenominator = 3581;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, TimeSigArgs& args) override {
    ExchangeNumber(kNumerator, args.numerator, save);
    ExchangeNumber(kDenominator, args.denominator, save);
  }
};

}  // namespace qv::dlg
