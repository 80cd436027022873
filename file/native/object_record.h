#pragma once

// What every object record of the native document shares: how long its body
// is, how a value is fitted into one of its 16-bit fields, and the two
// dispatchers that choose the record writer for an object and the record
// reader for a type word.
//
// A record is a type word and a body. The writer writes every fixed-size kind
// as 60 bytes (type word and a 58-byte body, unused bytes zero); Text, Lyric,
// GuitarTab and Symbol records carry a length word after the type word that
// counts itself and the rest of the record. The reader takes the body length
// of fixed kinds from the file's revision, never from the kind.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "file/native/native_stream.h"

namespace qv {

class IPersistable;
class IStave;
class Stave;
class Track;

namespace native {

// Body bytes after the type word of a fixed-size record in a file of that
// revision: 58 from revision 72 down to 13 at revision 24; 0 below 24.
std::size_t FixedBodySize(std::int32_t revision);

// True for the kinds whose records carry a length word (11, 12, 17, 70).
bool IsVariableLengthType(std::uint16_t typeWord);

// A value for an unsigned (signed) 16-bit field. A value outside the field's
// range is not cut to its low bits (which would store another value): it is
// held at the nearest end of the range and the warning "cannot store {}
// {} of object id {} in 16 bits; stored as {}" is logged with the field's
// name, the value, the id and the stored value.
std::uint16_t FitU16(std::int64_t value, std::string_view field, std::uint64_t id);
std::int16_t FitI16(std::int64_t value, std::string_view field, std::uint64_t id);
// The same for an unsigned 8-bit field ("in 8 bits").
std::uint8_t FitU8(std::int64_t value, std::string_view field, std::uint64_t id);
// The id of a field that belongs to the document, not to an object: its
// warnings leave out "of object id {}".
inline constexpr std::uint64_t kNoObject = 0;

// The text cut to at most `limit` bytes, at a UTF-8 character boundary (a
// reader must never find half a character); the text itself when it fits.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit);
// CutAtCharacter, and a cut is logged as the warning
// "{field} of object id {id} is {size} bytes long; only its first {kept}
// bytes are saved".
std::string_view FitText(std::string_view text, std::size_t limit, std::string_view field,
                         std::uint64_t id = kNoObject);

// The stave word of an object's record: its stave's number, held in 16
// bits (FitU16); 0 when the object has no stave of the song's kind.
std::uint16_t StaveNumberWord(const std::shared_ptr<IStave>& stave, std::uint64_t id);

// The stave a record read from a file is placed on: the context's current
// stave when the filter holds flag 1, else the stave table's entry `number`.
// Empty when there is none, with an error naming `kind` logged ("{kind}
// record refers to stave {number} which the document does not have"): such
// a record is dropped, never placed on a stave it does not name.
std::shared_ptr<Stave> RecordStave(const NativeReadContext& context, std::uint16_t number, std::string_view kind);

// The middle-C offset of the clef in force at `tick` on the stave, which
// the stored pitches of old revisions depend on. Without a song, or when
// the lookup finds no clef (its error text logged), the treble clef's.
int ClefMidCOffsetAt(const NativeReadContext& context, const Stave& stave, Tick tick);

// Revisions below 61 stored every pitch 65 higher.
inline constexpr std::int32_t kUnbiasedPitchRevision = 61;
inline constexpr NotePitch kOldPitchBias = 65;

// The pitch of an ornament, symbol or guitar-tab record as the current
// revision means it: revisions below 61 stored it 65 higher, and revisions
// below 71 relative to the middle C of the clef in force at the tick
// (ClefMidCOffsetAt).
NotePitch CurrentPitchOfStored(const NativeReadContext& context, std::int32_t revision, const Stave& stave,
                               Tick tick, NotePitch stored);

// Whether notes and their connectors pass the filter: no filter, or a
// track choice (bit 2 or 0), a stave choice (bit 3 or 1) and "Note On/Off"
// (bit 25).
bool FilterAllowsNotes(const NativeWriteContext& context);
bool FilterAllowsNotes(const NativeReadContext& context);

// String-table numbers of the texts that the record readers report.
inline constexpr int kTextLoadFile = 454;          // "Load File"
inline constexpr int kTextNoteOutOfRange = 326;    // "Note out of range."
inline constexpr int kTextDuplicateBeam = 296;     // "Duplicate Beam."
inline constexpr int kTextDuplicateTie = 256;      // "Duplicate Tie."
inline constexpr int kTextTieLeftNotStored = 257;  // "Note Tie Left Not Stored."

// Reports a rejected record through the context's error reporter as a
// loading error: "Load File" and the text of string `textId`, both read
// through the application context's string resources. Without a reporter
// the two texts are logged at error level.
void ReportLoadError(const NativeReadContext& context, int textId);

// Hands the symbol and guitar-tab definitions that a successful load read
// (NativeReadContext::newSymbols, newGuitarTabs) to the context's lists; one
// "symbols changed" and one "guitar tabs changed" notification when a list
// gained a definition. A failed load never calls it.
void AddNewDefinitions(const NativeReadContext& context);

// The object dispatcher of a save: writes nothing or one record for the
// object (selection mode writes only selected objects). Notes, connectors,
// ornaments and rests, symbols, texts, lyrics, regions, repeat regions,
// multi-bar rests, bar-line marks, MIDI events and guitar tabs have record
// writers; type 30 (Jump) logs "unexpected object type Jump found while
// saving file"; any other kind writes nothing.
void SaveNote(NativeWriteContext& context, const std::shared_ptr<IPersistable>& object);

// The object dispatcher of a load, called after the type word (not the end
// mark) has been read: reads the record's body from `in` and hands it to the
// record reader of its kind. `track` may be empty (the connector section, or
// a track that could not be made); `currentStave` is the stave of the notes
// of revision 24 files. Up to revision 27 `typeWord` is the note's tick.
// Afterwards `in` stands after the record (for a note, after its after-touch
// entries, a system-exclusive message after its data bytes), or has failed
// when the file ended inside it or a length word is below 2. Unknown kinds
// are read and dropped; type 30 logs "unexpected object type Jump found
// while loading file".
void ProcessMusicObject(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                        const std::shared_ptr<IStave>& currentStave, std::uint16_t typeWord);

}  // namespace native
}  // namespace qv
