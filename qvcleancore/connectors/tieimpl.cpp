/*
 * Holds the state common to the curved connectors, two weakly held ends plus orientation, gaps and
 * offsets, and controls how it changes. An edit passes through SetValue or SetEnd, which check
 * that the track is editable, have the derived class record an undo copy, store, then notify. Undo
 * comes back through RestoreUndoData, which copies the saved fields directly and refiles the
 * object if its track differs. The ends' links back to the connector are not maintained here.
 */
#include "qvcleancore/connectors/tieimpl.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "common/log.h"
#include "qvcleancore/connectors/connector_undo.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {
namespace {

// A setting of the connector's context; the default when it has none.
int ReadSetting(const IQVContext* context, const char* key, int defaultValue) {
  if (context == nullptr) {
    return defaultValue;
  }
  const std::shared_ptr<IConfig> config = context->GetConfig();
  return config ? config->GetInt(key, defaultValue) : defaultValue;
}

// An end that is unset or has gone is reported as "0".
std::string EndId(const std::shared_ptr<ITieable>& end) { return end ? std::to_string(end->GetId()) : "0"; }

}  // namespace

// Gaps and offset are stored as given; only the setters clamp them.
TieImpl::TieImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                 IUndoManager* undoManager, const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                 const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo,
                 ObjectAttributes flags, int orientation, int startGap, int endGap, int midOffset,
                 ObjectType objectType)
    : ScoreObjectFrame<TieImpl>(context, song, notifier, undoManager, track, stave, -1, -1, objectType, flags, 0, 0, 0,
                                0, 0, false),
      m_orientation(orientation),
      m_startGap(startGap),
      m_midOffset(midOffset),
      m_endGap(endGap),
      m_tieFrom(tieFrom),
      m_tieTo(tieTo) {}

TieImpl::~TieImpl() = default;

template <typename Store>
void TieImpl::SetValue(int current, int value, Store store) {
  // The value is compared as passed in, before store clamps it, so an out-of-range request counts
  // as a change even if it clamps to the current value.
  if (!IsTrackEditable() || value == current) {
    return;
  }
  // Must come before store, or the undo copy would already hold the new value.
  BuildUndoObject();
  store(value);
  NotifyChanged();
}

void TieImpl::SetOrientation(int orientation) {
  SetValue(m_orientation, orientation, [this](int value) { m_orientation = value; });
}

void TieImpl::SetStartGap(int gap) {
  SetValue(m_startGap, gap, [this](int value) { m_startGap = std::clamp(value, 0, kMaxGap); });
}

void TieImpl::SetEndGap(int gap) {
  SetValue(m_endGap, gap, [this](int value) { m_endGap = std::clamp(value, 0, kMaxGap); });
}

void TieImpl::SetMidOffset(int offset) {
  SetValue(m_midOffset, offset, [this](int value) { m_midOffset = ClampMidOffset(value); });
}

void TieImpl::SetStartHorizOffset(int offset) {
  SetValue(m_startHorizOffset, offset, [this](int value) { m_startHorizOffset = ClampHorizOffset(value); });
}

void TieImpl::SetEndHorizOffset(int offset) {
  SetValue(m_endHorizOffset, offset, [this](int value) { m_endHorizOffset = ClampHorizOffset(value); });
}

// Limits are read at each call, so a changed setting applies to the next edit. With limits 10 and
// 40, 55 gives 40 and 3 gives 10; with them swapped, 55 gives 10 and 5 gives 40.
int TieImpl::ClampMidOffset(int offset) const {
  const int low = ReadSetting(GetContext(), "Display.minCurvature", kDefaultMinCurvature);
  const int high = ReadSetting(GetContext(), "Display.maxCurvature", kDefaultMaxCurvature);
  // The upper limit is tested first: with limits the wrong way round every
  // value not above the upper one becomes the lower one.
  if (offset > high) {
    return high;
  }
  return offset < low ? low : offset;
}

// One setting bounds both directions: with a limit of 30, 45 becomes 30, -45 becomes -30 and 12 is
// kept.
int TieImpl::ClampHorizOffset(int offset) const {
  const std::int64_t limit = ReadSetting(GetContext(), "Display.maxCurveOffset", kDefaultMaxCurveOffset);
  // -limit is formed in 64 bits: the setting may hold the lowest int.
  if (offset > limit) {
    return static_cast<int>(limit);
  }
  return offset < -limit ? static_cast<int>(-limit) : offset;
}

void TieImpl::SetEnd(std::weak_ptr<ITieable>& end, const std::shared_ptr<ITieable>& object) {
  if (!IsTrackEditable()) {
    return;
  }
  // Compares object identity. An end that is empty or has expired never matches, so even setting
  // it to null goes on to record and notify.
  if (const std::shared_ptr<ITieable> current = end.lock(); current && current.get() == object.get()) {
    return;
  }
  BuildUndoObject();
  end = object;
  NotifyChanged();
}

void TieImpl::SetTieFrom(const std::shared_ptr<ITieable>& object) { SetEnd(m_tieFrom, object); }

void TieImpl::SetTieTo(const std::shared_ptr<ITieable>& object) { SetEnd(m_tieTo, object); }

// False when either end is missing; two ends that both have no stave compare as equal.
bool TieImpl::EndsShareStave() const {
  const std::shared_ptr<ITieable> from = GetTieFrom();
  const std::shared_ptr<ITieable> to = GetTieTo();
  return from && to && to->GetStave() == from->GetStave();
}

bool TieImpl::EndsShareTrack() const {
  const std::shared_ptr<ITieable> from = GetTieFrom();
  const std::shared_ptr<ITieable> to = GetTieTo();
  return from && to && to->GetTrack() == from->GetTrack();
}

// Exchanges only the end references, leaving the start and end gaps and offsets where they are.
// Ends at the same tick keep their order. No undo copy is taken and nobody is notified, so a
// caller needing either must arrange it.
void TieImpl::ReorderEnds() {
  const std::shared_ptr<ITieable> from = GetTieFrom();
  const std::shared_ptr<ITieable> to = GetTieTo();
  if (from && to && to->GetTick() < from->GetTick()) {
    std::swap(m_tieFrom, m_tieTo);
  }
}

// These link setters are deliberately empty: a connector stores no link passed to it through them.
void TieImpl::SetTieLeft(const Link& /*link*/) {}
void TieImpl::SetTieRight(const Link& /*link*/) {}
void TieImpl::SetSlurLeft(const Link& /*link*/) {}
void TieImpl::SetSlurRight(const Link& /*link*/) {}
void TieImpl::SetTripletLeft(const Link& /*link*/) {}
void TieImpl::SetTripletRight(const Link& /*link*/) {}
void TieImpl::SetBeam(const Link& /*link*/) {}

void TieImpl::SelectSpecial(const SelectCriteria& /*criteria*/) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr) {
    return;
  }
  // The cast yields null for a missing end, which then counts as not selected.
  const auto selected = [selection](const std::shared_ptr<ITieable>& end) {
    const auto* selectable = dynamic_cast<const ISelectable*>(end.get());
    return selectable != nullptr && selection->Contains(selectable);
  };
  // One selected end is enough to bring the connector into the selection; the criteria play no
  // part.
  if (selected(GetTieFrom()) || selected(GetTieTo())) {
    selection->AddObject(std::static_pointer_cast<const IMusicObjectBase>(shared_from_this()));
  }
}

PropertyMap TieImpl::GetProperties() const {
  PropertyMap properties = GetBaseProperties();
  properties["startGap"] = std::to_string(m_startGap);
  properties["midOffset"] = std::to_string(m_midOffset);
  properties["endGap"] = std::to_string(m_endGap);
  properties["startHorizOffset"] = std::to_string(m_startHorizOffset);
  properties["endHorizOffset"] = std::to_string(m_endHorizOffset);
  properties["tieFrom"] = EndId(GetTieFrom());
  properties["tieTo"] = EndId(GetTieTo());
  return properties;
}

void TieImpl::BuildConnectorUndoObject() {
  if (!SongAlive()) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  RegisterUndoCopy();
}

void TieImpl::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  // A null copy or one of another type becomes null here; the restore then changes no fields but
  // still resets the operation count.
  RestoreConnector(dynamic_cast<const TieImpl*>(copy.get()));
}

void TieImpl::RestoreConnector(const TieImpl* saved) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  if (saved != nullptr) {
    const std::shared_ptr<ITrack> ownTrack = GetTrack();
    const std::shared_ptr<ITrack> savedTrack = saved->GetTrack();
    // Refiling needs both tracks to be known and different; otherwise the guard gets a null object
    // and does nothing.
    const bool otherTrack = ownTrack && savedTrack && ownTrack != savedTrack;
    // Must be a named local declared before the copy: it detaches the object while the old fields
    // are in place, and adds it back at the end of this block, once CopyFrom has run.
    ConnectorRefileGuard guard(otherTrack ? GetSharedThis() : nullptr, song, GetUndoManager());
    CopyFrom(static_cast<const IPersistable&>(*saved));
  }
  if (GetUndoManager() != nullptr) {
    // Puts the object's count one behind the current operation: during operation 12 it becomes 11.
    // Casting before subtracting lets operation 0 give -1.
    SetLastOpCount(static_cast<std::int64_t>(GetUndoManager()->GetOperationNumber()) - 1);
  }
}

IPersistable& TieImpl::CopyFrom(const IPersistable& other) {
  // Throws std::bad_cast for an object that is not a TieImpl, before any field has changed.
  const auto& connector = dynamic_cast<const TieImpl&>(other);
  if (&connector != this) {
    MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(connector));
    m_orientation = connector.m_orientation;
    m_startGap = connector.m_startGap;
    m_midOffset = connector.m_midOffset;
    m_endGap = connector.m_endGap;
    m_startHorizOffset = connector.m_startHorizOffset;
    m_endHorizOffset = connector.m_endHorizOffset;
    // Assigned directly rather than through SetTieFrom and SetTieTo, which would refuse on a
    // locked track and record a new undo copy in the middle of a restore.
    m_tieFrom = connector.m_tieFrom;
    m_tieTo = connector.m_tieTo;
  }
  // Sent even when the object is copied onto itself.
  NotifyChanged();
  return *this;
}

}  // namespace qv
