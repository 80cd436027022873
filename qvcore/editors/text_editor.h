#pragma once

// The editor of a free text on the page. Emptying the words deletes the
// text; otherwise track, words, position, pages, alignment and font are
// written back. A position left as shown keeps the text's exact position.

#include <string>

#include "qvcleancore/objects/text.h"
#include "qvcore/dlg/textdlg.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class TextEditor final : public EditorBase<Text, TextArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  TextArgs GetArgs(Text& text) const override;
  bool ShowDialog(TextArgs& args, Text& text) const override;
  std::string GetActionName(Text& text) const override;
  std::string CheckArgs(const TextArgs& args, Text& text) const override;
  void Apply(const TextArgs& args, Text& text) const override;
};

}  // namespace qv::dlg
