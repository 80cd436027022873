/*
 * Registers, for each of nine dialog templates, the controls a fake peer has to offer, keyed by
 * template id. A test fixture calls the one function before any dialog is run, and each script
 * then finds the controls by the same numeric ids the dialog classes use. The lists carry only the
 * id, the kind and a flag that opens a new group; positions are left to the tests that need them.
 */
#pragma once

// The controls of the Transpose, Go To, About, Layout, User Preferences, Display Preferences,
// Information, Paths and Song Statistics dialogs as the program's resources lay them out, for the fake
// dialog peers.

#include "tests/support/fake_dialog.h"

namespace qv::test {

// Order within a list matters. The flag stands on the first radio button of each run and again on
// the control after the run, as the group style does in a Windows dialog template, where checking
// an automatic radio button clears the others of its group. A control inserted into a run without
// care for the flag changes which buttons exclude each other.
inline void DefineCommandDialogTemplates(FakeDialogs& dialogs) {
  using K = FakeControlKind;
  // The flag on ok also closes a radio run that ends right before it, as in 4061 and 4017.
  const FakeControl ok{1, K::PushButton, true};
  const FakeControl cancel{2, K::PushButton};
  dialogs.Define(4018, {{3407, K::Label},
                        {3406, K::AutoRadio, true},
                        {3405, K::AutoRadio},
                        {3403, K::Label, true},
                        {3404, K::ComboBox, true},
                        {3408, K::AutoCheckBox},
                        {3412, K::Label},
                        {3400, K::Edit},
                        {3402, K::Label},
                        {3401, K::Edit},
                        {3409, K::Label},
                        {3410, K::AutoRadio, true},
                        {3411, K::AutoRadio},
                        {3413, K::Label, true},
                        ok,
                        cancel,
                        {9, K::PushButton}});
  dialogs.Define(4061, {{3094, K::Edit}, {3090, K::Label}, {3091, K::AutoRadio, true}, {3093, K::AutoRadio}, ok,
                        cancel});
  // The About texts go to the five labels and its links to the three push buttons. There is no
  // cancel, so the test leaves through ok.
  dialogs.Define(4019, {{5022, K::Label},
                        {1007, K::Label},
                        {1008, K::Label},
                        {5020, K::Label},
                        {5021, K::Label},
                        {1004, K::PushButton},
                        {1006, K::PushButton},
                        {1005, K::PushButton},
                        ok});
  // The ids run from 3911 to 3916 and then skip to 3918, the start page. The Information test
  // loops over the first six and types into 3918 separately.
  dialogs.Define(4028, {{3911, K::Edit}, {3912, K::Edit}, {3913, K::Edit}, {3914, K::Edit}, {3915, K::Edit},
                        {3916, K::Edit}, {3918, K::Edit}, ok, cancel});
  dialogs.Define(4063, {{3890, K::Label},
                        {3891, K::Edit},
                        {3892, K::Label},
                        {3893, K::Label},
                        {3894, K::Edit},
                        {3895, K::Label},
                        {3896, K::Label},
                        {3897, K::Label},
                        {3898, K::Label},
                        {3603, K::ComboBox},
                        {3899, K::AutoCheckBox},
                        {3900, K::AutoCheckBox},
                        {3901, K::AutoCheckBox},
                        ok,
                        cancel});
  // The position of a radio button in its run is the index stored in the record: 3593 is the third
  // of the units, index 2, and 3651 the second language, index 1. Edit 3598 holds the number of
  // recent files and 3602 the undo size.
  dialogs.Define(4069, {{3591, K::AutoRadio, true},
                        {3592, K::AutoRadio},
                        {3593, K::AutoRadio},
                        {3594, K::AutoRadio},
                        {3595, K::AutoRadio},
                        {3647, K::AutoRadio, true},
                        {3648, K::AutoRadio},
                        {3650, K::AutoRadio, true},
                        {3651, K::AutoRadio},
                        {3598, K::Edit, true},
                        {3602, K::Edit},
                        {3601, K::AutoCheckBox, true},
                        {3642, K::AutoCheckBox},
                        {3597, K::AutoCheckBox},
                        {3640, K::AutoCheckBox},
                        {1001, K::AutoCheckBox},
                        {1021, K::AutoCheckBox},
                        {3641, K::AutoCheckBox},
                        {3643, K::AutoCheckBox},
                        {3600, K::AutoCheckBox},
                        ok,
                        cancel});
  // Holds three separate radio runs: 3621 to 3635, 3617 with 3616, and 3652 to 3654.
  dialogs.Define(4017, {{3634, K::Edit},         {3633, K::Edit},         {3632, K::Edit},
                        {3631, K::Edit},         {3630, K::Edit},         {3629, K::Edit},
                        {3628, K::Edit},         {3627, K::Edit},         {3626, K::Edit},
                        {3625, K::Edit},         {3624, K::Edit},         {3638, K::ComboBox},
                        {3610, K::Edit},         {3611, K::Edit},         {3621, K::AutoRadio, true},
                        {3620, K::AutoRadio},    {3619, K::AutoRadio},    {3623, K::AutoRadio},
                        {3635, K::AutoRadio},    {3622, K::Edit, true},   {3636, K::Edit},
                        {3618, K::AutoCheckBox, true}, {3617, K::AutoRadio, true}, {3616, K::AutoRadio},
                        {3615, K::Edit, true},   {3270, K::AutoThreeState, true}, {3614, K::AutoCheckBox},
                        {3613, K::AutoCheckBox}, {3612, K::AutoCheckBox}, {51, K::AutoCheckBox},
                        {3652, K::AutoRadio, true}, {3653, K::AutoRadio}, {3654, K::AutoRadio},
                        ok,                      cancel});
  // Both list dialogs use 3910 for their list. Control ids need to be unique only inside one
  // template, so the two definitions do not collide.
  dialogs.Define(4022, {{3910, K::ListBox}, ok});
  dialogs.Define(4051, {{3910, K::ListBox}, ok});
}

}  // namespace qv::test
