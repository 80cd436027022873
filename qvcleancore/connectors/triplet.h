#pragma once

// A tuplet bracket: groups a run of notes from its start note to its end note
// and shows how many notes it groups (3 for a triplet, 5 for a quintuplet,
// ...). Its start note links it as its bracket on the right, its end note as
// its bracket on the left; the notes under it carry the triplet flag. It is
// the only score object that answers IsGroupSelection with true.
//
// Besides the connector's values it keeps the number to show and the span
// (how many ordinary notes' time the tuplet takes; empty until the tuplet
// editor sets it, in which case the song derives it). The span is neither
// exported nor restored by undo.

#include <memory>
#include <optional>
#include <string>

#include "qvcleancore/connectors/tieimpl.h"

namespace qv {

class Triplet final : public TieImpl {
 public:
  static constexpr int kClassId = 343;

  // Object type Triplet; the span starts empty.
  Triplet(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
          const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
          const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo, ObjectAttributes flags,
          int orientation, int startGap, int endGap, int midOffset, int numberToShow);
  // Copies the connector part, the number and the span.
  Triplet(const Triplet& other) = default;
  ~Triplet() override;

  // A shared bracket; it wires nothing.
  static std::shared_ptr<Triplet> Create(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                                         IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                                         const std::shared_ptr<IStave>& stave, const std::shared_ptr<ITieable>& tieFrom,
                                         const std::shared_ptr<ITieable>& tieTo, ObjectAttributes flags,
                                         int orientation, int startGap, int endGap, int midOffset, int numberToShow);

  int GetNumberToShow() const { return m_numberToShow; }
  // The connector setter rule; stored as given (no range check).
  void SetNumberToShow(int number);
  // The span as the tuplet editor and the song's tuplet command keep it; not
  // a guarded change (no undo copy, no notice).
  const std::optional<int>& GetSpan() const { return m_span; }
  void SetSpan(std::optional<int> span) { m_span = span; }

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Triplet"; }
  std::string GetDisplayName() const override { return "Triplet"; }
  bool IsGroupSelection() const override { return true; }
  DisplayObjectType GetDisplayType() const override { return DisplayObjectType::Triplet; }
  DisplayObjectType GetLeftDisplayType() const override { return DisplayObjectType::TripletLeft; }
  DisplayObjectType GetRightDisplayType() const override { return DisplayObjectType::TripletRight; }
  DisplayObjectType GetExtraDisplayType() const override { return DisplayObjectType::TripletExtra; }

  // The connector's entries and "numberToShow".
  PropertyMap GetProperties() const override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Once per operation; logs "attempting to lock song" when the song has
  // gone.
  void BuildUndoObject() override;
  // As the connector's restore, but only a bracket's copy is taken; the span
  // stays as it is.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
  // The number, then the connector part (with its change notice); not the
  // span. std::bad_cast when other is not a bracket.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Logs "attempting to lock song" and does nothing when the song has gone.
  // Otherwise clears the start note's bracket on the right and the end
  // note's bracket on the left (an end that has gone is skipped); the
  // bracket's own references to its ends stay.
  void Disconnect() override;

 private:
  int m_numberToShow = 0;
  std::optional<int> m_span;
};

}  // namespace qv
