#pragma once

// A region that shows a number of its own: the multi-bar rest (how many bars
// the rest stands for) and the two repeat brackets (the ending number). The
// number is stored as given, negative values included; it is never derived
// from the span.
//
// Derived supplies the constants SimpleRegion reads, and its own
// BuildUndoObject and RestoreUndoData (which name the class in their log
// lines); the restore goes through RestoreNumbered once the song is found.

#include <memory>
#include <string>

#include "qvcleancore/objects/regions.h"

namespace qv {

template <typename Derived>
class NumberedRegion : public SimpleRegion<Derived> {
 public:
  NumberedRegion(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                 IUndoManager* undoManager, const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
                 Tick tick, Tick endTick, NotePitch pitch, int numberToShow)
      : SimpleRegion<Derived>(context, song, notifier, undoManager, track, stave, tick, endTick, pitch),
        m_numberToShow(numberToShow) {}

  int GetNumberToShow() const { return m_numberToShow; }
  // Guarded like every class setter; no range check.
  void SetNumberToShow(int value) { this->SetField(m_numberToShow, value); }

  // The region's entries and "numberToShow" in decimal.
  PropertyMap GetProperties() const override {
    return MergeClassProperties(RegionImpl::GetProperties(), {{"numberToShow", std::to_string(m_numberToShow)}});
  }

  // Copies the base fields, the end tick and the number from an object of
  // the same class, then publishes the change once everything is in place;
  // std::bad_cast (nothing copied, nothing published) for any other object,
  // other regions included.
  IPersistable& CopyFrom(const IPersistable& other) override {
    const auto& source = dynamic_cast<const Derived&>(other);
    m_numberToShow = source.m_numberToShow;
    this->CopyRegionFields(source);
    this->NotifyChanged();
    return *this;
  }
  using MusicObjectBase::CopyFrom;

 protected:
  NumberedRegion(const NumberedRegion& other) = default;

  void RestoreNumbered(const std::shared_ptr<const IUndoable>& copy) { this->template RestoreRegion<Derived>(copy); }

 private:
  int m_numberToShow;
};

}  // namespace qv
