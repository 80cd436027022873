#pragma once

// The note record of the native document, written in revision 78 and read in
// every revision from 24 on, and the file values of a note's accent.
//
// Layout (revision 78, offsets from the type word): 2 tick (i32), 6
// playTickOffset, 8 playDurationTickOffset, 10 xAdjust (i16 each), 12 pitch,
// 14 duration, 16 velocity, 18 patch, 20 channel, 22 status word, 24 stave
// word (stave number << 8), 26 seven link words, 40 orientation flag (0 Up),
// 42 isHeadFlipped, 44 tripletFlag, 46 grace flag, 48 showAccidental, 50
// accidentalOffset, 52 accent file value, 54 head word, 56 isTailHidden, 58
// after-touch count; then 6 bytes per after-touch entry (i32 tick, i16 value).

#include <cstdint>
#include <memory>
#include <vector>

#include "file/native/native_stream.h"

namespace qv {

class IStave;
class Note;
class Track;

namespace native {

// Accent (1 None .. 6 Tenuto) to its file value: None 0, Staccato 1,
// Staccatissimo 2, Martelato 3, Tenuto 4, Marcato 5; anything else 0xFFFF.
int AccentToFileValue(int accent);
// File value to accent: 0..5 as above, anything else 0 (Invalid).
int AccentFromFileValue(int value);
// The accents 1 to 6 in order (None, Staccato, Staccatissimo, Martelato,
// Marcato, Tenuto).
std::vector<int> AllAccents();

// The head word: 0x4000 | symbol for a head symbol from 260 to 352, else the
// head type.
std::uint16_t HeadWordOf(const Note& note);

// Writes one note record (and its after-touch entries) unless the filter, a
// missing stave ("cannot save note with no stave", info), an earlier write
// of the same note or the selection rule leaves it out. 16-bit fields that
// cannot hold the note's value are held at the field's range with a warning
// (FitU16); at most 32,767 after-touch entries are written, with a warning
// when the note has more.
void SaveNote(NativeWriteContext& context, const std::shared_ptr<Note>& note, std::uint8_t staveLowByte);

// Reads a note record whose body (after the type word) is `body`; the
// after-touch entries are read from `in`. `tick` is used up to revision 27
// (the record's first word, already placed); from 28 the tick field of the
// body is read. Adds the note to the song and counts "Note", or reports
// "Load File" / "Note out of range." when its pitch lies outside the pitch
// limits, it has no stave or the filter refuses notes. `track` may be empty.
void ProcessNote(NativeInput& in, NativeReadContext& context, Tick tick, const std::shared_ptr<Track>& track,
                 const std::shared_ptr<IStave>& currentStave, const RecordBody& body);

}  // namespace native
}  // namespace qv
