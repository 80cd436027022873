// The Score menu's dialog commands on a real song: each applies its edit as
// one undo step on OK only, and the automatic layout runs on a worker thread
// while every other way of touching the song is shut.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/dlg/process_dlg.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/window/icommand_enabler.h"
#include "qvcore/dlg/autolayoutdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/page/pagewindow.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/qvcore/dlg/edit_command_dialog_templates.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

// The enabling a menu item was given last.
struct LastEnabling : ICommandEnabler {
  // UpdateCommand reports an item's state by calling this, so the tests read a menu's greying
  // without a real menu. The check mark and the text are ignored.
  void Enable(bool value) override { enabled = value; }
  void Check(bool) override {}
  void SetText(const std::string&) override {}
  int GetCommandId() const override { return 0; }
  // Starts true, so false after UpdateCommand proves that the frame called Enable(false).
  bool enabled = true;
};

// A frame window on a song of two notes, with dialogs played by scripts. Commands go in through
// OnCommand as from the menu, and the tests judge them by dumps of the song and by the name and
// count of its undo steps.
class FrameEditCommandsTest : public DisplayListFixture {
 protected:
  FrameEditCommandsTest() {
    // Sets the metre for the tests that add no time signature. With four beats of 960 ticks a bar
    // is 3840 long.
    context.controlFlags->defaultNumerator = 4;
    context.controlFlags->defaultDenominator = 4;
    a = AddNote(100, 41, 400);
    b = AddNote(1000, 43, 500);
    DefineEditCommandDialogTemplates(dialogs);
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    // Separates the adding of the notes from what a test does next. Undoing a command must give
    // back the song with both notes in it.
    env.song->StartNewOperation("Notes", 1);
  }

  // Runs the command; the user plays the script in its dialog.
  void Run(int command, int templateId, FakeDialogs::Script user) {
    // The script has to be queued before the command is sent, because the dialog opens and ends
    // inside OnCommand. For the same reason callers can check the result as soon as Run returns.
    dialogs.Then(templateId, std::move(user));
    frame->OnCommand(command);
  }
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }
  std::uint64_t UndoCount() const { return env.undoManager.GetUndo()->GetUndoCount(); }
  bool Selected() const { return !env.song->GetSelectList()->GetObjects().empty(); }

  std::shared_ptr<Note> a;
  std::shared_ptr<Note> b;
  // Must stay declared above dialogs, which is constructed from it: members are initialised in the
  // order of their declaration.
  FakeWindowFactory factory;
  FakeDialogs dialogs{factory};
  QVFrameWindow* frame = nullptr;  // owned by its peer
};

// Each row of the table goes through the same round: edit and cancel, edit and confirm, undo,
// redo, undo. A new dialog command can be covered by one more row, as long as its edit changes
// this two-note song.
TEST_F(FrameEditCommandsTest, EachCommandAppliesItsEditAsOneUndoStepOnOkAndNothingOnCancel) {
  // The index of the quantise box's crotchet.
  int crotchet = -1;
  int index = 0;
  for (const NoteDurationNames::Entry& entry : context.noteNames) {
    // The combo is driven by index, so the crotchet is looked up by its ticks. The test on
    // crotchet < 0 keeps the first match should several names have the same length.
    if (crotchet < 0 && entry.ticks == context.noteNames.GetCrotchetDuration()) crotchet = index;
    ++index;
  }
  ASSERT_GE(crotchet, 0);
  struct Case {
    const char* name;
    int command;
    int templateId;
    // Only fills in the controls. The loop presses Cancel or OK after it, so both runs make
    // exactly the same entries.
    std::function<void(FakeDialogPeer&)> edit;
    std::string undoName;
  };
  // Compress takes its expected undo name from string resource 383, while the other rows spell
  // theirs out. The lambda for quantise captures the index found above, which is why the table is
  // built after the search.
  const Case cases[] = {
      {"shift", cmd::kShift, 4050, [](FakeDialogPeer& p) { p.Type(3350, "1"); }, "Shift"},
      {"quantise", cmd::kQuantise, 4045,
       [crotchet](FakeDialogPeer& p) {
         p.Click(3421);
         // Writes the chosen index straight into the fake combo instead of going through a typed
         // text.
         p.Control(3420).combo.selected = crotchet;
       },
       "Quantise"},
      {"compress", cmd::kCompress, 4021, [](FakeDialogPeer& p) { p.Type(3380, "200"); },
       ResourceInterface().GetString(383)},
      {"insert bars", cmd::kInsertBars, 4029,
       [](FakeDialogPeer& p) {
         p.Type(3360, "1");
         p.Click(3363);
       },
       "Insert Region"},
      {"delete bars", cmd::kDeleteBars, 4023,
       [](FakeDialogPeer& p) {
         p.Type(3370, "1");
         p.Click(3373);
       },
       "Delete Region"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row begins with the whole song selected, whatever the row before did to the selection.
    env.song->SelectAll();
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::uint64_t steps = UndoCount();
    // The entries are made before Cancel is pressed, so a dialog that wrote to the song while the
    // user was still typing would show up in the dump or in the undo count.
    Run(c.command, c.templateId, [&c](FakeDialogPeer& p) {
      c.edit(p);
      p.PressCancel();
    });
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoCount(), steps);

    Run(c.command, c.templateId, [&c](FakeDialogPeer& p) {
      c.edit(p);
      p.PressOk();
    });
    const std::vector<std::string> edited = DumpSong(*env.song);
    // Guards the checks below: if the edit did nothing, undo and redo would compare equal without
    // having been tested.
    EXPECT_NE(edited, before) << "the edit changed nothing";
    EXPECT_EQ(UndoName(), c.undoName);
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(DumpSong(*env.song), before);
    frame->OnCommand(cmd::kRedo);
    EXPECT_EQ(DumpSong(*env.song), edited);
    // Leaves the song as the row found it, so that the next command starts from the same two notes
    // and not from this row's result.
    frame->OnCommand(cmd::kUndo);
  }
  // Two dialogs for each of the five rows, ten in all: one cancelled and one confirmed, with none
  // opened by undo or redo.
  EXPECT_EQ(dialogs.opened.size(), 2 * std::size(cases));
}

TEST_F(FrameEditCommandsTest, WhilePlayingTheTimeEditsAndTheAutoLayoutOpenNoDialog) {
  context.playerStatus = PlayerStatus::Playing;
  // With everything selected, an empty selection cannot be the reason why no dialog appears. Only
  // the player's status is left to explain it.
  env.song->SelectAll();
  for (const int command : {cmd::kShift, cmd::kQuantise, cmd::kCompress, cmd::kReplicate, cmd::kAutoLayout,
                            cmd::kAutoLayoutWholeScore}) {
    frame->OnCommand(command);
  }
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(FrameEditCommandsTest, AutoLayoutOnNothingSelectedIsRefusedAndCancelRunsNothing) {
  ScriptedMessageBox box{kAnswerOk};
  bool ran = false;
  // Stands in for the layout and only notes that it was called, so the test can tell a refused or
  // cancelled command from a run that happened to change nothing.
  frame->SetAutoLayoutExecutor([&ran](IAutoLayout&) {
    ran = true;
    return AutoLayoutStats{};
  });
  const std::uint64_t steps = UndoCount();
  Run(cmd::kAutoLayout, 4012, [](FakeDialogPeer& p) { p.PressOk(); });
  // An assertion that ends the test, because the next check reads the first call.
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text,
            "Auto Layout works on the selection, and nothing is selected. Select what to lay out, or use Auto Layout "
            "Whole Score.");
  // Cancelled, the whole-score run does not even select.
  Run(cmd::kAutoLayoutWholeScore, 4012, [](FakeDialogPeer& p) { p.PressCancel(); });
  EXPECT_FALSE(Selected());
  EXPECT_FALSE(ran);
  EXPECT_EQ(UndoCount(), steps);
}

// Two threads meet here. The worker sits in the executor and waits, while the user-interface
// thread pumps messages and uses the pump hook to try each way to the song. The hook stores what
// it saw, and the checks follow once the command has returned.
TEST_F(FrameEditCommandsTest, WhileTheRunIsInFlightNothingElseReachesTheSongAndAfterItAllIsOpenAgain) {
  struct During {
    bool menusGreyed = false;
    bool gateUp = false;
    bool running = false;
    std::string refusal;
    int commandsRun = 0;
  } during;
  int commandsRun = 0;
  // A probe command that just counts. Sent during the run it must be swallowed, leaving 0; sent
  // again afterwards it must work, giving 1.
  frame->GetCommandRegistry().Register(4242, [&commandsRun] { ++commandsRun; });
  // The only signal between the two threads, and therefore atomic: the pump hook sets it and the
  // worker polls it.
  std::atomic<bool> pumped{false};
  factory.PeerOf(*frame)->onPump = [&](IWindow*) {
    // Probes once. Later pumps of the same run return at once, so they cannot overwrite the
    // recorded values.
    if (pumped.load()) return;
    LastEnabling undo;
    frame->UpdateCommand(undo, cmd::kUndo, 0);
    during.menusGreyed = !undo.enabled;
    during.gateUp = PageWindow::SongRunInFlight();
    during.running = frame->IsAutoLayoutRunning();
    during.refusal = frame->GetTextCommandPoster()->GetRefusal();
    frame->OnCommand(4242);
    // Copies the count while the run is still going, since the probe is sent again at the end of
    // the test and raises commandsRun to 1.
    during.commandsRun = commandsRun;
    // Must come last: it releases the worker, and the run could end before the remaining probes
    // were made.
    pumped.store(true);
  };
  env.song->SelectAll();
  // Counts what a full selection holds and then clears it. The command has to select everything by
  // itself, and the worker compares its selection with this number.
  const std::size_t everything = env.song->GetSelectList()->GetObjects().size();
  env.song->GetSelectList()->DeselectAll();
  std::size_t selectedInRun = 0;
  bool otherThread = false;
  const auto uiThread = std::this_thread::get_id();
  frame->SetAutoLayoutExecutor([&](IAutoLayout&) {
    otherThread = std::this_thread::get_id() != uiThread;
    selectedInRun = env.song->GetSelectList()->GetObjects().size();
    // Limits the wait to ten seconds. If the window never pumped, the test would fail at the
    // assertion on pumped instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pumped.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return AutoLayoutStats{};
  });
  Run(cmd::kAutoLayoutWholeScore, 4012, [](FakeDialogPeer& p) { p.PressOk(); });

  ASSERT_TRUE(pumped.load()) << "the user-interface thread did not pump during the run";
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(selectedInRun, everything);
  EXPECT_TRUE(during.menusGreyed);
  EXPECT_TRUE(during.gateUp);
  EXPECT_TRUE(during.running);
  EXPECT_FALSE(during.refusal.empty());
  EXPECT_EQ(during.commandsRun, 0);
  // The step is there although this executor touched nothing: it belongs to the run, not to the
  // changes made in it.
  EXPECT_EQ(UndoName(), "Auto Layout");

  // Afterwards: open again, and the page is laid out anew.
  EXPECT_FALSE(frame->IsAutoLayoutRunning());
  EXPECT_FALSE(PageWindow::SongRunInFlight());
  EXPECT_TRUE(frame->GetTextCommandPoster()->GetRefusal().empty());
  EXPECT_TRUE(list.GetRelayout());
  LastEnabling undo;
  frame->UpdateCommand(undo, cmd::kUndo, 0);
  EXPECT_TRUE(undo.enabled);
  frame->OnCommand(4242);
  EXPECT_EQ(commandsRun, 1);
}

// No executor is set here, so the command runs the real layout on its worker thread.
TEST_F(FrameEditCommandsTest, TheRealLayoutRunsThroughTheCommandAsOneUndoStepThatUndoAndRedoReplay) {
  // A bar of crotchets a little off the beat, as played in: the run moves
  // them onto the beat and sets their stems.
  const Tick crotchet = env.song->GetCrotchetDuration();
  for (Tick beat = 0; beat < 8; ++beat) {
    // With a crotchet of 960 the notes start at 1927, 2880, 3847, 4800 and so on up to 8640. The
    // even beats are 7 ticks late, the odd ones exact, and each note is 955 long.
    AddNote(2 * crotchet + beat * crotchet + (beat % 2 == 0 ? 7 : 0), static_cast<NotePitch>(36 + beat), crotchet - 5);
  }
  // No step is opened by hand after the eight notes. Undo must still return to this dump, so the
  // command has to begin a step of its own.
  const std::vector<std::string> before = DumpSong(*env.song);
  Run(cmd::kAutoLayoutWholeScore, 4012, [](FakeDialogPeer& p) { p.PressOk(); });
  const std::vector<std::string> laidOut = DumpSong(*env.song);
  EXPECT_NE(laidOut, before) << "the run changed nothing";
  EXPECT_EQ(UndoName(), "Auto Layout");
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), laidOut);
}

// The worker holds back until the pump hook has cancelled, and only then starts the real layout.
// The stop request is thus in place before the first check, and the outcome does not depend on how
// fast either thread is.
TEST_F(FrameEditCommandsTest, CancelOnTheProgressWindowStopsTheRunAtItsNextCheck) {
  LogCapture log;
  std::atomic<bool> cancelled{false};
  factory.PeerOf(*frame)->onPump = [&cancelled](IWindow* target) {
    // The hook is called for whatever window is being pumped. The cast picks out the progress
    // window, and other targets are passed over.
    auto* progress = dynamic_cast<dlg::ProcessDlg*>(target);
    if (progress == nullptr || cancelled.load()) return;
    // The user presses and releases the window's Cancel button.
    progress->MouseDown({250, 90}, MouseModifier::None);
    progress->MouseUp({250, 90}, MouseModifier::None);
    // Takes the window's own word that it is cancelling, so a click that missed the button leaves
    // the flag down and is tried again at the next pump.
    cancelled.store(progress->IsCancelling());
  };
  AutoLayoutStats result;
  frame->SetAutoLayoutExecutor([&](IAutoLayout& run) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cancelled.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Keeps the statistics for the check on stopped as well as returning them to the command.
    result = run.Execute();
    return result;
  });
  env.song->SelectAll();
  Run(cmd::kAutoLayout, 4012, [](FakeDialogPeer& p) { p.PressOk(); });

  ASSERT_TRUE(cancelled.load());
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(log.Contains(spdlog::level::info, "; stopped on request"));
  EXPECT_FALSE(frame->IsAutoLayoutRunning());
  EXPECT_EQ(UndoName(), "Auto Layout");
}

TEST_F(FrameEditCommandsTest, ARunThatThrowsIsReportedAndItsUndoStepGivesTheSongBack) {
  ScriptedMessageBox box{kAnswerOk};
  env.song->SelectAll();
  const std::vector<std::string> before = DumpSong(*env.song);
  // The return type has to be written out: the body never returns, so it would otherwise be
  // deduced as void and not fit the executor. Both notes are changed before the throw, to leave
  // the song half edited.
  frame->SetAutoLayoutExecutor([this](IAutoLayout&) -> AutoLayoutStats {
    a->SetPitch(50);
    b->SetTick(1920);
    throw std::runtime_error("boom");
  });
  Run(cmd::kAutoLayout, 4012, [](FakeDialogPeer& p) { p.PressOk(); });

  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "Auto Layout failed: boom");
  EXPECT_FALSE(frame->IsAutoLayoutRunning());
  EXPECT_FALSE(PageWindow::SongRunInFlight());
  const std::vector<std::string> failed = DumpSong(*env.song);
  // The half-made changes stay in the song after the failure. Taking them back is left to the undo
  // step, which must therefore exist even for a failed run.
  ASSERT_NE(failed, before);
  EXPECT_EQ(UndoName(), "Auto Layout");
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), failed);
}

// The user types a length and a count into the Replicate dialog and
// confirms.
FakeDialogs::Script ReplicateBy(const std::string& bars, const std::string& beats, const std::string& count) {
  // Copies the three strings into the script, which runs long after the arguments of this call are
  // gone.
  return [=](FakeDialogPeer& p) {
    p.Type(3340, bars);
    p.Type(3341, beats);
    p.Type(3342, count);
    p.PressOk();
  };
}

class ReplicateTest : public FrameEditCommandsTest {
 protected:
  // The ticks of the notes of pitch `pitch` on the track, in song order.
  std::vector<Tick> TicksOf(NotePitch pitch, const Track* on = nullptr) const {
    std::vector<Tick> ticks;
    for (const auto& [key, object] : env.song->GetNoteList()) {
      const auto note = std::dynamic_pointer_cast<Note>(object);
      if (note && note->GetPitch() == pitch && (on == nullptr || note->GetTrack().get() == on)) {
        ticks.push_back(note->GetTick());
      }
    }
    return ticks;
  }
  void Select(const std::shared_ptr<Note>& note) { env.song->GetSelectList()->AddObject(note); }
};

struct ReplicaCase {
  const char* name;
  std::vector<std::pair<Tick, int>> meters;  // tick, numerator (over 4)
  std::string bars, beats, count;
  // Each copy starts one length after the one before, measured where it falls. In
  // ThreeFourThenFourFour the bars from 0 and 2880 are 2880 long and the one from 5760 is 3840, so
  // 100 leads to 2980, 5860 and then 9700. A bar and a beat in 4/4 is 4800, hence 100, 4900, 9700.
  std::vector<Tick> ticks;  // of the original and its copies
};

class ReplicaTicksTest : public ReplicateTest, public ::testing::WithParamInterface<ReplicaCase> {};

TEST_P(ReplicaTicksTest, CopiesFollowTheSelectionAtTheLengthMeasuredInTheSongsBarsAsOneUndoStep) {
  const ReplicaCase& c = GetParam();
  for (const auto& [tick, numerator] : c.meters) AddTimeSig(tick, numerator, 4);
  // Pitch 50 is used by neither of the fixture's notes, so TicksOf(50) finds just this note and
  // its copies.
  Select(AddNote(100, 50, 480));
  const std::vector<std::string> before = DumpSong(*env.song);

  Run(cmd::kReplicate, 4046, ReplicateBy(c.bars, c.beats, c.count));
  EXPECT_EQ(TicksOf(50), c.ticks);
  EXPECT_EQ(TicksOf(41), std::vector<Tick>{100}) << "only the selection is copied";
  EXPECT_EQ(UndoName(), "Replicate");
  const std::vector<std::string> edited = DumpSong(*env.song);
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), edited);
}

// 4/4: a bar is 3840 ticks; 3/4: 2880; a beat 960.
INSTANTIATE_TEST_SUITE_P(
    Meters, ReplicaTicksTest,
    ::testing::Values(ReplicaCase{"FourFourBar", {{0, 4}}, "1", "0", "3", {100, 3940, 7780, 11620}},
                      ReplicaCase{"FourFourBarAndBeat", {{0, 4}}, "1", "1", "2", {100, 4900, 9700}},
                      ReplicaCase{"ThreeFourBar", {{0, 3}}, "1", "0", "3", {100, 2980, 5860, 8740}},
                      ReplicaCase{"ThreeFourTwoBeats", {{0, 3}}, "0", "2", "2", {100, 2020, 3940}},
                      ReplicaCase{"ThreeFourThenFourFour", {{0, 3}, {5760, 4}}, "1", "0", "3",
                                  {100, 2980, 5860, 9700}}),
    [](const ::testing::TestParamInfo<ReplicaCase>& info) { return std::string(info.param.name); });

TEST_F(ReplicateTest, CommandsThatCannotCopyExplainWhyAndLeaveNoUndoStep) {
  struct Case {
    const char* name;
    bool select;
    bool lockAll;
    std::string bars, beats, count;
    std::string message;
    // False when the refusal comes before the dialog, as with an empty selection. The other rows
    // are refused after OK, by what was typed or by the locked track.
    bool dialogShown;
  };
  const Case cases[] = {
      {"nothing selected", false, false, "1", "0", "2",
       "Replicate works on the selection, and nothing is selected. Select what to replicate first.", false},
      {"count 0", true, false, "1", "0", "0", "Replicate made no copies: the count is 0.", true},
      {"no length", true, false, "0", "0", "2",
       "Replicate made no copies: a copy needs a length of at least one bar or one beat.", true},
      {"too many", true, false, "1", "0", "1001", "Replicate makes at most 1000 copies at a time.", true},
      {"every track locked", true, true, "1", "0", "2", "Replicate made no copies: every track is locked.", true},
      {"beyond the end", true, false, "999999999", "0", "1",
       "Replicate made no copies: the first copy would lie beyond the last tick a song can hold.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox box{kAnswerOk};
    env.song->GetSelectList()->DeselectAll();
    if (c.select) Select(a);
    // Set for every row, which also unlocks the track again after the locked one.
    track->SetEditable(!c.lockAll);
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::uint64_t steps = UndoCount();
    const std::size_t shown = dialogs.opened.size();
    // Queued only where a dialog is due, so no script is left over for a later row.
    if (c.dialogShown) dialogs.Then(4046, ReplicateBy(c.bars, c.beats, c.count));
    frame->OnCommand(cmd::kReplicate);
    EXPECT_EQ(dialogs.opened.size(), shown + (c.dialogShown ? 1 : 0));
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].text, c.message);
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoCount(), steps);
  }
}

TEST_F(ReplicateTest, CopiesOfALockedTracksNotesGoToAnEditableTrackAndTheLockedOneStaysAsItWas) {
  const std::shared_ptr<Track> other = env.AddTrack("Strings");
  track->SetEditable(false);
  Select(a);
  const std::vector<Tick> lockedBefore = TicksOf(41, track.get());
  Run(cmd::kReplicate, 4046, ReplicateBy("1", "0", "2"));
  EXPECT_EQ(TicksOf(41, track.get()), lockedBefore);
  // One bar is 3840, so the note at 100 is copied to 3940 and 7780. The extra parentheses keep the
  // comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(TicksOf(41, other.get()), (std::vector<Tick>{3940, 7780}));
}

// Four runs: cancelled at the start values, confirmed with 2, 1 and 3, cancelled after typing 7,
// and a last one that only looks. The last must show 2 1 3, not 7 1 3.
TEST_F(ReplicateTest, TheDialogOffersTheValuesConfirmedLastAndACancelForgetsWhatWasTyped) {
  Select(a);
  Run(cmd::kReplicate, 4046, [](FakeDialogPeer& p) { p.PressCancel(); });
  Run(cmd::kReplicate, 4046, ReplicateBy("2", "1", "3"));
  Run(cmd::kReplicate, 4046, [](FakeDialogPeer& p) {
    p.Type(3340, "7");
    p.PressCancel();
  });
  Run(cmd::kReplicate, 4046, [](FakeDialogPeer& p) { p.PressCancel(); });
  ASSERT_EQ(dialogs.runs.size(), 4u);
  const auto shown = [this](std::size_t run) {
    auto& controls = dialogs.runs[run].controls;
    return controls[3340].text + " " + controls[3341].text + " " + controls[3342].text;
  };
  EXPECT_EQ(shown(0), "1 0 1");
  EXPECT_EQ(shown(3), "2 1 3");
}

TEST_F(FrameEditCommandsTest, TheAutoLayoutOptionsChosenWithOkAreKeptAndCancelLeavesTheKeptOnes) {
  frame->SetAutoLayoutExecutor([](IAutoLayout&) { return AutoLayoutStats{}; });
  env.song->SelectAll();
  const auto untick = [](FakeDialogPeer& p) { p.SetChecked(dlg::AutoLayoutDlg::kAutoFlip, false); };
  Run(cmd::kAutoLayout, 4012, [&untick](FakeDialogPeer& p) {
    untick(p);
    p.PressCancel();
  });
  // Reads true both when the option was never stored and when it was stored as true; either way
  // the cancelled untick was not kept. After OK the same call can only give false if false was
  // stored.
  EXPECT_TRUE(context.config->GetBool("Dialogs.AutoLayout.AutoFlip", true));
  Run(cmd::kAutoLayout, 4012, [&untick](FakeDialogPeer& p) {
    untick(p);
    p.PressOk();
  });
  EXPECT_FALSE(context.config->GetBool("Dialogs.AutoLayout.AutoFlip", true));
  // The next run's dialog starts from what was kept.
  Run(cmd::kAutoLayout, 4012, [](FakeDialogPeer& p) { p.PressCancel(); });
  EXPECT_EQ(dialogs.runs.back().controls.at(dlg::AutoLayoutDlg::kAutoFlip).check, 0);
}

}  // namespace
}  // namespace qv::test
