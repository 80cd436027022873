#pragma once

// The process-wide Direct2D (single-threaded) and WIC factories the
// renderer draws and decodes with, and their release at the process's end.

#include <windows.h>

#include <d2d1.h>
#include <wincodec.h>

#include "qvwin32/fontfacelookup.h"

namespace qv::win {

// The factories, made on first use; null when they cannot be made or after
// ReleaseGraphicsFactories. While the warm-up (d2dwarmup.h) runs,
// GetD2DFactory waits for its end.
ComPtr<ID2D1Factory> GetD2DFactory();
ComPtr<IWICImagingFactory> GetWICFactory();

// Waits for the warm-up, empties the glyph outline cache and both font-face
// caches, then releases
// the Direct2D, WIC and DirectWrite factories for the rest of the process.
// The application calls it once, before it uninitialises COM. Never throws.
void ReleaseGraphicsFactories() noexcept;

namespace detail {
// The Direct2D factory, made on first use, without waiting for the warm-up
// (which makes it itself).
ComPtr<ID2D1Factory> MakeD2DFactory();
}  // namespace detail

}  // namespace qv::win
