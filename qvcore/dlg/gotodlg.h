#pragma once

// The Go To dialog: a page or a bar typed as one text, a number with an
// optional prefix letter, "p" for a page or "b" for a bar. The Page and Bar
// buttons always agree with the prefix: typing a prefix sets the buttons,
// clicking a button rewrites the prefix. User-interface thread only.

#include <string>

#include "qvcore/dlg/dialog.h"

namespace qv {

class IQVCoreContext;

namespace dlg {

struct GotoArgs {
  // The target's digits as typed; empty when the text names no target.
  std::string value;
  // 1 a page, 0 a bar.
  int isPage = 0;
};

// The text shown for a value of that kind: the letter "p" or "b" in front
// of the digits (a value that starts with another letter has it replaced).
std::string PrefixGotoValue(const std::string& value, bool isPage);

class GotoDlg final : public Dialog<GotoArgs> {
 public:
  static constexpr int kTemplateId = 4061;
  static constexpr int kValue = 3094;
  static constexpr int kPage = 3091;
  static constexpr int kBar = 3093;

  // The context is not owned; it gives the tooltips' texts.
  GotoDlg(GotoArgs* args, IQVCoreContext& context);

  void Initialise() override;
  void ExchangeArgs(bool save, GotoArgs& args) override;
  void OnButtonClicked(int controlId) override;
  void OnEditUpdate(int controlId) override;

 private:
  void SetButtonsFrom(const std::string& text);

  IQVCoreContext& m_context;
};

}  // namespace dlg
}  // namespace qv
