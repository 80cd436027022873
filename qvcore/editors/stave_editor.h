#pragma once

// The editor of one stave in the Edit Stave dialog. OK makes the confirmed
// record the context's defaults for new staves and applies it to the stave
// through the shared stave operation; a change of the selection fields alone
// opens no undo step of its own.

#include <string>

#include "qvcleancore/dialogdata/add_stave_args.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class StaveEditor final : public EditorBase<Stave, data::AddStaveArgs> {
 public:
  using EditorBase::EditorBase;

  data::AddStaveArgs GetArgs(Stave& stave) const override;
  bool ShowDialog(data::AddStaveArgs& args, Stave& stave) const override;
  bool ShouldRecordUndo(Stave& stave, const data::AddStaveArgs& args) const override;
  std::string GetActionName(Stave& stave) const override;
  void Apply(const data::AddStaveArgs& args, Stave& stave) const override;
};

}  // namespace qv::dlg
