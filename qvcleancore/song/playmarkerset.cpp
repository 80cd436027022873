/*
 * Keeps the song's four play and record markers together with one placed flag for each. The
 * constructor makes all four at once, and afterwards placing or removing one only changes its flag
 * and tick, not the object. The setters go through Place, which publishes the change, while
 * MarkAdded and MarkRemoved touch the flag alone. Queries that take a marker find its flag by
 * character code through FlagOf.
 */
#include "qvcleancore/song/playmarkerset.h"

#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/object_id.h"

namespace qv {

PlayMarkerSet::PlayMarkerSet(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                             IUndoManager* undoManager)
    : m_context(context), m_notifier(notifier) {
  const auto make = [&](int charCode) {
    return PlayMarker::Create(context, song, notifier, undoManager, -1, charCode, ObjectType::PlayMarker);
  };
  m_playFrom = make(PlayMarker::kPlayFrom);
  m_playTo = make(PlayMarker::kPlayTo);
  m_recordFrom = make(PlayMarker::kRecordFrom);
  m_recordTo = make(PlayMarker::kRecordTo);
  // The braced list copies the shared pointers, but the copies point at the same markers, so the
  // ids reach the members.
  for (const auto& marker : {m_playFrom, m_playTo, m_recordFrom, m_recordTo}) {
    marker->SetId(GenerateObjectId());
  }
}

Tick PlayMarkerSet::TickIfSet(const std::shared_ptr<PlayMarker>& marker, bool set) const {
  return marker && set ? marker->GetTick() : -1;
}

Tick PlayMarkerSet::GetPlayFrom() const { return TickIfSet(m_playFrom, m_playFromSet); }
Tick PlayMarkerSet::GetPlayTo() const { return TickIfSet(m_playTo, m_playToSet); }
Tick PlayMarkerSet::GetRecordFrom() const { return TickIfSet(m_recordFrom, m_recordFromSet); }
Tick PlayMarkerSet::GetRecordTo() const { return TickIfSet(m_recordTo, m_recordToSet); }

void PlayMarkerSet::Place(const std::shared_ptr<PlayMarker>& marker, bool& set, Tick tick) {
  // Both conditions matter: a marker taken out at tick 480 keeps that tick, and placing it at 480
  // again must still raise the flag and publish.
  if (set && marker->GetTick() == tick) {
    return;
  }
  // The flag goes up before the tick is set, so whoever asks the set during the tick's own change
  // notice already finds the marker placed.
  set = true;
  marker->SetTick(tick);
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, marker.get());
  }
}

void PlayMarkerSet::SetPlayFrom(Tick tick) { Place(m_playFrom, m_playFromSet, tick); }
void PlayMarkerSet::SetPlayTo(Tick tick) { Place(m_playTo, m_playToSet, tick); }
void PlayMarkerSet::SetRecordFrom(Tick tick) { Place(m_recordFrom, m_recordFromSet, tick); }
void PlayMarkerSet::SetRecordTo(Tick tick) { Place(m_recordTo, m_recordToSet, tick); }

bool* PlayMarkerSet::FlagOf(int charCode) {
  // The const overload holds the only switch; casting the const away is sound because this object
  // is not const here.
  return const_cast<bool*>(static_cast<const PlayMarkerSet*>(this)->FlagOf(charCode));
}

const bool* PlayMarkerSet::FlagOf(int charCode) const {
  switch (charCode) {
    case PlayMarker::kPlayFrom:
      return &m_playFromSet;
    case PlayMarker::kPlayTo:
      return &m_playToSet;
    case PlayMarker::kRecordFrom:
      return &m_recordFromSet;
    case PlayMarker::kRecordTo:
      return &m_recordToSet;
    default:
      return nullptr;
  }
}

bool PlayMarkerSet::IsSet(const PlayMarker& marker) const {
  const bool* flag = FlagOf(marker.GetCharCode());
  return flag != nullptr && *flag;
}

// The tick needs its own test, since SetPlayFrom(-1) raises the flag but leaves nothing to show.
bool PlayMarkerSet::IsShown(const PlayMarker& marker) const { return IsSet(marker) && marker.GetTick() != -1; }

std::shared_ptr<PlayMarker> PlayMarkerSet::FindById(std::uint64_t id) const {
  // Markers that are not placed are searched too, unlike in GetMarkers.
  for (const auto& marker : {m_playFrom, m_playTo, m_recordFrom, m_recordTo}) {
    if (marker && marker->GetId() == id) {
      return marker;
    }
  }
  return nullptr;
}

std::vector<std::shared_ptr<PlayMarker>> PlayMarkerSet::GetMarkers() const {
  std::vector<std::shared_ptr<PlayMarker>> shown;
  for (const auto& marker : {m_playFrom, m_playTo, m_recordFrom, m_recordTo}) {
    if (marker && IsShown(*marker)) {
      shown.push_back(marker);
    }
  }
  return shown;
}

void PlayMarkerSet::MarkAdded(const PlayMarker& marker) {
  // Goes by the kind, not the address: another PlayMarker object with the same code raises the
  // flag as well.
  if (bool* flag = FlagOf(marker.GetCharCode()); flag != nullptr) {
    *flag = true;
  }
}

void PlayMarkerSet::MarkRemoved(const PlayMarker& marker) {
  if (bool* flag = FlagOf(marker.GetCharCode()); flag != nullptr) {
    *flag = false;
  }
}

}  // namespace qv
