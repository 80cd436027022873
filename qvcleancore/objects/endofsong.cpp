/*
 * Implements a jump mark with four option flags that say how the end of a song or part is treated.
 * Each setter changes its own flag through SetField, and the property map adds the four flags to
 * those of the jump mark. CopyFrom replaces all flags in one go with a single notice.
 */
#include "qvcleancore/objects/endofsong.h"

#include "common/log.h"

namespace qv {

EndOfSong::EndOfSong(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                     IUndoManager* undoManager, Tick tick)
    : JumpImpl(context, song, notifier, undoManager, tick, ObjectType::EndMark) {}

void EndOfSong::SetIgnore(bool ignore) { SetField(m_ignore, ignore); }

// Leaves the other flags alone: on a new mark, setting this to true keeps treatAsEnd true as well,
// so a caller that wants only one must clear the other.
void EndOfSong::SetTreatAsPart(bool treatAsPart) { SetField(m_treatAsPart, treatAsPart); }

void EndOfSong::SetTreatAsEnd(bool treatAsEnd) { SetField(m_treatAsEnd, treatAsEnd); }

void EndOfSong::SetJustify(bool justify) { SetField(m_justify, justify); }

PropertyMap EndOfSong::GetProperties() const {
  PropertyMap own;
  own["ignore"] = FlagText(m_ignore);
  own["treatAsPart"] = FlagText(m_treatAsPart);
  own["treatAsEnd"] = FlagText(m_treatAsEnd);
  own["justify"] = FlagText(m_justify);
  // Builds on the jump mark's own map, not directly on the base properties, so entries added at
  // that level are included.
  return MergeClassProperties(JumpImpl::GetProperties(), own);
}

void EndOfSong::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> EndOfSong::Clone() const { return std::make_shared<EndOfSong>(*this); }

IPersistable& EndOfSong::CopyFrom(const IPersistable& other) {
  // Cast before anything is copied, so that another kind of mark leaves this
  // one whole; the change is published once the options are in place.
  const auto& source = dynamic_cast<const EndOfSong&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  m_ignore = source.m_ignore;
  m_treatAsPart = source.m_treatAsPart;
  m_treatAsEnd = source.m_treatAsEnd;
  m_justify = source.m_justify;
  NotifyChanged();
  return *this;
}

}  // namespace qv
