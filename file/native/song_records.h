#pragma once

// The song-wide records of the native document on both sides: stave entries
// with their key signatures and clefs, the globals records (tempo, time
// signature, end of song, repeat marks, double bar, pad, custom space), the
// revision 24 song-wide list and the track header.
//
// Readers read each body together with the word that follows it (the next
// code, type word or end mark) and hand that look-ahead word back to the
// section loop. A read that runs out of bytes fails the input; the section
// loop sees that through NativeInput::Good and the look-ahead is then
// meaningless.

#include <cstdint>
#include <memory>
#include <vector>

#include "file/native/native_stream.h"

namespace qv {

class IPersistable;
class Stave;
class Track;

namespace native {

// Stave-section codes.
inline constexpr std::uint16_t kKeySigCode = 1;
inline constexpr std::uint16_t kClefCode = 5;
// Bytes of a written stave body and track header.
inline constexpr std::size_t kStaveBodySize = 106;
inline constexpr std::size_t kTrackHeaderSize = 105;

// ---- Writer -------------------------------------------------------------

// Objects of one stave, in list order: the song's own references, which
// stay in place for the whole save.
using StaveObjects = std::vector<const std::shared_ptr<IPersistable>*>;

// One stave entry (mark, body, the stave's key signatures and clefs, end
// mark); nothing in selection mode when the stave is neither selected nor
// flagged for saving. `clefsAndKeys` are the stave's objects of the song's
// key-signature list in list order (the writer sorts the list once for all
// staves).
void SaveStave(NativeWriteContext& context, const std::shared_ptr<Stave>& stave, const StaveObjects& clefsAndKeys);
// One key signature (code 1) or clef (code 5) record; other classes, a
// filter without a stave choice (bit 1 or 3) and key signatures (bit 6), and
// unselected objects in selection mode write nothing.
void SaveKeySigAndClef(NativeWriteContext& context, const std::shared_ptr<IPersistable>& object);
// One globals record: type word and 18-byte body. Jumps (type 30) log
// "unexpected object type Jump found while saving file"; other kinds write
// nothing.
void SaveTimeAndTempo(NativeWriteContext& context, const std::shared_ptr<IPersistable>& object);
// The 105-byte track header.
void SaveTrackHeader(NativeWriteContext& context, const Track& track);

// ---- Reader -------------------------------------------------------------

// Reads a stave body and the look-ahead word; returns the stave that the
// following key signatures and clefs belong to (empty when the filter
// allows no stave). A name met before maps the stored number to the stave
// of that name. Stave numbers outside 0-255 never index the stave table.
std::shared_ptr<Stave> ReadStave(NativeInput& in, NativeReadContext& context, std::uint16_t& lookAhead);
// Read a key signature / clef body and the look-ahead word; add the object
// to `stave` unless the filter refuses it or there is no stave.
void ReadKeySig(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Stave>& stave,
                std::uint16_t& lookAhead);
void ReadClef(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Stave>& stave,
              std::uint16_t& lookAhead);
// Reads the globals record that `typeWord` opens and returns the next type
// word. A type that the revision does not know is read at the revision's
// fixed size and dropped, so the section stays in step.
std::uint16_t GetWindowsTempoAndTimeSig(NativeInput& in, NativeReadContext& context, std::uint16_t typeWord);
// Reads one revision 24 song-wide record after its type word and returns
// the next type word. Key signatures go on both default staves.
std::uint16_t ReadOldSongRecord(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Stave>& treble,
                                const std::shared_ptr<Stave>& bass, std::uint16_t typeWord);
// Bytes of the track header of a revision.
std::size_t TrackHeaderSize(std::int32_t revision);
// The track that a header's objects go to (found by name, made, or the
// current track when the filter has flag 0); empty when none may be made or
// making it failed ("Load File" / "Allocating Track.").
std::shared_ptr<Track> ReadTrack(NativeReadContext& context, std::int32_t revision, const RecordBody& header);

}  // namespace native
}  // namespace qv
