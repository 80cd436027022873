/*
 * Keeps a region's end tick in step with its start while the region is moved, stretched, copied or
 * restored. SetTick moves the start through the object base and then hands the end to SetEndTick,
 * which applies the minimum span, whereas SetTickValue shifts both ends with no check of the span.
 * Both moves work out the new end from the old start, so that must be read before the base
 * overwrites it.
 */
#include "qvcleancore/objects/regionimpl.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {
namespace {

// Tick sums run in 64 bits and are held at the 32-bit range, so that a
// region near the end of the range cannot wrap to an end before its start.
Tick HeldTick(std::int64_t value) {
  // Clamped while still 64 bits wide; narrowing first would already have wrapped the sum.
  return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                    std::numeric_limits<Tick>::max()));
}

}  // namespace

RegionImpl::RegionImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                       IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                       const std::shared_ptr<IStave>& stave, Tick tick, Tick endTick, NotePitch pitch,
                       ObjectType objectType)
    : ScoreObjectFrame<RegionImpl>(context, song, notifier, undoManager, track, stave, tick, pitch, objectType,
                                   ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_endTick(endTick) {}

Tick RegionImpl::MinimumSpan(const IQVContext* context) {
  const int span = context != nullptr ? context->GetDisplayIni().minimumRegionSpan : DisplayIni{}.minimumRegionSpan;
  return std::max(span, 0);
}

void RegionImpl::SetEndTick(Tick end) {
  if (!IsTrackEditable()) {
    return;
  }
  // With a start of 480 and a span of 96 the earliest end is 576, so a request for 500 is stored
  // as 576.
  const Tick earliest = HeldTick(std::int64_t{GetTick()} + MinimumSpan(GetContext()));
  const Tick newEnd = std::max(end, earliest);
  if (newEnd == m_endTick) {
    return;
  }
  BuildUndoObject();
  m_endTick = newEnd;
  NotifyChanged();
}

void RegionImpl::SetTick(Tick tick) {
  if (!IsTrackEditable()) {
    return;
  }
  // Measured before the start moves: a region from 480 to 960 has length 480, and moving it to
  // 1000 puts its end at 1480.
  const std::int64_t length = std::int64_t{m_endTick} - GetTick();
  // Taken while both old ends are in place, so that one undo brings back start and end together.
  BuildUndoObject();
  MusicObjectBase::SetTick(tick);
  // From the tick the region has now: when the start could not move, the
  // end stays with it.
  SetEndTick(HeldTick(GetTick() + length));
}

void RegionImpl::SetTickValue(Tick tick) {
  // GetTick() must still give the old start here. For a region from 480 to 960 set to 600, the end
  // becomes 960 + 600 - 480 = 1080.
  m_endTick = HeldTick(std::int64_t{m_endTick} + tick - GetTick());
  MusicObjectBase::SetTickValue(tick);
}

DisplayObjectType RegionImpl::GetDisplayType() const { return DisplayObjectType::Region; }

DisplayObjectType RegionImpl::GetStartDisplayType() const { return DisplayObjectType::RegionStart; }

DisplayObjectType RegionImpl::GetEndDisplayType() const { return DisplayObjectType::RegionEnd; }

DisplayObjectType RegionImpl::GetToDisplayType() const { return DisplayObjectType::RegionTo; }

bool RegionImpl::IsDisplayType(int /*type*/) const { return true; }

Tick RegionImpl::GetAnchorTick(Tick /*tick*/) const { return -1; }

PropertyMap RegionImpl::GetProperties() const {
  return MergeClassProperties(GetBaseProperties(), {{"endTick", std::to_string(m_endTick)}});
}

void RegionImpl::BuildUndoObject() { TakeUndoCopy(); }

// Kept apart from CopyFrom so that a derived region can store its own fields too before a single
// notice goes out.
void RegionImpl::CopyRegionFields(const RegionImpl& other) {
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(other));
  m_endTick = other.m_endTick;
}

IPersistable& RegionImpl::CopyFrom(const IPersistable& other) {
  CopyRegionFields(dynamic_cast<const RegionImpl&>(other));
  NotifyChanged();
  return *this;
}

void RegionImpl::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  if (!GetSong().lock()) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  // Naming RegionImpl as the saved class lets a copy of any derived region pass the cast in
  // RestoreRegion.
  RestoreRegion<RegionImpl>(copy);
}

void RegionImpl::ResetLastOpCountAfterRestore() {
  // Without an undo manager there is no operation number to count back from, so the stored one
  // stays.
  if (GetUndoManager() != nullptr) {
    SetLastOpCount(std::int64_t{GetUndoManager()->GetOperationNumber()} - 1);
  }
}

}  // namespace qv
