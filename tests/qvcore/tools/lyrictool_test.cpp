/*
 * Drives the lyric tool and the text tool as a user would and checks the song, the undo history,
 * the marker, the notices and the warnings that result. A test opens an edit with BeginEdit or a
 * click, hands over typed text through Type, and ends with Enter, Tab, a cancel, a mode change or
 * a switch of tool. The fixture shares one song, display list and notice recorder between the
 * tools. Undo checks rest on an operation named "Before" that is started ahead of the edit: if it
 * is still on top, the edit made no step.
 */
#include "qvcore/tools/lyrictool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/text.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/theme/palette.h"
#include "qvcleancore/theme/theme_role.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/tools/musictoolmanager.h"
#include "qvcore/tools/texttool.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/displaylist_fixture.h"
#include "tests/qvcore/tools/track_refusal_cases.h"
#include "tests/support/recording_subscriber.h"

namespace qv::test {
namespace {

// A page with notes at ticks 0, 960 and 1920, a lyric tool, and recorders for the edit notices and
// the warnings. The notes are on the display list as well as in the song, and the space key and
// word splitting step from one to the next.
class LyricToolTest : public DisplayListPageFixture {
 protected:
  // The replacement loader answers just the two strings that the page text tests expect as undo
  // names; other ids give an empty string. SetResourceStringLoader hands back the loader it
  // replaces, which is kept for the destructor.
  LyricToolTest() : m_previousLoader(SetResourceStringLoader([](int id) -> std::string {
                      if (id == 318) return "Edit Text";
                      if (id == 374) return "Add Text";
                      return {};
                    })) {
    a = AddNote(0);
    b = AddNote(960);
    c = AddNote(1920);
    for (const auto& n : {a, b, c}) list.AddObjectToDisplay(n->GetId());
    list.SetRelayout(false);
    notices.WatchProperty(PropertyId::LyricToolEditText);
    // Gives the undo history a known top entry, so UndoName has something to read and a test can
    // tell whether an edit added a step.
    env.song->StartNewOperation("Before", 1);
  }
  // The loader is shared beyond this fixture, so the previous one has to go back or later tests
  // would read these strings.
  ~LyricToolTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  // A position on line kLine of the fixture's stave, with no ruler given.
  ScorePos Under(Tick tick) { return ScorePos(tick, nullptr, stave, kLine); }
  // The text is the whole content of the edit field, not the latest key: typing "lo" is sent as
  // "l" and then "lo". TextTool derives from LyricTool, so this serves both.
  void Type(LyricTool& tool, const std::string& text) { tool.OnStatusEditChar(text); }
  // The syllables of the song by tick: text, syllabic and extender.
  std::vector<std::string> Syllables() {
    // Follows the order of the song's note list and skips whatever is not a Lyric. Staff texts are
    // Lyric objects too, so they are included, and the result does not show their kind or line.
    std::vector<std::string> found;
    for (const auto& [key, object] : env.song->GetNoteList()) {
      if (const auto lyric = std::dynamic_pointer_cast<Lyric>(object)) {
        found.push_back(lyric->GetText() + "/" + SyllabicName(lyric->GetSyllabic()) +
                        (lyric->GetExtend() ? "_" : ""));
      }
    }
    return found;
  }
  // Reads the step that would be undone next; the history must not be empty.
  std::string UndoName() { return env.undoManager.GetUndo()->UndoName(); }
  // A single syllable on the stave, not yet in the song.
  std::shared_ptr<Lyric> Syllable(Tick tick, int line, const std::string& text, LyricKind kind = LyricKind::Lyric) {
    // The caller decides where it goes: AddToList puts it in the song, Place gives it a box on the
    // page. Some tests do just the latter, so the syllable can be clicked while the song stays
    // without it.
    return std::make_shared<Lyric>(&context, env.song, &env.notifier, &env.undoManager, track, stave, tick, line, 0,
                                   text, SharedFont(FontDescription{}), TextAlignment::Left, Syllabic::Single, false,
                                   kind, 0);
  }
  // Needs "Before" to be the step right under the edit, and a dump taken just ahead of the edit.
  // One undo must bring "Before" back to the top, which fails if the edit was split into two
  // steps. The final redo leaves the edit in place for the rest of the test.
  void ExpectOneUndoStep(const std::vector<std::string>& before, const std::string& name) {
    EXPECT_EQ(UndoName(), name);
    ExpectUndoThenRedo(*env.song, before);
    env.song->Undo();
    EXPECT_EQ(UndoName(), "Before") << "the whole edit is one step";
    env.song->Redo();
  }

  // Stores the message and answers true, as if the user had agreed. The callback holds a pointer
  // to the fixture, so it must not outlive it.
  ToolWarningCallback Warnings() {
    return [this](const std::string& message, IQVBaseWindow::CanDisableWarning, std::function<bool()>,
                  std::function<void(bool)>) {
      warnings.push_back(message);
      return true;
    };
  }

  static constexpr int kLine = 27;
  std::shared_ptr<Note> a, b, c;
  RecordingSubscriber notices{env.notifier};
  std::vector<std::string> warnings;
  // Members are initialised in order of declaration, so the tool is built after notices and
  // warnings but before m_previousLoader, that is, before the string loader is swapped.
  std::shared_ptr<LyricTool> tool = std::make_shared<LyricTool>(&context, &env.notifier, Warnings());

 private:
  ResourceStringLoader m_previousLoader;
};

// Traces "lo- ve a-b-c_" over three notes: the space after "lo-" places it at 0 and moves to 960,
// the space after "ve" moves to 1920, and Enter splits the rest from there.
TEST_F(LyricToolTest, SyllablesTypedUnderTheNotesJoinWordsWithHyphensInOneUndoStep) {
  const auto before = DumpSong(*env.song);
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  Type(*tool, "l");
  Type(*tool, "lo-");
  Type(*tool, "lo- ");
  EXPECT_EQ(state.m_marker.GetTick(), 960) << "a space moves on to the next note";
  Type(*tool, "ve");
  Type(*tool, "ve ");
  Type(*tool, "a-b-c_");
  tool->OnEnterKey();
  // The hyphen makes "lo" the beginning of a word, so "ve", which has none, ends it. At 1920 "a"
  // still counts as a beginning although "b" and "c" are dropped for want of notes.
  EXPECT_EQ(Syllables(), (std::vector<std::string>{"lo/begin", "ve/end", "a/begin"}))
      << "b has no note left to go to";
  // "begin" comes from opening the edit, and the two "next" match the two spaces typed.
  EXPECT_EQ(notices.PropertyValues(PropertyId::LyricToolEditText),
            (std::vector<std::string>{"begin", "next", "next", "end", "end"}));
  // Syllables placed by the spaces and by Enter must all be undone together, although they were
  // entered at different moments.
  ExpectOneUndoStep(before, "Add Lyric");
}

TEST_F(LyricToolTest, EnterSplitsAWordOverTheNextNotesWithAnExtenderOnTheLast) {
  // Starting at tick 0 leaves a note for each of the three parts, unlike the test above, where the
  // same text started on the last note.
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  Type(*tool, "a-b-c_");
  tool->OnEnterKey();
  EXPECT_EQ(Syllables(), (std::vector<std::string>{"a/begin", "b/middle", "c/end_"}));
  // Hyphens and underscores alone place nothing.
  const auto before = DumpSong(*env.song);
  // Tick 480 lies between the notes at 0 and 960 and holds no syllable, yet an edit may start
  // there.
  ASSERT_TRUE(tool->BeginEdit(Under(480)));
  Type(*tool, "-_");
  tool->OnEnterKey();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(LyricToolTest, AnOpenedSyllableIsEditedReplacedOrDeletedAndAnUnchangedOneMakesNoStep) {
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  Type(*tool, "lo-");
  tool->OnEnterKey();
  // Puts a fresh "Before" on top of the "Add Lyric" step, so the unchanged Enter below can be seen
  // to add nothing.
  env.song->StartNewOperation("Before", 1);
  const auto placed = DumpSong(*env.song);
  notices.Clear();
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  // The notice carries the text after "edit:". The stored syllable is "lo" with Syllabic::Begin,
  // and the hyphen is put back for editing.
  EXPECT_EQ(notices.PropertyValues(PropertyId::LyricToolEditText), std::vector<std::string>{"edit:lo-"});
  tool->OnEnterKey();
  EXPECT_EQ(UndoName(), "Before");
  EXPECT_EQ(DumpSong(*env.song), placed);

  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  Type(*tool, "la");
  tool->OnEnterKey();
  // Without a hyphen the word no longer continues, so the syllabic goes from begin to single along
  // with the text.
  EXPECT_EQ(Syllables(), std::vector<std::string>{"la/single"});
  ExpectOneUndoStep(placed, "Edit Lyric");

  env.song->StartNewOperation("Before", 1);
  const auto edited = DumpSong(*env.song);
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  // Emptying the field of an opened syllable and pressing Enter deletes it, under an undo name of
  // its own.
  Type(*tool, "");
  tool->OnEnterKey();
  EXPECT_TRUE(Syllables().empty());
  ExpectOneUndoStep(edited, "Delete Lyric");
}

// Nothing ends the edit at 960 explicitly: no Enter and no space. The next BeginEdit has to place
// "two" itself.
TEST_F(LyricToolTest, TextTypedForANewSyllableIsPlacedWhenAnotherSyllableIsOpened) {
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  Type(*tool, "one");
  tool->OnEnterKey();
  ASSERT_TRUE(tool->BeginEdit(Under(960)));
  Type(*tool, "two");
  // Opening the syllable at 0 keeps what was typed at 960.
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  // Cancels just the edit of "one", which was opened last; "two" is already in the song by then.
  tool->CancelEdit();
  EXPECT_EQ(Syllables(), (std::vector<std::string>{"one/single", "two/single"}));
}

TEST_F(LyricToolTest, BackspaceReopensTheLastSyllableAndCtrlUpMovesToTheNextLineKeepingWhatWasTyped) {
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  Type(*tool, "lo ");
  ASSERT_EQ(state.m_marker.GetTick(), 960);
  notices.Clear();
  // Backspace in an empty field: the edit goes back from 960 to the syllable placed before it.
  tool->OnLyricBackspace("");
  EXPECT_EQ(notices.PropertyValues(PropertyId::LyricToolEditText), std::vector<std::string>{"edit:lo"});
  EXPECT_EQ(state.m_marker.GetTick(), 0) << "back where lo was placed";
  tool->CancelEdit();

  ASSERT_TRUE(tool->BeginEdit(Under(960)));
  Type(*tool, "hi");
  tool->OnCtrlArrowKey(true);
  EXPECT_EQ(state.m_marker.GetPitch(), kLine + 4) << "no line above: four steps up";
  // The field on the new line is empty, so Enter adds no third syllable.
  tool->OnEnterKey();
  EXPECT_EQ(Syllables(), (std::vector<std::string>{"lo/single", "hi/single"}));
}

TEST_F(LyricToolTest, NewSyllablesTakeTheAlignmentOfTheSettingsAndStaffTextKeepsItsSpaces) {
  context.GetControlFlags().lyricAlignment = TextAlignment::Centred;
  // Mode 1 is staff text and mode 0 lyrics, the same numbers FindLyric takes as its last argument.
  tool->SetTextMode(1);
  ASSERT_TRUE(tool->BeginEdit(Under(0)));
  EXPECT_EQ(tool->GetLyricAlignment(), 1);
  // A no-break space typed (two bytes) is kept as a plain one.
  Type(*tool, "molto\xC2\xA0rit-ard \xC2\xA0");
  tool->OnEnterKey();
  // In this mode the hyphen and the inner space are plain characters, so one object results. The
  // text ends in a space and a no-break space, which become two spaces and are not trimmed.
  EXPECT_EQ(Syllables(), std::vector<std::string>{"molto rit-ard  /single"});
}

// Switching between lyrics and staff text while typing enters what was
// typed as what it was typed as; the next text takes the new mode.
TEST_F(LyricToolTest, TextTypedBeforeTheModeChangesIsEnteredAsTypedInTheOldMode) {
  struct Case {
    int from;
    int to;
    const char* typed;
    Tick tick;
  };
  // The cases use different ticks so that the object placed by the first is not opened by the
  // second.
  for (const Case c : {Case{0, 1, "la", 0}, Case{1, 0, "rit.", 960}}) {
    SCOPED_TRACE(c.typed);
    tool->SetTextMode(c.from);
    ASSERT_TRUE(tool->BeginEdit(Under(c.tick)));
    Type(*tool, c.typed);
    // Changing the mode places the pending text and closes the edit, with no Enter.
    tool->SetTextMode(c.to);
    EXPECT_FALSE(tool->IsEditing());
    EXPECT_EQ(tool->GetTextMode(), c.to);
    const std::shared_ptr<Lyric> placed = env.song->FindLyric(stave, kLine, c.tick, c.from);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetText(), c.typed);
    // Nothing may turn up under the new mode, which would mean the mode was switched before the
    // text was placed.
    EXPECT_EQ(env.song->FindLyric(stave, kLine, c.tick, c.to), nullptr);
  }
}

TEST_F(LyricToolTest, AClickOpensTheFirstSyllableInListOrderWithinThePickAreaOrStartsOneOnANearbyLine) {
  context.GetControlFlags().pickArea = 3;
  // The pick area is in device pixels while boxes and clicks are in logical units, so the three
  // pixels are converted.
  const int d = immediate.DeviceToLogicalLength(3);
  // Two boxes of syllables on line kLine that overlap, "two" first in the list.
  Place(Syllable(960, kLine, "two"), DisplayObjectType::Lyric, {1350, 1700, 1450, 1950});
  // The boxes overlap from x 1350 to 1400. A click at 1375 hits both, and "two" wins because it
  // was placed on the list first, not because of its tick.
  Place(Syllable(0, kLine, "one"), DisplayObjectType::Lyric, {1290, 1700, 1400, 1950});
  list.SetRelayout(false);
  struct Case {
    geom::Point<int> click;
    const char* notice;
    int line;  // of a new syllable
  };
  // A line of 0 marks a click that opens an existing syllable. For the others it is the pitch
  // expected of the new syllable: 1890 is 40 below the band and snaps to kLine, 2050 is 200 below
  // and gives 26.
  const Case cases[] = {
      {{1375, 1800}, "edit:two", 0},      // on both
      {{1450 + d, 1800}, "edit:two", 0},  // beside "two" within the pick area
      {{1290 - d, 1800}, "edit:one", 0},
      // Off the boxes: within a line gap of the line's band (1800 to
      // 1850) the new syllable goes on that line, farther off where clicked.
      {{1700, 1890}, "begin", kLine},
      // The pitch under the pointer on the system shown (its top at y
      // 1000), not on a page the marker's page lookup laid out unseen.
      {{1700, 2050}, "begin", 26},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.click.x << "," << k.click.y);
    notices.Clear();
    ASSERT_TRUE(tool->LButtonDown(immediate, k.click, MouseModifier::None));
    EXPECT_EQ(notices.PropertyValues(PropertyId::LyricToolEditText), std::vector<std::string>{k.notice});
    if (k.line != 0) {
      ASSERT_TRUE(tool->GetEditObject());
      EXPECT_EQ(tool->GetEditObject()->GetPitch(), k.line);
      // The marker has to follow the new syllable's line, including the line taken from a nearby
      // band.
      EXPECT_EQ(state.m_marker.GetPitch(), k.line);
    }
  }
  tool->CancelEdit();
  // The two clicked syllables were placed on the page but not in the song, so an empty result
  // shows that opening and cancelling added none.
  EXPECT_TRUE(Syllables().empty());
}

TEST_F(LyricToolTest, TheSyllablesOfTheMarkersLineAreHighlightedInsetByALineGapInAThirtyPercentMix) {
  // Of the four only "one" and "two" are lyrics on the marker's line.
  Place(Syllable(0, kLine, "one"), DisplayObjectType::Lyric, {1000, 1700, 1300, 1950});
  // "up" sits on another line and "rit." is a staff text; neither may be highlighted.
  Place(Syllable(960, kLine + 4, "up"), DisplayObjectType::Lyric, {1300, 1500, 1600, 1750});
  Place(Syllable(960, kLine, "rit.", LyricKind::Text), DisplayObjectType::Lyric, {1300, 1700, 1600, 1950});
  Place(Syllable(1920, kLine, "two"), DisplayObjectType::Lyric, {1600, 1700, 1900, 1960});
  list.SetRelayout(false);
  EXPECT_TRUE(tool->GetOverlayRects().empty()) << "no marker";
  state.SetMarker(Under(960));
  struct Case {
    bool dark;
    Colour base, selection, mixed;
  };
  // The mix is 30% selection and 70% base. Light: red is 0.7 * 255 = 178.5, rounded to 179, and
  // blue is 0.3 * 200 + 178.5 = 238.5, rounded to 239. Dark: the base is black, so 100, 200, 10
  // become 30, 60, 3.
  for (const Case& k : {Case{false, Colour(0xFF, 255, 255, 255), Colour(0xFF, 0, 0, 200), Colour(0xFF, 179, 179, 239)},
                        Case{true, Colour(0xFF, 0, 0, 0), Colour(0xFF, 100, 200, 10), Colour(0xFF, 30, 60, 3)}}) {
    SCOPED_TRACE(k.dark ? "dark" : "light");
    context.themeColours = MakeBuiltInPalette(k.dark);
    context.themeColours.Set(ThemeRole::Selection, k.selection);
    // A dark theme mixes into its paper, a light one into the page colour.
    if (k.dark) context.themeColours.Set(ThemeRole::CanvasPaper, k.base);
    // In the dark case the page colour is a grey unlike the paper, so mixing into the wrong one
    // would show: red would come out near 120 instead of 30.
    context.pageColour = k.dark ? 0x808080 : k.base.ToColorRef();
    // Each box shrinks by 100 on its four sides: 1000 to 1300 across becomes 1100 to 1200, and
    // 1700 to 1950 down becomes 1800 to 1850.
    EXPECT_EQ(tool->GetOverlayRects(), (std::vector<ToolOverlayRect>{{{1100, 1800, 1200, 1850}, k.mixed},
                                                                     {{1700, 1800, 1800, 1860}, k.mixed}}));
  }
}

TEST_F(LyricToolTest, TheTextToolEditsAStaffTextAsASyllableOfKindText) {
  const auto text = std::make_shared<TextTool>(&context, &env.notifier, ToolWarningCallback{});
  // Put in the song as well as on the page, since the edit has to change the stored object.
  const auto staffText = Syllable(960, kLine + 8, "rit.", LyricKind::Text);
  env.song->AddToList(staffText);
  Place(staffText, DisplayObjectType::Lyric, {1400, 1100, 1500, 1200});
  list.SetRelayout(false);
  env.song->StartNewOperation("Before", 1);
  const auto before = DumpSong(*env.song);
  ASSERT_TRUE(text->LButtonDown(immediate, {1450, 1150}, MouseModifier::None));
  EXPECT_TRUE(text->IsEditingStaffText());
  EXPECT_EQ(notices.PropertyValues(PropertyId::LyricToolEditText), std::vector<std::string>{"edit:rit."});
  Type(*text, "a tempo");
  text->OnEnterKey();
  std::vector<std::string> kinds;
  for (const auto& [key, object] : env.song->GetNoteList()) {
    if (const auto lyric = std::dynamic_pointer_cast<Lyric>(object)) {
      kinds.push_back(lyric->GetText() + (lyric->GetKind() == LyricKind::Text ? " (text)" : " (lyric)"));
      EXPECT_EQ(lyric->GetTick(), 960);
    }
  }
  // One entry, still of kind text: the edit replaces the old staff text and does not add a lyric
  // beside it.
  EXPECT_EQ(kinds, std::vector<std::string>{"a tempo (text)"});
  ExpectOneUndoStep(before, "Edit Lyric");
}

TEST_F(LyricToolTest, TheTextToolShowsTheMarkerAgainWhereItWasOnceAPageTextIsAccepted) {
  const auto text = std::make_shared<TextTool>(&context, &env.notifier, ToolWarningCallback{});
  const geom::Point<int> at{1200, 900};
  // The click hits no object, so it starts a new page text at that point.
  ASSERT_TRUE(text->LButtonDown(immediate, at, MouseModifier::None));
  Type(*text, "Largo");
  EXPECT_FALSE(state.m_markerDisplay.visible) << "the typed text hides it";
  text->OnEnterKey();
  ASSERT_EQ(env.song->GetTextList().size(), 1u);
  EXPECT_TRUE(state.m_markerDisplay.visible);
  EXPECT_EQ(state.m_markerDisplay.point, at);
}

TEST_F(LyricToolTest, TheTextToolAddsEditsAndRemovesPageTextsOneStepEach) {
  const auto text = std::make_shared<TextTool>(&context, &env.notifier, ToolWarningCallback{});
  const auto before = DumpSong(*env.song);
  const geom::Point<int> at{1200, 900};
  ASSERT_TRUE(text->LButtonDown(immediate, at, MouseModifier::None));
  Type(*text, "Hello there");
  // Tab accepts the text just as Enter does in the other tests.
  text->OnTabKey();
  ASSERT_EQ(env.song->GetTextList().size(), 1u);
  const auto added = std::dynamic_pointer_cast<Text>(env.song->GetTextList().front());
  ASSERT_TRUE(added);
  EXPECT_EQ(added->GetText(), "Hello there");
  EXPECT_EQ(added->GetWhere(), at);
  EXPECT_EQ(added->GetOnPages(), context.GetCurrentPage());
  EXPECT_EQ(added->GetAlignment(), TextAlignment::Left);
  ExpectOneUndoStep(before, "Add Text");

  env.song->StartNewOperation("Before", 1);
  const auto placed = DumpSong(*env.song);
  // The new text is put on the display list by hand so that a click can find it; being the last
  // added, it is the back of the list, where its position is read.
  list.AddObjectToDisplay(added->GetId());
  list.SetRelayout(false);
  notices.Clear();
  const geom::Point<int> on = list.GetObjects().back()->GetPosition();
  ASSERT_TRUE(text->LButtonDown(immediate, on, MouseModifier::None));
  // Just the first notice is checked, whatever follows it.
  EXPECT_EQ(notices.PropertyValues(PropertyId::LyricToolEditText).front(), "edit:Hello there");
  text->OnEnterKey();
  EXPECT_EQ(UndoName(), "Before") << "unchanged";
  ASSERT_TRUE(text->LButtonDown(immediate, on, MouseModifier::None));
  Type(*text, "Hi");
  text->OnEnterKey();
  // Read through the pointer obtained when the text was added, so the edit must change that object
  // in place.
  EXPECT_EQ(added->GetText(), "Hi");
  ExpectOneUndoStep(placed, "Edit Text");

  env.song->StartNewOperation("Before", 1);
  const auto edited = DumpSong(*env.song);
  ASSERT_TRUE(text->LButtonDown(immediate, on, MouseModifier::None));
  Type(*text, "");
  text->OnEnterKey();
  EXPECT_TRUE(env.song->GetTextList().empty());
  // Removing a page text is named "Edit Text", whereas emptying a syllable gives "Delete Lyric".
  ExpectOneUndoStep(edited, "Edit Text");
}

TEST_F(LyricToolTest, WhatWasTypedIsKeptWhenTheUserSwitchesToAnotherTool) {
  MusicToolManager manager(&context, &env.notifier, Warnings());
  manager.SetCurrentTool(MusicToolType::Lyric);
  const auto lyric = std::dynamic_pointer_cast<LyricTool>(manager.GetCurrentTool());
  ASSERT_TRUE(lyric);
  const auto before = DumpSong(*env.song);
  ASSERT_TRUE(lyric->BeginEdit(Under(0)));
  Type(*lyric, "lo");
  // Switching tools has to place the pending syllable, as Enter would, and as one undo step.
  manager.SetCurrentTool(MusicToolType::Text);
  EXPECT_EQ(Syllables(), std::vector<std::string>{"lo/single"});
  ExpectOneUndoStep(before, "Add Lyric");

  env.song->StartNewOperation("Before", 1);
  const auto text = std::dynamic_pointer_cast<TextTool>(manager.GetCurrentTool());
  ASSERT_TRUE(text);
  ASSERT_TRUE(text->LButtonDown(immediate, {1200, 900}, MouseModifier::None));
  Type(*text, "Largo");
  // The same rule for a page text, here on leaving the text tool.
  manager.SetCurrentTool(MusicToolType::Pointer);
  ASSERT_EQ(env.song->GetTextList().size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<Text>(env.song->GetTextList().front())->GetText(), "Largo");
  EXPECT_EQ(UndoName(), "Add Text");
}

// The upper stave's lyric room lies inside the lower stave's band too: a
// click there belongs to the upper stave whichever stave the cursor was on.
TEST_F(LyricToolTest, ASyllableClickedUnderTheUpperOfTwoStavesGoesOnTheUpperStave) {
  const std::shared_ptr<Stave> lower = AddStave("Lower");
  lower->SetScreenOffset(1200);
  const auto both = MakeRuler(1000, 3400, stave, lower,
                              {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1900, 3840, RuleMarkType::Bar)}, 0,
                              3840);
  layout.AddRuler(both);
  layout.SetCurrentRuler(both);
  // The cursor is put on the lower stave on purpose: a tool that took the stave from the cursor
  // would fail here.
  state.SetCursor(ScorePos(0, both, lower, kLine));
  // Lines of the upper stave from 1400 to 1800; its lyric room below them.
  ASSERT_TRUE(tool->LButtonDown(immediate, {1500, 2000}, MouseModifier::None));
  Type(*tool, "la");
  tool->OnEnterKey();
  std::vector<std::string> staves;
  for (const auto& [key, object] : env.song->GetNoteList()) {
    if (const auto lyric = std::dynamic_pointer_cast<Lyric>(object)) staves.push_back(lyric->GetStave()->GetStaveName());
  }
  // "Piano" is the fixture's own stave, the upper one; the added stave is called "Lower".
  EXPECT_EQ(staves, std::vector<std::string>{"Piano"});
}

// Where nothing may be written the tools say why at once and keep nothing
// of the attempt: no object, no undo step, the typed text not taken in.
TEST_F(LyricToolTest, TheLyricAndTextToolsRefuseALockedHiddenOrMissingTrackWithOneMessage) {
  // Reports into the same list of warnings as the lyric tool, so one check covers both.
  const auto text = std::make_shared<TextTool>(&context, &env.notifier, Warnings());
  struct Tool {
    const char* name;
    std::function<bool()> start;
  };
  const Tool tools[] = {
      {"new syllable", [&] { return tool->BeginEdit(Under(960)); }},
      {"page text", [&] { return text->LButtonDown(immediate, {1200, 900}, MouseModifier::None); }},
  };
  for (const TrackRefusalCase& k : LockedAndHiddenTrack(track)) {
    for (const Tool& t : tools) {
      SCOPED_TRACE(::testing::Message() << k.name << " " << t.name);
      k.set();
      const auto before = DumpSong(*env.song);
      warnings.clear();
      EXPECT_FALSE(t.start());
      // Both tools get text and Enter after the refusal, to show that neither kept a half-open
      // edit.
      Type(*tool, "la");
      Type(*text, "la");
      tool->OnEnterKey();
      text->OnEnterKey();
      EXPECT_EQ(DumpSong(*env.song), before);
      EXPECT_EQ(UndoName(), "Before") << "no step";
      // Exactly one message: the start gives it, and the typing and Enter that follow stay silent.
      EXPECT_EQ(warnings, std::vector<std::string>{k.warning});
      // Undoes what k.set() did to the track, so the next tool starts from the same state.
      Reset(*track);
    }
  }
  // A song whose only track went: the syllable would be on no track.
  for (const auto& n : {a, b, c}) env.song->DetachFromList(n, ShouldDelete::Delete);
  // The notes were detached first, so the track goes last and the song is left without one.
  env.song->DetachFromList(track, ShouldDelete::Delete);
  env.song->StartNewOperation("Before", 1);
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    const auto before = DumpSong(*env.song);
    warnings.clear();
    EXPECT_FALSE(t.start());
    EXPECT_EQ(DumpSong(*env.song), before);
    EXPECT_EQ(warnings, std::vector<std::string>{kNoTrackWarning});
  }
}

TEST_F(LyricToolTest, ASyllableOrTextOfALockedTrackIsNotOpened) {
  const auto text = std::make_shared<TextTool>(&context, &env.notifier, Warnings());
  const auto syllable = Syllable(0, kLine, "lo");
  env.song->AddToList(syllable);
  Place(syllable, DisplayObjectType::Lyric, {1290, 1700, 1400, 1950});
  ASSERT_TRUE(text->LButtonDown(immediate, {1200, 900}, MouseModifier::None));
  Type(*text, "Largo");
  text->OnEnterKey();
  ASSERT_EQ(env.song->GetTextList().size(), 1u);
  list.AddObjectToDisplay(env.song->GetTextList().front()->GetId());
  list.SetRelayout(false);
  const geom::Point<int> onText = list.GetObjects().back()->GetPosition();
  env.song->StartNewOperation("Before", 1);
  // Locked only now, because the page text above could not have been entered on a locked track.
  track->SetEditable(false);
  const auto before = DumpSong(*env.song);
  struct Case {
    const char* name;
    std::function<bool()> open;
    // The tool that receives the typing; the page text case passes the TextTool as its LyricTool
    // base.
    std::shared_ptr<LyricTool> tool;
  };
  const Case cases[] = {
      {"syllable", [&] { return tool->LButtonDown(immediate, {1350, 1800}, MouseModifier::None); }, tool},
      {"syllable at the marker", [&] { return tool->BeginEdit(Under(0)); }, tool},
      {"page text", [&] { return text->LButtonDown(immediate, onText, MouseModifier::None); }, text},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    warnings.clear();
    EXPECT_FALSE(k.open());
    // An empty field with Enter would delete an object that had been opened, so an unchanged dump
    // proves that none was.
    Type(*k.tool, "");
    k.tool->OnEnterKey();
    EXPECT_EQ(DumpSong(*env.song), before) << "nothing deleted";
    EXPECT_EQ(UndoName(), "Before");
    EXPECT_EQ(warnings.size(), 1u);
  }
}

}  // namespace
}  // namespace qv::test
