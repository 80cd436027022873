#pragma once

// One standard MIDI file on disk (formats 0 and 1), at the level of bytes.
//
// For writing, Create makes the file and writes the 14-byte header chunk; the
// track chunks are then written through MidiTrack. For reading, Open checks
// and keeps the header chunk and loads every byte after it into memory; the
// track chunks are then decoded in place through MidiTrack.
//
// Nothing here throws, logs or shows a message: every failure is a result
// code (-1 already open, 0 failed). The stream's exception mask is never
// set, so stream failures show only in its state, and Close reports them.
//
// Chunks: the first chunk always starts at offset 14, whatever the header's
// length field says. Chunks are walked by their lengths alone; the four type
// bytes are never looked at, so a chunk of any type takes a track's place. A
// chunk whose declared length runs past the end of the file is not a chunk,
// and neither is anything after it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace qv {

class MidiTrack;

class MidiFile {
 public:
  // A closed file with zeroed header fields and an empty buffer.
  MidiFile() = default;
  // Closes the file as Close does when it is open.
  ~MidiFile();
  MidiFile(const MidiFile&) = delete;
  MidiFile& operator=(const MidiFile&) = delete;

  // Creates (truncates) the file and writes the header chunk: "MThd", length
  // 6, the format's low byte (high byte 0), the track count and the division.
  // -1 when the file is already open; 0 when the path cannot be opened for
  // writing or the header cannot be written (the stream is closed again);
  // 1 on success, and the file is then open.
  int Create(const std::filesystem::path& path, std::uint16_t format, std::uint16_t trackCount,
             std::uint16_t division);

  // Opens the file for reading: keeps the header fields and loads the rest of
  // the file into memory. -1 when already open; 0 when the path cannot be
  // opened, holds fewer than 14 bytes or does not begin with "MThd"; 1 on
  // success.
  int Open(const std::filesystem::path& path);

  // As Open, on bytes that stand for the whole file (header chunk included).
  // Lets the decoder be driven without a file, for fuzzing.
  int OpenBytes(std::span<const std::uint8_t> bytes);

  // True when the last Open or OpenBytes read the file but found no "MThd"
  // at its start: some other kind of file, not a damaged MIDI file.
  bool WasNotMidi() const { return m_notMidi; }

  // Closes the stream and empties the buffer. 1 when the file was not open;
  // otherwise 1 when no write or close on the stream has failed, else 0.
  int Close();

  // The number of whole chunks in the buffer; 0 when the file is closed.
  int CountTrackChunks() const;

  std::uint16_t GetFormat() const { return m_format; }
  std::uint16_t GetTrackCount() const { return m_trackCount; }
  std::uint16_t GetDivision() const { return m_division; }

  // The 8-byte header of the index-th whole chunk (counted from 0) inside
  // the file buffer; null when there is no such chunk. All of the chunk's
  // data, as many bytes as its length field says, lies before GetDataEnd.
  const std::uint8_t* GetTrackChunk(std::uint16_t index) const;

  // One past the last byte of the file buffer; null when there is no first
  // chunk (closed, or nothing after the header chunk).
  const std::uint8_t* GetDataEnd() const;

 private:
  friend class MidiTrack;

  // Keeps the header fields and the bytes after it; the common end of Open
  // and OpenBytes once 14 header bytes are in hand. false when they do not
  // begin with "MThd".
  bool TakeHeader(const std::uint8_t* header);
  // True with the buffer offset of the index-th whole chunk when it is
  // there; false otherwise, with the number of whole chunks in counted.
  bool FindChunk(std::size_t index, std::size_t& offset, std::size_t& counted) const;
  // The buffer offsets of the whole chunks, walked once per opened file: a
  // file of thousands of chunks opens each of them without walking from the
  // first again.
  const std::vector<std::size_t>& ChunkOffsets() const;

  std::uint16_t m_format = 0;
  std::uint16_t m_trackCount = 0;
  std::uint16_t m_division = 0;
  std::fstream m_stream;
  std::vector<std::uint8_t> m_buffer;
  // Start of the buffer; null while closed or when the buffer is empty.
  const std::uint8_t* m_firstChunk = nullptr;
  std::int32_t m_open = 0;
  mutable std::vector<std::size_t> m_chunkOffsets;
  mutable bool m_chunksWalked = false;
  bool m_notMidi = false;
};

}  // namespace qv
