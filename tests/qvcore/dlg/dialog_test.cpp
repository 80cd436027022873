// The dialog template over an argument record, run through the fake dialog
// peer as a user would: what opening fills in, what OK and Cancel leave in
// the record, and how validators, Validate and the enabling take part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/validators.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv {
namespace {

using test::FakeControlKind;
using test::FakeDialogPeer;

constexpr int kTemplate = 5001;
constexpr int kName = 10;
constexpr int kCount = 11;
constexpr int kLoud = 12;
// The buttons take ids 13, 14 and 15, so a choice is the offset from this id: choice 1 is button
// 14. No other control may take 14 or 15.
constexpr int kFirstChoice = 13;  // a group of three radio buttons
constexpr int kInstrument = 16;
constexpr int kDetails = 17;  // enabled only while kLoud is checked

// Holds one member for each kind of exchange that TrackDlg uses. The tests count on these defaults
// and compare whole records, and a new member joins that comparison by itself because the equality
// is defaulted.
struct TrackArgs {
  std::string name = "Violin";
  int count = 4;
  bool loud = true;
  int choice = 1;
  ComboItems instrument{{"Piano", "Organ", "Flute"}, 2};
  bool operator==(const TrackArgs&) const = default;
};

// Its overrides log their calls in steps, asked and validations, which the tests read during the
// run or after it. The dialog works on the caller's record through the pointer it is built with,
// so the record must outlive the run.
class TrackDlg final : public dlg::Dialog<TrackArgs> {
 public:
  using Dialog::Dialog;

  // Runs before the first exchange, so the validator is already attached when the count is
  // written; that is why a written -5 can be refused on opening.
  void Initialise() override {
    steps.push_back("Initialise");
    if (withRangeValidator) {
      GetPeer()->AddValidator(kCount, new dlg::RangeValidator(0, 99));
    }
  }
  // One body serves both directions: with save false the record goes into the controls, logged as
  // "write", and with save true the controls go into the record, logged as "read".
  void ExchangeArgs(bool save, TrackArgs& args) override {
    steps.push_back(save ? "read" : "write");
    ExchangeText(kName, args.name, save);
    ExchangeNumber(kCount, args.count, save);
    ExchangeCheck(kLoud, args.loud, save);
    ExchangeRadio(kFirstChoice, args.choice, save);
    ExchangeCombo(kInstrument, args.instrument, save);
  }
  void UpdateCommand(ICommandEnabler& enabler, unsigned commandId, unsigned position) override {
    asked.push_back(enabler.GetCommandId());
    EXPECT_EQ(static_cast<int>(commandId), enabler.GetCommandId());
    static_cast<void>(position);
    if (enabler.GetCommandId() == kDetails) {
      enabler.Enable(GetPeer()->IsChecked(kLoud));
    }
  }
  // A click changes the check mark but not what depends on it. UpdateControls has UpdateCommand
  // asked again for the controls; without it kDetails would keep its old state.
  void OnButtonClicked(int id) override {
    if (id == kLoud) {
      UpdateControls();
    }
  }
  // Counting the calls lets a test tell a refusal by a validator, which leaves the count at 0,
  // from a refusal by this answer, which makes it 1.
  bool Validate() override {
    ++validations;
    return validAnswer;
  }

  // Initialise reads this, so it has to be set before the run.
  bool withRangeValidator = false;
  bool validAnswer = true;
  int validations = 0;
  std::vector<std::string> steps;
  std::vector<int> asked;
};

class DialogTemplateTest : public ::testing::Test {
 protected:
  DialogTemplateTest() {
    // The true flag starts a group: it stands on the first radio button and again on the combo
    // box, which closes the group at three buttons. Ids 1 and 2 are OK and Cancel. The order
    // matters too, since the enabling is asked in it.
    m_dialogs.Define(kTemplate, {{kName, FakeControlKind::Edit},
                                 {kCount, FakeControlKind::Edit},
                                 {kLoud, FakeControlKind::AutoCheckBox},
                                 {kFirstChoice, FakeControlKind::AutoRadio, true},
                                 {kFirstChoice + 1, FakeControlKind::AutoRadio},
                                 {kFirstChoice + 2, FakeControlKind::AutoRadio},
                                 {kInstrument, FakeControlKind::ComboBox, true},
                                 {kDetails, FakeControlKind::PushButton},
                                 {1, FakeControlKind::PushButton},
                                 {2, FakeControlKind::PushButton}});
  }

  // The user changes every control.
  static void ChangeEverything(FakeDialogPeer& peer) {
    // Each value differs from the TrackArgs defaults, so a control missed by the exchange shows
    // up. The click turns loud from true to false, and button 15 makes the choice 2.
    peer.Type(kName, "Cello");
    peer.Type(kCount, "12");
    peer.Click(kLoud);
    peer.Click(kFirstChoice + 2);
    peer.Control(kInstrument).combo.selected = 0;
  }

  // The script is queued first because RunModal returns only once the dialog has ended, so the
  // script itself has to press OK or Cancel. The result is 0 for OK and 1 for Cancel.
  int Run(TrackDlg& dialog, test::FakeDialogs::Script script) {
    m_dialogs.Then(kTemplate, std::move(script));
    return dlg::RunModal(&m_factory, dialog, nullptr, kTemplate);
  }

  test::FakeWindowFactory m_factory;
  // Built from m_factory, so it has to be declared after it.
  test::FakeDialogs m_dialogs{m_factory};
};

TEST_F(DialogTemplateTest, OpeningInitialisesFillsTheControlsFromTheRecordThenAsksTheEnablingOfEveryControl) {
  TrackArgs args;
  args.loud = false;
  TrackDlg dialog(&args);
  test::FakeDialogRun seen;
  Run(dialog, [&](FakeDialogPeer& peer) {
    EXPECT_EQ(peer.Control(kName).text, "Violin");
    EXPECT_EQ(peer.Control(kCount).text, "4");
    EXPECT_EQ(peer.Control(kLoud).check, 0);
    EXPECT_EQ(peer.GetRadioIndex(kFirstChoice), 1);
    EXPECT_EQ(peer.Control(kInstrument).combo, args.instrument);
    EXPECT_FALSE(peer.Control(kDetails).enabled);
    // A handler that changes a control asks for the enabling again.
    peer.Click(kLoud);
    EXPECT_TRUE(peer.Control(kDetails).enabled);
    peer.PressCancel();
  });
  EXPECT_EQ(dialog.steps, (std::vector<std::string>{"Initialise", "write"}));
  const std::vector<int> everyControl{kName, kCount, kLoud, 13, 14, 15, kInstrument, kDetails, 1, 2};
  // Ten ids are asked on opening and the same ten after the click, in template order, which makes
  // twenty entries.
  std::vector<int> twice = everyControl;
  twice.insert(twice.end(), everyControl.begin(), everyControl.end());
  EXPECT_EQ(dialog.asked, twice);
  EXPECT_EQ(dialog.GetPeer(), nullptr) << "the peer is gone after the run";
}

TEST_F(DialogTemplateTest, CancelAfterChangingEveryControlLeavesTheRecordAsTheCallerFilledIt) {
  TrackArgs args;
  const TrackArgs filled = args;
  TrackDlg dialog(&args);
  EXPECT_EQ(Run(dialog,
                [](FakeDialogPeer& peer) {
                  ChangeEverything(peer);
                  peer.PressCancel();
                }),
            1);
  EXPECT_EQ(args, filled);
  EXPECT_EQ(dialog.validations, 0);
  EXPECT_EQ(dialog.steps, (std::vector<std::string>{"Initialise", "write"})) << "nothing read back";
}

TEST_F(DialogTemplateTest, OkValidatesThenWritesEveryControlBackThroughTheExchange) {
  TrackArgs args;
  TrackDlg dialog(&args);
  EXPECT_EQ(Run(dialog,
                [](FakeDialogPeer& peer) {
                  ChangeEverything(peer);
                  peer.PressOk();
                }),
            0);
  EXPECT_EQ(args, (TrackArgs{"Cello", 12, false, 2, {{"Piano", "Organ", "Flute"}, 0}}));
  EXPECT_EQ(dialog.validations, 1);
  EXPECT_EQ(dialog.steps.back(), "read");
}

TEST_F(DialogTemplateTest, ARefusingValidatorShowsItsTextAndKeepsTheDialogOpenWithTheFocusOnTheField) {
  TrackArgs args;
  TrackDlg dialog(&args);
  dialog.withRangeValidator = true;
  EXPECT_EQ(Run(dialog,
                [&](FakeDialogPeer& peer) {
                  // Digits alone pass the partial check, so 120 can be typed; the range is tested
                  // when OK is pressed.
                  peer.Type(kCount, "120");
                  peer.PressOk();
                  EXPECT_FALSE(peer.ended);
                  EXPECT_EQ(peer.messages, (std::vector<std::string>{"value must be in range 0 to 99"}));
                  EXPECT_EQ(peer.captions, (std::vector<std::string>{"Quillotone"}));
                  EXPECT_EQ(peer.focused, kCount);
                  EXPECT_EQ(peer.Control(kCount).text, "120") << "the user's text stays";
                  EXPECT_EQ(dialog.validations, 0) << "Validate is not asked";
                  EXPECT_EQ(args.count, 4) << "nothing is read back";
                  peer.Type(kCount, "12");
                  peer.PressOk();
                }),
            0);
  EXPECT_EQ(args.count, 12);
}

TEST_F(DialogTemplateTest, ADialogWhoseValidateRefusesStaysOpenAndItsRecordIsUnchanged) {
  TrackArgs args;
  const TrackArgs filled = args;
  TrackDlg dialog(&args);
  dialog.validAnswer = false;
  EXPECT_EQ(Run(dialog,
                [&](FakeDialogPeer& peer) {
                  ChangeEverything(peer);
                  peer.PressOk();
                  EXPECT_FALSE(peer.ended);
                  EXPECT_EQ(args, filled);
                  // The refused OK left the dialog running, so the script still has to end it.
                  peer.PressCancel();
                }),
            1);
  EXPECT_EQ(dialog.validations, 1);
  EXPECT_EQ(args, filled);
}

TEST_F(DialogTemplateTest, WrittenTextsPassThePartialCheckAndARefusedKeystrokeRestoresTheWrittenText) {
  struct Case {
    int count;
    std::string shown;  // after opening
  };
  // The range validator's partial check allows digits and "+" only: the
  // written -5 is refused at once, so the template's text stays.
  for (const Case& c : std::vector<Case>{{42, "42"}, {-5, ""}}) {
    TrackArgs args;
    args.count = c.count;
    TrackDlg dialog(&args);
    dialog.withRangeValidator = true;
    Run(dialog, [&](FakeDialogPeer& peer) {
      EXPECT_EQ(peer.Control(kCount).text, c.shown) << c.count;
      // The added x is refused and the text falls back: "42x" becomes "42" again, and "x" becomes
      // empty after the refused -5.
      peer.Type(kCount, c.shown + "x");
      EXPECT_EQ(peer.Control(kCount).text, c.shown) << c.count;
      EXPECT_EQ(peer.beeps, 1);
      peer.PressCancel();
    });
  }
}

TEST_F(DialogTemplateTest, ComboTextsAndRadioGroupsReadAsTheirHelpersPromise) {
  TrackArgs args;
  TrackDlg dialog(&args);
  Run(dialog, [&](FakeDialogPeer& peer) {
    const dlg::ComboBoxControl combo(dialog, kInstrument);
    // The text is made to differ from the selected item, so each result below shows which of the
    // two it came from.
    peer.Control(kInstrument).text = "typed";
    EXPECT_EQ(dialog.GetComboText(kInstrument), "Flute");
    EXPECT_EQ(combo.GetSelectedText(), "Flute");
    // These are the nearest indexes outside 0 to 2. GetComboText then falls back to the box's
    // text, while GetSelectedText gives an empty string.
    for (const int outside : {-1, 3}) {
      peer.Control(kInstrument).combo.selected = outside;
      EXPECT_EQ(dialog.GetComboText(kInstrument), "typed") << outside;
      EXPECT_EQ(combo.GetSelectedText(), "") << outside;
    }
    combo.SelectText("Organ");
    EXPECT_EQ(peer.Control(kInstrument).combo.selected, 1);
    combo.SelectText("organ");  // not an item: exact comparison
    EXPECT_EQ(peer.Control(kInstrument).combo.selected, 1);
    EXPECT_EQ(peer.Control(kInstrument).text, "organ");
    combo.SetSelectedIndex(0);
    EXPECT_EQ(peer.Control(kInstrument).combo, (ComboItems{{"Piano", "Organ", "Flute"}, 0}));

    // Clicks cannot leave an auto radio group without a checked button, so the marks are cleared
    // directly.
    for (const int id : {13, 14, 15}) {
      peer.Control(id).check = 0;
    }
    // Neither a valid index nor -1, so a result of -1 can only come from the exchange.
    int choice = 7;
    dialog.ExchangeRadio(kFirstChoice, choice, true);
    EXPECT_EQ(choice, -1) << "no button checked";
    peer.PressCancel();
  });
}

}  // namespace
}  // namespace qv
