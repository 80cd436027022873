#pragma once

// The MIDI File Preferences dialog: how a standard MIDI file is turned into
// staves when it is read (a stave per track, patches from the tracks' text,
// and which staves become bass staves). User-interface thread only.

#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct MidiFilePreferencesArgs {
  bool createMultipleStaves = false;
  bool patchesFromText = false;
  // 0 by track name, 1 by average note pitch, 2 leave the staves alone.
  int bassStaveMode = 2;
};

class MidiFilePreferencesDlg final : public Dialog<MidiFilePreferencesArgs> {
 public:
  static constexpr int kTemplateId = 4040;
  static constexpr int kCreateMultipleStaves = 3200;
  static constexpr int kPatchesFromText = 3201;
  static constexpr int kByTrackName = 3203;

  explicit MidiFilePreferencesDlg(MidiFilePreferencesArgs* args) : Dialog(args) {}
  void ExchangeArgs(bool save, MidiFilePreferencesArgs& args) override;
};

}  // namespace qv::dlg
