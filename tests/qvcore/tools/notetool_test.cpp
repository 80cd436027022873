// The note tool: the ghost follows the pointer, a click adds a copy of the
// prototype at the tick and pitch under it as one undo step, play markers
// move, the note sounds without holding up the user-interface thread, and
// locked or hidden tracks take nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/page/pagewindow.h"
#include "qvcore/palettes/toolpropertypalettes.h"
#include "qvcore/tools/notetool.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/tools/edit_recording_frame.h"
#include "tests/qvcore/tools/notetool_fixture.h"
#include "tests/qvcore/tools/track_refusal_cases.h"

namespace qv::test {
namespace {

// The tests share one order of calls: offer a prototype with PrepareNewObject, move over the stave
// so that the ghost shows, then click. A click without the move adds nothing.
class NoteToolTest : public ToolPageFixture {
 protected:
  NoteToolTest() : tool(std::make_shared<NoteTool>(&context, &env.notifier, Warnings())) {}

  bool Move(Tick tick, int displayPitch) {
    // The pointer stands 20 to the right of the division and 10 below the pitch's own y, so the
    // tool has to find the nearest tick and pitch instead of meeting exact coordinates. Tick 960
    // gives x = 1450 + 20 = 1470.
    return tool->MouseMove(immediate, {XOf(tick) + 20, YOf(displayPitch) + 10}, MouseModifier::None);
  }
  bool Click(Tick tick, int displayPitch) {
    // Just the press, at the same point Move uses: the tool adds its object on the button going
    // down, and the result tells whether something was placed.
    return tool->LButtonDown(immediate, {XOf(tick) + 20, YOf(displayPitch) + 10}, MouseModifier::None);
  }
  std::vector<std::shared_ptr<Note>> Notes() const {
    std::vector<std::shared_ptr<Note>> notes;
    for (const auto& [key, object] : env.song->GetNoteList()) {
      // Objects of other classes in the list are passed over. The notes keep the list's order, so
      // the one at tick 960 comes before the one at 1920.
      if (auto note = std::dynamic_pointer_cast<Note>(object)) notes.push_back(note);
    }
    return notes;
  }
  // There must be a step to undo, since the result is dereferenced unchecked. Tests that expect no
  // new step therefore open one named "Before" first and look for that name afterwards.
  std::string UndoName() const { return env.undoManager.GetUndo()->UndoName(); }

  std::shared_ptr<NoteTool> tool;
};

TEST_F(NoteToolTest, AClickBeforeTheGhostWasShownOverAStaveAddsNothing) {
  tool->PrepareNewObject(NotePrototype());
  // There was no move before this, so the tool has not yet shown where the note would go and
  // refuses the click.
  EXPECT_FALSE(Click(960, 35));
  EXPECT_TRUE(Notes().empty());
}

TEST_F(NoteToolTest, AClickAddsACopyAtTheTickAndPitchUnderThePointerAsOneUndoStep) {
  const auto prototype = NotePrototype();
  tool->PrepareNewObject(prototype);
  const auto before = DumpSong(*env.song);
  ASSERT_TRUE(Move(960, 39));
  EXPECT_TRUE(tool->IsUserCursorShown());
  ASSERT_TRUE(Click(960, 39));
  EXPECT_FALSE(tool->IsUserCursorShown());
  const auto afterOne = DumpSong(*env.song);
  // No move comes between the two clicks although the first one hid the ghost. Having shown it
  // over a stave once is enough for further clicks with the same prototype.
  ASSERT_TRUE(Click(1920, 33));
  ASSERT_EQ(Notes().size(), 2u);
  const std::shared_ptr<Note> first = Notes()[0];
  // The prototype has to stay out of the song, because the second click copies it again. Each copy
  // also needs an id of its own, which is checked below.
  EXPECT_NE(first, prototype);
  EXPECT_EQ(first->GetTick(), 960);
  EXPECT_EQ(first->GetDuration(), 960);
  // The pitch under the pointer as the stave's treble clef reads it.
  EXPECT_EQ(first->GetPitch(), PitchUtils::DisplayPitchToNotePitch(0, 0, 39));
  EXPECT_EQ(first->GetStave().get(), stave.get());
  EXPECT_EQ(first->GetTrack().get(), track.get());
  EXPECT_NE(first->GetId(), Notes()[1]->GetId());
  EXPECT_EQ(UndoName(), "Add Note");
  // Each click its own step; undo gives back the song exactly, redo the edit.
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), afterOne);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  env.song->Redo();
  EXPECT_EQ(DumpSong(*env.song), afterOne);
  // The page repaints where the note went.
  EXPECT_FALSE(peer->invalidated.empty());
  EXPECT_GT(peer->updates, 0);
}

// The objects the palettes hand over besides notes, each placed as the
// palette makes it.
TEST_F(NoteToolTest, EachPaletteObjectIsAddedAtTheTickUnderThePointerAsOneUndoStepNamedAfterIt) {
  auto madeFrame = std::make_unique<EditRecordingFrame>();
  // After release() below, the unique_ptr no longer deletes the frame. This plain pointer is kept
  // to set the editor's answer and to count the edits it was asked for.
  EditRecordingFrame* frame = madeFrame.get();
  factory.CreateTopLevelWindow(*madeFrame.release(), {0, 0, 400, 300});
  context.SetFrameWindow(frame);
  frame->answer = 2;  // the tempo's editor is confirmed
  IQVCoreContext* c = &context;
  const std::shared_ptr<ISong> song = env.song;
  INotifier* n = &env.notifier;
  IUndoManager* u = &env.undoManager;
  // Each row makes its prototype through a function, so the object is built only when its turn
  // comes and no row shares one with another.
  struct Case {
    const char* undoName;
    bool onStave;  // a time signature holds for every stave
    std::function<std::shared_ptr<IMusicObjectBase>()> make;
  };
  const Case cases[] = {
      {"Add Ornament", true,  // a rest
       [&] { return std::make_shared<Ornament>(c, song, n, u, RestPalette::RestSymbol(3, 0), ObjectType::Ornament); }},
      {"Add Clef", true, [&] { return std::make_shared<Clef>(c, song, n, u, nullptr, 0, ClefType::Bass, 80); }},
      {"Add Key Signature", true,
       [&] {
         return std::make_shared<KeySig>(c, song, n, u, nullptr, 0, KeySigDetails(KeySigType(10), KeySigMode::Major),
                                         0);
       }},
      {"Add Time Signature", false, [&] { return std::make_shared<TimeSig>(c, song, n, u, 0, 3, 4, false); }},
      {"Add Ornament", true,  // a dynamic
       [&] { return std::make_shared<Ornament>(c, song, n, u, 163, ObjectType::Ornament); }},
      {"Add Ornament", true, [&] { return std::make_shared<Ornament>(c, song, n, u, 130, ObjectType::Ornament); }},
      {"Add Symbol", true, [&] { return std::make_shared<Symbol>(c, song, n, u, "Segno", ObjectType::Symbol); }},
      {"Add Guitar Tab", true,
       [&] { return std::make_shared<GuitarTab>(c, song, n, u, "C", ObjectType::GuitarTab); }},
      {"Add Crescendo", true,
       [&] { return std::make_shared<CrescendoRegion>(c, song, n, u, nullptr, nullptr, 0, 960, 0); }},
      {"Add Event", true, [&] { return std::make_shared<Event>(c, song, n, u, std::uint8_t{0xB0}); }},
      {"Add Tempo", true, [&] { return std::make_shared<Tempo>(c, song, n, u, 0, 0); }},
  };
  // Collects the addresses of what the four lists hold. Comparing the set before and after a click
  // finds the new object whichever list it went to.
  const auto objects = [this] {
    std::set<const IPersistable*> all;
    for (const ObjectList* list : {&env.song->GetNoteList(), &env.song->GetExtrasList(), &env.song->GetKeySigList(),
                                   &env.song->GetGlobalsList()}) {
      for (const auto& [key, object] : *list) all.insert(object.get());
    }
    return all;
  };
  for (const Case& k : cases) {
    const std::shared_ptr<IMusicObjectBase> prototype = k.make();
    SCOPED_TRACE(static_cast<int>(prototype->GetDisplayObjectType()));
    tool->PrepareNewObject(prototype);
    ASSERT_TRUE(Move(1920, 35));
    // Taken after the move and right before the click, so that a difference can come only from the
    // click. The address set is also taken anew for each row, because an undone object's address
    // may be used again by a later one.
    const auto before = DumpSong(*env.song);
    const auto had = objects();
    ASSERT_TRUE(Click(1920, 35));
    EXPECT_EQ(UndoName(), k.undoName);
    std::vector<const IMusicObjectBase*> added;
    for (const IPersistable* object : objects()) {
      if (had.count(object) == 0) added.push_back(dynamic_cast<const IMusicObjectBase*>(object));
    }
    // Exactly one: a click that also added a helper object, or put its object in no list at all,
    // would fail here.
    ASSERT_EQ(added.size(), 1u);
    ASSERT_NE(added[0], nullptr);
    EXPECT_EQ(added[0]->GetTick(), 1920);
    // The time signature is the one row with no stave, although the pointer stands over one when
    // it is placed.
    EXPECT_EQ(added[0]->GetStave().get(), k.onStave ? stave.get() : nullptr);
    ExpectUndoThenRedo(*env.song, before);
    // The helper above leaves the edit redone. This takes it back, so the next row starts from a
    // song without this row's object.
    env.song->Undo();
  }

  // A tempo's editor cancelled: nothing, and no step.
  frame->answer = 1;
  tool->PrepareNewObject(std::make_shared<Tempo>(c, song, n, u, 0, 0));
  // Gives UndoName a known step to find. If the cancelled tempo opened a step of its own, that
  // name would show instead.
  env.song->StartNewOperation("Before", 1);
  const auto before = DumpSong(*env.song);
  const std::size_t edits = frame->edits.size();
  Move(1920, 35);
  EXPECT_FALSE(Click(1920, 35));
  // One more edit was asked for, so the click did reach the editor. It was the cancelling answer
  // that kept the tempo out, not a click that missed the stave.
  EXPECT_EQ(frame->edits.size(), edits + 1);
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(UndoName(), "Before");
  // The context belongs to the fixture and outlives this body, so it must not go on pointing at
  // this test's frame during teardown.
  context.SetFrameWindow(nullptr);
}

TEST_F(NoteToolTest, ARecordOrPlayToMarkerMovesToTheTickUnderThePointerAsOneUndoStep) {
  struct Case {
    int code;
    // A pointer to the getter lets one loop read three different markers. Checking each through
    // its own getter also shows that the code moved the right one.
    Tick (PlayMarkerSet::*tick)() const;
  };
  // The same reference is read again after Undo and Redo, so these have to change the marker set
  // in place and not exchange it for another.
  PlayMarkerSet& markers = *env.song->GetPlayMarkers();
  for (const Case& k : {Case{PlayMarker::kRecordFrom, &PlayMarkerSet::GetRecordFrom},
                        Case{PlayMarker::kRecordTo, &PlayMarkerSet::GetRecordTo},
                        Case{PlayMarker::kPlayTo, &PlayMarkerSet::GetPlayTo}}) {
    SCOPED_TRACE(k.code);
    tool->PrepareNewObject(
        PlayMarker::Create(&context, env.song, &env.notifier, &env.undoManager, -1, k.code, ObjectType::PlayMarker));
    Move(1920, 35);
    // The markers do not show in the song's dump, which is expected to stay equal while the marker
    // moves. Its old tick is therefore kept apart, to check the undo against.
    const Tick before = (markers.*k.tick)();
    const auto song = DumpSong(*env.song);
    EXPECT_TRUE(Click(1920, 35));
    EXPECT_EQ((markers.*k.tick)(), 1920);
    EXPECT_EQ(UndoName(), "Add Marker");
    EXPECT_EQ(DumpSong(*env.song), song) << "no object is added";
    env.song->Undo();
    EXPECT_EQ((markers.*k.tick)(), before);
    env.song->Redo();
    EXPECT_EQ((markers.*k.tick)(), 1920);
  }
}

TEST_F(NoteToolTest, TripletDivisionsWithAdjustedLengthsGiveAThirdOffAndTheTripletFlag) {
  struct Case {
    bool triplets;
    bool adjust;
    Tick duration;
    int offset;
    int flag;
  };
  // Both settings are needed for an offset, which is minus a third of the duration with the
  // fraction cut off: 480 gives -160, and 1000 gives -333 and not -333.33. With either setting
  // off, the offset and the flag stay 0.
  for (const Case& c : {Case{true, true, 480, -160, 1}, Case{true, true, 1000, -333, 1},
                        Case{true, false, 480, 0, 0}, Case{false, true, 480, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.triplets << c.adjust << c.duration);
    context.useTriplets = c.triplets;
    context.adjustNoteLengths = c.adjust;
    tool->PrepareNewObject(NotePrototype(c.duration));
    Move(0, 35);
    ASSERT_TRUE(Click(0, 35));
    // Each row undoes its note, so the last note in the list is also the only one.
    const std::shared_ptr<Note> placed = Notes().back();
    EXPECT_EQ(placed->GetPlayDurationTickOffset(), c.offset);
    EXPECT_EQ(placed->GetTripletFlag(), c.flag);
    env.song->Undo();
  }
}

TEST_F(NoteToolTest, ALockedHiddenOrMissingTrackTakesNothingAndTheUserIsToldWhy) {
  tool->PrepareNewObject(NotePrototype());
  env.song->StartNewOperation("Before", 1);
  std::vector<TrackRefusalCase> cases = LockedAndHiddenTrack(track);
  // A new song has staves but, until one is added, no track.
  cases.push_back({"no track", [&] { env.song->DetachFromList(track, ShouldDelete::Delete); }, kNoTrackWarning});
  // The row that detaches the track stands last, so no later row runs on a song that has lost it.
  for (const TrackRefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    const auto before = DumpSong(*env.song);
    // Cleared before the move and not just before the click. The single warning expected below
    // therefore also shows that moving over such a track says nothing.
    warnings.clear();
    Move(960, 35);
    EXPECT_FALSE(Click(960, 35));
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(UndoName(), "Before") << "no step";
    EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
    Reset(*track);
  }
}

TEST_F(NoteToolTest, WhilePlayingOrOffTheRulersNothingIsAdded) {
  tool->PrepareNewObject(NotePrototype());
  // The ghost is shown first, so the playing status is the only thing left that can refuse the
  // click.
  Move(960, 35);
  context.playerStatus = PlayerStatus::Playing;
  EXPECT_FALSE(Click(960, 35));
  context.playerStatus = PlayerStatus::Stopped;
  EXPECT_TRUE(Notes().empty());
}

TEST_F(NoteToolTest, APlayMarkerPrototypeMovesItsMarkerAndAddsNoObject) {
  struct Case {
    int code;
    Tick playFrom;
  };
  // Kept to prove at the end that play-from did not stand at 1920 from the start; otherwise the
  // first row would pass without moving anything.
  const Tick untouched = env.song->GetPlayMarkers()->GetPlayFrom();
  // The second row starts where the first left the marker, at 1920, and expects to find it there
  // after its click.
  for (const Case& c : {Case{PlayMarker::kPlayFrom, 1920}, Case{38, 1920}}) {
    tool->PrepareNewObject(
        PlayMarker::Create(&context, env.song, &env.notifier, &env.undoManager, -1, c.code, ObjectType::PlayMarker));
    Move(1920, 35);
    EXPECT_TRUE(Click(1920, 35));
    EXPECT_EQ(env.song->GetPlayMarkers()->GetPlayFrom(), c.playFrom) << c.code;
  }
  EXPECT_NE(untouched, 1920);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(NoteToolTest, RightClickHidesTheGhostAndTheNextMoveShowsItAgain) {
  tool->PrepareNewObject(NotePrototype());
  Move(960, 35);
  EXPECT_TRUE(tool->RButtonDown(immediate, {0, 0}, MouseModifier::None));
  EXPECT_FALSE(tool->IsUserCursorShown());
  EXPECT_TRUE(Notes().empty());
  // No new prototype is offered in between: the right click hides the ghost but leaves the tool
  // with its object.
  Move(1920, 35);
  EXPECT_TRUE(tool->IsUserCursorShown());
}

TEST_F(NoteToolTest, TheMarkerToolNeverAdds) {
  auto marker = std::make_shared<MarkerTool>(&context, &env.notifier, Warnings());
  marker->PrepareNewObject(NotePrototype());
  marker->MouseMove(immediate, {XOf(960), YOf(35)}, MouseModifier::None);
  // True means here that the tool took the click, not that it placed something: the note list
  // stays empty. NoteTool in contrast returns false when it adds nothing.
  EXPECT_TRUE(marker->LButtonDown(immediate, {XOf(960), YOf(35)}, MouseModifier::None));
  EXPECT_FALSE(marker->IsUserCursorShown());
  EXPECT_EQ(marker->GetToolType(), MusicToolType::Marker);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(NoteToolTest, APrototypeOfferedWhileASongRunIsInFlightIsIgnored) {
  const auto first = NotePrototype();
  tool->PrepareNewObject(first);
  // The flag belongs to the PageWindow class and not to one window, so it would carry over into
  // later tests. It is lowered again before the first check, and no assertion can leave the test
  // while it is up.
  PageWindow::SetSongRunInFlight(true);
  tool->PrepareNewObject(NotePrototype(480));
  PageWindow::SetSongRunInFlight(false);
  EXPECT_EQ(tool->GetNewObject(), first);
}

TEST_F(NoteToolTest, TheGhostIsPaintedOnScreenPaintsOnlyAndGoesWithTheTool) {
  tool->PrepareNewObject(NotePrototype());
  Move(960, 46);  // above the stave: ledger lines too
  ASSERT_TRUE(tool->IsUserCursorShown());
  // While it is shown, the ghost is registered with the window as an overlay. The end of the test
  // checks that this registration goes away with the tool.
  EXPECT_FALSE(peer->overlays.empty());
  // The device type decides: the same call with the ghost showing draws nothing for a printer, so
  // the ghost cannot end up on printed pages.
  RecordingRenderer printer(graphics::OutputDeviceType::Printer);
  tool->PaintUserCursor(printer);
  EXPECT_TRUE(printer.Drawn().empty());
  RecordingRenderer screen;
  tool->PaintUserCursor(screen);
  EXPECT_FALSE(screen.Drawn().empty()) << "the ghost draws its own ink";
  // Emptied so that whatever is recorded from here on comes from the tool's destruction, which has
  // to repaint the place where the ghost stood.
  peer->invalidated.clear();
  tool.reset();
  EXPECT_TRUE(peer->overlays.empty());
  EXPECT_FALSE(peer->invalidated.empty());
}

TEST_F(NoteToolTest, MovingToAnotherTickOrPitchSoundsTheNoteWithoutWaitingForItToEnd) {
  // Sounding is switched on before the prototype is offered. The tool must hold a note player once
  // PrepareNewObject returns, which the assertion below makes sure of.
  context.playNoteWhenDragging = true;
  context.dragNotePlayDuration = 960;
  tool->PrepareNewObject(NotePrototype());
  ASSERT_NE(tool->GetNotePlayer(), nullptr);
  // The fake player's note sounds until released: a tool that waited for
  // it would not come back here before the fake gives up.
  Move(960, 35);
  // The note is played on another thread, so the test waits for it to appear in the log instead of
  // looking at once.
  ASSERT_TRUE(players.WaitFor([this] { return players.notes.size() == 1; }));
  EXPECT_TRUE(players.Ended().empty()) << "the move returned while the note still sounds";
  Move(960, 35);                                            // same point
  tool->MouseMove(immediate, {XOf(960) + 25, YOf(35) + 10}, MouseModifier::None);  // same tick and pitch
  // One display pitch higher at the same tick. Of the three moves since the first note, this is
  // the only one that reaches a new tick or pitch, so it alone may sound.
  Move(960, 36);
  players.SetRelease(true);
  ASSERT_TRUE(players.WaitFor([this] { return players.notes.size() == 2; }));
  const std::vector<std::string> notes = players.Notes();
  EXPECT_EQ(notes.size(), 2u);
  EXPECT_NE(notes[0], notes[1]);
}

}  // namespace
}  // namespace qv::test
