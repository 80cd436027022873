/*
 * Saves beams, ties, slurs and triplets as fixed-size records and builds the connectors again from
 * such records. A 16-bit link number identifies each connector: saving draws it from the context's
 * counter and enters it in the link table under the connector's id, while loading puts the new
 * connector, wrapped in a ConnectObject, into the context's list under the number read. Ties,
 * slurs and triplets share one save and one load routine, and beams have their own layout. The
 * writers count offsets from the type word and the readers from the field after it, so offset 4 in
 * a record is offset 2 in a body.
 */
#include "file/native/connector_records.h"

#include <algorithm>
#include <string>

#include "common/log.h"
#include "file/native/link_lists.h"
#include "file/native/object_record.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/track.h"

namespace qv {

ConnectObject::ConnectObject(std::int32_t linkNumber, std::shared_ptr<MusicObjectBase> connector)
    : m_linkNumber(linkNumber), m_connector(std::move(connector)) {}

ListType ConnectObject::GetListType() const { return ListType::None; }
int ConnectObject::GetClassId() const { return kClassId; }
ObjectType ConnectObject::GetObjectType() const { return ObjectType::ConnectObject; }
std::string ConnectObject::GetTypeName() const { return "ConnectObject"; }
std::string ConnectObject::GetDisplayName() const { return "Connect Object"; }
// The cast to 32 bits comes first so that a negative number is not sign-extended: -1 gives
// 4,294,967,295 rather than a value with all 64 bits set.
std::uint64_t ConnectObject::hashValue() const { return static_cast<std::uint32_t>(m_linkNumber); }
// Only hash values are compared, so two entries with one link number count as the same whatever
// connectors they hold.
bool ConnectObject::IsSameObject(const IPersistable& other) const { return other.hashValue() == hashValue(); }
std::uint64_t ConnectObject::GetId() const { return m_id; }
void ConnectObject::SetId(std::uint64_t id) { m_id = id; }
std::int64_t ConnectObject::GetLastOpCount() const { return m_lastOpCount; }
void ConnectObject::NotifyRemoved() const {}
PropertyMap ConnectObject::GetProperties() const { return {}; }
bool ConnectObject::IsLastOpCount(int operationNumber) const { return operationNumber == m_lastOpCount; }

namespace native {

namespace {

constexpr std::uint16_t kOrientationUp = 1;

enum class TieKind { Tie, Slur, Triplet };

// The gap values of a tie-like connector: first the defaults of its kind, then replaced by the
// record's own fields where the revision has them.
struct TieDefaults {
  int startGap;
  int endGap;
  int midOffset;
};

TieDefaults DefaultsOf(TieKind kind) {
  return kind == TieKind::Tie ? TieDefaults{2, 2, 4} : TieDefaults{15, 15, 20};
}

// An end that is null, or that is not an IPersistable, counts as not selected.
bool IsEndSelected(const NativeWriteContext& context, const std::shared_ptr<ITieable>& end) {
  const auto persistable = std::dynamic_pointer_cast<IPersistable>(end);
  return persistable && context.IsSelected(persistable);
}

// Steps shared by the four writers up to the fields of the kind: the filter,
// the link table, and the link number. Returns false when nothing is to be
// written.
bool StartConnectorRecord(NativeWriteContext& context, const MusicObjectBase& connector, std::uint16_t typeWord,
                          RecordBuilder& record) {
  const std::uint64_t id = connector.GetId();
  if (context.linkTable.contains(id)) {
    return false;
  }
  // NextLinkNumber returns 0 after 65,535, so a zero counter means that no number is left.
  if (context.linkCounter == 0) {
    // A number past 65,535 would wrap to 0 (no link) and then repeat the
    // numbers already given: the connector is left out instead.
    QV_LOG_ERROR("link numbers used up; connector id {} is not saved", id);
    context.linksUsedUp = true;
    return false;
  }
  record.PutU16(0, typeWord);
  // The table and the record must hold the same number, so the counter moves on only after both
  // have it.
  context.linkTable[id] = context.linkCounter;
  record.PutU16(2, context.linkCounter);
  context.linkCounter = NextLinkNumber(context.linkCounter);
  return true;
}

void SaveTieLike(NativeWriteContext& context, const std::shared_ptr<TieImpl>& connector, std::uint16_t typeWord,
                 const Triplet* triplet) {
  if (!connector || context.out == nullptr || !FilterAllowsNotes(context)) {
    return;
  }
  // A connector whose id is in the table already has its number, so a second call for it writes
  // nothing.
  if (context.linkTable.contains(connector->GetId())) {
    return;
  }
  // In selection mode the connector and both its ends must be selected. A tie from a selected note
  // to an unselected one is left out, and because this test precedes StartConnectorRecord it uses
  // up no link number.
  if (context.SelectionMode() &&
      !(context.IsSelected(connector) && IsEndSelected(context, connector->GetTieFrom()) &&
        IsEndSelected(context, connector->GetTieTo()))) {
    return;
  }
  RecordBuilder record(kFixedRecordSize);
  if (!StartConnectorRecord(context, *connector, typeWord, record)) {
    return;
  }
  const std::uint64_t id = connector->GetId();
  // The stored flag is the reverse of the orientation in memory: 0 stands for kOrientationUp and 1
  // for any other value. ProcessTieLike turns it back.
  record.PutU16(4, connector->GetOrientation() != kOrientationUp ? 1 : 0);
  record.PutU16(6, FitU16(connector->GetStartGap(), "startGap", id));
  record.PutU16(8, FitU16(connector->GetEndGap(), "endGap", id));
  record.PutU16(10, FitU16(connector->GetMidOffset(), "midOffset", id));
  record.PutI16(12, FitI16(connector->GetStartHorizOffset(), "startHorizOffset", id));
  record.PutI16(14, FitI16(connector->GetEndHorizOffset(), "endHorizOffset", id));
  if (triplet != nullptr) {
    record.PutU16(16, FitU16(triplet->GetNumberToShow(), "numberToShow", id));
    // The limit must agree with ProcessTieLike, which reads this field from revision 76 on and
    // takes older triplets as visible.
    if (context.revision > 75) {
      // The field says hidden rather than visible, so 1 means that the accidental is not shown.
      record.PutU16(18, triplet->GetAccidental().isVisible ? 0 : 1);
    }
  }
  // Appended only when the fields are filled in, so an early return above leaves no partial record
  // in the output.
  record.AppendTo(*context.out);
}

// An earlier entry with the same link number is reported (same track) or
// repaired (another track) and taken out of the list.
void RemoveEarlierEntry(NativeReadContext& context, std::int32_t linkNumber, const std::shared_ptr<Track>& track,
                        bool isBeam) {
  // Must run before the new connector is added, so that the number then stands for the new one
  // alone.
  const std::shared_ptr<ConnectObject> found = context.RemoveConnector(linkNumber);
  if (!found) {
    return;
  }
  const std::shared_ptr<MusicObjectBase>& old = found->GetConnector();
  const ITrack* oldTrack = old ? old->GetTrack().get() : nullptr;
  // Both sides are compared as ITrack pointers, since the old connector gives its track only by
  // that interface.
  if (oldTrack == static_cast<const ITrack*>(track.get())) {
    ReportLoadError(context, isBeam ? kTextDuplicateBeam : kTextDuplicateTie);
  } else if (!isBeam) {
    // Reached only while a tie, slur or triplet is being read; for a beam, an old entry of another
    // track just leaves the list.
    FixTie(*found);
  }
}

// Lends the connector's track the right to change while the read values are
// set (a track read as not editable would refuse them).
class EditableTrack {
 public:
  explicit EditableTrack(std::shared_ptr<Track> track) : m_track(std::move(track)) {
    if (m_track) {
      // The earlier state is kept because the track may have been editable already; the destructor
      // puts back whichever it was.
      m_wasEditable = m_track->IsEditable();
      m_track->SetEditable(true);
    }
  }
  ~EditableTrack() {
    if (m_track) {
      m_track->SetEditable(m_wasEditable);
    }
  }
  // A copy would restore the track's state a second time, possibly while the other object still
  // needs it editable.
  EditableTrack(const EditableTrack&) = delete;
  EditableTrack& operator=(const EditableTrack&) = delete;

 private:
  std::shared_ptr<Track> m_track;
  bool m_wasEditable = true;
};

void ProcessTieLike(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                    const RecordBody& body, TieKind kind) {
  if (!FilterAllowsNotes(context)) {
    return;
  }
  const std::int32_t revision = in.Revision();
  const std::int32_t linkNumber = body.U16(0);
  const int orientation = body.U16(2) == 0 ? 1 : 0;
  TieDefaults gaps = DefaultsOf(kind);
  // Fields came in by revision, and each step keeps its defaults for older files. A slur from
  // revision 58 gets the gaps 15, 15 and 20; one from revision 60 has its own gaps but zero
  // horizontal offsets.
  if (revision >= 59) {
    gaps = {body.U16(4), body.U16(6), body.U16(8)};
  }
  int startHorizOffset = 0;
  int endHorizOffset = 0;
  int numberToShow = 3;
  if (revision >= 61) {
    startHorizOffset = body.I16(10);
    endHorizOffset = body.I16(12);
    // Read for each of the three kinds, but only the triplet case below uses it; before revision
    // 61 the number stays 3.
    numberToShow = body.U16(14);
  }
  const bool visible = revision < 76 || body.U16(16) == 0;

  RemoveEarlierEntry(context, linkNumber, track, false);

  // Has to live until the setters below have run; its destructor gives the track its old state
  // back when the function returns.
  EditableTrack editable(track);
  std::shared_ptr<TieImpl> connector;
  switch (kind) {
    case TieKind::Tie:
      connector = Tie::Create(context.context, context.song, context.notifier, context.undoManager, track, nullptr,
                              nullptr, nullptr, orientation, gaps.startGap, gaps.endGap, gaps.midOffset);
      break;
    case TieKind::Slur:
      connector = Slur::Create(context.context, context.song, context.notifier, context.undoManager, track, nullptr,
                               nullptr, nullptr, orientation, gaps.startGap, gaps.endGap, gaps.midOffset);
      break;
    case TieKind::Triplet: {
      ObjectAttributes attributes;
      attributes.isVisible = visible;
      auto triplet = Triplet::Create(context.context, context.song, context.notifier, context.undoManager, track,
                                     nullptr, nullptr, nullptr, attributes, orientation, gaps.startGap, gaps.endGap,
                                     gaps.midOffset, 3);
      // The triplet is created with 3 and takes the number read here, while the track is still
      // editable.
      triplet->SetNumberToShow(numberToShow);
      connector = triplet;
      break;
    }
  }
  connector->SetStartHorizOffset(startHorizOffset);
  connector->SetEndHorizOffset(endHorizOffset);
  context.AddConnector(linkNumber, std::make_shared<ConnectObject>(linkNumber, connector));
}

}  // namespace

std::uint16_t NextLinkNumber(std::uint16_t current) {
  // The value 255 is never given by this step: 253 leads to 254, and 254 leads to 256.
  if (current == 254) {
    return 256;
  }
  return static_cast<std::uint16_t>(current + 1);  // 65,535 wraps to 0: used up
}

void SaveBeam(NativeWriteContext& context, const std::shared_ptr<Beam>& beam) {
  if (!beam || context.out == nullptr || !FilterAllowsNotes(context)) {
    return;
  }
  if (context.linkTable.contains(beam->GetId())) {
    return;
  }
  // The beam itself and, by its own check, its notes must be selected; a partly selected beam is
  // not saved.
  if (context.SelectionMode() && !(context.IsSelected(beam) && beam->CheckIfAllNotesSelected())) {
    return;
  }
  RecordBuilder record(kFixedRecordSize);
  if (!StartConnectorRecord(context, *beam, static_cast<std::uint16_t>(ObjectType::Beam), record)) {
    return;
  }
  const std::uint64_t id = beam->GetId();
  record.PutU16(4, FitU16(beam->GetLeftPitch(), "leftPitch", id));
  record.PutU16(6, FitU16(beam->GetRightPitch(), "rightPitch", id));
  // In a beam record the orientation follows the two pitches, whereas in a tie-like record it
  // comes before the gaps. ProcessBeam relies on this order.
  record.PutU16(8, beam->GetOrientation() != kOrientationUp ? 1 : 0);
  record.AppendTo(*context.out);
  QV_LOG_INFO("saving beam");
}

void SaveTie(NativeWriteContext& context, const std::shared_ptr<Tie>& tie) {
  SaveTieLike(context, tie, static_cast<std::uint16_t>(ObjectType::Tie), nullptr);
}

void SaveSlur(NativeWriteContext& context, const std::shared_ptr<Slur>& slur) {
  SaveTieLike(context, slur, static_cast<std::uint16_t>(ObjectType::Slur), nullptr);
}

void SaveTriplet(NativeWriteContext& context, const std::shared_ptr<Triplet>& triplet) {
  // The triplet is passed twice: as the shared base for the common fields, and as a plain pointer
  // that makes SaveTieLike add the number and visibility fields.
  SaveTieLike(context, triplet, static_cast<std::uint16_t>(ObjectType::Triplet), triplet.get());
}

void ProcessBeam(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                 const RecordBody& body) {
  if (!FilterAllowsNotes(context)) {
    return;
  }
  const std::int32_t revision = in.Revision();
  const std::int32_t linkNumber = body.U16(0);
  NotePitch leftPitch = body.U16(2);
  NotePitch rightPitch = body.U16(4);
  // Files older than kUnbiasedPitchRevision hold both pitches raised by kOldPitchBias, so the same
  // amount is taken off each end and the beam keeps its slope.
  if (revision < kUnbiasedPitchRevision) {
    leftPitch -= kOldPitchBias;
    rightPitch -= kOldPitchBias;
  }
  const int orientation = body.U16(6) == 0 ? 1 : 0;

  RemoveEarlierEntry(context, linkNumber, track, true);
  // No EditableTrack is needed as in ProcessTieLike, because the values read all go into Create
  // and no setter is called afterwards.
  auto beam = Beam::Create(context.context, context.song, context.notifier, context.undoManager, track, nullptr,
                           leftPitch, rightPitch, orientation);
  context.AddConnector(linkNumber, std::make_shared<ConnectObject>(linkNumber, beam));
}

void ProcessTie(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                const RecordBody& body) {
  ProcessTieLike(in, context, track, body, TieKind::Tie);
}

void ProcessSlur(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                 const RecordBody& body) {
  ProcessTieLike(in, context, track, body, TieKind::Slur);
}

void ProcessTriplet(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                    const RecordBody& body) {
  // The kind selects the default gaps and the class to create; the record's fields are read in the
  // same way for all three kinds.
  ProcessTieLike(in, context, track, body, TieKind::Triplet);
}

}  // namespace native
}  // namespace qv
