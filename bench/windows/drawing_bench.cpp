// Times a dense page (5,000 music glyphs, 2,000 lines, 500 texts) drawn by
// each renderer into an off-screen device context, the way a window paint
// draws a full page of music. A timed command, not a test:
//
//   cmake/wine-run.sh build/windows-release/bench/windows/qvwin32_drawing_bench.exe Z:/path/to/fonts [frames]
//
// Prints the median, mean and shortest time of a page per renderer after a
// warm-up page (which makes the faces, outlines and GDI objects the caches
// keep), then of an empty page and of each part of the page alone.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvwin32/bitmaphelpers.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/gdicanvas.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
constexpr int kGlyphs = 5000;
constexpr int kLines = 2000;
constexpr int kTexts = 500;

// The parts of the page, timed together and one by one (an empty page
// times what a paint costs before anything is drawn).
enum Part : unsigned { kLinePart = 1, kGlyphPart = 2, kTextPart = 4, kWholePage = 7 };

void DrawDensePage(qv::graphics::IRenderer& renderer, unsigned parts) {
  qv::graphics::FontSpec music;
  music.face = "Quillotone Symbols";
  music.size = 40.0f;
  qv::graphics::FontSpec text;
  text.face = "Liberation Sans";
  text.size = 11.0f;
  const qv::graphics::Pen pen;
  const qv::Colour ink(0xFF000000u);
  const int width = kWidth - 40;
  const int height = kHeight - 40;
  for (int i = 0; (parts & kLinePart) != 0 && i < kLines; ++i) {
    const int y = 20 + (i * 7) % height;
    const int x = 20 + (i * 131) % (width / 2);
    renderer.Line({x, y}, {x + width / 2, y}, pen);
  }
  static const int kSymbols[] = {99, 98, 109, 110, 111, 71, 70, 116, 101, 161};
  for (int i = 0; (parts & kGlyphPart) != 0 && i < kGlyphs; ++i) {
    renderer.DrawGlyph(kSymbols[i % 10], {20 + (i * 13) % width, 40 + (i * 29) % height}, music, music, pen);
  }
  for (int i = 0; (parts & kTextPart) != 0 && i < kTexts; ++i) {
    renderer.DrawText(i % 2 == 0 ? "cresc." : "la la la", {20 + (i * 37) % width, 30 + (i * 17) % height}, text, ink,
                      qv::graphics::TextAlign::BaselineLeft);
  }
}

struct Kind {
  const char* name;
  std::function<std::unique_ptr<qv::graphics::IRenderer>(HDC)> make;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qvwin32_drawing_bench FONTS_FOLDER [frames]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (const char* file : {"\\Bravura.otf", "\\QuillotoneSymbols.otf"}) {
    const std::string path = std::string(argv[1]) + file;
    if (::AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr) == 0) {
      std::fprintf(stderr, "cannot add %s\n", path.c_str());
      return 1;
    }
  }
  BITMAPINFO info = qv::win::TopDownBitmapInfo(kWidth, kHeight);
  HDC dc = ::CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  const Kind kinds[] = {
      {"Direct2D gdi mode", [](HDC target) { return std::make_unique<qv::win::D2DRenderer>(target, 0); }},
      {"Direct2D antialiased", [](HDC target) { return std::make_unique<qv::win::D2DRenderer>(target, 1); }},
      {"Direct2D native", [](HDC target) { return std::make_unique<qv::win::D2DRenderer>(target, 2); }},
      {"GDI canvas", [](HDC target) { return std::make_unique<qv::win::GdiCanvas>(target); }},
  };
  std::printf("dense page %dx%d: %d glyphs, %d lines, %d texts; %d frames\n", kWidth, kHeight, kGlyphs, kLines,
              kTexts, frames);
  struct Page {
    const char* name;
    unsigned parts;
  };
  const Page pages[] = {{"page", kWholePage}, {"  empty", 0}, {"  lines", kLinePart}, {"  glyphs", kGlyphPart},
                        {"  texts", kTextPart}};
  for (const Kind& kind : kinds) {
    std::printf("%s\n", kind.name);
    for (const Page& page : pages) {
      std::vector<double> times;
      for (int frame = 0; frame <= frames; ++frame) {
        ::PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
        const auto start = std::chrono::steady_clock::now();
        {
          auto renderer = kind.make(dc);
          DrawDensePage(*renderer, page.parts);
        }  // the batch ends here: its time counts
        ::GdiFlush();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (frame > 0) {
          times.push_back(ms);
        }
      }
      std::sort(times.begin(), times.end());
      double sum = 0;
      for (double t : times) {
        sum += t;
      }
      std::printf("  %-10s median %8.2f ms  mean %8.2f ms  min %8.2f ms\n", page.name, times[times.size() / 2],
                  sum / static_cast<double>(times.size()), times.front());
    }
  }
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  qv::win::ReleaseGraphicsFactories();
  ::CoUninitialize();
  return 0;
}
