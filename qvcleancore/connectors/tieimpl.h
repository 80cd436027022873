#pragma once

// The common base of the connectors drawn as a shape between two score
// objects: ties, slurs and tuplet brackets. A connector holds its start and
// end objects weakly (the ends hold it strongly through their links, and the
// song's extras list holds it too), so an end that has been destroyed reads
// as absent everywhere here. It has no position of its own (tick and pitch
// -1, list key 99), carries no links, takes no space and is never the end of
// another connector.
//
// The five shape values are in tenths of the stave line gap; the vertical
// ones (the gaps and the curve height) are drawn upwards when the orientation
// is 1 (Up), downwards when 0. The setters clamp them: the gaps to 0..200,
// the curve height to "Display.minCurvature" (5) .. "Display.maxCurvature"
// (100), the horizontal offsets to +-"Display.maxCurveOffset" (200), the
// settings read at each call through the connector's context (the defaults
// when it has none). The constructor and CopyFrom store values as given.
//
// Every setter: nothing when the connector's track exists and refuses
// changes; nothing when the value equals the stored one (compared before
// clamping, so 250 on a gap of 200 still counts as a change); otherwise the
// undo copy, the store and a change notice.

#include <memory>
#include <string>

#include "qvcleancore/objects/itieable.h"
#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

class TieImpl : public ScoreObjectFrame<TieImpl> {
 public:
  static constexpr int kMaxGap = 200;
  static constexpr int kDefaultMinCurvature = 5;
  static constexpr int kDefaultMaxCurvature = 100;
  static constexpr int kDefaultMaxCurveOffset = 200;

  // Tick and pitch -1, no links; the horizontal offsets start at 0. Note the
  // order: the end gap comes before the curve height.
  TieImpl(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
          const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
          const std::shared_ptr<ITieable>& tieFrom, const std::shared_ptr<ITieable>& tieTo, ObjectAttributes flags,
          int orientation, int startGap, int endGap, int midOffset, ObjectType objectType);
  TieImpl(const TieImpl& other) = default;
  ~TieImpl() override;

  int GetOrientation() const override { return m_orientation; }
  void SetOrientation(int orientation) override;

  int GetStartGap() const { return m_startGap; }
  int GetMidOffset() const { return m_midOffset; }
  int GetEndGap() const { return m_endGap; }
  int GetStartHorizOffset() const { return m_startHorizOffset; }
  int GetEndHorizOffset() const { return m_endHorizOffset; }
  void SetStartGap(int gap);
  void SetEndGap(int gap);
  void SetMidOffset(int offset);
  void SetStartHorizOffset(int offset);
  void SetEndHorizOffset(int offset);

  // The ends, empty when there is none or it has gone.
  std::shared_ptr<ITieable> GetTieFrom() const { return m_tieFrom.lock(); }
  std::shared_ptr<ITieable> GetTieTo() const { return m_tieTo.lock(); }
  std::shared_ptr<ITieable> GetFromObject() const { return GetTieFrom(); }
  // Setting the end that is already there does nothing; an absent stored end
  // never counts as equal, so clearing an end that has gone still takes an
  // undo copy and announces the change.
  void SetTieFrom(const std::shared_ptr<ITieable>& object);
  void SetTieTo(const std::shared_ptr<ITieable>& object);
  // True when both ends are present and on the same stave (track).
  bool EndsShareStave() const;
  bool EndsShareTrack() const;
  // Exchanges the ends when both are present and the end lies strictly
  // before the start. No check, no undo copy, no notice.
  void ReorderEnds();

  // The display kinds of the whole connector and of its parts.
  virtual DisplayObjectType GetDisplayType() const { return DisplayObjectType::Tie; }
  virtual DisplayObjectType GetLeftDisplayType() const { return DisplayObjectType::TieLeft; }
  virtual DisplayObjectType GetRightDisplayType() const { return DisplayObjectType::TieRight; }
  virtual DisplayObjectType GetExtraDisplayType() const { return DisplayObjectType::TieExtra; }

  ListType GetListType() const override { return ListType::ExtrasList; }
  int GetCategory() const override { return 0; }
  geom::Rect<int> GetExtents() const override { return {}; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Tie; }

  // A connector carries no links: the getters answer empty and the setters
  // do nothing.
  Link GetBeam() const override { return nullptr; }
  void SetTieLeft(const Link& link) override;
  void SetTieRight(const Link& link) override;
  void SetSlurLeft(const Link& link) override;
  void SetSlurRight(const Link& link) override;
  void SetTripletLeft(const Link& link) override;
  void SetTripletRight(const Link& link) override;
  void SetBeam(const Link& link) override;

  // Adds the connector to the song's selection when either end is selected;
  // never removes it. Logs "attempting to lock song" when the song has gone.
  void SelectSpecial(const SelectCriteria& criteria) override;

  // The common entries and "startGap", "midOffset", "endGap",
  // "startHorizOffset", "endHorizOffset", "tieFrom" and "tieTo" (the ends'
  // ids, "0" for an absent end). The orientation has no entry.
  PropertyMap GetProperties() const override;

  // Logs "unable to lock song." when the song has gone. A copy of another
  // connector class restores nothing; the last-copy number is set to the
  // operation number minus 1 in both cases.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
  // The base part, the six numbers and both ends, unclamped; then a change
  // notice. std::bad_cast when other is not a connector.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;

 protected:
  // The undo copy of the concrete connectors: logs "attempting to lock song"
  // when the song has gone, else registers a copy once per operation.
  void BuildConnectorUndoObject();
  // The restore with the class check of the concrete class: `saved` is the
  // copy as that class, null when the copy is of another class.
  void RestoreConnector(const TieImpl* saved);

 private:
  // Steps of every setter: editable check, unchanged check, undo copy; then
  // store(value) and the change notice.
  template <typename Store>
  void SetValue(int current, int value, Store store);
  int ClampMidOffset(int offset) const;
  int ClampHorizOffset(int offset) const;
  void SetEnd(std::weak_ptr<ITieable>& end, const std::shared_ptr<ITieable>& object);

  int m_orientation = 0;
  int m_startGap = 0;
  int m_midOffset = 0;
  int m_endGap = 0;
  int m_startHorizOffset = 0;
  int m_endHorizOffset = 0;
  std::weak_ptr<ITieable> m_tieFrom;
  std::weak_ptr<ITieable> m_tieTo;
};

}  // namespace qv
