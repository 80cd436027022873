#pragma once

// A guitar chord diagram placed on a stave at a tick. It holds only the
// listing title of the GuitarTabDefinition it shows (looked up among the
// context's guitar tabs when it is drawn) and whether the chord's name and
// its fret matrix are drawn. It lives in the song's note list.

#include <memory>
#include <string>

#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class GuitarTab final : public ScoreObjectFrame<GuitarTab> {
 public:
  static constexpr int kClassId = 334;

  // The palette's object: no track or stave, tick 0, pitch 0, name and
  // matrix shown.
  GuitarTab(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
            const std::string& tabName, ObjectType objectType);
  GuitarTab(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
            const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick, NotePitch pitch,
            const std::string& tabName, bool showName, bool showMatrix, ObjectType objectType);
  GuitarTab(const GuitarTab& other) = default;

  std::string GetTabName() const { return m_tabName; }
  bool GetShowName() const { return m_showName; }
  bool GetShowMatrix() const { return m_showMatrix; }
  // Guarded setters with a change notice. A name that matches no definition
  // is stored as it is.
  void SetTabName(const std::string& name);
  void SetShowName(bool show);
  void SetShowMatrix(bool show);

  // (-3g/2, -5g/4) to three line gaps right and five down, g the line gap;
  // the empty box without a context.
  static geom::Rect<int> ExtentsForLineGap(int lineGap);

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "GuitarTab"; }
  std::string GetDisplayName() const override { return "Guitar Tab"; }
  int GetCategory() const override { return 2; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::GuitarTab; }
  geom::Rect<int> GetExtents() const override;
  // The common entries, "tabName", "showName" and "showMatrix".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // std::bad_cast, with nothing changed, for an object of another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Logs "unable to lock song." and restores nothing when the song has gone;
  // re-files the tab when its track or list key changes back.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  std::string m_tabName;
  bool m_showName;
  bool m_showMatrix;
};

}  // namespace qv
