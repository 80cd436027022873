#pragma once

// The editor of a guitar chord diagram on a stave. The font it edits is the
// one of every guitar tab of the song; the page is laid out again after an
// edit so that all of them show it. A definition list without a choice (the
// tab's own definition is not among the program's) keeps the tab's name.

#include <string>

#include "qvcleancore/objects/guitartab.h"
#include "qvcore/dlg/tabdlg.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class GuitarTabEditor final : public EditorBase<GuitarTab, TabArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  TabArgs GetArgs(GuitarTab& tab) const override;
  bool ShowDialog(TabArgs& args, GuitarTab& tab) const override;
  std::string GetActionName(GuitarTab& tab) const override;
  std::string CheckArgs(const TabArgs& args, GuitarTab& tab) const override;
  void Apply(const TabArgs& args, GuitarTab& tab) const override;
  void AfterApply(GuitarTab& tab) const override;
};

}  // namespace qv::dlg
