#pragma once

// The records of the native document for the objects that cover a span of
// ticks (the region kinds, the repeat brackets and the multi-bar rest) and
// for the bar-line marks (end of song, repeat start, repeat end, double bar)
// when one reaches the object dispatcher, on both sides.
//
// Every record is 60 bytes (offsets from the type word). Region record:
// 0 type word (the ObjectType, low 8 bits), 2 tick (i32), 6 pitch, 8 stave
// number, 10 end tick (i32), 14 number to show (repeat brackets: unsigned;
// multi-bar rest: signed; zero for the other kinds). Jump record: 0 type
// word, 2 tick (i32), 6 pitch, 8 zero, 10 second tick (zero), 14, 16, 18 and
// 20 the end-of-song options treat as end, treat as part, ignore and
// justify (1 = yes). Below revision 30 every tick field is 2 bytes wide and
// the fields after it follow directly.
//
// Filter flag 15 carries all of these records: a filter without it writes
// and reads none of them, silently.

#include <cstdint>
#include <memory>

#include "file/native/native_stream.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/objects/regions.h"
#include "qvcleancore/objects/repeatcontinue.h"
#include "qvcleancore/objects/repeatregion.h"

namespace qv {

class Track;

namespace native {

// Each writes nothing or one region record. Nothing when the filter lacks
// flag 15, when the object has no stave (logged at info level: "cannot save
// region object with no stave", "cannot save repeat region with no stave",
// "cannot save repeat continue with no stave", "cannot save multibar rest
// with no stave"), or in selection mode when the selection does not hold
// it. Ticks before the writer's tick offset are stored as 0. A pitch, stave
// number or number to show that its word cannot hold is held at the word's
// range with a warning (FitU16/FitI16); the multi-bar rest's number is
// written for a signed word, the brackets' for an unsigned one.
void SaveRegionObject(NativeWriteContext& context, const std::shared_ptr<RegionImpl>& region);
void SaveRepeatRegion(NativeWriteContext& context, const std::shared_ptr<RepeatRegion>& region);
void SaveRepeatContinue(NativeWriteContext& context, const std::shared_ptr<RepeatContinue>& region);
void StoreMultiBarRest(NativeWriteContext& context, const std::shared_ptr<MultiBarRestRegion>& rest);

// Writes nothing or one jump record: nothing when the filter lacks flag 15
// or in selection mode when the selection does not hold the mark. A mark
// needs no stave. An end-of-song mark's four options are written too, so it
// reads back as it was.
void SaveJump(NativeWriteContext& context, const std::shared_ptr<JumpImpl>& mark);

// Each reads one record body (after the type word) of the given type and
// adds what it makes to the song, counting "Ornament". A filter without
// flag 15 skips the record. With filter flag 1 the object goes on the
// context's current stave, otherwise on the stave that the record names; a
// record whose stave is not in the stave table (or, with flag 1, when there
// is no current stave) is dropped with the error "region record refers to
// stave {} which the document does not have". Pitches of revisions up to 60
// are stored + 65.
//
// ProcessRegionObject (types 40 to 45, 48 and 72): below revision 71 the
// pitch is also corrected by the clef on the stave at the region's start
// (pitch + 6 - 2 * round(midCOffset / 2); without a clef the lookup's error
// is logged and the treble clef's offset is used). Type 40 logs
// "unexpected object type Region found while loading file" and makes
// nothing; other types make nothing.
void ProcessRegionObject(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                         const RecordBody& body, ObjectType type);
// ProcessRepeat (types 46 and 47): no clef correction at any revision;
// other types make nothing.
void ProcessRepeat(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                   const RecordBody& body, ObjectType type);

// The marks are made from the tick alone; the second tick is read and
// discarded. End of song (type 31): treat as end from revision 61 (true
// below), treat as part, ignore and justify from revision 73 (false, false,
// true below). ProcessJumpObject (types 32 to 34): repeat start, repeat
// end, double bar; type 30 logs "unexpected object type Jump found while
// loading file" and makes nothing; other types make nothing.
void ProcessEndOfSong(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                      const RecordBody& body);
void ProcessJumpObject(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                       const RecordBody& body, ObjectType type);

}  // namespace native
}  // namespace qv
