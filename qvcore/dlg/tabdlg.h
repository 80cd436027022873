#pragma once

// The Edit Guitar Tab dialog: the chord definition a guitar tab shows, its
// position in time and its line position, its track, whether the chord's
// name and fret matrix are drawn, and the font of all guitar tabs (edited
// in the record by the font button).

#include <string>

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct TabArgs {
  ComboItems tracks;
  ComboItems tabs;
  std::string beat;
  int position = 0;
  bool showName = true;
  bool showMatrix = true;
  FontDescription font;
  bool operator==(const TabArgs&) const = default;
};

class TabDlg final : public Dialog<TabArgs> {
 public:
  static constexpr int kTemplateId = 4074;
  static constexpr int kTabs = 3030;
  static constexpr int kPosition = 3031;
  static constexpr int kFont = 3032;
  static constexpr int kBeat = 3036;
  static constexpr int kTrack = 3038;
  static constexpr int kShowMatrix = 3039;
  static constexpr int kShowName = 3040;
  using Dialog::Dialog;

  void OnButtonClicked(int id) override {
    if (IDialogPeer* peer = GetPeer(); id == kFont && peer != nullptr && GetArgs() != nullptr) {
      peer->ChooseFont(GetArgs()->font);
    }
  }
  void ExchangeArgs(bool save, TabArgs& args) override {
    ExchangeCombo(kTrack, args.tracks, save);
    ExchangeCombo(kTabs, args.tabs, save);
    ExchangeText(kBeat, args.beat, save);
    ExchangeNumber(kPosition, args.position, save);
    ExchangeCheck(kShowName, args.showName, save);
    ExchangeCheck(kShowMatrix, args.showMatrix, save);
  }
};

}  // namespace qv::dlg
