#include "qvwin32/d2dwarmup.h"

#include <windows.h>

#include <d2d1.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "qvwin32/d2dfactories.h"
#include "qvwin32/d2dkepttarget.h"
#include "qvwin32/fontfacelookup.h"

namespace qv::win {
namespace {

// The warm-up's state: painting asks whether it is still going without
// waiting; everything else that wants the factory waits for its end, so the
// single-threaded factory is never used by two threads at once.
struct D2DWarmUpState {
  std::mutex mutex;
  std::condition_variable ended;
  bool running = false;
  // The device waits while held.
  bool held = false;
  std::condition_variable resumed;
  std::atomic<bool> warming{false};
};

D2DWarmUpState& WarmUpState() {
  static D2DWarmUpState state;
  return state;
}

// One small drawing into a memory DC with a fill and a line, as a paint
// draws them: the device behind the factory and what its first drawing
// prepares are made here.
void DrawOnceOffScreen(ID2D1Factory* factory) {
  const HDC dc = ::CreateCompatibleDC(nullptr);
  if (dc == nullptr) {
    return;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 8;
  info.bmiHeader.biHeight = -8;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ previous = bitmap != nullptr ? ::SelectObject(dc, bitmap) : nullptr;
  ComPtr<ID2D1DCRenderTarget> target;
  const D2D1_RENDER_TARGET_PROPERTIES properties = DcTargetProperties();
  const RECT bound{0, 0, 8, 8};
  if (bitmap != nullptr && SUCCEEDED(factory->CreateDCRenderTarget(&properties, &target)) && target &&
      SUCCEEDED(target->BindDC(dc, &bound))) {
    target->BeginDraw();
    target->Clear(D2D1_COLOR_F{1.0f, 1.0f, 1.0f, 1.0f});
    ComPtr<ID2D1SolidColorBrush> brush;
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    if (SUCCEEDED(target->CreateSolidColorBrush(D2D1_COLOR_F{0.0f, 0.0f, 0.0f, 1.0f}, &brush))) {
      target->FillRectangle(D2D1_RECT_F{1.0f, 1.0f, 3.0f, 3.0f}, brush.Get());
      if (SUCCEEDED(factory->CreatePathGeometry(&path)) && SUCCEEDED(path->Open(&sink))) {
        sink->BeginFigure(D2D1_POINT_2F{0.0f, 6.0f}, D2D1_FIGURE_BEGIN_HOLLOW);
        sink->AddLine(D2D1_POINT_2F{8.0f, 6.0f});
        sink->EndFigure(D2D1_FIGURE_END_OPEN);
        if (SUCCEEDED(sink->Close())) {
          target->DrawGeometry(path.Get(), brush.Get(), 1.0f, nullptr);
        }
      }
    }
    if (SUCCEEDED(target->EndDraw())) {
      KeepTarget(target);
    }
  }
  target.Reset();
  if (previous != nullptr) {
    ::SelectObject(dc, previous);
  }
  if (bitmap != nullptr) {
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(dc);
}

}  // namespace

namespace detail {

void WaitForD2DWarmUp() {
  ResumeD2DWarmUp();
  D2DWarmUpState& state = WarmUpState();
  std::unique_lock lock(state.mutex);
  state.ended.wait(lock, [&state] { return !state.running; });
}

void SetD2DWarmingUp(bool warming) { WarmUpState().warming = warming; }

}  // namespace detail

void ResumeD2DWarmUp() {
  D2DWarmUpState& state = WarmUpState();
  {
    std::lock_guard lock(state.mutex);
    state.held = false;
  }
  state.resumed.notify_all();
}

void StartD2DWarmUp(std::function<void()> whenWarm, D2DWarmUpStart start) {
  D2DWarmUpState& state = WarmUpState();
  {
    std::lock_guard lock(state.mutex);
    if (state.running) {
      return;
    }
    state.running = true;
    state.held = start == D2DWarmUpStart::Held;
    state.warming = true;
  }
  // Detached: ReleaseGraphicsFactories waits for its end, and a process
  // that ends before that ends it too.
  std::thread([whenWarm = std::move(whenWarm)] {
    D2DWarmUpState& warm = WarmUpState();
    try {
      // The first window's texts look their fonts up in the system's
      // collection: it is read here while the user-interface thread makes
      // its windows.
      if (const ComPtr<IDWriteFactory> writeFactory = GetDWriteFactory()) {
        GetSystemFontCollection(writeFactory.Get());
      }
      {
        std::unique_lock lock(warm.mutex);
        warm.resumed.wait(lock, [&warm] { return !warm.held; });
      }
      if (const ComPtr<ID2D1Factory> factory = detail::MakeD2DFactory()) {
        DrawOnceOffScreen(factory.Get());
      }
      warm.warming = false;
      if (whenWarm) {
        whenWarm();
      }
    } catch (...) {
      // Painting goes on through the factory as it is.
      warm.warming = false;
    }
    {
      std::lock_guard lock(warm.mutex);
      warm.running = false;
    }
    warm.ended.notify_all();
  }).detach();
}

bool D2DWarmingUp() { return WarmUpState().warming.load(); }

bool D2DWarmUpRunning() {
  D2DWarmUpState& state = WarmUpState();
  std::lock_guard lock(state.mutex);
  return state.running;
}

}  // namespace qv::win
