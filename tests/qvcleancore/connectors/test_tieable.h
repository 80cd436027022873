/*
 * Gives connector tests a note whose tick, pitch, length, track and stave they choose through a
 * Shape. Most overrides pass straight on to MusicObjectBase, so a call through the ITieable
 * interface and one through the base reach the same state. The others return fixed answers or the
 * class id, length and orientation kept here. Cloning uses the copy constructor, while CopyFrom
 * writes another note's values into an existing one.
 */
#pragma once

// A note-like score object for the connector tests: a MusicObjectBase with
// the ITieable face, a written length, a stem orientation and a class id of
// the test's choosing, keyed like a note and filed in the note list. Its undo
// copy and restore are those of every score object.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/itieable.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "tests/support/test_score_object.h"

namespace qv::test {

// Instances must be owned by a shared_ptr, as make_shared arranges, because GetSharedThis relies
// on shared_from_this.
class TestTieable final : public std::enable_shared_from_this<TestTieable>, public MusicObjectBase, public ITieable {
 public:
  using Link = MusicObjectBase::Link;
  // The class id of a new object until SetClassId replaces it for that object.
  static constexpr int kClassId = 901;

  // The constructor takes these values as they are, so a null track or stave stays null unless the
  // caller fills it, as ConnectorFixture::AddNote does. A default Shape lasts 240 ticks, while the
  // fixture's AddNote by tick and pitch defaults to 480.
  struct Shape {
    Tick tick = 0;
    NotePitch pitch = 0;
    Tick duration = 240;
    int graceType = 0;
    int xAdjust = 0;
    std::shared_ptr<ITrack> track;
    std::shared_ptr<IStave> stave;
  };

  TestTieable(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
              const Shape& shape);
  // Used by Clone. The copy takes over class id, length and orientation, but shared_from_this
  // ownership is not copied, so it needs a shared_ptr of its own.
  TestTieable(const TestTieable&) = default;

  // ITieable and IPersistable.
  int GetClassId() const override { return m_classId; }
  // The qualified name in this and the following forwarders calls the base version directly; an
  // unqualified call would come back to this override and recurse without end.
  std::uint64_t GetId() const override { return MusicObjectBase::GetId(); }
  Tick GetTick() const override { return MusicObjectBase::GetTick(); }
  NotePitch GetPitch() const override { return MusicObjectBase::GetPitch(); }
  Tick GetDuration() const override { return m_duration; }
  int GetXAdjust() const override { return MusicObjectBase::GetXAdjust(); }
  int GetStemOrientation() const override { return m_orientation; }
  int GetGraceType() const override { return MusicObjectBase::GetGraceType(); }
  bool IsHeadFlipped() const override { return false; }
  int GetTailCount() const override { return 1; }
  bool IsTailHidden() const override { return MusicObjectBase::IsTailHidden(); }
  std::shared_ptr<IStave> GetStave() const override { return MusicObjectBase::GetStave(); }
  std::shared_ptr<ITrack> GetTrack() const override { return MusicObjectBase::GetTrack(); }
  IQVContext* GetContext() const override { return MusicObjectBase::GetContext(); }
  Link GetTieLeft() const override { return MusicObjectBase::GetTieLeft(); }
  Link GetTieRight() const override { return MusicObjectBase::GetTieRight(); }
  Link GetSlurLeft() const override { return MusicObjectBase::GetSlurLeft(); }
  Link GetSlurRight() const override { return MusicObjectBase::GetSlurRight(); }
  Link GetTripletLeft() const override { return MusicObjectBase::GetTripletLeft(); }
  Link GetTripletRight() const override { return MusicObjectBase::GetTripletRight(); }
  Link GetBeam() const override { return MusicObjectBase::GetBeam(); }
  // These two answers do not depend on the note's state, so the tests can attach a tie or beam at
  // will; a connector answers false to both.
  bool CanTie() const override { return true; }
  bool CanBeam() const override { return true; }
  bool IsText() const override { return false; }
  int GetSpace() const override { return 1; }
  geom::Rect<int> GetExtents() const override { return {}; }
  void SetStave(const std::shared_ptr<IStave>& stave) override { MusicObjectBase::SetStave(stave); }
  void SetTrack(const std::shared_ptr<ITrack>& track) override { MusicObjectBase::SetTrack(track); }
  void SetTieLeft(const Link& link) override { MusicObjectBase::SetTieLeft(link); }
  void SetTieRight(const Link& link) override { MusicObjectBase::SetTieRight(link); }
  void SetSlurLeft(const Link& link) override { MusicObjectBase::SetSlurLeft(link); }
  void SetSlurRight(const Link& link) override { MusicObjectBase::SetSlurRight(link); }
  void SetTripletLeft(const Link& link) override { MusicObjectBase::SetTripletLeft(link); }
  void SetTripletRight(const Link& link) override { MusicObjectBase::SetTripletRight(link); }
  void SetBeam(const Link& link) override { MusicObjectBase::SetBeam(link); }
  std::weak_ptr<ISong> GetSong() const override { return MusicObjectBase::GetSong(); }
  INotifier* GetNotifier() const override { return MusicObjectBase::GetNotifier(); }
  IUndoManager* GetUndoManager() const override { return MusicObjectBase::GetUndoManager(); }
  // Equals the written length, so a tie or a grace type does not alter it here.
  Tick GetPlayDuration() const override { return m_duration; }
  int GetOrientation() const override { return m_orientation; }
  // A plain assignment: it takes no undo copy, sends no notice and does not check whether the
  // track is editable.
  void SetOrientation(int orientation) override { m_orientation = orientation; }
  ObjectAttributes GetAccidental() const override { return MusicObjectBase::GetAccidental(); }
  void NotifyChanged() const override { MusicObjectBase::NotifyChanged(); }

  std::string GetTypeName() const override { return "TestTieable"; }
  std::string GetDisplayName() const override { return "Test Tieable"; }
  std::uint64_t hashValue() const override;
  void NotifyRemoved() const override;
  PropertyMap GetProperties() const override { return GetBaseProperties(); }
  // The clone is a separate object with its own owner; making it does not file it in the song.
  std::shared_ptr<IUndoable> Clone() const override { return std::make_shared<TestTieable>(*this); }
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override { RestoreFromCopy(copy); }
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  int GetCategory() const override { return 0; }
  std::vector<int> GetEditFields() const override { return SharedEditFields(); }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Note; }
  // Throws std::bad_weak_ptr if no shared_ptr owns the object, for instance when it was built on
  // the stack.
  std::shared_ptr<MusicObjectBase> GetSharedThis() override { return shared_from_this(); }
  void BuildUndoObject() override;

  // Also a plain assignment. The id is kept per object, and both Clone and CopyFrom carry it
  // along.
  void SetClassId(int classId) { m_classId = classId; }

 private:
  int m_classId = kClassId;
  // Has no default here; the constructor sets it from the shape, and it answers for both written
  // and played length.
  Tick m_duration;
  int m_orientation = 0;
};

}  // namespace qv::test
