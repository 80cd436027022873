/*
 * Registers, under its template id, the list of controls that a fake dialog has when an editor
 * opens that template. A row gives the control's id, its kind and, where true, that it starts a
 * group. Ids are unique within a template but not across them: 3000 is an edit field in 4013 and
 * 4080 and a radio button in 4060. The templates must be defined before a dialog opens, which the
 * fixture sees to in its constructor.
 */
#pragma once

// The controls of the object editors' dialogs as the program's resources lay
// them out (template order, group starts), for the fake dialog peers.

#include "tests/support/fake_dialog.h"

namespace qv::test {

inline void DefineObjectEditorTemplates(FakeDialogs& dialogs) {
  using K = FakeControlKind;
  // OK starts a group of its own and so ends the one before it. In 4073 the radio button 3104
  // stands right before OK, which would fall into the radio group without the flag.
  const FakeControl ok{1, K::PushButton, true};
  const FakeControl cancel{2, K::PushButton};
  // Clef, Edit Key Signature, Time Signature.
  dialogs.Define(4013, {{3000, K::Edit, true}, ok, cancel});
  // 1008 is the key, 1009 the stave and 3850 the play start offset.
  dialogs.Define(5010, {{1008, K::ComboBox, true}, {1009, K::ComboBox}, {3850, K::Edit}, ok, cancel});
  // 3580 takes the numerator and 3581 the denominator.
  dialogs.Define(4076, {{3580, K::Edit, true}, {3581, K::Edit}, ok, cancel});
  // Edit Tempo, Custom Space.
  dialogs.Define(4075, {{3062, K::Label}, {3063, K::Edit, true}, {3065, K::Label}, {3066, K::Edit}, ok, cancel});
  // A radio group runs from the button marked true to the next control marked true: here from 1018
  // to 1020, closed by the combo box 1009. Choosing one of the three clears the other two, so a
  // wrong flag would change what a click does.
  dialogs.Define(4015, {{3055, K::Label}, {3056, K::Edit, true}, {3051, K::Label}, {3052, K::Edit},
                        {3057, K::AutoCheckBox, true}, {1018, K::AutoRadio, true}, {1019, K::AutoRadio},
                        {1020, K::AutoRadio}, {1009, K::ComboBox, true}, ok, cancel});
  // Edit Text.
  dialogs.Define(4058, {{3182, K::ComboBox, true}, {3170, K::Edit},          {3171, K::Edit},
                        {3180, K::Label},          {3172, K::Edit},          {3181, K::Label},
                        {3187, K::Label, true},    {3174, K::AutoRadio, true}, {3175, K::AutoRadio},
                        {3176, K::AutoRadio},      {3177, K::AutoRadio},     {3178, K::AutoRadio},
                        {3179, K::Edit, true},     {3183, K::Label, true},   {3184, K::AutoRadio, true},
                        {3185, K::AutoRadio},      {3186, K::AutoRadio},     {3173, K::PushButton, true},
                        ok,                        cancel});
  // Edit Accidental, Tuplet.
  dialogs.Define(4055, {{3140, K::Edit, true}, {3141, K::Label}, {3142, K::AutoCheckBox, true}, ok, cancel});
  dialogs.Define(4082, {{3390, K::Edit, true}, {3391, K::Edit}, {32905, K::AutoCheckBox, true}, ok, cancel});
  // Edit Ornament.
  dialogs.Define(4057, {{3851, K::Edit, true}, {1009, K::Label}, {3133, K::ComboBox}, {3132, K::ComboBox}, ok, cancel});
  // Edit Guitar Tab.
  dialogs.Define(4074, {{3030, K::ComboBox, true}, {3031, K::Edit}, {3035, K::Label}, {3036, K::Edit},
                        {3038, K::ComboBox}, {3040, K::AutoCheckBox, true}, {3039, K::AutoCheckBox},
                        {3032, K::PushButton, true}, ok, cancel});
  // Channel Pressure, MIDI Event, Pitch Wheel, System Exclusive.
  dialogs.Define(4020, {{3863, K::Label}, {3861, K::Edit, true}, {3860, K::Edit}, {3864, K::Label},
                        {3866, K::ComboBox}, ok, cancel});
  // Opened for plain Event objects, whose undo step is called "Move Event" and not after the
  // dialog.
  dialogs.Define(4031, {{3081, K::Label}, {3190, K::ComboBox, true}, {3191, K::Edit}, {3192, K::Label},
                        {3196, K::Edit}, {3195, K::Label}, {3193, K::ComboBox}, ok, cancel});
  dialogs.Define(4044, {{3870, K::Edit, true}, {3871, K::Edit}, {3875, K::Label}, {3876, K::Edit},
                        {3872, K::ComboBox}, ok, cancel});
  dialogs.Define(4052, {{3210, K::Edit, true}, {3216, K::Label}, {3217, K::Edit}, {3213, K::PushButton},
                        {3219, K::ComboBox}, {3211, K::PushButton, true}, {3212, K::PushButton}, ok, cancel});
  // Repeat Region, Multi-bar Rest, End of Song Marker, Marker Position.
  dialogs.Define(4073, {{102, K::Label, true}, {3100, K::AutoRadio, true}, {3101, K::AutoRadio},
                        {3102, K::AutoRadio}, {3103, K::AutoRadio}, {3104, K::AutoRadio}, ok, cancel});
  dialogs.Define(4080, {{103, K::Label}, {3000, K::Edit, true}, ok, cancel});
  // The radio buttons run from 3002 down to 3000. Sorting the rows by id would put another button
  // first and misplace the start of the group.
  dialogs.Define(4060, {{3002, K::AutoRadio, true}, {3001, K::AutoRadio}, {3000, K::AutoRadio},
                        {3003, K::AutoCheckBox, true}, ok, cancel});
  // 3083 is the one edit field and takes a position such as 4:2:0.
  dialogs.Define(4064, {{3082, K::Label}, {3083, K::Edit, true}, ok, cancel});
  // Edit Lyric, Edit Selected Lyrics.
  dialogs.Define(4056, {{3150, K::Edit, true},      {3151, K::Edit},         {3167, K::Label},
                        {3152, K::Edit},            {3155, K::Label},        {3161, K::ComboBox},
                        {3156, K::ComboBox},        {3157, K::Label, true},  {3158, K::AutoRadio, true},
                        {3159, K::AutoRadio},       {3160, K::AutoRadio},    {3163, K::AutoCheckBox, true},
                        {3165, K::AutoCheckBox},    {3166, K::Edit},         {3153, K::PushButton, true},
                        {3154, K::AutoCheckBox, true}, ok,                   cancel});
  // The radio group has four buttons here, as 3162 follows 3158 to 3160, while in 4056 the check
  // box 3163 ends it after three. The two lists share many ids but cannot be merged.
  dialogs.Define(5011, {{3150, K::Edit, true},   {3151, K::Edit},        {3152, K::Edit},
                        {3155, K::Label},        {3161, K::ComboBox},    {3156, K::ComboBox},
                        {3157, K::Label, true},  {3158, K::AutoRadio, true}, {3159, K::AutoRadio},
                        {3160, K::AutoRadio},    {3162, K::AutoRadio},   {3164, K::Label, true},
                        {1001, K::AutoCheckBox}, {3153, K::PushButton},  ok,
                        cancel});
}

}  // namespace qv::test
