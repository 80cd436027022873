#pragma once

// The controls of the filter dialog and its two detail dialogs as the
// program's resources lay them out, for the fake dialog peers.

#include <vector>

#include "qvcore/dlg/controlchangesdlg.h"
#include "qvcore/dlg/midieventdetailsdlg.h"
#include "qvcore/dlg/midifilterdlg.h"
#include "tests/support/fake_dialog.h"

namespace qv::test {

// The controls of each template in template order.
inline std::vector<FakeControl> FilterDialogLayout() {
  using K = FakeControlKind;
  using D = dlg::PasteSpecialDlg;
  return {
      {3480, K::Label, true},
      {D::kTracks, K::AutoRadio, true},
      {D::kUseCurrentTrack, K::AutoRadio},
      {3484, K::Label, true},
      {D::kStaves, K::AutoRadio, true},
      {D::kUseCurrentStave, K::AutoRadio},
      {103, K::Label, true},
      {D::kMidiEvents, K::AutoThreeState, true},
      {D::kTimeSignatures, K::AutoCheckBox},
      {D::kKeySignatures, K::AutoCheckBox},
      {D::kTempo, K::AutoCheckBox},
      {D::kTrackName, K::AutoCheckBox},
      {D::kInstrumentName, K::AutoCheckBox},
      {D::kLyrics, K::AutoCheckBox},
      {D::kExtendedFlag, K::AutoCheckBox},
      {D::kSystemExclusive, K::AutoCheckBox},
      {D::kGuitarTab, K::AutoCheckBox},
      {D::kOrnament, K::AutoCheckBox},
      {3508, K::Label, true},
      {3515, K::AutoRadio, true},
      {3516, K::AutoRadio},
      {3517, K::AutoRadio},
      {3518, K::AutoRadio},
      {3519, K::AutoRadio},
      {3520, K::AutoRadio},
      {3521, K::AutoRadio},
      {D::kMidiEventsButton, K::PushButton, true},
      {D::kControlChangesButton, K::PushButton},
      {1, K::PushButton, true},
      {2, K::PushButton},
  };
}

inline std::vector<FakeControl> MidiEventsLayout() {
  using K = FakeControlKind;
  using M = dlg::MidiEventDetailsDlg;
  return {
      {M::kNoteOnOff, K::AutoCheckBox, true},
      {M::kPatch, K::AutoCheckBox},
      {M::kPitchBend, K::AutoCheckBox},
      {M::kAfterTouch, K::AutoCheckBox},
      {M::kChannelPressure, K::AutoCheckBox},
      {1, K::PushButton, true},
      {2, K::PushButton},
  };
}

// The label above the list has no id and is left out.
inline std::vector<FakeControl> ControlChangesLayout() {
  using K = FakeControlKind;
  using C = dlg::ControlChangesDlg;
  return {
      {C::kList, K::ListBox, true}, {C::kAllOn, K::PushButton, true}, {C::kAllOff, K::PushButton},
      {C::kRevert, K::PushButton},  {1, K::PushButton, true},         {2, K::PushButton},
  };
}

inline void DefineFilterDialogTemplates(FakeDialogs& dialogs) {
  dialogs.Define(dlg::PasteSpecialDlg::kTemplateId, FilterDialogLayout());
  dialogs.Define(dlg::MidiEventDetailsDlg::kTemplateId, MidiEventsLayout());
  dialogs.Define(dlg::ControlChangesDlg::kTemplateId, ControlChangesLayout());
}

// Every kind of the context's filter map with the default filter.
inline FilterMap DefaultFilterMap() {
  FilterMap filters;
  for (const FilterKind kind : kFilterKinds) {
    filters[kind] = Filter();
  }
  return filters;
}

}  // namespace qv::test
