#pragma once

// The dialogs that ask for the arguments of one editing command each:
// Compress/Expand, Delete, Insert, Quantise, Replicate and Shift. Each is its
// template and its record: opening shows the record as the frame window
// filled it, OK writes the controls back, Cancel leaves the record alone.
// An emptied number field leaves its field as it was.

#include "qvcleancore/dialogdata/compress_args.h"
#include "qvcleancore/dialogdata/edit_command_args.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

class CompressDlg final : public Dialog<data::CompressArgs> {
 public:
  static constexpr int kTemplateId = 4021;
  static constexpr int kBeatPercent = 3380;
  static constexpr int kPitchPercent = 3381;
  static constexpr int kAdjustStartBeat = 3382;
  static constexpr int kAdjustLength = 3383;
  static constexpr int kAdjustPitch = 3384;

  explicit CompressDlg(data::CompressArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, data::CompressArgs& args) override;
};

class DeleteDlg final : public Dialog<DeleteArgs> {
 public:
  static constexpr int kTemplateId = 4023;
  static constexpr int kBars = 3370;
  static constexpr int kScope = 3372;

  explicit DeleteDlg(DeleteArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, DeleteArgs& args) override;
};

class InsertDlg final : public Dialog<InsertArgs> {
 public:
  static constexpr int kTemplateId = 4029;
  static constexpr int kBars = 3360;
  static constexpr int kScope = 3362;

  explicit InsertDlg(InsertArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, InsertArgs& args) override;
};

class QuantiseDlg final : public Dialog<QuantiseArgs> {
 public:
  static constexpr int kTemplateId = 4045;
  static constexpr int kAdjustNotePosition = 3421;
  static constexpr int kNoteLengths = 3425;
  static constexpr int kQuantiseValue = 3420;

  explicit QuantiseDlg(QuantiseArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, QuantiseArgs& args) override;
};

class ReplicateDlg final : public Dialog<ReplicateArgs> {
 public:
  static constexpr int kTemplateId = 4046;
  static constexpr int kBars = 3340;
  static constexpr int kBeats = 3341;
  static constexpr int kCount = 3342;

  explicit ReplicateDlg(ReplicateArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, ReplicateArgs& args) override;
};

class ShiftDlg final : public Dialog<ShiftArgs> {
 public:
  static constexpr int kTemplateId = 4050;
  static constexpr int kBars = 3350;
  static constexpr int kBeats = 3351;
  static constexpr int kTicks = 3377;

  explicit ShiftDlg(ShiftArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, ShiftArgs& args) override;
};

}  // namespace qv::dlg
