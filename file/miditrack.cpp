/*
 * Decodes the events of a MIDI track chunk in place from the file's buffer, and encodes new events
 * onto the file's stream. Open sets the cursor and end that ReadEvent advances through with
 * ReadVarLen and ReadByte, and a read past the end sets a flag that stops further decoding until
 * Rewind. BeginWrite instead notes where the length field lies; the event writers pass a header
 * and data to PutEvent, which keeps the byte count, and EndWrite stores that count. Both
 * directions share the flags and the running status, so one object does one or the other.
 */
#include "file/miditrack.h"

#include <array>
#include <cstring>
#include <fstream>

#include "file/midifile.h"
#include "file/midinumbers.h"

namespace qv {

namespace {

// Four tag bytes and a four-byte big-endian length; the length counts only what follows these
// eight bytes.
constexpr std::size_t kTrackChunkHeaderSize = 8;
// Events up to this size go to the stream in one write.
constexpr std::size_t kAssemblySize = 2048;

}  // namespace

MidiTrack::~MidiTrack() {
  // EndWrite checks IsWriting first, so nothing happens for a track that reads or was never
  // opened. After an explicit EndWrite the same count is stored again.
  EndWrite();
}

void MidiTrack::ResetRunningStatus() {
  m_runningStatus = kStartStatus;
  m_runningDataCount = 2;
}

// The writing flag stays set after EndWrite, so the test of the file's open state is what keeps a
// later call from using a closed stream.
bool MidiTrack::IsWriting() const {
  return (m_flags & kFlagWriting) != 0 && m_file != nullptr && m_file->m_open != 0;
}

int MidiTrack::Open(MidiFile& file, std::uint16_t index) {
  if ((m_flags & kFlagOpen) != 0) {
    return -1;
  }
  m_file = &file;
  const std::uint8_t* chunk = file.GetTrackChunk(index);
  if (chunk == nullptr) {
    // The open flag is still clear here, so the same track can be opened again with another index.
    m_file = nullptr;
    m_chunk = nullptr;
    return 0;
  }
  m_chunk = chunk;
  // The walk only finds chunks that fit, so the clamp is a second guard.
  const std::size_t available = static_cast<std::size_t>(file.GetDataEnd() - chunk) - kTrackChunkHeaderSize;
  std::uint32_t length = ReadU32BE(chunk + 4);
  if (length > available) {
    length = static_cast<std::uint32_t>(available);
  }
  m_length = length;
  m_end = chunk + kTrackChunkHeaderSize + length;
  m_cursor = chunk + kTrackChunkHeaderSize;
  m_eventStart = nullptr;
  m_flags = static_cast<std::uint8_t>((m_flags & ~(kFlagEnd | kFlagWriting)) | kFlagNoMessageYet | kFlagOpen);
  ResetRunningStatus();
  return 1;
}

void MidiTrack::Rewind() {
  if ((m_flags & kFlagOpen) == 0 || (m_flags & kFlagWriting) != 0) {
    return;
  }
  m_cursor = m_chunk + kTrackChunkHeaderSize;
  m_eventStart = nullptr;
  // Clearing the end flag matters as much as moving the cursor: with it set, ReadEvent would
  // return at once with kind 0.
  m_flags = static_cast<std::uint8_t>((m_flags & ~(kFlagEnd | kFlagWriting)) | kFlagNoMessageYet);
  ResetRunningStatus();
}

std::uint8_t MidiTrack::ReadByte() {
  // Taking the last byte does not end the track; only a read attempted after it sets the flag.
  if (m_cursor == m_end) {
    m_flags |= kFlagEnd;
    return 0;
  }
  return *m_cursor++;
}

std::uint32_t MidiTrack::ReadVarLen() {
  if (m_cursor == m_end) {
    m_flags |= kFlagEnd;
    return 0;
  }
  std::uint8_t byte = *m_cursor++;
  if ((byte & 0x80) == 0) {
    return byte;
  }
  // Each byte adds seven bits, high ones first: 0x81 0x48 starts as 1 and becomes 1 * 128 + 72 =
  // 200.
  std::uint32_t value = byte & 0x7Fu;
  do {
    if (m_cursor == m_end) {
      m_flags |= kFlagEnd;
      // The missing byte counts as seven zero bits, so a lone 0x81 at the end gives 128.
      return value << 7;
    }
    byte = *m_cursor++;
    value = (value << 7) | (byte & 0x7Fu);
  } while ((byte & 0x80) != 0);
  return value;
}

int MidiTrack::ReadEvent(std::uint8_t& kind, std::uint32_t& delta, std::uint8_t& status, const std::uint8_t*& data,
                         std::uint32_t& length) {
  m_eventStart = m_cursor;
  // Once ended, a track reads nothing more: bytes after an end-of-track
  // event or a cut event are never decoded. A track that was never opened
  // has both pointers null.
  if (IsEnd() || m_cursor == m_end) {
    m_flags |= kFlagEnd;
    kind = 0;
    delta = 0;
    status = 0;
    data = nullptr;
    length = 0;
    return 1;
  }
  delta = ReadVarLen();
  // If the chunk ended inside the delta time, this is 0 and is taken below as a data byte under
  // the running status; the call then returns 1.
  const std::uint8_t first = ReadByte();

  // Meta and system-exclusive data stay in the buffer with their whole
  // declared length; only a length that runs past the chunk is cut.
  const auto takeData = [&]() {
    std::uint32_t declared = ReadVarLen();
    const auto left = static_cast<std::size_t>(m_end - m_cursor);
    // Comparing with the bytes left before moving keeps the cursor inside the chunk: with 9 bytes
    // declared and 5 left, the event gets 5 and the track ends.
    if (declared > left) {
      declared = static_cast<std::uint32_t>(left);
      m_flags |= kFlagEnd;
    }
    data = m_cursor;
    length = declared;
    m_cursor += declared;
  };

  if (first == 0xF0 || first == 0xF7) {
    kind = kSysEx;
    status = first;
    takeData();
  } else if (first == 0xFF) {
    kind = kMeta;
    status = ReadByte();
    takeData();
    if (status == 0x2F) {
      // Set after takeData, so the caller still gets the complete end-of-track event along with
      // the return value 1.
      m_flags |= kFlagEnd;
    }
  } else {
    kind = kChannelMessage;
    std::size_t have = 0;
    if ((first & 0x80) != 0) {
      m_runningStatus = first;
      m_runningDataCount = static_cast<std::uint8_t>(MidiDataByteCount(first));
    } else {
      // The byte already read is the first data byte, so the loop below starts one further on.
      // Under status 0x90 the bytes 0x3C 0x40 give 0x3C here and 0x40 from the loop.
      m_data[have++] = first;
    }
    status = m_runningStatus;
    for (; have < m_runningDataCount; ++have) {
      m_data[have] = ReadByte();
    }
    data = m_data;
    length = m_runningDataCount;
  }
  // An event that ends exactly on the chunk's last byte, and is not an end-of-track event, still
  // returns 0; the next call then returns 1 with kind 0.
  return IsEnd() ? 1 : 0;
}

int MidiTrack::BeginWrite(MidiFile& file) {
  if ((m_flags & kFlagOpen) != 0) {
    return -1;
  }
  static constexpr std::array<std::uint8_t, kTrackChunkHeaderSize> kHeader = {'M', 'T', 'r', 'k', 0, 0, 0, 0};
  std::fstream& stream = file.m_stream;
  stream.write(reinterpret_cast<const char*>(kHeader.data()), static_cast<std::streamsize>(kHeader.size()));
  if (!stream) {
    return 0;
  }
  std::streamoff position = stream.tellp();
  if (position < 0) {
    position = stream.tellg();
  }
  // The position is now just past the eight header bytes, so the length field starts four bytes
  // back: a chunk begun at offset 14 gives 22 - 4 = 18.
  m_lengthPosition = position - 4;
  m_length = 0;
  m_flags = kFlagOpen | kFlagWriting | kFlagNoMessageYet;
  ResetRunningStatus();
  m_file = &file;
  return static_cast<int>(kHeader.size());
}

bool MidiTrack::PutEvent(const std::uint8_t* header, std::size_t headerSize, const std::uint8_t* data,
                         std::size_t size) {
  std::fstream& stream = m_file->m_stream;
  if (headerSize + size <= kAssemblySize) {
    std::array<std::uint8_t, kAssemblySize> block;
    std::memcpy(block.data(), header, headerSize);
    // An event without data may come with a null pointer, which memcpy must not be given even for
    // zero bytes.
    if (size != 0) {
      std::memcpy(block.data() + headerSize, data, size);
    }
    stream.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(headerSize + size));
  } else {
    // Long texts and system-exclusive dumps: the data goes straight from the
    // caller's buffer rather than being cut to fit ours.
    stream.write(reinterpret_cast<const char*>(header), static_cast<std::streamsize>(headerSize));
    if (stream && size != 0) {
      stream.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
  }
  m_length += static_cast<std::uint32_t>(headerSize + size);
  return static_cast<bool>(stream);
}

int MidiTrack::WriteChannelMessage(std::uint32_t delta, const std::uint8_t* bytes, std::uint16_t count) {
  if (!IsWriting()) {
    return 0;
  }
  // Room for the longest delta time and the one status byte that may be put in front of the
  // message.
  std::array<std::uint8_t, kMaxVarLenBytes + 1> header{};
  std::uint8_t* out = WriteVarLen(header.data(), delta);
  const bool startsWithStatus = count > 0 && (bytes[0] & 0x80) != 0;
  const std::uint8_t* rest = bytes;
  std::size_t restCount = count;
  if ((m_flags & kFlagNoMessageYet) != 0) {
    if (startsWithStatus) {
      m_runningStatus = bytes[0];
      m_runningDataCount = static_cast<std::uint8_t>(MidiDataByteCount(bytes[0]));
    } else {
      // A meta or system-exclusive event before the first message cancels
      // the running status; a message without its status byte then takes
      // the status a reader assumes at the start of a track.
      if ((m_runningStatus & 0x80) == 0) {
        ResetRunningStatus();
      }
      *out++ = m_runningStatus;
    }
    m_flags &= static_cast<std::uint8_t>(~kFlagNoMessageYet);
  } else if (startsWithStatus) {
    // After 0x90 0x3C 0x40, a message 0x90 0x3C 0x00 is written as its delta time and 0x3C 0x00
    // only. After a meta or system-exclusive event the running status is 0, which matches no
    // status byte, so the byte is kept.
    if (bytes[0] == m_runningStatus) {
      ++rest;
      --restCount;
    } else {
      m_runningStatus = bytes[0];
      m_runningDataCount = static_cast<std::uint8_t>(MidiDataByteCount(bytes[0]));
    }
  }
  const auto headerSize = static_cast<std::size_t>(out - header.data());
  if (!PutEvent(header.data(), headerSize, rest, restCount)) {
    return 0;
  }
  return static_cast<int>(headerSize + restCount);
}

int MidiTrack::WriteMetaEvent(std::uint16_t type, std::uint32_t delta, const std::uint8_t* data,
                              std::uint32_t length) {
  if (!IsWriting()) {
    return 0;
  }
  std::array<std::uint8_t, 2 * kMaxVarLenBytes + 2> header{};
  std::uint8_t* out = WriteVarLen(header.data(), delta);
  *out++ = 0xFF;
  *out++ = static_cast<std::uint8_t>(type & 0xFF);
  out = WriteVarLen(out, length);
  // Zero lacks the top bit that marks a status byte, so WriteChannelMessage can tell that the
  // running status is cancelled.
  m_runningStatus = 0;
  const auto headerSize = static_cast<std::size_t>(out - header.data());
  if (!PutEvent(header.data(), headerSize, data, length)) {
    return 0;
  }
  return static_cast<int>(headerSize + length);
}

int MidiTrack::WriteSysExEvent(std::uint16_t status, std::uint32_t delta, const std::uint8_t* data,
                               std::uint32_t length) {
  if (!IsWriting()) {
    return 0;
  }
  std::array<std::uint8_t, 2 * kMaxVarLenBytes + 1> header{};
  std::uint8_t* out = WriteVarLen(header.data(), delta);
  *out++ = status == 0xF7 ? 0xF7 : 0xF0;
  out = WriteVarLen(out, length);
  m_runningStatus = 0;
  const auto headerSize = static_cast<std::size_t>(out - header.data());
  if (!PutEvent(header.data(), headerSize, data, length)) {
    return 0;
  }
  return static_cast<int>(length);
}

int MidiTrack::EndWrite() {
  if (!IsWriting()) {
    return 1;
  }
  std::fstream& stream = m_file->m_stream;
  const std::streamoff position = stream.tellp();
  if (position < 0 || m_lengthPosition < 0) {
    return 1;  // the stream has failed; Close reports it
  }
  std::array<std::uint8_t, 4> length{};
  WriteU32BE(length.data(), m_length);
  stream.seekp(m_lengthPosition);
  stream.write(reinterpret_cast<const char*>(length.data()), static_cast<std::streamsize>(length.size()));
  // Going back to the end of the chunk lets the next one follow it; otherwise the next write would
  // land on this chunk's events.
  stream.seekp(position);
  return 1;
}

}  // namespace qv
