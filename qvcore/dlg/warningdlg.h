#pragma once

// The warning the user can switch off: the message with OK, Cancel and a
// "Don't show me this message again" box, shown only while the caller's
// setting allows it; ticking the box and pressing OK switches the setting
// off. User-interface thread only.

#include <functional>
#include <string>

#include "qvcore/dlg/dialog.h"

namespace qv {

class IWindow;
class IWindowFactory;

namespace dlg {

struct WarningArgs {
  std::string message;
  bool dontShowAgain = false;
};

class WarningDlg final : public Dialog<WarningArgs> {
 public:
  static constexpr int kTemplateId = 4081;
  static constexpr int kMessage = 3842;
  static constexpr int kDontShowAgain = 3843;

  // An empty title keeps the template's caption.
  WarningDlg(WarningArgs& args, std::string title) : Dialog(&args), m_title(std::move(title)) {}

  void Initialise() override;
  void ExchangeArgs(bool save, WarningArgs& args) override;

 private:
  std::string m_title;
};

// True to go on, false when the user cancelled (or the dialog could not be
// shown). Nothing is shown, and the answer is true, while shouldWarn says
// no; OK with the box ticked calls store with false.
bool ShowWarning(IWindow* parent, IWindowFactory* factory, const std::string& title, const std::string& message,
                 const std::function<bool()>& shouldWarn, const std::function<void(bool)>& store);

}  // namespace dlg
}  // namespace qv
