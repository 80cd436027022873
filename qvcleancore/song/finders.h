#pragma once

// Finders: which object of one type is in force at a tick (the latest one at
// or before it; of several at the same tick, the last in list order),
// answered by walking a song list forwards. A query at or after the stretch
// last answered for continues from the finder's position; an earlier one
// (or the reset flag) starts again from the first entry.
//
// A finder owns nothing: the context and the list must outlive it and the
// entry at its position must stay in the list while it is in use. It belongs
// to one user and is used from one thread at a time.

#include <memory>

#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class IQVContext;
class IStave;
class MusicObjectBase;

class BaseFinder {
 public:
  // The tick that stands for "no later object".
  static constexpr Tick kNoTick = 2147483647;

  // Not started: the first query resets. A null list counts as an empty one.
  // With usePlayTicks an object takes over at its play tick (tick plus its
  // play-tick offset) instead of its tick.
  BaseFinder(IQVContext* context, ObjectType objectType, const ObjectList* list, bool usePlayTicks);
  virtual ~BaseFinder() = default;
  BaseFinder(const BaseFinder&) = delete;
  BaseFinder& operator=(const BaseFinder&) = delete;

  // Puts the position on the first entry to walk.
  virtual void Rewind() = 0;
  virtual bool HasKeySigAtStart() = 0;

  // The object of the type in force at the tick; empty when none is. A
  // negative tick logs "beat <tick> out of range (<span start> ... <next
  // tick>)" as an error and answers empty; the finder stays usable.
  std::shared_ptr<MusicObjectBase> GetMusicObjectAt(Tick tick, bool reset);
  // Positions the finder for tick 0.
  void Reset();

 protected:
  IQVContext* GetContext() const { return m_context; }
  const ObjectList& GetList() const { return *m_list; }
  void SetPosition(ObjectList::const_iterator position) { m_position = position; }

 private:
  // Takes the entry at the position and moves on; an object of the type
  // becomes the next one to take over, the previous next one the current.
  void TakeEntry();
  void ShiftTo(const std::shared_ptr<MusicObjectBase>& object);

  bool m_started = false;
  Tick m_spanStart = 0;
  std::shared_ptr<MusicObjectBase> m_current;
  Tick m_nextTick = 0;
  std::shared_ptr<MusicObjectBase> m_nextObject;
  IQVContext* m_context;
  ObjectType m_objectType;
  const ObjectList* m_list;
  ObjectList::const_iterator m_position;
  bool m_usePlayTicks;
};

// The finder of key signatures. Its searches cover the whole list, whatever
// the stave it is made for; it keeps the stave alive for its lifetime.
class KeySigFinder final : public BaseFinder {
 public:
  // keySigList is the song's key-signature list.
  KeySigFinder(IQVContext* context, const std::shared_ptr<IStave>& stave, const ObjectList* keySigList,
               bool usePlayTicks);

  // The first entry of the list the finder was made with (the song's
  // key-signature list), so that its position and its end always belong to
  // one list.
  void Rewind() override;
  // Whether the list holds a key signature at tick 0.
  bool HasKeySigAtStart() override;

  // The key of the key signature in force at the tick; when none is, the
  // settings' default key ("Defaults.KeySignature") in major.
  KeySigDetails GetKeySigDetailsAt(Tick tick, bool reset);
  KeySigDetails GetKeySigDetailsAt(Tick tick) { return GetKeySigDetailsAt(tick, false); }

 private:
  KeySigDetails DefaultKey() const;

  std::shared_ptr<IStave> m_stave;
};

}  // namespace qv
