// The Direct2D renderer's pictures: bitmap resources turned into Direct2D
// bitmaps once per paint, unchanged or through MakeAlphaImage.

#include "qvwin32/bitmaphelpers.h"
#include "qvwin32/d2drenderer.h"
#include "qvwin32/drawing_math.h"

namespace qv::win {

// Draws bitmap pictures on the Direct2D target. DrawImage sends opaque images through
// GetImageBitmap, a plain WIC conversion; images in other modes, and whatever DrawImageTinted is
// given, go through DrawKeyedImage and an alpha picture made for one tint. Both paths end in
// PlaceBitmap, which positions and draws the result and returns its size, while a picture that
// cannot be made yields a size of (0, 0). Converted bitmaps stay in two maps of the renderer that
// own them, so the raw pointers passed between these methods are borrowed.
graphics::Image D2DRenderer::LoadImageResource(int resourceId) const { return LoadBitmapResourceImage(resourceId); }

// The handle alone is the key, so it must stand for the same picture as long as the renderer
// lives. Failures are not stored, and the next call tries again.
ID2D1Bitmap* D2DRenderer::GetImageBitmap(HBITMAP bitmap) {
  if (const auto it = m_bitmaps.find(bitmap); it != m_bitmaps.end()) {
    return it->second.Get();
  }
  BITMAP info{};
  if (!m_target || ::GetObjectA(bitmap, sizeof(info), &info) == 0 ||
      !IsConvertibleImageSize(info.bmWidth, info.bmHeight)) {
    return nullptr;
  }
  const ComPtr<IWICImagingFactory> wic = GetWICFactory();
  ComPtr<IWICBitmap> source;
  ComPtr<IWICFormatConverter> converter;
  if (!wic || FAILED(wic->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &source)) ||
      FAILED(wic->CreateFormatConverter(&converter)) ||
      // A picture of fewer bits per pixel than the target's 32 is widened
      // first; Direct2D takes 32-bit pixels only.
      FAILED(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return nullptr;
  }
  // At 96 DPI one Direct2D unit is one pixel, so the GetSize call in PlaceBitmap yields the pixel
  // size.
  const D2D1_BITMAP_PROPERTIES properties{D2D1_PIXEL_FORMAT{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE}, 96.0f,
                                          96.0f};
  ComPtr<ID2D1Bitmap> result;
  if (FAILED(m_target->CreateBitmapFromWicBitmap(converter.Get(), &properties, &result)) || !result) {
    return nullptr;
  }
  ID2D1Bitmap* raw = result.Get();
  m_bitmaps.emplace(bitmap, std::move(result));
  return raw;
}

ID2D1Bitmap* D2DRenderer::GetKeyedImageBitmap(HBITMAP bitmap, bool recolour, const Colour& tint) {
  // The low bit holds the recolour flag and the tint sits above it, which takes 33 bits: tint
  // 0xFF102030 with recolouring gives 0x1FE204061.
  const KeyedImageKey key{bitmap, (static_cast<std::uint64_t>(tint.GetArgb()) << 1) | (recolour ? 1u : 0u)};
  if (const auto it = m_keyedImages.find(key); it != m_keyedImages.end()) {
    return it->second.Get();
  }
  if (!m_target) {
    return nullptr;
  }
  const AlphaImage image = MakeAlphaImage(bitmap, recolour ? 1 : 0, tint);
  if (!image.valid) {
    return nullptr;
  }
  const D2D1_BITMAP_PROPERTIES properties{D2D1_PIXEL_FORMAT{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED},
                                          96.0f, 96.0f};
  ComPtr<ID2D1Bitmap> result;
  if (FAILED(m_target->CreateBitmap(D2D1_SIZE_U{static_cast<UINT32>(image.width), static_cast<UINT32>(image.height)},
                                    image.pixels.data(), static_cast<UINT32>(image.width) * 4, &properties,
                                    &result)) ||
      !result) {
    return nullptr;
  }
  ID2D1Bitmap* raw = result.Get();
  m_keyedImages.emplace(key, std::move(result));
  return raw;
}

graphics::IRenderer::Size D2DRenderer::PlaceBitmap(ID2D1Bitmap* bitmap, const Rect& box, int yOffset) {
  // Seeding comes before the picture, which it would otherwise overwrite, and gathered glyphs and
  // lines are flushed so that they stay beneath it.
  SeedBeforeDrawing();
  FlushPending();
  const D2D1_SIZE_F size = bitmap->GetSize();
  const int w = static_cast<int>(size.width);
  const int h = static_cast<int>(size.height);
  // Centred across the box and never scaled: a box from 10 to 110 puts a 40 wide picture at 40,
  // and one 130 wide at -5, overhanging both sides. The box's bottom is not used.
  const int x = box.left + (box.right - box.left - w) / 2;
  const int y = box.top + yOffset;
  const D2D1_RECT_F destination{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                                static_cast<float>(y + h)};
  m_target->DrawBitmap(bitmap, &destination, 1.0f,
                       m_renderMode == 2 ? D2D1_BITMAP_INTERPOLATION_MODE_LINEAR
                                         : D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR,
                       nullptr);
  return {w, h};
}

graphics::IRenderer::Size D2DRenderer::DrawKeyedImage(const graphics::Image& image, const Rect& box, int yOffset,
                                                      std::optional<Colour> tint) {
  // The colour override wins over the caller's tint, and the default serves only when neither is
  // set.
  const Colour tintColour = m_colourOverride ? *m_colourOverride : tint ? *tint : DefaultImageTint();
  const bool recolour = image.GetEffectiveMode() == graphics::Image::kModeTinted;
  ID2D1Bitmap* bitmap = GetKeyedImageBitmap(static_cast<HBITMAP>(image.GetHandle()), recolour, tintColour);
  if (bitmap == nullptr) {
    return {0, 0};
  }
  return PlaceBitmap(bitmap, box, yOffset);
}

graphics::IRenderer::Size D2DRenderer::DrawImage(const graphics::Image& image, const Rect& box, int yOffset) {
  if (!m_target || image.IsEmpty()) {
    return {0, 0};
  }
  // The colour override has no effect on opaque images drawn here.
  if (image.GetEffectiveMode() != graphics::Image::kModeOpaque) {
    return DrawKeyedImage(image, box, yOffset, std::nullopt);
  }
  ID2D1Bitmap* bitmap = GetImageBitmap(static_cast<HBITMAP>(image.GetHandle()));
  if (bitmap == nullptr) {
    return {0, 0};
  }
  return PlaceBitmap(bitmap, box, yOffset);
}

graphics::IRenderer::Size D2DRenderer::DrawImageTinted(const graphics::Image& image, const Rect& box, int yOffset,
                                                       const Colour& tint) {
  if (!m_target || image.IsEmpty()) {
    return {0, 0};
  }
  return DrawKeyedImage(image, box, yOffset, tint);
}

}  // namespace qv::win
