#pragma once

// The Display Preferences dialog: line thicknesses and spacings, bar and
// verse numbering, the display of MIDI events, the guitar tab matrix, layout
// marks, square triplets, cancellation key signatures, the old fonts and the
// music font. It only moves its record in and out of the controls; the
// frame's command fills it and applies it. User-interface thread only.

#include <optional>
#include <string>

#include "qvcleancore/window/idialog.h"
#include "qvcore/dlg/dialog.h"

namespace qv {
class IQVCoreContext;
}

namespace qv::dlg {

struct DisplayPreferencesArgs {
  int barLineThickness = 0;
  int staveLineThickness = 0;
  int ledgerLineThickness = 0;
  int stemLineThickness = 0;
  int spaceAfterBarLine = 0;
  int spaceBeforeBarLine = 0;
  int defaultBeamExtension = 0;
  int minBeamExtension = 0;
  int maxBeamExtension = 0;
  int curveAccuracy = 0;
  int minimumRegionSpan = 0;
  bool midiEvents = false;
  bool layoutMarks = false;
  bool useSquareTriplets = false;
  bool cancelKeySignatures = false;
  bool useOldFonts = false;
  ComboItems musicFonts;
  int startBarNumber = 0;
  int numberFromBar = 0;
  // 0 none, 1 all, 2 first, 3 every n-th, 4 custom.
  int barNumberMode = 0;
  // 0 none, 1 first, 2 all.
  int verseNumberMode = 0;
  int barNumberInterval = 0;
  std::string barNumberText;
  // 0 all MIDI events, 1 a single one.
  int midiEventMode = 0;
  int midiEventNumber = 0;
  // Guitar tab matrices: true all, false none, empty only where selected.
  std::optional<bool> showTabBodies;
};

class DisplayPreferencesDlg final : public Dialog<DisplayPreferencesArgs> {
 public:
  static constexpr int kTemplateId = 4017;
  static constexpr int kBarLineThickness = 3634;
  static constexpr int kStaveLineThickness = 3633;
  static constexpr int kLedgerLineThickness = 3632;
  static constexpr int kStemLineThickness = 3631;
  static constexpr int kSpaceAfterBarLine = 3630;
  static constexpr int kSpaceBeforeBarLine = 3629;
  static constexpr int kDefaultBeamExtension = 3628;
  static constexpr int kMinBeamExtension = 3627;
  static constexpr int kMaxBeamExtension = 3626;
  static constexpr int kCurveAccuracy = 3625;
  static constexpr int kMinimumRegionSpan = 3624;
  static constexpr int kStartBarNumber = 3610;
  static constexpr int kNumberFromBar = 3611;
  static constexpr int kFirstBarNumberMode = 3621;  // None
  static constexpr int kAllBars = 3620;
  static constexpr int kFirstBarOnly = 3619;
  static constexpr int kEveryNthBar = 3623;
  static constexpr int kCustomBarNumbers = 3635;
  static constexpr int kBarNumberInterval = 3622;
  static constexpr int kBarNumberText = 3636;
  static constexpr int kMidiEvents = 3618;
  static constexpr int kAllMidiEvents = 3617;
  static constexpr int kSingleMidiEvent = 3616;
  static constexpr int kMidiEventNumber = 3615;
  static constexpr int kTabMatrix = 3270;
  static constexpr int kLayoutMarks = 3614;
  static constexpr int kSquareTriplets = 3613;
  static constexpr int kCancelKeySignatures = 3612;
  static constexpr int kUseOldFonts = 51;
  static constexpr int kMusicFonts = 3638;
  static constexpr int kFirstVerseNumberMode = 3652;  // None
  static constexpr int kFirstVerseOnly = 3653;
  static constexpr int kAllVerses = 3654;

  // The context gives the string resources of the tool tips; not owned.
  DisplayPreferencesDlg(DisplayPreferencesArgs* args, IQVCoreContext& context);

  void Initialise() override;
  void ExchangeArgs(bool save, DisplayPreferencesArgs& args) override;
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override;
  void OnButtonClicked(int controlId) override;

 private:
  // The tab-matrix box's tool tip tells what its present state means.
  void SetTabMatrixToolTip();
  std::string ResourceString(int id) const;

  IQVCoreContext& m_context;
};

}  // namespace qv::dlg
