#pragma once

// The process-wide DirectWrite factory and the font faces found for family
// names, shared by the text measurer and the Direct2D renderer. A face is
// looked up once per key for the life of the process when it is found (a
// name that finds nothing is looked up, and logged, again on the next
// request). The factory and the cache object are made under thread-safe
// one-time initialisation; the caches are used on the user-interface thread.

#include <windows.h>

#include <dwrite.h>
#include <wrl/client.h>

#include <string>

#include "qvcleancore/graphics/text_font.h"

namespace qv::win {

template <typename T>
using ComPtr = Microsoft::WRL::ComPtr<T>;

// DirectWrite's numbers: weight 100 thin, 400 normal, 700 bold; style 0
// normal, 1 oblique, 2 italic; stretch 5 normal.
constexpr int kFontWeightThin = 100;
constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;
constexpr int kFontStyleNormal = 0;
constexpr int kFontStyleItalic = 2;
constexpr int kFontStretchNormal = 5;

// The shared DirectWrite factory, made on first use; null when it cannot be
// made or after ReleaseGraphicsFactories.
ComPtr<IDWriteFactory> GetDWriteFactory();

// The factory's system font collection, made once per factory and kept:
// making it reads every installed font (under Wine a tenth of a second or
// more each time). Any thread; null when it cannot be made.
ComPtr<IDWriteFontCollection> GetSystemFontCollection(IDWriteFactory* factory);

// The face of a family: from the system font collection, else through GDI
// (which also sees fonts the process added privately), else GDI's substitute
// for the name. Logs what it found (info) or what it fell back to (warn).
// Null without a factory, for an empty family, or when nothing is found.
ComPtr<IDWriteFontFace> FindFontFace(IDWriteFactory* factory, const std::string& family, int weight, int style,
                                     int stretch);

// The face for a text font (weight 700 when bold else 400, italic or
// upright), cached by face, bold and italic. Null when none is found.
ComPtr<IDWriteFontFace> GetDWriteFontFace(const graphics::FontSpec& font);
// The face of a music font (weight 100, upright), cached by face name.
ComPtr<IDWriteFontFace> GetGlyphFontFace(const graphics::FontSpec& font);

// What a text format needs to draw with a face: a family name and the
// collection that holds it. The system collection's family when it holds
// the face (so a substitute draws as the lookup chose it); else a private
// collection made of the face's own files, kept per face: a font the
// process added privately is not in the system collection, and a layout
// asked for a family the collection lacks draws its characters in another
// font, which has no music symbols. The collection is null (the system
// one) when neither can be found; the family is then the asked-for name.
struct TextFormatFamily {
  std::wstring family;
  ComPtr<IDWriteFontCollection> collection;
};
TextFormatFamily FindTextFormatFamily(IDWriteFactory* factory, IDWriteFontFace* face, const std::string& asked);

namespace detail {
// Empties both face caches, the private collections and drops the kept
// system font collection (ReleaseGraphicsFactories).
void ClearFontFaceCaches() noexcept;
// Drops the factory for the rest of the process (ReleaseGraphicsFactories).
void ReleaseDWriteFactory() noexcept;
}  // namespace detail

}  // namespace qv::win
