#pragma once

// The marking records of the native document on both sides: ornaments (rests
// included: a rest is an ornament with a rest code), free symbols, page texts
// and lyric syllables.
//
// Layouts as written (offsets from the type word, little-endian):
// - Ornament (14), 60 bytes: 2 tick (i32), 6 pitch, 8 stave number, 10 char
//   code, 12 xAdjust (i16), 14 seven link words, the rest zero.
// - Symbol (70), 2 * (S / 2) + 20 bytes for a serialised definition of S
//   bytes: 2 length word (the record's size minus 2), 4 tick, 8 pitch, 10
//   stave number, 12 xAdjust, 14 the definition, the rest zero.
// - Text (11), 2n + 128 bytes for a text of n bytes: 2 length word, 4 tick,
//   8 pitch, 10 font record (90 bytes), 100 where x, 102 where y (low 16
//   bits each), 104 onPages (i16), 106 alignment code, 108 the text and a
//   zero byte, the rest zero.
// - Lyric (12), 2n + 126 bytes for a syllable of n bytes: 2 length word, 4
//   tick, 8 pitch (i16), 10 stave number, 12 font record, 102 xAdjust, 104
//   alignment code, 106 the syllable and a zero byte, then the flags byte
//   (syllabic in bits 0-1, extend bit 2, staff text bit 3, extend count in
//   bits 4-7), the rest zero. Written below revision 78 the record is two
//   bytes shorter and has no flags byte.
//
// Readers take fields by the file's revision; a field that the revision
// lacks is absent and the later fields move down by its width. Every read
// stays inside the record's body.

#include <cstdint>
#include <memory>

#include "file/native/native_stream.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/text.h"
#include "qvcleancore/objects/textobject.h"

namespace qv {

class Track;

namespace native {

// The longest text (syllable) in bytes whose record length still fits its
// length word: 32,704 for texts, 32,705 for lyrics (32,706 below revision
// 78).
std::size_t MaxTextBytes();
std::size_t MaxLyricBytes(std::int32_t revision);

// Each writes nothing or one record. Nothing is written when the filter
// lacks the kind's flag (ornament 15, symbol 14, lyric 10, text 18), when
// selection mode leaves the object out, or (all but texts) when the object
// has no stave, which logs "cannot save ornament with no stave" ("symbol",
// "lyric") at info level. 16-bit fields that cannot hold a value are held at
// the field's range with a warning (FitU16 / FitI16); where x and y keep
// their low 16 bits.
//
// An ornament written below revision 75 stores xAdjust plus its glyph's
// width as the page window measures it; no page window exists on the file
// side, so that width counts as 0.
void SaveOrnament(NativeWriteContext& context, const std::shared_ptr<Ornament>& ornament);
// The definition of the symbol's name (found without regard to letter case
// among the context's definitions) is stored in the record. A symbol whose
// name has no definition (or whose definition cannot be stored) is written
// with a name-only definition; a name that cannot be stored either leaves
// the symbol out (the definition's own error is logged).
void SaveSymbol(NativeWriteContext& context, const std::shared_ptr<Symbol>& symbol);
// A text (syllable) longer than MaxTextBytes (MaxLyricBytes) is cut at the
// last UTF-8 character boundary that fits, with a warning. An object without
// a font is written with the context's default font (an empty description
// without a context), so that its record keeps its layout.
void SaveText(NativeWriteContext& context, const std::shared_ptr<Text>& text);
void SaveLyric(NativeWriteContext& context, const std::shared_ptr<Lyric>& lyric);

// Each reads one record body (after the type word, and after the length word
// of symbols, texts and lyrics), makes its object on `track` (which may be
// empty) and adds it to the song, counting "Ornament", "Text" or "Lyric"
// (symbols are not counted). A filter without the kind's flag (ornament 15,
// symbol 14, text and lyric 10) skips the record. With filter flag 1 the
// object goes on the context's current stave; otherwise on the stave the
// record names. A record whose stave is not in the stave table (or, with
// flag 1, when there is no current stave) is dropped with the error "...
// record refers to stave {} which the document does not have".
//
// Pitches of revisions up to 60 are stored + 65; ornaments and symbols of
// revisions below 71 are also lowered by the middle-C offset of the clef on
// their stave at their tick (without a clef, the lookup's error is logged
// and the treble clef's offset is used).
//
// ProcessOrnament: xAdjust is 0 below revision 46; links are read from
// revision 61 and the ornament is joined to its connectors once it is in
// the song. Undo recording is off while the ornament is made.
void ProcessOrnament(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                     const RecordBody& body);
// The record's definition is added to the context's definitions when none
// has exactly its name, publishing SignalType::SymbolsChanged; a name-only
// definition (a name with no font, text, size or offset) is never added. A
// definition that cannot be read drops the record with an error log.
void ProcessSymbol(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                   const RecordBody& body);
// The text (syllable) runs up to its first zero byte or the body's end.
// Below revision 35 the object gets an empty font handle (the object then
// takes the context's default font).
void ProcessText(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                 const RecordBody& body);
// An empty syllable makes nothing and counts nothing.
void ProcessLyric(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                  const RecordBody& body);

}  // namespace native
}  // namespace qv
