#pragma once

// The link part of note and ornament records (the numbers of the connectors
// an object hangs on), its resolution back into connectors while a document
// is read, the joining of each new object to its connectors, and the repairs
// after the last track.
//
// From revision 45 the link part is seven words: tie left, tie right, slur
// left, slur right, triplet left, triplet right, beam; up to revision 44
// three: tie left, tie right, beam. 255 means no link.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "file/native/native_stream.h"

namespace qv {

class ConnectObject;
class IMusicObjectBase;
class ITieable;
class Links;
class MusicObjectBase;
class Track;

namespace native {

// The seven links a record holds, in the order it holds them: tie left and
// right, slur left and right, triplet left and right, beam.
std::array<std::shared_ptr<MusicObjectBase>, 7> RecordLinks(const IMusicObjectBase& object);

// Writes the seven link words of `object` into `record` at `position` and
// returns the position after them. A link whose connector is not in the link
// table (not written, or left out) is written as 255.
std::size_t SaveLinks(const NativeWriteContext& context, RecordBuilder& record, std::size_t position,
                      const IMusicObjectBase& object);

// Reads the link part at `position` of `body` into `links`, resolving each
// number through the connector list (which may add connectors to the song
// and counts "Ties", "Slurs", "Triplets" and "Beam"); returns the position
// of the beam word, the last word read. A number that names no connector
// leaves the link empty: beams log "missing beam id {} while loading file",
// ties, slurs and triplets report "Load File" / "Note Tie Left Not Stored.".
// A right link naming the connector that the object's left link of the same
// kind already holds is dropped, so no connector starts and ends at one
// object.
std::size_t ProcessLinks(const NativeInput& in, NativeReadContext& context, const RecordBody& body,
                         std::size_t position, Links& links, const std::shared_ptr<Track>& track);

// The resolvers of one tie, slur or triplet link. `side` 0 claims the
// connector's end (a left link), 1 its start (a right link). Empty when the
// number is not in the list (reported), when the entry is of another kind
// or that end is already claimed (silent). The first claim of either end
// adds the connector to the song and raises the count of `countName`.
std::shared_ptr<MusicObjectBase> ResolveTieLink(NativeReadContext& context, std::int32_t linkNumber, int side,
                                                const char* countName, const std::shared_ptr<Track>& track);
std::shared_ptr<MusicObjectBase> ResolveSlurLink(NativeReadContext& context, std::int32_t linkNumber, int side,
                                                 const char* countName, const std::shared_ptr<Track>& track);
std::shared_ptr<MusicObjectBase> ResolveTripletLink(NativeReadContext& context, std::int32_t linkNumber, int side,
                                                    const char* countName, const std::shared_ptr<Track>& track);

// Joins a newly made object to the connectors of its links: it becomes the
// end of its left connectors and the start of its right ones (a tie stored
// backwards is turned round, with the links of both its objects), and
// joins its beam.
void ConnectLinks(const Links& links, const std::shared_ptr<ITieable>& object);

// True (with the error "attempting to repair tie id {} that is not
// connected properly while loading file") when the entry's connector is a
// tie, slur or triplet that lacks its start or its end.
bool FixTie(const ConnectObject& entry);

// The steps after the last track: FixTie on every entry, those entries
// leave the list, then the beams of the extras list are aligned with their
// first notes and beams with fewer than two notes are removed, with the
// warning "{} unused beams found in list" or the info "no unused beams found
// in list". Returns the number of beams removed.
int RepairConnectorsAfterLoad(NativeReadContext& context);

}  // namespace native
}  // namespace qv
