/*
 * Implements a guitar tab object that refers to its tab by name and has two flags, for showing the
 * name and the matrix. The short constructor delegates to the full one, so both set up the shared
 * frame in the same way. Setters and undo run through the frame's helpers; the extents are
 * computed from the context's line gap.
 */
#include "qvcleancore/objects/guitartab.h"

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"

namespace qv {

// Makes a tab with no place in the score yet: no track, no stave, tick 0 and pitch 0, with name
// and matrix both shown.
GuitarTab::GuitarTab(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                     IUndoManager* undoManager, const std::string& tabName, ObjectType objectType)
    : GuitarTab(context, song, notifier, undoManager, nullptr, nullptr, 0, 0, tabName, true, true, objectType) {}

GuitarTab::GuitarTab(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                     IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                     const std::shared_ptr<IStave>& stave, Tick tick, NotePitch pitch, const std::string& tabName,
                     bool showName, bool showMatrix, ObjectType objectType)
    : ScoreObjectFrame<GuitarTab>(context, song, notifier, undoManager, track, stave, tick, pitch, objectType,
                                  ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_tabName(tabName),
      m_showName(showName),
      m_showMatrix(showMatrix) {}

void GuitarTab::SetTabName(const std::string& name) { SetField(m_tabName, name); }

void GuitarTab::SetShowName(bool show) { SetField(m_showName, show); }

void GuitarTab::SetShowMatrix(bool show) { SetField(m_showMatrix, show); }

// Multiplies before dividing to lose less to truncation, which goes toward zero. A gap of 5 gives
// left -7 and top -6, so the result is (-7, -6, 8, 19). Right and bottom are added to the rounded
// values, which keeps the size at exactly 3 by 5 gaps.
geom::Rect<int> GuitarTab::ExtentsForLineGap(int lineGap) {
  const int left = -3 * lineGap / 2;
  const int top = -5 * lineGap / 4;
  return {left, top, left + 3 * lineGap, top + 5 * lineGap};
}

geom::Rect<int> GuitarTab::GetExtents() const {
  const IQVContext* context = GetContext();
  // Without a context there is no line gap to scale by, so the result is a default rectangle.
  return context == nullptr ? geom::Rect<int>{} : ExtentsForLineGap(context->GetLineGap());
}

PropertyMap GuitarTab::GetProperties() const {
  PropertyMap own;
  own["tabName"] = m_tabName;
  own["showName"] = FlagText(m_showName);
  own["showMatrix"] = FlagText(m_showMatrix);
  return MergeClassProperties(GetBaseProperties(), own);
}

void GuitarTab::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> GuitarTab::Clone() const { return std::make_shared<GuitarTab>(*this); }

IPersistable& GuitarTab::CopyFrom(const IPersistable& other) {
  // Throws std::bad_cast for an object of another class, before anything has changed.
  const auto& source = dynamic_cast<const GuitarTab&>(other);
  // Copying a tab onto itself skips these assignments, but the base copy and the notice below
  // still run.
  if (&source != this) {
    m_tabName = source.m_tabName;
    m_showName = source.m_showName;
    m_showMatrix = source.m_showMatrix;
  }
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  NotifyChanged();
  return *this;
}

void GuitarTab::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
