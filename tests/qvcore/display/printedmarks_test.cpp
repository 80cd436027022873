// What the marks of regions, MIDI events and bar lines put on a page built
// by the factory, on the screen and on paper.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatregion.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcore/display/displayobjectfactory.h"
#include "tests/qvcore/display/drawn_shapes.h"
#include "tests/qvcore/layout/layout_fixture.h"
#include "tests/support/recording_renderer.h"

namespace qv::test {
namespace printed_marks_test {

constexpr auto kScreen = graphics::OutputDeviceType::Screen;
constexpr auto kPrinter = graphics::OutputDeviceType::Printer;
constexpr Colour kTrackRed{0xFFC00000u};

// Two staves 1200 apart in one system from 1000 to 3400, bar lines at x 1000
// (tick 0) and 1900 (tick 3840).
class PrintedMarksTest : public LayoutFixture {
 protected:
  // The staves come first because the ruler is given the upper and lower one as its ends.
  PrintedMarksTest() {
    upper = AddStave("Upper");
    lower = AddStave("Lower");
    lower->SetScreenOffset(1200);
    track = Track::Create(&context, env.song, &env.notifier, &env.undoManager, "Piano", 0, 0, "", kTrackRed, 0, 64,
                          TrackFlags{}, 0);
    env.song->AddToList(track);
    layout.AddRuler(MakeRuler(1000, 3400, upper, lower,
                              {RuleMark(1000, 0, RuleMarkType::Bar), RuleMark(1900, 3840, RuleMarkType::Bar)}, 0,
                              3840));
    // At 128 events that carry data are shown on the screen, which the pitch wheel case needs: its
    // screen output must not be empty.
    context.displayIni.midiEvents = 128;
  }

  // Every display object of the object for the device, shown on a renderer
  // of that device.
  std::vector<RenderCall> Print(const std::shared_ptr<IMusicObjectBase>& object, graphics::OutputDeviceType device) {
    // The device goes to both the renderer and the factory. A mark kept off paper gives an empty
    // result whether no display was made for it or its display drew nothing.
    RecordingRenderer renderer(device);
    for (const DisplayablePtr& display : DisplayObjectFactory::CreateDisplaysFor(&context, object, device)) {
      display->Show(renderer);
    }
    return renderer.Drawn();
  }
  // Kind supplies its own status through kStatus, so the same call makes a PitchWheel or a plain
  // Event, at tick 960 on the upper stave.
  template <typename Kind>
  std::shared_ptr<Kind> AddEvent(const EventImpl::Data& data) {
    auto event = std::make_shared<Kind>(&context, env.song, &env.notifier, &env.undoManager, track, upper, 960, 0,
                                        Kind::kStatus, data);
    env.song->AddToList(event);
    return event;
  }

  // Kept as members so that a test can change a stave after the layout is built, as the first one
  // does with the lower stave.
  std::shared_ptr<Stave> upper;
  std::shared_ptr<Stave> lower;
  std::shared_ptr<Track> track;
};

TEST_F(PrintedMarksTest, EventMarksWithDataAndManyBarRestsOfOneOfSeveralStavesStayOffPaper) {
  auto rest = std::make_shared<MultiBarRestRegion>(&context, env.song, &env.notifier, &env.undoManager, track, upper, 0,
                                                   1920, 35, 12);
  env.song->AddToList(rest);
  auto bracket =
      std::make_shared<RepeatRegion>(&context, env.song, &env.notifier, &env.undoManager, track, upper, 0, 1920, 35, 2);
  env.song->AddToList(bracket);
  auto wheel = AddEvent<PitchWheel>({0, 64});
  // Empty data is what sets this event apart from the wheel: its mark is expected on both devices.
  auto bare = AddEvent<Event>({});
  // The last tick before the bar line at 3840.
  auto repeat = std::make_shared<RepeatEnd>(&context, env.song, &env.notifier, &env.undoManager, 3839);
  env.song->AddToList(repeat);

  struct Case {
    const char* name;
    std::shared_ptr<IMusicObjectBase> object;
    bool onPaper;
  };
  const Case cases[] = {
      {"multi-bar rest, two printable staves", rest, false},
      {"repeat bracket", bracket, true},
      {"pitch wheel with data", wheel, false},
      {"event without data", bare, true},
      {"repeat end", repeat, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RenderCall> screen = Print(c.object, kScreen);
    const std::vector<RenderCall> paper = Print(c.object, kPrinter);
    // Checked for both outcomes: without it, a mark that draws nowhere would pass as equal on both
    // devices or as kept off paper.
    EXPECT_FALSE(screen.empty());
    if (c.onPaper) {
      // The sizes must match before the loop, which indexes both lists with one counter.
      ASSERT_EQ(paper.size(), screen.size());
      for (std::size_t i = 0; i < paper.size(); ++i) EXPECT_EQ(DrawnShape(paper[i]), DrawnShape(screen[i]));
    } else {
      EXPECT_TRUE(paper.empty());
    }
  }

  // With the lower stave kept off paper the rest prints.
  lower->SetPrintable(false);
  // Only the upper stave is printable now. Print makes new displays on each call, so the change
  // takes effect without rebuilding the layout.
  EXPECT_FALSE(Print(rest, kPrinter).empty());
}

TEST_F(PrintedMarksTest, PrintingInBlackTurnsTheTrackColourBlackOnPaperOnly) {
  auto pedal =
      std::make_shared<PedalRegion>(&context, env.song, &env.notifier, &env.undoManager, track, upper, 0, 1920, 35);
  env.song->AddToList(pedal);
  // Set before either call to Print, so both devices run under the same flag and only the device
  // can explain a difference in colour.
  context.controlFlags->allColoursToBlack = true;
  for (const RenderCall& call : Print(pedal, kScreen)) EXPECT_EQ(call.pen.colour, kTrackRed) << DrawnShape(call);
  const std::vector<RenderCall> paper = Print(pedal, kPrinter);
  // An empty list would let the loop below pass without checking a single colour.
  ASSERT_FALSE(paper.empty());
  // The pen stays opaque: 0xFFC00000 becomes 0xFF000000, losing its red but keeping the top byte.
  for (const RenderCall& call : paper) EXPECT_EQ(call.pen.colour, Colour(0xFF000000u)) << DrawnShape(call);
}

}  // namespace printed_marks_test
}  // namespace qv::test
