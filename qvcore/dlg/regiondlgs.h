#pragma once

// The small dialogs of regions and marks: Repeat Region (the ending number,
// also for repeat-continue regions), Multi-bar Rest (the number drawn over
// the rest), End of Song Marker (what the mark ends and whether the system
// is justified) and Marker Position (a play marker's position).

#include <string>

#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct EndingArgs {
  // Radio index: 0 "None", 1 to 4 the ending number; -1 none chosen.
  int numberToShow = 1;
  bool operator==(const EndingArgs&) const = default;
};

struct MultiBarRestArgs {
  int numberToShow = 0;
  bool operator==(const MultiBarRestArgs&) const = default;
};

struct EndOfSongArgs {
  // 0 "Ignore", 1 "End of Part", 2 "End of Song".
  int choice = 2;
  bool justify = false;
  bool operator==(const EndOfSongArgs&) const = default;
};

struct MarkerArgs {
  std::string beat;
  bool operator==(const MarkerArgs&) const = default;
};

class RegionDlg final : public Dialog<EndingArgs> {
 public:
  static constexpr int kTemplateId = 4073;
  static constexpr int kNone = 3100;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, EndingArgs& args) override { ExchangeRadio(kNone, args.numberToShow, save); }
};

class MultiBarRestDlg final : public Dialog<MultiBarRestArgs> {
 public:
  static constexpr int kTemplateId = 4080;
  static constexpr int kNumber = 3000;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, MultiBarRestArgs& args) override { ExchangeNumber(kNumber, args.numberToShow, save); }
};

class EndOfSongDlg final : public Dialog<EndOfSongArgs> {
 public:
  static constexpr int kTemplateId = 4060;
  static constexpr int kIgnore = 3002;
  static constexpr int kJustify = 3003;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, EndOfSongArgs& args) override {
    ExchangeRadio(kIgnore, args.choice, save);
    ExchangeCheck(kJustify, args.justify, save);
  }
};

class MarkerDlg final : public Dialog<MarkerArgs> {
 public:
  static constexpr int kTemplateId = 4064;
  static constexpr int kBeat = 3083;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, MarkerArgs& args) override { ExchangeText(kBeat, args.beat, save); }
};

}  // namespace qv::dlg
