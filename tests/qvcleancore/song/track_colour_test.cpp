/*
 * Checks which colour a track reports for the device it is drawn on. Each test first sets the
 * shared theme or palette state, then builds a track and asks GetColour for a device. On paper the
 * print setting held by the context decides whether the stored colour gives way to opaque black.
 * On the screen that setting plays no part, but black is exchanged for the ink of the current
 * theme.
 */
#include <gtest/gtest.h>

#include <memory>

#include "qvcleancore/song/track.h"
#include "tests/qvcleancore/theme/theme_state_fixture.h"
#include "tests/support/fake_context.h"

namespace qv {
namespace {

using graphics::OutputDeviceType;

class TrackColourTest : public test::ThemeStateTest {
 protected:
  std::shared_ptr<Track> MakeTrack(IQVContext* context, Colour colour) {
    return Track::Create(context, {}, nullptr, nullptr, "Violin", 0, 0, "", colour, 0, 64, TrackFlags{}, 0);
  }

  // The reload must follow the write, so that the context's control flags pick up the new value
  // before a track is asked for its colour.
  void SetAllColoursToBlack(bool on) {
    m_context.config->SetBool("Print.AllColorsToBlack", on);
    m_context.ReloadControlFlags();
  }

  test::FakeContext m_context;
};

TEST_F(TrackColourTest, PaperDevicesPrintBlackWhileTheSettingIsOn) {
  SystemPalette() = MakeBuiltInPalette(true);
  struct Case {
    bool allBlack;
    std::uint32_t colour;
    OutputDeviceType device;
    std::uint32_t expected;
  };
  // Forced black is opaque whatever the stored alpha: 0x80FF0000 comes out as 0xFF000000. The last
  // row shows that stored black turns light on the dark palette even while the print setting is
  // on.
  const Case cases[] = {
      {true, 0xFFFF0000u, OutputDeviceType::Printer, 0xFF000000u},
      {true, 0x80FF0000u, OutputDeviceType::Metafile, 0xFF000000u},
      {true, 0xFFFF0000u, OutputDeviceType::Screen, 0xFFFF0000u},
      {false, 0xFFFF0000u, OutputDeviceType::Printer, 0xFFFF0000u},
      {false, 0xFFFF0000u, OutputDeviceType::Metafile, 0xFFFF0000u},
      // Black stays black on paper even on a dark screen theme.
      {false, 0xFF000000u, OutputDeviceType::Printer, 0xFF000000u},
      {true, 0xFF000000u, OutputDeviceType::Screen, 0xFFE8E8E8u},
  };
  for (const Case& c : cases) {
    SetAllColoursToBlack(c.allBlack);
    const std::shared_ptr<Track> track = MakeTrack(&m_context, Colour{c.colour});
    EXPECT_EQ(track->GetColour(c.device), Colour{c.expected})
        << c.allBlack << ' ' << std::hex << c.colour << ' ' << static_cast<int>(c.device);
    // Without a device the stored colour comes back, untouched by theme and setting.
    EXPECT_EQ(track->GetColour(), Colour{c.colour});
  }
}

TEST_F(TrackColourTest, BlackFollowsTheThemesInkOnTheScreen) {
  ThemeVariant variant;
  variant.name = "Sepia";
  variant.canvas = ThemeCanvas::Themed;
  variant.roles[static_cast<std::size_t>(ThemeRole::CanvasInk)] = Colour{0xFF3B2F2Fu};
  ApplyTheme(Theme{"Sepia", variant, std::nullopt, std::nullopt});

  const std::shared_ptr<Track> track = MakeTrack(&m_context, Track::kDefaultColour);
  EXPECT_EQ(track->GetColour(OutputDeviceType::Screen), Colour{0xFF3B2F2Fu});
  // The setting is switched off so that black on the printer can only come from the track itself.
  SetAllColoursToBlack(false);
  EXPECT_EQ(track->GetColour(OutputDeviceType::Printer), Track::kDefaultColour);

  // Without a context there is no print setting to read.
  const std::shared_ptr<Track> loose = MakeTrack(nullptr, Colour{0xFF00FF00u});
  EXPECT_EQ(loose->GetColour(OutputDeviceType::Printer), Colour{0xFF00FF00u});
  // The ink needs no context, so a track made with null still follows the theme.
  EXPECT_EQ(MakeTrack(nullptr, Track::kDefaultColour)->GetColour(OutputDeviceType::Screen), Colour{0xFF3B2F2Fu});
}

}  // namespace
}  // namespace qv
