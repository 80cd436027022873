/*
 * Makes one Direct2D and one WIC factory per process on first request and hands out counted
 * references to them. A once_flag beside each pointer lets threads race to the first request, and
 * its outcome, even a failed one, stands from then on. Release uses up the same flags, so a
 * request after it gets null instead of a new factory.
 */
#include "qvwin32/d2dfactories.h"

#include <mutex>

#include "qvwin32/d2dkepttarget.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/d2dwarmup.h"
#include "qvwin32/system_library.h"

namespace qv::win {
namespace {

struct D2DFactoryHolder {
  std::once_flag made;
  ComPtr<ID2D1Factory> factory;
};

struct WicFactoryHolder {
  std::once_flag made;
  ComPtr<IWICImagingFactory> factory;
};

D2DFactoryHolder& D2DHolder() {
  static D2DFactoryHolder holder;
  return holder;
}

WicFactoryHolder& WicHolder() {
  static WicFactoryHolder holder;
  return holder;
}

}  // namespace

namespace detail {

ComPtr<ID2D1Factory> MakeD2DFactory() {
  D2DFactoryHolder& holder = D2DHolder();
  std::call_once(holder.made, [&holder] {
    using CreateFactory = HRESULT(WINAPI*)(D2D1_FACTORY_TYPE, REFIID, const D2D1_FACTORY_OPTIONS*, void**);
    if (const auto create = FindSystemFunctionAs<CreateFactory>(L"d2d1.dll", "D2D1CreateFactory")) {
      create(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory), nullptr,
             reinterpret_cast<void**>(holder.factory.ReleaseAndGetAddressOf()));
    }
  });
  return holder.factory;
}

}  // namespace detail

ComPtr<ID2D1Factory> GetD2DFactory() {
  detail::WaitForD2DWarmUp();
  return detail::MakeD2DFactory();
}

ComPtr<IWICImagingFactory> GetWICFactory() {
  WicFactoryHolder& holder = WicHolder();
  // COM must be initialised on the thread that comes first: if CoCreateInstance fails here, the
  // flag is set all the same and later calls return null too.
  std::call_once(holder.made, [&holder] {
    ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                       reinterpret_cast<void**>(holder.factory.ReleaseAndGetAddressOf()));
  });
  return holder.factory;
}

void ReleaseGraphicsFactories() noexcept {
  // The wait comes first, so that the warm-up cannot leave a target behind after the slot is
  // emptied below. The caches and the kept target go before the factories.
  detail::WaitForD2DWarmUp();
  detail::ClearGlyphOutlineCache();
  detail::ClearFontFaceCaches();
  TakeKeptTarget().Reset();
  // Each factory is made (as nothing) first if it never was, so that it
  // stays released; the held reference is emptied before it is released.
  D2DFactoryHolder& d2d = D2DHolder();
  std::call_once(d2d.made, [] {});
  ComPtr<ID2D1Factory> d2dFactory;
  d2dFactory.Swap(d2d.factory);
  d2dFactory.Reset();
  WicFactoryHolder& wic = WicHolder();
  std::call_once(wic.made, [] {});
  ComPtr<IWICImagingFactory> wicFactory;
  wicFactory.Swap(wic.factory);
  wicFactory.Reset();
  detail::ReleaseDWriteFactory();
}

}  // namespace qv::win
