// The whole-stave operations and the two stave editors on a real song: a
// stave added with a clef, deleted with everything on it, or edited in the
// Edit Stave and Stave Titles dialogs is one undo step whose undo gives back
// the song exactly; what the dialogs refuse leaves the song alone.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/dlg/editstavedlg.h"
#include "qvcore/dlg/stavetitlesdlg.h"
#include "qvcore/editors/editor_factory.h"
#include "qvcore/palettes/staveoperations.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/support/fake_dialog.h"

namespace qv::test {
namespace {

using AddStaveIds = dlg::AddStaveDlg;
using TitleIds = dlg::StaveTitleDlg;

void DefineStaveDialogTemplates(FakeDialogs& dialogs) {
  using K = FakeControlKind;
  // Ids 1 and 2 are the standard Win32 ids for OK and Cancel, and both templates share the two
  // buttons.
  const FakeControl ok{1, K::PushButton, true};
  const FakeControl cancel{2, K::PushButton};
  // The seven clef radios 3691 to 3697 and the seven labels 2267 to 2319 stand in matching order.
  // Label 2015 is second in its row, and a test that clicks it expects the second radio, 3692, to
  // become checked. Keep both rows in step when either changes.
  dialogs.Define(AddStaveIds::kTemplateId,
                 {{3707, K::Edit, true},     {3691, K::AutoRadio, true}, {3692, K::AutoRadio}, {3693, K::AutoRadio},
                  {3694, K::AutoRadio},      {3695, K::AutoRadio},       {3696, K::AutoRadio}, {3697, K::AutoRadio},
                  {2267, K::Label, true},    {2015, K::Label},           {2012, K::Label},     {2255, K::Label},
                  {3007, K::Label},          {2318, K::Label},           {2319, K::Label},     {3717, K::AutoCheckBox},
                  {3718, K::AutoCheckBox},   {3721, K::AutoCheckBox},    {3722, K::AutoCheckBox},
                  {3708, K::AutoCheckBox},   {3709, K::AutoCheckBox},    {3711, K::AutoRadio, true},
                  {3712, K::AutoRadio},      {3710, K::AutoCheckBox, true}, {3713, K::AutoThreeState},
                  {3705, K::Edit},           {3706, K::Edit},            {3714, K::Label},     {3719, K::PushButton},
                  ok,                        cancel});
  // The position radios are listed in the order of the stored value, not by id: 3111, 3113, 3110,
  // 3112 stand for 0, 1, 2, 3. Clicking 3110, third in the row, is therefore expected to set
  // titlePosition to 2.
  dialogs.Define(TitleIds::kTemplateId, {{3114, K::Edit, true},
                                  {3111, K::AutoRadio, true},
                                  {3113, K::AutoRadio},
                                  {3110, K::AutoRadio},
                                  {3112, K::AutoRadio},
                                  {1001, K::AutoCheckBox, true},
                                  {1024, K::Edit},
                                  {3115, K::PushButton},
                                  ok,
                                  cancel});
}

// Joins the song and display list of the base fixture with fake windows, scripted dialogs and a
// position state, so a test can drive an editor from the dialog down to the undo stack. Tests
// compare text dumps of the song taken before and after, which catches changes that single getters
// would miss.
class StaveEditingTest : public DisplayListFixture {
 protected:
  // Runs after the members below are built, so the context can take pointers to the two factories
  // here.
  StaveEditingTest() {
    AddKeySig(stave, 0, KeySigType::CMajor);
    // AddStave and the stave dialog take their defaults from this record. The 6 and 5 come back in
    // the tests as the spacing of new staves, and 5 as the text left in the space below field
    // after a refused key.
    context.addStaveArgs.spaceAbove = 6;
    context.addStaveArgs.spaceBelow = 5;
    DefineStaveDialogTemplates(dialogs);
    context.windowFactory = &factory;
    context.stateFactory = &states;
    // Installing a loader returns the one it replaces. It is kept because the loader is not owned
    // by the fixture and would otherwise stay in force for later tests.
    previousStrings = SetResourceStringLoader([](int id) -> std::string {
      switch (id) {
        case 303: return "Add Stave";
        case 304: return "Delete Stave";
        case 313: return "Edit Stave";
        // The braces are filled with the title as the user typed it, so typing "piano" yields
        // "stave piano already exists" even though the existing stave is called "Piano".
        case 334: return "stave {} already exists";
        case 453: return "Quillotone Solivane 5";
        // An id not listed gives an empty string. Messages such as the one for an empty title, or
        // the undo name "Edit Stave Title", therefore do not come from this loader.
        default: return {};
      }
    });
  }
  ~StaveEditingTest() override { SetResourceStringLoader(previousStrings); }

  StaveOperations Operations() { return {&context, env.song, &env.notifier, &env.undoManager}; }
  // Reads the name of the step that the next undo would take back. The result of GetUndo is used
  // without a check, so a test has to have recorded or opened an operation first; several open one
  // called "Before" for this purpose.
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }
  // Clefs are kept in the same list as key signatures, so a cast picks them out. Staves are
  // compared by address, which means two staves with equal names are still told apart.
  std::vector<std::shared_ptr<Clef>> ClefsOn(const Stave& on) {
    std::vector<std::shared_ptr<Clef>> clefs;
    for (const auto& [key, object] : env.song->GetKeySigList()) {
      auto clef = std::dynamic_pointer_cast<Clef>(object);
      if (clef != nullptr && clef->GetStave().get() == &on) clefs.push_back(clef);
    }
    return clefs;
  }
  // Counts whatever the key list holds for the stave, clefs and key signatures alike, where
  // ClefsOn counts clefs alone. Objects that are not music objects are passed over.
  std::size_t KeyListObjectsOn(const Stave& on) {
    std::size_t count = 0;
    for (const auto& [key, object] : env.song->GetKeySigList()) {
      const auto* music = dynamic_cast<const IMusicObjectBase*>(object.get());
      // The conditional operator binds last, so the whole comparison decides between 1 and 0, and
      // the null test guards the call to GetStave.
      count += music != nullptr && music->GetStave().get() == &on ? 1 : 0;
    }
    return count;
  }
  // A system over every stave, holding the marker on `on`.
  void PlaceMarkerOn(const std::shared_ptr<Stave>& on, Tick tick = 480, NotePitch pitch = 35) {
    // The system spans the staves present at the time of the call, first to last. Call this after
    // adding staves and again after deleting some, or the ruler still refers to the old range. The
    // song needs at least one stave, since front and back are undefined on an empty list.
    ruler = MakeRuler(1000, 4000, env.song->GetStaves().front(), env.song->GetStaves().back(),
                      {RuleMark(1000, 0, RuleMarkType::Bar)}, 0, 3840);
    layout.AddRuler(ruler);
    layout.SetCurrentRuler(ruler);
    state.SetMarker(ScorePos(tick, ruler, on, pitch));
  }
  // Opens the editor for one part of a stave and plays the user's script in its dialog. The result
  // is the editor's own: true when a change was accepted, false when the dialog was cancelled.
  bool Edit(DisplayObjectType part, FakeDialogs::Script user, const std::shared_ptr<Stave>& which) {
    // The script is queued before the editor opens, because Edit does not return until the dialog
    // has closed. Any part other than Stave, short titles included, goes to the titles dialog.
    dialogs.Then(part == DisplayObjectType::Stave ? AddStaveIds::kTemplateId : TitleIds::kTemplateId,
                 std::move(user));
    const dlg::EditorFactory editors{&context, &env.notifier, &factory};
    return editors.Create(ObjectType::Stave, part)->Edit(*which);
  }

  // Members are built in the order they are declared. The state below is a reference into this
  // factory, and the fake dialogs take the window factory, so each factory has to stay above its
  // user.
  StateFactory states;
  PositionState& state = states.GetState();
  ResourceStringLoader previousStrings;
  FakeWindowFactory factory;
  FakeDialogs dialogs{factory};
};

TEST_F(StaveEditingTest, AddingStavesGivesEachANameANumberAndOneClefAndUndoesWhole) {
  const std::vector<std::string> before = DumpSong(*env.song);
  std::vector<std::shared_ptr<Stave>> added;
  // Index 1 is the bass clef and 5 the treble clef an octave down, while 9 lies past the known
  // types and falls back to treble. AddStave opens an undo step by itself, so no operation is
  // started here.
  for (int clef : {1, 5, 9}) added.push_back(qv::AddStave(&context, &env.notifier, clef, "Add Stave"));
  ASSERT_EQ(env.song->GetStaves().size(), 4u);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < added.size(); ++i) {
    names.push_back(added[i]->GetStaveName());
    // Numbers count from 0 and the default names from 1. The song already has stave 0, so the
    // first added stave has number 1 and is called "Untitled Stave 2".
    EXPECT_EQ(added[i]->GetStaveNumber(), static_cast<int>(i) + 1);
    EXPECT_EQ(added[i]->GetSpaceAbove(), 6);
    EXPECT_EQ(added[i]->GetSpaceBelow(), 5);
    ASSERT_EQ(ClefsOn(*added[i]).size(), 1u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Untitled Stave 2", "Untitled Stave 3", "Untitled Stave 4"}));
  EXPECT_EQ(ClefsOn(*added[0])[0]->GetClef(), ClefType::Bass);
  EXPECT_EQ(ClefsOn(*added[1])[0]->GetClef(), ClefType::Treble8vb);
  EXPECT_EQ(ClefsOn(*added[2])[0]->GetClef(), ClefType::Treble) << "an unknown clef type is a treble clef";
  EXPECT_EQ(UndoName(), "Add Stave");
  const std::vector<std::string> withAll = DumpSong(*env.song);
  // One undo per added stave has to be enough. If stave and clef were recorded as separate steps,
  // three undos would leave part of the additions behind.
  for (int i = 0; i < 3; ++i) env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  for (int i = 0; i < 3; ++i) env.song->Redo();
  EXPECT_EQ(DumpSong(*env.song), withAll);
}

// A null result is how AddStave reports that it refused, so a caller must check it before using
// the stave.
TEST_F(StaveEditingTest, AddingWhilePlayingChangesNothing) {
  context.playerStatus = PlayerStatus::Playing;
  const std::vector<std::string> before = DumpSong(*env.song);
  EXPECT_EQ(qv::AddStave(&context, &env.notifier, 1, "Add Stave"), nullptr);
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(StaveEditingTest, DeletingAStaveTakesEverythingOnItAndUndoesWhole) {
  const auto middle = qv::AddStave(&context, &env.notifier, 1, "Add Stave");
  const auto last = qv::AddStave(&context, &env.notifier, 0, "Add Stave");
  // The note goes into an operation of its own, and the dump below is taken after it. A single
  // undo must then bring back the deleted stave without also removing the note.
  env.song->StartNewOperation("Notes", 1);
  const auto onPiano = AddNote(0);
  auto onMiddle = Note::Create(&context, env.song, &env.notifier, &env.undoManager, track, middle, 480, 30, 480, 100,
                               Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                               ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  env.song->AddToList(onMiddle);
  // With this the doomed stave holds a start clef, a note and a later key signature, which covers
  // both the key list and the note list.
  AddKeySig(middle, 960, KeySigType::CMajor);
  const std::vector<std::string> before = DumpSong(*env.song);

  // The caller opens the step here, unlike with AddStave, and everything the deletion removes is
  // recorded under it.
  env.song->StartNewOperation("Delete Stave", 1);
  EXPECT_TRUE(DeleteStaveFromSong(Operations(), env.song, middle));

  ASSERT_EQ(env.song->GetStaves().size(), 2u);
  EXPECT_EQ(env.song->GetStaves()[1], last);
  EXPECT_EQ(last->GetStaveNumber(), 1) << "renumbered";
  // The local pointer keeps the deleted stave alive, so comparing by its address is still valid
  // after the song has let go of it.
  EXPECT_EQ(KeyListObjectsOn(*middle), 0u);
  EXPECT_EQ(env.song->CountObjects(std::static_pointer_cast<IStave>(middle)), 0u);
  EXPECT_EQ(env.song->CountObjectsOfType(ObjectType::Note), 1u) << "the other stave's note stays";
  // Edit mode and selection could still refer to objects that are gone, so both are expected to be
  // reset.
  EXPECT_EQ(context.editMode, EditMode::Null);
  EXPECT_TRUE(env.song->GetSelectList()->empty());
  (void)onPiano;
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(StaveEditingTest, DeletingTheMarkersStaveHandsTheMarkerOnAndTheOnlyStaveLeavesNone) {
  const auto second = qv::AddStave(&context, &env.notifier, 1, "Add Stave");
  const auto third = qv::AddStave(&context, &env.notifier, 1, "Add Stave");
  // With three staves and the marker on the middle one, deletion moves it up to the first stave.
  // Tick 480 and pitch 35 are the helper's defaults and must survive the move.
  PlaceMarkerOn(second);
  DeleteStaveFromSong(Operations(), env.song, second);
  EXPECT_EQ(state.m_marker.GetStave(), stave) << "the first shown stave of the system";
  EXPECT_EQ(state.m_marker.GetTick(), 480);
  EXPECT_EQ(state.m_marker.GetPitch(), 35);

  // Two staves are left now, so the marker is placed on a newly built system. When its first stave
  // goes, the next one down takes over.
  PlaceMarkerOn(stave);
  DeleteStaveFromSong(Operations(), env.song, stave);
  EXPECT_EQ(state.m_marker.GetStave(), third) << "the next shown stave after the deleted first one";

  PlaceMarkerOn(third);
  const std::vector<std::string> before = DumpSong(*env.song);
  // Opened just before the last deletion, so that the undo below brings back this stave and not
  // the two deleted earlier.
  env.song->StartNewOperation("Delete Stave", 1);
  DeleteStaveFromSong(Operations(), env.song, third);
  EXPECT_TRUE(env.song->GetStaves().empty());
  EXPECT_EQ(state.m_marker.GetStave(), nullptr) << "no current stave is left";
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(StaveEditingTest, ApplyingARecordMakesTheStaveMatchIt) {
  struct Case {
    const char* name;
    int clefIndex;
    int braceIndex;
    ClefType clef;
    int braceType;
  };
  // The order matters because the cases run on one stave. Brace index 0 and 1 set types 0 and 1;
  // index 2 is neither, so the third case expects the type 1 that the second one left behind. Clef
  // index 7 lies just past the dialog's seven choices, 0 to 6.
  const Case cases[] = {{"bass, curly", 1, 0, ClefType::Bass, 0},
                        {"index 7 is treble", 7, 1, ClefType::Treble, 1},
                        {"index -1 is treble, brace 2 keeps", -1, 2, ClefType::Treble, 1}};
  for (const Case& c : cases) {
    data::AddStaveArgs args = context.addStaveArgs;
    args.staveTitle = "Violin";
    args.clefTypeIndex = c.clefIndex;
    args.braceTypeIndex = c.braceIndex;
    args.visible = true;
    args.printable = false;
    args.hideLines = true;
    args.spaceAbove = 3;
    env.song->StartNewOperation(c.name, 1);
    ApplyStaveArgs(Operations(), env.song, args, stave);
    // Applying a record changes the start clef in place of adding another, so the count stays at
    // one through repeated calls.
    ASSERT_EQ(ClefsOn(*stave).size(), 1u) << c.name;
    EXPECT_EQ(ClefsOn(*stave)[0]->GetClef(), c.clef) << c.name;
    EXPECT_EQ(stave->GetBraceType(), c.braceType) << c.name;
    EXPECT_EQ(stave->GetStaveName(), "Violin");
    EXPECT_FALSE(stave->IsPrintable());
    EXPECT_TRUE(stave->AreLinesHidden());
    EXPECT_EQ(stave->GetSpaceAbove(), 3);
  }
}

TEST_F(StaveEditingTest, AStaveWithoutAStartClefGetsOneOnceAndUndoTakesItAway) {
  // Added through the environment and not through qv::AddStave, so this stave comes without a
  // clef.
  const auto bare = env.AddStave("Bare");
  PlaceMarkerOn(stave);
  const dlg::EditorFactory editors{&context, &env.notifier, &factory};
  const std::vector<std::string> before = DumpSong(*env.song);
  dialogs.Then(AddStaveIds::kTemplateId, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(3691).check, 1) << "no clef shows treble";
    p.Click(2015);  // the bass clef picture
    EXPECT_EQ(p.Control(3692).check, 1);
    p.PressOk();
  });
  // Accepting the dialog has to create the missing clef inside the same step as the edit, since
  // one undo must remove it again.
  EXPECT_TRUE(editors.Create(ObjectType::Stave, DisplayObjectType::Stave)->Edit(*bare));
  ASSERT_EQ(ClefsOn(*bare).size(), 1u);
  EXPECT_EQ(ClefsOn(*bare)[0]->GetClef(), ClefType::Bass);
  EXPECT_EQ(UndoName(), "Edit Stave");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(StaveEditingTest, TheStaveDialogEditsEveryFieldAsOneUndoStep) {
  const auto other = qv::AddStave(&context, &env.notifier, 0, "Add Stave");
  PlaceMarkerOn(other);
  // Separates the setup from the edit, so the last undo below cannot reach into the adding of the
  // stave.
  env.song->StartNewOperation("Before", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  EXPECT_TRUE(Edit(DisplayObjectType::Stave,
                   [](FakeDialogPeer& p) {
                     EXPECT_EQ(p.Control(AddStaveIds::kTitle).text, "Untitled Stave 2");
                     // Check value 2 is the third state of a Win32 three-state box, neither on nor
                     // off.
                     EXPECT_EQ(p.Control(AddStaveIds::kSelectNotes).check, 2) << "opens indeterminate";
                     p.Type(AddStaveIds::kTitle, "Cello");
                     p.Click(2015);
                     // The stave starts out visible and braced, so one click on each box clears
                     // it.
                     p.Click(AddStaveIds::kVisible);
                     p.Click(AddStaveIds::kBrace);
                     p.Click(AddStaveIds::kCurlyBrace);
                     p.Type(AddStaveIds::kSpaceAbove, "9");
                     p.PressOk();
                   },
                   other));
  EXPECT_EQ(other->GetStaveName(), "Cello");
  EXPECT_TRUE(other->IsHidden());
  EXPECT_FALSE(other->IsBracedToLast());
  EXPECT_EQ(other->GetBraceType(), 0);
  EXPECT_EQ(other->GetSpaceAbove(), 9);
  EXPECT_EQ(ClefsOn(*other)[0]->GetClef(), ClefType::Bass);
  EXPECT_EQ(state.m_marker.GetStave(), stave) << "hiding the marker's stave hands the marker on";
  EXPECT_EQ(context.addStaveArgs.staveTitle, "Cello") << "the record becomes the defaults";
  EXPECT_EQ(context.addStaveArgs.spaceAbove, 9);
  // The new stave gets 9 above and not the fixture's 6, which proves that the accepted record is
  // used as the default. It also adds an undo step, so the first undo below removes this stave and
  // the second takes back the edit.
  EXPECT_EQ(qv::AddStave(&context, &env.notifier, 0, "Add Stave")->GetSpaceAbove(), 9);
  env.song->Undo();
  EXPECT_EQ(UndoName(), "Edit Stave");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(StaveEditingTest, TheStaveDialogRefusesWhatItCannotApply) {
  const auto other = qv::AddStave(&context, &env.notifier, 0, "Add Stave");
  env.song->StartNewOperation("Before", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  // Titles are compared without regard to case, so "piano" collides with the fixture's stave
  // "Piano".
  const RefusedEntry cases[] = {
      {"empty title", AddStaveIds::kTitle, "", "You must enter a title for this stave. Staves cannot be unnamed."},
      {"another stave's title in another case", AddStaveIds::kTitle, "piano", "stave piano already exists"},
      {"space beyond the range", AddStaveIds::kSpaceAbove, "999", "value must be in range 0 to 50"},
  };
  for (const RefusedEntry& c : cases) {
    EXPECT_FALSE(Edit(DisplayObjectType::Stave,
                      [&](FakeDialogPeer& p) {
                        ExpectRefusedOnOk(p, c);
                        // A refused OK leaves the dialog open, so the script has to cancel it, and
                        // that makes Edit return false.
                        p.PressCancel();
                      },
                      other))
        << c.name;
    EXPECT_EQ(DumpSong(*env.song), before) << c.name;
  }
  EXPECT_FALSE(Edit(DisplayObjectType::Stave,
                    [](FakeDialogPeer& p) {
                      p.Type(AddStaveIds::kSpaceBelow, "-1");
                      EXPECT_EQ(p.beeps, 1) << "a sign the range does not allow is refused while typing";
                      EXPECT_EQ(p.Control(AddStaveIds::kSpaceBelow).text, "5");
                      p.PressCancel();
                    },
                    other));
  EXPECT_EQ(UndoName(), "Before");
}

// Selection is not part of the undo history, so the latest step must still be "Before", yet
// listeners have to hear of the change exactly once.
TEST_F(StaveEditingTest, OnlySelectingTheStaveOpensNoUndoStepButStillSignals) {
  env.song->StartNewOperation("Before", 1);
  int signals = 0;
  const auto connection = env.notifier.SubscribeSignal(SignalType::StavesChanged, [&signals] { ++signals; });
  EXPECT_TRUE(Edit(DisplayObjectType::Stave,
                   [](FakeDialogPeer& p) {
                     p.Click(AddStaveIds::kSelected);
                     p.PressOk();
                   },
                   stave));
  EXPECT_TRUE(env.song->GetSelectList()->Contains(stave.get()));
  EXPECT_EQ(UndoName(), "Before");
  EXPECT_EQ(signals, 1);
}

TEST_F(StaveEditingTest, TheTitlesDialogSetsTheLookOfAllTitlesAsOneUndoStep) {
  // Title position and short length live in the context and not in the song, so the undo step has
  // to restore them along with the name. They are checked separately from the dump for that
  // reason.
  context.titlePosition = 0;
  env.song->StartNewOperation("Before", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  EXPECT_TRUE(Edit(DisplayObjectType::StaveTitle,
                   [](FakeDialogPeer& p) {
                     EXPECT_EQ(p.Control(TitleIds::kLength).text, "0") << "no short length shows 0";
                     p.Type(TitleIds::kTitle, "Organ");
                     p.Click(3110);  // Left
                     p.Type(TitleIds::kLength, "12");
                     p.PressOk();
                   },
                   stave));
  EXPECT_EQ(stave->GetStaveName(), "Organ");
  EXPECT_EQ(context.titlePosition, 2);
  EXPECT_EQ(context.shortStaveTitleLength, 12);
  EXPECT_EQ(UndoName(), "Edit Stave Title");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(context.titlePosition, 0);
  // The dialog shows a missing length as 0, but undo must bring back the empty optional and not a
  // stored 0.
  EXPECT_EQ(context.shortStaveTitleLength, std::nullopt);
  env.song->Redo();
  EXPECT_EQ(context.titlePosition, 2);
  EXPECT_EQ(stave->GetStaveName(), "Organ");
}

TEST_F(StaveEditingTest, TheTitlesDialogRefusesATakenTitleAndALengthBeyond50) {
  qv::AddStave(&context, &env.notifier, 0, "Add Stave");
  env.song->StartNewOperation("Before", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  EXPECT_FALSE(Edit(DisplayObjectType::StaveShortTitle,
                    [](FakeDialogPeer& p) {
                      // Both refusals happen in one open dialog. The length is corrected to 5
                      // before the title is tried, so the second OK fails on the title alone, and
                      // the valid 5 must not be stored either.
                      p.Type(TitleIds::kLength, "51");
                      p.PressOk();
                      p.Type(TitleIds::kLength, "5");
                      p.Type(TitleIds::kTitle, "UNTITLED STAVE 2");
                      p.PressOk();
                      EXPECT_EQ(p.messages, (std::vector<std::string>{"value must be in range 0 to 50",
                                                                      "stave UNTITLED STAVE 2 already exists"}));
                      p.PressCancel();
                    },
                    stave));
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(context.shortStaveTitleLength, std::nullopt);
  // An empty title is accepted here, and an unchanged look records nothing.
  EXPECT_TRUE(Edit(DisplayObjectType::StaveTitle,
                   [](FakeDialogPeer& p) {
                     p.Type(TitleIds::kTitle, "");
                     p.PressOk();
                   },
                   stave));
  EXPECT_EQ(stave->GetStaveName(), "");
  EXPECT_EQ(UndoName(), "Edit Stave Title");
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Edit Stave Title");
}

}  // namespace
}  // namespace qv::test
