/*
 * Copies a rectangle of the screen through GDI into a byte buffer, then encodes that buffer as a
 * PNG through the Windows Imaging Component. The GDI objects are released before COM is started,
 * so the two halves share only the pixels and their size. The result is true only when the whole
 * encoder chain, both commits included, went through.
 */
#include "qvwin32/screen_png.h"

#include "qvwin32/bitmaphelpers.h"

// After windows.h, which it needs.
#include <wincodec.h>

#include <cstring>
#include <vector>

namespace qv::win {

bool SaveScreenAreaPng(const RECT& area, const std::wstring& path) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) {
    return false;
  }
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info = TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ::SelectObject(memory, old);
  // Copied out because deleting the bitmap frees the memory behind bits. At four bytes a pixel
  // rows need no padding: 3 by 2 pixels take 24 bytes, 12 a row.
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 4);
  std::memcpy(pixels.data(), bits, pixels.size());
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);

  // Only a successful start is balanced by CoUninitialize. On a thread already in another
  // apartment mode this call fails, yet COM works there and the encoding goes ahead.
  const bool comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  bool saved = false;
  IWICImagingFactory* factory = nullptr;
  if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGR;
    // The first failing step ends the chain and leaves the later pointers null, hence the tests
    // before each release.
    saved = SUCCEEDED(factory->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
            SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
            SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
            SUCCEEDED(frame->SetPixelFormat(&format)) &&
            SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 4,
                                         static_cast<UINT>(pixels.size()), pixels.data())) &&
            SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    if (frame != nullptr) {
      frame->Release();
    }
    if (encoder != nullptr) {
      encoder->Release();
    }
    if (stream != nullptr) {
      stream->Release();
    }
    factory->Release();
  }
  if (comStarted) {
    ::CoUninitialize();
  }
  return saved;
}

}  // namespace qv::win
