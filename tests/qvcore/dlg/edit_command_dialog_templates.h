/*
 * Registers the control layouts of seven editing dialogs with the fake dialog system. A test calls
 * the one function on its FakeDialogs before it queues a script and runs a dialog, since scripts
 * and runs name their template by these ids. The control ids have to agree with those the dialogs
 * exchange and the tests type into or click.
 */
#pragma once

// The controls of the editing commands' dialogs as the program's resources
// lay them out, for the fake dialog peers.

#include "qvcore/dlg/autolayoutdlg.h"
#include "qvcore/dlg/editcommanddlgs.h"
#include "tests/support/fake_dialog.h"

namespace qv::test {

inline void DefineEditCommandDialogTemplates(FakeDialogs& dialogs) {
  using K = FakeControlKind;
  // The true flag starts a new group, so an OK button that follows radio buttons also closes their
  // group.
  const FakeControl ok{1, K::PushButton, true};
  const FakeControl cancel{2, K::PushButton};
  dialogs.Define(4021, {{3380, K::Edit}, {3381, K::Edit}, {3382, K::AutoCheckBox}, {3383, K::AutoCheckBox},
                        {3384, K::AutoCheckBox}, ok, cancel});
  dialogs.Define(4023, {{3370, K::Edit}, {3372, K::AutoRadio, true}, {3373, K::AutoRadio}, ok, cancel});
  dialogs.Define(4029, {{3360, K::Edit}, {3362, K::AutoRadio, true}, {3363, K::AutoRadio}, ok, cancel});
  dialogs.Define(4045, {{3421, K::AutoCheckBox},
                        {3425, K::AutoRadio, true},
                        {3426, K::AutoRadio},
                        {3427, K::AutoRadio},
                        {3420, K::ComboBox, true},
                        ok,
                        cancel});
  dialogs.Define(4046, {{3340, K::Edit}, {3341, K::Edit}, {3342, K::Edit}, ok, cancel});
  dialogs.Define(4050, {{3350, K::Edit}, {3351, K::Edit}, {3377, K::Edit}, ok, cancel});
  // Here the flags cut the radio buttons into a pair, 3002 and 3003, and a group of three, 3009 to
  // 3011; the flag on check box 3019 ends the second.
  dialogs.Define(4012, {{3018, K::AutoCheckBox},
                        {3000, K::AutoCheckBox},
                        {3001, K::AutoCheckBox},
                        {3013, K::AutoCheckBox},
                        {3012, K::ComboBox},
                        {3002, K::AutoRadio, true},
                        {3003, K::AutoRadio},
                        {3009, K::AutoRadio, true},
                        {3010, K::AutoRadio},
                        {3011, K::AutoRadio},
                        {3019, K::AutoCheckBox, true},
                        {3004, K::AutoCheckBox},
                        {3020, K::AutoCheckBox},
                        {3005, K::AutoCheckBox},
                        {3006, K::AutoCheckBox},
                        {3007, K::AutoCheckBox},
                        {3008, K::AutoCheckBox},
                        ok,
                        cancel});
}

}  // namespace qv::test
