// The frame window's stave and track commands on a real song: adding a
// stave by clef and deleting the current stave, and editing, merging and
// deleting tracks through their dialogs, each as one undo step whose undo
// gives back the song exactly; what the dialogs refuse changes nothing.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/dlg/edittrackdlg.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/scripted_message_box.h"

namespace qv::test {
namespace {

using E = dlg::EditTrackDlg;

class FrameStaveCommandsTest : public DisplayListPageFixture {
 protected:
  FrameStaveCommandsTest() {
    using K = FakeControlKind;
    const FakeControl ok{1, K::PushButton, true};
    const FakeControl cancel{2, K::PushButton};
    dialogs.Define(E::kTemplateId,
                   {{3530, K::Edit, true}, {3531, K::ComboBox}, {3532, K::AutoCheckBox}, {3533, K::AutoCheckBox},
                    {3534, K::AutoCheckBox}, {3535, K::AutoCheckBox}, {3536, K::Edit}, {3537, K::Edit},
                    {3538, K::Edit}, {3539, K::Edit}, {3540, K::Label}, ok, cancel, {3542, K::ThreeState},
                    {3545, K::Label}, {3547, K::Label}, {3548, K::Label}, {3546, K::Label}});
    dialogs.Define(dlg::ChooseTrackDlg::kTemplateId, {{3230, K::ComboBox, true}, ok, cancel});
    context.patchList = {"Piano", "Organ", "Strings", "Flute"};
    context.controlFlags->oneBasedPatches = true;
    context.controlFlags->oneBasedChannels = true;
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
    factory.queue.clear();
    strings = env.AddTrack("Strings");
    AddNote(0);
    AddNoteOn(strings, 480);
    AddNoteOn(strings, 960);
    env.song->StartNewOperation("Notes", 1);
  }
  ~FrameStaveCommandsTest() override { SetResourceStringLoader(previousStrings); }

  void AddNoteOn(const std::shared_ptr<Track>& on, Tick tick) {
    auto note = Note::Create(&context, env.song, &env.notifier, &env.undoManager, on, stave, tick, 40, 480, 100,
                             Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                             ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
    env.song->AddToList(note);
  }
  std::size_t NotesOn(const std::shared_ptr<Track>& on) {
    return env.song->CountObjectsOfType(ObjectType::Note, std::static_pointer_cast<ITrack>(on));
  }
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }

  FakeDialogs dialogs{factory};
  QVFrameWindow* frame = nullptr;  // owned by its peer
  ResourceStringLoader previousStrings;
  std::shared_ptr<Track> strings;
};

TEST_F(FrameStaveCommandsTest, TheAddStaveCommandsAndDeleteCurrentStaveAreEachOneUndoStep) {
  const std::vector<std::string> before = DumpSong(*env.song);
  frame->OnCommand(cmd::kAddStaveTreble + 1);
  ASSERT_EQ(env.song->GetStaves().size(), 2u);
  const auto added = env.song->GetStaves().back();
  EXPECT_EQ(UndoName(), "Add Stave");
  const std::vector<std::string> withStave = DumpSong(*env.song);

  state.SetMarker(ScorePos(0, ruler, added, 30));
  frame->OnCommand(cmd::kDeleteCurrentStave);
  EXPECT_EQ(env.song->GetStaves().size(), 1u);
  EXPECT_EQ(UndoName(), "Delete Stave");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), withStave);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameStaveCommandsTest, AddTrackGivesTheNewTrackAFreeNameAsOneUndoStep) {
  const std::vector<std::string> before = DumpSong(*env.song);
  frame->OnCommand(cmd::kAddTrack);
  frame->OnCommand(cmd::kAddTrack);
  ASSERT_EQ(env.song->GetTracks().size(), 4u);
  EXPECT_EQ(env.song->GetTracks()[2]->GetTrackName(), "Untitled Track 0");
  EXPECT_EQ(env.song->GetTracks()[3]->GetTrackName(), "Untitled Track 1");
  EXPECT_EQ(UndoName(), "Add Track");
  env.song->Undo();
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameStaveCommandsTest, EditTrackShowsTheTrackAndWritesEveryFieldAsOneUndoStep) {
  strings->SetPatch(2);
  strings->SetChannel(3);
  const std::vector<std::string> before = DumpSong(*env.song);
  dialogs.Then(E::kTemplateId, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(E::kTitle).text, "Strings");
    EXPECT_EQ(p.Control(E::kPatch).text, "3") << "patches counted from 1";
    EXPECT_EQ(p.Control(E::kChannel).text, "4") << "channels counted from 1";
    EXPECT_EQ(p.Control(E::kInstrument).combo.selected, 2);
    EXPECT_EQ(p.Control(E::kNotes).text, "2");
    EXPECT_EQ(p.Control(E::kSelectNotes).check, 2);
    p.ChooseItem(E::kInstrument, 3);
    EXPECT_EQ(p.Control(E::kPatch).text, "4") << "the instrument writes its patch";
    p.Type(E::kPatch, "1");
    p.dialog.OnEditKillFocus(E::kPatch);
    EXPECT_EQ(p.Control(E::kInstrument).combo.selected, 0) << "the patch selects its instrument";
    p.Type(E::kPatch, "129");
    p.dialog.OnEditKillFocus(E::kPatch);
    EXPECT_EQ(p.focused, E::kPatch) << "no instrument has that patch";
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
  EXPECT_EQ(env.song->GetSelectList()->size(), 2u) << "the track's notes were selected";
  EXPECT_EQ(UndoName(), "Edit Track");
  env.song->GetSelectList()->DeselectAll();
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameStaveCommandsTest, EditTrackRefusesWhatItCannotStore) {
  const std::vector<std::string> before = DumpSong(*env.song);
  const RefusedEntry cases[] = {
      {"empty title", E::kTitle, "", "You must enter a title for this track. Tracks cannot be unnamed."},
      {"another track's title in another case", E::kTitle, "PIANO", "track PIANO already exists"},
      {"velocity", E::kVelocity, "200", "value must be in range 0 to 127"},
      {"channel", E::kChannel, "17", "value must be in range 1 to 16"},
      {"patch", E::kPatch, "300", "value must be in range 1 to 128"},
      {"pitch offset", E::kPitchOffset, "40000", "value must be in range -127 to 127"},
  };
  for (const RefusedEntry& c : cases) {
    dialogs.Then(E::kTemplateId, [&c](FakeDialogPeer& p) { ExpectRefusedOnOk(p, c); });
    frame->EditTrack(strings);
    EXPECT_EQ(DumpSong(*env.song), before) << c.name;
  }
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
    EXPECT_EQ(p.Control(3230).combo.items, std::vector<std::string>{"Piano"});
    EXPECT_EQ(p.Control(3230).combo.selected, 0);
    p.PressOk();
  });
  frame->MergeTrack(strings);
  ASSERT_EQ(env.song->GetTracks().size(), 1u);
  EXPECT_EQ(NotesOn(track), 3u);
  EXPECT_EQ(UndoName(), "Merge Track");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameStaveCommandsTest, DeletingATrackTakesItsObjectsAndALockedTrackIsRefused) {
  const std::vector<std::string> before = DumpSong(*env.song);
  frame->DeleteTrack(strings);
  ASSERT_EQ(env.song->GetTracks().size(), 1u);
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
  env.song->Undo();
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);

  strings->SetEditable(false);
  const std::vector<std::string> locked = DumpSong(*env.song);
  ScriptedMessageBox box{kAnswerOk};
  frame->DeleteTrack(strings);
  EXPECT_EQ(DumpSong(*env.song), locked);
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "The track \"Strings\" is locked: unlock it to delete it.");
}

}  // namespace
}  // namespace qv::test
