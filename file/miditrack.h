#pragma once

// A cursor over one track chunk of a MidiFile.
//
// Reading: Open finds the chunk in the file's buffer, and ReadEvent decodes
// one event at a time in place. Every pointer the track holds or hands out
// points into the file's buffer, so it stays valid only while the file is
// open. Reading never leaves the chunk: an event, a variable-length number or
// a data byte that runs past the chunk's end is cut there (missing bits and
// bytes read as 0) and ends the track.
//
// Writing: BeginWrite starts a chunk at the file's write position, the event
// writers append events, and EndWrite patches the chunk's length. The track
// stays open after EndWrite, so each chunk takes a fresh MidiTrack.
//
// Running status: a track starts with 0x90 (two data bytes), so a track
// whose first event has no status byte reads as a note-on. When reading,
// meta and system-exclusive events leave the running status alone; when
// writing, they cancel it, so the next channel message carries its status
// byte again.
//
// The MidiFile must outlive the track.

#include <cstddef>
#include <cstdint>

namespace qv {

class MidiFile;

class MidiTrack {
 public:
  // ReadEvent's kinds of event.
  static constexpr std::uint8_t kChannelMessage = 0x80;
  static constexpr std::uint8_t kSysEx = 0xF0;
  static constexpr std::uint8_t kMeta = 0xFF;

  MidiTrack() = default;
  // Patches the chunk's length as EndWrite does when the track is open for
  // writing and its file still open.
  ~MidiTrack();
  MidiTrack(const MidiTrack&) = delete;
  MidiTrack& operator=(const MidiTrack&) = delete;

  // Opens the index-th chunk of the file for reading. -1 when the track is
  // already open; 0 when there is no such chunk (the track then refers to no
  // file); 1 on success.
  int Open(MidiFile& file, std::uint16_t index);

  // Decodes the next event. Returns 1 once the track has ended (the end of
  // the chunk, a cut event or the end-of-track meta event 0x2F), else 0; the
  // event that ends the track is still returned in full.
  //   kind: kChannelMessage, kSysEx or kMeta; 0 when nothing was decoded
  //     (the track had already ended, its cursor was at the chunk's end, or
  //     it is not open), and then the other outputs are 0 and null.
  //   status: the status byte of a channel or system-exclusive event, the
  //     type of a meta event.
  //   data, length: the event's data bytes. For meta and system-exclusive
  //     events they lie in the file buffer, with their whole declared length
  //     (cut at the chunk's end); for a channel message they are the track's
  //     own copy of the 0 to 2 data bytes, valid until the next call.
  int ReadEvent(std::uint8_t& kind, std::uint32_t& delta, std::uint8_t& status, const std::uint8_t*& data,
                std::uint32_t& length);

  // A variable-length number of any size, low 32 bits kept. At the chunk's
  // end: 0 (or the bits read so far, shifted left by 7) and the track ends.
  std::uint32_t ReadVarLen();
  // The next byte; 0 at the chunk's end, and the track ends.
  std::uint8_t ReadByte();

  bool IsEnd() const { return (m_flags & kFlagEnd) != 0; }

  // The first byte (the delta time) of the event read last; null before the
  // first event.
  const std::uint8_t* GetEventStart() const { return m_eventStart; }

  // Back to the first event, with the running status of a fresh track. Only
  // on a track open for reading; otherwise nothing happens.
  void Rewind();

  // Starts a chunk ("MTrk" and a length to be patched) at the file's write
  // position. -1 when the track is already open; 0 when the chunk header
  // cannot be written; 8 (the bytes written) on success.
  int BeginWrite(MidiFile& file);

  // Writes a channel message of count bytes, the first being its status byte
  // or, under running status, its first data byte. A status byte equal to the
  // running status is left out; the first message of a chunk always carries
  // one (the running status, 0x90 unless changed, in front of a message that
  // starts with a data byte). Returns the bytes written, or 0 when the
  // stream has failed or the track is not open for writing.
  int WriteChannelMessage(std::uint32_t delta, const std::uint8_t* bytes, std::uint16_t count);

  // Writes a meta event of the type's low byte, whatever the data's length.
  // Returns the bytes written, or 0 when the stream has failed or the track
  // is not open for writing.
  int WriteMetaEvent(std::uint16_t type, std::uint32_t delta, const std::uint8_t* data, std::uint32_t length);

  // Writes a system-exclusive event: 0xF7 when status is 0xF7, else 0xF0,
  // then the length and the data. Returns length when every byte was
  // written, else 0 (so an empty event gives 0 either way).
  int WriteSysExEvent(std::uint16_t status, std::uint32_t delta, const std::uint8_t* data, std::uint32_t length);

  // Writes the bytes written so far into the chunk's length field. Always 1;
  // nothing happens on a track that is not open for writing.
  int EndWrite();

 private:
  static constexpr std::uint8_t kFlagOpen = 0x01;
  static constexpr std::uint8_t kFlagEnd = 0x02;
  static constexpr std::uint8_t kFlagWriting = 0x04;
  static constexpr std::uint8_t kFlagNoMessageYet = 0x08;
  static constexpr std::uint8_t kStartStatus = 0x90;

  bool IsWriting() const;
  void ResetRunningStatus();
  // Writes an event's header bytes and its data as one block when they fit a
  // local buffer, else one after the other; adds their size to the chunk's
  // length. false when the stream has failed.
  bool PutEvent(const std::uint8_t* header, std::size_t headerSize, const std::uint8_t* data, std::size_t size);

  const std::uint8_t* m_cursor = nullptr;
  const std::uint8_t* m_end = nullptr;
  const std::uint8_t* m_eventStart = nullptr;
  const std::uint8_t* m_chunk = nullptr;
  // Reading: the chunk's data length, within the buffer. Writing: the event
  // bytes written so far.
  std::uint32_t m_length = 0;
  // Writing: the file offset of the chunk's length field.
  std::int64_t m_lengthPosition = 0;
  MidiFile* m_file = nullptr;
  std::uint8_t m_runningStatus = kStartStatus;
  std::uint8_t m_runningDataCount = 2;
  std::uint8_t m_data[4] = {0, 0, 0, 0};
  std::uint8_t m_flags = kFlagNoMessageYet;
};

}  // namespace qv
