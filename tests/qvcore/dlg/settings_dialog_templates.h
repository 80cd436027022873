/*
 * Registers the control lists of dialog templates 4030, 4034 and 4040 with a FakeDialogs object,
 * so that tests can run those dialogs without real windows. A fixture calls it before it runs a
 * dialog, as the MIDI devices fixture does in its constructor. The ids and kinds must agree with
 * the ones the dialog code uses, because scripts and checks look controls up by these numbers.
 */
#pragma once

// The controls of the MIDI Devices and Metronome Configuration dialogs as
// the program's resources lay them out, for the fake dialog peers.

#include "tests/support/fake_dialog.h"

namespace qv::test {

inline void DefineSettingsDialogTemplates(FakeDialogs& dialogs) {
  using K = FakeControlKind;
  // Ids 1 and 2 are the standard Windows ids of OK and Cancel. The two entries are shared by the
  // three templates below, so a change here reaches each of them.
  const FakeControl ok{1, K::PushButton, true};
  const FakeControl cancel{2, K::PushButton};
  dialogs.Define(4030, {{3733, K::Label},        {3730, K::ComboBox},     {3731, K::AutoCheckBox},
                        {3732, K::Label},        {3734, K::ComboBox},     {3735, K::AutoCheckBox},
                        {3736, K::Label},        {3737, K::ComboBox},     {3738, K::AutoCheckBox},
                        {3739, K::AutoCheckBox}, {3740, K::Label},        {3741, K::ComboBox},
                        {3742, K::ComboBox},     {3743, K::PushButton},   ok,
                        cancel});
  dialogs.Define(4034, {{3744, K::ComboBox},     {3760, K::Label},        {3761, K::Label},
                        {3768, K::Edit},         {3767, K::Edit},         {3764, K::Edit},
                        {3765, K::Edit},         {3766, K::Edit},         {3774, K::PushButton},
                        {3775, K::Label},        {3773, K::Edit},         {3772, K::Edit},
                        {3769, K::Edit},         {3770, K::Edit},         {3771, K::Edit},
                        {3776, K::PushButton},   {3787, K::ComboBox},     {3785, K::Label},
                        {3786, K::Edit},         {3788, K::Label},        {3763, K::AutoCheckBox},
                        {3762, K::AutoCheckBox}, {3777, K::PushButton},   ok,
                        cancel});
  dialogs.Define(4040, {{3200, K::AutoCheckBox, true}, {3201, K::AutoCheckBox}, {3202, K::Label},
                        {3203, K::AutoRadio, true},    {3204, K::AutoRadio},    {3205, K::AutoRadio},
                        ok,                            cancel});
}

}  // namespace qv::test
