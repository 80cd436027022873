/*
 * Checks the status line: its text fields, its page box, the lyric entry it hosts, and its
 * buttons. Make builds a line of a given width from the context as it stands, so settings read at
 * the start are changed before it. After that, notifications move the state, while clicks and edit
 * calls stand in for the user. Results are read from the window's getters, from the edit control
 * the factory made, from the peer's tool tips and repaint requests, and from the frame's
 * accelerator number and posted commands.
 */
#include "qvcore/panes/statuswindow.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/settings/controlflags.h"
#include "qvcore/display/pitchutils.h"
#include "qvcore/panes/iconbutton.h"
#include "tests/qvcore/panes/pane_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/recording_subscriber.h"

namespace qv {
namespace {

// The result holds the digits without their prefix, and true for a page or false for a bar.
// Leading zeros are kept in the text, a prefix alone gives empty digits, and a number whose value
// is 0 is refused. The limit is on the value, not the length: 2147483647 passes behind three
// zeros, one more fails, and 2000 nines must be refused without overflowing.
TEST(ParseGotoTarget, ReadsPagesAndBarsAndRejectsTheRest) {
  struct Case {
    std::string text;
    std::optional<GotoTarget> expected;
  };
  const std::vector<Case> cases{
      {"12", GotoTarget{"12", true}},   {"p12", GotoTarget{"12", true}}, {"P7", GotoTarget{"7", true}},
      {"b12", GotoTarget{"12", false}}, {"B12", GotoTarget{"12", false}}, {"b", GotoTarget{"", false}},
      {"p", GotoTarget{"", true}},      {"007", GotoTarget{"007", true}}, {"b010", GotoTarget{"010", false}},
      {"", std::nullopt},               {"0", std::nullopt},             {"b0", std::nullopt},
      {"000", std::nullopt},            {"12a", std::nullopt},           {"x", std::nullopt},
      {"bb1", std::nullopt},            {" 1", std::nullopt},            {"-3", std::nullopt},
      {"b0002147483647", GotoTarget{"0002147483647", false}},           {"p2147483648", std::nullopt},
      {std::string(2000, '9'), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseGotoTarget(c.text), c.expected) << "'" << c.text << "'";
  }
}

class StatusWindowTest : public test::PaneFixture {
 protected:
  // The cursor locations in the tests name this stave; a name the layout does not know leaves the
  // pitch field without a new value.
  StatusWindowTest() { piano = AddStave("Piano"); }

  // Places a line of exactly this width and 24 high; its left edge lies at -1, so the right one is
  // width - 1. A test may call it again, after which status points to the newer line.
  StatusWindow& Make(int width) {
    auto window = std::make_unique<StatusWindow>();
    window->SetContext(&context, &env.notifier);
    status = Place(std::move(window), {-1, 576, width - 1, 600});
    return *status;
  }
  // Takes the edit control made last, so it matches the line from the latest Make. It must not be
  // called before Make, when the list may be empty.
  test::FakeEditControl& Edit() { return *factory.editControls.back(); }
  // What typing does: the whole new text, then the change notice.
  void Type(const std::string& text) {
    Edit().text = text;
    status->OnEditChange(StatusWindow::kEditId);
  }
  // The default y is half the line's height, which lies inside the fields, the page box and the
  // buttons alike.
  void Click(int x, int y = 12) { status->MouseUp({x, y}, MouseModifier::None); }
  // The centre of the page number box.
  int PageBoxX() const { return status->GetPageGroupLeft() + 30 + 15; }

  std::shared_ptr<Stave> piano;
  StatusWindow* status = nullptr;  // owned by its peer
};

TEST_F(StatusWindowTest, ATooNarrowLineHidesTheFieldAndEveryLaterOne) {
  // Fields start at 98; the page group at width - 90 (never below 120), and
  // fields must end 16 pixels before it.
  Make(682);
  env.notifier.Notify(PropertyId::CurrentTrack, "Piano");
  env.notifier.Notify(PropertyId::StatusWindowPick, "a");
  // Track 98..213, position 229..424, pitch 440..495; then the stave field
  // ("Stave:" and the long name) cannot fit before 576 ...
  env.notifier.Notify(MessageType::Cursor, CursorLocation{1, false, 0, "Violoncello and double bass", 0, false});
  EXPECT_TRUE(status->IsFieldVisible(0));
  // The fake font gives each character 10 pixels: "Track:" takes 60, from 98 to 158, then come a
  // gap of 5 and 50 for "Piano". The next field starts 16 after that, at 229.
  EXPECT_EQ(status->GetFieldLabelRect(0), (geom::Rect<int>{98, 2, 158, 22}));
  EXPECT_EQ(status->GetFieldValueRect(0), (geom::Rect<int>{163, 2, 213, 22}));
  EXPECT_TRUE(status->IsFieldVisible(1));
  EXPECT_TRUE(status->IsFieldVisible(2));
  // The stave field would start at 511 and needs 60 + 5 + 270 pixels, which ends at 846, far past
  // 576.
  EXPECT_FALSE(status->IsFieldVisible(3));
  // ... so the pick field, which would fit on its own, is hidden too.
  EXPECT_FALSE(status->IsFieldVisible(4));
  // An area that is not in use keeps its entry, with an empty rectangle and tip 0, so looking it
  // up by id still works.
  EXPECT_EQ(PeerOf(*status).areaToolTips.at(32701), (std::pair<geom::Rect<int>, int>{{}, 0}));
  EXPECT_EQ(PeerOf(*status).areaToolTips.at(32703).second, 25032);

  Make(100);
  // 100 - 90 would put the group at 10, so the lower limit of 120 takes over.
  EXPECT_EQ(status->GetPageGroupLeft(), 120);
}

TEST_F(StatusWindowTest, AValueColumnKeepsItsWidthUntilTheFormatChanges) {
  // Set before the clicks below, because the extra formats of the first field are open only while
  // the debug level is above 0.
  context.debugLevel = 1;
  Make(800);
  env.notifier.Notify(PropertyId::CurrentTrack, "Violins");
  EXPECT_EQ(status->GetFieldValueRect(0), (geom::Rect<int>{163, 2, 233, 22}));
  env.notifier.Notify(PropertyId::CurrentTrack, "Vla");
  EXPECT_EQ(status->GetFieldValue(0), "Vla");
  // "Violins" needs 70 pixels and "Vla" only 30, yet the column stays 70 wide, so the fields to
  // its right do not jump with each new value.
  EXPECT_EQ(status->GetFieldValueRect(0), (geom::Rect<int>{163, 2, 233, 22}));

  // A click on the first field cycles Track, Dev, Log, D/L in debug runs.
  env.notifier.Notify(PropertyId::StatusWindowMousePosition, "1,2;30,40");
  Click(100);
  EXPECT_EQ(status->GetFieldLabel(0), "Dev:");
  EXPECT_EQ(status->GetFieldValue(0), "1, 2");
  // The change of format drops the old width: the label "Dev:" takes 40 and the value "1, 2" takes
  // 40, not the 70 kept from before.
  EXPECT_EQ(status->GetFieldValueRect(0), (geom::Rect<int>{98 + 40 + 5, 2, 98 + 40 + 40 + 5, 22}));
  Click(100);
  Click(100);
  EXPECT_EQ(status->GetFieldLabel(0), "D/L:");
  // The notified text holds two pairs parted by a semicolon; Dev shows the first pair and this
  // format shows both.
  EXPECT_EQ(status->GetFieldValue(0), "1, 2 | 30, 40");
  // Malformed positions are ignored.
  for (const char* bad : {"5,6", "5;7,8", "5,6;7", "a,6;7,8", ""}) {
    env.notifier.Notify(PropertyId::StatusWindowMousePosition, bad);
    EXPECT_EQ(status->GetFieldValue(0), "1, 2 | 30, 40") << bad;
  }
  Click(100);
  EXPECT_EQ(status->GetFieldLabel(0), "Track:");

  // Without the debug level the same click on the same field leaves the format alone.
  context.debugLevel = 0;
  Click(100);
  EXPECT_EQ(status->GetFieldLabel(0), "Track:");
}

TEST_F(StatusWindowTest, ShowsBarBeatTickAndThePitchInEachFormat) {
  Make(900);
  // The display pitch that is middle C under the treble clef.
  const int middleC = 35 - (PitchUtils::DisplayPitchToNotePitch(static_cast<int>(ClefType::Treble), 0, 35) - 35);
  // Four crotchets fill the first bar, one more the first beat of the second, and 7 ticks remain.
  // Bars and beats count from 1 and ticks from 0, which gives 2:2:7.
  const Tick tick = 4 * kCrotchet + kCrotchet + 7;
  env.notifier.Notify(MessageType::Cursor, CursorLocation{3, false, tick, "Piano", middleC, false});
  EXPECT_EQ(status->GetPageText(), "3");
  EXPECT_EQ(status->GetFieldValue(3), "Piano");
  // "Modes.DisplayPitchAsMidi" is on by default.
  EXPECT_EQ(status->GetFieldLabel(2), "MIDI:");
  EXPECT_EQ(status->GetFieldValue(2), "60");
  const std::vector<std::pair<std::string, std::string>> pitches{{"Oct:Note:", "4:C"}, {"Pitch:", "C4"},
                                                                  {"MIDI:", "60"}};
  // Cycles before each check, so the list starts with the format after MIDI and ends back at MIDI.
  for (const auto& [label, value] : pitches) {
    status->CyclePitchFormat();
    EXPECT_EQ(status->GetFieldLabel(2), label);
    EXPECT_EQ(status->GetFieldValue(2), value);
  }
  const std::vector<std::pair<std::string, std::string>> positions{
      {"Bar:Beat:Tick:", "2:2:7"}, {"Bar:Beat:", "2:2"}, {"Beat:", "2"}, {"Tick:", std::to_string(tick)}};
  // Checks before each cycle, so the list starts with the format in force at the start. After four
  // steps the first one is back.
  for (const auto& [label, value] : positions) {
    EXPECT_EQ(status->GetFieldLabel(1), label);
    EXPECT_EQ(status->GetFieldValue(1), value);
    status->CyclePositionFormat();
  }
  // Over no stave the pitch stays as it was while the rest follows.
  env.notifier.Notify(MessageType::Cursor, CursorLocation{4, false, 0, "", middleC + 2, false});
  // The notified pitch is two steps higher, so a 60 here shows that it was not taken over.
  EXPECT_EQ(status->GetFieldValue(2), "60");
  EXPECT_EQ(status->GetFieldValue(3), "");
  EXPECT_EQ(status->GetPageText(), "4");
}

TEST_F(StatusWindowTest, ADrumNameIsLookedUpOnlyWhereTheDrumListHasOne) {
  Make(900);
  status->CyclePitchFormat();
  status->CyclePitchFormat();  // note names, or drums in drum mode
  // Note step 35 is five octaves of seven steps, the C of octave 4. Taking off what the clef's
  // conversion adds gives the display pitch: if 35 became 37, it would be 33.
  const int middleC = 35 - (PitchUtils::DisplayPitchToNotePitch(static_cast<int>(ClefType::Treble), 0, 35) - 35);
  const CursorLocation drums{1, true, 0, "Piano", middleC, false};
  // A short list (a user's drum file) has no entry for 60: the number shows.
  context.drumList = std::vector<std::string>(40, "Kick");
  // PitchText works on the location it is given, without a notification. With 40 entries, index 60
  // lies past the end, so the size has to be checked before the list is read.
  EXPECT_EQ(status->PitchText(drums), "60");
  context.drumList = std::vector<std::string>(128, "Other");
  context.drumList[60] = "Hi Bongo";
  EXPECT_EQ(status->PitchText(drums), "Hi Bongo");
  // The same pitch with drum mode off gives a note name, although the list still has an entry for
  // 60.
  CursorLocation notDrums = drums;
  notDrums.drumMode = false;
  EXPECT_EQ(status->PitchText(notDrums), "C4");
  // Below step 0 the letter and octave count downwards too.
  notDrums.displayPitch = middleC - 36;
  // Middle C is step 35, so 36 lower is step -1. Rounding down puts that in the octave below step
  // 0, which is -1, so the result is B of octave -2; rounding towards zero would give the wrong
  // octave.
  EXPECT_EQ(status->PitchText(notDrums), "B-2");
  status->CyclePitchFormat();
  status->CyclePitchFormat();
  EXPECT_EQ(status->PitchText(notDrums), "-2:B");
}

TEST_F(StatusWindowTest, ThePageBoxTakesAPageOrBarToGoTo) {
  Make(800);
  env.notifier.Notify(MessageType::Cursor, CursorLocation{3, false, 0, "Piano", 30, false});
  // Both return whether an edit was open to be ended, so with none open they return false and
  // change nothing.
  EXPECT_FALSE(status->ApplyEditText());
  EXPECT_FALSE(status->CancelEdit());

  Click(PageBoxX());
  ASSERT_TRUE(status->IsPositionEditing());
  const int box = status->GetPageGroupLeft() + 30;
  // The box starts after the 30 pixels of the page button and reaches one pixel above the line.
  EXPECT_EQ(Edit().rect, (geom::Rect<int>{box, -1, box + 30, 23}));
  EXPECT_EQ(Edit().text, "3");
  EXPECT_TRUE(Edit().visible);
  EXPECT_EQ(Edit().focusCalls, 1);
  EXPECT_EQ(Edit().selectAllCalls, 1);
  // The frame's accelerators are swapped while the box is open and put back when it closes,
  // whichever way it closes.
  EXPECT_EQ(FramePeer().acceleratorId, 133);

  // Subscribed only now, to show that text typed as a page or bar is not published; the lyric
  // entry uses the same edit control and does publish.
  test::RecordingSubscriber typed(env.notifier);
  typed.WatchProperty(PropertyId::StatusEditChar);
  Type("b12");
  test::RecordingRenderer renderer;
  status->Paint(renderer, {0, 0, 800, 24});
  std::vector<std::string> texts;
  for (const auto& call : renderer.Calls()) {
    if (call.op == test::RenderOp::DrawTextClipped) {
      texts.push_back(call.text);
    }
  }
  // The fields give way to the box; the prompt follows the typed text.
  EXPECT_EQ(texts, (std::vector<std::string>{"Bar:", "3"}));
  EXPECT_TRUE(typed.PropertyValues(PropertyId::StatusEditChar).empty());

  // A second click in the box while editing starts afresh with the page.
  Click(PageBoxX());
  EXPECT_TRUE(status->IsPositionEditing());
  // The typed "b12" is gone and the page number stands in its place.
  EXPECT_EQ(Edit().text, "3");

  // Applying, cancelling and losing the focus all end the edit; each needs a new click before the
  // next is tried.
  EXPECT_TRUE(status->ApplyEditText());
  EXPECT_FALSE(status->IsPositionEditing());
  EXPECT_FALSE(Edit().visible);
  EXPECT_EQ(FramePeer().acceleratorId, 1000);

  Click(PageBoxX());
  EXPECT_TRUE(status->CancelEdit());
  EXPECT_FALSE(Edit().visible);
  Click(PageBoxX());
  status->OnEditKillFocus(StatusWindow::kEditId);
  EXPECT_FALSE(status->IsPositionEditing());
}

TEST_F(StatusWindowTest, APageBoxWidthThatWouldHideTheBoxGivesTheDefaultWithAWarning) {
  struct Case {
    int setting;
    int width;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {60, 60, ""},
      {-5, 30, "setting StatusLine.PageNumWidth = -5 is outside 10 to 200; 30 is used"},
      {0, 30, "setting StatusLine.PageNumWidth = 0 is outside"},
      {100000, 30, "setting StatusLine.PageNumWidth = 100000 is outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Has to be set before Make, so that the new line is built with it.
    context.config->SetInt("StatusLine.PageNumWidth", c.setting);
    // Starts before Make and lasts through the click, so a warning from either step is caught.
    test::LogCapture captured;
    Make(800);
    // The group's left edge is asked for each time, because it may depend on the box's width.
    const int box = status->GetPageGroupLeft() + 30;
    // 5 pixels in is inside the box even at the smallest width allowed, 10.
    Click(box + 5);
    ASSERT_TRUE(status->IsPositionEditing());
    EXPECT_EQ(Edit().rect, (geom::Rect<int>{box, -1, box + c.width, 23}));
    if (*c.warning == '\0') {
      EXPECT_TRUE(captured.Find(spdlog::level::warn, "").empty());
    } else {
      EXPECT_TRUE(captured.Contains(spdlog::level::warn, c.warning));
    }
    EXPECT_TRUE(status->CancelEdit());
  }
}

TEST_F(StatusWindowTest, HostsTheLyricEntryWhenTextIsNotTypedOnThePage) {
  Make(800);
  // Subscribed before the entry begins, so the check further down also covers what beginning it
  // publishes.
  test::RecordingSubscriber published(env.notifier);
  published.WatchProperty(PropertyId::StatusEditChar);
  published.WatchProperty(PropertyId::LyricToolBackspace);

  env.notifier.Notify(PropertyId::LyricToolEditText, "begin");
  EXPECT_TRUE(Edit().visible);
  EXPECT_EQ(Edit().rect, (geom::Rect<int>{89, -1, 800 - 89 - 90, 23}));
  EXPECT_EQ(FramePeer().acceleratorId, 133);
  Type("la");
  env.notifier.Notify(PropertyId::LyricToolEditText, "edit:Allegro");
  EXPECT_EQ(Edit().text, "Allegro");
  env.notifier.Notify(PropertyId::LyricToolEditText, "next");
  EXPECT_EQ(Edit().text, "");
  env.notifier.Notify(PropertyId::LyricToolEditText, "other");
  // Only the typed text was published. Texts set by "edit:" and "next" are not echoed back to the
  // lyric tool, and the unknown word "other" does nothing.
  EXPECT_EQ(published.PropertyValues(PropertyId::StatusEditChar), (std::vector<std::string>{"la"}));

  // Backspace drops the last whole UTF-8 character and publishes the rest;
  // on an empty box it tells the lyric tool.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"ab", "a"}, {"\xC3\xA9", ""}, {"a\xC3\xA9", "a"}, {"\xE2\x82\xAC\xE2\x82\xAC", "\xE2\x82\xAC"}};
  for (const auto& [before, after] : cases) {
    published.Clear();
    // Sets the text without the change notice, so that the one published value can only come from
    // OnBackspace.
    Edit().text = before;
    status->OnBackspace();
    // A character of two or three bytes goes as a whole: six bytes holding two characters become
    // three. Dropping a single byte would leave broken UTF-8.
    EXPECT_EQ(Edit().text, after) << before;
    EXPECT_EQ(published.PropertyValues(PropertyId::StatusEditChar), (std::vector<std::string>{after})) << before;
  }
  published.Clear();
  Edit().text.clear();
  status->OnBackspace();
  EXPECT_EQ(published.PropertyValues(PropertyId::LyricToolBackspace), (std::vector<std::string>{""}));

  env.notifier.Notify(PropertyId::LyricToolEditText, "end");
  EXPECT_FALSE(Edit().visible);
  EXPECT_EQ(FramePeer().acceleratorId, 1000);
  // A hidden box ignores Backspace.
  published.Clear();
  status->OnBackspace();
  EXPECT_EQ(published.Count(), 0u);
}

TEST_F(StatusWindowTest, ButtonsPostTheirCommandsAndFollowTheSettings) {
  // The first three buttons take their state from the context when the line is made; button 0
  // shows this second setting and button 1 the snap.
  context.snap = Snap::On;
  context.playNoteWhenDragging = true;
  Make(800);
  EXPECT_EQ(status->GetButton(0)->GetState(), 1);
  EXPECT_EQ(status->GetButton(1)->GetState(), 1);
  EXPECT_EQ(status->GetButton(2)->GetState(), 0);
  EXPECT_EQ(PeerOf(*status).areaToolTips.at(3084), (std::pair{geom::Rect<int>{0, 0, 30, 22}, 64}));
  EXPECT_EQ(PeerOf(*status).controlToolTips.at(StatusWindow::kEditId), 25034);
  // The page buttons sit either side of the page number box; their tips
  // follow them there.
  const int left = status->GetPageGroupLeft();
  EXPECT_EQ(status->GetButton(3)->GetRect(), (geom::Rect<int>{left, 0, left + 30, 22}));
  EXPECT_EQ(status->GetButton(4)->GetRect(), (geom::Rect<int>{left + 60, 0, left + 90, 22}));
  EXPECT_EQ(PeerOf(*status).areaToolTips.at(3075), (std::pair{status->GetButton(4)->GetRect(), 63}));

  // A release over a button of the line is that button's click.
  for (const int x : {5, 45, 89, left + 1, left + 89}) {
    Click(x, 5);
  }
  // Each click posts one command to the frame and flips nothing itself; the button follows once
  // the changed setting is notified.
  EXPECT_EQ(TakeFrameCommands(), (std::vector<int>{32775, 32776, 32774, 6074, 6075}));
  EXPECT_EQ(status->GetButton(1)->GetState(), 1);  // only the setting moves it
  // Below the buttons, and between the toggles and the first field, nothing.
  Click(5, 22);
  Click(93, 5);
  // y 22 is just outside the buttons' height, and x 93 lies between their end at 90 and the first
  // field at 98.
  EXPECT_TRUE(TakeFrameCommands().empty());

  env.notifier.Notify(PropertyId::ContextSnap, "false");
  env.notifier.Notify(PropertyId::ContextDivisionsMatchNote, "true");
  env.notifier.Notify(PropertyId::ContextPlayNoteWhenDragging, "false");
  EXPECT_EQ(status->GetButton(0)->GetState(), 0);
  EXPECT_EQ(status->GetButton(1)->GetState(), 0);
  EXPECT_EQ(status->GetButton(2)->GetState(), 1);
}

TEST_F(StatusWindowTest, AButtonRepaintsOnlyItsOwnRectangleAndThePageButtonsMoveWithTheWidth) {
  // Starts from off, so that the notification below is a real change and causes a repaint.
  context.snap = Snap::Off;
  Make(800);
  auto& peer = PeerOf(*status);
  peer.invalidated.clear();
  env.notifier.Notify(PropertyId::ContextSnap, "true");
  EXPECT_EQ(peer.invalidated, (std::vector<geom::Rect<int>>{{30, 0, 60, 22}}));

  const geom::Rect<int> before = status->GetButton(4)->GetRect();
  peer.invalidated.clear();
  peer.windowRect = {-1, 576, 599, 600};
  // The peer's rectangle, set just above, is 600 wide to match this size.
  status->OnSize({600, 24});
  const geom::Rect<int> after = status->GetButton(4)->GetRect();
  // 600 - 90 puts the page group at 510, and its last button starts 60 further on.
  EXPECT_EQ(after, (geom::Rect<int>{570, 0, 600, 22}));
  // The old place and the new one repaint; the tip moves along.
  EXPECT_NE(std::find(peer.invalidated.begin(), peer.invalidated.end(), before), peer.invalidated.end());
  EXPECT_NE(std::find(peer.invalidated.begin(), peer.invalidated.end(), after), peer.invalidated.end());
  EXPECT_EQ(peer.areaToolTips.at(3075), (std::pair{after, 63}));
  // 585 is inside the button's new place, so clicks follow the move as well.
  Click(585, 11);
  EXPECT_EQ(TakeFrameCommands(), (std::vector<int>{6075}));
}

TEST_F(StatusWindowTest, ThePaintDrawsEachButtonsOwnPictureOverTheLine) {
  context.snap = Snap::On;
  Make(800);
  test::RecordingRenderer renderer;
  // Collected before the line is painted, so each button's picture can be looked for in what Paint
  // draws.
  const std::vector<graphics::Image> pictures = ShownPictures(
      renderer, {status->GetButton(0), status->GetButton(1), status->GetButton(2), status->GetButton(3),
                 status->GetButton(4)});
  status->Paint(renderer, {0, 0, 800, 24});
  ASSERT_FALSE(renderer.Drawn().empty());
  // The background has to come first, or it would wipe out the buttons.
  EXPECT_EQ(renderer.Drawn().front().op, test::RenderOp::FillRect);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(DrewButton(renderer, *status->GetButton(i), pictures[static_cast<std::size_t>(i)])) << i;
  }
  EXPECT_EQ(status->GetButton(1)->GetState(), 1);
}

}  // namespace
}  // namespace qv
