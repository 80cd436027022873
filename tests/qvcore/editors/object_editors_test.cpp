// What every object editor shares: Cancel changes nothing, an OK without a
// change changes nothing and opens no undo step, and an object on a locked
// track is refused with a message before any dialog.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/settings/config.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcore/dlg/editselecteddlg.h"
#include "qvcore/editors/notemark_editors.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "tests/qvcore/dlg/editor_dialog_templates.h"
#include "tests/qvcore/editors/object_editor_fixture.h"
#include "tests/support/recording_subscriber.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

// One row of the table that the tests loop over: an object, the dialog its editor opens and the
// part of it to edit. The shared pointer keeps the object alive as long as the row.
struct EditedObject {
  const char* name;
  int templateId;
  std::string undoName;
  std::shared_ptr<MusicObjectBase> object;
  // Tells the factory which part of the object is meant. It matters for a note, whose accidental
  // has an editor of its own.
  DisplayObjectType part = DisplayObjectType::Note;
};

class ObjectEditorsTest : public ObjectEditorFixture {
 protected:
  ObjectEditorsTest() {
    context.config->SetBool("Warnings.PrintOnSingleStave", false);
    // For example, 7 divided by 0.3 is 23.333, shown as 23.33, and 23.33 times 0.3 is 6.999. A
    // dialog that wrote back what it shows would alter a field the user did not touch.
    context.activeUnitsToQvUnits = 0.3;  // a unit in which two decimals round
  }

  // One object of every kind that has an editor, each with values that a
  // careless dialog could not show exactly.
  std::vector<EditedObject> EveryEditedObject() {
    auto note = AddNote(bar, 35, 480);
    note->SetAccidentalOffset(7);
    auto first = AddNote(2 * bar, 35, 480);
    auto last = AddNote(2 * bar + 960, 35, 480);
    auto tuplet = Triplet::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, first, last,
                                  ObjectAttributes{}, 1, 0, 0, 0, 3);
    env.song->AddToList(tuplet);
    tuplet->SetSpan(2);
    auto ornament = Filed(std::make_shared<Ornament>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                     stave, bar, 40, 30, 7, Links{}, ObjectType::Ornament));
    auto symbol = Filed(std::make_shared<Symbol>(&context, env.song, &env.notifier, &env.undoManager, track, stave,
                                                 bar, 40, "segno", ObjectType::Symbol, 5));
    // A chord name that is not in the known ones must come through an unchanged OK as it is.
    auto tab = Filed(std::make_shared<GuitarTab>(&context, env.song, &env.notifier, &env.undoManager, track, stave,
                                                 bar, 44, "Not a known chord", true, false, ObjectType::GuitarTab));
    auto rest = Filed(std::make_shared<MultiBarRestRegion>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                           stave, bar, 3 * bar, 40, 5));
    auto repeat = Filed(std::make_shared<RepeatRegion>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                       stave, bar, 2 * bar, 40, 3));
    auto repeatContinue = Filed(std::make_shared<RepeatContinue>(&context, env.song, &env.notifier, &env.undoManager,
                                                                 track, stave, bar, 2 * bar, 40, 7));
    auto end = Filed(std::make_shared<EndOfSong>(&context, env.song, &env.notifier, &env.undoManager, 4 * bar));
    // The song's own marker, as the page shows it.
    env.song->GetPlayMarkers()->SetPlayFrom(bar + 17);
    // Fetched after SetPlayFrom put it 17 ticks past a bar line, so its position has a remainder
    // beyond bar and beat.
    const std::shared_ptr<PlayMarker> marker = env.song->GetPlayMarkers()->GetPlayFromMarker();
    // A null stave means all staves. 7 is an extent for which the dialog has no button: it opens
    // with 1018 checked, yet an unchanged OK must leave 7 in the object.
    auto space = Filed(std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, nullptr,
                                                     bar, 150, true, 7, ObjectType::CustomSpace));
    auto text = MakeText("Allegro");
    text->SetWhere({7, -13});
    auto lyric = MakeLyric(bar, "la");
    lyric->SetXAdjust(7);
    auto clef = AddClef(lower, bar, ClefType::Bass);
    // 250 is above the 200 percent to which the clef dialog holds a typed size. Writing the
    // limited value back on an unchanged OK would shrink the clef.
    clef->SetScalePercent(250);
    // Initialisers in braces are evaluated from left to right, so the objects made inside the list
    // enter the song in row order. Ornament and symbol share one dialog, as do the two kinds of
    // repeat.
    return {
        {"clef", 4013, "Edit Clef", clef},
        {"key signature", 5010, "Edit Key Signature", AddKeySig(stave, bar, KeySigType::DMajor)},
        {"time signature", 4076, "Edit Time Signature", AddTimeSig(bar, 3, 4)},
        {"tempo", 4075, "Edit Tempo", MakeTempo(bar + 5, 96)},
        {"custom space", 4015, "Edit Custom Space", space},
        {"text", 4058, "Edit Text", text},
        {"accidental", 4055, "Edit Accidental", note, DisplayObjectType::NoteAccident},
        {"tuplet", 4082, "Edit tuplet", tuplet},
        {"ornament", 4057, "Edit Ornament", ornament},
        {"symbol", 4057, "Edit Symbol", symbol},
        {"guitar tab", 4074, "Edit Tab", tab},
        {"multi-bar rest", 4080, "Edit Multi Bar Rest Region", rest},
        {"end of song", 4060, "Edit End of Song", end},
        {"play marker", 4064, "Edit Marker", marker},
        {"repeat region", 4073, "Edit Repeat Region", repeat},
        {"repeat continue", 4073, "Edit Repeat Continue", repeatContinue},
        {"control change", 4031, "Move Event", MakeEvent<Event>(bar, {200, 64})},
        {"channel pressure", 4020, "Edit Channel Pressure", MakeEvent<ChannelPressure>(bar, {64, 9})},
        {"pitch wheel", 4044, "Edit Pitch Wheel", MakeEvent<PitchWheel>(bar, {5})},
        {"system exclusive", 4052, "Edit System Exclusive", MakeEvent<SysEx>(bar, {0x41, 0x10, 0xF7})},
        {"lyric", 4056, "Edit Lyric", lyric},
    };
  }
};

TEST_F(ObjectEditorsTest, CancelChangesNothingAndSendsNothing) {
  // The table is built once, before the first round, so its objects are in the song through all
  // rounds.
  for (const EditedObject& edited : EveryEditedObject()) {
    SCOPED_TRACE(edited.name);
    // Gives the round a step with a known name: if the editor opened another, UndoName would no
    // longer say "Before".
    env.song->StartNewOperation("Before", 1);
    const std::vector<std::string> before = DumpSong(*env.song);
    // The tab font is kept in the context and not in the song, so the dump cannot show a change to
    // it.
    const FontDescription tabFont = context.tabFont;
    RecordingSubscriber heard(env.notifier);
    EXPECT_FALSE(Edit(*edited.object, edited.templateId, [](FakeDialogPeer& p) { p.PressCancel(); }, edited.part));
    // Shows that the dialog did open; an editor that refused to start would also return false and
    // change nothing.
    EXPECT_EQ(dialogs.opened.back(), edited.templateId);
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Before");
    EXPECT_TRUE(heard.Actions().empty());
    EXPECT_EQ(context.tabFont, tabFont);
  }
}

TEST_F(ObjectEditorsTest, AnUnchangedOkChangesNothingOpensNoStepAndSendsNothing) {
  for (const EditedObject& edited : EveryEditedObject()) {
    SCOPED_TRACE(edited.name);
    env.song->StartNewOperation("Before", 1);
    const std::vector<std::string> before = DumpSong(*env.song);
    // The name alone would miss a change recorded into the step already open, so the number of
    // records is compared as well.
    const std::uint64_t records = env.undoManager.GetUndo()->GetUndoCount();
    RecordingSubscriber heard(env.notifier);
    EXPECT_FALSE(Edit(*edited.object, edited.templateId, [](FakeDialogPeer& p) { p.PressOk(); }, edited.part));
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(env.undoManager.GetUndo()->GetUndoCount(), records);
    EXPECT_EQ(UndoName(), "Before");
    EXPECT_TRUE(heard.Actions().empty());
  }
}

// Edit Selected over every object of the song keeps the same rule, and the
// song is not marked modified.
TEST_F(ObjectEditorsTest, AnUnchangedOkInEditSelectedOverTheWholeSongChangesNothingOpensNoStepAndSendsNothing) {
  EveryEditedObject();
  // The dialog names the drum of the notes' one pitch, as the program's list
  // has one for every pitch.
  context.drumList.clear();
  // One entry for each MIDI pitch from 0 to 127, with the pitch as its index.
  for (int pitch = 0; pitch < 128; ++pitch) context.drumList.push_back("Drum " + std::to_string(pitch));
  DefineEditorDialogTemplates(dialogs);
  auto* frame = new QVFrameWindow(&context, {}, &factory);  // owned by its peer
  factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
  // Selecting comes before the dump and the saved mark, so it counts neither as a change nor as a
  // modification.
  env.song->SelectAll();
  env.song->StartNewOperation("Before", 1);
  env.undoManager.MarkSaved();
  const std::vector<std::string> before = DumpSong(*env.song);
  const std::uint64_t records = env.undoManager.GetUndo()->GetUndoCount();
  RecordingSubscriber heard(env.notifier);
  // Queued before the command is sent, because the dialog runs inside OnCommand.
  dialogs.Then(dlg::EditSelectedDlg::kTemplateId, [](FakeDialogPeer& p) { p.PressOk(); });
  frame->OnCommand(cmd::kEditSelected);
  // The recorded run is what shows that the dialog opened; the checks further down would also pass
  // for a command that did nothing.
  ASSERT_FALSE(dialogs.runs.empty());
  ASSERT_EQ(dialogs.runs.back().templateId, dlg::EditSelectedDlg::kTemplateId);
  std::string complaints;
  for (const std::string& message : dialogs.runs.back().messages) complaints += message + "\n";
  ASSERT_EQ(dialogs.runs.back().result, 0) << "confirmed\n" << complaints;
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(env.undoManager.GetUndo()->GetUndoCount(), records);
  EXPECT_EQ(UndoName(), "Before");
  EXPECT_FALSE(env.undoManager.IsModified());
  EXPECT_TRUE(heard.Actions().empty());
}

TEST_F(ObjectEditorsTest, AnObjectOnALockedTrackIsRefusedWithAMessageAndNoDialog) {
  for (const EditedObject& edited : EveryEditedObject()) {
    // An object that belongs to no track has nothing that could be locked.
    if (edited.object->GetTrack() == nullptr) continue;
    SCOPED_TRACE(edited.name);
    env.song->StartNewOperation("Before", 1);
    const std::vector<std::string> before = DumpSong(*env.song);
    // Made anew in each round, so its calls are those of one edit.
    ScriptedMessageBox box{kAnswerOk};
    track->SetEditable(false);
    const std::size_t opened = dialogs.opened.size();
    EXPECT_FALSE(Edit(*edited.object, edited.templateId, nullptr, edited.part));
    // The lock covers the one call, so that later rounds start with an editable track.
    track->SetEditable(true);
    EXPECT_EQ(dialogs.opened.size(), opened);
    // An assertion, as the next line reads the first call and would otherwise index an empty list.
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_NE(box.Calls()[0].text.find("\"Piano\" is locked"), std::string::npos) << box.Calls()[0].text;
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Before");
  }
}

// A tool shows its new object in the editor before adding it: the edit is
// no step of its own, the tool's addition is.
TEST_F(ObjectEditorsTest, AnObjectTheSongDoesNotHoldYetIsEditedWithoutAnUndoStep) {
  const auto tempo = std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, bar, 96);
  const auto marker = PlayMarker::Create(&context, env.song, &env.notifier, &env.undoManager, bar,
                                         PlayMarker::kPlayFrom, ObjectType::PlayMarker);
  struct Case {
    const char* name;
    IMusicObjectBase& object;
    int templateId;
  };
  for (const Case& k : {Case{"tempo", *tempo, 4075}, Case{"play marker", *marker, 4064}}) {
    SCOPED_TRACE(k.name);
    env.song->StartNewOperation("Before", 1);
    const std::vector<std::string> before = DumpSong(*env.song);
    // True although no value changed: the caller has to learn that the user confirmed before it
    // adds the new object. For an object already in the song the same OK returns false.
    EXPECT_TRUE(Edit(k.object, k.templateId, [](FakeDialogPeer& p) { p.PressOk(); }));
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Before");
  }
}

TEST_F(ObjectEditorsTest, NothingOpensWhileTheSongPlays) {
  for (const EditedObject& edited : EveryEditedObject()) {
    SCOPED_TRACE(edited.name);
    // Set after the table has been built and reset in the same round, so the objects are made with
    // the player stopped.
    context.playerStatus = PlayerStatus::Playing;
    EXPECT_FALSE(Edit(*edited.object, edited.templateId, nullptr, edited.part));
    context.playerStatus = PlayerStatus::Stopped;
  }
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(ObjectEditorsTest, TheFactoryServesEachTypeAndTheAccidentalPartOfANote) {
  const dlg::EditorFactory editors{&context, &env.notifier, &factory};
  // These are the types of the rows in EveryEditedObject except the note, whose accidental is
  // tested below. A new editor belongs in both places.
  for (const ObjectType type :
       {ObjectType::KeySig, ObjectType::TimeSig, ObjectType::Tempo, ObjectType::Event, ObjectType::Text,
        ObjectType::Lyric, ObjectType::Ornament, ObjectType::PlayMarker, ObjectType::GuitarTab,
        ObjectType::ChannelPressure, ObjectType::PitchWheel, ObjectType::SysEx, ObjectType::Triplet,
        ObjectType::EndMark, ObjectType::RepeatRegion, ObjectType::RepeatContinue, ObjectType::CustomSpace,
        ObjectType::Symbol, ObjectType::Clef, ObjectType::MultiBarRestRegion}) {
    EXPECT_NE(editors.Create(type, DisplayObjectType::Note), nullptr) << static_cast<int>(type);
  }
  auto note = AddNote(0);
  const auto accidental = editors.Create(ObjectType::Note, DisplayObjectType::NoteAccident);
  const auto whole = editors.Create(ObjectType::Note, DisplayObjectType::Note);
  EXPECT_NE(dynamic_cast<const dlg::AccidentEditor*>(accidental.get()), nullptr);
  // Holds for a null editor too, as dynamic_cast of null gives null; the point is that a whole
  // note does not get the accidental's editor.
  EXPECT_EQ(dynamic_cast<const dlg::AccidentEditor*>(whole.get()), nullptr);
}

}  // namespace
}  // namespace qv::test
