#pragma once

// The Edit Text dialog: the words of a free text on the page, its track, its
// position in the active display unit, the pages that show it, its
// alignment and its font. The font button edits the record's font in place;
// nothing reaches the text unless the dialog is confirmed.

#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct TextArgs {
  ComboItems tracks;
  std::string text;
  std::string horizontal;
  std::string vertical;
  // 0 Page, 1 All Pages, 2 Odd Pages, 3 Even Pages, 4 All Pages Except First.
  int placement = 1;
  int pageNumber = 1;
  // 0 left, 1 centre, 2 right.
  int alignment = 0;
  FontDescription font;
  bool operator==(const TextArgs&) const = default;
};

class TextDlg final : public Dialog<TextArgs> {
 public:
  static constexpr int kTemplateId = 4058;
  static constexpr int kTrack = 3182;
  static constexpr int kText = 3170;
  static constexpr int kHorizontal = 3171;
  static constexpr int kVertical = 3172;
  static constexpr int kFont = 3173;
  static constexpr int kPage = 3174;
  static constexpr int kAllPagesExceptFirst = 3178;
  static constexpr int kPageNumber = 3179;
  static constexpr int kHorizontalUnit = 3180;
  static constexpr int kVerticalUnit = 3181;
  static constexpr int kLeft = 3184;

  TextDlg(TextArgs* args, IQVCoreContext* context) : Dialog(args), m_context(context) {}

  void OnButtonClicked(int id) override;
  void Initialise() override;
  void ExchangeArgs(bool save, TextArgs& args) override;

 private:
  IQVCoreContext* m_context;
};

}  // namespace qv::dlg
