#pragma once

// The Edit Ornament dialog, shared by ornaments, rests and free symbols:
// the object's stave, track and horizontal offset in the active unit. The
// caption names what is edited.

#include <string>
#include <utility>

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct OrnamentArgs {
  ComboItems staves;
  ComboItems tracks;
  std::string xOffset;
  std::string unitName;
  bool operator==(const OrnamentArgs&) const = default;
};

class OrnamentDlg final : public Dialog<OrnamentArgs> {
 public:
  static constexpr int kTemplateId = 4057;
  static constexpr int kXOffset = 3851;
  static constexpr int kUnit = 1009;
  static constexpr int kStave = 3133;
  static constexpr int kTrack = 3132;

  OrnamentDlg(OrnamentArgs* args, std::string caption) : Dialog(args), m_caption(std::move(caption)) {}

  void Initialise() override {
    if (IDialogPeer* peer = GetPeer()) {
      peer->SetTitle(m_caption);
    }
  }
  void ExchangeArgs(bool save, OrnamentArgs& args) override {
    ExchangeCombo(kStave, args.staves, save);
    ExchangeCombo(kTrack, args.tracks, save);
    ExchangeText(kXOffset, args.xOffset, save);
    ExchangeText(kUnit, args.unitName, save);
  }

 private:
  std::string m_caption;
};

}  // namespace qv::dlg
