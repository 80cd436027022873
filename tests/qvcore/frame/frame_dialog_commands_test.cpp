// The frame's dialog commands on a real song (Transpose, Go To, About and the
// Settings menu's information, paths and statistics), and a walk over every
// item of the program's menus: each has a command, or is greyed for a reason
// written down here.

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file/native/native_stream.h"
#include "file/native/qv2filewriter.h"
#include "common/os.h"
#include "qvcleancore/context/iclipboard.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/platform/os_service.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/song_properties.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/dlg/warningdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/folder_manager.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/tools/pointertool.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/qvcore/dlg/command_dialog_templates.h"
#include "tests/qvcore/dlg/filter_dialog_templates.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/fake_platform_paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/run_paths.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

// Drives the frame by command id and checks what its dialogs change. A test queues a script for a
// dialog template, sends the command, and the script plays the user while the dialog is open; what
// was opened and shown stays recorded for later checks. Results are then read from the shared
// context, its settings and the song, often as a dump taken before and after, so that undo and
// redo can be compared with whole states. The last part reads the menu resource and asks the frame
// whether each item found there is registered or greyed.
struct FakeOSService final : iface::core::IOService {
  std::string GetOSName() const override { return "Win10 or newer"; }
  std::string GetArchitecture() const override { return "x64"; }
  std::string GetProcessDescription() const override { return "64-bit application on 64-bit Windows"; }
  int OpenWithShell(const std::filesystem::path&) const override { return 0; }
};

// Fixture with two notes, one open frame and a set of fake dialogs. googletest builds a new one
// for each test, so settings or notes changed in one test do not reach the next.
class FrameDialogCommandsTest : public DisplayListFixture {
 protected:
  FrameDialogCommandsTest() {
    context.controlFlags->defaultNumerator = 4;
    context.controlFlags->defaultDenominator = 4;
    a = AddNote(100, 41, 400);
    b = AddNote(1000, 43, 500);
    DefineCommandDialogTemplates(dialogs);
    // The warning template is defined by hand here: its message, its tick box and the buttons 1
    // and 2. Templates have to be in place before a command opens them, so this stands in the
    // constructor.
    dialogs.Define(dlg::WarningDlg::kTemplateId, {{dlg::WarningDlg::kMessage, FakeControlKind::Label},
                                                  {dlg::WarningDlg::kDontShowAgain, FakeControlKind::AutoCheckBox},
                                                  {1, FakeControlKind::PushButton},
                                                  {2, FakeControlKind::PushButton}});
    // The frame gets its window from the factory right after it is made; from then on the peer
    // owns it, so no test may delete it.
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    env.song->StartNewOperation("Notes", 1);
  }

  // Queues the script before sending the command, because the dialog opens, runs and closes inside
  // OnCommand. When Run returns, the effects of OK or Cancel can be checked at once.
  void Run(int command, int templateId, FakeDialogs::Script user) {
    dialogs.Then(templateId, std::move(user));
    frame->OnCommand(command);
  }
  const IUndo& Undo() const { return *env.undoManager.GetUndo(); }

  std::shared_ptr<Note> a;
  std::shared_ptr<Note> b;
  // Must stay declared before dialogs, which is built from it and is destroyed before it.
  FakeWindowFactory factory;
  FakeDialogs dialogs{factory};
  QVFrameWindow* frame = nullptr;  // owned by its peer
};

// Goes through the command three ways: warning cancelled, warning accepted and silenced, and no
// warning at all. The order matters, since the tick in the second run is what the later runs
// depend on.
TEST_F(FrameDialogCommandsTest, TransposeWarnsWithoutKeySignaturesThenMovesTheNotesAsOneUndoStep) {
  env.song->SelectAll();
  const std::vector<std::string> before = DumpSong(*env.song);
  // Taken before any change, so the later checks can be relative to it: +2 after the tone, +14
  // after the tone and the octave.
  const int sounding = a->GetMidiPitch();
  // Cancel in the warning ends the command.
  dialogs.Then(dlg::WarningDlg::kTemplateId, [](FakeDialogPeer& p) { p.PressCancel(); });
  frame->OnCommand(cmd::kTranspose);
  // The opened list holds template ids in order. The warning alone means that the transpose
  // dialog, 4018, was not reached after Cancel.
  EXPECT_EQ(dialogs.opened, std::vector<int>{dlg::WarningDlg::kTemplateId});
  ASSERT_EQ(dialogs.runs.size(), 1u);
  EXPECT_EQ(dialogs.runs[0].title, "Transpose without Key Signatures");

  // OK with the box ticked: never asked again.
  dialogs.Then(dlg::WarningDlg::kTemplateId, [](FakeDialogPeer& p) {
    p.Click(dlg::WarningDlg::kDontShowAgain);
    p.PressOk();
  });
  // This one command opens two dialogs: the warning, whose script was queued just above, and then
  // 4018 with this script.
  Run(cmd::kTranspose, 4018, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3408).check, 0);  // no key signature selected
    // Two semitones move the written pitch by one step, 41 to 42, and the sounding pitch by two.
    p.Type(3401, "2");
    p.PressOk();
  });
  // The fallback passed here is true, so false can only come from a stored value.
  EXPECT_FALSE(context.config->GetBool("Warnings.Transpose", true));
  const std::vector<std::string> edited = DumpSong(*env.song);
  EXPECT_NE(edited, before);
  EXPECT_EQ(a->GetPitch(), 42);  // up a tone: C to D
  EXPECT_EQ(a->GetMidiPitch(), sounding + 2);
  EXPECT_EQ(Undo().UndoName(), "Transpose");
  frame->OnCommand(cmd::kUndo);
  // A single undo brings back the whole dump, which shows that both notes were moved in one step.
  EXPECT_EQ(DumpSong(*env.song), before);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), edited);

  // Octaves count twelve semitones each; Cancel changes nothing.
  env.song->SelectAll();
  // The list keeps the dialogs of the earlier runs, so the check below compares against this
  // count; one more means 4018 opened without the warning.
  const std::size_t opened = dialogs.opened.size();
  Run(cmd::kTranspose, 4018, [](FakeDialogPeer& p) {
    p.Type(3400, "1");
    p.PressOk();
  });
  EXPECT_EQ(dialogs.opened.size(), opened + 1);  // no warning any more
  // An octave is seven written steps, 42 + 7 = 49, while the sounding pitch gains twelve semitones
  // on top of the earlier two.
  EXPECT_EQ(a->GetPitch(), 49);
  EXPECT_EQ(a->GetMidiPitch(), sounding + 14) << "an octave sounds twelve semitones higher";
  const std::vector<std::string> octaveUp = DumpSong(*env.song);
  Run(cmd::kTranspose, 4018, [](FakeDialogPeer& p) {
    p.Type(3401, "5");
    p.PressCancel();
  });
  EXPECT_EQ(DumpSong(*env.song), octaveUp);
}

TEST_F(FrameDialogCommandsTest, TransposeWhilePlayingOpensNothing) {
  context.playerStatus = PlayerStatus::Playing;
  // With notes selected, a missing selection cannot be the reason why nothing opens; the playing
  // state is. The warning counts as opened too, so it must stay away as well.
  env.song->SelectAll();
  frame->OnCommand(cmd::kTranspose);
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(FrameDialogCommandsTest, GotoOpensOnBarOneAndANonTargetDoesNothing) {
  Run(cmd::kGoTo, 4061, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3094).text, "b1");
    EXPECT_EQ(p.Control(3093).check, 1);
    // This text names no place to go to. OK still closes the dialog, and the recorded result is 0.
    p.Type(3094, "p0");
    p.PressOk();
  });
  ASSERT_EQ(dialogs.runs.size(), 1u);
  EXPECT_EQ(dialogs.runs[0].result, 0);
}

TEST_F(FrameDialogCommandsTest, AboutNamesTheVersionAndTheSystem) {
  // Opens About anew on each call and reads the system line from the newest run, so the same
  // lambda serves before and after the service is set. The recorded controls can still be read
  // once the dialog has closed.
  const auto systemText = [this] {
    frame->OnCommand(cmd::kAbout);
    return dialogs.runs.back().controls.at(5021).text;
  };
  EXPECT_EQ(systemText(), "unknown platform");
  FakeOSService os;
  frame->SetOSService(&os);
  // The line is put together from the service's name and architecture, joined by a comma and a
  // space; the process description does not appear in it.
  EXPECT_EQ(systemText(), "Win10 or newer, x64");
  const auto& shown = dialogs.runs.back().controls;
  EXPECT_EQ(shown.at(1007).text, "Build No 1");
  EXPECT_NE(shown.at(1008).text.find("5.0"), std::string::npos);
  EXPECT_EQ(shown.at(5020).text, "Windows 10+ Release");
}

// The first run cancels after typing, the second stores, the third reopens to see what was kept.
// Each stored value is checked in the live settings and, for several of them, in the configuration
// as well.
TEST_F(FrameDialogCommandsTest, DisplayPreferencesStoreClampedSettingsTheSongsNumberingAndTheFontOnOkOnly) {
  context.displayIni.midiEvents = 60;
  SongProperties& song = *env.song->GetSongProperties();
  // Type 1 is not the every n-th bar mode, so the 7 set below must not show up in the interval
  // field.
  song.barNumberType = 1;
  song.barNumberInterval = 7;
  song.customBarNumbers = "old";
  Run(cmd::kDisplayPreferences, 4017, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3634).text, "2");
    EXPECT_EQ(p.Control(3615).text, "60");
    EXPECT_EQ(p.Control(3616).check, 1);
    EXPECT_EQ(p.Control(3622).text, "2");  // the interval shows 2 unless every n-th bar is numbered
    // Check state 2 is the third, undecided state of the box. It is left alone in this test, and
    // has to come through OK as an empty optional.
    EXPECT_EQ(p.Control(3270).check, 2);
    EXPECT_EQ(p.Control(3638).combo.items, (std::vector<std::string>{"Quillotone Symbols", "Bravura"}));
    p.Type(3634, "99");
    p.PressCancel();
  });
  // The 99 typed before Cancel left no trace, not even in its clamped form.
  EXPECT_EQ(context.displayIni.barLineThickness, 2);
  Run(cmd::kDisplayPreferences, 4017, [](FakeDialogPeer& p) {
    p.Type(3634, "99");     // bar line, at most 20
    p.Type(3624, "5000");   // minimum region span, at most 960
    p.Click(3635);          // custom, typed, then every n-th bar after all
    p.Type(3636, "kept out");
    p.Click(3623);
    p.Type(3622, "1");      // at least 2
    p.Click(3617);          // all MIDI events
    p.Click(3613);          // square triplets
    p.ChooseItem(3638, 1);
    p.PressOk();
  });
  const DisplayIni& ini = context.displayIni;
  EXPECT_EQ(ini.barLineThickness, 20);
  EXPECT_EQ(ini.minimumRegionSpan, 960);
  // The choice of all MIDI events is kept as the number 128, in place of the 60 set at the start.
  EXPECT_EQ(ini.midiEvents, 128);
  EXPECT_EQ(ini.useSquareTriplets, 1);
  EXPECT_EQ(ini.showTabBodies, std::nullopt);
  EXPECT_EQ(context.config->GetInt("Display.BarLineThickness", 0), 20);
  EXPECT_EQ(context.config->GetInt("Display.MidiEvents", 0), 128);
  EXPECT_EQ(context.config->GetInt("Display.UseSquareTriplets", 0), 1);
  // The fallback is true, so an empty optional shows that the undecided state itself was written
  // and read back.
  EXPECT_EQ(context.config->GetTriState("Display.ShowTabBodies", true), std::nullopt);
  // The last button clicked decides the mode: custom was chosen first, then every n-th bar, which
  // is stored as 3. The typed interval 1 is raised to 2.
  EXPECT_EQ(song.barNumberType, 3);
  EXPECT_EQ(song.barNumberInterval, 2u);
  EXPECT_EQ(song.customBarNumbers, "old");  // stored only in the custom mode
  EXPECT_EQ(context.GetControlFlags().musicFontName, "Bravura");
  // Clearing MIDI events switches them off.
  Run(cmd::kDisplayPreferences, 4017, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3622).text, "2");
    EXPECT_EQ(p.Control(3638).combo.selected, 1);
    p.Click(3618);
    p.PressOk();
  });
  // Off is kept as -1, so the same field holds a chosen number, 128 for all, or -1 for none.
  EXPECT_EQ(context.displayIni.midiEvents, -1);
}

TEST_F(FrameDialogCommandsTest, InformationStoresTheSongsTextsAndStartPageOnOk) {
  context.songTitle = "First";
  Run(cmd::kInformation, 4028, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3911).text, "First");
    p.Type(3911, "Second");
    p.Type(3912, "Someone");
    p.Type(3918, "4");
    p.PressOk();
  });
  EXPECT_EQ(context.songTitle, "Second");
  EXPECT_EQ(context.GetComposer(), "Someone");
  // The start page belongs to the song's properties while the title is kept in the context, so one
  // OK writes to both places.
  EXPECT_EQ(env.song->GetSongProperties()->startPageNumber, 4u);
  Run(cmd::kInformation, 4028, [](FakeDialogPeer& p) {
    p.Type(3911, "Third");
    p.PressCancel();
  });
  EXPECT_EQ(context.songTitle, "Second");
}

// What the writer stores of the song: its objects, texts and numbering.
std::vector<std::uint8_t> SavedBytes(IQVContext& context, ISong& song) {
  // The song is written to memory, with the context passed in too. Texts such as the title live in
  // the context, so a comparison of these bytes also notices changes there.
  QV2FileWriter writer(&context, "");
  const auto bytes = writer.SaveBytes(song, 0, native::kCurrentRevision, true, nullptr);
  // EXPECT is used since ASSERT cannot return from a function with a result. A failed save fails
  // the test here, and the empty vector returned below keeps the caller running.
  EXPECT_TRUE(bytes.has_value()) << writer.GetLastError();
  return bytes.value_or(std::vector<std::uint8_t>{});
}

TEST_F(FrameDialogCommandsTest, InformationAndBarNumberingAreUndoStepsThatMarkTheSongModified) {
  struct Case {
    const char* undoName;
    int command;
    int templateId;
    FakeDialogs::Script edit;
  };
  // Each case pairs a command with the edit made in its dialog and the name its undo step must
  // carry. Both edits change something that the file stores, or the byte comparison below would
  // have nothing to find.
  const Case cases[] = {
      {"Composition Info", cmd::kInformation, 4028,
       [](FakeDialogPeer& p) {
         p.Type(3911, "Second");
         p.Type(3918, "4");
         p.PressOk();
       }},
      {"Bar Numbering", cmd::kDisplayPreferences, 4017,
       [](FakeDialogPeer& p) {
         p.Type(3610, "5");
         p.Click(3623);
         p.Type(3622, "4");
         p.PressOk();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.undoName);
    // Moves the saved point to the present state, so that the modified mark below can come only
    // from this case's command.
    env.undoManager.MarkSaved();
    const std::vector<std::uint8_t> before = SavedBytes(context, *env.song);
    Run(c.command, c.templateId, c.edit);
    EXPECT_TRUE(env.undoManager.IsModified()) << "New and Close ask to save";
    EXPECT_EQ(Undo().UndoName(), c.undoName);
    const std::vector<std::uint8_t> edited = SavedBytes(context, *env.song);
    EXPECT_NE(edited, before);
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(SavedBytes(context, *env.song), before);
    // Undo must return to the saved point and not merely to equal contents: the mark has to go out
    // again.
    EXPECT_FALSE(env.undoManager.IsModified());
    frame->OnCommand(cmd::kRedo);
    EXPECT_EQ(SavedBytes(context, *env.song), edited);
  }
  // OK without a change is no step.
  env.undoManager.MarkSaved();
  // The step count is compared besides the modified mark, so a step that was opened but holds no
  // change would be noticed as well.
  const std::uint64_t steps = Undo().GetUndoCount();
  Run(cmd::kInformation, 4028, [](FakeDialogPeer& p) { p.PressOk(); });
  Run(cmd::kDisplayPreferences, 4017, [](FakeDialogPeer& p) { p.PressOk(); });
  EXPECT_FALSE(env.undoManager.IsModified());
  EXPECT_EQ(Undo().GetUndoCount(), steps);
}

TEST_F(FrameDialogCommandsTest, StatisticsAndPathsListTheirRows) {
  TempFolder temp;
  FakePathProvider paths;
  paths.PlaceUnder(temp.Path());
  const std::filesystem::path support = paths.executable.parent_path() / "support";
  // The temporary stream is closed at the end of its statement, so the file exists before the
  // paths are listed.
  std::ofstream(support / "patch.lst") << "patches\n";
  std::ofstream(support / "symbols.json") << "{}\n";
  FakeFileDialogSvc fileDialogs;
  io::FolderManager folders(paths, &fileDialogs, paths.executable);
  folders.SetSupportFolder(support);
  frame->SetFolderManager(&folders);
  // One of the two notes is selected, which gives the row "Objects" a count of 1 while "Notes"
  // stays at 2.
  env.song->GetSelectList()->AddObject(a);
  // A MIDI event shares the notes' list but is no note.
  env.song->AddToList(std::make_shared<ChannelPressure>(&context, env.song, &env.notifier, &env.undoManager, track,
                                                        stave, 500, 0, 0, EventImpl::Data{64}));
  frame->OnCommand(cmd::kShowStatistics);
  frame->OnCommand(cmd::kShowPaths);
  // Both commands show their rows in a list with the id 3910, so the two runs are told apart by
  // their order: statistics first, paths second.
  ASSERT_EQ(dialogs.runs.size(), 2u);
  const std::vector<std::string>& stats = dialogs.runs[0].controls.at(3910).list.items;
  // The pitches as note names, steps 41 and 43.
  for (const char* row : {"Counts", "Tracks \t1", "Notes \t2", "Lowest and Highest Pitches", "Lowest \tB4",
                          "Highest \tD5", "Selected", "Objects \t1", "Displayed", "Undo List", "Redo List",
                          "Current Id"}) {
    // Rows are matched whole, with the tab between label and number. Rows such as "Undo List" have
    // no number here and are checked for their presence.
    EXPECT_NE(std::find(stats.begin(), stats.end(), row), stats.end()) << row;
  }
  const std::vector<std::string>& rows = dialogs.runs[1].controls.at(3910).list.items;
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Current Composition"), rows.end());
  // Each file: its label, its path and an empty row.
  for (const char* file : {"patch.lst", "symbols.json"}) {
    const auto path = std::find(rows.begin(), rows.end(), os::PathToUtf8(support / file));
    ASSERT_NE(path, rows.end()) << file;
    // Has to be an ASSERT, as the next line reads the row after the path and must not do so at the
    // end of the list.
    ASSERT_NE(path + 1, rows.end());
    EXPECT_EQ(*(path + 1), "");
    EXPECT_EQ(*(path - 1), std::string(file) == "patch.lst" ? "Patch File" : "Symbol File");
  }
  // The folder manager is a local of this test while the frame lives in the fixture, so the frame
  // has to let go of it before it is destroyed.
  frame->SetFolderManager(nullptr);
}

TEST_F(FrameDialogCommandsTest, LayoutStoresTheStaveSizeAsALineGapAndLaysThePagesOutAgain) {
  context.lineGap = 100;  // step 2
  context.widthFactor = 100;
  context.divisionFactor = 1.0;
  Run(cmd::kLayout, 4063, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3891).text, "2");
    EXPECT_EQ(dlg::SelectedItemText(p.Control(3603).combo), "1");
    p.Type(3891, "4");
    // The script reports the loss of focus itself, as leaving the field would, since the fake
    // dialog is only typed into. This has to come after the new size is typed.
    p.dialog.OnEditKillFocus(3891);
    p.Type(3894, "150");
    // Picks the list entry by its index, counted from 0; entry 3 stands for the factor 2.0 checked
    // below, where the list first showed "1".
    p.Control(3603).combo.selected = 3;
    p.Click(3899);
    p.PressOk();
  });
  // The dialog speaks in steps and the context in line gaps: step 2 was 100, and step 4 gives 150.
  EXPECT_EQ(context.lineGap, 150);
  EXPECT_EQ(context.widthFactor, 150);
  EXPECT_EQ(context.divisionFactor, 2.0);
  EXPECT_TRUE(context.useTriplets);
  Run(cmd::kLayout, 4063, [](FakeDialogPeer& p) {
    p.Type(3891, "0");
    p.PressCancel();
  });
  EXPECT_EQ(context.lineGap, 150);
}

TEST_F(FrameDialogCommandsTest, PreferencesTakeEffectAtOnceAndALanguageChangeWaitsForTheNextStart) {
  context.activeUnitsToQvUnits = 1270.0;  // inches
  context.numFilesToDisplay = 4;
  {
    // Given no answers, as none should be needed. The inner block ends its life before the second
    // box is made below.
    ScriptedMessageBox box;
    Run(cmd::kPreferences, 4069, [](FakeDialogPeer& p) {
      EXPECT_EQ(p.Control(3593).check, 1);
      EXPECT_EQ(p.Control(3598).text, "4");
      p.Click(3591);  // millimetres
      p.Type(3598, "12");
      p.Click(3641);
      p.PressOk();
    });
    EXPECT_TRUE(box.Calls().empty());  // the language stayed
  }
  // An inch is 25.4 mm, so the 1270 units of an inch become 1270 / 25.4 = 50 for a millimetre.
  EXPECT_EQ(context.activeUnitsToQvUnits, 50.0);
  EXPECT_EQ(context.activeUnitName, "mm");
  EXPECT_EQ(context.numFilesToDisplay, 12u);
  EXPECT_EQ(context.config->GetString("Preferences.Units", ""), "mm");
  EXPECT_EQ(context.config->GetInt("Preferences.FileListSize", 0), 12);
  // Compares the setting with the live flag and not with a fixed value: the two have to agree
  // after OK.
  EXPECT_EQ(context.config->GetBool("Print.AllColorsToBlack", false), context.controlFlags->allColoursToBlack);

  ScriptedMessageBox box{kAnswerOk};
  Run(cmd::kPreferences, 4069, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3591).check, 1);
    p.Click(3650);  // American
    p.PressOk();
  });
  EXPECT_EQ(context.config->GetString("Preferences.Language", ""), "qvwusa");
  // The message comes once, for the language; the units shown as millimetres were already in force
  // without a restart.
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text,
            "Changes to language settings will take effect the next time the program is started.");
}

TEST_F(FrameDialogCommandsTest, PreferencesAreKeptInTheContextWrittenToTheSettingsAndActAtOnce) {
  struct Switch {
    int control;
    bool ControlFlags::*flag;
    bool data::PreferencesArgs::*field;
    const char* key;
  };
  // Each row ties one check box to the three places that must agree: the live flag, the kept
  // preferences and the settings key. A new switch of this kind can be tested by adding a row.
  const Switch switches[] = {
      {3643, &ControlFlags::showPlayPosition, &data::PreferencesArgs::trackPlayer, "Play.ShowPlayPosition"},
      {3600, &ControlFlags::showNotesWhileRecording, &data::PreferencesArgs::showRecord, "Record.ShowNotes"},
      {1001, &ControlFlags::useTemplates, &data::PreferencesArgs::selectTemplateForNewFile,
       "Preferences.UseTemplates"},
      {1021, &ControlFlags::displayMidiMode, &data::PreferencesArgs::useMidiForDisplay, "Modes.DisplayPitchAsMidi"},
  };
  ControlFlags& flags = *context.controlFlags;
  for (const Switch& each : switches) {
    SCOPED_TRACE(each.key);
    const bool was = flags.*each.flag;
    // The script may hold a reference to the row because it runs before Run returns.
    Run(cmd::kPreferences, 4069, [&each, was](FakeDialogPeer& p) {
      EXPECT_EQ(p.Control(each.control).check, was ? 1 : 0) << "the dialog shows what the program does";
      p.Click(each.control);
      p.PressOk();
    });
    EXPECT_EQ(flags.*each.flag, !was);
    EXPECT_EQ(context.preferences.*each.field, !was);
    // The old value is the fallback, so a key that was not written would give the old value back
    // and fail.
    EXPECT_EQ(context.config->GetBool(each.key, was), !was);
  }

  // The hidden undo size bounds the undo list; a size of no records is not
  // taken, as it would empty the history.
  IUndo& undo = *env.undoManager.GetUndo();
  Run(cmd::kPreferences, 4069, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3602).text, "50000");
    p.Type(3602, "120");
    p.PressOk();
  });
  EXPECT_EQ(undo.GetLimit(), 120);
  EXPECT_EQ(context.config->GetInt("Preferences.MaxUndoListSize", 0), 120);
  Run(cmd::kPreferences, 4069, [](FakeDialogPeer& p) {
    p.Type(3602, "0");
    p.PressOk();
  });
  // The refused 0 leaves both the live limit and the stored size at the 120 of the run before.
  EXPECT_EQ(undo.GetLimit(), 120);
  EXPECT_EQ(context.config->GetInt("Preferences.MaxUndoListSize", 0), 120);
}

TEST_F(FrameDialogCommandsTest, CopyPageShowsItsBoxWithTheFrameShutAndTakesItAwayAfterwards) {
  PictureClipboard clipboard;
  context.clipboard = &clipboard;
  context.controlFlags->nMetaFilePageSizeXMM = 210;
  context.controlFlags->nMetaFilePageSizeYMM = 297;
  // The frame was the first window made by the factory, so its peer is at the front; the box, made
  // last, is found at the back.
  FakeWindowPeer* framePeer = factory.peers.front().get();
  // The starting values are the opposite of what is expected, so the checks below fail if the
  // drawing callback is not run at all.
  struct During {
    bool frameEnabled = true;
    std::string boxTitle;
    bool boxRefusesClose = false;
  } during;
  // Looks at the windows in the middle of the command. This is the moment to see the shut frame
  // and the box, as both are back to normal or gone when OnCommand returns.
  clipboard.whileDrawing = [&] {
    during.frameEnabled = framePeer->enabled;
    FakeWindowPeer* box = factory.peers.back().get();
    during.boxTitle = box->title;
    // A false result from OnClose means that the window refuses to close. The null test has to
    // come first, as it guards the call.
    during.boxRefusesClose = box->window != nullptr && !box->window->OnClose();
  };
  const std::size_t windows = factory.peers.size();
  frame->OnCommand(cmd::kCopyPage);
  ASSERT_EQ(clipboard.pictures, (std::vector<geom::Size<int>>{{210, 297}}));
  EXPECT_FALSE(during.frameEnabled);
  EXPECT_EQ(during.boxTitle, "Quillotone Solivane 5");
  EXPECT_TRUE(during.boxRefusesClose);
  // A destroyed window stays in the factory's list, so there is one more peer than before and its
  // destroyed mark can still be read.
  ASSERT_EQ(factory.peers.size(), windows + 1);
  EXPECT_TRUE(factory.peers.back()->destroyed);
  EXPECT_TRUE(framePeer->enabled);
  // A clipboard that cannot be cleared gets nothing; the frame is open again.
  clipboard.canClear = false;
  frame->OnCommand(cmd::kCopyPage);
  EXPECT_EQ(clipboard.pictures.size(), 1u);
  EXPECT_TRUE(framePeer->enabled);
  EXPECT_TRUE(factory.peers.back()->destroyed);
}

TEST_F(FrameDialogCommandsTest, CutThenPasteBringsTheNotesBackAsOneStepEach) {
  PictureClipboard clipboard;
  context.clipboard = &clipboard;
  env.song->SelectAll();
  const std::size_t notes = env.song->GetNoteList().size();
  frame->OnCommand(cmd::kCut);
  ASSERT_FALSE(clipboard.data.empty());
  EXPECT_EQ(Undo().UndoName(), "Cut");
  // Both notes are gone from the list, and Paste below has to bring the count back to where it
  // was.
  EXPECT_EQ(env.song->GetNoteList().size(), notes - 2);
  const std::vector<std::string> cut = DumpSong(*env.song);
  frame->OnCommand(cmd::kPaste);
  EXPECT_EQ(Undo().UndoName(), "Paste");
  EXPECT_EQ(env.song->GetNoteList().size(), notes);
  const std::vector<std::string> pasted = DumpSong(*env.song);
  frame->OnCommand(cmd::kUndo);
  // One undo leads back to the state after the cut, not to the original song, so Cut and Paste are
  // separate steps.
  EXPECT_EQ(DumpSong(*env.song), cut);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), pasted);
}

// Paste into a song whose notes would land on no stave, on no track, or
// only on locked tracks, says why and opens no step.
TEST_F(FrameDialogCommandsTest, PasteWithNoTrackToHoldItSaysSoAndOpensNoStep) {
  PictureClipboard clipboard;
  context.clipboard = &clipboard;
  env.song->SelectAll();
  frame->OnCommand(cmd::kCopy);
  ASSERT_FALSE(clipboard.data.empty());
  struct Case {
    const char* name;
    std::function<void()> shape;
    const char* message;
  };
  // The shapes add up, since the song is not restored between cases: when the track is locked the
  // staves are already gone, and when the tracks go both earlier hindrances were there. The order
  // thus also fixes which message wins: no track, then locked, then no stave.
  const Case cases[] = {
      {"no stave", [&] { env.song->GetStaves().clear(); },
       "The song has no stave to hold it: choose Score > Add Stave, then try again."},
      {"every track locked", [&] { track->SetEditable(false); },
       "The track \"Piano\" is locked: unlock it to change what it holds."},
      {"no track",
       [&] {
         env.song->GetTracks().clear();
         // The current track is cleared along with the list, so that no track is left through
         // which the paste could find a place.
         env.song->SetCurrentTrack(nullptr);
       },
       "The song has no track to hold it: choose Score > Add Track, then try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.shape();
    // Taken after the song has been shaped, so the comparison below covers the paste alone.
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::uint64_t steps = Undo().GetUndoCount();
    // A new box for each case starts with no calls, which lets the count of one hold every time
    // round.
    ScriptedMessageBox box{kAnswerOk};
    frame->OnCommand(cmd::kPaste);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, c.message);
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(Undo().GetUndoCount(), steps) << "no step";
  }
}

TEST_F(FrameDialogCommandsTest, PasteSpecialPastesOnOkOnlyAndDeselectAllEmptiesTheSelection) {
  // Paste Special uses a template from the filter set, which the fixture's constructor does not
  // define.
  DefineFilterDialogTemplates(dialogs);
  PictureClipboard clipboard;
  context.clipboard = &clipboard;
  env.song->SelectAll();
  frame->OnCommand(cmd::kCopy);
  ASSERT_FALSE(clipboard.data.empty());
  frame->OnCommand(cmd::kDeselectAll);
  // The notes are still in the song and their copy is still on the clipboard; only the selection
  // is empty, so the paste cannot lean on it.
  EXPECT_TRUE(env.song->GetSelectList()->empty());
  const std::size_t notes = env.song->GetNoteList().size();
  Run(cmd::kPasteSpecial, 4043, [](FakeDialogPeer& p) { p.PressCancel(); });
  EXPECT_EQ(env.song->GetNoteList().size(), notes);
  Run(cmd::kPasteSpecial, 4043, [](FakeDialogPeer& p) { p.PressOk(); });
  // The originals were copied and not cut, so the two pasted notes come on top of them.
  EXPECT_EQ(env.song->GetNoteList().size(), notes + 2);
  EXPECT_EQ(Undo().UndoName(), "Paste");
  ASSERT_EQ(dialogs.runs.size(), 2u);
  EXPECT_EQ(dialogs.runs[1].title, "Paste Special");
}

TEST_F(FrameDialogCommandsTest, TheDebugSwitchesFlipTheirFlagAndCheckTheirItem) {
  struct Case {
    int command;
    bool ControlFlags::*flag;
  };
  // The flag is reached through a pointer to member, so one loop body serves all three switches.
  // The flags start from whatever the context holds, and each is compared with its own earlier
  // value.
  for (const Case c : {Case{cmd::kShowPageLimits, &ControlFlags::showPageLimits},
                       Case{cmd::kShowMarginLimits, &ControlFlags::showMarginLimits},
                       Case{cmd::kLyricOnPage, &ControlFlags::lyricOnPage}}) {
    const bool before = (*context.controlFlags).*c.flag;
    frame->OnCommand(c.command);
    EXPECT_NE((*context.controlFlags).*c.flag, before) << c.command;
    struct Checked : ICommandEnabler {
      void Enable(bool) override {}
      void Check(bool value) override { checked = value; }
      void SetText(const std::string&) override {}
      int GetCommandId() const override { return 0; }
      bool checked = false;
    } item;
    frame->UpdateCommand(item, static_cast<unsigned>(c.command), 0);
    EXPECT_EQ(item.checked, !before) << c.command;
  }
}

// --- Every menu item has a command ---

// The ids of the menu resource's items, with their texts.
std::map<int, std::string> MenuResourceItems() {
  // Reads the menu from the source tree, so the test follows the resource as it is edited and
  // needs no list of its own.
  std::ifstream in(std::filesystem::path(SourceDir()) / "qvsolivane" / "resources" / "menu.rc");
  EXPECT_TRUE(in.good());
  std::map<int, std::string> items;
  // Takes lines with a quoted text and a decimal id: MENUITEM "Cut", 12 would give id 12 and the
  // text Cut. A separator has no quoted text and is passed over, and so is an item whose id is
  // written as a name.
  const std::regex item(R"re(^\s*MENUITEM\s+"([^"]*)"\s*,\s*(\d+))re");
  std::string line;
  std::smatch match;
  while (std::getline(in, line)) {
    if (std::regex_search(line, match, item)) {
      // An id that occurs twice is kept once, with the text of its last line.
      items[std::stoi(match[2])] = match[1];
    }
  }
  return items;
}

// Commands other parts of the program are being given now; this table
// empties as they arrive.
const std::map<int, const char*> kBuiltElsewhere = {
};

// Items that stay greyed, and why.
const std::map<int, const char*> kGreyedForAReason = {};

// Starts out enabled, so an item that the frame says nothing about counts as enabled. That makes a
// forgotten greying visible.
struct ItemState : ICommandEnabler {
  void Enable(bool value) override { enabled = value; }
  void Check(bool) override {}
  void SetText(const std::string&) override {}
  int GetCommandId() const override { return 0; }
  bool enabled = true;
};

// Asks the frame afresh on every call, with a new state, so the answer reflects the selection and
// settings of that moment.
bool IsEnabled(QVFrameWindow& frame, int command) {
  ItemState state;
  frame.UpdateCommand(state, static_cast<unsigned>(command), 0);
  return state.enabled;
}

TEST_F(FrameDialogCommandsTest, RulerDivisionStepsDoubleOrHalveTheFactorAndGreyAtTheEnds) {
  struct Case {
    double before;
    int command;
    double after;
  };
  // The offered factors run from 0.25 to 4 by doubling. At either end the step leaves the value
  // alone, and 9.0, beyond the upper end, can step down to 4 but not up.
  const Case cases[] = {
      {1.0, cmd::kLargerRulerDivisions, 2.0},
      {2.0, cmd::kLargerRulerDivisions, 4.0},
      {4.0, cmd::kLargerRulerDivisions, 4.0},
      {1.0, cmd::kSmallerRulerDivisions, 0.5},
      {0.5, cmd::kSmallerRulerDivisions, 0.25},
      {0.25, cmd::kSmallerRulerDivisions, 0.25},
      // A factor from elsewhere steps onto the nearest offered one.
      {3.0, cmd::kLargerRulerDivisions, 4.0},
      {3.0, cmd::kSmallerRulerDivisions, 2.0},
      {9.0, cmd::kSmallerRulerDivisions, 4.0},
      {9.0, cmd::kLargerRulerDivisions, 9.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.command));
    context.divisionFactor = c.before;
    // An item is enabled exactly when it would change something. The command is then sent even if
    // the item is greyed, and must leave the factor as it was.
    EXPECT_EQ(IsEnabled(*frame, c.command), c.after != c.before);
    frame->OnCommand(c.command);
    EXPECT_EQ(context.divisionFactor, c.after);
  }
}

TEST_F(FrameDialogCommandsTest, NoteSpacingStepsByTenWithinItsRangeAndLaysThePagesOutAgain) {
  struct Case {
    int before;
    int command;
    int after;
  };
  // Steps of ten stop at 50 and 200, so a value near the limit takes a shorter step: 55 goes to
  // 50, not 45, and 195 to 200, not 205.
  const Case cases[] = {
      {100, cmd::kLessSpaceBetweenNotes, 90},  {55, cmd::kLessSpaceBetweenNotes, 50},
      {50, cmd::kLessSpaceBetweenNotes, 50},   {100, cmd::kMoreSpaceBetweenNotes, 110},
      {195, cmd::kMoreSpaceBetweenNotes, 200}, {200, cmd::kMoreSpaceBetweenNotes, 200},
  };
  PageDetails pages(&context, &env.notifier);
  context.pageDetails = &pages;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.command));
    context.widthFactor = c.before;
    // Gives page 1 a known range before every case, as a case that changed the spacing has wiped
    // it.
    pages.SetPageTicks(1, 100, 200);
    EXPECT_EQ(IsEnabled(*frame, c.command), c.after != c.before);
    frame->OnCommand(c.command);
    EXPECT_EQ(context.widthFactor, c.after);
    // A changed spacing empties the page's range to 0 and 0, ready to be laid out anew; a step
    // that changes nothing must keep 100 to 200.
    const std::pair<Tick, Tick> laidOut{c.after != c.before ? 0 : 100, c.after != c.before ? 0 : 200};
    EXPECT_EQ(pages.GetPageTicks(1), laidOut);
  }
  // The page details are a local of this test, so the context must not keep pointing at them after
  // it ends.
  context.pageDetails = nullptr;
}

TEST_F(FrameDialogCommandsTest, HideAndShowSelectedAreOneUndoStepEachAndLeaveALockedTrackAlone) {
  // Nothing is selected yet, and both items are greyed for that reason; adding the two notes below
  // enables them, whether or not they are hidden already.
  EXPECT_FALSE(IsEnabled(*frame, cmd::kHideSelected));
  EXPECT_FALSE(IsEnabled(*frame, cmd::kShowSelected));
  env.song->GetSelectList()->AddObject(a);
  env.song->GetSelectList()->AddObject(b);
  ASSERT_TRUE(IsEnabled(*frame, cmd::kHideSelected));
  ASSERT_TRUE(IsEnabled(*frame, cmd::kShowSelected));
  const std::vector<std::string> shown = DumpSong(*env.song);
  {
    ScriptedMessageBox box{kAnswerOk};
    track->SetEditable(false);
    frame->OnCommand(cmd::kHideSelected);
    // Unlocked again before the dumps are compared, so that the lock itself cannot make a
    // difference between them.
    track->SetEditable(true);
    EXPECT_EQ(DumpSong(*env.song), shown);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_NE(box.Calls()[0].text.find("is locked"), std::string::npos);
  }
  frame->OnCommand(cmd::kHideSelected);
  EXPECT_TRUE(a->IsHidden());
  EXPECT_TRUE(b->IsHidden());
  EXPECT_EQ(Undo().UndoName(), "Hide Selected");
  const std::vector<std::string> hidden = DumpSong(*env.song);
  EXPECT_NE(hidden, shown);
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), shown);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), hidden);
  // Undo and redo leave the changed objects unselected. Showing what is
  // hidden is its own step, undone to the hidden song.
  EXPECT_FALSE(IsEnabled(*frame, cmd::kShowSelected));
  env.song->GetSelectList()->AddObject(a);
  env.song->GetSelectList()->AddObject(b);
  frame->OnCommand(cmd::kShowSelected);
  EXPECT_FALSE(a->IsHidden());
  EXPECT_EQ(Undo().UndoName(), "Show Selected");
  // Showing the notes gives the very dump from before they were hidden, so the pair of commands
  // leaves nothing behind in the song.
  EXPECT_EQ(DumpSong(*env.song), shown);
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), hidden);
}

TEST_F(FrameDialogCommandsTest, EveryMenuItemHasACommandOrIsGreyedForAGivenReason) {
  std::map<int, std::string> items = MenuResourceItems();
  // Guards the loop below: if the resource were not found or not understood, there would be few
  // items or none and the walk would pass without testing anything.
  ASSERT_GT(items.size(), 100u);
  for (const ContextMenuItem& item : PointerContextMenuItems(nullptr)) {
    // emplace keeps an entry that is already there, so an item found in both menus goes by its
    // text in the resource. Separators carry no command and are left out.
    if (!item.separator) items.emplace(item.commandId, item.text);
  }
  const CommandRegistry& registry = frame->GetCommandRegistry();
  for (const auto& [id, text] : items) {
    SCOPED_TRACE(text + " " + std::to_string(id));
    const bool elsewhere = kBuiltElsewhere.count(id) != 0;
    const bool greyed = kGreyedForAReason.count(id) != 0;
    // A registered command must not be listed in either table, which forces an entry out as soon
    // as its command exists.
    if (registry.Contains(id)) {
      EXPECT_FALSE(elsewhere || greyed) << "has arrived: take it out of its table";
      continue;
    }
    // Without a command, an item needs an entry in one of the tables. Both are empty now, so at
    // present every item has to be registered.
    EXPECT_TRUE(elsewhere || greyed) << "no command";
    ItemState state;
    frame->UpdateCommand(state, static_cast<unsigned>(id), 0);
    EXPECT_FALSE(state.enabled) << "an item without a command must be greyed";
  }
}

}  // namespace
}  // namespace qv::test
