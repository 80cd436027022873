// The Display Preferences dialog on the fake peer: what it shows of its
// record, how its controls enable each other, the three states of the tab
// matrix box with their tips, and what OK and Cancel leave in the record.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/displayprefsdlg.h"
#include "tests/qvcore/dlg/command_dialog_templates.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv::displayprefsdlg_test {
namespace {

using D = dlg::DisplayPreferencesDlg;
using test::FakeDialogPeer;

// The string loader is swapped for the length of each test: the constructor installs one that
// answers "text " plus the id, so a tip such as "text 33" tells which resource was asked for. Run
// works on the args member, so a second Run in one test starts from what the first left there.
class DisplayPreferencesDlgTest : public ::testing::Test {
 protected:
  DisplayPreferencesDlgTest()
      : m_previousLoader(SetResourceStringLoader([](int id) { return "text " + std::to_string(id); })) {
    test::DefineCommandDialogTemplates(dialogs);
    args.barLineThickness = 2;
    args.minimumRegionSpan = 96;
    args.midiEvents = true;
    args.midiEventMode = 0;
    // Neither the every n-th nor the custom mode, so both of their fields open disabled.
    args.barNumberMode = 1;
    args.verseNumberMode = 1;
    args.barNumberInterval = 2;
    args.musicFonts.items = {"Quillotone Symbols", "Bravura"};
    args.musicFonts.selected = 0;
  }
  // The loader is shared beyond this fixture, so the old one goes back; otherwise later tests
  // would get these stub texts.
  ~DisplayPreferencesDlgTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  int Run(test::FakeDialogs::Script user) {
    D dialog(&args, context);
    dialogs.Then(D::kTemplateId, std::move(user));
    return dlg::RunModal(&factory, dialog, nullptr, D::kTemplateId);
  }

  // Declared first, so the stub loader is installed before the other members are built.
  ResourceStringLoader m_previousLoader;
  test::FakeWindowFactory factory;
  test::FakeDialogs dialogs{factory};
  test::FakeContext context;
  dlg::DisplayPreferencesArgs args;
};

TEST_F(DisplayPreferencesDlgTest, SwitchesEnableTheirFieldsAfterEveryClick) {
  Run([](FakeDialogPeer& p) {
    const auto enabled = [&p](int id) { return p.Control(id).enabled; };
    // MIDI events on with "All": the two buttons, not the number.
    EXPECT_TRUE(enabled(D::kAllMidiEvents));
    EXPECT_TRUE(enabled(D::kSingleMidiEvent));
    EXPECT_FALSE(enabled(D::kMidiEventNumber));
    p.Click(D::kSingleMidiEvent);
    EXPECT_TRUE(enabled(D::kMidiEventNumber));
    // Switching the events off disables all three, although the single event button is still the
    // chosen one.
    p.Click(D::kMidiEvents);
    EXPECT_FALSE(enabled(D::kAllMidiEvents));
    EXPECT_FALSE(enabled(D::kSingleMidiEvent));
    EXPECT_FALSE(enabled(D::kMidiEventNumber));
    // Numbering every n-th bar or by a custom text: only that one's field.
    EXPECT_FALSE(enabled(D::kBarNumberInterval));
    EXPECT_FALSE(enabled(D::kBarNumberText));
    p.Click(D::kEveryNthBar);
    EXPECT_TRUE(enabled(D::kBarNumberInterval));
    EXPECT_FALSE(enabled(D::kBarNumberText));
    p.Click(D::kCustomBarNumbers);
    EXPECT_FALSE(enabled(D::kBarNumberInterval));
    EXPECT_TRUE(enabled(D::kBarNumberText));
    p.PressCancel();
  });
}

TEST_F(DisplayPreferencesDlgTest, TabMatrixBoxPassesThroughThreeStatesAndItsTipFollows) {
  // The box stands for an optional bool: true opens it checked, an empty one opens it
  // indeterminate.
  args.showTabBodies = true;
  Run([](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(D::kStartBarNumber).toolTip, "text 27");
    EXPECT_EQ(p.Control(D::kMidiEventNumber).toolTip, "text 3615");
    EXPECT_EQ(p.Control(D::kCancelKeySignatures).toolTip, "text 32");
    struct Step {
      int check;
      const char* tip;
    };
    EXPECT_EQ(p.Control(D::kTabMatrix).check, 1);
    EXPECT_EQ(p.Control(D::kTabMatrix).toolTip, "text 33");
    // From 1 the clicks lead to 2, then 0, then 1 again, and the tip has to change with each of
    // them, not just on opening.
    for (const Step& step : {Step{2, "text 35"}, Step{0, "text 34"}, Step{1, "text 33"}}) {
      p.Click(D::kTabMatrix);
      EXPECT_EQ(p.Control(D::kTabMatrix).check, step.check);
      EXPECT_EQ(p.Control(D::kTabMatrix).toolTip, step.tip);
    }
    // A fourth click goes from 1 to 2, the indeterminate state, which OK stores as an empty
    // optional.
    p.Click(D::kTabMatrix);
    p.PressOk();
  });
  EXPECT_EQ(args.showTabBodies, std::nullopt);
}

TEST_F(DisplayPreferencesDlgTest, OkReadsEveryFieldBackAndCancelLeavesTheRecord) {
  EXPECT_EQ(Run([](FakeDialogPeer& p) {
              EXPECT_EQ(p.Control(D::kBarLineThickness).text, "2");
              EXPECT_EQ(p.Control(D::kMinimumRegionSpan).text, "96");
              // An unset tab-matrix setting opens indeterminate.
              EXPECT_EQ(p.Control(D::kTabMatrix).check, 2);
              // The typed 5 lives only in the control; after Cancel the record still holds 2, and
              // the second run starts from that.
              p.Type(D::kBarLineThickness, "5");
              p.PressCancel();
            }),
            1);
  EXPECT_EQ(args.barLineThickness, 2);
  EXPECT_EQ(Run([](FakeDialogPeer& p) {
              p.Type(D::kBarLineThickness, "5");
              p.Type(D::kCurveAccuracy, "40");
              p.Type(D::kStartBarNumber, "3");
              // The click comes before the text because this mode is what enables the text field;
              // it is read back as mode 4.
              p.Click(D::kCustomBarNumbers);
              p.Type(D::kBarNumberText, "A");
              p.Click(D::kAllVerses);
              p.Click(D::kSingleMidiEvent);
              p.Type(D::kMidiEventNumber, "144");
              p.Click(D::kLayoutMarks);
              p.Click(D::kUseOldFonts);
              p.ChooseItem(D::kMusicFonts, 1);
              p.PressOk();
            }),
            0);
  EXPECT_EQ(args.barLineThickness, 5);
  EXPECT_EQ(args.curveAccuracy, 40);
  // Not touched by the script: 96 went into the control as text and has to come back as the same
  // number.
  EXPECT_EQ(args.minimumRegionSpan, 96);
  EXPECT_EQ(args.startBarNumber, 3);
  EXPECT_EQ(args.barNumberMode, 4);
  EXPECT_EQ(args.barNumberText, "A");
  EXPECT_EQ(args.verseNumberMode, 2);
  EXPECT_TRUE(args.midiEvents);
  EXPECT_EQ(args.midiEventMode, 1);
  EXPECT_EQ(args.midiEventNumber, 144);
  EXPECT_TRUE(args.layoutMarks);
  EXPECT_TRUE(args.useOldFonts);
  EXPECT_FALSE(args.useSquareTriplets);
  EXPECT_EQ(args.musicFonts.selected, 1);
  // The box was not clicked, so it stays at 2 and the empty setting survives the round trip.
  EXPECT_EQ(args.showTabBodies, std::nullopt);
}

}  // namespace
}  // namespace qv::displayprefsdlg_test
