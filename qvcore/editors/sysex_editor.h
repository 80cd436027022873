#pragma once

// The editor of a system-exclusive event: its position, its track and its
// bytes as hexadecimal text, with .syx files loaded and saved through the
// program's file dialogs.

#include <string>

#include "qvcleancore/objects/midievents.h"
#include "qvcore/dlg/sysexdlg.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class SysExEditor final : public EditorBase<SysEx, SysExArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  SysExArgs GetArgs(SysEx& event) const override;
  bool ShowDialog(SysExArgs& args, SysEx& event) const override;
  std::string GetActionName(SysEx& /*event*/) const override { return "Edit System Exclusive"; }
  std::string CheckArgs(const SysExArgs& args, SysEx& event) const override;
  void Apply(const SysExArgs& args, SysEx& event) const override;
};

}  // namespace qv::dlg
