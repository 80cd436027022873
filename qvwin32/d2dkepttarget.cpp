/*
 * Holds at most one idle DC render target behind a mutex. A renderer takes it out, which leaves
 * the slot empty, and gives it back when done, so two renderers do not get the same target at
 * once.
 */
#include "qvwin32/d2dkepttarget.h"

#include <mutex>
#include <utility>

namespace qv::win {
namespace {

struct KeptTargetHolder {
  std::mutex mutex;
  ComPtr<ID2D1DCRenderTarget> target;
};

KeptTargetHolder& KeptTarget() {
  static KeptTargetHolder holder;
  return holder;
}

}  // namespace

D2D1_RENDER_TARGET_PROPERTIES DcTargetProperties() {
  return D2D1_RENDER_TARGET_PROPERTIES{D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                       D2D1_PIXEL_FORMAT{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE},
                                       96.0f,
                                       96.0f,
                                       D2D1_RENDER_TARGET_USAGE_NONE,
                                       D2D1_FEATURE_LEVEL_DEFAULT};
}

ComPtr<ID2D1DCRenderTarget> TakeKeptTarget() {
  KeptTargetHolder& holder = KeptTarget();
  std::lock_guard lock(holder.mutex);
  return std::exchange(holder.target, nullptr);
}

void KeepTarget(ComPtr<ID2D1DCRenderTarget> target) {
  KeptTargetHolder& holder = KeptTarget();
  std::lock_guard lock(holder.mutex);
  // When two renderers were alive together, the first to return its target fills the slot; the
  // second target is released with the parameter.
  if (!holder.target) {
    holder.target = std::move(target);
  }
}

ComPtr<ID2D1DCRenderTarget> TakeOrMakeDcTarget(ID2D1Factory* factory) {
  // The factory is used only when the slot is empty, and must not be null then.
  if (ComPtr<ID2D1DCRenderTarget> kept = TakeKeptTarget()) {
    return kept;
  }
  const D2D1_RENDER_TARGET_PROPERTIES properties = DcTargetProperties();
  ComPtr<ID2D1DCRenderTarget> made;
  if (FAILED(factory->CreateDCRenderTarget(&properties, &made))) {
    return nullptr;
  }
  return made;
}

}  // namespace qv::win
