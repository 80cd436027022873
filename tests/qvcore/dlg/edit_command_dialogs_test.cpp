// The editing commands' dialogs: each shows the record it was given, OK
// writes what the user left in the controls back, Cancel leaves the record
// exactly as it was filled.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcore/dlg/autolayoutdlg.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/editcommanddlgs.h"
#include "tests/qvcore/dlg/edit_command_dialog_templates.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv {
namespace {

using test::FakeDialogPeer;
using Script = test::FakeDialogs::Script;

std::string Flag(bool value) { return value ? "1" : "0"; }

// Writes a comma after each item and then the selection: A, B and C with nothing selected give
// "A,B,C,@-1".
std::string ItemsText(const ComboItems& combo) {
  std::string text;
  for (const std::string& item : combo.items) {
    text += item + ",";
  }
  return text + "@" + std::to_string(combo.selected);
}

// Comparing records as text lets one table hold dialogs with different record types. Percentages
// of 100 with the flags true, true and false give "100 100 110".
std::string Text(const data::CompressArgs& a) {
  return std::to_string(a.beatPercent) + " " + std::to_string(a.pitchPercent) + " " + Flag(a.adjustStartBeat) +
         Flag(a.adjustNoteLength) + Flag(a.adjustPitch);
}
// Serves the delete and the insert record alike. The separator keeps an empty text visible: no
// bars and scope 0 give "|0".
std::string Text(const dlg::RegionArgs& a) { return a.bars + "|" + std::to_string(a.scope); }
std::string Text(const dlg::QuantiseArgs& a) {
  return Flag(a.adjustNotePosition) + " " + std::to_string(a.noteLengths) + " " + ItemsText(a.quantiseValue);
}
std::string Text(const dlg::ReplicateArgs& a) {
  return std::to_string(a.bars) + " " + std::to_string(a.beats) + " " + std::to_string(a.count);
}
std::string Text(const dlg::ShiftArgs& a) {
  return std::to_string(a.bars) + " " + std::to_string(a.beats) + " " + std::to_string(a.ticks);
}
// The resolution name and the selection in resolutions are written separately, so a text can show
// the one staying while the other changes.
std::string Text(const dlg::AutoLayoutArgs& a) {
  return Flag(a.concatenateNotes) + Flag(a.audioQuantise) + Flag(a.visualQuantise) + Flag(a.autoResolution) + " " +
         a.resolution + " " + std::to_string(a.dotsOrTiesIndex) + std::to_string(a.staccatoIndex) + " " +
         Flag(a.autoSplit) + Flag(a.autoRest) + Flag(a.autoClef) + Flag(a.autoOrient) + Flag(a.autoFlip) +
         Flag(a.autoAccident) + Flag(a.autoBeam) + " " + ItemsText(a.resolutions);
}

// Runs the dialog over a copy of the record; the text of the record after.
template <class Dlg, class Args>
std::function<std::string(test::FakeWindowFactory&, test::FakeDialogs&, Script)> Runner(Args filled) {
  // The record is captured by value and copied again on each call, so no run sees the edits of
  // another. args is declared before dialog, which is given a pointer to it, and is turned into
  // text only after the modal run. The caller names just Dlg; Args follows from the record passed
  // in.
  return [filled](test::FakeWindowFactory& factory, test::FakeDialogs& dialogs, Script script) {
    Args args = filled;
    dialogs.Then(Dlg::kTemplateId, std::move(script));
    Dlg dialog(&args);
    dlg::RunModal(&factory, dialog, nullptr, Dlg::kTemplateId);
    return Text(args);
  };
}

struct DialogCase {
  const char* name;
  std::function<std::string(test::FakeWindowFactory&, test::FakeDialogs&, Script)> run;
  // Expected after OK without edits and also after Cancel with them.
  std::string filled;
  // Changes controls only; the test presses OK or Cancel afterwards, so one edit serves both runs.
  std::function<void(FakeDialogPeer&)> edit;
  std::string edited;
};

std::vector<DialogCase> Cases() {
  dlg::AutoLayoutArgs layout;
  layout.resolution = "Crotchet";
  layout.resolutions = {{"Minim", "Crotchet"}, 1};
  layout.dotsOrTiesIndex = 1;
  layout.staccatoIndex = 2;
  // Nothing is selected to begin with, so the two quantise cases show a choice being made and none
  // being made.
  const ComboItems names{{"A", "B", "C"}, -1};
  return {
      // Emptied percentage fields keep the 100 the record was filled with.
      {"compress", Runner<dlg::CompressDlg>(data::CompressArgs{100, 100, true, true, true}), "100 100 111",
       [](FakeDialogPeer& p) {
         p.Type(3380, "");
         p.Type(3381, "");
         // The third box starts checked, so the click takes the flags from 111 to 110.
         p.Click(3384);
       },
       "100 100 110"},
      {"compress typed", Runner<dlg::CompressDlg>(data::CompressArgs{120, 90, false, true, false}), "120 90 010",
       [](FakeDialogPeer& p) { p.Type(3381, "250"); }, "120 250 010"},
      {"delete", Runner<dlg::DeleteDlg>(dlg::DeleteArgs{}), "|0",
       [](FakeDialogPeer& p) {
         p.Type(3370, "2:1:0");
         // The second button of the pair gives scope 1; in the insert case the first one, 3362,
         // takes scope 1 back to 0.
         p.Click(3373);
       },
       "2:1:0|1"},
      {"insert", Runner<dlg::InsertDlg>(dlg::InsertArgs{"1", 1}), "1|1",
       [](FakeDialogPeer& p) {
         p.Type(3360, "3");
         p.Click(3362);
       },
       "3|0"},
      {"quantise chosen", Runner<dlg::QuantiseDlg>(dlg::QuantiseArgs{false, 0, names}), "0 0 A,B,C,@-1",
       [](FakeDialogPeer& p) {
         p.Click(3421);
         // 3427 is the third button of the group that starts at 3425, so noteLengths becomes 2.
         p.Click(3427);
         p.Control(3420).combo.selected = 1;
       },
       "1 2 A,B,C,@1"},
      // Nothing chosen in the list comes back as -1.
      {"quantise none chosen", Runner<dlg::QuantiseDlg>(dlg::QuantiseArgs{false, 0, names}), "0 0 A,B,C,@-1",
       [](FakeDialogPeer& p) { p.Click(3426); }, "0 1 A,B,C,@-1"},
      {"replicate", Runner<dlg::ReplicateDlg>(dlg::ReplicateArgs{2, 3, 4}), "2 3 4",
       [](FakeDialogPeer& p) { p.Type(3342, "7"); }, "2 3 7"},
      // Shift takes a leading minus sign.
      {"shift", Runner<dlg::ShiftDlg>(dlg::ShiftArgs{}), "0 0 0",
       [](FakeDialogPeer& p) {
         p.Type(3350, "-2");
         p.Type(3351, "3");
         p.Type(3377, "-30");
       },
       "-2 3 -30"},
      // The resolution name is not exchanged; the box's selection is, none
      // selected included.
      {"auto layout", Runner<dlg::AutoLayoutDlg>(layout), "1011 Crotchet 12 1111111 Minim,Crotchet,@1",
       [](FakeDialogPeer& p) {
         // The first two clicks turn the leading flags from 10 to 01, the third clears the last
         // flag, and the two radio clicks pick the first button of their groups, which takes "12"
         // to "00".
         p.Click(3000);
         p.Click(3018);
         p.Click(3008);
         p.Click(3009);
         p.Click(3002);
         p.Control(3012).combo.selected = -1;
       },
       "0111 Crotchet 00 1111110 Minim,Crotchet,@-1"},
  };
}

class EditCommandDialogTest : public ::testing::Test {
 protected:
  EditCommandDialogTest() { test::DefineEditCommandDialogTemplates(m_dialogs); }

  test::FakeWindowFactory m_factory;
  test::FakeDialogs m_dialogs{m_factory};
};

TEST_F(EditCommandDialogTest, OkWritesTheControlsBackAndCancelLeavesTheRecordAsFilled) {
  for (const DialogCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // OK without any edit must give the filled record back, which catches a value lost on its way
    // into the control or out of it.
    const std::string untouched = c.run(m_factory, m_dialogs, [](FakeDialogPeer& p) { p.PressOk(); });
    EXPECT_EQ(untouched, c.filled);
    const std::string cancelled = c.run(m_factory, m_dialogs, [&c](FakeDialogPeer& p) {
      c.edit(p);
      p.PressCancel();
    });
    EXPECT_EQ(cancelled, c.filled);
    // runs grows with each dialog, so the last entry is the one just ended; 1 means it was
    // cancelled.
    EXPECT_EQ(m_dialogs.runs.back().result, 1);
    const std::string confirmed = c.run(m_factory, m_dialogs, [&c](FakeDialogPeer& p) {
      c.edit(p);
      p.PressOk();
    });
    EXPECT_EQ(confirmed, c.edited);
    EXPECT_EQ(m_dialogs.runs.back().result, 0);
  }
}

TEST_F(EditCommandDialogTest, TheAutoLayoutDialogShowsEveryOptionInItsControl) {
  dlg::AutoLayoutArgs args;
  args.audioQuantise = true;
  args.autoFlip = false;
  args.dotsOrTiesIndex = 1;
  args.staccatoIndex = 2;
  args.resolutions = {{"Minim", "Crotchet", "Quaver"}, 2};
  m_dialogs.Then(dlg::AutoLayoutDlg::kTemplateId, [](FakeDialogPeer& p) { p.PressCancel(); });
  dlg::AutoLayoutDlg dialog(&args);
  dlg::RunModal(&m_factory, dialog, nullptr, dlg::AutoLayoutDlg::kTemplateId);
  // The controls are kept in the run's entry, so they can be inspected after the dialog has ended.
  const auto& shown = m_dialogs.runs.back().controls;
  // The check boxes all show 1 except 3006, the box of autoFlip. Index 1 checks 3003, the second
  // of its pair, and index 2 checks 3011, the third of its group.
  const std::vector<std::pair<int, int>> checks{{3018, 1}, {3000, 1}, {3001, 1}, {3013, 1}, {3019, 1},
                                                {3004, 1}, {3020, 1}, {3005, 1}, {3006, 0}, {3007, 1},
                                                {3008, 1}, {3002, 0}, {3003, 1}, {3009, 0}, {3010, 0},
                                                {3011, 1}};
  for (const auto& [id, check] : checks) {
    EXPECT_EQ(shown.at(id).check, check) << id;
  }
  EXPECT_EQ(shown.at(3012).combo, args.resolutions);
}

}  // namespace
}  // namespace qv
