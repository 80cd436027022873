/*
 * Holds a standard MIDI file either as a write stream positioned after its 14-byte header, or as a
 * memory buffer of the bytes that follow that header. Both ways of opening for reading check the
 * header, fill the buffer and reset the chunk index. The index is built on the first query and
 * then serves the count and every lookup. An open flag guards the three openers, so a second open
 * needs a Close first. Close empties the buffer, which ends the life of every chunk pointer handed
 * out.
 */
#include "file/midifile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "file/midinumbers.h"

namespace qv {

namespace {

// Four type bytes, a four-byte length and three 16-bit fields: 4 + 4 + 6 = 14.
constexpr std::size_t kHeaderChunkSize = 14;
constexpr std::size_t kChunkHeaderSize = 8;

}  // namespace

MidiFile::~MidiFile() {
  if (m_open != 0) {
    Close();
  }
}

int MidiFile::Create(const std::filesystem::path& path, std::uint16_t format, std::uint16_t trackCount,
                     std::uint16_t division) {
  if (m_open != 0) {
    return -1;
  }
  m_stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!m_stream.is_open()) {
    return 0;
  }
  // Numbers go out high byte first: a division of 480 (0x01E0) is written as 01 E0.
  std::array<std::uint8_t, kHeaderChunkSize> header = {
      'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<std::uint8_t>(format & 0xFF),
      static_cast<std::uint8_t>(trackCount >> 8), static_cast<std::uint8_t>(trackCount & 0xFF),
      static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division & 0xFF)};
  m_stream.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  if (!m_stream) {
    m_stream.close();
    return 0;
  }
  // Set only once the header is written, so a failed attempt leaves the object closed and free for
  // another Create.
  m_open = 1;
  return 1;
}

int MidiFile::Open(const std::filesystem::path& path) {
  if (m_open != 0) {
    return -1;
  }
  m_notMidi = false;
  m_stream.open(path, std::ios::in | std::ios::binary);
  if (!m_stream.is_open()) {
    return 0;
  }
  std::array<std::uint8_t, kHeaderChunkSize> header{};
  m_stream.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
  m_notMidi = IsMidiFileData(header.data(), static_cast<std::size_t>(std::max<std::streamsize>(m_stream.gcount(), 0))) != 1;
  // The size test comes first, so TakeHeader runs only when all 14 bytes are there; after a
  // shorter file the header fields keep their earlier values.
  if (m_stream.gcount() != static_cast<std::streamsize>(header.size()) || !TakeHeader(header.data())) {
    m_stream.close();
    return 0;
  }
  m_stream.seekg(0, std::ios::end);
  const std::streamoff size = m_stream.tellg();
  // Finding the size moved the read position to the end; a 100-byte file is now read from byte 14
  // into a buffer of 86.
  m_stream.seekg(static_cast<std::streamoff>(kHeaderChunkSize), std::ios::beg);
  m_buffer.clear();
  if (size > static_cast<std::streamoff>(kHeaderChunkSize)) {
    m_buffer.resize(static_cast<std::size_t>(size) - kHeaderChunkSize);
    m_stream.read(reinterpret_cast<char*>(m_buffer.data()), static_cast<std::streamsize>(m_buffer.size()));
    // A file that shrank while it was read keeps only the bytes that came:
    // the walk never trusts bytes that were not read.
    const std::streamsize got = m_stream.gcount();
    m_buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  // Taken after the last resize, since growing the vector may move its storage.
  m_firstChunk = m_buffer.empty() ? nullptr : m_buffer.data();
  m_chunkOffsets.clear();
  m_chunksWalked = false;
  m_open = 1;
  return 1;
}

int MidiFile::OpenBytes(std::span<const std::uint8_t> bytes) {
  if (m_open != 0) {
    return -1;
  }
  m_notMidi = IsMidiFileData(bytes.data(), bytes.size()) != 1;
  if (bytes.size() < kHeaderChunkSize || !TakeHeader(bytes.data())) {
    return 0;
  }
  m_buffer.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderChunkSize), bytes.end());
  m_firstChunk = m_buffer.empty() ? nullptr : m_buffer.data();
  m_chunkOffsets.clear();
  m_chunksWalked = false;
  m_open = 1;
  return 1;
}

// The fields are stored before the check, so after a refused header the getters show whatever
// stood in bytes 8 to 13.
bool MidiFile::TakeHeader(const std::uint8_t* header) {
  m_format = ReadU16BE(header + 8);
  m_trackCount = ReadU16BE(header + 10);
  m_division = ReadU16BE(header + 12);
  return IsMidiFileData(header, kHeaderChunkSize) == 1;
}

int MidiFile::Close() {
  if (m_open == 0) {
    return 1;
  }
  // A file opened from bytes has no stream to close; closing a stream that is
  // not open would mark it failed.
  if (m_stream.is_open()) {
    m_stream.close();
  }
  // Must be read before clear() wipes the error bits. A short read in Open also sets them, so
  // Close then answers 0.
  const bool ok = !m_stream.fail() && !m_stream.bad();
  m_stream.clear();
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  m_firstChunk = nullptr;
  m_chunkOffsets.clear();
  m_chunksWalked = false;
  m_open = 0;
  return ok ? 1 : 0;
}

const std::vector<std::size_t>& MidiFile::ChunkOffsets() const {
  if (m_chunksWalked) {
    return m_chunkOffsets;
  }
  // Set before the walk, so that a buffer with no chunks counts as walked too.
  m_chunksWalked = true;
  m_chunkOffsets.clear();
  if (m_firstChunk == nullptr || m_buffer.size() < kChunkHeaderSize) {
    return m_chunkOffsets;
  }
  const std::size_t size = m_buffer.size();
  std::size_t position = 0;
  // At least 8 bytes are left at position on each pass, so the length field can be read. With 30
  // bytes and chunk lengths 10 and 4, the first chunk takes 18 bytes and the second the last 12,
  // giving offsets 0 and 18.
  for (;;) {
    // Lengths are taken in 64 bits so that a length near 4 GiB cannot wrap
    // around and pass the check.
    const std::uint64_t length = ReadU32BE(m_buffer.data() + position + 4);
    const std::uint64_t left = size - position;
    if (length + kChunkHeaderSize > left) {
      return m_chunkOffsets;
    }
    m_chunkOffsets.push_back(position);
    // The next chunk needs at least its own 8-byte header.
    if (length + 2 * kChunkHeaderSize > left) {
      return m_chunkOffsets;
    }
    position += static_cast<std::size_t>(length) + kChunkHeaderSize;
  }
}

bool MidiFile::FindChunk(std::size_t index, std::size_t& offset, std::size_t& counted) const {
  const std::vector<std::size_t>& offsets = ChunkOffsets();
  if (index < offsets.size()) {
    offset = offsets[index];
    counted = index;
    return true;
  }
  counted = offsets.size();
  return false;
}

int MidiFile::CountTrackChunks() const {
  std::size_t offset = 0;
  std::size_t counted = 0;
  // No vector holds SIZE_MAX elements, so this lookup always misses, and a miss leaves the total
  // in counted.
  FindChunk(SIZE_MAX, offset, counted);
  return static_cast<int>(counted);
}

const std::uint8_t* MidiFile::GetTrackChunk(std::uint16_t index) const {
  std::size_t offset = 0;
  std::size_t counted = 0;
  return FindChunk(index, offset, counted) ? m_buffer.data() + offset : nullptr;
}

const std::uint8_t* MidiFile::GetDataEnd() const {
  return m_firstChunk == nullptr ? nullptr : m_buffer.data() + m_buffer.size();
}

}  // namespace qv
