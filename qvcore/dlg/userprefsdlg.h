#pragma once

// The User Preferences dialog: the measuring unit, whether patch numbers
// count from 0 or 1, the language of note names, nine switches and the
// length of the recent-file list (0 to 30). User-interface thread only.

#include "qvcleancore/dialogdata/preferences_args.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

class PreferencesDlg final : public Dialog<data::PreferencesArgs> {
 public:
  static constexpr int kTemplateId = 4069;
  static constexpr int kFirstUnit = 3591;
  static constexpr int kFirstPatchType = 3647;
  static constexpr int kFirstLanguage = 3650;
  static constexpr int kAudibleDrag = 3601;
  static constexpr int kSnap = 3642;
  static constexpr int kShowWarnings = 3597;
  static constexpr int kUseSavedLocation = 3640;
  static constexpr int kPrintBlack = 3641;
  static constexpr int kTrackPlayer = 3643;
  static constexpr int kShowRecord = 3600;
  static constexpr int kRecentFiles = 3598;
  static constexpr int kUndoListSize = 3602;
  static constexpr int kSelectTemplate = 1001;
  static constexpr int kMidiForDisplay = 1021;
  static constexpr int kMostRecentFiles = 30;

  explicit PreferencesDlg(data::PreferencesArgs* args) : Dialog(args) {}

  void Initialise() override;
  void ExchangeArgs(bool save, data::PreferencesArgs& args) override;
};

}  // namespace qv::dlg
