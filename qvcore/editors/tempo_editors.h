#pragma once

// The editors of the global objects placed at a bar position: tempo marks
// and custom spaces. Both show the position as "bar:beat:tick" and move the
// object to the position typed back; a position that cannot be read is
// refused before anything changes.

#include <string>

#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcore/dlg/tempodlgs.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class TempoEditor final : public EditorBase<Tempo, TempoArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  // A mark without a tempo (0) shows the settings' default tempo, which it
  // takes only when the dialog is confirmed.
  TempoArgs GetArgs(Tempo& tempo) const override;
  bool ShowDialog(TempoArgs& args, Tempo& tempo) const override;
  std::string GetActionName(Tempo& tempo) const override;
  std::string CheckArgs(const TempoArgs& args, Tempo& tempo) const override;
  void Apply(const TempoArgs& args, Tempo& tempo) const override;
};

class CustomSpaceEditor final : public EditorBase<CustomSpace, CustomSpaceArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  CustomSpaceArgs GetArgs(CustomSpace& space) const override;
  bool ShowDialog(CustomSpaceArgs& args, CustomSpace& space) const override;
  std::string GetActionName(CustomSpace& space) const override;
  std::string CheckArgs(const CustomSpaceArgs& args, CustomSpace& space) const override;
  void Apply(const CustomSpaceArgs& args, CustomSpace& space) const override;
};

}  // namespace qv::dlg
