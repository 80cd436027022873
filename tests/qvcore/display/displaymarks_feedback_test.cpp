/*
 * Checks what the page window shows while a mark is dragged: a display object's Drag publishes
 * boxes or lines to a fake window peer, and the tests compare them as strings. The fixture makes
 * the page window, then fixes the line gap and the highlight colour on which the expected values
 * rest. Each drag through DragTo starts from an emptied overlay list, so an empty result means
 * that this drag published nothing. The last test finishes a drag instead and counts the peer's
 * updates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcore/display/displaycustomspace.h"
#include "qvcore/display/displayguitartab.h"
#include "qvcore/display/displaylyric.h"
#include "qvcore/display/displaypad.h"
#include "qvcore/display/displayplaymarker.h"
#include "qvcore/display/displaytext.h"
#include "tests/qvcore/display/display_marks_fixture.h"
#include "tests/support/log_capture.h"

namespace qv::test {
namespace {

using Kind = DisplayObjectType;

// The feedback as published to the page window's peer: "box l,t r,b" or
// "line x,y x,y", in page units.
std::vector<std::string> Feedback(const FakeWindowPeer& peer) {
  std::vector<std::string> out;
  // The strings keep the order of publication, so for a mark made of two lines the comparison also
  // fixes which line comes first.
  for (const WindowOverlay& overlay : peer.overlays) {
    if (overlay.kind == 0) {
      out.push_back(
          fmt::format("box {},{} {},{}", overlay.box.left, overlay.box.top, overlay.box.right, overlay.box.bottom));
    } else {
      out.push_back(fmt::format("line {},{} {},{}", overlay.from.x, overlay.from.y, overlay.to.x, overlay.to.y));
    }
  }
  return out;
}

class DisplayMarksFeedbackTest : public DisplayMarksFixture {
 protected:
  // The base fixture is complete before this reference is bound, so the page window is made from a
  // finished context; the fixture does not own the peer through it.
  DisplayMarksFeedbackTest() : peer(MakePageWindow()) {
    // A gap of 54 makes half a gap exactly 27, so sizes counted in half gaps stay whole numbers.
    context.lineGap = 54;
    context.highlightColour = 0x000000FF;
  }

  void DragTo(const DisplayablePtr& display, CursorPos cursor, Kind dragType) {
    peer.overlays.clear();
    display->Drag(renderer, 0, cursor, static_cast<int>(dragType));
  }

  FakeWindowPeer& peer;
};

TEST_F(DisplayMarksFeedbackTest, TextsLyricsAndChordsShowTheirBoxAtThePointer) {
  FontDescription font;
  font.faceName = "Liberation Sans";
  auto text = std::make_shared<Text>(&context, env.song, &env.notifier, &env.undoManager, nullptr,
                                     geom::Point<int>{3000, 500}, 0, "Coda", SharedFont(font), TextAlignment::Left);
  env.song->AddToList(text);
  auto lyric =
      std::make_shared<Lyric>(&context, env.song, &env.notifier, &env.undoManager, track, stave, 0, 30, 0, "la",
                              SharedFont(font), TextAlignment::Centred, Syllabic::Single, false, LyricKind::Lyric, 0);
  env.song->AddToList(lyric);
  auto tab = std::make_shared<GuitarTab>(&context, env.song, &env.notifier, &env.undoManager, track, stave, 0, 41, "C",
                                         true, true, ObjectType::GuitarTab);
  env.song->AddToList(tab);
  // The extents are relative to the chord's own origin, so the expected box is these four numbers
  // moved by the pointer's (3000, 700).
  const geom::Rect<int> tabBox = tab->GetExtents();

  // Both cursors end at (3000, 700) on tick 960. The text must show its box even without a stave,
  // while the lyric and the chord must then show nothing.
  const CursorPos onStave = Drop({2000, 1600}, {3000, 700}, 960, stave);
  const CursorPos offStaves = DropOffStaves({2000, 1600}, {3000, 700}, 960);
  // With the baseline at the pointer's 700, 15 of the 20 units of height lie above and 5 below,
  // hence 685 to 705. The text starts at the pointer's x; the centred lyric reaches 10 to each
  // side, 2990 to 3010.
  struct Case {
    const char* name;
    DisplayablePtr display;
    CursorPos cursor;
    std::vector<std::string> feedback;
  };
  // "Coda": 40 wide, 20 high, 5 below the baseline; "la" 20 wide, centred.
  const Case cases[] = {
      {"text", Display<DisplayText>(text, Kind::Text), offStaves, {"box 3000,685 3040,705"}},
      {"lyric", Display<DisplayLyric>(lyric, Kind::Lyric), onStave, {"box 2990,685 3010,705"}},
      {"lyric off the staves", Display<DisplayLyric>(lyric, Kind::Lyric), offStaves, {}},
      {"chord",
       Display<DisplayGuitarTab>(tab, Kind::GuitarTab),
       onStave,
       {fmt::format("box {},{} {},{}", 3000 + tabBox.left, 700 + tabBox.top, 3000 + tabBox.right,
                    700 + tabBox.bottom)}},
      {"chord off the staves", Display<DisplayGuitarTab>(tab, Kind::GuitarTabName), offStaves, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragTo(c.display, c.cursor, c.display->GetType());
    EXPECT_EQ(Feedback(peer), c.feedback);
    // The highlight 0x000000FF must arrive as 0xFFFF0000: its low byte has moved to bits 16 to 23
    // and the top byte is filled. Cases without feedback pass through here with nothing to
    // compare.
    for (const WindowOverlay& overlay : peer.overlays) {
      EXPECT_EQ(overlay.colour, Colour(0xFFFF0000u));
    }
  }
}

TEST_F(DisplayMarksFeedbackTest, LayoutMarksShowWhereTheyWouldLandInTheSystem) {
  auto pad = AddPad(960, 6);
  // The pad at tick 0 is the one stretched: its left edge must stay at its own tick, x 1000, while
  // the right edge follows the pointer.
  auto padAtStart = AddPad(0, 6);
  auto space = std::make_shared<CustomSpace>(&context, env.song, &env.notifier, &env.undoManager, stave, 960, 120,
                                             false, 0, ObjectType::CustomSpace);
  env.song->AddToList(space);
  PlayMarkerSet* markers = env.song->GetPlayMarkers();
  markers->SetRecordFrom(0);
  markers->SetPlayTo(1920);

  // The pointer ends at x 5300 with tick 1920. The moved pad is expected at 5000 and not under the
  // pointer, while the stretched end, the custom space and the markers take 5300 itself.
  const CursorPos onStave = Drop({2000, 1100}, {5300, 1100}, 1920, stave);
  const CursorPos offStaves = DropOffStaves({2000, 1100}, {5300, 1100}, 1920);
  // The two play markers differ only in the short line at the top, two gaps or 108 long: to the
  // right for record from, 5300 to 5408, and to the left for play to, 5300 to 5192.
  struct Case {
    const char* name;
    DisplayablePtr display;
    Kind dragType;
    CursorPos cursor;
    std::vector<std::string> feedback;
  };
  // L = 54; the system's top at 1000. A pad of 6 half gaps is 162 wide and
  // two gaps high; the system's lines run from 1000 + 4 * 54 on the first
  // stave to 1000 + 800 + 8 * 54 on the second.
  const Case cases[] = {
      {"pad moved", Display<DisplayPad>(pad, Kind::Pad), Kind::Pad, onStave, {"box 5000,1000 5162,1108"}},
      {"pad stretched",
       Display<DisplayPad>(padAtStart, Kind::PadEnd),
       Kind::PadEnd,
       onStave,
       {"box 1000,1000 5300,1108"}},
      {"pad off the staves", Display<DisplayPad>(pad, Kind::Pad), Kind::Pad, offStaves, {}},
      {"custom space",
       Display<DisplayCustomSpace>(space, Kind::CustomSpace),
       Kind::CustomSpace,
       onStave,
       {"line 5300,1216 5300,2232"}},
      {"custom space off the staves",
       Display<DisplayCustomSpace>(space, Kind::CustomSpace),
       Kind::CustomSpace,
       offStaves,
       {}},
      {"record from, off the staves too",
       Display<DisplayPlayMarker>(markers->GetRecordFromMarker(), Kind::PlayMarker),
       Kind::PlayMarker,
       offStaves,
       {"line 5300,1000 5300,2232", "line 5300,1000 5408,1000"}},
      {"play to",
       Display<DisplayPlayMarker>(markers->GetPlayToMarker(), Kind::PlayMarker),
       Kind::PlayMarker,
       onStave,
       {"line 5300,1000 5300,2232", "line 5300,1000 5192,1000"}},
      {"play to at a tick of no system",
       Display<DisplayPlayMarker>(markers->GetPlayToMarker(), Kind::PlayMarker),
       Kind::PlayMarker,
       Drop({0, 0}, {5300, 1100}, 99999, stave),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragTo(c.display, c.cursor, c.dragType);
    EXPECT_EQ(Feedback(peer), c.feedback);
  }

  // Stretching a pad whose own tick has no x: the error, and no box.
  auto lost = AddPad(99999, 6);
  // The capture begins after the pad has been added, so the single error counted below belongs to
  // the drag.
  LogCapture log;
  DragTo(Display<DisplayPad>(lost, Kind::PadEnd), onStave, Kind::PadEnd);
  EXPECT_TRUE(peer.overlays.empty());
  EXPECT_EQ(log.Find(spdlog::level::err, "").size(), 1u);
}

TEST_F(DisplayMarksFeedbackTest, AMovedPadOrCustomSpaceRepaintsThePageAtOnce) {
  auto pad = AddPad(960, 6);
  auto display = Display<DisplayPad>(pad, Kind::Pad);
  // Read before StartDrag, so starting and finishing the drag together must bring exactly one
  // update.
  const int before = peer.updates;
  display->StartDrag({2000, 1100}, Kind::Pad);
  display->FinishDrag(graphics::OutputDeviceType::Screen, Drop({2000, 1100}, {5000, 1100}, 1920, stave), 0, display);
  EXPECT_EQ(peer.updates, before + 1);
}

}  // namespace
}  // namespace qv::test
