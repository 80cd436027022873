#pragma once

// The Edit Selected Lyrics dialog: the fields of all selected lyrics at
// once. A field shows the value the lyrics share, or "[multiple]" where they
// differ; "[multiple]", "Leave alone" and a ticked "Multiple" font keep
// each lyric's own value.

#include <memory>
#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

inline constexpr const char* kMultipleValues = "[multiple]";

struct SelectedLyricsDialogArgs {
  // The song's staves, then "[multiple]" when the lyrics lie on several.
  std::vector<std::string> staves;
  int staveIndex = -1;
  std::string staveName;
  std::vector<std::string> tracks;
  int trackIndex = -1;
  std::string trackName;
  // 0 left, 1 centre, 2 right, 3 leave alone.
  int alignment = 0;
  std::string text;
  std::string yPosition;
  std::string xOffset;
  bool multipleFonts = false;
  // The common font, or a placeholder named "[multiple]".
  FontDescription font;
};

class SelectedLyricsDlg final : public Dialog<SelectedLyricsDialogArgs> {
 public:
  static constexpr int kTemplateId = 5011;
  static constexpr int kMultipleFonts = 1001;
  static constexpr int kText = 3150;
  static constexpr int kYPosition = 3151;
  static constexpr int kXOffset = 3152;
  static constexpr int kChooseFont = 3153;
  static constexpr int kUnit = 3155;
  static constexpr int kTrack = 3156;
  static constexpr int kLeft = 3158;
  static constexpr int kStave = 3161;

  SelectedLyricsDlg(SelectedLyricsDialogArgs* args, IQVCoreContext* context) : Dialog(args), m_context(context) {}

  void OnButtonClicked(int id) override;
  void Initialise() override;
  void ExchangeArgs(bool save, SelectedLyricsDialogArgs& args) override;

 private:
  IQVCoreContext* m_context;
};

}  // namespace qv::dlg
