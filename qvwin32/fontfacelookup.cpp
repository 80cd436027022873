/*
 * Finds a DirectWrite font face for a family name, keeps it, and works out which family name and
 * collection a text format needs to draw with it. A request by font spec tries a face cache, then
 * the system collection, then GDI, with GDI's own substitute as the last choice. A face outside
 * the system collection can be wrapped in a private collection, built from its font files through
 * a custom loader. The state lives in process-wide statics. Releasing the factory alone does not
 * let it go while the kept system collection still holds a reference, so the caches have to be
 * cleared too.
 */
#include "qvwin32/fontfacelookup.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "common/fnv1a.h"
#include "common/log.h"
#include "qvwin32/gdihandles.h"
#include "qvwin32/system_library.h"
#include "qvwin32/textconv.h"

namespace qv::win {
namespace {

// The factory, made once; once released it stays released.
struct DWriteFactoryHolder {
  // Used up by whichever runs first, GetDWriteFactory or ReleaseDWriteFactory; once it is, the
  // factory is not made again, even if the first attempt failed.
  std::once_flag made;
  ComPtr<IDWriteFactory> factory;
};

DWriteFactoryHolder& FactoryHolder() {
  static DWriteFactoryHolder holder;
  return holder;
}

// The mutex guards the other two members as a pair: a kept collection is handed out only to a
// caller that passes the factory it was made from.
struct SystemCollectionHolder {
  std::mutex mutex;
  // A counted reference rather than a bare pointer: while it is held, no other factory can appear
  // at the same address and be mistaken for this one.
  ComPtr<IDWriteFactory> owner;
  ComPtr<IDWriteFontCollection> collection;
};

SystemCollectionHolder& CollectionHolder() {
  static SystemCollectionHolder holder;
  return holder;
}

using FaceCache = std::unordered_map<std::string, ComPtr<IDWriteFontFace>, Fnv1aTextHash>;

// Two maps, because the same family is wanted at different weights: "Arial" in the glyph map is a
// face of weight 100, while "Arial|N|U" in the text map is one of weight 400.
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
  // At most 31 bytes go into the 32-byte field; the structure was zeroed, so the byte after the
  // copy is the terminator.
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
  // Declared after the device context and the font, so it goes out of scope before either of them;
  // GDI does not delete a font that is still selected.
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
  // FindFamilyName succeeds for an unknown family too and reports it through the flag, so both the
  // result and the flag are tested; the index means nothing unless the flag is set.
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
  // DirectWrite reads whichever font is selected in the device context at this moment, so the
  // selection above has to be in place first.
  if (FAILED(interop->CreateFontFaceFromHdc(dc.Get(), &face))) {
    return nullptr;
  }
  return face;
}

// The first name of a localised name list; empty when none can be read.
std::wstring FirstName(IDWriteLocalizedStrings* names) {
  UINT32 length = 0;
  if (names == nullptr || names->GetCount() == 0 || FAILED(names->GetStringLength(0, &length)) || length == 0) {
    return {};
  }
  // GetStringLength leaves out the terminator while GetString needs room for it. For "Arial" the
  // length is 5, the buffer 6, and the resize below cuts the string back to 5.
  std::wstring name(length + 1, L'\0');
  if (FAILED(names->GetString(0, name.data(), length + 1))) {
    return {};
  }
  name.resize(length);
  return name;
}

// The family name of the face's font in the collection; empty when the
// collection does not hold the face.
std::wstring FamilyInCollection(IDWriteFontCollection* collection, IDWriteFontFace* face) {
  ComPtr<IDWriteFont> found;
  ComPtr<IDWriteFontFamily> family;
  ComPtr<IDWriteLocalizedStrings> names;
  // Each call uses the object the one before it produced, so the chain stops at the first failure.
  // A face from a font file the collection does not list fails at the first step.
  if (collection == nullptr || FAILED(collection->GetFontFromFontFace(face, &found)) || !found ||
      FAILED(found->GetFontFamily(&family)) || !family || FAILED(family->GetFamilyNames(&names))) {
    return {};
  }
  return FirstName(names.Get());
}

// The font files of one private collection, handed to DirectWrite through
// the collection key. The serial keeps keys unique for the life of the
// process, as DirectWrite may keep a collection made from a key.
struct PrivateCollectionKey {
  std::uint64_t serial;
  // Points into the PrivateCollection being built; the loader copies the list while DirectWrite
  // creates the collection.
  const std::vector<ComPtr<IDWriteFontFile>>* files;
};

// Hands out the files of one key, one at a time.
class FileListEnumerator final : public IDWriteFontFileEnumerator {
 public:
  // Takes its own copy of the list, each entry a counted reference, so the enumerator does not
  // depend on how long the key's vector lives.
  explicit FileListEnumerator(std::vector<ComPtr<IDWriteFontFile>> files) : m_files(std::move(files)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDWriteFontFileEnumerator)) {
      *object = static_cast<IDWriteFontFileEnumerator*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  // Moves to the next file and says whether there is one. With one file the first call makes index
  // 0 current and answers TRUE; the second sets the current index to 1, past the end, and answers
  // FALSE, after which GetCurrentFontFile fails.
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasCurrent) override {
    if (hasCurrent == nullptr) return E_POINTER;
    *hasCurrent = m_next < m_files.size() ? TRUE : FALSE;
    m_current = m_next < m_files.size() ? m_next++ : m_files.size();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentFontFile(IDWriteFontFile** file) override {
    if (file == nullptr) return E_POINTER;
    if (m_current >= m_files.size()) {
      *file = nullptr;
      return E_FAIL;
    }
    return m_files[m_current].CopyTo(file);
  }

 private:
  // Starts at one for the creator; CreateEnumeratorFromKey passes that reference on to its caller,
  // who releases it.
  ULONG m_references = 1;
  std::vector<ComPtr<IDWriteFontFile>> m_files;
  std::size_t m_next = 0;
  std::size_t m_current = 0;
};

// The one loader of the private collections, registered once per factory;
// it lives for the whole process, so it counts no references.
class PrivateCollectionLoader final : public IDWriteFontCollectionLoader {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDWriteFontCollectionLoader)) {
      *object = static_cast<IDWriteFontCollectionLoader*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The loader is a member of a static object, so reaching zero must never delete it; a constant
  // answer keeps it out of reference counting.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateEnumeratorFromKey(IDWriteFactory* /*factory*/, const void* key, UINT32 keySize,
                                                    IDWriteFontFileEnumerator** enumerator) override {
    if (enumerator == nullptr) return E_POINTER;
    *enumerator = nullptr;
    if (key == nullptr || keySize != sizeof(PrivateCollectionKey)) return E_INVALIDARG;
    PrivateCollectionKey read{};
    // The key arrives as untyped bytes, so it is copied into a proper object instead of being read
    // through a cast pointer, which would assume its alignment.
    std::memcpy(&read, key, sizeof(read));
    if (read.files == nullptr) return E_INVALIDARG;
    *enumerator = new (std::nothrow) FileListEnumerator(*read.files);
    return *enumerator != nullptr ? S_OK : E_OUTOFMEMORY;
  }
};

// Kept on the heap through a unique_ptr, so the address of its file list, which the key carries,
// does not change when the map grows.
struct PrivateCollection {
  // Holds the face, so its address (the cache's key) stays its own.
  ComPtr<IDWriteFontFace> face;
  std::vector<ComPtr<IDWriteFontFile>> files;
  ComPtr<IDWriteFontCollection> collection;
  std::wstring family;
};

struct PrivateCollections {
  PrivateCollectionLoader loader;
  // Not held: the factory may be released (ReleaseGraphicsFactories).
  IDWriteFactory* registeredWith = nullptr;
  // Raised before each key is made, so the first key has 1. Without it, a file list allocated
  // where an earlier one had been freed would give the same key bytes as the old collection.
  // Clearing the caches does not reset it.
  std::uint64_t serial = 0;
  std::unordered_map<IDWriteFontFace*, std::unique_ptr<PrivateCollection>> byFace;
};

PrivateCollections& Privates() {
  static PrivateCollections privates;
  return privates;
}

// A collection of the face's own files, made once per face; null when the
// files cannot be read or DirectWrite makes no collection of them.
const PrivateCollection* PrivateCollectionOf(IDWriteFactory* factory, IDWriteFontFace* face) {
  PrivateCollections& privates = Privates();
  if (const auto it = privates.byFace.find(face); it != privates.byFace.end()) {
    return it->second.get();
  }
  // The loader must be known to this factory before a collection can name it. An answer of
  // "already registered" counts as success: the remembered pointer holds only the latest factory,
  // so coming back to an earlier one registers again.
  if (privates.registeredWith != factory) {
    const HRESULT registered = factory->RegisterFontCollectionLoader(&privates.loader);
    if (FAILED(registered) && registered != DWRITE_E_ALREADYREGISTERED) {
      return nullptr;
    }
    privates.registeredWith = factory;
  }
  auto made = std::make_unique<PrivateCollection>();
  made->face = face;
  UINT32 count = 0;
  // The first call, without a buffer, only asks for the number of files; the second fills an array
  // of that size.
  if (FAILED(face->GetFiles(&count, nullptr)) || count == 0) {
    return nullptr;
  }
  std::vector<IDWriteFontFile*> raw(count, nullptr);
  if (FAILED(face->GetFiles(&count, raw.data()))) {
    return nullptr;
  }
  for (IDWriteFontFile* file : raw) {
    ComPtr<IDWriteFontFile> owned;
    // GetFiles has already added a reference for each pointer it returned. Attach takes that one
    // over; an ordinary assignment would add a second and leak the file.
    owned.Attach(file);
    made->files.push_back(std::move(owned));
  }
  const PrivateCollectionKey key{++privates.serial, &made->files};
  if (FAILED(factory->CreateCustomFontCollection(&privates.loader, &key, sizeof(key), &made->collection)) ||
      !made->collection) {
    return nullptr;
  }
  // The name is read back from the new collection, since a text format must name the family as the
  // collection spells it. Without a name the collection is of no use and is dropped, and nothing
  // is cached.
  made->family = FamilyInCollection(made->collection.Get(), face);
  if (made->family.empty()) {
    return nullptr;
  }
  QV_LOG_INFO("a font added privately is drawn from a collection of its {} file(s)", made->files.size());
  // Only the unique_ptr moves into the map, not the object, so the returned pointer stays good
  // until ClearFontFaceCaches.
  return privates.byFace.emplace(face, std::move(made)).first->second.get();
}

// The caller gets its own counted reference, so a face in use outlives the clearing of the cache.
// A cached face is returned without asking for the factory at all.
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
    // If the function is missing or the call fails, the factory stays null and the flag is still
    // used up, so later calls return null without trying again.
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
  // Held while the collection is made, so a second thread waits for the first one's result instead
  // of reading the installed fonts again.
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
  // GDI answering with the asked-for name means it has the family although the system collection
  // does not, as with a privately added font. A different name is a substitute, which is looked
  // for in the collection before GDI is asked for its face.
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
  // The suffixes keep the four styles of a family apart: bold upright "Arial" has the key
  // "Arial|B|U", regular italic "Arial|N|I".
  const std::string key = font.face + (font.bold ? "|B" : "|N") + (font.italic ? "|I" : "|U");
  return CachedFace(Caches().text, key, font.face, font.bold ? kFontWeightBold : kFontWeightNormal,
                    font.italic ? kFontStyleItalic : kFontStyleNormal);
}

ComPtr<IDWriteFontFace> GetGlyphFontFace(const graphics::FontSpec& font) {
  return CachedFace(Caches().glyph, font.face, font.face, kFontWeightThin, kFontStyleNormal);
}

TextFormatFamily FindTextFormatFamily(IDWriteFactory* factory, IDWriteFontFace* face, const std::string& asked) {
  if (factory == nullptr || face == nullptr) {
    return {Utf8ToWide(asked), nullptr};
  }
  const ComPtr<IDWriteFontCollection> system = GetSystemFontCollection(factory);
  // Asked first because a null collection in the result stands for the system one; a private
  // collection is built only for a face the system collection does not hold.
  if (std::wstring family = FamilyInCollection(system.Get(), face); !family.empty()) {
    return {std::move(family), nullptr};
  }
  if (const PrivateCollection* found = PrivateCollectionOf(factory, face)) {
    return {found->family, found->collection};
  }
  return {Utf8ToWide(asked), nullptr};
}

namespace detail {

// The loader stays registered and the serial keeps counting, so private collections can be made
// again afterwards under new keys. The lock covers the system collection only.
void ClearFontFaceCaches() noexcept {
  FontFaceCaches& caches = Caches();
  caches.text.clear();
  caches.glyph.clear();
  Privates().byFace.clear();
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
  // The reference moves into a local, so the holder is already empty when the factory is let go at
  // the end of the function.
  ComPtr<IDWriteFactory> factory;
  factory.Swap(holder.factory);
}

}  // namespace detail

}  // namespace qv::win
