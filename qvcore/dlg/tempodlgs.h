#pragma once

// The Edit Tempo dialog (position and tempo of a tempo mark) and the Custom
// Space dialog (factor, position, relative flag, extent and stave of a
// custom horizontal space). Positions are "bar:beat:tick" texts.

#include <string>

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct TempoArgs {
  std::string beat;
  int tempo = 0;
  bool operator==(const TempoArgs&) const = default;
};

struct CustomSpaceArgs {
  int factor = 0;
  bool isRelative = false;
  // 0 to the end of the bar, 1 of the line, 2 of the score.
  int appliesTo = 0;
  std::string bar;
  // The song's staves, then "[all]".
  ComboItems staves;
  bool operator==(const CustomSpaceArgs&) const = default;
};

// The stave entry of a custom space that belongs to no one stave.
inline constexpr const char* kAllStaves = "[all]";

class TempoDlg final : public Dialog<TempoArgs> {
 public:
  static constexpr int kTemplateId = 4075;
  static constexpr int kBeat = 3063;
  static constexpr int kTempo = 3066;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, TempoArgs& args) override {
    ExchangeText(kBeat, args.beat, save);
    ExchangeNumber(kTempo, args.tempo, save);
  }
};

class CustomSpaceDlg final : public Dialog<CustomSpaceArgs> {
 public:
  static constexpr int kTemplateId = 4015;
  static constexpr int kFactor = 3056;
  static constexpr int kBar = 3052;
  static constexpr int kRelative = 3057;
  static constexpr int kToEndOfBar = 1018;
  static constexpr int kStave = 1009;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, CustomSpaceArgs& args) override {
    ExchangeNumber(kFactor, args.factor, save);
    ExchangeText(kBar, args.bar, save);
    ExchangeCheck(kRelative, args.isRelative, save);
    ExchangeRadio(kToEndOfBar, args.appliesTo, save);
    ExchangeCombo(kStave, args.staves, save);
  }
};

}  // namespace qv::dlg
