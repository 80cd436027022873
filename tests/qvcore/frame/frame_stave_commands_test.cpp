// The frame window's stave and track commands on a real song: adding a
// stave by clef and deleting the current stave, and editing, merging and
// deleting tracks through their dialogs, each as one undo step whose undo
// gives back the song exactly; what the dialogs refuse changes nothing.

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "file/native/native_stream.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/dlg/edittrackdlg.h"
#include "qvcore/editors/stave_editor.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/palettes/staveoperations.h"
#include "qvcore/tools/track_refusal.h"
#include "tests/qvcleancore/song/every_kind_song.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/same_bytes.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

using E = dlg::EditTrackDlg;

// Every test starts with one stave and two tracks: the base fixture's own track, which the merge
// dialog lists as Piano, and strings. The first holds one note and strings holds two, all on the
// same stave, and the counts expected below, such as three notes after a merge, come from this.
class FrameStaveCommandsTest : public DisplayListPageFixture {
 protected:
  FrameStaveCommandsTest() {
    using K = FakeControlKind;
    const FakeControl ok{1, K::PushButton, true};
    const FakeControl cancel{2, K::PushButton};
    // The frame opens its dialogs by template id, so the controls have to be defined here before a
    // command can show one. A test then queues what the user does with dialogs.Then, ahead of the
    // call that opens the dialog.
    dialogs.Define(E::kTemplateId,
                   {{3530, K::Edit, true}, {3531, K::ComboBox}, {3532, K::AutoCheckBox}, {3533, K::AutoCheckBox},
                    {3534, K::AutoCheckBox}, {3535, K::AutoCheckBox}, {3536, K::Edit}, {3537, K::Edit},
                    {3538, K::Edit}, {3539, K::Edit}, {3540, K::Label}, ok, cancel, {3542, K::ThreeState},
                    {3545, K::Label}, {3547, K::Label}, {3548, K::Label}, {3546, K::Label}});
    dialogs.Define(dlg::ChooseTrackDlg::kTemplateId, {{3230, K::ComboBox, true}, ok, cancel});
    // The index in this list is the stored patch number: patch 2 is Strings and patch 3 is Flute.
    // A patch of 4 or more has no instrument name here, which the Edit Track test relies on.
    context.patchList = {"Piano", "Organ", "Strings", "Flute"};
    // With both flags set the dialog shows and takes numbers one higher than the stored ones:
    // patch 2 reads as 3, and a typed channel 16 is stored as 15. The ranges in the refusal
    // messages are counted the same way.
    context.controlFlags->oneBasedPatches = true;
    context.controlFlags->oneBasedChannels = true;
    // The tests compare undo names and refusals with these texts, so the loader is replaced for
    // the life of the fixture. "Merge Track", which the merge test expects, is not among them. The
    // {} in string 343 is filled with the title the user typed.
    previousStrings = SetResourceStringLoader([](int id) -> std::string {
      switch (id) {
        case 25: return "Add Track";
        case 303: return "Add Stave";
        case 304: return "Delete Stave";
        case 306: return "Delete Track";
        case 314: return "Edit Track";
        case 343: return "track {} already exists";
        case 453: return "Quillotone Solivane 5";
        default: return {};
      }
    });
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    // Drops whatever creating the window has queued, so that a test sees just what its own
    // commands cause.
    factory.queue.clear();
    strings = env.AddTrack("Strings");
    AddNote(0);
    AddNoteOn(strings, 480);
    AddNoteOn(strings, 960);
    // Keeps the building of the song apart from what a test does next. Without it, undoing a
    // command could take the notes away as well, and the dumps would not match.
    env.song->StartNewOperation("Notes", 1);
  }
  // The loader is shared beyond this fixture, so the former one has to be put back for the tests
  // that run afterwards.
  ~FrameStaveCommandsTest() override { SetResourceStringLoader(previousStrings); }

  // Files a note on a track of the caller's choice, always on the fixture's stave. The note exists
  // for the song only once AddToList has filed it.
  void AddNoteOn(const std::shared_ptr<Track>& on, Tick tick) {
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, on, stave, tick, 40, 480, 100,
                             Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
  }
  // Counts the notes of one track. CountObjectsOfType without a track, as the deletion test uses
  // it, counts those of the whole song.
  std::size_t NotesOn(const std::shared_ptr<Track>& on) {
    return env.song->CountObjectsOfType(ObjectType::Note, std::static_pointer_cast<ITrack>(on));
  }
  // Names the step that the next Undo would take back, so it has to be read after the command and
  // before any Undo.
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }

  FakeDialogs dialogs{factory};
  QVFrameWindow* frame = nullptr;  // owned by its peer
  ResourceStringLoader previousStrings;
  std::shared_ptr<Track> strings;
};

TEST_F(FrameStaveCommandsTest, TheAddStaveCommandsAndDeleteCurrentStaveAreEachOneUndoStep) {
  const std::vector<std::string> before = DumpSong(*env.song);
  // The offset picks the add stave command that follows the treble one, so this also covers a clef
  // command other than the first.
  frame->OnCommand(cmd::kAddStaveTreble + 1);
  ASSERT_EQ(env.song->GetStaves().size(), 2u);
  const auto added = env.song->GetStaves().back();
  EXPECT_EQ(UndoName(), "Add Stave");
  // The state between the two commands. The first Undo must come back to exactly this, with the
  // new stave still there, and the second to the song before both.
  const std::vector<std::string> withStave = DumpSong(*env.song);

  // The command takes no stave as an argument: it deletes the one the marker stands on, so the
  // marker is moved to the new stave first.
  state.SetMarker(ScorePos(0, ruler, added, 30));
  frame->OnCommand(cmd::kDeleteCurrentStave);
  EXPECT_EQ(env.song->GetStaves().size(), 1u);
  EXPECT_EQ(UndoName(), "Delete Stave");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), withStave);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameStaveCommandsTest, DeleteCurrentStaveTakesTheClickedStaveElseTheOneUnderThePointerElseSaysWhy) {
  frame->OnCommand(cmd::kAddStaveTreble);
  const std::shared_ptr<Stave> added = env.song->GetStaves().back();
  const std::shared_ptr<Stave> none;
  // A null marker stands for no click on a stave and a null pointer for the mouse being over none.
  // In the third case both are set to different staves, and the marker's stave must be the one to
  // go.
  const struct {
    const char* name;
    std::shared_ptr<Stave> marker;
    std::shared_ptr<Stave> pointer;
    std::shared_ptr<Stave> deleted;
  } cases[] = {
      {"clicked", added, none, added},
      {"under the pointer", none, added, added},
      {"the click wins", stave, added, stave},
      {"neither", none, none, none},
  };
  // The cases share one song with two staves. The undo at the end of a round gives back the
  // deleted stave, so the next case again starts from two and may name the same stave pointers.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::size_t undoSteps = env.undoManager.GetUndo()->GetUndoCount();
    state.SetMarker(ScorePos(0, ruler, c.marker, 30));
    state.SetCursor(ScorePos(0, ruler, c.pointer, 30));
    // Has to exist before the command runs, since it answers the message box and records its text.
    // It is made anew in each round, so the calls counted below belong to this case alone.
    ScriptedMessageBox box{kAnswerOk};
    frame->OnCommand(cmd::kDeleteCurrentStave);
    if (c.deleted == nullptr) {
      EXPECT_EQ(DumpSong(*env.song), before);
      EXPECT_EQ(env.undoManager.GetUndo()->GetUndoCount(), undoSteps) << "no empty undo step";
      ASSERT_EQ(box.Calls().size(), 1u);
      EXPECT_EQ(box.Calls()[0].text,
                "No stave is current: click the stave to delete, then choose Delete Current Stave again.");
      continue;
    }
    EXPECT_TRUE(box.Calls().empty());
    const auto& staves = env.song->GetStaves();
    // The size alone would also be right if the wrong one of the two staves had gone, so the
    // deleted stave is looked for by its pointer.
    EXPECT_EQ(std::find(staves.begin(), staves.end(), c.deleted), staves.end());
    EXPECT_EQ(staves.size(), 1u);
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), before);
  }
}

// Tempo, repeat and double bar marks stand on a stave only to be drawn
// there: deleting their stave keeps them, on the first remaining shown
// stave, else the first remaining one, else on no stave. A custom space
// spaces only its own stave and goes with it. Each deletion undoes whole.
TEST_F(FrameStaveCommandsTest, DeletingAStaveKeepsItsSongWideMarksOnAStaveThatStays) {
  // The order in the song is now stave, Hidden, Lower. Hidden stands between the other two so that
  // a search for the next shown stave has something to skip.
  const std::shared_ptr<Stave> hidden = AddStave("Hidden");
  hidden->SetHidden(true);
  const std::shared_ptr<Stave> lower = AddStave("Lower");
  // Sets the stave before filing the mark, so that the mark is already on it when the song takes
  // it into its list.
  const auto place = [this](const std::shared_ptr<MusicObjectBase>& mark, const std::shared_ptr<Stave>& on) {
    mark->SetStave(on);
    env.song->AddToList(mark);
  };
  place(std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 1920, 90), stave);
  place(std::make_shared<Tempo>(&context, env.song, &env.notifier, &env.undoManager, 960, 60), lower);
  place(std::make_shared<DoubleBar>(&context, env.song, &env.notifier, &env.undoManager, 7680), lower);
  place(std::make_shared<RepeatStart>(&context, env.song, &env.notifier, &env.undoManager, 3840), lower);
  // The custom space gets its stave through its constructor, since it belongs to that stave and is
  // not merely drawn there.
  env.song->AddToList(std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, lower, 3840,
                                                    0, false, 0, ObjectType::CustomSpace));
  env.song->StartNewOperation("Marks", 1);
  // Each global as "type tick stave".
  const auto globals = [this] {
    std::vector<std::string> found;
    for (const auto& [key, entry] : env.song->GetGlobalsList()) {
      const auto* mark = dynamic_cast<const MusicObjectBase*>(entry.get());
      const std::shared_ptr<IStave> on = mark->GetStave();
      found.push_back(mark->GetTypeName() + " " + std::to_string(mark->GetTick()) + " " +
                      (on != nullptr ? on->GetStaveName() : "-"));
    }
    // Sorted as text, so the order of the song's own list does not matter. This is why the
    // expected lines have "Tempo 1920" before "Tempo 960".
    std::sort(found.begin(), found.end());
    return found;
  };
  using Lines = std::vector<std::string>;
  // The deletions build on each other. Deleting stave moves its tempo at 1920 past Hidden to
  // Lower; deleting Lower moves the four marks to Hidden and drops the custom space, so five lines
  // become four; deleting Hidden leaves the four marks with no stave, shown as "-".
  const struct {
    const char* name;
    std::shared_ptr<Stave> deleted;
    Lines expected;
  } steps[] = {
      {"the first stave: its tempo passes the hidden stave",
       stave,
       {"CustomSpace 3840 Lower", "DoubleBar 7680 Lower", "RepeatStart 3840 Lower", "Tempo 1920 Lower",
        "Tempo 960 Lower"}},
      {"the last shown stave: the hidden one takes the marks, the custom space goes",
       lower,
       {"DoubleBar 7680 Hidden", "RepeatStart 3840 Hidden", "Tempo 1920 Hidden", "Tempo 960 Hidden"}},
      {"the only stave: the marks stay on none",
       hidden,
       {"DoubleBar 7680 -", "RepeatStart 3840 -", "Tempo 1920 -", "Tempo 960 -"}},
  };
  // dumps[0] is the song before any deletion and dumps[i] the song after i of them, which makes
  // four entries in the end.
  std::vector<Lines> dumps{DumpSong(*env.song)};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    state.SetMarker(ScorePos(0, ruler, step.deleted, 30));
    frame->OnCommand(cmd::kDeleteCurrentStave);
    const auto& staves = env.song->GetStaves();
    EXPECT_EQ(std::find(staves.begin(), staves.end(), step.deleted), staves.end());
    EXPECT_EQ(UndoName(), "Delete Stave");
    EXPECT_EQ(globals(), step.expected);
    dumps.push_back(DumpSong(*env.song));
  }
  EXPECT_TRUE(env.song->GetStaves().empty());
  // Nothing was undone between the deletions, so the undos run backwards: taking back deletion 3
  // must give dumps[2], and so on down to dumps[0]. Stopping at i > 0 keeps i - 1 from wrapping
  // below zero.
  for (std::size_t i = dumps.size() - 1; i > 0; --i) {
    env.song->Undo();
    EXPECT_EQ(DumpSong(*env.song), dumps[i - 1]) << "undoing deletion " << i;
  }
  // Redoing from the start must pass through the same states again, which shows that an undo also
  // leaves its step fit to be redone.
  for (std::size_t i = 1; i < dumps.size(); ++i) {
    env.song->Redo();
    EXPECT_EQ(DumpSong(*env.song), dumps[i]) << "redoing deletion " << i;
  }
}

TEST_F(FrameStaveCommandsTest, AddTrackGivesTheNewTrackAFreeNameAsOneUndoStep) {
  const std::vector<std::string> before = DumpSong(*env.song);
  frame->OnCommand(cmd::kAddTrack);
  frame->OnCommand(cmd::kAddTrack);
  // The fixture's two tracks come first, so the new ones are at places 2 and 3. Their numbers
  // count up from 0 and do not follow the place in the list.
  ASSERT_EQ(env.song->GetTracks().size(), 4u);
  EXPECT_EQ(env.song->GetTracks()[2]->GetTrackName(), "Untitled Track 0");
  EXPECT_EQ(env.song->GetTracks()[3]->GetTrackName(), "Untitled Track 1");
  EXPECT_EQ(UndoName(), "Add Track");
  env.song->Undo();
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);

  // A name another track has in other letters is no free name: every lookup
  // by name would find that track.
  strings->SetTrackName("untitled track 0");
  frame->OnCommand(cmd::kAddTrack);
  ASSERT_EQ(env.song->GetTracks().size(), 3u);
  EXPECT_EQ(env.song->GetTracks()[2]->GetTrackName(), "Untitled Track 1");
}

TEST_F(FrameStaveCommandsTest, EditTrackShowsTheTrackAndWritesEveryFieldAsOneUndoStep) {
  strings->SetPatch(2);
  strings->SetChannel(3);
  // Taken after the patch and channel were set, so the undo of the dialog's edit must stop at
  // patch 2 and channel 3 and not go back further.
  const std::vector<std::string> before = DumpSong(*env.song);
  // The steps run while EditTrack has the dialog open. The checks before the first input see what
  // the dialog loaded from the track; those after it see how the patch box and the instrument list
  // follow each other.
  dialogs.Then(E::kTemplateId, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(E::kTitle).text, "Strings");
    EXPECT_EQ(p.Control(E::kPatch).text, "3") << "patches counted from 1";
    EXPECT_EQ(p.Control(E::kChannel).text, "4") << "channels counted from 1";
    // The list counts from 0 while the patch box counts from 1: stored patch 2 is item 2, Strings,
    // and is shown as 3.
    EXPECT_EQ(p.Control(E::kInstrument).combo.selected, 2);
    EXPECT_EQ(p.Control(E::kNotes).text, "2");
    EXPECT_EQ(p.Control(E::kSelectNotes).check, 2);
    p.ChooseItem(E::kInstrument, 3);
    EXPECT_EQ(p.Control(E::kPatch).text, "4") << "the instrument writes its patch";
    p.Type(E::kPatch, "1");
    // Typing alone does not move the instrument list; it follows when the box loses the focus,
    // which the fake dialog has to be told. Patch 1 is then item 0, Piano.
    p.dialog.OnEditKillFocus(E::kPatch);
    EXPECT_EQ(p.Control(E::kInstrument).combo.selected, 0) << "the patch selects its instrument";
    p.Type(E::kPatch, "129");
    p.dialog.OnEditKillFocus(E::kPatch);
    EXPECT_EQ(p.focused, E::kPatch) << "no instrument has that patch";
    // The box is not left after this, so OK has to read the typed 2 itself and store it as patch
    // 1. It also replaces the 129, which could not be stored.
    p.Type(E::kPatch, "2");
    p.Type(E::kTitle, "Violins");
    p.Type(E::kChannel, "16");
    p.Type(E::kVelocity, "90");
    p.Type(E::kPitchOffset, "-12");
    p.Click(E::kPrintable);
    p.Click(E::kSelectNotes);  // indeterminate to checked
    p.PressOk();
  });
  frame->EditTrack(strings);
  EXPECT_EQ(strings->GetTrackName(), "Violins");
  EXPECT_EQ(strings->GetPatch(), 1);
  EXPECT_EQ(strings->GetChannel(), 15);
  EXPECT_EQ(strings->GetVelocity(), 90);
  EXPECT_EQ(strings->GetPitchOffset(), -12);
  EXPECT_FALSE(strings->IsPrintable());
  // Both of the track's notes, and not the one on the other track, which would make three.
  EXPECT_EQ(env.song->GetSelectList()->size(), 2u) << "the track's notes were selected";
  EXPECT_EQ(UndoName(), "Edit Track");
  // Cleared by hand, so that a selection left over from the dialog cannot make the dump below
  // differ from the one taken before.
  env.song->GetSelectList()->DeselectAll();
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

// A patch typed into its box names its instrument whether OK comes with the
// focus still in the box (Enter) or after leaving it.
TEST_F(FrameStaveCommandsTest, EditTrackTakesTheInstrumentOfATypedPatchConfirmedWithEnter) {
  for (const bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "Tab then OK" : "Enter");
    // Both rounds start from patch 2 with its instrument. Without this reset the second would
    // start from the Flute the first one stored and could pass without doing anything.
    strings->SetPatch(2);
    strings->SetInstrumentName("Strings");
    dialogs.Then(E::kTemplateId, [leave](FakeDialogPeer& p) {
      p.Type(E::kPatch, "4");
      if (leave) p.dialog.OnEditKillFocus(E::kPatch);
      p.PressOk();
    });
    frame->EditTrack(strings);
    EXPECT_EQ(strings->GetPatch(), 3);
    // The typed 4 is stored patch 3, and the entry at index 3 of the patch list is Flute.
    EXPECT_EQ(strings->GetInstrumentName(), "Flute");
  }
}

TEST_F(FrameStaveCommandsTest, EditTrackRefusesWhatItCannotStore) {
  const std::vector<std::string> before = DumpSong(*env.song);
  // Each entry gives a name for the trace, the control, the text typed into it and the message
  // expected. PIANO differs from the other track's title just in its letters' case, and 17 and 300
  // lie above ranges that are counted from 1.
  const RefusedEntry cases[] = {
      {"empty title", E::kTitle, "", "You must enter a title for this track. Tracks cannot be unnamed."},
      {"another track's title in another case", E::kTitle, "PIANO", "track PIANO already exists"},
      {"velocity", E::kVelocity, "200", "value must be in range 0 to 127"},
      {"channel", E::kChannel, "17", "value must be in range 1 to 16"},
      {"patch", E::kPatch, "300", "value must be in range 1 to 128"},
      {"pitch offset", E::kPitchOffset, "40000", "value must be in range -127 to 127"},
  };
  // No undo is needed between the cases: a refused entry must leave the song as it was, so the one
  // dump holds for the whole list.
  for (const RefusedEntry& c : cases) {
    dialogs.Then(E::kTemplateId, [&c](FakeDialogPeer& p) { ExpectRefusedOnOk(p, c); });
    frame->EditTrack(strings);
    EXPECT_EQ(DumpSong(*env.song), before) << c.name;
  }
  // The check for a title already taken has to leave out the track being edited, or a user could
  // not change the case of its title.
  dialogs.Then(E::kTemplateId, [](FakeDialogPeer& p) {
    p.Type(E::kTitle, "strings");
    p.PressOk();
    EXPECT_TRUE(p.ended) << "the track's own title in another case is its own";
  });
  frame->EditTrack(strings);
  EXPECT_EQ(strings->GetTrackName(), "strings");
}

TEST_F(FrameStaveCommandsTest, MergingMovesEveryObjectToTheChosenTrackAsOneUndoStep) {
  const std::vector<std::string> before = DumpSong(*env.song);
  dialogs.Then(dlg::ChooseTrackDlg::kTemplateId, [](FakeDialogPeer& p) {
    // The track being merged away is not offered as its own target, which leaves one choice here,
    // and that one is selected from the start, so OK alone is enough.
    EXPECT_EQ(p.Control(3230).combo.items, std::vector<std::string>{"Piano"});
    EXPECT_EQ(p.Control(3230).combo.selected, 0);
    p.PressOk();
  });
  frame->MergeTrack(strings);
  ASSERT_EQ(env.song->GetTracks().size(), 1u);
  // The track's own note and the two from strings.
  EXPECT_EQ(NotesOn(track), 3u);
  EXPECT_EQ(UndoName(), "Merge Track");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameStaveCommandsTest, DeletingATrackTakesItsObjects) {
  const std::vector<std::string> before = DumpSong(*env.song);
  frame->DeleteTrack(strings);
  ASSERT_EQ(env.song->GetTracks().size(), 1u);
  // What remains is the note on the other track; the two on strings went with it.
  EXPECT_EQ(env.song->CountObjectsOfType(ObjectType::Note), 1u);
  EXPECT_EQ(UndoName(), "Delete Track");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);

  // The last track may go too: the song is left without tracks or notes.
  frame->DeleteTrack(strings);
  frame->DeleteTrack(track);
  EXPECT_TRUE(env.song->GetTracks().empty());
  EXPECT_EQ(env.song->CountObjectsOfType(ObjectType::Note), 0u);
  EXPECT_EQ(bl::TrackListUtils::GetCurrentTrack(*env.song), nullptr);
  // The two deletions are two steps, so two undos are needed to have both tracks and their notes
  // back.
  env.song->Undo();
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

// Merging and deleting both change what a track holds: a locked track is
// refused with the wording every tool and editor uses, and nothing changes.
TEST_F(FrameStaveCommandsTest, MergingOrDeletingALockedTrackIsRefusedWithTheLockedTrackWording) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // The first two cases queue no dialog, as the refusal is expected before a target is asked for.
  // In the last, the unlocked track is merged and strings, the one other track, is the target, so
  // the refusal can come only after the choice.
  const Case cases[] = {
      {"delete a locked track", [this] { frame->DeleteTrack(strings); }},
      {"merge a locked track away", [this] { frame->MergeTrack(strings); }},
      {"merge into a locked track",
       [this] {
         dialogs.Then(dlg::ChooseTrackDlg::kTemplateId, [](FakeDialogPeer& p) { p.PressOk(); });
         frame->MergeTrack(track);
       }},
  };
  strings->SetEditable(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken after the track was locked, so the lock itself does not count as a change.
    const std::vector<std::string> before = DumpSong(*env.song);
    const std::size_t undoSteps = env.undoManager.GetUndo()->GetUndoCount();
    ScriptedMessageBox box{kAnswerOk};
    c.run();
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(env.undoManager.GetUndo()->GetUndoCount(), undoSteps) << "no undo step";
    ASSERT_EQ(box.Calls().size(), 1u);
    // Compared with the shared function to show that the frame uses its wording, and on the next
    // line with the text itself, so that a change to that wording is noticed too.
    EXPECT_EQ(box.Calls()[0].text, TrackRefusalText(strings.get(), HiddenTrack::Allowed));
    EXPECT_EQ(box.Calls()[0].text, "The track \"Strings\" is locked: unlock it to change what it holds.");
  }
}

// A song with one object of every kind on each of two tracks over three
// staves, for the edits of the song's structure: what they leave is checked
// through the native writer and reader, as the next save and reopening
// would see it.
class FrameStructureEditsTest : public FrameStaveCommandsTest {
 protected:
  // The first track's objects are filed over stave and Lower and those of strings over Lower and
  // Third. Lower therefore holds objects of both tracks, while Third has objects of strings, which
  // the locked track test needs. The notes of the base fixture stay in the song as well.
  FrameStructureEditsTest() {
    lower = AddStave("Lower");
    third = AddStave("Third");
    EveryKindSong every(context, env, kCrotchet);
    every.FileTrack(track, stave, lower, 35);
    every.FileTrack(strings, lower, third, 42);
    every.FileGlobals(stave, lower);
    env.song->StartNewOperation("Built", 1);
  }

  // The song's dump as a document keeps it: object ids, which a reader
  // gives anew, the ids by which objects name each other and the staves'
  // places on the screen, which the layout sets, become #; a connector's own
  // stave is left out, as the reader leaves it to its notes.
  static std::vector<std::string> AsStored(std::vector<std::string> lines) {
    // Keeps the field's name and replaces its value up to the semicolon, so " id=12;" becomes "
    // id=#;". A field that is missing altogether still shows up as a difference.
    static const std::regex ids(R"(( (?:id|notes|tieFrom|tieTo|links|screenOffset)=)[^;]*;)");
    // Matches just the lines of ties, slurs and triplets, and takes the stave field out whole,
    // name and value.
    static const std::regex connectorStave(R"(^(extras (?:Tie|Slur|Triplet):.*) stave=[^;]*;)");
    for (std::string& line : lines) {
      line = std::regex_replace(line, ids, "$1#;");
      line = std::regex_replace(line, connectorStave, "$1");
    }
    // Files the lines in one fixed order, so two songs that hold the same objects in different
    // list orders compare as equal.
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The song's dump but for the staves' places on the screen, which every
  // layout of the page sets anew, and with whether each stave is shown.
  std::vector<std::string> Dump() const {
    static const std::regex screenOffset(R"( screenOffset=[^;]*;)");
    // Unlike AsStored this keeps the object ids and the order of the lines, so an undo has to
    // bring back the same objects in the same places and not merely equal ones.
    std::vector<std::string> lines = DumpSong(*env.song);
    for (std::string& line : lines) line = std::regex_replace(line, screenOffset, "");
    for (const auto& each : env.song->GetStaves()) {
      // Gives lines such as "shown Lower no", so that hiding a stave changes the dump and its undo
      // can be checked.
      lines.push_back("shown " + each->GetStaveName() + (each->IsHidden() ? " no" : " yes"));
    }
    return lines;
  }
  // The lines only one of two dumps has, marked - and +.
  static std::string Difference(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // For expected lines a, b and actual lines b, c the text is "- a" and "+ c". It looks at
    // whether a line occurs at all, so dumps that differ in order or in the number of equal lines
    // give an empty text; the tests compare the dumps themselves and use this to explain a
    // failure.
    std::string text;
    for (const std::string& line : expected) {
      if (std::find(actual.begin(), actual.end(), line) == actual.end()) text += "\n- " + line;
    }
    for (const std::string& line : actual) {
      if (std::find(expected.begin(), expected.end(), line) == expected.end()) text += "\n+ " + line;
    }
    return text;
  }
  // The song as the native writer stores it.
  std::vector<std::uint8_t> Saved() {
    QV2FileWriter writer(&context, "");
    auto bytes = writer.SaveBytes(*env.song, 0, native::kCurrentRevision, true, nullptr);
    // A failed save is reported here and gives no bytes, so callers go on with an empty vector
    // instead of reading a result that is not there.
    if (!bytes.has_value()) {
      ADD_FAILURE() << writer.GetLastError();
      return {};
    }
    return std::move(*bytes);
  }
  // The song as the native writer stores it and its reader gives it back.
  std::vector<std::string> Reopened() {
    const std::vector<std::uint8_t> bytes = Saved();
    // Saved has already reported the failure, so no second one is added for the reader.
    if (bytes.empty()) {
      return {};
    }
    QV2FileReader reader(&context, "");
    const auto [song, counts, whole] = reader.LoadBytes(bytes, "song", 0, 0, false, nullptr);
    if (song == nullptr) {
      ADD_FAILURE() << "the saved song does not read back";
      return {};
    }
    return AsStored(DumpSong(*song));
  }
  // Makes the stave current: the marker stands on it.
  void MarkerOn(const std::shared_ptr<Stave>& on) { state.SetMarker(ScorePos(0, ruler, on, 30)); }
  void DeleteCurrentStave(const std::shared_ptr<Stave>& which) {
    MarkerOn(which);
    frame->OnCommand(cmd::kDeleteCurrentStave);
  }
  // Merges the track the dialog offers first into the current one.
  void MergeTheFirstTrack() {
    dialogs.Then(dlg::ChooseTrackDlg::kTemplateId, [](FakeDialogPeer& p) { p.PressOk(); });
    // strings is the track that goes: its objects move to the track chosen in the dialog, which is
    // the fixture's first track, as there is no other.
    frame->MergeTrack(strings);
  }
  void HideThroughTheEditor(const std::shared_ptr<Stave>& which) {
    const dlg::StaveEditor editor{&context, &env.notifier, &factory};
    data::AddStaveArgs args = editor.GetArgs(*which);
    args.visible = false;
    // The order matters: the new operation comes first so that the edit is a step of its own, then
    // the stave's state is recorded, and only then are the changed arguments applied. Recorded
    // after Apply, the undo would hold the hidden stave.
    env.song->StartNewOperation("Edit Stave", 1);
    which->BuildUndoObject();
    editor.Apply(args, *which);
  }

  std::shared_ptr<Stave> lower;
  std::shared_ptr<Stave> third;
};

TEST_F(FrameStructureEditsTest, StructuralEditsLeaveNothingThatTheNextSaveLosesOrMovesAndUndoWhole) {
  const std::vector<std::string> stored = AsStored(DumpSong(*env.song));
  const std::vector<std::string> reopened = Reopened();
  // Shows first that the song survives saving and reading before any edit. If it did not, a
  // difference found later would say nothing about the edit, so the test stops here.
  ASSERT_EQ(reopened, stored) << "the song reads back as it was saved" << Difference(stored, reopened);
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  const Edit edits[] = {
      {"merge a track into another", [this] { MergeTheFirstTrack(); }},
      {"delete a track", [this] { frame->DeleteTrack(strings); }},
      {"delete the first stave", [this] { DeleteCurrentStave(stave); }},
      {"delete a middle stave", [this] { DeleteCurrentStave(lower); }},
      {"hide a stave", [this] { HideThroughTheEditor(lower); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    const std::vector<std::string> before = Dump();
    edit.run();
    const std::vector<std::string> edited = Dump();
    // An edit that did nothing would pass the checks below, so it has to fail here.
    EXPECT_NE(edited, before);
    const std::vector<std::string> saved = AsStored(DumpSong(*env.song));
    const std::vector<std::string> reread = Reopened();
    // An object that still names a deleted track or stave would be lost or moved by the writer and
    // reader, and would then be missing or different in the song read back.
    EXPECT_EQ(reread, saved) << Difference(saved, reread);
    env.song->Undo();
    EXPECT_EQ(Dump(), before) << Difference(before, Dump());
    env.song->Redo();
    EXPECT_EQ(Dump(), edited) << Difference(edited, Dump());
    env.song->Undo();
    // The next edit starts from this song, so a wrong state ends the test instead of spoiling the
    // edits that follow.
    ASSERT_EQ(Dump(), before);
  }
}

// Whatever is undone saves the bytes it saved before, and redone those of
// the edit: the records do not follow the order in which an undo files the
// objects back. Pasting over the song's own objects replaces its clefs, key
// signatures and marks at the same ticks, which undo then files behind their
// equals.
TEST_F(FrameStructureEditsTest, AnUndoneEditSavesTheBytesOfTheSongBeforeItAndItsRedoThoseOfTheEdit) {
  // The context keeps a plain pointer to it, so it has to outlive the copy and paste commands of
  // the whole test.
  PictureClipboard clipboard;
  context.clipboard = &clipboard;
  const auto copyThenPasteAt = [this](const std::function<void()>& select, Tick at) {
    // The selection and the tick are captured by value, because the arguments of the outer
    // function are gone by the time the edit runs.
    return [this, select, at] {
      select();
      frame->OnCommand(cmd::kCopy);
      // The copied objects are still selected; clearing that leaves the marker alone to say where
      // the paste goes.
      env.song->DeselectAll();
      state.SetMarker(ScorePos(at, ruler, stave, 30));
      frame->OnCommand(cmd::kPaste);
    };
  };
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  const Edit edits[] = {
      {"paste everything over itself", copyThenPasteAt([this] { env.song->SelectAll(); }, 0)},
      {"paste the first stave's objects a bar later",
       copyThenPasteAt([this] { env.song->SelectAllOnStave(stave); }, 4 * kCrotchet)},
      {"merge a track into another", [this] { MergeTheFirstTrack(); }},
      {"delete the first stave", [this] { DeleteCurrentStave(stave); }},
      {"delete a middle stave", [this] { DeleteCurrentStave(lower); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    const std::vector<std::uint8_t> before = Saved();
    const std::vector<std::string> beforeDump = Dump();
    const std::size_t undoSteps = env.undoManager.GetUndo()->GetUndoCount();
    edit.run();
    // Without a new step, the Undo below would take back something from the building of the song,
    // so the test stops.
    ASSERT_GT(env.undoManager.GetUndo()->GetUndoCount(), undoSteps);
    const std::vector<std::uint8_t> edited = Saved();
    const std::vector<std::string> editedDump = Dump();
    EXPECT_NE(edited, before);
    env.song->Undo();
    // The bytes show that the written records come out in the same order, and the dump that the
    // song in memory is the same; neither check replaces the other.
    EXPECT_TRUE(SameBytes(Saved(), before));
    EXPECT_EQ(Dump(), beforeDump) << Difference(beforeDump, Dump());
    env.song->Redo();
    EXPECT_TRUE(SameBytes(Saved(), edited));
    EXPECT_EQ(Dump(), editedDump) << Difference(editedDump, Dump());
    env.song->Undo();
    ASSERT_TRUE(SameBytes(Saved(), before));
  }
}

TEST_F(FrameStructureEditsTest, MergingCarriesTheTracksTextsAndDeletingTakesThemInOneStep) {
  const auto textsOn = [this](const std::shared_ptr<Track>& on) {
    std::size_t count = 0;
    for (const auto& text : env.song->GetTextList()) {
      // An entry of the text list that is not a music object has no track, so it gives null here
      // and is not counted.
      const auto* music = dynamic_cast<const IMusicObjectBase*>(text.get());
      count += music != nullptr && music->GetTrack() == on ? 1 : 0;
    }
    return count;
  };
  dialogs.Then(dlg::ChooseTrackDlg::kTemplateId, [](FakeDialogPeer& p) { p.PressOk(); });
  frame->MergeTrack(strings);
  // The song has one text on each of the two tracks, so the merge leaves both on the remaining one
  // and the total stays at two.
  EXPECT_EQ(textsOn(track), 2u);
  EXPECT_EQ(env.song->GetTextList().size(), 2u);
  env.song->Undo();

  const std::size_t undoSteps = env.undoManager.GetUndo()->GetUndoCount();
  frame->DeleteTrack(strings);
  EXPECT_EQ(textsOn(strings), 0u);
  EXPECT_EQ(env.song->GetTextList().size(), 1u);
  EXPECT_EQ(UndoName(), "Delete Track");
  env.song->Undo();
  // A single Undo after the deletion brings the count back to what it was, so removing the track
  // and its texts cannot have been two steps.
  EXPECT_EQ(env.undoManager.GetUndo()->GetUndoCount(), undoSteps) << "one undo step";
  EXPECT_EQ(textsOn(strings), 1u);
}

TEST_F(FrameStructureEditsTest, AStaveHoldingALockedTracksObjectsIsNotDeleted) {
  strings->SetEditable(false);
  const std::vector<std::string> before = DumpSong(*env.song);
  const std::size_t undoSteps = env.undoManager.GetUndo()->GetUndoCount();
  ScriptedMessageBox box{kAnswerOk};
  // Third holds objects of the locked track, and deleting it would take them from that track.
  MarkerOn(third);
  frame->OnCommand(cmd::kDeleteCurrentStave);
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(env.undoManager.GetUndo()->GetUndoCount(), undoSteps) << "no empty undo step";
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, TrackRefusalText(strings.get(), HiddenTrack::Allowed));
  // The refusal belongs to the function that deletes the stave and not just to the menu command,
  // so another caller is held to it as well and learns of it through the false result.
  EXPECT_FALSE(DeleteStaveFromSong({&context, env.song, &env.notifier, &env.undoManager}, env.song, third));
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameStructureEditsTest, BeamingEverythingOnTwoTracksAndThreeStavesRefusesWithOneMessage) {
  // The selection runs over both tracks and all three staves, so many objects give a reason to
  // refuse, yet the user must see one message.
  env.song->SelectAll();
  ScriptedMessageBox box{kAnswerOk};
  frame->OnCommand(32908);
  ASSERT_EQ(box.Calls().size(), 1u);
  // Both the tracks and the staves differ here, so the test leaves open which of them the message
  // names.
  EXPECT_THAT(box.Calls()[0].text, ::testing::StartsWith("All objects must be on the same "));
}

TEST_F(FrameStructureEditsTest, TheCrossFollowsTheMarkerOffAHiddenOrDeletedStave) {
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  const Edit edits[] = {
      {"delete the current stave", [this] { frame->OnCommand(cmd::kDeleteCurrentStave); }},
      {"hide it", [this] { HideThroughTheEditor(lower); }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    // The marker's place on the page comes from the layout, so changes still waiting have to be
    // laid out before the marker is moved.
    window->LayOutPendingChange();
    ASSERT_TRUE(window->MoveMarkerToScoreCoord(ScorePos(960, nullptr, lower, 35)));
    // The cross's place on the lower stave, kept to show that the edit really moves it.
    const geom::Point<int> onLower = state.m_markerDisplay.point;
    edit.run();
    ASSERT_EQ(state.m_marker.GetStave(), stave) << "the marker goes to the first shown stave";
    // A copy, because moving the marker again below writes a new place into the state.
    const MarkerState shown = state.m_markerDisplay;
    EXPECT_TRUE(shown.visible);
    EXPECT_NE(shown.point, onLower);
    // Where the page places the marker's cross afresh.
    ASSERT_TRUE(window->MoveMarkerToScoreCoord(state.m_marker));
    EXPECT_EQ(shown.point, state.m_markerDisplay.point);
    env.song->Undo();
    // The undo brings the stave back, so a new layout is asked for here and carried out by
    // LayOutPendingChange at the start of the next round.
    list.SetRelayout(true);
  }
}

}  // namespace
}  // namespace qv::test
