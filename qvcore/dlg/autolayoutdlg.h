#pragma once

// The "Auto Layout" dialog: the options of the automatic layout, with the
// resolution box listing the note-length names. The frame window reads the
// options from the settings before and writes them back after OK; the
// resolution name itself is not exchanged (the frame takes it from the box).

#include "qvcleancore/dialogdata/auto_layout_args.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

class AutoLayoutDlg final : public Dialog<AutoLayoutArgs> {
 public:
  static constexpr int kTemplateId = 4012;
  static constexpr int kConcatenateNotes = 3018;
  static constexpr int kAudioQuantise = 3000;
  static constexpr int kVisualQuantise = 3001;
  static constexpr int kAutoResolution = 3013;
  static constexpr int kResolutions = 3012;
  static constexpr int kDotsOrTies = 3002;
  static constexpr int kStaccato = 3009;
  static constexpr int kAutoSplit = 3019;
  static constexpr int kAutoRest = 3004;
  static constexpr int kAutoClef = 3020;
  static constexpr int kAutoOrient = 3005;
  static constexpr int kAutoFlip = 3006;
  static constexpr int kAutoAccident = 3007;
  static constexpr int kAutoBeam = 3008;

  explicit AutoLayoutDlg(AutoLayoutArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, AutoLayoutArgs& args) override;
};

}  // namespace qv::dlg
