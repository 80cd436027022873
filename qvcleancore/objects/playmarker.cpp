/*
 * Adds a character code to the common score-object frame and carries it through editing, property
 * listing, cloning and undo. SetCharCode leaves the change test to SetField, while CopyFrom stores
 * the code and the base fields before it publishes. RestoreUndoData runs CopyFrom on the saved
 * marker and only then resets the last-copy number, because the copying overwrites that number.
 */
#include "qvcleancore/objects/playmarker.h"

#include "common/log.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/symbols/symbol_names.h"

namespace qv {
namespace {

// The property lists name a character code by the symbol names of the codes
// below 127 only; 0 is "Undefined".
std::string CharCodeName(int code) {
  if (code == 0) {
    return "Undefined";
  }
  // The range test comes first, so SymbolIdFromCode is asked only about 1 to 126. A code that maps
  // to a different id gives an empty string rather than another symbol's name.
  if (code < 0 || code >= 127 || SymbolIdFromCode(code) != code) {
    return {};
  }
  return SymbolUpperName(code);
}

}  // namespace

std::shared_ptr<PlayMarker> PlayMarker::Create(IQVContext* context, const std::shared_ptr<ISong>& song,
                                               INotifier* notifier, IUndoManager* undoManager, Tick tick, int charCode,
                                               ObjectType objectType) {
  return std::make_shared<PlayMarker>(context, song, notifier, undoManager, tick, charCode, objectType);
}

PlayMarker::PlayMarker(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                       IUndoManager* undoManager, Tick tick, int charCode, ObjectType objectType)
    : ScoreObjectFrame<PlayMarker>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(),
                                   std::weak_ptr<IStave>(), tick, -1, objectType, ObjectAttributes{}, 0, 0, 0, 0, 0,
                                   false),
      m_charCode(charCode) {}

geom::Rect<int> PlayMarker::ExtentsForLineGap(int lineGap) {
  // A line gap of 8 gives a half of 24 and the box (-24, -24, 24, 24).
  const int half = 3 * lineGap;
  return {-half, -half, half, half};
}

void PlayMarker::SetCharCode(int charCode) { SetField(m_charCode, charCode); }

geom::Rect<int> PlayMarker::GetExtents() const { return ExtentsForLineGap(FrameLineGap(GetContext())); }

PropertyMap PlayMarker::GetProperties() const {
  return MergeClassProperties(GetBaseProperties(), {{"charCode", CharCodeName(m_charCode)}});
}

void PlayMarker::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> PlayMarker::Clone() const { return std::make_shared<PlayMarker>(*this); }

IPersistable& PlayMarker::CopyFrom(const IPersistable& other) {
  const auto& source = dynamic_cast<const PlayMarker&>(other);
  m_charCode = source.m_charCode;
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  NotifyChanged();
  return *this;
}

void PlayMarker::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  // The pointer cast yields null for an empty copy as well as for another class; either one skips
  // the copying but still reaches the reset below.
  if (const auto* saved = dynamic_cast<const PlayMarker*>(copy.get()); saved != nullptr) {
    CopyFrom(static_cast<const IPersistable&>(*saved));
  }
  // The copy brought back the count it was taken with, which may equal the
  // running operation's number (a redo): the next change must take a fresh
  // copy.
  if (GetUndoManager() != nullptr) {
    SetLastOpCount(std::int64_t{GetUndoManager()->GetOperationNumber()} - 1);
  }
}

}  // namespace qv
