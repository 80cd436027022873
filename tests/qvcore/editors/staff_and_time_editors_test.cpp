// The editors of clefs, key and time signatures, tempo marks, custom spaces
// and play markers: each field of the dialog shown from the object and
// written back as one undo step; the staff editors lay the page out again.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcore/dlg/midieventdlgs.h"
#include "qvcore/dlg/regiondlgs.h"
#include "qvcore/dlg/sysexdlg.h"
#include "qvcore/dlg/tabdlg.h"
#include "qvcore/dlg/signaturedlgs.h"
#include "qvcore/dlg/tempodlgs.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/layout/rulerconstructor.h"
#include "tests/qvcore/editors/object_editor_fixture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

using Peer = FakeDialogPeer;

class StaffAndTimeEditorsTest : public ObjectEditorFixture {};

// The key dialog is first read and closed with Cancel. The cases then share three objects, which
// works because EditUndoRedo leaves its edit undone and each case finds the first values again.
TEST_F(StaffAndTimeEditorsTest, ClefKeyAndTimeSignatureFieldsAndTheirLimits) {
  auto clef = AddClef(lower, bar, ClefType::Bass);
  auto key = AddKeySig(stave, bar, KeySigType::BFlatMajor);
  // The type names the signature by its major key and the mode is kept apart, so two flats in
  // minor appear in the list as "B flat Major/G Minor".
  key->SetKeySigDetails(KeySigDetails(KeySigType::BFlatMajor, KeySigMode::Minor));
  key->SetPlayTickOffset(3);
  auto time = AddTimeSig(bar, 6, 8);
  Edit(*key, dlg::KeySigDlg::kTemplateId, [](Peer& p) {
    const ComboItems& keys = p.Control(dlg::KeySigDlg::kKey).combo;
    // Fifteen signatures: one without accidentals, seven with sharps and seven with flats. An
    // ASSERT in here leaves the script, not the test.
    ASSERT_EQ(keys.items.size(), 15u);
    EXPECT_EQ(keys.items.front(), "C Major/A Minor");
    EXPECT_EQ(keys.items.back(), "C flat Major/A flat Minor");
    EXPECT_EQ(Selected(p, dlg::KeySigDlg::kKey), "B flat Major/G Minor");
    EXPECT_EQ(Selected(p, dlg::KeySigDlg::kStave), "Piano");
    EXPECT_EQ(p.Control(dlg::KeySigDlg::kPlayOffset).text, "3");
    p.PressCancel();
  });
  struct Case {
    const char* name;
    IMusicObjectBase* object;
    int templateId;
    std::function<void(Peer&)> change;
    const char* undoName;
    std::function<void()> check;
  };
  // The table covers the limits as well as the fields: a typed clef size of 5 becomes 10 and 250
  // becomes 200. The lambdas hold the local pointers by reference, so the table must not outlive
  // them.
  const Case cases[] = {
      {"clef size below the least", clef.get(), 4013, [](Peer& p) { p.Type(3000, "5"); }, "Edit Clef",
       [&] { EXPECT_EQ(clef->GetScalePercent(), 10); }},
      {"clef size above the most", clef.get(), 4013, [](Peer& p) { p.Type(3000, "250"); }, "Edit Clef",
       [&] { EXPECT_EQ(clef->GetScalePercent(), 200); }},
      {"another key keeps the mode", key.get(), 5010, [](Peer& p) { Choose(p, 1008, "D Major/B Minor"); },
       "Edit Key Signature",
       [&] {
         // The chosen entry names a major and a minor key together, so choosing it sets the type
         // and leaves the mode as it was.
         EXPECT_EQ(key->GetKeySigDetails().GetType(), KeySigType::DMajor);
         EXPECT_EQ(key->GetKeySigDetails().GetMode(), KeySigMode::Minor);
       }},
      {"another stave keeps key and offset", key.get(), 5010, [](Peer& p) { Choose(p, 1009, "Lower"); },
       "Edit Key Signature",
       [&] {
         EXPECT_EQ(key->GetStave(), lower);
         EXPECT_EQ(key->GetKeySigDetails().GetType(), KeySigType::BFlatMajor);
         EXPECT_EQ(key->GetPlayTickOffset(), 3);
       }},
      {"play start offset", key.get(), 5010, [](Peer& p) { p.Type(3850, "-12"); }, "Edit Key Signature",
       [&] { EXPECT_EQ(key->GetPlayTickOffset(), -12); }},
      {"time signature held at 1 to 32", time.get(), 4076,
       [](Peer& p) {
         // Out of range on both sides: 0 is raised to 1 and 64 lowered to 32, and the OK still
         // goes through.
         p.Type(3580, "0");
         p.Type(3581, "64");
       },
       "Edit Time Signature",
       [&] {
         EXPECT_EQ(time->GetNumerator(), 1);
         EXPECT_EQ(time->GetDenominator(), 32);
       }},
      {"time signature 5/4", time.get(), 4076,
       [](Peer& p) {
         p.Type(3580, "5");
         p.Type(3581, "4");
       },
       "Edit Time Signature",
       [&] {
         EXPECT_EQ(time->GetNumerator(), 5);
         EXPECT_EQ(time->GetDenominator(), 4);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, or the flag set by one case would satisfy the check of the next.
    list.SetRelayout(false);
    EditUndoRedo(*c.object, c.templateId, c.change, c.undoName, c.check);
    EXPECT_TRUE(list.GetRelayout()) << "the page is laid out again";
  }
}

// The bar numbers a list shows, in page order.
std::vector<std::string> BarNumbersOf(DisplayList& list) {
  // The numbers are read by drawing: of the list's objects, those of the bar number type alone are
  // shown to a renderer that records its calls, so the recorded texts are bar numbers.
  RecordingRenderer renderer;
  for (const DisplayablePtr& shown : list.GetObjects()) {
    if (shown->GetType() == DisplayObjectType::BarNumber) shown->Show(renderer);
  }
  std::vector<std::string> numbers;
  for (const RenderCall& call : renderer.CallsOf(RenderOp::DrawText)) numbers.push_back(call.text);
  return numbers;
}

TEST_F(StaffAndTimeEditorsTest, AfterATimeSignatureEditThePagesNumberTheirBarsAnew) {
  SongProperties& numbering = *env.song->GetSongProperties();
  numbering.barNumberType = 1;
  // Numbering from 1 at the first bar makes the expected number the index plus one.
  numbering.startBarNumber = 1;
  numbering.numberFromBar = 1;
  auto time = AddTimeSig(0, 4, 4);
  // Ends the song after 60 bars of 4/4, which are 80 bars of 3/4 and a little over 34 of 7/4. It
  // has to be long enough to have a second page in each of these meters.
  AddEnd(60 * bar, true);
  env.song->StartNewOperation("Meter", 1);
  // The numbers of the first two pages, each drawn as the page window draws
  // its page: its systems built anew from the page's first tick.
  const auto pageNumbers = [this] {
    std::vector<std::string> numbers;
    for (int page : {1, 2}) {
      pageDetails->GotoPage(graphics::OutputDeviceType::Screen, page);
      // Drops the rulers of the page drawn before. The first tick is then asked for anew, so it
      // follows the meter now in force.
      layout.ClearRulers();
      RulerConstructor::ConstructRulers(context, &env.notifier, graphics::OutputDeviceType::Screen, page,
                                        pageDetails->GetPageTicks(page).first, pageDetails->MakeTitleMeasure());
      DisplayList shown{&context, nullptr};
      Rebuild(shown);
      const std::vector<std::string> more = BarNumbersOf(shown);
      numbers.insert(numbers.end(), more.begin(), more.end());
    }
    return numbers;
  };
  // Counting up from 1 without a repeat or a gap, across the page turn.
  const auto expectCounted = [](const std::vector<std::string>& numbers) {
    // Asks for a least number of bars because an empty list would pass the loop below.
    ASSERT_GE(numbers.size(), 10u);
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], std::to_string(i + 1)) << i;
  };
  expectCounted(pageNumbers());
  // Starting from 4/4, each meter differs from the one before, so each OK is a real change with
  // its own undo step. The last one returns to 4, which leaves 7/4 for Undo to bring back.
  for (const char* numerator : {"3", "7", "4"}) {
    SCOPED_TRACE(numerator);
    Edit(*time, dlg::TimeSigDlg::kTemplateId, [numerator](Peer& p) {
      p.Type(dlg::TimeSigDlg::kNumerator, numerator);
      p.PressOk();
    });
    expectCounted(pageNumbers());
  }
  // Undo puts the meter back the same way: 4/4 back to 7/4.
  env.song->Undo();
  EXPECT_EQ(time->GetNumerator(), 7);
  expectCounted(pageNumbers());
}

TEST_F(StaffAndTimeEditorsTest, TempoShowsItsPositionAndAMarkWithoutTempoTakesTheDefaultOnlyOnOk) {
  auto tempo = MakeTempo(0, 0);
  // A mark with tempo 0 has none of its own, so the dialog offers this default.
  context.config->SetInt("Defaults.Tempo", 88);
  Edit(*tempo, 4075, [](Peer& p) {
    EXPECT_EQ(p.Control(dlg::TempoDlg::kBeat).text, "1:1:0");
    EXPECT_EQ(p.Control(dlg::TempoDlg::kTempo).text, "88");
    p.PressCancel();
  });
  EXPECT_EQ(tempo->GetTempo(), 0) << "Cancel leaves the mark without a tempo";
  // 5:1:0 is the start of the fifth bar, four whole bars in: 4 * 3840 = 15360 ticks. The tempo
  // field is not touched, yet OK writes the 88 it shows, and undo takes the mark back to 0.
  EditUndoRedo(*tempo, 4075, [](Peer& p) { p.Type(dlg::TempoDlg::kBeat, "5:1:0"); }, "Edit Tempo", [&] {
    EXPECT_EQ(tempo->GetTick(), 4 * bar);
    EXPECT_EQ(tempo->GetTempo(), 88);
  });
  // The tick is 0 again because the move to the fifth bar was undone.
  EditUndoRedo(*tempo, 4075, [](Peer& p) { p.Type(dlg::TempoDlg::kTempo, "132"); }, "Edit Tempo", [&] {
    EXPECT_EQ(tempo->GetTick(), 0);
    EXPECT_EQ(tempo->GetTempo(), 132);
  });
}

TEST_F(StaffAndTimeEditorsTest, PositionsCountInTheDefaultMeterBeforeTheFirstTimeSignature) {
  // The song has no time signature, so a bar is now three crotchets or 2880 ticks. The fixture's
  // bar still holds four and does not fit here.
  context.controlFlags->defaultNumerator = 3;
  // Two bars of 2880 make 5760 ticks, shown as 3:1:0; counted in 4/4 the same tick would be 2:3:0.
  env.song->GetPlayMarkers()->SetPlayFrom(2 * 3 * 960);
  const std::shared_ptr<PlayMarker> marker = env.song->GetPlayMarkers()->GetPlayFromMarker();
  Edit(*marker, 4064, [](Peer& p) {
    EXPECT_EQ(p.Control(dlg::MarkerDlg::kBeat).text, "3:1:0");
    p.PressCancel();
  });
  EXPECT_TRUE(Edit(*marker, 4064, [](Peer& p) {
    p.Type(dlg::MarkerDlg::kBeat, "4:2:0");
    p.PressOk();
  }));
  // Three whole bars and one beat: 8640 + 960 = 9600.
  EXPECT_EQ(marker->GetTick(), 3 * 3 * 960 + 960);
  EXPECT_EQ(UndoName(), "Edit Marker");
}

TEST_F(StaffAndTimeEditorsTest, CustomSpaceFieldsAndItsStaveOrAll) {
  auto space = Filed(std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, nullptr, bar,
                                                   150, false, 9, ObjectType::CustomSpace));
  Edit(*space, 4015, [](Peer& p) {
    EXPECT_EQ(p.Control(dlg::CustomSpaceDlg::kFactor).text, "150");
    EXPECT_EQ(p.Control(dlg::CustomSpaceDlg::kBar).text, "2:1:0");
    EXPECT_EQ(Selected(p, dlg::CustomSpaceDlg::kStave), "[all]");
    EXPECT_EQ(p.Control(1018).check, 1) << "an extent beyond the buttons opens as to the end of the bar";
    p.PressCancel();
  });
  struct Case {
    const char* name;
    std::function<void(Peer&)> change;
    std::function<void()> check;
  };
  // 3:2:0 is two bars and one beat in, 7680 + 960 = 8640 ticks. The third radio button, 1020, is
  // stored as the extent 2.
  const Case cases[] = {
      {"factor", [](Peer& p) { p.Type(3056, "80"); }, [&] { EXPECT_EQ(space->GetFactor(), 80); }},
      {"bar", [](Peer& p) { p.Type(3052, "3:2:0"); }, [&] { EXPECT_EQ(space->GetTick(), 2 * bar + 960); }},
      {"relative", [](Peer& p) { p.Click(3057); }, [&] { EXPECT_TRUE(space->GetIsRelative()); }},
      {"to the end of the score", [](Peer& p) { p.Click(1020); }, [&] { EXPECT_EQ(space->GetAppliesTo(), 2); }},
      {"a stave", [](Peer& p) { Choose(p, 1009, "Lower"); }, [&] { EXPECT_EQ(space->GetStave(), lower); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditUndoRedo(*space, 4015, c.change, "Edit Custom Space", c.check);
  }
  // After the cases the space stands for all staves again and choosing "[all]" would change
  // nothing, so it is given a stave first.
  space->SetStave(lower);
  EditUndoRedo(*space, 4015, [](Peer& p) { Choose(p, 1009, "[all]"); }, "Edit Custom Space",
               [&] { EXPECT_EQ(space->GetStave(), nullptr); });
}

// Every beat field of the object editors: a position that cannot be read,
// or that names a beat past the end of its bar (a 4/4 song), is refused with
// the field's message before anything changes; the object's own position
// shown unchanged is taken. A signed position moves the object from where
// it is, and is refused so when the move would take it before the song's
// start or past its end.
TEST_F(StaffAndTimeEditorsTest, APositionThatCannotBeReadOrLiesPastItsBarIsRefusedBeforeAnythingChanges) {
  // The song ends with its fourth bar, which a note fills; every object
  // stands at the start of the second.
  AddNote(3 * bar, 41, bar);
  // The marker belongs to the song, so it is moved to the common start and not made there like the
  // other objects.
  env.song->GetPlayMarkers()->GetPlayFromMarker()->SetTick(bar);
  struct Field {
    const char* name;
    std::shared_ptr<IMusicObjectBase> object;
    int templateId;
    int beatId;
  };
  const Field fields[] = {
      {"tempo", MakeTempo(bar, 100), 4075, dlg::TempoDlg::kBeat},
      {"custom space",
       Filed(std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, nullptr, bar, 150,
                                           false, 9, ObjectType::CustomSpace)),
       4015, dlg::CustomSpaceDlg::kBar},
      {"marker", env.song->GetPlayMarkers()->GetPlayFromMarker(), 4064, dlg::MarkerDlg::kBeat},
      {"tab",
       Filed(std::make_shared<GuitarTab>(&context, env.song, &env.notifier, &env.undoManager, track, stave, bar, 35,
                                         "G", true, true, ObjectType::GuitarTab)),
       dlg::TabDlg::kTemplateId, dlg::TabDlg::kBeat},
      {"pitch wheel", MakeEvent<PitchWheel>(bar, {1, 2}), dlg::PitchWheelDlg::kTemplateId, dlg::PitchWheelDlg::kBeat},
      {"system exclusive", MakeEvent<SysEx>(bar, {0x41, 0x10, 0xF7}), dlg::SysExDlg::kTemplateId,
       dlg::SysExDlg::kBeat},
  };
  env.song->StartNewOperation("Before", 1);
  const auto before = DumpSong(*env.song);
  for (const Field& field : fields) {
    // "x:1" cannot be read, and "1:176" and "2:5:0" name beats that a bar of four does not have.
    // The signed ones count from the object's tick 3840: "-2" leads to -3840 and "-1:0:-1" to -1,
    // both before the start, and "+3:0:1" leads to 15361, one tick past the song's end at 15360.
    for (const char* typed : {"x:1", "1:176", "2:5:0", "-2", "-1:0:-1", "+3:0:1"}) {
      SCOPED_TRACE(fmt::format("{} {}", field.name, typed));
      // The refusal comes from the dialog, which stays open, or from the
      // editor once it has closed.
      ScriptedMessageBox box{kAnswerOk};
      std::vector<std::string> shown;
      EXPECT_FALSE(Edit(*field.object, field.templateId, [&](Peer& p) {
        p.Type(field.beatId, typed);
        p.PressOk();
        shown = p.messages;
      }));
      // Both sources are joined, so the comparison demands exactly one message, whichever of the
      // two gave it.
      for (const auto& call : box.Calls()) shown.push_back(call.text);
      EXPECT_EQ(shown, std::vector<std::string>{"Invalid beat value"});
      EXPECT_EQ(DumpSong(*env.song), before);
      EXPECT_EQ(UndoName(), "Before");
    }
    SCOPED_TRACE(field.name);
    ScriptedMessageBox none{kAnswerOk};
    Edit(*field.object, field.templateId, [&](Peer& p) { p.PressOk(); });
    EXPECT_TRUE(none.Calls().empty());
    EXPECT_EQ(DumpSong(*env.song), before);
    const Tick crotchet = env.song->GetCrotchetDuration();
    // "+1:1" adds a bar and a beat, 3840 + 3840 + 960 = 8640, and "0:-1" goes back one beat to
    // 2880. "+3" lands on 15360, the very end of the song, which is still allowed.
    const std::pair<const char*, Tick> moves[] = {
        {"+1:1", 2 * bar + crotchet}, {"0:-1", bar - crotchet}, {"+2", 3 * bar}, {"+3", 4 * bar}};
    for (const auto& [typed, tick] : moves) {
      SCOPED_TRACE(typed);
      std::vector<std::string> shown;
      EXPECT_TRUE(Edit(*field.object, field.templateId, [&](Peer& p) {
        p.Type(field.beatId, typed);
        p.PressOk();
        shown = p.messages;
      }));
      EXPECT_TRUE(shown.empty() && none.Calls().empty());
      EXPECT_EQ(field.object->GetTick(), tick);
      // Puts the object back at 3840, from where the next signed position counts.
      env.song->Undo();
      EXPECT_EQ(DumpSong(*env.song), before);
    }
  }
}

}  // namespace
}  // namespace qv::test
