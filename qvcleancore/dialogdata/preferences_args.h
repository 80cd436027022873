#pragma once

// The values of the preferences dialog. The context holds one record for the
// whole run and hands it out; the dialog reads and writes its fields.

namespace qv::data {

struct PreferencesArgs {
  int unitTypeIndex = 0;
  int patchTypeIndex = 0;
  int languageIndex = 0;
  bool audibleDrag = false;
  bool snap = false;
  bool showWarnings = false;
  bool useSavedLoc = false;
  bool printBlack = false;
  bool trackPlayer = false;
  bool showRecord = false;
  int mruCount = 0;
  int maxUndoListSize = 0;
  bool selectTemplateForNewFile = false;
  bool useMidiForDisplay = false;
};

}  // namespace qv::data
