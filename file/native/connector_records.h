#pragma once

// The connector records of the native document (beams, ties, slurs and
// triplets) on both sides, the writer's link numbering and the reader's
// ConnectObject, which pairs a record's link number with the connector made
// from it until the notes that link it have been read.
//
// Every record is 60 bytes (offsets from the type word): 2 link number.
// Beam: 4 leftPitch, 6 rightPitch, 8 orientation flag (0 Up). Tie and slur:
// 4 orientation flag, 6 startGap, 8 endGap, 10 midOffset, 12
// startHorizOffset, 14 endHorizOffset. Triplet: as a tie, then 16
// numberToShow and 18 hidden flag (written above revision 75).

#include <cstdint>
#include <memory>
#include <string>

#include "file/native/native_stream.h"
#include "qvcleancore/objects/ipersistable.h"

namespace qv {

class Beam;
class MusicObjectBase;
class Slur;
class Tie;
class Track;
class Triplet;

// A connector read back from its record and the link number it was stored
// under. Never filed in a song; it keeps its connector alive only while it is
// in the reader's connector list.
class ConnectObject final : public IPersistable {
 public:
  static constexpr int kClassId = 264;

  ConnectObject(std::int32_t linkNumber, std::shared_ptr<MusicObjectBase> connector);

  ListType GetListType() const override;        // None
  int GetClassId() const override;              // 264
  ObjectType GetObjectType() const override;    // ConnectObject (73)
  std::string GetTypeName() const override;     // "ConnectObject"
  std::string GetDisplayName() const override;  // "Connect Object"
  std::uint64_t hashValue() const override;     // the link number
  // True when both have the same link number.
  bool IsSameObject(const IPersistable& other) const override;
  std::uint64_t GetId() const override;
  void SetId(std::uint64_t id) override;
  std::int64_t GetLastOpCount() const override;
  void NotifyRemoved() const override;  // nothing
  PropertyMap GetProperties() const override;  // empty
  bool IsLastOpCount(int operationNumber) const override;

  std::int32_t GetLinkNumber() const { return m_linkNumber; }
  const std::shared_ptr<MusicObjectBase>& GetConnector() const { return m_connector; }
  // Set when an object links the connector as its right link (the
  // connector starts there) or as its left link (it ends there).
  bool IsStartClaimed() const { return m_startClaimed; }
  bool IsEndClaimed() const { return m_endClaimed; }
  void ClaimStart() { m_startClaimed = true; }
  void ClaimEnd() { m_endClaimed = true; }

 private:
  std::uint64_t m_id = 0;
  std::int64_t m_lastOpCount = 0;
  std::int32_t m_linkNumber = 0;
  std::shared_ptr<MusicObjectBase> m_connector;
  bool m_startClaimed = false;
  bool m_endClaimed = false;
};

namespace native {

// Link number 255 (and 0) means "no link" in a link part.
inline constexpr std::uint16_t kNoLink = 255;
// Link numbers run from 1 to 65,535 without 255.
inline constexpr int kMaxLinkNumbers = 65534;

// The counter's next value: one more, two more after 254 (255 is never a
// link number); 0 after 65,535, which means the numbers are used up.
std::uint16_t NextLinkNumber(std::uint16_t current);

// Each writes nothing or one 60-byte record: nothing when the filter lacks a
// track choice (bit 2 or 0), a stave choice (bit 3 or 1) or notes (bit 25),
// when the connector is already in the link table, when selection mode
// leaves it out (a beam needs itself and all its notes selected; a tie,
// slur or triplet itself and both ends), or when the link numbers are used
// up (logged as an error). A written connector enters the link table with
// the counter's value.
void SaveBeam(NativeWriteContext& context, const std::shared_ptr<Beam>& beam);
void SaveTie(NativeWriteContext& context, const std::shared_ptr<Tie>& tie);
void SaveSlur(NativeWriteContext& context, const std::shared_ptr<Slur>& slur);
void SaveTriplet(NativeWriteContext& context, const std::shared_ptr<Triplet>& triplet);

// Each reads one connector record body (after the type word) and appends a
// ConnectObject with the new connector (made on `track`, no stave, no ends)
// to the context's connector list; the connector joins the song only when a
// note claims it. An earlier entry with the same link number is removed
// first; when its connector is on the same track (both may be none) it is
// reported as "Load File" / "Duplicate Beam." (beams) or "Duplicate Tie.".
// Nothing is read when the filter refuses notes.
void ProcessBeam(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                 const RecordBody& body);
void ProcessTie(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                const RecordBody& body);
void ProcessSlur(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                 const RecordBody& body);
void ProcessTriplet(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                    const RecordBody& body);

}  // namespace native
}  // namespace qv
