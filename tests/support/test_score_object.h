#pragma once

// A small score object for tests of the song model, built on MusicObjectBase
// the way every concrete score class is: it can be filed in any list (its
// list type is chosen when it is made), keys itself like a note (tick * 200 +
// pitch + 300), takes its undo copy through RegisterUndoCopy, restores
// through RestoreFromCopy and has one field of its own (value) with a guarded
// setter, so that tests can see a class's own fields travel through undo.
//
// TestSongEnvironment builds what a song needs (notifier, undo manager with
// its lists, an empty settings store) and a song.

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/settings/config.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"

namespace qv::test {

class TestScoreObject final : public std::enable_shared_from_this<TestScoreObject>, public MusicObjectBase {
 public:
  static constexpr int kClassId = 900;

  struct Placement {
    Tick tick = 0;
    NotePitch pitch = 0;
    ObjectType type = ObjectType::Note;
    ListType listType = ListType::NoteList;
    std::shared_ptr<ITrack> track;
    std::shared_ptr<IStave> stave;
  };

  // Not yet in any list.
  TestScoreObject(std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
                  const Placement& placement);
  TestScoreObject(const TestScoreObject&) = default;

  int GetClassId() const override { return kClassId; }
  ListType GetListType() const override { return m_listType; }
  std::string GetTypeName() const override { return "TestScoreObject"; }
  std::string GetDisplayName() const override { return "Test Score Object"; }
  std::uint64_t hashValue() const override;
  void NotifyRemoved() const override;
  PropertyMap GetProperties() const override;  // the base entries and "value"
  std::shared_ptr<IUndoable> Clone() const override;
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  int GetCategory() const override { return 0; }
  std::vector<int> GetEditFields() const override { return SharedEditFields(); }
  // The extents tests set (empty by default).
  geom::Rect<int> GetExtents() const override { return extents; }
  geom::Rect<int> extents;
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Note; }
  std::shared_ptr<MusicObjectBase> GetSharedThis() override { return shared_from_this(); }
  void BuildUndoObject() override;
  void Disconnect() override { ++m_disconnects; }
  // Adds its value to the velocity set, so that gathering can be seen.
  void GatherEditValues(EditSelectedValues& values) const override;

  int GetValue() const { return m_value; }
  // Guarded like every score-object setter.
  void SetValue(int value);
  int DisconnectCount() const { return m_disconnects; }

 private:
  ListType m_listType;
  int m_value = 0;
  int m_disconnects = 0;
};

struct TestSongEnvironment {
  TestSongEnvironment();

  // A track with the usual values of a new track, added to the song.
  std::shared_ptr<Track> AddTrack(const std::string& name);
  // A stave added to the song: numbered after the song's staves, or with the
  // given number (which the song turns into a position).
  std::shared_ptr<Stave> AddStave(const std::string& name);
  std::shared_ptr<Stave> AddStave(const std::string& name, int number);
  // A score object of the song, not yet in any list.
  std::shared_ptr<TestScoreObject> MakeObject(const TestScoreObject::Placement& placement);
  std::shared_ptr<TestScoreObject> MakeObject(Tick tick, NotePitch pitch = 0);
  // The same, filed with the song's one-argument add.
  std::shared_ptr<TestScoreObject> AddObject(Tick tick, NotePitch pitch = 0);

  Notifier notifier;
  UndoManager undoManager;
  Config config;
  std::shared_ptr<Song> song;
};

}  // namespace qv::test
