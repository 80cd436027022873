/*
 * Gives the drawing tests a bitmap in memory that GDI draws on through a device context while the
 * pixel readers and the PNG writer use the same memory through m_bits. GDI may batch its calls, so
 * each direct access to that memory calls GdiFlush first. InkBounds and CountInked ask IsInked
 * about one point at a time, and IsInked reads through Pixel. WritePng creates a COM object, so
 * COM must already be initialised on the calling thread.
 */
#include "qvwin32/bitmaphelpers.h"
#include "tests/qvwin32/drawing_fixture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include "tests/support/run_paths.h"

namespace qv::test {

bool SetUpDrawingEnvironment() {
  // The initialiser of a static local runs once; later calls return the stored result and do not
  // initialise COM for another thread.
  static bool ready = [] {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const std::string folder = WindowsPath(RunPath("QV_TEST_FONTS_DIR"));
    bool added = true;
    for (const char* file : {"\\Bravura.otf", "\\QuillotoneSymbols.otf"}) {
      // The call stands left of the &&, so the second font is still added after the first has
      // failed.
      added = ::AddFontResourceExA((folder + file).c_str(), FR_PRIVATE, nullptr) > 0 && added;
    }
    return added;
  }();
  return ready;
}

TestSurface::TestSurface(int width, int height) : m_width(width), m_height(height) {
  BITMAPINFO info = qv::win::TopDownBitmapInfo(width, height);
  m_dc = ::CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  m_bitmap = ::CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  m_bits = static_cast<std::uint32_t*>(bits);
  // A bitmap cannot be deleted while it is selected into a device context, so the former object is
  // kept for the destructor to select back first.
  m_previous = ::SelectObject(m_dc, m_bitmap);
  Clear();
}

TestSurface::~TestSurface() {
  ::SelectObject(m_dc, m_previous);
  ::DeleteObject(m_bitmap);
  ::DeleteDC(m_dc);
}

void TestSurface::Clear(std::uint32_t rgb) {
  ::GdiFlush();
  std::fill(m_bits, m_bits + static_cast<std::size_t>(m_width) * m_height, rgb);
}

std::uint32_t TestSurface::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
    return 0;
  }
  ::GdiFlush();
  // Rows run top down without padding, since a pixel is four bytes, so y * width + x finds it. The
  // mask drops the unused top byte, which drawing may change.
  return m_bits[static_cast<std::size_t>(y) * m_width + x] & 0xFFFFFF;
}

bool TestSurface::IsInked(int x, int y, int tolerance) const {
  const std::uint32_t p = Pixel(x, y);
  for (int shift = 0; shift < 24; shift += 8) {
    // Ink is measured as distance below 255. At tolerance 16 a channel of 239 is still blank and
    // 238 is ink. Pure red counts through its empty blue channel.
    if (255 - static_cast<int>((p >> shift) & 0xFF) > tolerance) {
      return true;
    }
  }
  return false;
}

geom::Rect<int> TestSurface::InkBounds(int tolerance) const {
  // The bounds start inside out so that the first inked pixel sets all four sides: a lone pixel at
  // (3, 5) gives 3, 5, 4, 6. Without ink they stay inverted, hence the flag.
  geom::Rect<int> bounds{m_width, m_height, 0, 0};
  bool any = false;
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      if (IsInked(x, y, tolerance)) {
        any = true;
        bounds.left = std::min(bounds.left, x);
        bounds.top = std::min(bounds.top, y);
        bounds.right = std::max(bounds.right, x + 1);
        bounds.bottom = std::max(bounds.bottom, y + 1);
      }
    }
  }
  return any ? bounds : geom::Rect<int>{};
}

int TestSurface::CountInked(const geom::Rect<int>& area, int tolerance) const {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      count += IsInked(x, y, tolerance) ? 1 : 0;
    }
  }
  return count;
}

bool TestSurface::WritePng(const std::filesystem::path& path) const {
  using Microsoft::WRL::ComPtr;
  ::GdiFlush();
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  // Each step uses what the one before it created, so the chain stops at the first failure.
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) ||
      FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromFilename(path.wstring().c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(m_width), static_cast<UINT>(m_height)))) {
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
  if (FAILED(frame->SetPixelFormat(&format))) {
    return false;
  }
  const UINT stride = static_cast<UINT>(m_width) * 4;
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(m_height), stride, stride * static_cast<UINT>(m_height),
                                      reinterpret_cast<BYTE*>(m_bits))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

std::filesystem::path TestOutputFolder() {
  const char* folder = std::getenv("QV_TEST_OUTPUT");
  // A variable that is set but empty counts as not set.
  if (folder == nullptr || *folder == '\0') {
    return {};
  }
  return std::filesystem::path(WindowsPath(folder));
}

}  // namespace qv::test
