/*
 * Drives the pointer tool with presses, moves and releases on a page with three notes, and checks
 * what becomes selected, moved, played or edited. A press and release near each other count as a
 * click, which picks; a wider drag moves the pressed object or the selection it belongs to, or
 * draws a selecting band on empty paper. The fixture's helpers turn a note into a point and a
 * point into these events. Results are read from the selection, song dumps, undo names, warnings
 * and the recording frame, and each test starts with an undo step named "Before".
 */
#include "qvcore/tools/pointertool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/tools/asyncnoteplayer.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/qvcore/tools/edit_recording_frame.h"
#include "tests/support/fake_click_players.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

constexpr MouseModifier kNone = MouseModifier::None;
constexpr MouseModifier kShift = MouseModifier::Shift;
constexpr MouseModifier kCtrl = MouseModifier::Control;
constexpr MouseModifier kExtra = MouseModifier::ExtraButton;

class PointerToolTest : public DisplayListPageFixture {
 protected:
  PointerToolTest()
      : m_previousLoader(SetResourceStringLoader([](int id) -> std::string {
          // The undo names compared below come from these two ids, so they do not depend on the
          // platform's resources. The loader that was there before is kept by the initializer and
          // put back in the destructor.
          if (id == 324) return "Edit Note";
          if (id == 325) return "Move Selected Objects";
          return {};
        })) {
    // With snapping off, a drag in time is not pulled to the ruler marks. The one test about
    // snapping turns it on for itself.
    context.snap = Snap::Off;
    auto madeFrame = std::make_unique<EditRecordingFrame>();
    frame = madeFrame.get();
    factory.CreateTopLevelWindow(*madeFrame.release(), {0, 0, 400, 300});
    context.SetFrameWindow(frame);
    // Three notes a crotchet apart, at pitches 41, 43 and 45. One unit of pitch is half of kGap on
    // the page, so dragging by a whole kGap changes it by 2.
    a = AddNote(0, 41);
    b = AddNote(960, 43);
    c = AddNote(1920, 45);
    for (const auto& n : {a, b, c}) list.AddObjectToDisplay(n->GetId());
    // A raised flag makes the tool drop its remembered pick candidates, so it is lowered once the
    // notes are in the list. Tests that place more objects lower it again.
    list.SetRelayout(false);
    env.song->StartNewOperation("Before", 1);
  }
  ~PointerToolTest() override {
    // The context must not keep pointing at the frame while the rest of the fixture is taken down.
    context.SetFrameWindow(nullptr);
    SetResourceStringLoader(std::move(m_previousLoader));
  }

  ISelectList& Selection() { return *env.song->GetSelectList(); }
  bool Selected(const std::shared_ptr<Note>& note) {
    return Selection().Contains(static_cast<const ISelectable*>(note.get()));
  }
  std::string UndoName() { return env.undoManager.GetUndo()->UndoName(); }
  // A note may be displayed in several parts, so the type is compared too and the first head found
  // is returned. A note that is not on display gives null, which At does not check for.
  DisplayablePtr HeadOf(const std::shared_ptr<Note>& note) {
    for (const DisplayablePtr& d : list.GetObjects()) {
      if (d->GetMusicObject() == note && d->GetType() == DisplayObjectType::Note) return d;
    }
    return nullptr;
  }
  // Looks the head up afresh on each call. A point taken before a drag or an undo may no longer
  // lie on the note afterwards.
  geom::Point<int> At(const std::shared_ptr<Note>& note) { return HeadOf(note)->GetPosition(); }

  void Click(geom::Point<int> p, MouseModifier m = kNone) {
    tool->LButtonDown(immediate, p, m);
    tool->LButtonUp(immediate, p, m);
  }
  // The extra move halfway makes the tool follow a target that changes on the way. The outcome
  // must depend on where the drag ends and not on the stop in between.
  void Drag(geom::Point<int> from, geom::Point<int> to, MouseModifier m = kNone) {
    tool->LButtonDown(immediate, from, m);
    tool->MouseMove(immediate, {(from.x + to.x) / 2, (from.y + to.y) / 2}, m);
    tool->MouseMove(immediate, to, m);
    tool->LButtonUp(immediate, to, m);
  }

  EditRecordingFrame* frame = nullptr;
  std::shared_ptr<Note> a;
  std::shared_ptr<Note> b;
  std::shared_ptr<Note> c;
  struct Warning {
    std::string text;
    IQVBaseWindow::CanDisableWarning kind;
  };
  std::vector<Warning> warnings;
  // Built before the constructor's body runs, so before the frame is set and the notes exist. It
  // stands after the warnings in the class, so it is destroyed before the list its callback writes
  // to.
  std::shared_ptr<PointerTool> tool = std::make_shared<PointerTool>(
      &context, &env.notifier,
      [this](const std::string& text, IQVBaseWindow::CanDisableWarning kind, std::function<bool()>,
             std::function<void(bool)>) {
        warnings.push_back({text, kind});
        return true;
      });

 private:
  ResourceStringLoader m_previousLoader;
};

TEST_F(PointerToolTest, ClicksOnOneSpotStepThroughTheStackedObjects) {
  RecordingSubscriber statuses(env.notifier);
  // The status text is how the test sees the stepping: it names the picked object and, when
  // several lie under the point, its place among them.
  statuses.WatchProperty(PropertyId::StatusWindowPick);
  // Two more boxes on a's head: three candidates under one point.
  const geom::Point<int> p = At(a);
  Place(b, DisplayObjectType::Note, {p.x - 2, p.y - 2, p.x + 2, p.y + 2});
  Place(c, DisplayObjectType::Note, {p.x - 3, p.y - 3, p.x + 3, p.y + 3});
  list.SetRelayout(false);

  std::vector<const IMusicObjectBase*> picked;
  // Three candidates and four clicks, so the last one has to wrap round from 3/3 to 1/3. The x
  // alternates between p.x and p.x + 1.
  for (int i = 0; i < 4; ++i) {
    Click({p.x + i % 2, p.y});  // within the pick area of the first click
    ASSERT_EQ(Selection().size(), 1u) << "a plain click leaves exactly the picked object selected";
    picked.push_back(tool->GetPickCandidates()[tool->GetPickIndex()]->GetMusicObject().get());
  }
  EXPECT_EQ(statuses.PropertyValues(PropertyId::StatusWindowPick),
            (std::vector<std::string>{"Note 1/3", "Note 2/3", "Note 3/3", "Note 1/3"}));
  EXPECT_EQ(picked[0], picked[3]);
  EXPECT_NE(picked[0], picked[1]);
  EXPECT_NE(picked[1], picked[2]);

  // A click elsewhere starts again; modifier bit 4 steps even far away.
  statuses.Clear();
  Click(At(b));
  // The extra button steps through the candidates of the last click, wherever the pointer is. That
  // list holds one note here, so the same text comes again; the plain click after it builds a new
  // list of three.
  Click({p.x + 300, p.y + 300}, kExtra);
  Click({p.x, p.y});
  EXPECT_EQ(statuses.PropertyValues(PropertyId::StatusWindowPick),
            (std::vector<std::string>{"Note", "Note", "Note 1/3"}));

  // A changed display list drops the remembered candidates.
  list.SetRelayout(true);
  statuses.Clear();
  // On the same spot without the raised flag this click would have gone on to 2/3. Starting at 1/3
  // shows that the candidates were gathered again.
  Click({p.x, p.y});
  EXPECT_EQ(statuses.PropertyValues(PropertyId::StatusWindowPick), (std::vector<std::string>{"Note 1/3"}));
}

TEST_F(PointerToolTest, ClickSelectsAndShiftOrCtrlToggles) {
  Click(At(a));
  EXPECT_TRUE(Selected(a));
  Click(At(b), kShift);
  EXPECT_TRUE(Selected(a) && Selected(b));
  Click(At(c), kCtrl);
  EXPECT_EQ(Selection().size(), 3u);
  Click(At(b), kCtrl);
  EXPECT_FALSE(Selected(b)) << "Ctrl-click on a selected object removes it";
  Click(At(a), kShift);
  EXPECT_FALSE(Selected(a)) << "Shift-click on a selected object removes it";
  // All but c were removed above or are removed by this click: b by Ctrl and a by Shift, which
  // leaves c selected already. The plain click must not toggle it off.
  Click(At(c));
  EXPECT_EQ(Selection().size(), 1u);
  EXPECT_TRUE(Selected(c)) << "a plain click on a selected object leaves it the only one";
  EXPECT_FALSE(peer->mouseCaptured);
}

TEST_F(PointerToolTest, RubberBandSelectsReplacesAddsAndRemovesByModifier) {
  const geom::Point<int> pa = At(a);
  const geom::Point<int> pc = At(c);
  // Around a and b, not c.
  const geom::Point<int> from{pa.x - 40, pa.y - 400};
  // The band's right edge lies halfway between the heads of b and c, and it reaches 400 above and
  // below a's head, so it takes in a and b wherever they stand on the stave.
  const geom::Point<int> to{(At(b).x + pc.x) / 2, pa.y + 400};

  struct Case {
    MouseModifier modifier;
    bool aBefore, cBefore;
    bool a, b, c;
  };
  // The band always covers a and b. In the Ctrl row a and c are selected beforehand: a is taken
  // out, b is not added because the band only removes, and c stays because it lies outside.
  const Case cases[] = {
      {kNone, false, true, true, true, false},   // replaces
      {kShift, false, true, true, true, true},   // adds
      {kCtrl, true, true, false, false, true},   // removes
      {kExtra, true, true, false, false, true},  // removes
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.modifier));
    Selection().DeselectAll();
    if (k.aBefore) Selection().AddObject(a);
    if (k.cBefore) Selection().AddObject(c);
    // Kept because a click would move the marker. Comparing it after the release shows that the
    // end of a band is not treated as a click.
    const geom::Point<int> marker = state.m_markerDisplay.point;
    tool->LButtonDown(immediate, from, k.modifier);
    tool->MouseMove(immediate, to, k.modifier);
    EXPECT_EQ(peer->overlays.size(), 1u) << "the band shows while the button is down";
    EXPECT_TRUE(tool->IsDragging());
    tool->LButtonUp(immediate, to, k.modifier);
    EXPECT_TRUE(peer->overlays.empty());
    EXPECT_EQ(Selected(a), k.a);
    EXPECT_EQ(Selected(b), k.b);
    EXPECT_EQ(Selected(c), k.c);
    EXPECT_EQ(state.m_markerDisplay.point, marker) << "a band is no click: the marker stays";
  }
}

TEST_F(PointerToolTest, AReleaseNearThePressIsAClickEvenAfterAWiderMove) {
  const geom::Point<int> p = At(a);
  tool->LButtonDown(immediate, p, kNone);
  // Far enough to begin a drag. The release next to the press then decides that it was a click
  // after all, whatever happened in between.
  tool->MouseMove(immediate, {p.x, p.y - 200}, kNone);
  EXPECT_TRUE(tool->IsDragging());
  // Taken in the middle of the drag, so that it catches a release which would still carry out the
  // move.
  const auto before = DumpSong(*env.song);
  tool->LButtonUp(immediate, {p.x + 1, p.y}, kNone);
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_TRUE(Selected(a));
  EXPECT_FALSE(tool->IsUserCursorShown());
  EXPECT_FALSE(tool->IsDragging());
}

TEST_F(PointerToolTest, DraggingANoteUpAStepIsOneUndoStep) {
  const auto before = DumpSong(*env.song);
  const geom::Point<int> p = At(a);
  const NotePitch pitch = a->GetPitch();
  // Upwards on the page is a smaller y, so half a gap less raises the pitch by one. The x is
  // unchanged, and so the tick has to stay at 0.
  Drag(p, {p.x, p.y - kGap / 2});
  EXPECT_EQ(a->GetPitch(), pitch + 1);
  EXPECT_EQ(a->GetTick(), 0);
  EXPECT_EQ(UndoName(), "Edit Note");
  EXPECT_TRUE(Selected(a));
  EXPECT_FALSE(peer->mouseCaptured);
  EXPECT_EQ(state.m_markerDisplay.point, geom::Point<int>{}) << "the drag puts the marker back";

  // Undo has to give back the song exactly, and Redo the same edit. Comparing whole dumps also
  // catches a change to some other object.
  const auto after = DumpSong(*env.song);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  env.song->Redo();
  EXPECT_EQ(DumpSong(*env.song), after);
}

TEST_F(PointerToolTest, DraggingANoteInTimeMovesItToTheTickUnderThePointer) {
  const auto before = DumpSong(*env.song);
  const geom::Point<int> p = At(a);
  const NotePitch pitch = a->GetPitch();
  Drag(p, {p.x + 150, p.y + kGap});
  // The expected tick is read from the page's cursor, where the drag left it, and not worked out
  // from x. The note must land at the very place the cursor showed.
  const Tick dropped = state.m_cursor.GetTick();
  ASSERT_TRUE(state.m_cursor.IsValid());
  EXPECT_GT(dropped, 0);
  EXPECT_EQ(a->GetTick(), dropped);
  EXPECT_EQ(a->GetPitch(), pitch - 2);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(PointerToolTest, ADragSnapsToTheMarksOfTheDraggedObjectAndABandToDivisionsAlone) {
  context.snap = Snap::On;
  // Between divisions at 1400 and 1600: a pad, a triplet division and a
  // clef change.
  for (const RuleMark& mark : {RuleMark(1400, 960, RuleMarkType::Division), RuleMark(1450, 1200, RuleMarkType::Pad),
                               RuleMark(1480, 1280, RuleMarkType::Triplet), RuleMark(1560, 1700, RuleMarkType::Clef),
                               RuleMark(1600, 1920, RuleMarkType::Division)}) {
    ruler->AddRuleMark(mark);
  }
  const auto lyric = std::make_shared<Lyric>(&context, env.song, &env.notifier, &env.undoManager, track, stave, 0, 27,
                                             0, "la", SharedFont(FontDescription{}), TextAlignment::Left,
                                             Syllabic::Single, false, LyricKind::Lyric, 0);
  const auto beam = Beam::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, 40, 40, 1);
  // The lyric and the beam get boxes by hand, each around x = 1300 and at different heights, so
  // that a press at 1300, 1890 or 1300, 2010 meets just one of them.
  Place(lyric, DisplayObjectType::Lyric, {1280, 1880, 1320, 1900});
  Place(beam, DisplayObjectType::Beam, {1280, 2000, 1320, 2020});
  list.SetRelayout(false);
  const geom::Point<int> band{1300, 2150};  // empty paper

  // Note a is pressed where it stands after the row before.
  struct Case {
    const char* kind;
    geom::Point<int> press;  // {0, 0}: on note a
    int dropX;
    Tick tick;
  };
  // The nearest mark that the dragged object may use wins. At 1475 the triplet division at 1480 is
  // 5 away, but the lyric passes it over and takes the pad at 1450. At 1555 the beam takes the
  // clef change at 1560; the note skips it, and of the marks left 1600 is 45 away and 1480 is 75.
  // The band at 1455 ignores the pad 5 away for the division at 1400.
  const Case cases[] = {
      {"note to the pad", {}, 1455, 1200},
      {"note to the triplet division", {}, 1475, 1280},
      {"lyric past the triplet division to the pad", {1300, 1890}, 1475, 1200},
      {"beam to the clef change", {1300, 2010}, 1555, 1700},
      {"note past the clef change to the division", {}, 1555, 1920},
      {"band after a drag, past the pad to the division", band, 1455, 960},
  };
  // The rows build on each other. The band comes last, after drags that used pads and clef
  // changes, to show that the marks allowed for a drag do not stay in force for it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    const geom::Point<int> press = k.press == geom::Point<int>{} ? At(a) : k.press;
    // The height does not change, so only the horizontal snapping is at work.
    Drag(press, {k.dropX, press.y});
    ASSERT_TRUE(state.m_cursor.IsValid());
    EXPECT_EQ(state.m_cursor.GetTick(), k.tick);
    if (k.press == geom::Point<int>{}) {
      EXPECT_EQ(a->GetTick(), k.tick) << "the note lands where it snapped";
    }
  }
}

TEST_F(PointerToolTest, ADragSoundsTheNoteAtEachNewPitchWithoutWaitingForIt) {
  // The fake's notes sound until released: a player that blocked would hold
  // the drag until then.
  ClickPlayerLog log;
  context.playNoteWhenDragging = true;
  // The fake player is wrapped in the asynchronous one, which is what is tested here: the fake's
  // notes last until released, and the drag must not wait for them.
  tool->SetNotePlayer(MakeAsyncNotePlayer(std::make_unique<FakeNotePlayer>(log, 7)));
  const geom::Point<int> p = At(a);
  tool->LButtonDown(immediate, p, kNone);
  tool->MouseMove(immediate, {p.x, p.y - kGap / 2}, kNone);
  // The first note has to have started before the next move comes, so that both pitches are sure
  // to be sounded and not just the last.
  ASSERT_TRUE(log.WaitFor([&] { return log.notes.size() == 1; }));
  tool->MouseMove(immediate, {p.x, p.y - kGap}, kNone);
  tool->LButtonUp(immediate, {p.x, p.y - kGap}, kNone);
  // Two half gaps upwards take 41 to 43. In the note numbers logged below this is 71 to 72 to 74,
  // because B to C is one semitone and C to D two.
  EXPECT_EQ(a->GetPitch(), 43);
  EXPECT_TRUE(log.Ended().empty()) << "the first note still sounds: the drag went on without it";
  log.SetRelease(true);
  ASSERT_TRUE(log.WaitFor([&] { return log.notes.size() == 2; }));
  // B4 (71) dragged to C5, then to D5, on the note's own track.
  EXPECT_EQ(log.Notes(), (std::vector<std::string>{"7: 0 0 72 64 0", "7: 0 0 74 64 0"}));
  tool->ClearNotePlayer();  // before the log it writes to goes
}

TEST_F(PointerToolTest, PressingASelectedObjectDragsTheWholeSelection) {
  Selection().AddObject(a);
  Selection().AddObject(b);
  const auto before = DumpSong(*env.song);
  const geom::Point<int> p = At(b);
  // The press is on b, but a is selected as well and has to move by the same two steps: 41 to 43,
  // and b from 43 to 45. That b now has the same pitch as c does not matter.
  Drag(p, {p.x, p.y - kGap});
  EXPECT_EQ(a->GetPitch(), 43);
  EXPECT_EQ(b->GetPitch(), 45);
  EXPECT_EQ(c->GetPitch(), 45) << "c was not selected";
  EXPECT_EQ(UndoName(), "Move Selected Objects");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);

  // Pressing an unselected object first deselects the rest.
  const geom::Point<int> q = At(c);
  // Selection alone decides what moves: c was outside it, so the press makes c the only selected
  // object, and a keeps the 41 that the undo gave back.
  Drag(q, {q.x, q.y - kGap / 2});
  EXPECT_EQ(Selection().size(), 1u);
  EXPECT_TRUE(Selected(c));
  EXPECT_EQ(a->GetPitch(), 41);
  EXPECT_EQ(c->GetPitch(), 46);
}

TEST_F(PointerToolTest, ADragThatWouldMoveObjectsOnALockedOrHiddenTrackIsRefusedWithAMessage) {
  // The second track holds one note, d, while a stays on the track that may be changed. The
  // selection thus mixes an object that may move with one that may not.
  const std::shared_ptr<Track> other = env.AddTrack("Other");
  auto d = Note::Create(&context, env.song, &env.notifier, &env.undoManager, other, stave, 2880, 47, 960, 100,
                        Note::kTrackPatch, 255, 0, Orientation::Up, false, HeadType::Normal, Accent::None, true,
                        ObjectAttributes{}, AfterTouchList{}, 0, 0, 0, 0, Links{}, 0, false);
  env.song->AddToList(d);
  list.AddObjectToDisplay(d->GetId());
  list.SetRelayout(false);
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide ? "hidden" : "locked");
    Selection().DeselectAll();
    Selection().AddObject(a);
    Selection().AddObject(d);
    // One value sets both properties, so that each pass has one reason to refuse: false locks the
    // track and shows it, true unlocks it and hides it.
    other->SetEditable(hide);
    other->SetHidden(hide);
    warnings.clear();
    const auto before = DumpSong(*env.song);
    const geom::Point<int> p = At(a);
    // The press is on a, which could move by itself. Because d is selected too the whole drag is
    // refused, and a stays where it is.
    Drag(p, {p.x, p.y - kGap});
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Before") << "no undo step was opened";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, hide ? "The track \"Other\" is hidden: show it to change what it holds."
                                     : "The track \"Other\" is locked: unlock it to change what it holds.");
    EXPECT_EQ(warnings[0].kind, IQVBaseWindow::kCannotDisable);
    EXPECT_FALSE(peer->mouseCaptured);
  }
  // On a track that may be changed the same drag moves both.
  other->SetHidden(false);
  // The last pass left the track unlocked, so showing it was enough to make it changeable.
  warnings.clear();
  const geom::Point<int> p = At(a);
  Drag(p, {p.x, p.y - kGap});
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(a->GetPitch(), 43);
  EXPECT_EQ(d->GetPitch(), 49);
}

// A note of a locked track cannot be picked: dragging from it is told,
// instead of drawing a band that selects what it crosses.
TEST_F(PointerToolTest, DraggingANoteOfALockedTrackSaysWhyAndSelectsNothing) {
  track->SetEditable(false);
  const geom::Point<int> p = At(b);
  const auto before = DumpSong(*env.song);
  // The drag runs from b to beyond c. Had it turned into a band, something on its way could have
  // been selected, which the empty selection below rules out.
  Drag(p, {At(c).x + kGap, p.y + kGap});
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_TRUE(Selection().empty()) << "no band";
  EXPECT_TRUE(peer->overlays.empty());
  EXPECT_FALSE(peer->mouseCaptured);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text, "The track \"Piano\" is locked: unlock it to change what it holds.");
  // A plain click beside it still just moves the marker, without a word.
  Click(p);
  // Still the one warning from the drag: the click added none.
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(PointerToolTest, DoubleClickEditsTheObjectOrTheCursorStave) {
  const geom::Point<int> p = At(b);
  tool->LButtonDown(immediate, p, kNone);
  tool->LButtonUp(immediate, p, kNone);
  // The double click takes the place of the second press, after a full first click, and has its
  // own release. The tool must ask for one edit in the whole sequence.
  tool->LButtonDblClk(immediate, p, kNone);
  tool->LButtonUp(immediate, p, kNone);
  ASSERT_EQ(frame->edits.size(), 1u);
  EXPECT_EQ(frame->edits[0].object, b.get());
  EXPECT_EQ(frame->edits[0].part, DisplayObjectType::Note);

  // On empty paper: the stave under the cursor; the release that ends the
  // double click does not move the marker.
  const geom::Point<int> empty{p.x + 200, p.y + 300};
  tool->LButtonDown(immediate, empty, kNone);
  tool->LButtonUp(immediate, empty, kNone);
  // Set after the first click, as the test needs a cursor on a known stave when the double click
  // asks which stave to edit.
  state.SetCursor(ScorePos(0, ruler, stave, 35));
  const geom::Point<int> marker = state.m_markerDisplay.point;
  tool->LButtonDblClk(immediate, empty, kNone);
  // A position that nothing else here produces. If the release moved the marker, even back to
  // where it was, this value would be lost.
  state.m_markerDisplay.point = {1, 1};
  tool->LButtonUp(immediate, empty, kNone);
  ASSERT_EQ(frame->edits.size(), 2u);
  EXPECT_EQ(frame->edits[1].object, static_cast<const IMusicObjectBase*>(stave.get()));
  EXPECT_EQ(state.m_markerDisplay.point, (geom::Point<int>{1, 1}));
  (void)marker;
}

TEST_F(PointerToolTest, RightClickOnEmptyPaperOpensTheMenuOwnedByTheMainWindow) {
  struct Shown {
    IWindow* command = nullptr;
    IWindow* point = nullptr;
    geom::Point<int> at;
    std::vector<ContextMenuItem> items;
  };
  std::vector<Shown> shown;
  // The replacement applies beyond this fixture and refers to the local list above, so the earlier
  // function has to be put back before the test ends.
  const PointerContextMenuFunction previous = SetPointerContextMenu(
      [&](IWindow& command, IWindow& point, const geom::Point<int>& at, const std::vector<ContextMenuItem>& items) {
        shown.push_back({&command, &point, at, items});
      });
  const geom::Point<int> empty{At(a).x + 200, At(a).y + 300};
  EXPECT_TRUE(tool->RButtonDown(immediate, empty, kNone));
  ASSERT_EQ(shown.size(), 1u);
  // The menu gets two windows: the frame, which receives the chosen command, and the page window,
  // to which the point belongs. The point is passed in device units, hence the conversion below.
  EXPECT_EQ(shown[0].command, frame);
  EXPECT_EQ(shown[0].point, window);
  EXPECT_EQ(shown[0].at, immediate.LogicalToDevice(empty));
  std::vector<int> ids;
  std::vector<std::string> texts;
  for (const ContextMenuItem& item : shown[0].items) {
    // Separators are written as 0, so one list of numbers checks the commands, their order and
    // their grouping. The positions used for the texts below count the separators too: 20 is
    // command 317 and 22 is 32921.
    ids.push_back(item.separator ? 0 : item.commandId);
    texts.push_back(item.text);
  }
  EXPECT_EQ(ids, (std::vector<int>{24322, 24323, 24324, 213, 24326, 0, 210, 212, 211, 0, 216, 0, 32908, 32906, 32907,
                                   32909, 0, 310, 311, 316, 317, 356, 32921, 0, 332}));
  EXPECT_EQ(texts[3], "Paste Special");
  EXPECT_EQ(texts[20], "Compress/Expand");
  EXPECT_EQ(texts[22], "Auto Layout Whole Score");

  // On one of two selected objects: Edit Selected is posted, no menu.
  Selection().AddObject(a);
  Selection().AddObject(b);
  // Emptied so that the single message found afterwards must come from this right click. It
  // carries 216, the same command the menu offers at position 10.
  factory.queue.clear();
  tool->RButtonDown(immediate, At(a), kNone);
  EXPECT_EQ(shown.size(), 1u);
  ASSERT_EQ(factory.queue.size(), 1u);
  EXPECT_EQ(factory.queue[0].peer, factory.PeerOf(*frame));
  EXPECT_EQ(factory.queue[0].wParam, 216u);

  // Nothing while the left button is down.
  tool->LButtonDown(immediate, empty, kNone);
  // False, and no menu was added to the list: while the left button is down the tool leaves the
  // right one alone, so a press in progress is not disturbed.
  EXPECT_FALSE(tool->RButtonDown(immediate, empty, kNone));
  tool->LButtonUp(immediate, empty, kNone);
  EXPECT_EQ(shown.size(), 1u);
  SetPointerContextMenu(previous);
}

TEST_F(PointerToolTest, TheMenuEndsWithHideAndShowWhenOnlyTupletsAreSelected) {
  const auto tuplet = Triplet::Create(&context, env.song, &env.notifier, &env.undoManager, track, stave, a, b,
                                      ObjectAttributes{}, 1, 0, 0, 0, 3);
  Selection().AddObject(tuplet);
  auto items = PointerContextMenuItems(&Selection());
  // The usual 25 entries, then a separator and two commands, which therefore stand at 25, 26 and
  // 27.
  ASSERT_EQ(items.size(), 28u);
  EXPECT_TRUE(items[25].separator);
  EXPECT_EQ(items[26].commandId, 220);
  EXPECT_EQ(items[26].text, "Hide");
  EXPECT_EQ(items[27].commandId, 221);
  EXPECT_EQ(items[27].text, "Show");
  // One note among the selection is enough to take Hide and Show away again. A null selection is
  // accepted and gives the same 25 entries.
  Selection().AddObject(a);
  EXPECT_EQ(PointerContextMenuItems(&Selection()).size(), 25u);
  EXPECT_EQ(PointerContextMenuItems(nullptr).size(), 25u);
}

}  // namespace
}  // namespace qv::test
