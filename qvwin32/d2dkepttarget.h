#pragma once

// The Direct2D DC render target kept across paints.
//
// Making a DC render target makes a Direct3D device behind it and prepares
// its shaders (under Wine several tens of milliseconds): one target is kept
// for the process and bound to each paint's device context in turn. A second
// renderer alive at the same time (a drawing made during a paint) makes a
// target of its own. The warm-up leaves the target it drew with here, so the
// first paint finds it ready. Any thread.

#include <windows.h>

#include <d2d1.h>

#include "qvwin32/fontfacelookup.h"

namespace qv::win {

// The properties of every DC render target the renderer makes.
D2D1_RENDER_TARGET_PROPERTIES DcTargetProperties();

// The kept target, which is no longer kept; null when none is.
ComPtr<ID2D1DCRenderTarget> TakeKeptTarget();

// Keeps the target for the next renderer, unless one is kept already.
void KeepTarget(ComPtr<ID2D1DCRenderTarget> target);

// The kept target, or a new one of the factory; null when none can be made.
ComPtr<ID2D1DCRenderTarget> TakeOrMakeDcTarget(ID2D1Factory* factory);

}  // namespace qv::win
