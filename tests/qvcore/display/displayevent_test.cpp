/*
 * Checks how events such as pitch wheel or system exclusive data are marked on the score, and how
 * dragging the mark moves the event. The fixture puts an event into a song, the factory makes its
 * display object at a fixed anchor, and a recording renderer shows the label and glyph that Show
 * sends. The drag tests call StartDrag and then FinishDrag, in that order, and compare dumps of
 * the song that the context and the event share.
 */
#include "qvcore/display/displayevent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/undo/undo.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/scorepos.h"
#include "tests/qvcleancore/song/song_dump.h"
#include "tests/qvcore/display/drawn_shapes.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/test_score_object.h"

namespace qv::test {
namespace event_display_test {

using Shapes = std::vector<std::string>;
// The two colours differ so that a mark drawn in the track's colour can be told from one drawn in
// the ink colour.
constexpr Colour kTrackGreen{0xFF00A000u};
constexpr Colour kInkBlue{0xFF0000C0u};

class EventDisplayTest : public ::testing::Test {
 protected:
  EventDisplayTest() {
    // The context gets the environment's own song, notifier and undo manager, so an edit made
    // through a display object lands in the song that the tests dump.
    context.song = env.song;
    context.notifier = &env.notifier;
    context.undoManager = &env.undoManager;
    context.lineGap = 40;
    track = env.AddTrack("Strings");
    track->SetColour(kTrackGreen);
    stave = env.AddStave("Upper");
    other = env.AddStave("Lower");
  }

  template <typename Kind>
  std::shared_ptr<Kind> Add(const EventImpl::Data& data, const std::shared_ptr<ITrack>& onTrack) {
    // Every event starts at tick 480 on the upper stave, so a move to another tick or stave shows.
    // The track is a parameter because one test needs events with none.
    auto event = std::make_shared<Kind>(&context, env.song, &env.notifier, &env.undoManager, onTrack, stave, 480, 0,
                                        Kind::kStatus, data);
    env.song->AddToList(event);
    return event;
  }
  template <typename Kind>
  std::shared_ptr<Kind> Add(const EventImpl::Data& data = {}) {
    return Add<Kind>(data, track);
  }
  // The event's display object as the factory makes it for its own type,
  // anchored at (500, 300).
  std::shared_ptr<DisplayEvent> Display(const std::shared_ptr<EventImpl>& event) {
    // The result is null if the factory makes nothing or makes an object of another class.
    return std::dynamic_pointer_cast<DisplayEvent>(DisplayObjectFactory::CreateDisplayObject(
        &context, {500, 300}, {420, 220, 580, 380}, event, event->GetDisplayType(), nullptr, -1));
  }

  // The mouse points are all zero, so the drop is described by the score position alone.
  static CursorPos DropAt(Tick tick, const std::shared_ptr<Stave>& on) {
    return CursorPos({0, 0}, {0, 0}, {0, 0}, ScorePos(tick, nullptr, on, 35));
  }
  std::string UndoName() { return static_cast<::Undo&>(*env.undoManager.GetUndo()).UndoName(); }

  TestSongEnvironment env;
  FakeContext context;
  std::shared_ptr<Track> track;
  std::shared_ptr<Stave> stave;
  std::shared_ptr<Stave> other;
};

// The label stands 10 above the anchor at y 300 and the symbol 7 below it. An event without data
// still makes its text call, with an empty string.
TEST_F(EventDisplayTest, EachKindShowsItsLabelAboveAndItsSymbolBelowTheAnchor) {
  struct Case {
    const char* name;
    std::shared_ptr<EventImpl> event;
    std::string label;
    int symbol;
  };
  const Case cases[] = {
      {"note on", Add<Event>({144, 60}), "144", 58},
      {"no data", Add<Event>(), "", 58},
      {"channel pressure", Add<ChannelPressure>({90}), "CP", 60},
      {"pitch wheel", Add<PitchWheel>({0, 64}), "PW", 59},
      {"system exclusive", Add<SysEx>({0x43, 0xF7}), "SX", 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto display = Display(c.event);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetLabel(), c.label);
    RecordingRenderer renderer;
    display->Show(renderer);
    EXPECT_EQ(DrawnShapes(renderer), (Shapes{fmt::format("device text '{}' at (500,290)", c.label),
                                             fmt::format("device glyph {} at (500,307) align 1", c.symbol)}));
  }
}

// Only the anchor follows the zoom. At 4 / 10 it moves from (500, 300) to (200, 120), and the
// label is still 10 above, at 110, and the symbol 7 below, at 127.
TEST_F(EventDisplayTest, TheMarkKeepsItsSizeAndDistancesAtEveryZoom) {
  context.controlFlags->musicFontName = "Bravura";
  const auto display = Display(Add<PitchWheel>({0, 64}));
  for (const int viewport : {1, 4, 10}) {
    SCOPED_TRACE(viewport);
    RecordingRenderer renderer;
    WorldMapping zoom;
    zoom.windowExtX = zoom.windowExtY = 10;
    zoom.viewportExtX = zoom.viewportExtY = viewport;
    renderer.SetWorldMapping(zoom);
    display->Show(renderer);
    const geom::Point<int> anchor{500 * viewport / 10, 300 * viewport / 10};
    const RenderCall text = renderer.CallsOf(RenderOp::DrawTextUnscaled).at(0);
    const RenderCall glyph = renderer.CallsOf(RenderOp::DrawGlyphUnscaled).at(0);
    EXPECT_EQ(text.points[0], (geom::Point<int>{anchor.x, anchor.y - 10}));
    EXPECT_EQ(glyph.points[0], (geom::Point<int>{anchor.x, anchor.y + 7}));
    EXPECT_EQ(text.font.face, "Small Fonts");
    EXPECT_EQ(text.font.size, 10.0f);
    EXPECT_FALSE(text.font.bold || text.font.italic);
    EXPECT_EQ(text.align, graphics::TextAlign::BaselineCentre);
    // round(40 x 4 x 0.1) = 16, whatever the zoom.
    EXPECT_EQ(glyph.font, (graphics::FontSpec{"Bravura", 16.0f}));
    EXPECT_EQ(glyph.fallback, (graphics::FontSpec{"Quillotone Symbols", 16.0f}));
    EXPECT_EQ(glyph.pen.width, 1.0f);
  }
}

// Tries an event with a live track, one whose track has been destroyed and one that never had a
// track; the last two must fall back to the ink colour.
TEST_F(EventDisplayTest, ColourOfTheTrackOrTheInkAndNothingWhenHidden) {
  RecordingRenderer renderer;
  renderer.SetInkColour(kInkBlue);
  Display(Add<SysEx>({1}))->Show(renderer);
  auto gone = Track::Create(nullptr, env.song, &env.notifier, &env.undoManager, "Gone", 0, 0, "", kTrackGreen, 0, 64,
                            TrackFlags{}, 0);
  const auto orphan = Add<ChannelPressure>({1}, gone);
  // Drops the test's reference to the track. The ink colour expected below depends on the event
  // not keeping the track alive.
  gone.reset();
  Display(orphan)->Show(renderer);
  Display(Add<Event>({7}, nullptr))->Show(renderer);
  const std::vector<RenderCall> drawn = renderer.Drawn();
  // Three events with a label and a symbol each. Entries 0 and 1 belong to the event with a live
  // track.
  ASSERT_EQ(drawn.size(), 6u);
  EXPECT_EQ(drawn[0].colour, kTrackGreen);
  EXPECT_EQ(drawn[1].pen.colour, kTrackGreen);
  for (std::size_t i = 2; i < drawn.size(); ++i) {
    // A text call carries its colour itself, a glyph call carries it in its pen.
    EXPECT_EQ(drawn[i].op == RenderOp::DrawTextUnscaled ? drawn[i].colour : drawn[i].pen.colour, kInkBlue) << i;
  }

  auto hidden = Add<PitchWheel>({0, 64});
  hidden->SetHidden(true);
  // A fresh renderer, as the first one already holds six calls.
  RecordingRenderer none;
  Display(hidden)->Show(none);
  EXPECT_TRUE(none.Drawn().empty());
}

TEST_F(EventDisplayTest, DroppingMovesTheEventToTheDropTickAndStaveUnderItsUndoStep) {
  auto event = Add<PitchWheel>({0, 64});
  const auto display = Display(event);
  env.song->StartNewOperation("Setup", 1);
  const auto before = DumpSong(*env.song);

  // While the player runs, a full drag must leave the song as it was; the same drag is repeated
  // once it has stopped.
  context.playerStatus = PlayerStatus::Playing;
  display->StartDrag({0, 0}, display->GetType());
  display->FinishDrag(graphics::OutputDeviceType::Screen, DropAt(960, other), 50, display);
  EXPECT_EQ(DumpSong(*env.song), before);
  context.playerStatus = PlayerStatus::Stopped;

  display->StartDrag({0, 0}, display->GetType());
  // The undo step is opened and named when the drag starts, before anything has moved.
  EXPECT_EQ(UndoName(), "Move Pitch Wheel");
  display->FinishDrag(graphics::OutputDeviceType::Screen, DropAt(960, other), 50, display);
  EXPECT_EQ(event->GetTick(), 960);
  EXPECT_EQ(event->GetStave(), other);
  // The drop carries pitch 35 in its score position and 50 as an argument, yet neither reaches the
  // event.
  EXPECT_EQ(event->GetPitch(), -1);
  const auto after = DumpSong(*env.song);
  env.song->Undo();
  EXPECT_EQ(DumpSong(*env.song), before);
  env.song->Redo();
  EXPECT_EQ(DumpSong(*env.song), after);
}

TEST_F(EventDisplayTest, WithoutItsSongADragLogsAndChangesNothing) {
  auto event = Add<ChannelPressure>({5});
  const auto display = Display(event);
  const std::string open = UndoName();
  // The event has to leave the list while the song still exists. Both references are then
  // released, and the test's own pointer keeps the event alive for the drag.
  env.song->DetachFromList(event, ShouldDelete::Delete);
  env.song.reset();
  context.song.reset();
  LogCapture log;
  display->StartDrag({0, 0}, display->GetType());
  display->FinishDrag(graphics::OutputDeviceType::Screen, DropAt(960, other), 50, display);
  // Two calls, two errors: the start and the finish of the drag each have to cope without a song.
  EXPECT_EQ(log.Find(spdlog::level::err, "attempting to lock song").size(), 2u);
  EXPECT_EQ(event->GetTick(), 480);
  // No undo step may have been opened either, so the current name is still the one read before the
  // song went.
  EXPECT_EQ(UndoName(), open);
}

}  // namespace event_display_test
}  // namespace qv::test
