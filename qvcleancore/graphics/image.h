#pragma once

// A bitmap for the renderers: a shared handle to a platform bitmap and a
// drawing mode. Portable code never sees the platform type: the handle is
// held as a shared_ptr<void> whose deleter the platform layer supplies (on
// Windows, DeleteObject of the HBITMAP), so the last copy frees the bitmap.

#include <cstdint>
#include <memory>
#include <utility>

namespace qv::graphics {

class Image {
 public:
  // How the pixels are drawn.
  enum Mode : std::int32_t {
    kModeOpaque = 0,  // the pixels as they are
    kModeKeyed = 1,   // the top-left pixel's colour becomes transparent
    kModeTinted = 2,  // keyed, and every visible pixel recoloured in a tint
  };

  // The empty image: no handle, mode 0.
  Image() = default;
  Image(std::shared_ptr<void> handle, std::int32_t mode) : m_handle(std::move(handle)), m_mode(mode) {}

  bool IsEmpty() const { return m_handle == nullptr; }
  // The platform bitmap; null for the empty image.
  void* GetHandle() const { return m_handle.get(); }

  // The mode as set, any value.
  std::int32_t GetMode() const { return m_mode; }
  void SetMode(std::int32_t mode) { m_mode = mode; }
  // The mode the renderers act on: every non-zero mode other than 2 draws
  // as 1.
  Mode GetEffectiveMode() const { return EffectiveMode(m_mode); }
  static Mode EffectiveMode(std::int32_t mode) {
    if (mode == kModeOpaque) {
      return kModeOpaque;
    }
    return mode == kModeTinted ? kModeTinted : kModeKeyed;
  }

  // Same bitmap (or both empty) and same mode.
  friend bool operator==(const Image& a, const Image& b) { return a.m_handle == b.m_handle && a.m_mode == b.m_mode; }

 private:
  std::shared_ptr<void> m_handle;
  std::int32_t m_mode = kModeOpaque;
};

}  // namespace qv::graphics
