/*
 * Converts between the connectors an object hangs on and the numbers that stand for them in its
 * record. On saving, SaveLinks looks each connector up in the write context's link table. On
 * loading, ProcessLinks finds the connector in the read context's list, claims the end in
 * question, puts the connector into the song on its first claim and stores it in a Links value.
 * The caller builds the object from those Links and then calls ConnectLinks, which gives the
 * connectors their pointers back to the object. RepairConnectorsAfterLoad has to wait until every
 * object is joined, since until then a half-connected tie is normal.
 */
#include "file/native/link_lists.h"

#include <algorithm>
#include <array>
#include <utility>

#include "common/log.h"
#include "file/native/connector_records.h"
#include "file/native/object_record.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/tidyup.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/itieable.h"
#include "qvcleancore/objects/links.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv::native {

namespace {

// Zero counts as no link as well as 255; SaveLinks keeps to the same rule and writes 255 for a
// connector whose table number is 0.
bool IsLinkNumber(std::uint16_t word) { return word != kNoLink && word != 0; }

std::shared_ptr<ConnectObject> FindEntry(const NativeReadContext& context, std::int32_t linkNumber) {
  return context.FindConnector(linkNumber);
}

// Sets the connector's last-copy number to the operation number minus 1, so
// that the first change after loading takes its undo copy. A restore from no
// copy does exactly that and nothing else.
void MarkLoadedConnector(MusicObjectBase& connector) { connector.RestoreUndoData(nullptr); }

void EnableUndo(const NativeReadContext& context, bool enable) {
  if (context.undoManager != nullptr) {
    context.undoManager->EnableUndo(enable);
  }
}

// A tie, slur or triplet is named by two objects, one for each end, so this normally runs twice
// for a connector. Claiming an end makes a second object that names the same end get nothing, so
// the first one read keeps it. The returned connector does not yet point to the object;
// ConnectLinks does that once the object exists.
std::shared_ptr<MusicObjectBase> ResolveLink(NativeReadContext& context, std::int32_t linkNumber, int side,
                                             const char* countName, const std::shared_ptr<Track>& track,
                                             int classId) {
  const std::shared_ptr<ConnectObject> entry = FindEntry(context, linkNumber);
  if (!entry) {
    ReportLoadError(context, kTextTieLeftNotStored);
    return nullptr;
  }
  const std::shared_ptr<MusicObjectBase>& connector = entry->GetConnector();
  // The number may belong to a connector of another kind in a damaged file. Leaving before any
  // claim keeps that connector available for the links that rightly name it.
  if (!connector || connector->GetClassId() != classId) {
    return nullptr;
  }
  if (side == 0 ? entry->IsEndClaimed() : entry->IsStartClaimed()) {
    return nullptr;
  }
  connector->SetTrack(track);
  MarkLoadedConnector(*connector);
  // Undo is on just while the song takes the connector, and off afterwards whatever it was before.
  // Callers are therefore expected to have it off already and to turn it on again themselves, as
  // UndoOff does around an ornament.
  EnableUndo(context, true);
  // This test has to come before the claim below: with both ends free this is the first mention,
  // so the connector is added and counted; at the second mention one flag is set and neither
  // happens again.
  if (!entry->IsStartClaimed() && !entry->IsEndClaimed()) {
    if (context.song) {
      context.song->AddToList(connector);
    }
    context.Count(countName);
  }
  EnableUndo(context, false);
  if (side == 0) {
    entry->ClaimEnd();
  } else {
    entry->ClaimStart();
  }
  return connector;
}

// A beam has any number of notes, not two ends, so the start claim serves here as the mark that
// the beam is already in the song, and the end claim is left unused.
void ResolveBeamLink(NativeReadContext& context, std::uint16_t word, Links& links,
                     const std::shared_ptr<Track>& track) {
  const std::shared_ptr<ConnectObject> entry = FindEntry(context, word);
  if (!entry) {
    QV_LOG_ERROR("missing beam id {} while loading file", word);
    return;
  }
  const auto beam = std::dynamic_pointer_cast<Beam>(entry->GetConnector());
  if (!beam) {
    return;
  }
  // Set before the checks below, so that later notes of the beam get the link too although they
  // leave early.
  links.SetBeam(beam);
  // Once ConnectLinks has added the first note the beam is no longer empty. For the notes after it
  // only the filing is skipped; their link stays set.
  if (!beam->IsEmpty()) {
    QV_LOG_INFO("dropping non-empty beam while loading file");
    return;
  }
  // An empty beam may still be claimed: the note that claimed it can have
  // been refused (pitch out of range, no stave). Filing it again would put
  // it twice into the song.
  if (entry->IsStartClaimed()) {
    return;
  }
  beam->SetTrack(track);
  MarkLoadedConnector(*beam);
  EnableUndo(context, true);
  if (context.song) {
    context.song->AddToList(beam);
  }
  EnableUndo(context, false);
  context.Count("Beam");
  entry->ClaimStart();
}

// Compares identity, not content: the connector is converted to the link's base type first, so
// that both addresses refer to the same subobject.
bool SameLink(const Links::Link& link, const TieImpl* connector) {
  return link.get() == static_cast<const MusicObjectBase*>(connector);
}

// Both links are read before either is written; otherwise the second assignment would copy back
// the value just set.
void ExchangeTieLinks(ITieable& object) {
  const Links::Link left = object.GetTieLeft();
  const Links::Link right = object.GetTieRight();
  object.SetTieLeft(right);
  object.SetTieRight(left);
}

}  // namespace

// The order is the file's order. ProcessLinks picks words by the same indices, 0 and 1 for ties up
// to 6 for the beam, so the two must change together.
std::array<Links::Link, 7> RecordLinks(const IMusicObjectBase& object) {
  return {object.GetTieLeft(),     object.GetTieRight(),     object.GetSlurLeft(), object.GetSlurRight(),
          object.GetTripletLeft(), object.GetTripletRight(), object.GetBeam()};
}

// Writes 14 bytes. An ornament passes position 14, so its tie left goes to 14, its beam to 26, and
// 28 is returned. The link table is only consulted, so connectors need their numbers before the
// objects are saved.
std::size_t SaveLinks(const NativeWriteContext& context, RecordBuilder& record, std::size_t position,
                      const IMusicObjectBase& object) {
  for (const Links::Link& link : RecordLinks(object)) {
    std::uint16_t number = kNoLink;
    if (link) {
      const auto found = context.linkTable.find(link->GetId());
      if (found != context.linkTable.end() && found->second != 0) {
        number = found->second;
      }
    }
    record.PutU16(position, number);
    position += 2;
  }
  return position;
}

std::size_t ProcessLinks(const NativeInput& in, NativeReadContext& context, const RecordBody& body,
                         std::size_t position, Links& links, const std::shared_ptr<Track>& track) {
  // Words in the order tie left, tie right, slur left, slur right, triplet
  // left, triplet right, beam.
  std::array<std::uint16_t, 7> words{};
  // Links that the older layout lacks stay at "no link" and are passed over below.
  words.fill(kNoLink);
  std::size_t beamPosition = 0;
  if (in.Revision() >= 45) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      words[i] = body.U16(position + 2 * i);
    }
    // Six words of two bytes come before the beam word; in the three-word layout two come before
    // it, hence 4.
    beamPosition = position + 12;
  } else {
    words[0] = body.U16(position);
    words[1] = body.U16(position + 2);
    words[6] = body.U16(position + 4);
    beamPosition = position + 4;
  }

  // One row for each two-ended kind, with the Links setters as member pointers, so that a single
  // loop serves all three.
  struct Kind {
    const char* countName;
    int classId;
    void (Links::*setLeft)(Links::Link);
    void (Links::*setRight)(Links::Link);
  };
  static const std::array<Kind, 3> kKinds = {{
      {"Ties", Tie::kClassId, &Links::SetTieLeft, &Links::SetTieRight},
      {"Slurs", Slur::kClassId, &Links::SetSlurLeft, &Links::SetSlurRight},
      {"Triplets", Triplet::kClassId, &Links::SetTripletLeft, &Links::SetTripletRight},
  }};
  // Kind k owns words 2k and 2k + 1: slurs, at k = 1, take words 2 and 3.
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    const Kind& kind = kKinds[k];
    const std::uint16_t leftWord = words[2 * k];
    const std::uint16_t rightWord = words[2 * k + 1];
    Links::Link left;
    if (IsLinkNumber(leftWord)) {
      context.Count(kind.countName, 0);
      left = ResolveLink(context, leftWord, 0, kind.countName, track, kind.classId);
      (links.*kind.setLeft)(left);
    }
    if (IsLinkNumber(rightWord)) {
      context.Count(kind.countName, 0);
      // The comparison counts only if the left link was resolved; when it was refused, the same
      // number may still be tried as a right link.
      if (left && rightWord == leftWord) {
        // One connector cannot both end and start at the same object: the
        // chain through it would never end.
        continue;
      }
      (links.*kind.setRight)(ResolveLink(context, rightWord, 1, kind.countName, track, kind.classId));
    }
  }
  if (IsLinkNumber(words[6])) {
    ResolveBeamLink(context, words[6], links, track);
  }
  return beamPosition;
}

// The three resolvers differ only in the class they accept. A slur's number passed here gives an
// empty result and leaves the slur unclaimed.
std::shared_ptr<MusicObjectBase> ResolveTieLink(NativeReadContext& context, std::int32_t linkNumber, int side,
                                                const char* countName, const std::shared_ptr<Track>& track) {
  return ResolveLink(context, linkNumber, side, countName, track, Tie::kClassId);
}

std::shared_ptr<MusicObjectBase> ResolveSlurLink(NativeReadContext& context, std::int32_t linkNumber, int side,
                                                 const char* countName, const std::shared_ptr<Track>& track) {
  return ResolveLink(context, linkNumber, side, countName, track, Slur::kClassId);
}

std::shared_ptr<MusicObjectBase> ResolveTripletLink(NativeReadContext& context, std::int32_t linkNumber, int side,
                                                    const char* countName, const std::shared_ptr<Track>& track) {
  return ResolveLink(context, linkNumber, side, countName, track, Triplet::kClassId);
}

// Call it after the object has been built from the same links, because turning a tie round reads
// and swaps the links the object itself holds. Each connector gets one end here; its other end
// comes from the object at the far side, in whichever order the two are read.
void ConnectLinks(const Links& links, const std::shared_ptr<ITieable>& object) {
  if (!object) {
    return;
  }
  if (const auto tie = std::dynamic_pointer_cast<TieImpl>(links.tieLeft())) {
    tie->SetTieTo(object);
    const std::shared_ptr<ITieable> start = tie->GetTieFrom();
    // Possible only once the other object is joined. If the recorded start lies at tick 960 and
    // this object, named as the end, at 480, this object becomes the start and the other the end.
    // Equal ticks are left alone.
    if (start && start != object && object->GetTick() < start->GetTick()) {
      // Stored backwards: the object is the real start.
      tie->SetTieFrom(object);
      tie->SetTieTo(start);
      // The tie must now hang on the right of its start and on the left of its end. An object that
      // does not hold it on the wrong side keeps its links.
      if (SameLink(object->GetTieLeft(), tie.get())) {
        ExchangeTieLinks(*object);
      }
      if (SameLink(start->GetTieRight(), tie.get())) {
        ExchangeTieLinks(*start);
      }
    }
  }
  // The mirror case: this object is named as the start, but the end already joined lies earlier.
  if (const auto tie = std::dynamic_pointer_cast<TieImpl>(links.tieRight())) {
    tie->SetTieFrom(object);
    const std::shared_ptr<ITieable> end = tie->GetTieTo();
    if (end && end != object && end->GetTick() < object->GetTick()) {
      tie->SetTieFrom(end);
      tie->SetTieTo(object);
      if (SameLink(object->GetTieRight(), tie.get())) {
        ExchangeTieLinks(*object);
      }
      if (SameLink(end->GetTieLeft(), tie.get())) {
        ExchangeTieLinks(*end);
      }
    }
  }
  // Slurs and triplets share the TieImpl type with ties but are joined as stored, without
  // comparing ticks.
  if (const auto slur = std::dynamic_pointer_cast<TieImpl>(links.slurLeft())) {
    slur->SetTieTo(object);
  }
  if (const auto slur = std::dynamic_pointer_cast<TieImpl>(links.slurRight())) {
    slur->SetTieFrom(object);
  }
  if (const auto triplet = std::dynamic_pointer_cast<TieImpl>(links.tripletLeft())) {
    triplet->SetTieTo(object);
  }
  if (const auto triplet = std::dynamic_pointer_cast<TieImpl>(links.tripletRight())) {
    triplet->SetTieFrom(object);
  }
  if (const auto beam = std::dynamic_pointer_cast<Beam>(links.beam())) {
    beam->AddNote(object);
  }
}

// Only decides and logs; removing the entry is left to the caller. Beams never qualify, as they
// have no two ends to miss.
bool FixTie(const ConnectObject& entry) {
  const std::shared_ptr<MusicObjectBase>& connector = entry.GetConnector();
  if (!connector) {
    return false;
  }
  const int classId = connector->GetClassId();
  if (classId != Slur::kClassId && classId != Tie::kClassId && classId != Triplet::kClassId) {
    return false;
  }
  const auto* tie = dynamic_cast<const TieImpl*>(connector.get());
  if (tie == nullptr || (tie->GetTieFrom() && tie->GetTieTo())) {
    return false;
  }
  QV_LOG_ERROR("attempting to repair tie id {} that is not connected properly while loading file",
               connector->GetId());
  return true;
}

int RepairConnectorsAfterLoad(NativeReadContext& context) {
  auto& list = context.connectors;
  // Empty entries stay in the list. This step shortens the connector list alone and does not touch
  // the song's lists.
  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& entry) { return entry && FixTie(*entry); }),
             list.end());
  // Without a song there are no beams to tidy, but the connector list has been cleaned by then.
  if (!context.song) {
    return 0;
  }
  ObjectList& extras = context.song->GetExtrasList();
  const int removed = TidyUp::AlignBeamsAndRemoveEmpty(extras);
  if (removed >= 1) {
    QV_LOG_WARN("{} unused beams found in list", removed);
  } else {
    QV_LOG_INFO("no unused beams found in list");
  }
  return removed;
}

}  // namespace qv::native
