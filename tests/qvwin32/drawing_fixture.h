#pragma once

// What the drawing tests share: the program's music fonts added privately
// (as the program adds them at start-up), COM for the imaging factory, an
// off-screen 32-bit DIB section to draw on and read back, and a PNG writer
// for pictures people look at.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/geom.h"

namespace qv::test {

inline constexpr const char* kMusicFont = "Quillotone Symbols";
inline constexpr const char* kBravura = "Bravura";
inline constexpr const char* kTextFont = "Liberation Sans";

// Adds Bravura.otf and QuillotoneSymbols.otf from the build's fonts folder
// with FR_PRIVATE and initialises COM on this thread, once per process.
// False when a font could not be added.
bool SetUpDrawingEnvironment();

// A white top-down 32-bit DIB section in a memory device context.
class TestSurface {
 public:
  TestSurface(int width, int height);
  ~TestSurface();
  TestSurface(const TestSurface&) = delete;
  TestSurface& operator=(const TestSurface&) = delete;

  HDC Dc() const { return m_dc; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  void Clear(std::uint32_t rgb = 0xFFFFFF);
  // 0xRRGGBB of the pixel; 0 outside the surface.
  std::uint32_t Pixel(int x, int y) const;
  // Whether the pixel differs from white by more than the tolerance in a
  // channel.
  bool IsInked(int x, int y, int tolerance = 16) const;
  // The smallest rectangle (right and bottom exclusive) holding every inked
  // pixel; empty (all zero) when nothing is inked.
  geom::Rect<int> InkBounds(int tolerance = 16) const;
  int CountInked(const geom::Rect<int>& area, int tolerance = 16) const;
  // Writes the surface as a PNG; false on failure.
  bool WritePng(const std::filesystem::path& path) const;

 private:
  int m_width;
  int m_height;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_previous = nullptr;
  std::uint32_t* m_bits = nullptr;
};

// The folder of QV_TEST_OUTPUT as a Windows path (Z: before a Unix path);
// empty when the variable is not set.
std::filesystem::path TestOutputFolder();

}  // namespace qv::test
