#include "qvwin32/fontfacelookup.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "common/log.h"
#include "qvwin32/fnv1a.h"
#include "qvwin32/gdihandles.h"
#include "qvwin32/system_library.h"
#include "qvwin32/textconv.h"

namespace qv::win {
namespace {

// The factory, made once; once released it stays released.
struct DWriteFactoryHolder {
  std::once_flag made;
  ComPtr<IDWriteFactory> factory;
};

DWriteFactoryHolder& FactoryHolder() {
  static DWriteFactoryHolder holder;
  return holder;
}

struct SystemCollectionHolder {
  std::mutex mutex;
  ComPtr<IDWriteFactory> owner;
  ComPtr<IDWriteFontCollection> collection;
};

SystemCollectionHolder& CollectionHolder() {
  static SystemCollectionHolder holder;
  return holder;
}

using FaceCache = std::unordered_map<std::string, ComPtr<IDWriteFontFace>, Fnv1aTextHash>;

struct FontFaceCaches {
  FaceCache text;
  FaceCache glyph;
};

FontFaceCaches& Caches() {
  static FontFaceCaches caches;
  return caches;
}

// The LOGFONT GDI is asked for: height -100 (an em height), the weight,
// italic for oblique and italic, the default character set and the family's
// ANSI name cut to 31 characters.
LOGFONTA MakeLookupLogFont(const std::string& family, int weight, int style) {
  LOGFONTA logFont{};
  logFont.lfHeight = -100;
  logFont.lfWeight = weight;
  logFont.lfItalic = (style == 1 || style == 2) ? TRUE : FALSE;
  logFont.lfCharSet = DEFAULT_CHARSET;
  const std::string ansi = Utf8ToAnsi(family);
  const std::size_t length = std::min<std::size_t>(ansi.size(), LF_FACESIZE - 1);
  std::copy_n(ansi.data(), length, logFont.lfFaceName);
  return logFont;
}

// The face GDI would draw for the family; empty without a device context.
std::string GdiFaceName(const std::string& family, int weight, int style) {
  UniqueDc dc(::CreateCompatibleDC(nullptr));
  if (!dc) {
    return {};
  }
  const LOGFONTA logFont = MakeLookupLogFont(family, weight, style);
  UniqueFont font(::CreateFontIndirectA(&logFont));
  if (!font) {
    return {};
  }
  ScopedSelect select(dc.Get(), font.Get());
  std::array<char, 32> name{};
  if (::GetTextFaceA(dc.Get(), static_cast<int>(name.size()), name.data()) <= 0) {
    return {};
  }
  name.back() = '\0';
  return AnsiToUtf8(name.data());
}

// The family's face from the system font collection.
ComPtr<IDWriteFontFace> FaceFromCollection(IDWriteFactory* factory, const std::string& family, int weight,
                                           int style, int stretch) {
  const ComPtr<IDWriteFontCollection> collection = GetSystemFontCollection(factory);
  if (!collection) {
    return nullptr;
  }
  const std::wstring wide = Utf8ToWide(family);
  UINT32 index = 0;
  BOOL exists = FALSE;
  if (wide.empty() || FAILED(collection->FindFamilyName(wide.c_str(), &index, &exists)) || !exists) {
    return nullptr;
  }
  ComPtr<IDWriteFontFamily> fontFamily;
  ComPtr<IDWriteFont> font;
  ComPtr<IDWriteFontFace> face;
  if (FAILED(collection->GetFontFamily(index, &fontFamily)) ||
      FAILED(fontFamily->GetFirstMatchingFont(static_cast<DWRITE_FONT_WEIGHT>(weight),
                                              static_cast<DWRITE_FONT_STRETCH>(stretch),
                                              static_cast<DWRITE_FONT_STYLE>(style), &font)) ||
      FAILED(font->CreateFontFace(&face))) {
    return nullptr;
  }
  return face;
}

// The face GDI makes for the name, through DirectWrite's GDI interop: this is
// how fonts added privately to the process are reached.
ComPtr<IDWriteFontFace> FaceThroughGdi(IDWriteFactory* factory, const std::string& family, int weight, int style) {
  ComPtr<IDWriteGdiInterop> interop;
  if (FAILED(factory->GetGdiInterop(&interop)) || !interop) {
    return nullptr;
  }
  UniqueDc dc(::CreateCompatibleDC(nullptr));
  if (!dc) {
    return nullptr;
  }
  const LOGFONTA logFont = MakeLookupLogFont(family, weight, style);
  UniqueFont font(::CreateFontIndirectA(&logFont));
  if (!font) {
    return nullptr;
  }
  ScopedSelect select(dc.Get(), font.Get());
  ComPtr<IDWriteFontFace> face;
  if (FAILED(interop->CreateFontFaceFromHdc(dc.Get(), &face))) {
    return nullptr;
  }
  return face;
}

ComPtr<IDWriteFontFace> CachedFace(FaceCache& cache, const std::string& key, const std::string& family, int weight,
                                   int style) {
  if (const auto it = cache.find(key); it != cache.end()) {
    return it->second;
  }
  const ComPtr<IDWriteFactory> factory = GetDWriteFactory();
  ComPtr<IDWriteFontFace> face = FindFontFace(factory.Get(), family, weight, style, kFontStretchNormal);
  if (face) {
    cache.emplace(key, face);
  }
  return face;
}

}  // namespace

ComPtr<IDWriteFactory> GetDWriteFactory() {
  DWriteFactoryHolder& holder = FactoryHolder();
  std::call_once(holder.made, [&holder] {
    const auto create = FindSystemFunctionAs<decltype(&::DWriteCreateFactory)>(L"dwrite.dll", "DWriteCreateFactory");
    ComPtr<IUnknown> unknown;
    if (create != nullptr && SUCCEEDED(create(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), &unknown))) {
      unknown.As(&holder.factory);
    }
  });
  return holder.factory;
}

ComPtr<IDWriteFontCollection> GetSystemFontCollection(IDWriteFactory* factory) {
  if (factory == nullptr) {
    return nullptr;
  }
  SystemCollectionHolder& holder = CollectionHolder();
  std::lock_guard lock(holder.mutex);
  if (holder.owner.Get() != factory || !holder.collection) {
    ComPtr<IDWriteFontCollection> made;
    if (FAILED(factory->GetSystemFontCollection(&made, FALSE)) || !made) {
      return nullptr;
    }
    holder.owner = factory;
    holder.collection = std::move(made);
  }
  return holder.collection;
}

ComPtr<IDWriteFontFace> FindFontFace(IDWriteFactory* factory, const std::string& family, int weight, int style,
                                     int stretch) {
  if (factory == nullptr || family.empty()) {
    return nullptr;
  }
  if (ComPtr<IDWriteFontFace> face = FaceFromCollection(factory, family, weight, style, stretch)) {
    QV_LOG_INFO("font family '{}' found ({} glyphs)", family, face->GetGlyphCount());
    return face;
  }
  const std::string gdiName = GdiFaceName(family, weight, style);
  if (gdiName.empty()) {
    QV_LOG_WARN("font family '{}' not found; GDI has no substitute", family);
    return nullptr;
  }
  if (gdiName == family) {
    if (ComPtr<IDWriteFontFace> face = FaceThroughGdi(factory, family, weight, style)) {
      QV_LOG_INFO("font family '{}' found through GDI ({} glyphs)", family, face->GetGlyphCount());
      return face;
    }
    QV_LOG_WARN("font family '{}' not found; GDI has no substitute", family);
    return nullptr;
  }
  QV_LOG_WARN("font family '{}' not found; GDI substitutes '{}'", family, gdiName);
  ComPtr<IDWriteFontFace> face = FaceFromCollection(factory, gdiName, weight, style, stretch);
  if (!face) {
    face = FaceThroughGdi(factory, gdiName, weight, style);
  }
  if (face) {
    QV_LOG_WARN("using substitute '{}' ({} glyphs) for '{}'", gdiName, face->GetGlyphCount(), family);
  }
  return face;
}

ComPtr<IDWriteFontFace> GetDWriteFontFace(const graphics::FontSpec& font) {
  const std::string key = font.face + (font.bold ? "|B" : "|N") + (font.italic ? "|I" : "|U");
  return CachedFace(Caches().text, key, font.face, font.bold ? kFontWeightBold : kFontWeightNormal,
                    font.italic ? kFontStyleItalic : kFontStyleNormal);
}

ComPtr<IDWriteFontFace> GetGlyphFontFace(const graphics::FontSpec& font) {
  return CachedFace(Caches().glyph, font.face, font.face, kFontWeightThin, kFontStyleNormal);
}

namespace detail {

void ClearFontFaceCaches() noexcept {
  FontFaceCaches& caches = Caches();
  caches.text.clear();
  caches.glyph.clear();
  SystemCollectionHolder& holder = CollectionHolder();
  std::lock_guard lock(holder.mutex);
  holder.collection.Reset();
  holder.owner.Reset();
}

void ReleaseDWriteFactory() noexcept {
  DWriteFactoryHolder& holder = FactoryHolder();
  // Made first, so a later request finds it released rather than making a
  // new one.
  std::call_once(holder.made, [] {});
  ComPtr<IDWriteFactory> factory;
  factory.Swap(holder.factory);
}

}  // namespace detail

}  // namespace qv::win
