// The editors of texts, accidentals, tuplets, ornaments and symbols, guitar
// tabs and regions: each field of the dialog shown from the object and
// written back as one undo step.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "qvcore/dlg/notemarkdlgs.h"
#include "qvcore/dlg/ornamentdlg.h"
#include "qvcore/dlg/regiondlgs.h"
#include "qvcore/dlg/tabdlg.h"
#include "qvcore/dlg/textdlg.h"
#include "tests/qvcore/editors/object_editor_fixture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

using Peer = FakeDialogPeer;
using TextIds = dlg::TextDlg;

// Adds one setting to the shared editor fixture: the warning about printing on a single stave is
// switched off, because it would open a further dialog that most scripts here do not answer. The
// last test switches it back on.
class TextAndMarkEditorsTest : public ObjectEditorFixture {
 protected:
  TextAndMarkEditorsTest() { context.config->SetBool("Warnings.PrintOnSingleStave", false); }
};

TEST_F(TextAndMarkEditorsTest, TextFieldsInTheActiveUnit) {
  context.activeUnitName = "inches";
  // Positions are stored in internal units and shown divided by this factor. The text lies at 250,
  // 100, so at 100 units to the inch the fields read 2.50 and 1.00.
  context.activeUnitsToQvUnits = 100.0;
  auto text = MakeText("Allegro");
  // One number holds the page choice: a positive value is a single page, while negative values are
  // groups, with -1 for odd pages and -3 for all pages except the first.
  text->SetOnPages(-1);
  Edit(*text, TextIds::kTemplateId, [](Peer& p) {
    EXPECT_EQ(Selected(p, TextIds::kTrack), "Piano");
    EXPECT_EQ(p.Control(TextIds::kText).text, "Allegro");
    EXPECT_EQ(p.Control(TextIds::kHorizontal).text, "2.50");
    EXPECT_EQ(p.Control(TextIds::kVertical).text, "1.00");
    EXPECT_EQ(p.Control(TextIds::kHorizontalUnit).text, "inches");
    EXPECT_EQ(p.Control(3176).check, 1) << "Odd Pages";
    // The page number field has a value even while a page group is chosen, but it stays disabled
    // until the single page option is clicked.
    EXPECT_EQ(p.Control(TextIds::kPageNumber).text, "1");
    EXPECT_FALSE(p.Control(TextIds::kPageNumber).enabled);
    p.Click(TextIds::kPage);
    EXPECT_TRUE(p.Control(TextIds::kPageNumber).enabled);
    p.PressCancel();
  });
  // Pairs a change made in the dialog with the check of the object that must hold once it is
  // applied. Keeping one field per case shows which field failed.
  struct Case {
    const char* name;
    std::function<void(Peer&)> change;
    std::function<void()> check;
  };
  // For the position, 1.239 times 100 is 123.9, stored as 123 because the fraction is dropped. The
  // vertical value is not typed and has to come back from its text as the same 100.
  const Case cases[] = {
      {"track", [](Peer& p) { Choose(p, TextIds::kTrack, "Bass"); }, [&] { EXPECT_EQ(text->GetTrack(), bass); }},
      {"words", [](Peer& p) { p.Type(TextIds::kText, "Presto"); }, [&] { EXPECT_EQ(text->GetText(), "Presto"); }},
      {"position truncated to units", [](Peer& p) { p.Type(TextIds::kHorizontal, "1.239"); },
       [&] { EXPECT_EQ(text->GetWhere(), (geom::Point<int>{123, 100})); }},
      {"a page", [](Peer& p) {
         p.Click(TextIds::kPage);
         p.Type(TextIds::kPageNumber, "3");
       },
       [&] { EXPECT_EQ(text->GetOnPages(), 3); }},
      {"all pages except the first", [](Peer& p) { p.Click(3178); }, [&] { EXPECT_EQ(text->GetOnPages(), -3); }},
      {"right", [](Peer& p) { p.Click(3186); }, [&] { EXPECT_EQ(text->GetAlignment(), TextAlignment::Right); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditUndoRedo(*text, TextIds::kTemplateId, c.change, "Edit Text", c.check);
  }
  text->SetOnPages(3);
  Edit(*text, TextIds::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.Control(TextIds::kPage).check, 1);
    EXPECT_EQ(p.Control(TextIds::kPageNumber).text, "3");
    // Beyond the limit whichever unit is meant, so OK must leave the dialog open, and the script
    // then cancels it.
    p.Type(TextIds::kHorizontal, "20000");
    p.PressOk();
    EXPECT_FALSE(p.ended) << "a position beyond 10000 units is refused";
    p.PressCancel();
  });
}

TEST_F(TextAndMarkEditorsTest, EmptyingATextDeletesItAsOneUndoStep) {
  auto text = MakeText("Allegro");
  const auto before = DumpSong(*env.song);
  // Subscribed after the text was made, so the first action heard belongs to the edit and not to
  // the setup.
  RecordingSubscriber heard(env.notifier);
  EXPECT_TRUE(Edit(*text, TextIds::kTemplateId, [](Peer& p) {
    p.Type(TextIds::kText, "");
    p.PressOk();
  }));
  EXPECT_TRUE(env.song->GetTextList().empty());
  // Stops the test if nothing was heard, since taking the front of an empty list is undefined.
  ASSERT_FALSE(heard.Actions().empty());
  EXPECT_EQ(heard.Actions().front().type, ActionType::Remove);
  // The step keeps the name of the edit although its effect is a removal, and one undo has to put
  // the text back.
  EXPECT_EQ(UndoName(), "Edit Text");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(TextAndMarkEditorsTest, AccidentalOffsetIsTruncatedToUnitsAndItsVisibilityKept) {
  // At 20 units to the active unit, 1.49 gives 29.8 and is stored as 29. Shown again, 29 divided
  // by 20 reads 1.45, so what the user sees next differs from what was typed.
  context.activeUnitsToQvUnits = 20.0;
  auto note = AddNote(bar, 35, 480, Accidental::Sharp);
  // The part passed at the end selects the accidental's editor; the object itself is still the
  // note.
  EditUndoRedo(*note, dlg::AccidentDlg::kTemplateId, [](Peer& p) { p.Type(dlg::AccidentDlg::kOffset, "1.49"); },
               "Edit Accidental", [&] { EXPECT_EQ(note->GetAccidentalOffset(), 29); },
               DisplayObjectType::NoteAccident);
  // Set directly, so the dialogs below start from a known offset that is not a whole number of
  // active units.
  note->SetAccidentalOffset(29);
  Edit(*note, dlg::AccidentDlg::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.Control(dlg::AccidentDlg::kOffset).text, "1.45");
    EXPECT_EQ(p.Control(dlg::AccidentDlg::kShow).check, 1);
    p.PressCancel();
  }, DisplayObjectType::NoteAccident);
  // Only the box is clicked, so the offset field is read back untouched. The value must stay 29
  // and not drift by a unit on its way through the text 1.45.
  EditUndoRedo(*note, dlg::AccidentDlg::kTemplateId, [](Peer& p) { p.Click(dlg::AccidentDlg::kShow); },
               "Edit Accidental", [&] {
                 EXPECT_FALSE(note->GetShowAccidental());
                 EXPECT_EQ(note->GetAccidentalOffset(), 29);
               },
               DisplayObjectType::NoteAccident);
}

TEST_F(TextAndMarkEditorsTest, TupletShowsItsDerivedSpanAndStoresItsFields) {
  // Three notes of 320 ticks fill 960 ticks, the time of two notes of 480. That is where the
  // derived span of 2 comes from, shown although the tuplet stores none.
  auto a = AddNote(bar, 35, 320);
  auto b = AddNote(bar + 320, 35, 320);
  auto c = AddNote(bar + 640, 35, 320);
  auto tuplet = Triplet::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, a, c,
                                ObjectAttributes{}, 1, 0, 0, 0, 3);
  env.song->AddToList(tuplet);
  using D = dlg::TupletDlg;
  // The span is not part of the song's dump, and an undo never restores it.
  const std::string undoName = UndoName();
  // OK without a change counts as no edit: the result is false and no step is recorded. Writing
  // the shown 2 back would turn a derived span into a fixed one.
  EXPECT_FALSE(Edit(*tuplet, D::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.Control(D::kNoOfNotes).text, "3");
    EXPECT_EQ(p.Control(D::kSpan).text, "2");
    p.PressOk();
  }));
  EXPECT_EQ(tuplet->GetSpan(), std::nullopt) << "an unchanged OK leaves the span derived";
  EXPECT_EQ(UndoName(), undoName);
  EditUndoRedo(*tuplet, D::kTemplateId, [](Peer& p) {
    p.Type(D::kNoOfNotes, "5");
    p.Type(D::kSpan, "4");
    p.Click(D::kVisible);
  }, "Edit tuplet", [&] {
    EXPECT_EQ(tuplet->GetNumberToShow(), 5);
    EXPECT_EQ(tuplet->GetSpan(), std::optional<int>(4));
    EXPECT_TRUE(tuplet->IsHidden());
  });
  // Answers the message box that the refused entry below brings up; the count of calls is checked
  // afterwards.
  ScriptedMessageBox box{kAnswerOk};
  const auto before = DumpSong(*env.song);
  EXPECT_FALSE(Edit(*tuplet, D::kTemplateId, [](Peer& p) {
    // The number 4 is valid and the empty span is not. Both fields therefore have to be checked
    // before either is written, or the tuplet would be left showing 4 with its old span.
    p.Type(D::kNoOfNotes, "4");
    p.Type(D::kSpan, "");
    p.PressOk();
  }));
  EXPECT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(DumpSong(*env.song), before) << "no number half applied";
}

TEST_F(TextAndMarkEditorsTest, OrnamentsRestsAndSymbolsShareOneDialogUnderTheirOwnCaption) {
  // Two units to the millimetre: the trill's offset of 3 is shown as 1.50.
  context.activeUnitsToQvUnits = 2.0;
  auto trill = Filed(std::make_shared<Ornament>(&context, env.song, &env.notifier, &env.undoManager, track, stave, bar,
                                                40, 30, 3, Links{}, ObjectType::Ornament));
  // Built with the same class and object type as the trill. The differing value 115 is what gives
  // it the caption "Edit Rest", while its undo step is still named "Edit Ornament".
  auto rest = Filed(std::make_shared<Ornament>(&context, env.song, &env.notifier, &env.undoManager, track, stave, bar,
                                               40, 115, 0, Links{}, ObjectType::Ornament));
  auto segno = Filed(std::make_shared<Symbol>(&context, env.song, &env.notifier, &env.undoManager, track, stave, bar,
                                              40, "segno", ObjectType::Symbol, 0));
  using D = dlg::OrnamentDlg;
  Edit(*trill, D::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.title, "Edit Ornament");
    EXPECT_EQ(p.Control(D::kXOffset).text, "1.50");
    EXPECT_EQ(p.Control(D::kUnit).text, "mm");
    EXPECT_EQ(Selected(p, D::kStave), "Piano");
    EXPECT_EQ(Selected(p, D::kTrack), "Piano");
    p.PressCancel();
  });
  Edit(*rest, D::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.title, "Edit Rest");
    p.PressCancel();
  });
  Edit(*segno, D::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.title, "Edit Symbol");
    p.PressCancel();
  });
  // -2.25 times 2 is -4.5 and is stored as -5. Cutting towards zero, as a text position or
  // accidental offset would suggest, would give -4.
  EditUndoRedo(*rest, D::kTemplateId, [](Peer& p) { p.Type(D::kXOffset, "-2.25"); }, "Edit Ornament",
               [&] { EXPECT_EQ(rest->GetXAdjust(), -5); });
  EditUndoRedo(*trill, D::kTemplateId, [](Peer& p) { Choose(p, D::kStave, "Lower"); }, "Edit Ornament",
               [&] { EXPECT_EQ(trill->GetStave(), lower); });
  EditUndoRedo(*segno, D::kTemplateId, [](Peer& p) { Choose(p, D::kTrack, "Bass"); }, "Edit Symbol",
               [&] { EXPECT_EQ(segno->GetTrack(), bass); });
}

TEST_F(TextAndMarkEditorsTest, GuitarTabListsAreSortedAndItsFieldsWrittenBack) {
  // Added in the order G, Am, so a list that shows Am first must have been sorted by the dialog.
  // The selected entry has to be found by name and not by its place in the context.
  context.guitarTabs.push_back(std::make_shared<GuitarTabDefinition>("G", "G", "", ""));
  context.guitarTabs.push_back(std::make_shared<GuitarTabDefinition>("Am", "Am", "", ""));
  auto zither = env.AddTrack("Zither");
  auto tab = Filed(std::make_shared<GuitarTab>(&context, env.song, &env.notifier, &env.undoManager, zither, stave,
                                               bar, 35, "G", true, true, ObjectType::GuitarTab));
  using D = dlg::TabDlg;
  // The position is counted from pitch 35, which reads as 0, so typing 4 below gives pitch 39.
  // Beats are written as bar, beat and remainder with bar and beat starting at 1: the start of the
  // second bar reads 2:1:0, and 1:3:0 lies two beats of 960 ticks in, at 1920.
  Edit(*tab, D::kTemplateId, [](Peer& p) {
    EXPECT_EQ(p.Control(D::kTabs).combo.items, (std::vector<std::string>{"Am", "G"}));
    EXPECT_EQ(Selected(p, D::kTabs), "G");
    EXPECT_EQ(p.Control(D::kTrack).combo.items, (std::vector<std::string>{"Bass", "Piano", "Zither"}));
    EXPECT_EQ(Selected(p, D::kTrack), "Zither");
    EXPECT_EQ(p.Control(D::kPosition).text, "0");
    EXPECT_EQ(p.Control(D::kBeat).text, "2:1:0");
    p.PressCancel();
  });
  struct Case {
    const char* name;
    std::function<void(Peer&)> change;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"chord", [](Peer& p) { Choose(p, D::kTabs, "Am"); }, [&] { EXPECT_EQ(tab->GetTabName(), "Am"); }},
      {"position", [](Peer& p) { p.Type(D::kPosition, "4"); }, [&] { EXPECT_EQ(tab->GetPitch(), 39); }},
      {"beat", [](Peer& p) { p.Type(D::kBeat, "1:3:0"); }, [&] { EXPECT_EQ(tab->GetTick(), 1920); }},
      {"track", [](Peer& p) { Choose(p, D::kTrack, "Bass"); }, [&] { EXPECT_EQ(tab->GetTrack(), bass); }},
      {"name hidden", [](Peer& p) { p.Click(D::kShowName); }, [&] { EXPECT_FALSE(tab->GetShowName()); }},
      {"matrix hidden", [](Peer& p) { p.Click(D::kShowMatrix); }, [&] { EXPECT_FALSE(tab->GetShowMatrix()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before each case, so a set flag afterwards comes from this edit and not from the one
    // before.
    list.SetRelayout(false);
    EditUndoRedo(*tab, D::kTemplateId, c.change, "Edit Tab", c.check);
    EXPECT_TRUE(list.GetRelayout()) << "every tab is drawn again";
  }
}

TEST_F(TextAndMarkEditorsTest, RegionNumbersAndEndOfSongMarks) {
  auto repeat = Filed(std::make_shared<RepeatRegion>(&context, env.song, &env.notifier, &env.undoManager, track, stave,
                                                     bar, 2 * bar, 40, 3));
  auto continued = Filed(std::make_shared<RepeatContinue>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                          stave, bar, 2 * bar, 40, 1));
  auto rest = Filed(std::make_shared<MultiBarRestRegion>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                         stave, bar, 3 * bar, 40, 5));
  auto end = Filed(std::make_shared<EndOfSong>(&context, env.song, &env.notifier, &env.undoManager, 4 * bar));
  // The four flags are set explicitly, so exactly one of them, the end of a part, is on when the
  // dialog opens.
  end->SetIgnore(false);
  end->SetTreatAsEnd(false);
  end->SetTreatAsPart(true);
  end->SetJustify(false);
  // Repeat and continue regions share template 4073. The radio index counts from the "none" choice
  // as 0, so a region numbered 3 has index 3 checked.
  Edit(*repeat, 4073, [](Peer& p) {
    EXPECT_EQ(p.GetRadioIndex(dlg::RegionDlg::kNone), 3) << "the region's own ending";
    p.PressCancel();
  });
  Edit(*rest, 4080, [](Peer& p) {
    EXPECT_EQ(p.Control(dlg::MultiBarRestDlg::kNumber).text, "5") << "the rest's own number";
    p.PressCancel();
  });
  Edit(*end, 4060, [](Peer& p) {
    EXPECT_EQ(p.Control(3001).check, 1) << "End of Part";
    p.PressCancel();
  });
  // The radio ids follow the stored number: 3100 stores 0, which is no ending, and 3104 stores 4.
  EditUndoRedo(*repeat, 4073, [](Peer& p) { p.Click(3100); }, "Edit Repeat Region",
               [&] { EXPECT_EQ(repeat->GetNumberToShow(), 0); });
  EditUndoRedo(*continued, 4073, [](Peer& p) { p.Click(3104); }, "Edit Repeat Continue",
               [&] { EXPECT_EQ(continued->GetNumberToShow(), 4); });
  EditUndoRedo(*rest, 4080, [](Peer& p) { p.Type(3000, "12"); }, "Edit Multi Bar Rest Region",
               [&] { EXPECT_EQ(rest->GetNumberToShow(), 12); });
  // The choice of 3002 replaces End of Part, so ignore goes on and part goes off in the same edit.
  // Justify is independent of that choice and is switched on beside it, with a single undo step
  // for both clicks.
  EditUndoRedo(*end, 4060, [](Peer& p) {
    p.Click(3002);
    p.Click(3003);
  }, "Edit End of Song", [&] {
    EXPECT_TRUE(end->GetIgnore());
    EXPECT_FALSE(end->GetTreatAsPart());
    EXPECT_FALSE(end->GetTreatAsEnd());
    EXPECT_TRUE(end->GetJustify());
  });
}

TEST_F(TextAndMarkEditorsTest, AMultiBarRestWarnsThatItPrintsOnlyOnASingleStaveUntilToldNotTo) {
  auto rest = Filed(std::make_shared<MultiBarRestRegion>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                         stave, bar, 3 * bar, 40, 5));
  // Undoes the fixture's setting, as this test is about the warning itself.
  context.config->SetBool("Warnings.PrintOnSingleStave", true);
  // The warning is a dialog of its own, with a label for the text and a box that switches it off
  // for later.
  dialogs.Define(4081, {{3842, FakeControlKind::Label}, {3843, FakeControlKind::AutoCheckBox, true},
                        {1, FakeControlKind::PushButton, true}, {2, FakeControlKind::PushButton}});
  std::string warning;
  // Queued before the edit that triggers it. The script runs during the first edit and writes into
  // the string above, which is why that is captured by reference.
  dialogs.Then(4081, [&](Peer& p) {
    warning = p.Control(3842).text;
    p.Click(3843);
    p.PressOk();
  });
  // Builds the script for a given number of bars. The inner function keeps its own copy of the
  // pointer, which stays valid because string literals last for the whole program.
  const auto edit = [](const char* bars) {
    return [bars](Peer& p) {
      p.Type(3000, bars);
      p.PressOk();
    };
  };
  EXPECT_TRUE(Edit(*rest, 4080, edit("12")));
  EXPECT_NE(warning.find("This object will only print if printing a single stave."), std::string::npos) << warning;
  // The fallback passed is true, so a setting that was not written at all would fail here too.
  EXPECT_FALSE(context.config->GetBool("Warnings.PrintOnSingleStave", true));
  const std::size_t opened = dialogs.opened.size();
  // A different number makes this a real change again. One more opened dialog is the editor
  // itself; a repeated warning would make it two.
  EXPECT_TRUE(Edit(*rest, 4080, edit("13")));
  EXPECT_EQ(dialogs.opened.size(), opened + 1) << "no warning once switched off";
}

}  // namespace
}  // namespace qv::test
