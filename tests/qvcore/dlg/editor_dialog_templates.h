/*
 * Registers three dialog layouts, under the ids 4025, 4026 and 4047, with a FakeDialogs object, so
 * that tests can run those dialogs without real windows. A layout is a list of controls, given as
 * an id, a kind and an optional flag. The lists differ in their controls but end with the same two
 * shared buttons. No state is kept here: the layouts go into the object the caller passes in.
 */
#pragma once

// The controls of the object editors' dialogs and of the Select dialog as
// the program's resources lay them out, for the fake dialog peers.

#include "tests/support/fake_dialog.h"

namespace qv::test {

// Control ids are not unique across the layouts. 3300 is an edit field in 4025 but a combo box in
// 4026, and 3376 is a plain check box in the first but a three-state box, which can also show a
// mixed value, in the second. Within a layout the flag is true on the first radio button of a run:
// 3353 has it, 3354 to 3358 do not. The function is inline so that several test sources can
// include this header without a clash at link time.
inline void DefineEditorDialogTemplates(FakeDialogs& dialogs) {
  using K = FakeControlKind;
  // Id 1 is the standard Windows IDOK. The flag is set here and left out on the Cancel button, the
  // same pattern as a run of radio buttons.
  const FakeControl ok{1, K::PushButton, true};
  // Id 2 is the standard Windows IDCANCEL. It follows ok directly in all three lists.
  const FakeControl cancel{2, K::PushButton};
  // Edit Note.
  dialogs.Define(4025, {{3328, K::Label},        {3300, K::Edit, true},    {3284, K::Label},
                        {3281, K::Edit},         {3285, K::Label, true},   {3286, K::ComboBox},
                        {1012, K::ComboBox},     {1011, K::ComboBox},      {1010, K::ComboBox},
                        {1009, K::ComboBox},     {3391, K::Edit},          {3360, K::Label, true},
                        {3325, K::Label},        {3321, K::Edit},          {3324, K::Label},
                        {3320, K::Edit},         {3326, K::Label},         {3327, K::Edit},
                        {3359, K::Label, true},  {3343, K::Label},         {3344, K::ComboBox},
                        {3345, K::Label},        {3342, K::ComboBox},      {3392, K::Label},
                        {3369, K::ComboBox},     {3346, K::Label},         {3368, K::Edit},
                        {3352, K::Label, true},  {3353, K::AutoRadio, true}, {3354, K::AutoRadio},
                        {3355, K::AutoRadio},    {3356, K::AutoRadio},     {3357, K::AutoRadio},
                        {3358, K::AutoRadio},    {3376, K::AutoCheckBox, true}, {3381, K::AutoCheckBox},
                        {3383, K::AutoCheckBox}, {3386, K::AutoCheckBox},  {3261, K::AutoCheckBox},
                        {3362, K::AutoCheckBox}, {3385, K::AutoCheckBox},  {3373, K::AutoCheckBox},
                        {3378, K::Label, true},  {1013, K::ComboBox},      ok,
                        cancel});
  // Edit Selected Notes.
  dialogs.Define(4026, {{3300, K::ComboBox, true}, {3281, K::ComboBox},     {3286, K::ComboBox},
                        {3255, K::ComboBox},       {3293, K::ComboBox},     {3333, K::ComboBox},
                        {3338, K::ComboBox},       {1017, K::ComboBox, true}, {1022, K::ComboBox},
                        {1023, K::ComboBox},       {3344, K::ComboBox, true}, {3342, K::ComboBox},
                        {3368, K::ComboBox},       {3392, K::Label},        {3369, K::ComboBox},
                        {3353, K::AutoRadio, true}, {3354, K::AutoRadio},   {3355, K::AutoRadio},
                        {3356, K::AutoRadio},      {3357, K::AutoRadio},    {3358, K::AutoRadio},
                        {3373, K::AutoThreeState, true}, {3376, K::AutoThreeState}, {3381, K::AutoThreeState},
                        {3383, K::AutoThreeState}, {3386, K::AutoThreeState}, {3261, K::AutoCheckBox},
                        {3362, K::AutoCheckBox},   {3256, K::ComboBox, true}, ok,
                        cancel});
  // Select.
  dialogs.Define(4047, {{3467, K::Label},          {3465, K::Edit},         {3468, K::Label},
                        {3466, K::Edit},           {3442, K::Label},        {3432, K::ComboBox},
                        {3443, K::Label},          {3434, K::ComboBox},     {3436, K::AutoRadio, true},
                        {3437, K::AutoRadio},      {3438, K::AutoRadio},    {3439, K::AutoRadio},
                        {3440, K::AutoRadio},      {3444, K::Label, true},  {3441, K::ComboBox},
                        {3455, K::Label},          {3445, K::ComboBox},     {3456, K::Label},
                        {3447, K::ComboBox},       {3449, K::AutoRadio, true}, {3450, K::AutoRadio},
                        {3451, K::AutoRadio},      {3452, K::AutoRadio},    {3453, K::AutoRadio},
                        {3457, K::Label, true},    {3454, K::ComboBox},     {3472, K::ComboBox},
                        {3476, K::ComboBox},       {3459, K::ComboBox},     {3462, K::ComboBox},
                        {1001, K::AutoCheckBox},   ok,                      cancel});
}

}  // namespace qv::test
