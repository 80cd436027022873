// The two renderers on real device contexts: pixels read back from a DIB
// section.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/d2dtextmeasurer.h"
#include "qvwin32/fontfacelookup.h"
#include "qvwin32/gdicanvas.h"
#include "tests/qvwin32/drawing_fixture.h"

namespace {

using qv::Colour;
using qv::graphics::FontSpec;
using qv::graphics::IRenderer;
using qv::graphics::Pen;
using qv::graphics::TextAlign;

constexpr Colour kBlack(0xFF000000u);

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(qv::test::SetUpDrawingEnvironment()); }
};

// Each renderer kind the tests run against, made over a surface.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<IRenderer>(HDC)> make;
};

const Kind kKinds[] = {
    {"d2d-gdi", [](HDC dc) { return std::make_unique<qv::win::D2DRenderer>(dc, 0); }},
    {"d2d-antialiased", [](HDC dc) { return std::make_unique<qv::win::D2DRenderer>(dc, 1); }},
    {"d2d-native", [](HDC dc) { return std::make_unique<qv::win::D2DRenderer>(dc, 2); }},
    {"gdi", [](HDC dc) { return std::make_unique<qv::win::GdiCanvas>(dc); }},
};

bool IsGdi(const Kind& kind) { return std::string(kind.name) == "gdi"; }

qv::WorldMapping Scale(int windowExt, int viewportExt) {
  qv::WorldMapping m;
  m.windowExtX = m.windowExtY = windowExt;
  m.viewportExtX = m.viewportExtY = viewportExt;
  return m;
}

TEST_F(RendererTest, AFilledRectangleCoversExactlyItsPixelsInEachRenderMode) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    qv::test::TestSurface surface(64, 64);
    {
      auto renderer = kind.make(surface.Dc());
      renderer->FillRect({10, 10, 20, 20}, kBlack);
    }
    // The GDI canvas asks GDI for (10, 10, 21, 21) with a null pen, which
    // leaves out the last row and column: the same pixels as Direct2D.
    const int end = 20;
    EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{10, 10, end, end}));
    EXPECT_EQ(surface.CountInked({0, 0, 64, 64}), (end - 10) * (end - 10));

    // Rectangle with a filling pen stays inside (left, top, right, bottom).
    surface.Clear();
    {
      auto renderer = kind.make(surface.Dc());
      Pen pen;
      pen.fill = true;
      pen.fillColour = Colour(0xFF0000FFu);
      renderer->Rectangle({10, 10, 20, 20}, pen);
    }
    // Unsnapped (native), a one-pixel outline straddles the edge pixels.
    if (std::string(kind.name) != "d2d-native") {
      EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{10, 10, 20, 20}));
      EXPECT_EQ(surface.Pixel(10, 15), 0x000000u);
      EXPECT_EQ(surface.Pixel(19, 15), 0x000000u);
    }
    EXPECT_EQ(surface.Pixel(15, 15), 0x0000FFu);
  }
}

TEST_F(RendererTest, TheWarmUpEndsBeforeTheFactoryIsHandedOutAndRendersAsBefore) {
  std::atomic<int> calls{0};
  std::atomic<DWORD> thread{0};
  qv::win::StartD2DWarmUp([&] {
    ++calls;
    thread = ::GetCurrentThreadId();
  });
  // Whatever wants the factory waits for the warm-up's end, its call included.
  EXPECT_TRUE(qv::win::GetD2DFactory());
  EXPECT_FALSE(qv::win::D2DWarmingUp());
  EXPECT_EQ(calls.load(), 1);
  EXPECT_NE(thread.load(), ::GetCurrentThreadId());

  qv::test::TestSurface surface(16, 16);
  {
    qv::win::D2DRenderer renderer(surface.Dc(), 1);
    renderer.FillRect({2, 2, 6, 6}, kBlack);
  }
  EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{2, 2, 6, 6}));
}

TEST_F(RendererTest, AHeldWarmUpMakesNoDeviceUntilResumedOrWaitedFor) {
  qv::win::detail::WaitForD2DWarmUp();
  for (const bool waitForIt : {false, true}) {
    SCOPED_TRACE(waitForIt);
    std::atomic<int> calls{0};
    qv::win::StartD2DWarmUp([&] { ++calls; }, qv::win::D2DWarmUpStart::Held);
    ::Sleep(50);
    EXPECT_TRUE(qv::win::D2DWarmingUp());
    EXPECT_EQ(calls.load(), 0);
    // Resumed, or let go on by whatever waits for its end: never left
    // waiting.
    if (!waitForIt) {
      qv::win::ResumeD2DWarmUp();
    }
    EXPECT_TRUE(qv::win::GetD2DFactory());
    EXPECT_FALSE(qv::win::D2DWarmingUp());
    EXPECT_EQ(calls.load(), 1);
  }
}

TEST_F(RendererTest, ABitmapLargerThanTheScreenIsDrawnToItsFarCorner) {
  // A memory device context reports the screen's size; its bitmap may be
  // larger (a whole page at a high zoom).
  const int width = ::GetSystemMetrics(SM_CXSCREEN) + 200;
  const int height = ::GetSystemMetrics(SM_CYSCREEN) + 200;
  for (int mode : {0, 1, 2}) {
    qv::test::TestSurface surface(width, height);
    {
      qv::win::D2DRenderer renderer(surface.Dc(), mode);
      renderer.FillRect({width - 30, height - 30, width - 10, height - 10}, kBlack);
    }
    EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{width - 30, height - 30, width - 10, height - 10})) << mode;
  }
}

TEST_F(RendererTest, TextInAFamilyThisMachineLacksIsDrawnWithTheFaceFoundForIt) {
  // The renderer looks a missing family up as the text measurer does (the
  // platform's substitute); whatever face it finds, the text is drawn.
  for (const char* family : {"Times New Roman", "Arial", "Quillotone No Such Family"}) {
    FontSpec font;
    font.face = family;
    font.size = -40.0f;
    font.bold = true;
    font.italic = true;
    if (!qv::win::GetDWriteFontFace(font)) continue;
    qv::test::TestSurface surface(200, 100);
    {
      qv::win::D2DRenderer renderer(surface.Dc(), 1);
      renderer.DrawText("12", {100, 70}, font, kBlack, TextAlign::BaselineCentre);
    }
    EXPECT_GT(surface.CountInked({0, 0, 200, 100}), 50) << family;
  }
}

// The symbols of the symbol file are characters of the music font's private
// use area, drawn as text; lyrics and titles may hold any character. Each
// renderer draws both: a symbol's text leaves the ink box its glyph leaves,
// and a text outside the ANSI code page the ink box Direct2D gives it (not
// the box of the question marks a code-page conversion would make).
TEST_F(RendererTest, MusicSymbolsAndTextOutsideTheAnsiCodePageAreDrawnByEachRenderer) {
  struct Case {
    const char* name;
    const char* text;
    const char* face;
    int glyph;  // the same symbol as a glyph; 0: compared with Direct2D
  };
  const Case cases[] = {
      {"Cyrillic", "\u0416\u0428\u0416", qv::test::kTextFont, 0},
      {"Greek", "\u03A9\u03A8\u03A6", qv::test::kTextFont, 0},
      {"pp", "\uE52B", qv::test::kBravura, 162},
      {"mf", "\uE52D", qv::test::kBravura, 166},
  };
  const auto inkBox = [](const std::function<void(IRenderer&)>& draw, const Kind& kind) {
    qv::test::TestSurface surface(300, 160);
    {
      auto renderer = kind.make(surface.Dc());
      draw(*renderer);
    }
    const geom::Rect<int> box = surface.InkBounds();
    return std::pair{box.right - box.left, box.bottom - box.top};
  };
  for (const Case& c : cases) {
    FontSpec font;
    font.face = c.face;
    font.size = -40.0f;  // an em of 40 pixels
    font.sizeUnit = 1;
    const auto drawText = [&](IRenderer& renderer) {
      renderer.DrawText(c.text, {20, 100}, font, kBlack, TextAlign::BaselineLeft);
    };
    const auto questionMarks = inkBox(
        [&](IRenderer& renderer) { renderer.DrawText("???", {20, 100}, font, kBlack, TextAlign::BaselineLeft); },
        kKinds[3]);
  // Wine's antialiased glyph runs lose parts of glyphs, so only the widths
  // of their ink are compared; its aliased glyph runs of these texts
  // corrupt its heap, so texts are not drawn in that mode here.
  const auto wholeGlyphs = [](const Kind& kind) { return kind.name == kKinds[0].name || IsGdi(kind); };
    for (const Kind& kind : kKinds) {
      if (c.glyph == 0 && kind.name == kKinds[0].name) continue;
      SCOPED_TRACE(std::string(c.name) + " on " + kind.name);
      const auto drawn = inkBox(drawText, kind);
      std::pair<int, int> expected;
      if (c.glyph != 0) {
        const FontSpec music{c.face, 40.0f};
        expected = inkBox([&](IRenderer& renderer) { renderer.DrawGlyph(c.glyph, {20, 100}, music, music, Pen{}); },
                          kind);
      } else {
        expected = inkBox(drawText, kKinds[1]);
        EXPECT_GT(std::abs(expected.first - questionMarks.first), 6) << "the case cannot tell the text from question marks";
      }
      EXPECT_GT(expected.first, 10);
      EXPECT_NEAR(drawn.first, expected.first, 5);
      if (c.glyph != 0 && wholeGlyphs(kind)) {
        EXPECT_NEAR(drawn.second, expected.second, 3);
      }
    }
  }
}

TEST_F(RendererTest, AZoomedOutRectangleNeverVanishesOnTheDirect2DRenderer) {
  for (int mode : {0, 1}) {
    qv::test::TestSurface surface(32, 32);
    {
      qv::win::D2DRenderer renderer(surface.Dc(), mode);
      renderer.SetWorldMapping(Scale(4, 1));
      renderer.FillRect({0, 0, 1, 1}, kBlack);
      renderer.FillRect({40, 40, 40, 80}, kBlack);  // empty: stays empty
    }
    EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{0, 0, 1, 1})) << mode;
  }
}

TEST_F(RendererTest, LinesAreWholePixelsWideAndAlphaCountsOnlyOnDirect2D) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    qv::test::TestSurface surface(64, 64);
    {
      auto renderer = kind.make(surface.Dc());
      Pen thin;
      thin.width = IsGdi(kind) ? 0.9f : 0.0f;  // one pixel either way
      renderer->Line({10, 10}, {40, 10}, thin);
      Pen thick;
      thick.width = IsGdi(kind) ? 3.9f : 3.0f;  // GDI truncates: 3 pixels
      renderer->Line({10, 30}, {40, 30}, thick);
      Pen invisible;
      invisible.colour = Colour(0x00000000u);
      renderer->Line({10, 50}, {40, 50}, invisible);
    }
    // Unsnapped (native), a line may straddle pixel rows.
    const bool native = std::string(kind.name) == "d2d-native";
    const int thin = surface.CountInked({25, 0, 26, 20});
    const int thick = surface.CountInked({25, 20, 26, 40});
    EXPECT_TRUE(native ? thin >= 1 && thin <= 2 : thin == 1) << thin;
    EXPECT_TRUE(native ? thick >= 3 && thick <= 4 : thick == 3) << thick;
    EXPECT_EQ(surface.CountInked({25, 40, 26, 64}), IsGdi(kind) ? 1 : 0);
  }
}

// Lines and glyphs in one opaque colour are gathered and drawn together;
// what comes after them in another colour, or translucent, still lands on
// top, as drawn call by call.
TEST_F(RendererTest, GatheredDrawingKeepsItsOrderAgainstOtherColours) {
  constexpr Colour kRed(0xFFFF0000u);
  FontSpec music{qv::test::kMusicFont, 48.0f};
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    qv::test::TestSurface surface(200, 200);
    qv::test::TestSurface other(64, 64);
    {
      qv::win::D2DRenderer renderer(surface.Dc(), mode);
      Pen black;
      Pen red;
      red.colour = kRed;
      renderer.Line({10, 10}, {40, 10}, black);
      renderer.Line({10, 10}, {40, 10}, red);
      renderer.Line({10, 20}, {40, 20}, red);
      renderer.Line({10, 20}, {40, 20}, black);
      Pen halfBlack;
      halfBlack.colour = Colour(0x80000000u);
      renderer.Line({10, 30}, {40, 30}, halfBlack);
      renderer.Line({10, 30}, {40, 30}, halfBlack);
      renderer.DrawGlyph(99, {100, 60}, music, music, Pen{});
      renderer.DrawGlyph(99, {100000, 100000}, music, music, Pen{});  // far off the surface
      renderer.FillRect({90, 20, 160, 100}, kRed);
      renderer.DrawGlyph(99, {100, 160}, music, music, Pen{});
      renderer.Line({10, 44}, {80, 44}, black);  // through the notehead below
      renderer.DrawGlyph(99, {20, 50}, music, music, red);
      // A second renderer alive at the same time draws on its own surface.
      qv::win::D2DRenderer second(other.Dc(), mode);
      second.FillRect({10, 10, 20, 20}, kBlack);
    }
    const auto countDark = [&surface](const geom::Rect<int>& area) {
      int dark = 0;
      for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
          dark += (surface.Pixel(x, y) >> 16) < 0x80 ? 1 : 0;
        }
      }
      return dark;
    };
    if (mode != 2) {  // unsnapped lines straddle two rows
      EXPECT_EQ(surface.Pixel(25, 10), 0xFF0000u);
      EXPECT_EQ(surface.Pixel(25, 20), 0x000000u);
      // Half black over half black: a quarter of the white is left.
      EXPECT_NEAR(static_cast<int>(surface.Pixel(25, 30) & 0xFF), 0x40, 8);
    }
    EXPECT_EQ(countDark({90, 20, 160, 100}), 0);
    EXPECT_GT(countDark({80, 120, 160, 200}), 20);
    int redOnTheLine = 0;
    for (int x = 10; x < 80; ++x) {
      redOnTheLine += surface.Pixel(x, 44) == 0xFF0000u ? 1 : 0;
    }
    EXPECT_GT(redOnTheLine, 3);
    EXPECT_EQ(other.InkBounds(), (geom::Rect<int>{10, 10, 20, 20}));
  }
}

TEST_F(RendererTest, RestoringStateBringsBackTheTransformButNotTheMapping) {
  qv::test::TestSurface surface(64, 64);
  {
    qv::win::D2DRenderer renderer(surface.Dc(), 0);
    renderer.RestoreState();  // nothing saved: nothing happens
    renderer.SaveState();
    renderer.SetWorldMapping(Scale(1, 2));
    renderer.RestoreState();
    EXPECT_EQ(renderer.GetWorldMapping(), Scale(1, 2));
    renderer.FillRect({10, 10, 20, 20}, kBlack);
  }
  EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{10, 10, 20, 20}));
}

TEST_F(RendererTest, DrawingGatheredBetweenASaveAndARestoreStaysWhereItWasDrawn) {
  // Every display object is drawn between a save and a restore: drawing
  // gathered under a transform changed in between is placed under that
  // transform, and drawing after the restore under the restored one.
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    qv::test::TestSurface surface(100, 40);
    {
      qv::win::D2DRenderer renderer(surface.Dc(), mode);
      renderer.SaveState();
      renderer.SetWorldMapping(Scale(1, 2));
      renderer.Line({30, 5}, {45, 5}, Pen{});
      renderer.RestoreState();
      renderer.SetWorldMapping({});
      renderer.Line({10, 25}, {40, 25}, Pen{});
      renderer.SaveState();
      renderer.RestoreState();
    }
    EXPECT_GT(surface.CountInked({60, 8, 90, 13}), 20);
    EXPECT_EQ(surface.CountInked({0, 0, 58, 16}), 0);
    EXPECT_GT(surface.CountInked({10, 23, 40, 28}), 20);
    EXPECT_EQ(surface.CountInked({42, 17, 100, 40}), 0);
  }
}

TEST_F(RendererTest, WhatTheDeviceContextShowedStaysUnlessAnOpaqueFillCoversItAll) {
  constexpr std::uint32_t kBlue = 0x0000FF;
  struct Case {
    const char* name;
    geom::Rect<int> fill;  // empty: nothing drawn
    Colour colour;
    std::uint32_t corner;  // the pixel at (1, 1) afterwards
  };
  const Case cases[] = {
      {"nothing drawn", {}, kBlack, kBlue},
      {"a fill of part of it", {10, 10, 20, 20}, kBlack, kBlue},
      {"an opaque fill of all of it", {0, 0, 48, 32}, Colour(0xFFFF0000u), 0xFF0000u},
      {"an opaque fill beyond it", {-5, -5, 60, 60}, Colour(0xFF00FF00u), 0x00FF00u},
      // Half red over blue, twice: a quarter of the blue is left.
      {"a translucent fill of all of it", {0, 0, 48, 32}, Colour(0x80FF0000u), 0xBF0040u},
  };
  for (int mode : {0, 1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in mode " + std::to_string(mode));
      qv::test::TestSurface surface(48, 32);
      surface.Clear(kBlue);
      // Painted twice: the second paint reuses what the first one set up.
      for (int paint = 0; paint < 2; ++paint) {
        qv::win::D2DRenderer renderer(surface.Dc(), mode);
        if (c.fill.right > c.fill.left) {
          renderer.FillRect(c.fill, c.colour);
        }
      }
      const std::uint32_t corner = surface.Pixel(1, 1);
      for (int shift : {0, 8, 16}) {
        EXPECT_NEAR(static_cast<int>((corner >> shift) & 0xFF), static_cast<int>((c.corner >> shift) & 0xFF), 4)
            << "channel at bit " << shift;
      }
    }
  }
}

TEST_F(RendererTest, OneRendererAfterAnotherDrawsEachSurfaceAtItsOwnSize) {
  struct Case {
    int width;
    int height;
    geom::Rect<int> fill;
  };
  const Case cases[] = {{64, 64, {40, 40, 60, 60}}, {16, 24, {2, 3, 14, 20}}, {120, 30, {100, 5, 118, 25}},
                        {64, 64, {1, 1, 5, 5}}};
  for (int mode : {0, 1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in mode " + std::to_string(mode));
      qv::test::TestSurface surface(c.width, c.height);
      {
        qv::win::D2DRenderer renderer(surface.Dc(), mode);
        renderer.FillRect(c.fill, kBlack);
      }
      EXPECT_EQ(surface.InkBounds(), c.fill);
    }
  }
}

TEST_F(RendererTest, PaintingEndsAndNothingLeaksWhenDrawingThrows) {
  qv::test::TestSurface surface(64, 64);
  const auto paintThatThrows = [&surface] {
    qv::win::D2DRenderer renderer(surface.Dc(), 1);
    renderer.FillRect({0, 0, 8, 8}, kBlack);
    Pen pen;
    pen.colour = Colour(0xFF123456u);
    renderer.Line({0, 20}, {30, 20}, pen);
    throw std::runtime_error("drawing failed");
  };
  EXPECT_THROW(paintThatThrows(), std::runtime_error);
  // The batch was ended: what was drawn before the throw reached the DC.
  EXPECT_EQ(surface.Pixel(3, 3), 0x000000u);

  // The GDI canvas that saved the device context gives it back as it was.
  ::SetMapMode(surface.Dc(), MM_TEXT);
  const auto canvasThatThrows = [&surface] {
    qv::win::GdiCanvas canvas(surface.Dc(), qv::win::GdiCanvas::SaveOnConstruction{});
    canvas.SetWorldMapping(Scale(2, 1));
    throw std::runtime_error("drawing failed");
  };
  EXPECT_THROW(canvasThatThrows(), std::runtime_error);
  EXPECT_EQ(::GetMapMode(surface.Dc()), MM_TEXT);

  // Repeated paints cost no GDI object each (warm the caches first).
  const auto paint = [&surface] {
    qv::win::D2DRenderer renderer(surface.Dc(), 1);
    renderer.FillRect({0, 0, 8, 8}, kBlack);
    qv::win::GdiCanvas canvas(surface.Dc(), qv::win::GdiCanvas::SaveOnConstruction{});
    canvas.FillRect({0, 0, 8, 8}, kBlack);
    canvas.Rectangle({0, 0, 8, 8}, Pen{});
    FontSpec font{qv::test::kTextFont, 12.0f};
    canvas.DrawText("x", {20, 20}, font, kBlack, TextAlign::BaselineLeft);
  };
  paint();
  const DWORD before = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS);
  for (int i = 0; i < 50; ++i) {
    paint();
  }
  EXPECT_EQ(::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS), before);
}

TEST_F(RendererTest, ImagesArePlacedCentredInTheBoxWithTheirOffset) {
  // A 16 x 16 picture: white with a black 4 x 4 square in its middle.
  qv::test::TestSurface source(16, 16);
  ::PatBlt(source.Dc(), 6, 6, 4, 4, BLACKNESS);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    HBITMAP bitmap = ::CreateCompatibleBitmap(source.Dc(), 16, 16);
    {
      HDC dc = ::CreateCompatibleDC(source.Dc());
      HGDIOBJ old = ::SelectObject(dc, bitmap);
      ::BitBlt(dc, 0, 0, 16, 16, source.Dc(), 0, 0, SRCCOPY);
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
    }
    const qv::graphics::Image opaque(std::shared_ptr<void>(bitmap, [](void* h) { ::DeleteObject(h); }), 0);
    qv::test::TestSurface surface(64, 64);
    surface.Clear(0xFF0000);
    geom::Size<int> placed{};
    {
      auto renderer = kind.make(surface.Dc());
      placed = renderer->DrawImage(opaque, {0, 0, 40, 20}, 2);
      EXPECT_EQ(renderer->DrawImage(qv::graphics::Image(), {0, 0, 40, 20}, 2), (geom::Size<int>{0, 0}));
    }
    EXPECT_EQ(placed, (geom::Size<int>{16, 16}));
    // Drawn at (12, 2, 28, 18): its white background covers the red.
    EXPECT_EQ(surface.Pixel(12, 2), 0xFFFFFFu);
    EXPECT_EQ(surface.Pixel(27, 17), 0xFFFFFFu);
    EXPECT_EQ(surface.Pixel(11, 2), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(28, 17), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(12, 18), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(19, 9), 0x000000u);

    // Keyed: the white background becomes transparent, the square stays.
    surface.Clear(0xFF0000);
    qv::graphics::Image keyed = opaque;
    keyed.SetMode(1);
    {
      auto renderer = kind.make(surface.Dc());
      EXPECT_EQ(renderer->DrawImage(keyed, {0, 0, 40, 20}, 2), (geom::Size<int>{16, 16}));
    }
    EXPECT_EQ(surface.Pixel(12, 2), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(19, 9), 0x000000u);
  }
}

// The ink of a text or glyph lies inside the box the text measurer gives.
TEST_F(RendererTest, TextAndMusicGlyphsLandInsideTheMeasuredBox) {
  const qv::win::D2DTextMeasurer measurer;
  FontSpec text{qv::test::kTextFont, 24.0f};
  FontSpec music{qv::test::kMusicFont, 48.0f};
  const int tolerance = 2;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    qv::test::TestSurface surface(300, 200);
    const geom::Point<int> at{20, 60};
    {
      auto renderer = kind.make(surface.Dc());
      renderer->DrawText("Quillotone", at, text, kBlack, TextAlign::BaselineLeft);
    }
    const geom::Size<int> size = measurer.MeasureText("Quillotone", text);
    const int descent = measurer.GetDescent(text);
    const geom::Rect<int> ink = surface.InkBounds();
    ASSERT_GT(ink.right, 0);
    EXPECT_GE(ink.left, at.x - tolerance);
    EXPECT_LE(ink.right, at.x + size.width + tolerance);
    EXPECT_GE(ink.top, at.y - (size.height - descent) - tolerance);
    EXPECT_LE(ink.bottom, at.y + descent + tolerance);
    EXPECT_GT(ink.right - ink.left, size.width / 2);

    for (int glyph : {71 /* treble clef */, 99 /* black notehead */, 109 /* sharp */}) {
      SCOPED_TRACE(glyph);
      surface.Clear();
      const geom::Point<int> p{100, 120};
      {
        auto renderer = kind.make(surface.Dc());
        renderer->DrawGlyph(glyph, p, music, music, Pen{});
      }
      const geom::Size<int> cell = measurer.MeasureGlyph(glyph, music, music);
      const auto [dx, dy] = qv::FontSymbolMap::GetScaledLayoutOffset(glyph, music.size);
      const geom::Rect<int> glyphInk = surface.InkBounds();
      ASSERT_GT(glyphInk.right, 0);
      EXPECT_GE(glyphInk.left, p.x - dx - tolerance);
      EXPECT_LE(glyphInk.right, p.x - dx + cell.width + tolerance);
      // Bravura's cell reaches two em above and below the baseline.
      EXPECT_GE(glyphInk.top, p.y + dy - cell.height / 2 - tolerance);
      EXPECT_LE(glyphInk.bottom, p.y + dy + cell.height / 2 + tolerance);
    }
  }
}

TEST_F(RendererTest, BothRenderersPutAGlyphOnTheSamePixels) {
  FontSpec music{qv::test::kMusicFont, 48.0f};
  for (int glyph : {71, 99, 109, 34 /* a placeholder of the program's own */}) {
    SCOPED_TRACE(glyph);
    qv::test::TestSurface d2d(200, 200);
    qv::test::TestSurface gdi(200, 200);
    {
      qv::win::D2DRenderer renderer(d2d.Dc(), 0);
      renderer.DrawGlyph(glyph, {60, 120}, music, music, Pen{});
    }
    {
      qv::win::GdiCanvas canvas(gdi.Dc());
      canvas.DrawGlyph(glyph, {60, 120}, music, music, Pen{});
    }
    const geom::Rect<int> a = d2d.InkBounds();
    const geom::Rect<int> b = gdi.InkBounds();
    ASSERT_GT(a.right, 0);
    EXPECT_NEAR(a.left, b.left, 2);
    EXPECT_NEAR(a.top, b.top, 2);
    EXPECT_NEAR(a.right, b.right, 2);
    EXPECT_NEAR(a.bottom, b.bottom, 2);
  }
}

TEST_F(RendererTest, DocumentSizesThatCannotBeDrawnDrawNothing) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    qv::test::TestSurface surface(64, 64);
    {
      auto renderer = kind.make(surface.Dc());
      for (float bad : {std::nanf(""), 1e30f, -1e30f}) {
        FontSpec font{qv::test::kTextFont, bad};
        renderer->DrawText("abc", {10, 40}, font, kBlack, TextAlign::BaselineLeft);
        EXPECT_EQ(renderer->MeasureText("abc", font), (geom::Size<int>{0, 0}));
        FontSpec music{qv::test::kMusicFont, bad};
        renderer->DrawGlyph(99, {10, 40}, music, music, Pen{});
      }
      FontSpec zero{qv::test::kMusicFont, 0.0f};
      renderer->DrawGlyph(99, {10, 40}, zero, zero, Pen{});
    }
    EXPECT_EQ(surface.InkBounds(), (geom::Rect<int>{}));
  }
}

}  // namespace
