#pragma once

// The editor of a stave's title and of how all stave titles are shown, in
// the Stave Titles dialog. The title is the stave's own and is undone
// through the stave's undo copy; position, font, repetition and short-title
// length are the context's, undone through a record of their own that
// joins the same undo step.

#include <string>

#include "qvcleancore/song/stave.h"
#include "qvcore/dlg/stavetitlesdlg.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class StaveTitleEditor final : public EditorBase<Stave, StaveTitleArgs> {
 public:
  using EditorBase::EditorBase;

  StaveTitleArgs GetArgs(Stave& stave) const override;
  bool ShowDialog(StaveTitleArgs& args, Stave& stave) const override;
  bool ShouldRecordUndo(Stave& stave, const StaveTitleArgs& args) const override;
  std::string GetActionName(Stave& stave) const override;
  void Apply(const StaveTitleArgs& args, Stave& stave) const override;
  // Publishes StavesChanged, on which the stave palette refills.
  void AfterApply(Stave& stave) const override;
};

}  // namespace qv::dlg
