#pragma once

// Move-only owners of GDI objects and scoped selections, so that every
// object a drawing operation makes or selects is released or put back on
// every way out, an exception included.

#include <windows.h>

#include <utility>

namespace qv::win {

// A GDI object (pen, brush, font, bitmap) deleted with DeleteObject.
template <typename Handle>
class UniqueGdiObject {
 public:
  UniqueGdiObject() = default;
  explicit UniqueGdiObject(Handle handle) : m_handle(handle) {}
  UniqueGdiObject(UniqueGdiObject&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
  UniqueGdiObject& operator=(UniqueGdiObject&& other) noexcept {
    if (this != &other) {
      Reset(std::exchange(other.m_handle, nullptr));
    }
    return *this;
  }
  UniqueGdiObject(const UniqueGdiObject&) = delete;
  UniqueGdiObject& operator=(const UniqueGdiObject&) = delete;
  ~UniqueGdiObject() { Reset(); }

  Handle Get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }
  Handle Release() { return std::exchange(m_handle, nullptr); }
  void Reset(Handle handle = nullptr) {
    if (m_handle != nullptr) {
      ::DeleteObject(m_handle);
    }
    m_handle = handle;
  }

 private:
  Handle m_handle = nullptr;
};

using UniqueBitmap = UniqueGdiObject<HBITMAP>;
using UniqueBrush = UniqueGdiObject<HBRUSH>;
using UniqueFont = UniqueGdiObject<HFONT>;
using UniquePen = UniqueGdiObject<HPEN>;

// A device context made by CreateCompatibleDC or CreateDC, deleted with
// DeleteDC.
class UniqueDc {
 public:
  UniqueDc() = default;
  explicit UniqueDc(HDC dc) : m_dc(dc) {}
  UniqueDc(UniqueDc&& other) noexcept : m_dc(std::exchange(other.m_dc, nullptr)) {}
  UniqueDc& operator=(UniqueDc&& other) noexcept {
    if (this != &other) {
      Reset(std::exchange(other.m_dc, nullptr));
    }
    return *this;
  }
  UniqueDc(const UniqueDc&) = delete;
  UniqueDc& operator=(const UniqueDc&) = delete;
  ~UniqueDc() { Reset(); }

  HDC Get() const { return m_dc; }
  explicit operator bool() const { return m_dc != nullptr; }
  void Reset(HDC dc = nullptr) {
    if (m_dc != nullptr) {
      ::DeleteDC(m_dc);
    }
    m_dc = dc;
  }

 private:
  HDC m_dc = nullptr;
};

// A window's device context, released with ReleaseDC when it goes: of its
// client area (GetDC) or of the whole window with its frame and bars
// (GetWindowDC); of no window, the screen's.
class ReleasedDc {
 public:
  enum class Area { Client, WholeWindow };
  explicit ReleasedDc(HWND window = nullptr, Area area = Area::Client)
      : m_window(window), m_dc(area == Area::WholeWindow ? ::GetWindowDC(window) : ::GetDC(window)) {}
  ReleasedDc(const ReleasedDc&) = delete;
  ReleasedDc& operator=(const ReleasedDc&) = delete;
  ~ReleasedDc() {
    if (m_dc != nullptr) {
      ::ReleaseDC(m_window, m_dc);
    }
  }
  HDC Get() const { return m_dc; }

 private:
  HWND m_window;
  HDC m_dc;
};

// Selects an object into a device context and puts the previous one back
// when it goes. A null object selects nothing.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc) {
    if (dc != nullptr && object != nullptr) {
      m_previous = ::SelectObject(dc, object);
      if (m_previous == HGDI_ERROR) {
        m_previous = nullptr;
      }
    }
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;
  ~ScopedSelect() {
    if (m_previous != nullptr) {
      ::SelectObject(m_dc, m_previous);
    }
  }

 private:
  HDC m_dc;
  HGDIOBJ m_previous = nullptr;
};

// SaveDC now, RestoreDC to that level when it goes.
class ScopedSaveDc {
 public:
  explicit ScopedSaveDc(HDC dc) : m_dc(dc), m_level(dc != nullptr ? ::SaveDC(dc) : 0) {}
  ScopedSaveDc(const ScopedSaveDc&) = delete;
  ScopedSaveDc& operator=(const ScopedSaveDc&) = delete;
  ~ScopedSaveDc() {
    if (m_level > 0) {
      ::RestoreDC(m_dc, m_level);
    }
  }

 private:
  HDC m_dc;
  int m_level;
};

// Device pixels from here on: no mapping, both origins at 0. Called under a
// ScopedSaveDc, whose restore brings the mapping back.
inline void UseDevicePixels(HDC dc) {
  ::SetMapMode(dc, MM_TEXT);
  ::SetWindowOrgEx(dc, 0, 0, nullptr);
  ::SetViewportOrgEx(dc, 0, 0, nullptr);
}

}  // namespace qv::win
