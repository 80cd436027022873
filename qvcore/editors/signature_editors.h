#pragma once

// The editors of clefs, key signatures and time signatures. Their changes
// move everything after the object, so each ends by laying the whole page
// out again.

#include <string>

#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcore/dlg/signaturedlgs.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class ClefEditor final : public EditorBase<Clef, ClefArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  ClefArgs GetArgs(Clef& clef) const override;
  bool ShowDialog(ClefArgs& args, Clef& clef) const override;
  std::string GetActionName(Clef& clef) const override;
  // The size is held at 10 to 200 percent; an unchanged size stays as it
  // is, also one outside that range.
  void Apply(const ClefArgs& args, Clef& clef) const override;
  void AfterApply(Clef& clef) const override;
};

// The fifteen key names in the order of the key list.
const std::vector<std::string>& KeyListNames();

class KeySigEditor final : public EditorBase<KeySig, KeySigArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  KeySigArgs GetArgs(KeySig& keySig) const override;
  bool ShowDialog(KeySigArgs& args, KeySig& keySig) const override;
  std::string GetActionName(KeySig& keySig) const override;
  // A key or stave list without a selection keeps the object's own.
  void Apply(const KeySigArgs& args, KeySig& keySig) const override;
  void AfterApply(KeySig& keySig) const override;
};

class TimeSigEditor final : public EditorBase<TimeSig, TimeSigArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  TimeSigArgs GetArgs(TimeSig& timeSig) const override;
  bool ShowDialog(TimeSigArgs& args, TimeSig& timeSig) const override;
  std::string GetActionName(TimeSig& timeSig) const override;
  // Numerator and denominator are held at 1 to 32.
  void Apply(const TimeSigArgs& args, TimeSig& timeSig) const override;
  void AfterApply(TimeSig& timeSig) const override;
};

}  // namespace qv::dlg
