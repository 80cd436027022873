/*
 * Puts the program's data on the Windows clipboard in a registered format of its own, reads it
 * back, and offers drawings as enhanced metafiles. A data block holds a four-byte marker, the
 * length in eight bytes with the lowest first, the data and a closing zero; SetData writes this
 * layout and ReadBlock undoes it, so the two must change together. The operations open the
 * clipboard for their own duration through OpenedClipboard and fail when it cannot be opened.
 * SetData and SetMetafile do not empty it, so old contents are removed by calling Clear first.
 */
#include "qvwin32/clipboard.h"

#include <climits>
#include <cstring>

#include "qvwin32/gdicanvas.h"

namespace qv {
namespace {

constexpr char kBlockMarker[4] = {'Q', 'V', 'C', 'B'};
// 12 bytes: the marker and the eight-byte length.
constexpr std::size_t kHeaderSize = sizeof(kBlockMarker) + 8;

// Open for the length of one operation.
class OpenedClipboard {
 public:
  OpenedClipboard() : m_open(::OpenClipboard(nullptr) != FALSE) {}
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() {
    if (m_open) {
      ::CloseClipboard();
    }
  }
  bool IsOpen() const { return m_open; }

 private:
  bool m_open;
};

// A global block that is freed unless the clipboard took it.
class GlobalBlock {
 public:
  // SetClipboardData needs a movable block, which is why the memory has to be locked before it is
  // written.
  explicit GlobalBlock(std::size_t size) : m_block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, size)) {}
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  ~GlobalBlock() {
    if (m_block != nullptr) {
      ::GlobalFree(m_block);
    }
  }
  HGLOBAL Get() const { return m_block; }
  // Call it once the clipboard has accepted the block: the system owns it from then on, and
  // freeing it here would pull it from under the clipboard.
  void GiveAway() { m_block = nullptr; }

 private:
  HGLOBAL m_block;
};

// A block locked while it lives.
class LockedBlock {
 public:
  explicit LockedBlock(HGLOBAL block) : m_block(block), m_data(block != nullptr ? ::GlobalLock(block) : nullptr) {}
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  ~LockedBlock() {
    if (m_data != nullptr) {
      ::GlobalUnlock(m_block);
    }
  }
  void* Data() const { return m_data; }

 private:
  HGLOBAL m_block;
  void* m_data;
};

// The stored length is needed because GlobalSize may report more than was asked for, and because
// the data may itself end in zeros.
std::string ReadBlock(const unsigned char* bytes, std::size_t size) {
  if (size >= kHeaderSize && std::memcmp(bytes, kBlockMarker, sizeof(kBlockMarker)) == 0) {
    std::uint64_t length = 0;
    // Starts from the highest byte: for 300 the stored bytes are 44, 1 and six zeros, and the last
    // two rounds give 1, then 1 * 256 + 44 = 300.
    for (int i = 7; i >= 0; --i) {
      length = (length << 8) | bytes[sizeof(kBlockMarker) + static_cast<std::size_t>(i)];
    }
    // A length beyond the bytes present is not believed; the block is then read as one without a
    // header. The size test above keeps this subtraction from wrapping.
    if (length <= size - kHeaderSize) {
      return std::string(reinterpret_cast<const char*>(bytes + kHeaderSize), static_cast<std::size_t>(length));
    }
  }
  // A block of another writer: the bytes up to the NULs that end it.
  std::string data(reinterpret_cast<const char*>(bytes), size);
  while (!data.empty() && data.back() == '\0') {
    data.pop_back();
  }
  return data;
}

}  // namespace

UINT GetClipboardFormat() {
  // Programs that register the same name get the same identifier, so data can pass between running
  // copies.
  static const UINT format = ::RegisterClipboardFormatA("duz");
  return format;
}

std::unique_ptr<IClipboard> CreateClipboard() { return std::make_unique<win::Win32Clipboard>(); }

namespace win {

bool Win32Clipboard::Clear() {
  OpenedClipboard clipboard;
  if (!clipboard.IsOpen()) {
    return false;
  }
  ::EmptyClipboard();
  return true;
}

bool Win32Clipboard::HasData() {
  OpenedClipboard clipboard;
  // Also false when the clipboard cannot be opened, for example while another program holds it.
  return clipboard.IsOpen() && ::GetClipboardData(GetClipboardFormat()) != nullptr;
}

std::string Win32Clipboard::GetData() {
  OpenedClipboard clipboard;
  if (!clipboard.IsOpen()) {
    return {};
  }
  HANDLE block = ::GetClipboardData(GetClipboardFormat());
  if (block == nullptr) {
    return {};
  }
  const std::size_t size = ::GlobalSize(block);
  // The block still belongs to the clipboard, so it is copied and not freed. The lock, declared
  // later, ends before the clipboard closes.
  LockedBlock locked(block);
  if (locked.Data() == nullptr) {
    return {};
  }
  return ReadBlock(static_cast<const unsigned char*>(locked.Data()), size);
}

bool Win32Clipboard::SetData(const std::string& data) {
  OpenedClipboard clipboard;
  // The second test keeps the block size, data plus 13 bytes, from wrapping round to a small
  // number.
  if (!clipboard.IsOpen() || data.size() > SIZE_MAX - kHeaderSize - 1) {
    return false;
  }
  GlobalBlock block(kHeaderSize + data.size() + 1);
  {
    // The inner scope unlocks the block before it is handed over. A failed allocation also ends
    // here, as a null block gives null data.
    LockedBlock locked(block.Get());
    if (locked.Data() == nullptr) {
      return false;
    }
    auto* bytes = static_cast<unsigned char*>(locked.Data());
    std::memcpy(bytes, kBlockMarker, sizeof(kBlockMarker));
    std::uint64_t length = data.size();
    for (std::size_t i = 0; i < 8; ++i, length >>= 8) {
      bytes[sizeof(kBlockMarker) + i] = static_cast<unsigned char>(length & 0xFF);
    }
    std::memcpy(bytes + kHeaderSize, data.data(), data.size());
    // This zero is not counted in the stored length.
    bytes[kHeaderSize + data.size()] = 0;
  }
  if (::SetClipboardData(GetClipboardFormat(), block.Get()) == nullptr) {
    return false;
  }
  block.GiveAway();
  return true;
}

// The clipboard is opened before the recording, so nothing is recorded when it is unavailable. The
// largest side accepted is 21474836, which becomes 2147483600 and still fits in an int.
bool Win32Clipboard::SetMetafile(const std::function<void(graphics::IRenderer&)>& draw, const geom::Size<int>& size) {
  // The frame is hundredths of a millimetre in 32 bits.
  if (!draw || size.width < 0 || size.height < 0 || size.width > INT_MAX / 100 || size.height > INT_MAX / 100) {
    return false;
  }
  OpenedClipboard clipboard;
  if (!clipboard.IsOpen()) {
    return false;
  }
  // An enhanced metafile keeps the music symbols (a Windows metafile would
  // turn them into question marks); the system offers it as a Windows
  // metafile picture to programs that ask for one.
  HENHMETAFILE metafile =
      win::RecordMetafile(std::string(), draw, geom::Size<int>{size.width * 100, size.height * 100});
  if (metafile == nullptr) {
    return false;
  }
  // On success the system owns the metafile, so it is deleted here only when the clipboard refuses
  // it.
  if (::SetClipboardData(CF_ENHMETAFILE, metafile) == nullptr) {
    ::DeleteEnhMetaFile(metafile);
    return false;
  }
  return true;
}

}  // namespace win

}  // namespace qv
