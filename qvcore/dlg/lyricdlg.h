#pragma once

// The Edit Lyric dialog: one syllable's text, line position, horizontal
// offset in the active unit, stave, track, alignment, hyphen and extender
// (melisma) and font, or, with "Apply to entire line", the placement,
// alignment and font of every lyric of its line. The font button edits the
// record's font in place.

#include <string>
#include <vector>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/fonts/font_description.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct LyricArgs {
  ComboItems staves;
  ComboItems tracks;
  std::string text;
  // The line position: the lyric's pitch minus 35.
  int yPosition = 0;
  std::string xOffset;
  bool applyToEntireLine = false;
  // 0 left, 1 centre, 2 right.
  int alignment = 0;
  bool hyphen = false;
  bool melisma = false;
  int melismaNotes = 0;
  std::string verseLabel;
  FontDescription font;
  bool operator==(const LyricArgs&) const = default;
};

class LyricDlg final : public Dialog<LyricArgs> {
 public:
  static constexpr int kTemplateId = 4056;
  static constexpr int kText = 3150;
  static constexpr int kYPosition = 3151;
  static constexpr int kXOffset = 3152;
  static constexpr int kFont = 3153;
  static constexpr int kEntireLine = 3154;
  static constexpr int kUnit = 3155;
  static constexpr int kTrack = 3156;
  static constexpr int kLeft = 3158;
  static constexpr int kStave = 3161;
  static constexpr int kHyphen = 3163;
  static constexpr int kMelisma = 3165;
  static constexpr int kMelismaNotes = 3166;
  static constexpr int kVerse = 3167;

  LyricDlg(LyricArgs* args, IQVCoreContext* context) : Dialog(args), m_context(context) {}

  void OnButtonClicked(int id) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  void Initialise() override;
  void ExchangeArgs(bool save, LyricArgs& args) override;

 private:
  IQVCoreContext* m_context;
};

}  // namespace qv::dlg
