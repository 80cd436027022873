// The Transpose, Go To, About, Display Preferences, Information, Paths and
// Song Statistics dialogs on the fake peer: what each shows from its record, how its
// controls follow each other while the user works, and what OK writes back.

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/values/key_sig_names.h"
#include "qvcore/dlg/aboutdlg.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/displayprefsdlg.h"
#include "qvcore/dlg/gotodlg.h"
#include "qvcore/dlg/infodlg.h"
#include "qvcore/dlg/layoutdlg.h"
#include "qvcore/dlg/transposedlg.h"
#include "qvcore/dlg/userprefsdlg.h"
#include "tests/qvcore/dlg/command_dialog_templates.h"
#include "tests/support/fake_context.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_window.h"

namespace qv::command_dialogs_test {
namespace {

using dlg::TransposeDlg;
using test::FakeDialogPeer;

// Every test gets fresh fakes with all templates defined, so it needs only a record, a dialog on
// that record and a script. Records live in the tests and outlive the dialogs that point to them.
class CommandDialogsTest : public ::testing::Test {
 protected:
  CommandDialogsTest() { test::DefineCommandDialogTemplates(dialogs); }

  // Takes the template id from the dialog class, so the queued script and the dialog opened next
  // cannot disagree about it. The result, 0 for OK and 1 for Cancel, is ignored by tests that
  // check only the controls or the record.
  template <class Dlg>
  int Run(Dlg& dialog, test::FakeDialogs::Script user) {
    dialogs.Then(Dlg::kTemplateId, std::move(user));
    return dlg::RunModal(&factory, dialog, nullptr, Dlg::kTemplateId);
  }

  // The factory has to come before dialogs, which is constructed from it.
  test::FakeWindowFactory factory;
  test::FakeDialogs dialogs{factory};
  test::FakeContext context;
};

// Gives the position of the first entry with exactly this text, or -1 when there is none.
int IndexOf(const ComboItems& combo, const std::string& text) {
  for (std::size_t i = 0; i < combo.items.size(); ++i) {
    if (combo.items[i] == text) return static_cast<int>(i);
  }
  return -1;
}

// The semitone field typed and left.
void TypeSemitones(FakeDialogPeer& p, const std::string& text) {
  p.Type(TransposeDlg::kSemitones, text);
  // Typing alone does not leave the field, so the loss of focus, on which the dialog takes the
  // interval over, is sent by hand.
  p.dialog.OnEditKillFocus(TransposeDlg::kSemitones);
}

TEST_F(CommandDialogsTest, TransposeScalarModeCountsStepsAndLocksTheKey) {
  dlg::TransposeArgs args;
  const KeySigType key = KeySigType::CMajor;
  TransposeDlg dialog(&args, &key);
  Run(dialog, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(TransposeDlg::kSemitoneLabel).text, "Semitones");
    // In scalar mode the number counts steps, not semitones, so it no longer names one target key
    // and the key box is disabled until chromatic mode returns.
    p.Click(TransposeDlg::kScalar);
    EXPECT_EQ(p.Control(TransposeDlg::kSemitoneLabel).text, "Steps");
    EXPECT_FALSE(p.Control(TransposeDlg::kKeyBox).enabled);
    p.Click(TransposeDlg::kChromatic);
    EXPECT_EQ(p.Control(TransposeDlg::kSemitoneLabel).text, "Semitones");
    EXPECT_TRUE(p.Control(TransposeDlg::kKeyBox).enabled);
  });
}

TEST_F(CommandDialogsTest, TransposeTypedIntervalsNameTheirKeyOrUnknownAndNeverLeaveTheTable) {
  struct Case {
    KeySigType current;
    const char* typed;
    bool flats;
    std::string box;    // what the key box shows afterwards
    std::string count;  // the accidental count shown
  };
  const std::string cMajor = KeySigTypeName(KeySigType::CMajor);
  // An interval is added to the tonic and reduced to one octave: G is 7, and 7 + 5 = 12 gives C.
  // For the largest value, 2147483647 leaves 7 after whole octaves, hence G; -2147483648 leaves
  // -8, which is 4, hence E. When flats are asked for and no listed key spells that note with
  // flats, as for D or E, the box shows the unknown text and the count is empty.
  const Case cases[] = {
      {KeySigType::CMajor, "2", false, KeySigTypeName(KeySigType::DMajor), "2"},
      {KeySigType::CMajor, "+2", false, KeySigTypeName(KeySigType::DMajor), "2"},
      {KeySigType::CMajor, "2", true, dlg::kUnknownKeyText, ""},
      {KeySigType::CMajor, "-2", true, KeySigTypeName(KeySigType::BFlatMajor), "2"},
      {KeySigType::GMajor, "5", false, cMajor, "0"},
      // Far beyond the table of intervals, at the edges of 32 bits: the keys
      // repeat every octave.
      {KeySigType::CMajor, "26", false, KeySigTypeName(KeySigType::DMajor), "2"},
      {KeySigType::CMajor, "-14", true, KeySigTypeName(KeySigType::BFlatMajor), "2"},
      {KeySigType::CMajor, "2147483647", false, KeySigTypeName(KeySigType::GMajor), "1"},
      {KeySigType::CMajor, "-2147483648", false, KeySigTypeName(KeySigType::EMajor), "4"},
      {KeySigType::CMajor, "-2147483648", true, dlg::kUnknownKeyText, ""},
      // Not whole numbers inside 32 bits: nothing changes; the current key's
      // count shows from the start.
      {KeySigType::CMajor, "2147483648", false, cMajor, "0"},
      {KeySigType::CMajor, "99999999999999999999", false, cMajor, "0"},
      {KeySigType::CMajor, "x2", false, cMajor, "0"},
      {KeySigType::CMajor, "-", false, cMajor, "0"},
      {KeySigType::CMajor, "2.5", false, cMajor, "0"},
      {KeySigType::EFlatMajor, "x", false, KeySigTypeName(KeySigType::EFlatMajor), "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dlg::TransposeArgs args;
    // In the record 1 stands for flats and 0 for sharps.
    args.accidentals = c.flats ? 1 : 0;
    // The dialog gets a pointer to the current key, which stays valid because the table outlives
    // the loop body.
    TransposeDlg dialog(&args, &c.current);
    Run(dialog, [&c](FakeDialogPeer& p) {
      TypeSemitones(p, c.typed);
      // The name may appear as the chosen entry or as the control's own text, and either counts as
      // shown.
      EXPECT_EQ(dlg::SelectedItemText(p.Control(TransposeDlg::kKeyBox).combo) == c.box ||
                    p.Control(TransposeDlg::kKeyBox).text == c.box,
                true)
          << p.Control(TransposeDlg::kKeyBox).text;
      EXPECT_EQ(p.Control(TransposeDlg::kAccidentalCount).text, c.count);
    });
  }
  // The helper itself on intervals whose sum with the tonic leaves 32 bits.
  EXPECT_EQ(dlg::TransposeTargetKey(KeySigType::BMajor, "2147483647", true), KeySigType::FSharpMajor);
  EXPECT_EQ(dlg::TransposeTargetKey(KeySigType::BMajor, "2147483647", false), KeySigType::GFlatMajor);
  EXPECT_EQ(dlg::TransposeTargetKey(KeySigType::CMajor, "1", false), KeySigType::DFlatMajor);
  // Empty text is no interval, so there is no target key at all, as opposed to an interval of
  // zero.
  EXPECT_EQ(dlg::TransposeTargetKey(KeySigType::CMajor, "", false), std::nullopt);
}

TEST_F(CommandDialogsTest, TransposeChosenKeysGiveTheFoldedIntervalAndTheSpelling) {
  dlg::TransposeArgs args;
  const KeySigType key = KeySigType::CMajor;
  TransposeDlg dialog(&args, &key);
  Run(dialog, [](FakeDialogPeer& p) {
    // A reference, so it keeps showing the live control while the script goes on.
    const ComboItems& box = p.Control(TransposeDlg::kKeyBox).combo;
    ASSERT_EQ(dlg::SelectedItemText(box), KeySigTypeName(KeySigType::CMajor));
    ASSERT_GE(IndexOf(box, dlg::kUnknownKeyText), 0);
    // G lies 7 above C, and the shorter way is 5 down, so the field shows -5. F is 5 above and
    // stays 5.
    p.ChooseItem(TransposeDlg::kKeyBox, IndexOf(box, KeySigTypeName(KeySigType::GMajor)));
    EXPECT_EQ(p.Control(TransposeDlg::kSemitones).text, "-5");
    EXPECT_EQ(p.Control(TransposeDlg::kAccidentalCount).text, "1");
    p.ChooseItem(TransposeDlg::kKeyBox, IndexOf(box, KeySigTypeName(KeySigType::FMajor)));
    EXPECT_EQ(p.Control(TransposeDlg::kSemitones).text, "5");
    EXPECT_EQ(p.Control(TransposeDlg::kFlat).check, 1);
    EXPECT_EQ(p.Control(TransposeDlg::kSharp).check, 0);
    // The unknown entry names no key, so the interval from F is left standing.
    p.ChooseItem(TransposeDlg::kKeyBox, IndexOf(box, dlg::kUnknownKeyText));
    EXPECT_EQ(p.Control(TransposeDlg::kSemitones).text, "5");
    // C has no accidentals, yet choosing it switches the spelling back from flats to sharps.
    p.ChooseItem(TransposeDlg::kKeyBox, IndexOf(box, KeySigTypeName(KeySigType::CMajor)));
    EXPECT_EQ(p.Control(TransposeDlg::kSemitones).text, "0");
    EXPECT_EQ(p.Control(TransposeDlg::kSharp).check, 1);
    EXPECT_EQ(p.Control(TransposeDlg::kFlat).check, 0);
    // E flat lies 3 above C and needs flats, which gives the 3 semitones and accidentals 1 checked
    // below. The octave is kept apart and not added to the semitones.
    p.ChooseItem(TransposeDlg::kKeyBox, IndexOf(box, KeySigTypeName(KeySigType::EFlatMajor)));
    p.Type(TransposeDlg::kOctaves, "-1");
    p.Click(TransposeDlg::kTransposeKeys);
    p.PressOk();
  });
  EXPECT_EQ(args.octaves, -1);
  EXPECT_EQ(args.semitones, 3);
  EXPECT_EQ(args.mode, 0);
  EXPECT_EQ(args.keyName, KeySigTypeName(KeySigType::EFlatMajor));
  EXPECT_TRUE(args.transposeKeySignatures);
  EXPECT_EQ(args.accidentals, 1);
}

TEST_F(CommandDialogsTest, TransposeCancelLeavesTheRecord) {
  // With no current key given, the dialog must still open and take input.
  dlg::TransposeArgs args{0, 0, 0, "", true, 0};
  TransposeDlg dialog(&args, nullptr);
  EXPECT_EQ(Run(dialog,
                [](FakeDialogPeer& p) {
                  TypeSemitones(p, "7");
                  p.Click(TransposeDlg::kScalar);
                  p.PressCancel();
                }),
            1);
  EXPECT_EQ(args.semitones, 0);
  EXPECT_EQ(args.mode, 0);
  EXPECT_TRUE(args.keyName.empty());
}

TEST_F(CommandDialogsTest, GotoPrefixAndButtonsFollowEachOther) {
  // The flag decides, not the letter in the stored value: "p1" with isPage 0 opens as "b1".
  dlg::GotoArgs args{"p1", 0};
  dlg::GotoDlg dialog(&args, context);
  Run(dialog, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(dlg::GotoDlg::kValue).text, "b1");
    EXPECT_EQ(p.Control(dlg::GotoDlg::kBar).check, 1);
    EXPECT_EQ(p.Control(dlg::GotoDlg::kPage).check, 0);
    p.Type(dlg::GotoDlg::kValue, "b12");
    EXPECT_EQ(p.Control(dlg::GotoDlg::kBar).check, 1);
    p.Click(dlg::GotoDlg::kPage);
    EXPECT_EQ(p.Control(dlg::GotoDlg::kValue).text, "p12");
    p.Click(dlg::GotoDlg::kBar);
    EXPECT_EQ(p.Control(dlg::GotoDlg::kValue).text, "b12");
    // Only a lower-case letter followed by digits can be typed.
    for (const char* refused : {"P12", "pb1", "b 1", "x"}) {
      // Beeps are counted from before each attempt, so every refused text must add exactly one and
      // leave the last accepted text in the field.
      const int beeps = p.beeps;
      p.Type(dlg::GotoDlg::kValue, refused);
      EXPECT_EQ(p.beeps, beeps + 1) << refused;
      EXPECT_EQ(p.Control(dlg::GotoDlg::kValue).text, "b12");
    }
    // A number without a letter means a page, so the page button is checked although the bar was
    // chosen before.
    p.Type(dlg::GotoDlg::kValue, "12");
    EXPECT_EQ(p.Control(dlg::GotoDlg::kPage).check, 1);
    p.PressOk();
  });
  // The value is stored without its letter; the kind of target travels only in isPage.
  EXPECT_EQ(args.value, "12");
  EXPECT_EQ(args.isPage, 1);
}

TEST_F(CommandDialogsTest, GotoOkReadsTheTypedTarget) {
  struct Case {
    const char* typed;
    std::string value;
    int isPage;
  };
  // The record starts as a bar, so an isPage of 1 must come from the typed text. Page 0 is no
  // target and gives an empty value, while "007" keeps its zeros because the digits are passed on
  // as text.
  for (const Case& c : {Case{"", "", 1}, Case{"p0", "", 1}, Case{"007", "007", 1},
                        Case{"b34", "34", 0}}) {
    dlg::GotoArgs args{"p1", 0};
    dlg::GotoDlg dialog(&args, context);
    EXPECT_EQ(Run(dialog,
                  [&c](FakeDialogPeer& p) {
                    p.Type(dlg::GotoDlg::kValue, c.typed);
                    p.PressOk();
                  }),
              0)
        << c.typed;
    EXPECT_EQ(args.value, c.value) << c.typed;
    EXPECT_EQ(args.isPage, c.isPage) << c.typed;
  }
  EXPECT_EQ(dlg::PrefixGotoValue("", false), "b");
  // A leading letter is replaced whatever it is, and the digits after it are kept.
  EXPECT_EQ(dlg::PrefixGotoValue("x7", true), "p7");
}

TEST_F(CommandDialogsTest, GotoTipsComeFromTheStringTable) {
  const ResourceStringLoader previous =
      SetResourceStringLoader([](int id) { return "text " + std::to_string(id); });
  dlg::GotoArgs args{"p1", 0};
  dlg::GotoDlg dialog(&args, context);
  Run(dialog, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(dlg::GotoDlg::kValue).toolTip, "text 25007");
    EXPECT_EQ(p.Control(dlg::GotoDlg::kPage).toolTip, "text 25008");
    EXPECT_EQ(p.Control(dlg::GotoDlg::kBar).toolTip, "text 25009");
    p.PressCancel();
  });
  SetResourceStringLoader(previous);
}

TEST_F(CommandDialogsTest, AboutShowsItsRecordAndOpensTheMakersPages) {
  dlg::AboutArgs args{"Build No 1", "Version 5.0", "Windows 10+ Release", "Win10 or newer, x64",
                      "Quillotone Solivane 5"};
  const dlg::AboutArgs before = args;
  dlg::AboutDlg dialog(&args);
  EXPECT_EQ(Run(dialog,
                [](FakeDialogPeer& p) {
                  EXPECT_EQ(p.backgroundBitmap, dlg::AboutDlg::kBackgroundBitmap);
                  EXPECT_EQ(p.Control(dlg::AboutDlg::kProductTitle).text, "Quillotone Solivane 5");
                  EXPECT_EQ(p.Control(dlg::AboutDlg::kBuildNumber).text, "Build No 1");
                  EXPECT_EQ(p.Control(dlg::AboutDlg::kRelease).text, "Version 5.0");
                  EXPECT_EQ(p.Control(dlg::AboutDlg::kPlatform).text, "Windows 10+ Release");
                  EXPECT_EQ(p.Control(dlg::AboutDlg::kSystem).text, "Win10 or newer, x64");
                  // Four clicks give three targets: the web address and the notice open the same
                  // page, the privacy button its own, and the system text opens nothing.
                  for (const int id : {dlg::AboutDlg::kWebAddress, dlg::AboutDlg::kNotice, dlg::AboutDlg::kPrivacy,
                                       dlg::AboutDlg::kSystem}) {
                    p.Click(id);
                  }
                  EXPECT_EQ(p.shellTargets, (std::vector<std::string>{dlg::kMakerWebAddress, dlg::kMakerWebAddress,
                                                                      dlg::kMakerPrivacyAddress}));
                  p.PressOk();
                }),
            0);
  EXPECT_EQ(args.systemText, before.systemText);
}

TEST_F(CommandDialogsTest, InformationWritesEveryFieldBackOnOkOnly) {
  dlg::InformationArgs args{"Song", "Composer", "u1", "u2", "u3", "(c)", 3};
  // The cancelled dialog and the confirmed one share a record, so the second starts from what the
  // first left behind.
  dlg::InformationDlg cancelled(&args);
  Run(cancelled, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3911).text, "Song");
    EXPECT_EQ(p.Control(3918).text, "3");
    p.Type(3911, "Other");
    p.PressCancel();
  });
  EXPECT_EQ(args.songTitle, "Song");
  dlg::InformationDlg dialog(&args);
  Run(dialog, [](FakeDialogPeer& p) {
    for (int id = 3911; id <= 3916; ++id) p.Type(id, "t" + std::to_string(id));
    // Text that is no number is written back as page 0, replacing the 3 the record held.
    p.Type(3918, "seven");
    p.PressOk();
  });
  EXPECT_EQ(args.songTitle, "t3911");
  EXPECT_EQ(args.composer, "t3912");
  EXPECT_EQ(args.userString3, "t3915");
  EXPECT_EQ(args.copyright, "t3916");
  EXPECT_EQ(args.startPageNumber, 0);
}

TEST_F(CommandDialogsTest, PathsWindowGrowsTheListAndKeepsOkCentredUnderIt) {
  dlg::ListBoxArgs args;
  // The empty last entry still counts as a row, which is why three are expected.
  args.rows.items = {"Songs Folder", "C:\\songs", ""};
  dlg::ConfigurationDlg dialog(&args);
  Run(dialog, [&dialog](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3910).list.items.size(), 3u);
    // The window at (100, 50) on the screen: the list at 10,10 to 410,210,
    // OK 50 wide under it.
    p.Control(3910).rect = {110, 60, 510, 260};
    p.Control(1).rect = {285, 270, 335, 290};
    // The list takes the window's size less 20 across and 50 down, 400 by 200 here, which it
    // already has. OK is centred under it: the middle of 110 and 510 is 310, less half its width
    // of 50 gives 285, and its top lies 10 below the list.
    dialog.OnSize({420, 250});
    EXPECT_EQ(p.Control(1).rect, (geom::Rect<int>{285, 270, 335, 290}));
    dialog.OnSize({520, 300});  // 100 wider, 50 taller
    EXPECT_EQ(p.Control(3910).rect, (geom::Rect<int>{110, 60, 610, 310}));
    EXPECT_EQ(p.Control(1).rect, (geom::Rect<int>{335, 320, 385, 340}));
    // Moved on the screen, then made narrower than the list itself.
    p.Control(3910).rect = {310, 160, 810, 410};
    // The corner is read again from the control, so a move on the screen is respected. A width of
    // 0 - 20 is held at 1 to keep the rectangle from turning inside out, and the height becomes
    // 250 - 50 = 200.
    dialog.OnSize({0, 250});
    EXPECT_EQ(p.Control(3910).rect, (geom::Rect<int>{310, 160, 311, 360}));
    // The middle of 310 and 311 rounds down to 310; OK keeps its width and so reaches out left of
    // the narrow list.
    EXPECT_EQ(p.Control(1).rect.left, 310 - 25);
    EXPECT_EQ(p.Control(1).rect.top, 370);
    p.PressOk();
  });
}

TEST_F(CommandDialogsTest, PreferencesHoldTheRecentFilesToThirtyAndPassTheHiddenUndoSizeThrough) {
  data::PreferencesArgs args;
  args.unitTypeIndex = 2;
  args.mruCount = 5;
  args.maxUndoListSize = 77;
  args.useMidiForDisplay = true;
  dlg::PreferencesDlg dialog(&args);
  Run(dialog, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3593).check, 1);
    EXPECT_EQ(p.Control(3602).text, "77");
    const int beeps = p.beeps;
    // A character that cannot belong to a count is refused while typing, whereas 31 is a fair
    // number and is stopped only at OK.
    p.Type(3598, "-");
    EXPECT_EQ(p.beeps, beeps + 1);
    p.Type(3598, "31");
    p.PressOk();
    ASSERT_FALSE(p.messages.empty());
    EXPECT_EQ(p.messages.back(), "Recent files must be between 0 and 30.");
    EXPECT_FALSE(p.ended);
    // Both limits are allowed. The loop ends on 30, which is the count OK writes back below.
    for (const char* accepted : {"0", "30"}) {
      p.Type(3598, accepted);
      EXPECT_EQ(p.Control(3598).text, accepted);
    }
    p.Click(3651);
    p.PressOk();
  });
  EXPECT_EQ(args.mruCount, 30);
  // OK has to carry over fields the user did not touch; this value came from control 3602 as it
  // was filled on opening.
  EXPECT_EQ(args.maxUndoListSize, 77);
  EXPECT_EQ(args.languageIndex, 1);
  EXPECT_EQ(args.unitTypeIndex, 2);
  EXPECT_TRUE(args.useMidiForDisplay);
}

// A record with known numbers: 50 units make one millimetre, a crotchet lasts 960 ticks and a
// division 240. Each test changes its own copy.
dlg::LayoutArgs MillimetreLayout() {
  dlg::LayoutArgs args;
  args.widthFactor = 100;
  args.staveSize = 2;
  args.ticksPerDivision = 240;
  args.crotchetDuration = 960;
  args.unitsFactor = 50.0;
  args.unitName = "mm";
  args.divisionFactors = {{"0.25", "0.5", "1", "2", "4"}, 2};
  return args;
}

TEST_F(CommandDialogsTest, LayoutEditsAreHeldToTheirBarsAndTheSizeFollows) {
  dlg::LayoutArgs args = MillimetreLayout();
  dlg::LayoutDlg dialog(&args);
  Run(dialog, [](FakeDialogPeer& p) {
    using L = dlg::LayoutDlg;
    // Size 2 shows 2.00mm, a line gap of 100 divided by the 50 units of a millimetre.
    EXPECT_EQ(p.Control(L::kSizeText).text, "2.00mm");
    EXPECT_EQ(p.Control(L::kSizeBar).scrollPos, 2);
    EXPECT_EQ(p.Control(L::kWidthBar).scrollPos, 100);
    // Positions double from an eighth of a crotchet: 960 / 8 = 120 at 0, so 240 ticks stand at 1.
    // The label shows half the tick count.
    EXPECT_EQ(p.Control(L::kDivisionBar).scrollPos, 1);
    EXPECT_EQ(p.Control(L::kDivisionText).text, "120");
    // The size bar ends at 8 and the width bar runs from 50 to 200. Leaving an edit pulls its
    // number to the nearest end and then moves the bar and the size text with it.
    p.Type(L::kSizeEdit, "12");
    p.dialog.OnEditKillFocus(L::kSizeEdit);
    EXPECT_EQ(p.Control(L::kSizeEdit).text, "8");
    EXPECT_EQ(p.Control(L::kSizeBar).scrollPos, 8);
    EXPECT_EQ(p.Control(L::kSizeText).text, "5.00mm");  // a line gap of 250
    p.Type(L::kWidthEdit, "30");
    p.dialog.OnEditKillFocus(L::kWidthEdit);
    EXPECT_EQ(p.Control(L::kWidthEdit).text, "50");
    // A number too long for any integer is held to the bar as well; text
    // that is no number stays as typed; an empty edit shows the bar.
    p.Type(L::kWidthEdit, "99999999999999999999999");
    p.dialog.OnEditKillFocus(L::kWidthEdit);
    EXPECT_EQ(p.Control(L::kWidthEdit).text, "200");
    // Text that is no number does not move the bar, which is why the emptied edit afterwards shows
    // 8 again.
    p.Type(L::kSizeEdit, "x");
    p.dialog.OnEditKillFocus(L::kSizeEdit);
    EXPECT_EQ(p.Control(L::kSizeEdit).text, "x");
    p.Type(L::kSizeEdit, "");
    p.dialog.OnEditKillFocus(L::kSizeEdit);
    EXPECT_EQ(p.Control(L::kSizeEdit).text, "8");
    // The bars move their edits.
    p.dialog.OnScroll(L::kSizeBar, ScrollCode::LineUp, 0);
    EXPECT_EQ(p.Control(L::kSizeEdit).text, "7");
    p.dialog.OnScroll(L::kWidthBar, ScrollCode::Bottom, 0);
    EXPECT_EQ(p.Control(L::kWidthEdit).text, "200");
    // One step down from the end stays at 200 and does not run past the bar.
    p.dialog.OnScroll(L::kWidthBar, ScrollCode::LineDown, 0);
    EXPECT_EQ(p.Control(L::kWidthBar).scrollPos, 200);
    p.PressOk();
  });
  EXPECT_EQ(args.staveSize, 7);
  EXPECT_EQ(args.widthFactor, 200);
}

// A number confirmed with Enter, never leaving its box, is held to its bar
// as leaving the box holds it.
TEST_F(CommandDialogsTest, LayoutNumbersConfirmedWithEnterAreHeldToTheirBars) {
  dlg::LayoutArgs args = MillimetreLayout();
  dlg::LayoutDlg dialog(&args);
  Run(dialog, [](FakeDialogPeer& p) {
    // No loss of focus is sent after either edit, so only OK can bring 12 down to 8 and 500 down
    // to 200 before the record is written.
    p.Type(dlg::LayoutDlg::kSizeEdit, "12");
    p.Type(dlg::LayoutDlg::kWidthEdit, "500");
    p.PressOk();
  });
  EXPECT_EQ(args.staveSize, 8);
  EXPECT_EQ(args.widthFactor, 200);
}

TEST_F(CommandDialogsTest, LayoutDivisionsDoubleFromADemisemiquaver) {
  dlg::LayoutArgs args = MillimetreLayout();
  dlg::LayoutDlg dialog(&args);
  Run(dialog, [&args](FakeDialogPeer& p) {
    const Tick ticks[] = {120, 240, 480, 960, 1920};
    const char* labels[] = {"60", "120", "240", "480", "960"};
    for (unsigned position = 0; position <= 4; ++position) {
      // The division goes straight into the record as the bar moves, before OK, which is why the
      // script captures args and checks it at each position.
      p.dialog.OnScroll(dlg::LayoutDlg::kDivisionBar, ScrollCode::ThumbPosition, position);
      EXPECT_EQ(args.ticksPerDivision, ticks[position]);
      EXPECT_EQ(p.Control(dlg::LayoutDlg::kDivisionText).text, labels[position]);
    }
    p.PressOk();
  });
  EXPECT_EQ(args.ticksPerDivision, 1920);
  // Too many decimals give a message as the text instead of a number.
  EXPECT_EQ(dlg::FormatFixedDecimals(2.0, 101), "invalid precision");
  // A crotchet too short to divide still ends.
  dlg::LayoutArgs tiny = MillimetreLayout();
  // An eighth of 4 is 0 in whole ticks, and doubling 0 would never reach the 240 being looked for.
  // The search has to stop at the bar's last position, 4.
  tiny.crotchetDuration = 4;
  dlg::LayoutDlg tinyDialog(&tiny);
  Run(tinyDialog, [](FakeDialogPeer& p) { EXPECT_EQ(p.Control(dlg::LayoutDlg::kDivisionBar).scrollPos, 4); });
}

}  // namespace
}  // namespace qv::command_dialogs_test
