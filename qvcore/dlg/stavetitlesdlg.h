#pragma once

// The Stave Titles dialog: one stave's title together with how every
// stave title is shown (position, font, repetition on every page and the
// length of the short titles after the first page). A title that another
// stave bears is refused; an empty one is accepted. The short-title length
// is refused outside 0 to 50.

#include <memory>
#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/editstavedlg.h"

namespace qv::dlg {

struct StaveTitleArgs {
  std::string title;
  // 0 above, 1 below, 2 left, 3 disabled.
  int titlePosition = 0;
  FontDescription font;
  bool repeatTitlesEachPage = false;
  // 0: the titles are not shortened.
  int shortTitleLength = 0;
  bool operator==(const StaveTitleArgs&) const = default;
};

class StaveTitleDlg final : public Dialog<StaveTitleArgs> {
 public:
  static constexpr int kTemplateId = 4077;
  static constexpr int kTitle = 3114;
  // The position radios run Above, Below, Left, Disable from here.
  static constexpr int kFirstPosition = 3111;
  static constexpr int kRepeat = 1001;
  static constexpr int kLength = 1024;
  static constexpr int kFont = 3115;
  static constexpr int kMaxLength = 50;

  StaveTitleDlg(StaveTitleArgs* args, IQVCoreContext* context, std::shared_ptr<Stave> stave, StaveLookup lookup);

  void OnButtonClicked(int controlId) override;
  bool Validate() override;
  void ExchangeArgs(bool save, StaveTitleArgs& args) override;

 private:
  IQVCoreContext* m_context;
  std::shared_ptr<Stave> m_stave;
  StaveLookup m_lookup;
  DialogControl m_title{*this, kTitle};
  // The font the "Font..." button edits; the record's until then.
  FontDescription m_font;
};

}  // namespace qv::dlg
