#pragma once

// The editors of repeat regions, repeat-continue regions, multi-bar rests,
// end-of-song marks and play markers. Each dialog opens with the object's
// own values, so that an OK without a change changes nothing.

#include <string>

#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcore/dlg/regiondlgs.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

// The ending number of a repeat or repeat-continue region as the radio
// index: the number itself from 0 to 4, -1 (nothing chosen) beyond.
int EndingRadioIndex(int numberToShow);

class RepeatRegionEditor final : public EditorBase<RepeatRegion, EndingArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  EndingArgs GetArgs(RepeatRegion& region) const override { return EndingArgs{EndingRadioIndex(region.GetNumberToShow())}; }
  bool ShowDialog(EndingArgs& args, RepeatRegion& region) const override;
  std::string GetActionName(RepeatRegion& /*region*/) const override { return "Edit Repeat Region"; }
  void Apply(const EndingArgs& args, RepeatRegion& region) const override;
};

class RepeatContinueEditor final : public EditorBase<RepeatContinue, EndingArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  EndingArgs GetArgs(RepeatContinue& region) const override {
    return EndingArgs{EndingRadioIndex(region.GetNumberToShow())};
  }
  bool ShowDialog(EndingArgs& args, RepeatContinue& region) const override;
  std::string GetActionName(RepeatContinue& /*region*/) const override { return "Edit Repeat Continue"; }
  void Apply(const EndingArgs& args, RepeatContinue& region) const override;
};

class MultiBarRestRegionEditor final : public EditorBase<MultiBarRestRegion, MultiBarRestArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  MultiBarRestArgs GetArgs(MultiBarRestRegion& region) const override {
    return MultiBarRestArgs{region.GetNumberToShow()};
  }
  bool ShowDialog(MultiBarRestArgs& args, MultiBarRestRegion& region) const override;
  std::string GetActionName(MultiBarRestRegion& /*region*/) const override { return "Edit Multi Bar Rest Region"; }
  void Apply(const MultiBarRestArgs& args, MultiBarRestRegion& region) const override {
    region.SetNumberToShow(args.numberToShow);
  }
  // The warning that such a rest prints only on a single stave, unless the
  // user switched it off.
  void AfterApply(MultiBarRestRegion& region) const override;
};

class EndOfSongEditor final : public EditorBase<EndOfSong, EndOfSongArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  EndOfSongArgs GetArgs(EndOfSong& mark) const override;
  bool ShowDialog(EndOfSongArgs& args, EndOfSong& mark) const override;
  std::string GetActionName(EndOfSong& /*mark*/) const override { return "Edit End of Song"; }
  void Apply(const EndOfSongArgs& args, EndOfSong& mark) const override;
  void AfterApply(EndOfSong& mark) const override;
};

class PlayMarkerEditor final : public EditorBase<PlayMarker, MarkerArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  MarkerArgs GetArgs(PlayMarker& marker) const override;
  bool ShowDialog(MarkerArgs& args, PlayMarker& marker) const override;
  std::string GetActionName(PlayMarker& marker) const override;
  std::string CheckArgs(const MarkerArgs& args, PlayMarker& marker) const override;
  void Apply(const MarkerArgs& args, PlayMarker& marker) const override;
};

}  // namespace qv::dlg
