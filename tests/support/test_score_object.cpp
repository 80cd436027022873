/*
 * Builds a minimal score object and a ready-made song around it for tests of the song model. The
 * environment wires one notifier and one undo manager into the song and into the tracks, staves
 * and objects it makes. Its Add methods also file the result in the song, while MakeObject leaves
 * that to the caller. An edit through SetValue runs from the guard to the undo copy, then the new
 * value, then the notification.
 */
#include "tests/support/test_score_object.h"

#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/song/edit_values.h"

#include <utility>

#include "common/log.h"

namespace qv::test {

TestScoreObject::TestScoreObject(std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
                                 const Placement& placement)
    : MusicObjectBase(nullptr, std::move(song), notifier, undoManager, placement.track, placement.stave, placement.tick,
                      placement.pitch, placement.type, ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_listType(placement.listType) {}

// The key takes in tick and pitch but not the value, so SetValue leaves it alone and two objects
// at the same tick and pitch share a key.
std::uint64_t TestScoreObject::hashValue() const {
  return ScoreObjectKey(GetTick(), GetPitch());
}

void TestScoreObject::NotifyRemoved() const {
  if (GetNotifier() != nullptr) {
    GetNotifier()->Notify(ActionType::Remove, this);
  }
}

PropertyMap TestScoreObject::GetProperties() const {
  PropertyMap properties = GetBaseProperties();
  properties["value"] = std::to_string(m_value);
  return properties;
}

std::shared_ptr<IUndoable> TestScoreObject::Clone() const { return std::make_shared<TestScoreObject>(*this); }

void TestScoreObject::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

// An object of another class makes the reference cast throw std::bad_cast before any field has
// changed. The extents and the disconnect count are not assigned here, though Clone's copy
// constructor does carry them over.
IPersistable& TestScoreObject::CopyFrom(const IPersistable& other) {
  const auto& object = dynamic_cast<const TestScoreObject&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(object));
  m_listType = object.m_listType;
  m_value = object.m_value;
  NotifyChanged();
  return *this;
}

void TestScoreObject::BuildUndoObject() { TakeUndoCopy(); }

void TestScoreObject::SetValue(int value) {
  if (!IsTrackEditable() || value == m_value) {
    return;
  }
  // Must come before the assignment, or the undo copy would already hold the new value.
  BuildUndoObject();
  m_value = value;
  NotifyChanged();
}

// The song is declared last, so the members whose addresses it receives are constructed before it
// and destroyed after it.
TestSongEnvironment::TestSongEnvironment()
    : undoManager([](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }),
      song(Song::Create(nullptr, &notifier, &undoManager, config, 960)) {}

std::shared_ptr<Track> TestSongEnvironment::AddTrack(const std::string& name) {
  auto track = Track::Create(nullptr, song, &notifier, &undoManager, name, 0, 0, "", Track::kDefaultColour, 0, 64,
                             TrackFlags{}, 0);
  song->AddToList(track);
  return track;
}

// The count is read before the add: with two staves in the song, the new one is given number 2.
std::shared_ptr<Stave> TestSongEnvironment::AddStave(const std::string& name) {
  return AddStave(name, static_cast<int>(song->GetStaves().size()));
}

std::shared_ptr<Stave> TestSongEnvironment::AddStave(const std::string& name, int number) {
  auto stave = std::make_shared<Stave>(nullptr, song, &notifier, &undoManager, 0, 10, 10, name, true, true, 1, number,
                                       true, true, false, false);
  song->AddToList(stave);
  return stave;
}

std::shared_ptr<TestScoreObject> TestSongEnvironment::MakeObject(const TestScoreObject::Placement& placement) {
  return std::make_shared<TestScoreObject>(song, &notifier, &undoManager, placement);
}

std::shared_ptr<TestScoreObject> TestSongEnvironment::MakeObject(Tick tick, NotePitch pitch) {
  TestScoreObject::Placement placement;
  placement.tick = tick;
  placement.pitch = pitch;
  return MakeObject(placement);
}

std::shared_ptr<TestScoreObject> TestSongEnvironment::AddObject(Tick tick, NotePitch pitch) {
  auto object = MakeObject(tick, pitch);
  song->AddToList(object);
  return object;
}

void TestScoreObject::GatherEditValues(EditSelectedValues& values) const { values.velocities.insert(m_value); }

}  // namespace qv::test
