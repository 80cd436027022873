// The Staves and Tracks palettes over a real song: their lists show the
// staves and tracks with their flags and refill when the song's staves or
// tracks change; their buttons add and delete staves and hand the chosen
// track to the frame window's track commands.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/undo/iundo.h"
#include "qvcore/frame/iqvbasewindow.h"
#include "qvcore/page/positionstate.h"
#include "qvcore/palettes/palette_factory.h"
#include "qvcore/palettes/stavepalette.h"
#include "qvcore/palettes/trackpalette.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/panes/pane_fixture.h"

namespace qv::test {
namespace {

using Rect = geom::Rect<int>;

// The frame window as the palettes see it: it records the editors and the
// track commands it is asked for.
class StaveTrackFrame final : public IWindow, public IPaletteHost, public IQVBaseWindow, public ITrackCommands {
 public:
  void Paint(graphics::IRenderer&, const Rect&) override {}
  IPalette* GetCurrentPalette() const override { return nullptr; }
  void SetCurrentPalette(IPalette*) override {}
  // Answers true without calling either callback, so a command that asks for confirmation goes on
  // at once.
  bool ShowWarning(const std::string&, CanDisableWarning, std::function<bool()>, std::function<void(bool)>) override {
    return true;
  }
  // Logs the stave's name and the part as a number, so editing Drums as a whole stave reads "edit
  // Drums part 0". An object that is not a stave is logged as "?", which makes a wrong argument
  // show up as a failed comparison instead of a crash.
  int EditObject(IMusicObjectBase& object, DisplayObjectType part) override {
    const auto* stave = dynamic_cast<const Stave*>(&object);
    calls.push_back("edit " + (stave != nullptr ? stave->GetStaveName() : std::string("?")) + " part " +
                    std::to_string(static_cast<int>(part)));
    return 1;
  }
  void EditTrack(const std::shared_ptr<Track>& track) override { calls.push_back("edit track " + track->GetTrackName()); }
  void MergeTrack(const std::shared_ptr<Track>& track) override {
    calls.push_back("merge track " + track->GetTrackName());
  }
  void DeleteTrack(const std::shared_ptr<Track>& track) override {
    calls.push_back("delete track " + track->GetTrackName());
  }
  std::vector<std::string> calls;
};

// Sets up a frame window, two staves and two tracks whose flags all differ, and then one palette
// of each kind. The tests drive the palettes through their fake list boxes and buttons and read
// the results from the song, the marker or the host's call log.
class StaveTrackPaletteTest : public PaneFixture {
 protected:
  // The order matters: list boxes are switched on before any window is made, the host window
  // exists before the palettes that become its children, and the staves and tracks are there
  // before the palettes, so the lists' first contents can be checked without any change signal.
  StaveTrackPaletteTest() {
    factory.makeListBoxes = true;
    factory.CreateTopLevelWindow(*host, {0, 0, 800, 600});
    context.frameWindow = host;
    context.stateFactory = &states;
    piano = AddStave("Piano");
    drums = AddStave("Drums");
    drums->SetHidden(true);
    drums->SetPrintable(false);
    bass = env.AddTrack("Bass");
    bass->SetPrintable(false);
    lead = env.AddTrack("Lead");
    lead->SetEditable(false);
    // The loader is shared by the whole process, so the one it replaces is kept for the destructor
    // to put back. The two names given here are what the tests later expect as undo names; every
    // other id gives an empty string.
    previousStrings = SetResourceStringLoader([](int id) -> std::string {
      return id == 303 ? "Add Stave" : id == 304 ? "Delete Stave" : std::string();
    });
    staves = Make<StavePalette>();
    tracks = Make<TrackPalette>();
  }
  ~StaveTrackPaletteTest() override { SetResourceStringLoader(previousStrings); }

  // Makes a palette as a child of the host. The context and the notifier are handed over before
  // the window is created, so they are in place when the palette builds its controls.
  template <typename Palette>
  Palette* Make() {
    auto* palette = new Palette;  // owned by its peer
    palette->SetContext(&context, &env.notifier);
    factory.CreateChildWindow(*palette, *host, palette->GetInitialRect());
    return palette;
  }
  FakeListBox& ListOf(IWindow& palette) {
    // All list boxes the factory has made are in one vector, so the parent window is what tells
    // the palettes apart, even two of the same kind. The result is a reference and cannot be null,
    // hence the exception when nothing matches.
    for (FakeListBox* list : factory.listBoxes) {
      if (list->parent == &palette) return *list;
    }
    throw std::logic_error("no list");
  }
  IWindow* Child(IWindow& palette, int commandId) {
    for (const auto& peer : factory.peers) {
      // Looks only at direct children of this palette and skips peers that hold no window. Returns
      // null when no control has the command id; Click checks for that, while the layout test
      // dereferences the result directly.
      if (peer->parent == factory.PeerOf(palette) && peer->window != nullptr &&
          peer->window->GetCommandId() == commandId) {
        return peer->window.get();
      }
    }
    return nullptr;
  }
  void Click(IWindow& palette, int commandId) {
    IWindow* button = Child(palette, commandId);
    // A failed ASSERT leaves only this helper, not the calling test, so the test's later
    // expectations still run and may fail as well.
    ASSERT_NE(button, nullptr) << commandId;
    button->MouseUp({2, 2}, MouseModifier::None);
  }
  // Finds a row by the name in its line, leaving out the flags, so "Lead" matches " VP\tLead". A
  // missing name fails the test without stopping it and gives -1, the same value the list uses for
  // no selection.
  int Row(FakeListBox& list, const std::string& name) {
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      if (NameOfPaletteListLine(list.items[i]) == name) return static_cast<int>(i);
    }
    ADD_FAILURE() << "no row " << name;
    return -1;
  }

  StaveTrackFrame* host = new StaveTrackFrame;  // owned by its peer
  StateFactory states;
  std::shared_ptr<Stave> piano;
  std::shared_ptr<Stave> drums;
  std::shared_ptr<Track> bass;
  std::shared_ptr<Track> lead;
  ResourceStringLoader previousStrings;
  StavePalette* staves = nullptr;
  TrackPalette* tracks = nullptr;
};

TEST_F(StaveTrackPaletteTest, TheListsShowEveryStaveAndTrackWithItsFlags) {
  EXPECT_EQ(MakePalette("StavePalette")->GetName(), "Staves");
  EXPECT_EQ(MakePalette("TrackPalette")->GetName(), "Tracks");
  EXPECT_EQ(staves->GetInitialRect(), (Rect{0, 0, 254, 172}));
  EXPECT_EQ(tracks->GetInitialRect(), (Rect{0, 0, 146, 172}));
  FakeListBox& staveList = ListOf(*staves);
  // The flags take three fixed columns before the tab, with a blank for each one that is off.
  // Piano is visible and printable, giving "VP "; Drums was hidden and made unprintable, giving
  // three blanks.
  EXPECT_EQ(staveList.items, (std::vector<std::string>{"VP \tPiano", "   \tDrums"}));
  EXPECT_EQ(staveList.tabStops, std::vector<int>{18});
  EXPECT_EQ(staveList.rect, (Rect{0, 18, 252, 118}));
  // Tracks use the first column for editable. Bass is not printable, so it reads "EV ", and Lead
  // is not editable, so it reads " VP".
  EXPECT_EQ(ListOf(*tracks).items, (std::vector<std::string>{"EV \tBass", " VP\tLead"}));
  int width = 0;
  int height = 0;
  staves->GetMinimumSize(width, height);
  EXPECT_EQ(std::make_pair(width, height), std::make_pair(150, 120));
  EXPECT_TRUE(staves->IsResizable());
}

TEST_F(StaveTrackPaletteTest, ResizingLaysTheControlsOutAlongTheBottom) {
  staves->OnSize({400, 300});
  // With a 2 pixel margin, a 400 by 300 palette has 396 pixels of width to share. Two button rows
  // of 26 pixels end at 298, so they start at 246 and 272, and the list takes what is left from 18
  // down to 246.
  EXPECT_EQ(ListOf(*staves).rect, (Rect{2, 18, 398, 246}));
  EXPECT_EQ(factory.PeerOf(*Child(*staves, StavePalette::kFirstClefButton))->windowRect, (Rect{2, 246, 58, 272}));
  // Seven clef buttons share 396 pixels, 56 each after rounding down. The seventh starts at 2 + 6
  // * 56 = 338 and ends at 394, so the row stops 4 pixels short of the right margin.
  EXPECT_EQ(factory.PeerOf(*Child(*staves, StavePalette::kFirstClefButton + 6))->windowRect, (Rect{338, 246, 394, 272}));
  EXPECT_EQ(factory.PeerOf(*Child(*staves, StavePalette::kEdit))->windowRect, (Rect{2, 272, 200, 298}));
  EXPECT_EQ(factory.PeerOf(*Child(*staves, StavePalette::kDelete))->windowRect, (Rect{200, 272, 398, 298}));
  tracks->OnSize({400, 300});
  EXPECT_EQ(factory.PeerOf(*Child(*tracks, TrackPalette::kMerge))->windowRect, (Rect{200, 246, 398, 272}));
  EXPECT_EQ(factory.PeerOf(*Child(*tracks, TrackPalette::kEdit))->windowRect, (Rect{2, 272, 200, 298}));
}

TEST_F(StaveTrackPaletteTest, AClefButtonAddsAStaveThatTheListShowsAtOnce) {
  // The dump is taken before the click, so that the undo can be compared with the whole song and
  // not just with the number of staves.
  const std::vector<std::string> before = DumpSong(*env.song);
  Click(*staves, StavePalette::kFirstClefButton + 5);
  ASSERT_EQ(env.song->GetStaves().size(), 3u);
  // The new stave's name is read back from the song, so the test does not depend on how names are
  // given out.
  const auto added = env.song->GetStaves().back();
  EXPECT_EQ(ListOf(*staves).items.back(), "VP \t" + added->GetStaveName());
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Add Stave");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  EXPECT_EQ(ListOf(*staves).items.size(), 2u) << "undo tells the palette too";
}

TEST_F(StaveTrackPaletteTest, ChoosingAShownStaveMovesTheMarkerOntoIt) {
  const auto other = AddStave("Violin");
  PositionState& state = states.GetState();
  // Tick 960 and pitch 33 are there to be kept: choosing a stave may change the marker's stave and
  // nothing else.
  state.SetMarker(ScorePos(960, nullptr, piano, 33));
  FakeListBox& list = ListOf(*staves);
  list.Choose(Row(list, "Violin"));
  EXPECT_EQ(state.m_marker.GetStave(), other);
  EXPECT_EQ(state.m_marker.GetTick(), 960);
  EXPECT_EQ(state.m_marker.GetPitch(), 33);
  list.Choose(Row(list, "Drums"));
  EXPECT_EQ(state.m_marker.GetStave(), other) << "a hidden stave leaves the marker";
}

TEST_F(StaveTrackPaletteTest, EditAndDeleteActOnTheChosenStave) {
  FakeListBox& list = ListOf(*staves);
  Click(*staves, StavePalette::kEdit);
  Click(*staves, StavePalette::kDelete);
  EXPECT_TRUE(host->calls.empty()) << "nothing is chosen";
  EXPECT_EQ(env.song->GetStaves().size(), 2u);

  // Setting the field only marks the row, without the notification that Choose sends; the buttons
  // read the selection when they are clicked.
  list.selected = Row(list, "Drums");
  Click(*staves, StavePalette::kEdit);
  // The double click names its own row, so Piano is edited although Drums was the marked one.
  list.DoubleClick(Row(list, "Piano"));
  EXPECT_EQ(host->calls, (std::vector<std::string>{"edit Drums part 0", "edit Piano part 0"}));

  const std::vector<std::string> before = DumpSong(*env.song);
  list.selected = Row(list, "Drums");
  context.playerStatus = PlayerStatus::Playing;
  Click(*staves, StavePalette::kDelete);
  EXPECT_EQ(env.song->GetStaves().size(), 2u) << "not while playing";
  context.playerStatus = PlayerStatus::Stopped;
  Click(*staves, StavePalette::kDelete);
  EXPECT_EQ(list.items, std::vector<std::string>{"VP \tPiano"});
  EXPECT_EQ(list.selected, -1);
  EXPECT_EQ(env.undoManager.GetUndo()->UndoName(), "Delete Stave");
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
}

TEST_F(StaveTrackPaletteTest, TheTrackListFollowsTheCurrentTrack) {
  FakeListBox& list = ListOf(*tracks);
  std::vector<std::string> published;
  // Records each published name, so that the single entry below shows that choosing a row
  // publishes the change exactly once.
  const auto connection = env.notifier.SubscribeProperty(
      PropertyId::CurrentTrack, false, [&published](const std::string& name) { published.push_back(name); });
  // The first track added became the current one.
  EXPECT_EQ(list.GetSelectedText(), "EV \tBass");
  list.Choose(Row(list, "Lead"));
  EXPECT_EQ(published, std::vector<std::string>{"Lead"});
  EXPECT_EQ(bl::TrackListUtils::GetCurrentTrack(*env.song), lead);
  EXPECT_EQ(list.GetSelectedText(), " VP\tLead");
  // The other direction: the change is made in the song and the list's selection has to follow.
  env.song->SetCurrentTrack(bass);
  EXPECT_EQ(list.GetSelectedText(), "EV \tBass");

  const auto added = env.AddTrack("Strings");
  EXPECT_EQ(list.items.back(), "EVP\tStrings") << "the list refills when the tracks change";
  (void)added;

  // A palette whose window is made after the choice shows it at once.
  TrackPalette* later = Make<TrackPalette>();
  EXPECT_EQ(ListOf(*later).GetSelectedText(), "EV \tBass");
}

TEST_F(StaveTrackPaletteTest, TheTrackButtonsHandTheChosenTrackToTheFrame) {
  FakeListBox& list = ListOf(*tracks);
  // Bass is already selected as the current track, so the selection has to be cleared to reach the
  // case where nothing is chosen.
  list.selected = -1;
  Click(*tracks, TrackPalette::kEdit);
  EXPECT_TRUE(host->calls.empty()) << "nothing is chosen";
  list.selected = Row(list, "Lead");
  Click(*tracks, TrackPalette::kEdit);
  Click(*tracks, TrackPalette::kMerge);
  Click(*tracks, TrackPalette::kDelete);
  list.DoubleClick(Row(list, "Bass"));
  EXPECT_EQ(host->calls, (std::vector<std::string>{"edit track Lead", "merge track Lead", "delete track Lead",
                                                   "edit track Bass"}));
  // Empties the queue of earlier messages, so the one that New posts to the host's peer is the
  // only one left to examine.
  factory.queue.clear();
  Click(*tracks, TrackPalette::kNew);
  ASSERT_EQ(factory.queue.size(), 1u);
  EXPECT_EQ(factory.queue.front().peer, factory.PeerOf(*host));
  EXPECT_EQ(factory.queue.front().wParam, 363u);
}

}  // namespace
}  // namespace qv::test
