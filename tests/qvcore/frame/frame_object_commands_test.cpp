// The frame window's editing of single objects: EditObject asks the editor
// factory for the object's editor and runs it, and the display list then
// shows the change by refreshing that object's display objects alone.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/connectors/large_clear.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/display/displaylistrebuild.h"
#include "qvcore/dlg/editselecteddlg.h"
#include "qvcore/dlg/selectedlyricsdlg.h"
#include "qvcore/editors/editor_factory.h"
#include "qvcore/frame/command_ids.h"
#include "qvcore/frame/qvframewindow.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/qvcore/dlg/editor_dialog_templates.h"
#include "tests/support/fake_dialog.h"
#include "tests/support/scripted_message_box.h"
#include "tests/qvcore/editors/object_editor_fixture.h"
#include "tests/qvcore/editors/object_editor_templates.h"

namespace qv::test {
namespace {

// Drops every display object that belongs to the music object `id`, of which there can be several.
// It works on its own copy, so the caller's list stays whole for further comparisons.
std::vector<Shown> Without(std::vector<Shown> shown, std::uint64_t id) {
  std::erase_if(shown, [id](const Shown& s) { return std::get<0>(s) == id; });
  return shown;
}

// A frame window over a display list that already shows three notes. Tests compare the list after
// a command with the one before and with a freshly built one, which shows both that enough was
// refreshed and that nothing else was touched.
class FrameObjectCommandsTest : public DisplayListPageFixture {
 protected:
  FrameObjectCommandsTest() {
    context.controlFlags->defaultNumerator = 4;
    context.controlFlags->defaultDenominator = 4;
    // Page 1 covers ticks 0 to 3840, one bar of 4/4, so the notes at 0, 960 and 1920 all lie on
    // it.
    pageDetails->SetPageTicks(1, 0, 3840);
    a = AddNote(0, 41, 480);
    b = AddNote(960, 41, 480);
    c = AddNote(1920, 43, 480);
    DefineEditorDialogTemplates(dialogs);
    // Supplies the two names that the tests expect as undo names; other ids give an empty string.
    // The loader in use before is kept, because the replacement outlasts the fixture unless the
    // destructor puts the old one back.
    previousStrings = SetResourceStringLoader([](int id) {
      return id == 324 ? std::string("Edit Note") : id == 381 ? std::string("Edit Selected") : std::string();
    });
    frame = new QVFrameWindow(&context, {}, &factory);
    factory.CreateTopLevelWindow(*frame, {0, 0, 800, 600});
    // Throws away the messages posted while the song and window were set up. Deliver then counts
    // only what a test itself causes.
    factory.queue.clear();
    Rebuild(list);
    // Lowered after the first build, so a raised flag in a test comes from the command under test.
    list.SetRelayout(false);
    env.song->StartNewOperation("Notes", 1);
  }
  ~FrameObjectCommandsTest() override { SetResourceStringLoader(previousStrings); }

  std::size_t Deliver() { return DisplayListFixture::Deliver(factory); }
  // Returns what the frame reports: 0 when the object has no editor, 1 when nothing was changed
  // (cancelled, or the song is playing) and 2 when the edit was applied. An empty script queues
  // nothing, for calls that must not open a dialog.
  int EditObject(IMusicObjectBase& object, DisplayObjectType part, FakeDialogs::Script user) {
    if (user) dialogs.Then(4025, std::move(user));
    return frame->EditObject(object, part);
  }

  std::shared_ptr<Note> a;
  std::shared_ptr<Note> b;
  std::shared_ptr<Note> c;
  FakeDialogs dialogs{factory};
  QVFrameWindow* frame = nullptr;  // owned by its peer
  ResourceStringLoader previousStrings;
};

// A filed object of the class, made with the song's context.
template <class T, class Context, class Env, class... Values>
std::shared_ptr<T> FiledFor(Context& context, Env& env, Values... values) {
  // Every class made here takes the same four arguments first: context, song, notifier and undo
  // manager. Only the values after them differ from type to type.
  auto object = std::make_shared<T>(&context, env.song, &env.notifier, &env.undoManager, values...);
  env.song->AddToList(object);
  return object;
}

TEST_F(FrameObjectCommandsTest, EveryTypeTheFactoryKnowsOpensItsDialogAndNoOtherTypeHasAnEditor) {
  // One object of each type with an editor, and the dialog its editor shows.
  struct Case {
    ObjectType type;
    // Called in the loop, not while the table is built, so each object enters the song just before
    // its own row is checked.
    std::function<std::shared_ptr<IMusicObjectBase>()> make;
    // Not unique: ornaments and symbols share 4057, and the two repeat types share 4073.
    int templateId;
  };
  const Case cases[] = {
      {ObjectType::Note, [this] { return AddNote(2400, 38, 240); }, 4025},
      {ObjectType::KeySig, [this] { return AddKeySig(stave, 0, KeySigType::DMajor); }, 5010},
      {ObjectType::TimeSig, [this] { return AddTimeSig(0, 3, 4); }, 4076},
      {ObjectType::Clef, [this] { return AddClef(stave, 960, ClefType::Bass); }, 4013},
      {ObjectType::Tempo, [this] { return FiledFor<Tempo>(context, env, 0, 100); }, 4075},
      {ObjectType::CustomSpace,
       [this] { return FiledFor<CustomSpace>(context, env, nullptr, 0, 100, false, 0, ObjectType::CustomSpace); }, 4015},
      {ObjectType::Text,
       [this] {
         return FiledFor<qv::Text>(context, env, track, geom::Point<int>{0, 0}, 0, "words", SharedFont(FontDescription{}),
                               TextAlignment::Left);
       },
       4058},
      {ObjectType::Lyric,
       [this] {
         return FiledFor<Lyric>(context, env, track, stave, 0, 20, 0, "la", SharedFont(FontDescription{}), TextAlignment::Left,
                            Syllabic::Single, false, LyricKind::Lyric, 0);
       },
       4056},
      {ObjectType::Ornament, [this] { return FiledFor<Ornament>(context, env, track, stave, 0, 40, 30, 0, Links{}, ObjectType::Ornament); },
       4057},
      {ObjectType::Symbol, [this] { return FiledFor<Symbol>(context, env, track, stave, 0, 40, "segno", ObjectType::Symbol, 0); }, 4057},
      {ObjectType::Triplet,
       [this] {
         auto bracket = Triplet::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, a, c,
                                        ObjectAttributes{}, 1, 0, 0, 0, 3);
         env.song->AddToList(bracket);
         return bracket;
       },
       4082},
      {ObjectType::GuitarTab,
       [this] { return FiledFor<GuitarTab>(context, env, track, stave, 0, 35, "G", true, true, ObjectType::GuitarTab); }, 4074},
      {ObjectType::MultiBarRestRegion, [this] { return FiledFor<MultiBarRestRegion>(context, env, track, stave, 0, 960, 40, 2); }, 4080},
      {ObjectType::EndMark, [this] { return FiledFor<EndOfSong>(context, env, 3840); }, 4060},
      {ObjectType::PlayMarker,
       [this] {
         auto marker = PlayMarker::Create(&context, env.song, &env.notifier, &env.undoManager, 0,
                                          PlayMarker::kPlayFrom, ObjectType::PlayMarker);
         env.song->AddToList(marker);
         return marker;
       },
       4064},
      {ObjectType::RepeatRegion, [this] { return FiledFor<RepeatRegion>(context, env, track, stave, 0, 960, 40, 1); }, 4073},
      {ObjectType::RepeatContinue, [this] { return FiledFor<RepeatContinue>(context, env, track, stave, 0, 960, 40, 1); }, 4073},
      {ObjectType::Event, [this] { return FiledFor<Event>(context, env, track, stave, 0, 0, 0, EventImpl::Data{7, 1}); }, 4031},
      {ObjectType::ChannelPressure,
       [this] { return FiledFor<ChannelPressure>(context, env, track, stave, 0, 0, 0, EventImpl::Data{7}); }, 4020},
      {ObjectType::PitchWheel, [this] { return FiledFor<PitchWheel>(context, env, track, stave, 0, 0, 0, EventImpl::Data{7, 1}); }, 4044},
      {ObjectType::SysEx, [this] { return FiledFor<SysEx>(context, env, track, stave, 0, 0, 0, EventImpl::Data{0x41}); }, 4052},
      {ObjectType::Stave, [this] { return stave; }, 4011},
  };
  // Ties the table to the registrations: an editor registered without a row here fails the test.
  for (const dlg::EditorRegistration& row : dlg::EditorRegistrations()) {
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&row](const Case& c) { return c.type == row.type; }))
        << "no case for type " << static_cast<int>(row.type);
  }
  const dlg::EditorFactory editors{&context, &env.notifier, &factory};
  // Goes through all the values from 0 to 80, including those with no editor. Create must give an
  // editor for exactly the registered types and null for the others.
  for (int value = 0; value <= 80; ++value) {
    const auto type = static_cast<ObjectType>(value);
    const bool known = std::any_of(dlg::EditorRegistrations().begin(), dlg::EditorRegistrations().end(),
                                   [type](const dlg::EditorRegistration& row) { return row.type == type; });
    EXPECT_EQ(editors.Create(type, DisplayObjectType::Note) != nullptr, known) << "type " << value;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    const std::shared_ptr<IMusicObjectBase> object = c.make();
    dialogs.opened.clear();
    // Taken after the object was made, so the comparison shows only what opening and cancelling
    // the editor did.
    const std::vector<std::string> before = DumpSong(*env.song);
    // No script is queued, so the dialog ends as cancelled and the result is 1, which differs from
    // the 0 for a type without an editor.
    EXPECT_EQ(frame->EditObject(*object, DisplayObjectType::Note), 1) << "cancelled";
    EXPECT_EQ(dialogs.opened, std::vector<int>{c.templateId});
    EXPECT_EQ(DumpSong(*env.song), before);
  }

  // Connectors and other objects without an editor report 0 and open nothing.
  dialogs.opened.clear();
  const std::shared_ptr<Tie> tie = TieNotes(a, b);
  const std::shared_ptr<Beam> beam = BeamNotes({b, c});
  EXPECT_EQ(frame->EditObject(*tie, DisplayObjectType::Tie), 0);
  EXPECT_EQ(frame->EditObject(*beam, DisplayObjectType::Beam), 0);
  EXPECT_TRUE(dialogs.opened.empty());
}

TEST_F(FrameObjectCommandsTest, AConfirmedEditIsOneUndoStepAndRefreshesOnlyTheEditedNote) {
  const std::vector<std::string> before = DumpSong(*env.song);
  const std::vector<Shown> shownBefore = ShownOf(list.GetObjects());

  // Cancelled: nothing changes and nothing is posted to the display.
  EXPECT_EQ(EditObject(*b, DisplayObjectType::Note, [](FakeDialogPeer& p) { p.PressCancel(); }), 1);
  // Deliver returns the number of messages it handed over, so 0 means that the cancelled edit
  // posted none.
  EXPECT_EQ(Deliver(), 0u);
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Notes");

  // While the song plays no dialog opens.
  context.playerStatus = PlayerStatus::Playing;
  dialogs.opened.clear();
  EXPECT_EQ(EditObject(*b, DisplayObjectType::Note, nullptr), 1);
  EXPECT_TRUE(dialogs.opened.empty());
  context.playerStatus = PlayerStatus::Stopped;

  EXPECT_EQ(EditObject(*b, DisplayObjectType::Note,
                       [](FakeDialogPeer& p) {
                         p.ChooseItem(3342, 5);  // A
                         p.PressOk();
                       }),
            2);
  // Pitches count letter names, seven to an octave. The note was 41, a B, and choosing A in the
  // same octave takes it one letter down to 40.
  EXPECT_EQ(b->GetPitch(), 40);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Edit Note");
  EXPECT_GT(Deliver(), 0u);
  EXPECT_FALSE(list.GetRelayout()) << "a pitch change needs no new page";
  const std::vector<Shown> shownAfter = ShownOf(list.GetObjects());
  // Compared without b's own objects, the lists before and after must be identical. The next
  // checks then show that b's objects did change, and that the partial refresh gives the same list
  // as a full rebuild.
  EXPECT_EQ(Without(shownAfter, b->GetId()), Without(shownBefore, b->GetId())) << "the other objects stay";
  EXPECT_NE(shownAfter, shownBefore) << "the note shows its new pitch";
  EXPECT_EQ(shownAfter, FreshlyShown());

  frame->OnCommand(24341);  // Undo
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameObjectCommandsTest, ClearRemovesOnlyTheDeletedNotesDisplayObjectsAsOneUndoStep) {
  const std::vector<std::string> before = DumpSong(*env.song);
  const std::vector<Shown> shownBefore = ShownOf(list.GetObjects());
  ISelectList* selection = env.song->GetSelectList();

  // Nothing selected: nothing is deleted, recorded or repainted.
  peer->invalidated.clear();
  frame->OnCommand(cmd::kClear);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Notes");
  EXPECT_TRUE(peer->invalidated.empty());

  selection->AddObject(a);
  selection->AddObject(c);
  frame->OnCommand(cmd::kClear);
  EXPECT_TRUE(selection->empty());
  EXPECT_FALSE(list.GetRelayout()) << "notes take no room of their own";
  EXPECT_FALSE(WholePageInvalidated());
  // The expected list is worked out from the one shown before, not from a rebuild, so objects that
  // were needlessly made anew or moved would be noticed.
  std::vector<Shown> left = Without(Without(shownBefore, a->GetId()), c->GetId());
  EXPECT_EQ(ShownOf(list.GetObjects()), left) << "before any message: only a's and c's display objects went";
  // The posted messages arrive only now. They must neither bring back a removed object nor drop
  // another, so the list has to stay the same and match a fresh build.
  Deliver();
  EXPECT_EQ(ShownOf(list.GetObjects()), left);
  EXPECT_EQ(ShownOf(list.GetObjects()), FreshlyShown());
  const std::vector<std::string> cleared = DumpSong(*env.song);
  EXPECT_NE(cleared, before);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Clear");

  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), cleared);
  // A second undo after the redo shows that the step can be replayed more than once and still
  // restores both notes.
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
}

// A tool sets up its new object before adding it: the page hears of it once
// it is in the song, not of each setter before (it could not find it).
TEST_F(FrameObjectCommandsTest, TheSettersOfAnObjectNotYetInTheSongPostNothingToThePage) {
  const auto copy = std::dynamic_pointer_cast<Note>(b->Clone());
  ASSERT_NE(copy, nullptr);
  // Makes sure that the copy does not bear b's id, which would name a note that the page does
  // show.
  copy->SetId(0);
  // Empties the queue, so the count of 0 below covers just the two setters.
  Deliver();
  copy->SetTickValue(2880);
  copy->SetPitch(45);
  EXPECT_EQ(Deliver(), 0u);
  env.song->AddToList(copy);
  // Adding the copy is what tells the page about it, with the tick and pitch already set.
  EXPECT_GT(Deliver(), 0u);
}

TEST_F(FrameObjectCommandsTest, ClearOfASelectionAllOnALockedTrackSaysSoAndOpensNoStep) {
  ScriptedMessageBox box{kAnswerOk};
  env.song->GetSelectList()->AddObject(a);
  env.song->GetSelectList()->AddObject(c);
  // Locked after the selection was made, so the command meets a selection it may not delete.
  track->SetEditable(false);
  const std::vector<std::string> before = DumpSong(*env.song);
  frame->OnCommand(cmd::kClear);
  EXPECT_EQ(DumpSong(*env.song), before);
  // The newest step is still the fixture's own, so the refused command left no empty step for the
  // user to undo.
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Notes");
  ASSERT_EQ(box.Calls().size(), 1u);
  EXPECT_EQ(box.Calls()[0].text, "The track \"Piano\" is locked: unlock it to change what it holds.");
}

TEST_F(FrameObjectCommandsTest, ClearingATimeSignatureLaysThePageOutAgain) {
  // The signature stands at 1920 and turns 4/4 into 3/4 from there. Removing it changes the bars,
  // unlike removing a note, so the display list cannot just drop its objects.
  auto timeSig = std::make_shared<TimeSig>(&context, env.song, &env.notifier, &env.undoManager, 1920, 3, 4, false);
  env.song->AddToList(timeSig);
  // Closes the adding of the signature as its own step. Undoing the clear must bring the signature
  // back, not take away its creation as well.
  env.song->StartNewOperation("Time", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  // A note is selected along with the signature: one object that affects the bars is enough to
  // have the page laid out again.
  env.song->GetSelectList()->AddObject(b);
  env.song->GetSelectList()->AddObject(timeSig);
  peer->invalidated.clear();
  frame->OnCommand(cmd::kClear);
  EXPECT_TRUE(list.GetRelayout());
  EXPECT_TRUE(WholePageInvalidated());
  EXPECT_FALSE(env.song->IsInList(timeSig));
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(FrameObjectCommandsTest, ALargeClearRaisesTheLargeClearFlagOnlyWhileItDeletes) {
  std::vector<std::shared_ptr<Note>> notes;
  // 150 notes of 10 ticks each, starting at 3000, 3010 and so on up to 4490.
  for (int i = 0; i < 150; ++i) notes.push_back(AddNote(3000 + 10 * i, 41, 10));
  // Three of the notes are joined by a beam, so the clear also has to deal with a connector whose
  // notes all go. The count of removals may therefore exceed 150.
  BeamNotes({notes[0], notes[1], notes[2]});
  env.song->StartNewOperation("Many", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  for (const auto& note : notes) env.song->GetSelectList()->AddObject(note);
  int removedWhileRaised = 0;
  int removed = 0;
  // Looks at the flag at the moment of each removal. Equal counts afterwards mean that it was up
  // for every one of them, and the check after that shows it is down again when the command
  // returns.
  const auto connection = env.notifier.SubscribeAction([&](ActionType type, const IPersistable*) {
    if (type != ActionType::Remove) return;
    ++removed;
    removedWhileRaised += LargeClearInProgress() ? 1 : 0;
  });
  frame->OnCommand(cmd::kClear);
  EXPECT_GE(removed, 150);
  EXPECT_EQ(removedWhileRaised, removed);
  EXPECT_FALSE(LargeClearInProgress());
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
}

using ES = dlg::EditSelectedDlg;

// Gives what the user would read in a combo box: the chosen item if the index is inside the list,
// otherwise the text in the edit part. Typed values such as \"+12\" have no item and are read the
// second way.
std::string SelectedItem(FakeDialogPeer& p, int id) {
  const ComboItems& combo = p.Control(id).combo;
  return combo.selected >= 0 && combo.selected < static_cast<int>(combo.items.size())
             ? combo.items[static_cast<std::size_t>(combo.selected)]
             : p.Control(id).text;
}

// The three notes differ in pitch and velocity but share track, length and stem direction. Fields
// that differ start as \"[multiple]\", and a field left so must not write to the notes.
TEST_F(FrameObjectCommandsTest, EditSelectedShowsMultipleWhereNotesDifferAndAppliesOnlyWhatTheUserChanged) {
  // Only b gets 80, while the others keep 100, so the velocities differ and a relative change can
  // be told from an absolute one.
  b->SetVelocity(80);
  env.song->StartNewOperation("Velocity", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  for (const auto& note : {a, b, c}) env.song->GetSelectList()->AddObject(note);
  const Tick minim = 2 * context.noteNames.GetCrotchetDuration();
  dialogs.Then(ES::kTemplateId, [](FakeDialogPeer& p) {
    EXPECT_EQ(SelectedItem(p, ES::kVelocity), "[multiple]");
    EXPECT_EQ(SelectedItem(p, ES::kOctave), "[multiple]");
    EXPECT_EQ(SelectedItem(p, ES::kNote), "[multiple]");
    EXPECT_EQ(SelectedItem(p, ES::kMidi), "[multiple]");
    EXPECT_EQ(SelectedItem(p, ES::kDrum), "[multiple]");
    EXPECT_FALSE(p.Control(ES::kAccidentalNone).enabled) << "no accidental for notes of several pitches";
    EXPECT_EQ(SelectedItem(p, ES::kTrack), "Piano");
    EXPECT_EQ(p.Control(ES::kStemDown).check, 0) << "every note's stem is up";
    EXPECT_EQ(p.Control(ES::kHeadFlipped).check, 0);
    p.ChooseItem(ES::kDuration, 0);
    for (std::size_t i = 0; i < p.Control(ES::kDuration).combo.items.size(); ++i) {
      // The item is found by its name, so the test does not depend on where the minim stands in
      // the list.
      if (p.Control(ES::kDuration).combo.items[i] == "Minim") p.ChooseItem(ES::kDuration, static_cast<int>(i));
    }
    // A sign makes the number relative to each note: 100 becomes 105 for a and c, and 80 becomes
    // 85 for b.
    p.Type(ES::kVelocity, "+5");
    // One octave up, whatever each note's pitch.
    p.Type(ES::kOctave, "+1");
    // The dialog reads a typed text when the field loses the focus, and the script reports that
    // itself. One octave up then shows as +0 letters and +12 MIDI numbers.
    p.dialog.OnComboBoxKillFocus(ES::kOctave);
    p.dialog.OnComboBoxKillFocus(ES::kNote);
    EXPECT_EQ(SelectedItem(p, ES::kNote), "+0");
    EXPECT_EQ(SelectedItem(p, ES::kMidi), "+12");
    p.PressOk();
  });
  frame->OnCommand(cmd::kEditSelected);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Edit Selected");
  EXPECT_EQ(a->GetVelocity(), 105);
  EXPECT_EQ(b->GetVelocity(), 85);
  EXPECT_EQ(c->GetVelocity(), 105);
  // An octave is seven letter steps, so 41 becomes 48 and 43 becomes 50.
  EXPECT_EQ(a->GetPitch(), 48);
  EXPECT_EQ(c->GetPitch(), 50);
  for (const auto& note : {a, b, c}) {
    EXPECT_EQ(note->GetDuration(), minim);
    EXPECT_EQ(note->GetTrack(), track) << "the track left as shown stays";
  }
  EXPECT_TRUE(list.GetRelayout()) << "the page is laid out again";
  const std::vector<std::string> edited = DumpSong(*env.song);
  frame->OnCommand(cmd::kUndo);
  EXPECT_EQ(DumpSong(*env.song), before);
  frame->OnCommand(cmd::kRedo);
  EXPECT_EQ(DumpSong(*env.song), edited);
}

// Gives one note values that the dialog may show in another form: a channel counted from one, a
// shift in other units, a sharpened low pitch. Pressing OK without a change must write nothing
// back, not even a rounded value.
TEST_F(FrameObjectCommandsTest, EditSelectedConfirmedUnchangedChangesNoNote) {
  context.GetControlFlags().oneBasedChannels = true;
  context.activeUnitsToQvUnits = 0.3;
  b->SetChannel(3);
  // Chosen together with the factor 0.3: 7 times 0.3 is 2.1 and 7 divided by 0.3 is 23.33, so no
  // whole number stands for it after a conversion either way.
  b->SetXAdjust(7);
  b->SetPitchAndAccidental(3, Accidental::Sharp);
  b->SetPatch(40);
  env.song->StartNewOperation("Shape", 1);
  const std::vector<std::string> before = DumpSong(*env.song);
  env.song->GetSelectList()->AddObject(b);
  dialogs.Then(ES::kTemplateId, [](FakeDialogPeer& p) {
    for (const int id : {ES::kStemDown, ES::kHeadFlipped, ES::kDrumHead, ES::kTriplet, ES::kGraceNote}) {
      // State 2 is the undecided one of a three-state box, which makes sense only when several
      // notes disagree.
      EXPECT_NE(p.Control(id).check, 2) << "one note: no box is undecided";
    }
    // Pitch 3 lies five octaves of seven letters below 38, the F of octave 4 (A of octave 4 is
    // 40), which gives F in octave -1.
    EXPECT_EQ(SelectedItem(p, ES::kOctave), "-1");
    EXPECT_EQ(SelectedItem(p, ES::kNote), "F");
    p.PressOk();
  });
  frame->OnCommand(cmd::kEditSelected);
  EXPECT_EQ(dialogs.opened, std::vector<int>{ES::kTemplateId});
  EXPECT_EQ(DumpSong(*env.song), before);
}

// The octave, letter, MIDI and drum fields show one pitch: a letter chosen
// names a MIDI pitch and its drum, a drum chosen names its pitch back. The
// beat field takes whole and relative positions and "[multiple]" only.
TEST_F(FrameObjectCommandsTest, EditSelectedKeepsPitchMidiAndDrumInStepAndChecksTheBeatText) {
  // One entry for each of the 128 MIDI numbers, the index being the number. Just two are named, so
  // every drum shown can be traced to its number.
  context.drumList.assign(128, "");
  context.drumList[38] = "Acoustic Snare";
  context.drumList[69] = "Cabasa";
  env.song->GetSelectList()->AddObject(a);
  const std::vector<std::string> before = DumpSong(*env.song);
  dialogs.Then(ES::kTemplateId, [](FakeDialogPeer& p) {
    // Octave 4 and letter A make MIDI 69, and entry 69 of the list is Cabasa. The note's own
    // pitch, a B, cannot have given that result.
    ComboChoices::Choose(p, ES::kOctave, "4");
    ComboChoices::Choose(p, ES::kNote, "A");
    EXPECT_EQ(SelectedItem(p, ES::kMidi), "69");
    EXPECT_EQ(SelectedItem(p, ES::kDrum), "Cabasa");
    EXPECT_FALSE(p.Control(ES::kDrum).enabled) << "drums are chosen for drum heads only";
    p.Click(ES::kDrumHead);
    // The way back: the snare is entry 38, and 38 is the D of octave 2, so the octave and letter
    // must follow the drum.
    ComboChoices::Choose(p, ES::kDrum, "Acoustic Snare");
    EXPECT_EQ(SelectedItem(p, ES::kMidi), "38");
    EXPECT_EQ(SelectedItem(p, ES::kOctave), "2");
    EXPECT_EQ(SelectedItem(p, ES::kNote), "D");
    for (const char* accepted : {"1:2", "+1:0:0", "[multiple]"}) {
      p.Type(ES::kBeat, accepted);
      EXPECT_EQ(p.Control(ES::kBeat).text, accepted);
    }
    // Remembers the count so far. Each of the two refused texts must add one beep, and the field
    // must not be left holding the refused text.
    const int beeps = p.beeps;
    for (const std::string refused : {"1:2:3:4", "x"}) {
      p.Type(ES::kBeat, refused);
      EXPECT_NE(p.Control(ES::kBeat).text, refused);
    }
    EXPECT_EQ(p.beeps, beeps + 2) << "each refused text is a beep";
    // A text can be a fair beginning and still no position: \"1:\" may stand while the user types
    // and is turned down only at OK.
    ExpectRefusedOnOk(p, {"an unfinished position", ES::kBeat, "1:", "Invalid beat value"});
    p.PressCancel();
  });
  frame->OnCommand(cmd::kEditSelected);
  EXPECT_EQ(DumpSong(*env.song), before);
}

// A beat typed into Edit Selected, confirmed with Enter or after leaving the
// field: one outside its bar (4/4), or a signed one that would move a
// selected note before the song's start or past its end (c ends the song at
// 2400), is refused with the field's message, the dialog staying open, and
// leaves the song and its undo steps as they were; a beat inside its bar and
// a move that stays inside the song are taken.
TEST_F(FrameObjectCommandsTest, EditSelectedRefusesABeatOutsideItsBarOrAMoveOutOfTheSong) {
  const Tick crotchet = env.song->GetCrotchetDuration();
  struct Case {
    const char* name;
    const char* typed;
    bool leave;
    // Empty also marks the row as one that is refused, and the script and the checks below both
    // branch on it.
    std::vector<Tick> ticks;  // where a and c end up; none when refused
  };
  // a starts at 0 and c at 1920. One beat back would put a at -960; 481 ticks on would put c at
  // 2401, one past the end, while 480 puts it exactly on 2400 and is taken. \"1:4\" has no sign,
  // so both notes go to 3 times 960, or 2880.
  const Case cases[] = {
      {"beat 5 of 4, Enter", "1:5", false, {}},
      {"beat 5 of 4, Tab then OK", "1:5", true, {}},
      {"beat 176 of 4", "1:176", false, {}},
      {"a beat back takes a before the start", "0:-1", false, {}},
      {"a tick too far takes c past the end", "+0:0:481", false, {}},
      {"beat 4 of the first bar", "1:4", false, {3 * crotchet, 3 * crotchet}},
      {"on to the end, Tab then OK", "+0:0:480", true, {480, 2400}},
  };
  const std::vector<std::string> before = DumpSong(*env.song);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    for (const auto& note : {a, c}) env.song->GetSelectList()->AddObject(note);
    dialogs.Then(ES::kTemplateId, [&row](FakeDialogPeer& p) {
      p.Type(ES::kBeat, row.typed);
      // Leaving the field lets the dialog read the text once before OK. Without it OK has to read
      // the text itself, and both ways must come to the same decision.
      if (row.leave) p.dialog.OnComboBoxKillFocus(ES::kBeat);
      p.PressOk();
      // For an accepted beat OK has already ended the dialog. A refused one is still open and has
      // to be cancelled, or the command would not come back.
      if (!row.ticks.empty()) return;
      EXPECT_FALSE(p.ended);
      EXPECT_EQ(p.messages, std::vector<std::string>{"Invalid beat value"});
      EXPECT_EQ(p.focused, ES::kBeat);
      p.PressCancel();
    });
    frame->OnCommand(cmd::kEditSelected);
    if (row.ticks.empty()) {
      EXPECT_EQ(DumpSong(*env.song), before);
      EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Notes");
      continue;
    }
    // The extra parentheses are for the preprocessor, which would take the comma inside the braces
    // as the start of another macro argument.
    EXPECT_EQ((std::vector<Tick>{a->GetTick(), c->GetTick()}), row.ticks);
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(DumpSong(*env.song), before);
  }
  // One dialog for each row: after a refusal the same dialog stays open and no second one is
  // started.
  EXPECT_EQ(dialogs.opened.size(), std::size(cases));
}

// A MIDI number or drum typed into its box gives the pitch whether OK comes
// with the focus still in the box (Enter) or after leaving it.
TEST_F(FrameObjectCommandsTest, EditSelectedTakesATypedMidiNumberOrDrumConfirmedWithEnter) {
  context.drumList.assign(128, "");
  context.drumList[38] = "Acoustic Snare";
  struct Case {
    const char* name;
    int field;
    const char* text;
    bool leave;
    // The expected pitch in letter steps. MIDI 64 is the E of octave 4, three letters below the A
    // at 40, so 37. MIDI 38 is the D of octave 2, two octaves or fourteen steps below the D at 36,
    // so 22.
    int step;
  };
  const Case cases[] = {
      {"MIDI, Enter", ES::kMidi, "64", false, 37},
      {"MIDI, Tab then OK", ES::kMidi, "64", true, 37},
      {"drum, Enter", ES::kDrum, "Acoustic Snare", false, 22},
      {"drum, Tab then OK", ES::kDrum, "Acoustic Snare", true, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.song->GetSelectList()->AddObject(a);
    const std::vector<std::string> before = DumpSong(*env.song);
    dialogs.Then(ES::kTemplateId, [&c](FakeDialogPeer& p) {
      // The drum box is disabled until the note has a drum head, so that box is ticked first.
      if (c.field == ES::kDrum) p.Click(ES::kDrumHead);
      p.Type(c.field, c.text);
      if (c.leave) p.dialog.OnComboBoxKillFocus(c.field);
      p.PressOk();
    });
    frame->OnCommand(cmd::kEditSelected);
    EXPECT_EQ(static_cast<int>(a->GetPitch()), c.step);
    // Takes the note back to its old pitch, so every row starts from the same song.
    frame->OnCommand(cmd::kUndo);
    EXPECT_EQ(DumpSong(*env.song), before);
  }
}

TEST_F(FrameObjectCommandsTest, EditSelectedOnLyricsAloneOpensTheLyricsDialogAsOneUndoStep) {
  // The lyrics dialog uses templates that the fixture's constructor does not define.
  DefineObjectEditorTemplates(dialogs);
  // Makes lyrics that differ only in tick and words, so the text is the field that shows
  // \"[multiple]\".
  const auto lyric = [this](Tick tick, const char* words) {
    return FiledFor<Lyric>(context, env, track, stave, tick, 20, 0, std::string(words),
                           SharedFont(FontDescription{}), TextAlignment::Left, Syllabic::Single, false,
                           LyricKind::Lyric, 0);
  };
  const auto first = lyric(0, "la");
  const auto second = lyric(960, "lo");
  // Keeps the making of the two lyrics out of the edit's step; the undo below must leave them in
  // the song with their old words.
  env.song->StartNewOperation("Lyrics", 1);
  for (const auto& each : {first, second}) env.song->GetSelectList()->AddObject(each);
  const std::vector<std::string> before = DumpSong(*env.song);
  dialogs.Then(dlg::SelectedLyricsDlg::kTemplateId, [](FakeDialogPeer& p) {
    EXPECT_EQ(p.Control(dlg::SelectedLyricsDlg::kText).text, "[multiple]");
    p.Type(dlg::SelectedLyricsDlg::kText, "ah");
    p.PressOk();
  });
  frame->OnCommand(cmd::kEditSelected);
  EXPECT_EQ(dialogs.opened, std::vector<int>{dlg::SelectedLyricsDlg::kTemplateId});
  EXPECT_EQ(first->GetText(), "ah");
  EXPECT_EQ(second->GetText(), "ah");
  EXPECT_TRUE(list.GetRelayout());
  // Undoes through the song itself, not through the frame's command. One call must restore both
  // lyrics, which shows that they were changed in a single step.
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);

  // A note among the lyrics is the notes' dialog.
  env.song->GetSelectList()->AddObject(a);
  // No script is queued for this second run, as only the choice of dialog matters here.
  frame->OnCommand(cmd::kEditSelected);
  EXPECT_EQ(dialogs.opened.back(), dlg::EditSelectedDlg::kTemplateId);
}

TEST_F(FrameObjectCommandsTest, EditSelectedRefusesASelectionOnALockedTrack) {
  ScriptedMessageBox box{kAnswerOk};
  env.song->GetSelectList()->AddObject(a);
  track->SetEditable(false);
  frame->OnCommand(cmd::kEditSelected);
  // The refusal comes before the dialog, so the user is not asked to fill in values that could not
  // be applied.
  EXPECT_TRUE(dialogs.opened.empty());
  ASSERT_EQ(box.Calls().size(), 1u);
  // Looks for a part of the message only, leaving its exact wording to the test of Clear on a
  // locked track.
  EXPECT_NE(box.Calls()[0].text.find("is locked"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
