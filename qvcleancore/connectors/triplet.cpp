/*
 * Puts the tuplet number on top of the connector base, which does the storing, undo and restoring
 * for everything else. A change of the number runs through the same steps as the base's setters:
 * editable and unchanged checks, undo copy, store, notice. Restoring and copying first check that
 * the source is a bracket and then hand over to the base. Disconnect works in the other direction,
 * on the notes: it takes them out of the tuplet and drops their links to the bracket.
 */
#include "qvcleancore/connectors/triplet.h"

#include <string>

#include "common/log.h"
#include "qvcleancore/song/isong.h"

namespace qv {

Triplet::Triplet(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                 IUndoManager* undoManager, const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                 const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo,
                 ObjectAttributes flags, int orientation, int startGap, int endGap, int midOffset, int numberToShow)
    : TieImpl(context, song, notifier, undoManager, track, stave, tieFrom, tieTo, flags, orientation, startGap, endGap,
              midOffset, ObjectType::Triplet),
      m_numberToShow(numberToShow) {}

Triplet::~Triplet() = default;

std::shared_ptr<Triplet> Triplet::Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                         IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                         const std::shared_ptr<IStave>& stave, const std::shared_ptr<ITieable>& tieFrom,
                                         const std::shared_ptr<ITieable>& tieTo, ObjectAttributes flags,
                                         int orientation, int startGap, int endGap, int midOffset, int numberToShow) {
  return std::make_shared<Triplet>(context, song, notifier, undoManager, track, stave, tieFrom, tieTo, flags,
                                   orientation, startGap, endGap, midOffset, numberToShow);
}

void Triplet::SetNumberToShow(int number) {
  if (!IsTrackEditable() || number == m_numberToShow) {
    return;
  }
  // Must come before the store: when 3 becomes 5, the copy has to hold 3, or undo would bring back
  // the 5.
  BuildUndoObject();
  m_numberToShow = number;
  NotifyChanged();
}

PropertyMap Triplet::GetProperties() const {
  PropertyMap properties = TieImpl::GetProperties();
  properties["numberToShow"] = std::to_string(m_numberToShow);
  return properties;
}

// The copy shares the two notes through weak references, so a stored copy doesn't keep a deleted
// note alive.
std::shared_ptr<IUndoable> Triplet::Clone() const { return std::make_shared<Triplet>(*this); }

void Triplet::BuildUndoObject() { BuildConnectorUndoObject(); }

// The pointer cast yields null for a null copy or one of another class, and the base takes null as
// nothing to restore.
void Triplet::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  RestoreConnector(dynamic_cast<const Triplet*>(copy.get()));
}

IPersistable& Triplet::CopyFrom(const IPersistable& other) {
  // The reference cast throws before anything is stored, so a wrong source leaves this bracket
  // unchanged.
  const auto& bracket = dynamic_cast<const Triplet&>(other);
  // The number first: the connector part announces the change, and whoever
  // hears it must see the whole bracket.
  m_numberToShow = bracket.m_numberToShow;
  TieImpl::CopyFrom(other);
  return *this;
}

void Triplet::Disconnect() {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // Both ends are locked once and held to the end of the method, so neither note can go away
  // between the song's update and the clearing of its link. After that only these locals are used,
  // not the bracket's members.
  const std::shared_ptr<ITieable> from = GetTieFrom();
  const std::shared_ptr<ITieable> to = GetTieTo();
  // The notes leave tuplet timing while the bracket still links them, so the
  // song can read its number and span.
  if (from && to) {
    // Needs both ends to know the run of notes; with one end gone it is skipped, but the remaining
    // note still loses its link below.
    song->UpdateTuplet(from, to, false);
  }
  if (from) {
    from->SetTripletRight(nullptr);
  }
  if (to) {
    to->SetTripletLeft(nullptr);
  }
}

}  // namespace qv
