#pragma once

// The common base of the marks that stand on a bar line of the whole score
// (double bar, repeat start and end, end of song). A mark is a tick and
// nothing else of placement: no track, no stave, no pitch (-1). It lives in
// the song's globals list, has no extents of its own and is drawn with one
// display object on the first stave of a ruler (GetDisplayType) and one on
// each further stave (GetExtraDisplayType).
//
// The family's self-reference is over JumpImpl: a mark's shared reference to
// itself is a JumpImpl.

#include <memory>
#include <string>

#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class JumpImpl : public ScoreObjectFrame<JumpImpl> {
 public:
  ~JumpImpl() override = default;

  // The display type on the first stave of a ruler (Jump here).
  virtual DisplayObjectType GetDisplayType() const;
  // The display type on each further stave (JumpExtra here).
  virtual DisplayObjectType GetExtraDisplayType() const;

  ListType GetListType() const override { return ListType::GlobalsList; }
  int GetCategory() const override { return 0; }
  DisplayObjectType GetDisplayObjectType() const override { return GetDisplayType(); }
  // The empty rectangle, whatever the context.
  geom::Rect<int> GetExtents() const override { return {}; }
  // The 18 common entries.
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  // Copies the base fields from any jump mark and publishes the change;
  // std::bad_cast (nothing copied) for any other object.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Puts the saved state back (re-filing the mark when its tick changes) and
  // sets the last-copy number to the operation number minus 1.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 protected:
  // For the concrete marks, which give their object type.
  JumpImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
           Tick tick, ObjectType objectType);
  JumpImpl(const JumpImpl& other) = default;
};

}  // namespace qv
