#pragma once

// The score-object class of a listed object. A dynamic_cast across this
// class tree walks every base and compares type names: it costs more than
// the rest of filing an object, and readers and savers make one or more per
// object. Every object of one class answers alike, so the answer is kept
// per class, and later objects of it take a static cast.

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/musicobjectbase.h"

namespace qv {

namespace music_object_cast_detail {

enum class Kind : unsigned char { Static, None, Dynamic };

// The answers one thread has kept, one entry per class met (a few dozen at
// most), so readers on other threads need no lock. Plain data on purpose:
// a thread-local object with a destructor is unsafe with this toolchain's
// threads, whose storage is freed before such destructors run when a worker
// thread ends. A class met once the table is full takes the full cast.
struct KnownClasses {
  struct Entry {
    const std::type_info* type;
    Kind kind;
  };
  static constexpr std::size_t kCapacity = 96;

  const Kind* Find(const std::type_info* type) const {
    for (std::size_t i = 0; i < count; ++i) {
      if (entries[i].type == type) {
        return &entries[i].kind;
      }
    }
    return nullptr;
  }
  void Add(const std::type_info* type, Kind kind) {
    if (count < kCapacity) {
      entries[count++] = {type, kind};
    }
  }

  std::array<Entry, kCapacity> entries;
  std::size_t count;
};
static_assert(std::is_trivially_destructible_v<KnownClasses>);

// The object as a MusicObjectBase, the class's answer kept per thread.
// `staticPath` is the cast the answer stands for when the class reaches
// `From` only through MusicObjectBase.
template <class From, class StaticPath>
const MusicObjectBase* KeptCast(const From* object, StaticPath staticPath) {
  if (object == nullptr) {
    return nullptr;
  }
  thread_local KnownClasses classes{};
  const std::type_info* type = &typeid(*object);
  if (const Kind* known = classes.Find(type)) {
    switch (*known) {
      case Kind::Static:
        return staticPath(object);
      case Kind::None:
        return nullptr;
      case Kind::Dynamic:
        return dynamic_cast<const MusicObjectBase*>(object);
    }
  }
  const auto* music = dynamic_cast<const MusicObjectBase*>(object);
  Kind kind = Kind::None;
  if (music != nullptr) {
    // A class reaching `From` by a second way besides MusicObjectBase keeps
    // the full cast.
    kind = music == staticPath(object) ? Kind::Static : Kind::Dynamic;
  }
  classes.Add(type, kind);
  return music;
}

}  // namespace music_object_cast_detail

// The object as a MusicObjectBase; null when it is none (or null).
inline const MusicObjectBase* AsMusicObject(const IPersistable* object) {
  return music_object_cast_detail::KeptCast(
      object, [](const IPersistable* from) { return static_cast<const MusicObjectBase*>(from); });
}

// The selectable object as a MusicObjectBase; null when it is none (or null).
inline const MusicObjectBase* AsMusicObject(const ISelectable* object) {
  return music_object_cast_detail::KeptCast(object, [](const ISelectable* from) {
    return static_cast<const MusicObjectBase*>(static_cast<const IMusicObjectBase*>(from));
  });
}

// The undoable object as a MusicObjectBase; null when it is none (or null).
// Named apart: an object of several faces would make an overload ambiguous.
inline const MusicObjectBase* MusicObjectOfUndoable(const IUndoable* object) {
  return music_object_cast_detail::KeptCast(object, [](const IUndoable* from) {
    return static_cast<const MusicObjectBase*>(static_cast<const IMusicObjectBase*>(from));
  });
}

// The object as `To`, a class that derives from MusicObjectBase, sharing
// its ownership; null when it is none. The answer is kept per class as
// AsMusicObject keeps its own, so a walk over a song's notes pays for one
// full cast per class rather than one per note.
template <class To, class From>
std::shared_ptr<To> MusicObjectCast(const std::shared_ptr<From>& object) {
  static_assert(std::is_const_v<To> || !std::is_const_v<From>, "a cast never drops const");
  using Target = std::remove_const_t<To>;
  const MusicObjectBase* music = nullptr;
  if constexpr (std::is_base_of_v<MusicObjectBase, std::remove_const_t<From>>) {
    music = object.get();
  } else {
    music = AsMusicObject(object.get());
  }
  if (music == nullptr) {
    return nullptr;
  }
  using music_object_cast_detail::Kind;
  thread_local music_object_cast_detail::KnownClasses classes{};
  const std::type_info* type = &typeid(*music);
  const Target* target = nullptr;
  if (const Kind* known = classes.Find(type)) {
    target = *known == Kind::Static ? static_cast<const Target*>(music)
             : *known == Kind::None ? nullptr
                                    : dynamic_cast<const Target*>(music);
  } else {
    target = dynamic_cast<const Target*>(music);
    classes.Add(type, target == nullptr                          ? Kind::None
                      : target == static_cast<const Target*>(music) ? Kind::Static
                                                                    : Kind::Dynamic);
  }
  return target != nullptr ? std::shared_ptr<To>(object, const_cast<Target*>(target)) : nullptr;
}

// The selectable object's persistable face; null when it has none.
inline const IPersistable* PersistableOf(const ISelectable* object) {
  if (const MusicObjectBase* music = AsMusicObject(object)) {
    return music;
  }
  return dynamic_cast<const IPersistable*>(object);
}

// The object's undoable face, sharing its ownership; null when it has none.
template <class Object>
std::shared_ptr<const IUndoable> UndoableOf(const std::shared_ptr<Object>& object) {
  if (const MusicObjectBase* music = AsMusicObject(static_cast<const IPersistable*>(object.get()))) {
    return std::shared_ptr<const IUndoable>(object, static_cast<const IUndoable*>(music));
  }
  return std::dynamic_pointer_cast<const IUndoable>(object);
}

// The listed object's selectable face, sharing its ownership; null when it
// has none.
inline std::shared_ptr<const ISelectable> SelectableOf(const std::shared_ptr<IPersistable>& object) {
  if (const MusicObjectBase* music = AsMusicObject(object.get())) {
    return std::shared_ptr<const ISelectable>(object, static_cast<const ISelectable*>(music));
  }
  return std::dynamic_pointer_cast<const ISelectable>(object);
}

inline MusicObjectBase* AsMusicObject(IPersistable* object) {
  return const_cast<MusicObjectBase*>(AsMusicObject(static_cast<const IPersistable*>(object)));
}

// The object's score-object face: a MusicObjectBase's, or that of another
// class that has one (a stave); null when it has none.
inline const IMusicObjectBase* ScoreFaceOf(const IPersistable* object) {
  if (const MusicObjectBase* music = AsMusicObject(object)) {
    return music;
  }
  return dynamic_cast<const IMusicObjectBase*>(object);
}

// Sharing the object's ownership.
inline std::shared_ptr<MusicObjectBase> AsMusicObject(const std::shared_ptr<IPersistable>& object) {
  MusicObjectBase* music = AsMusicObject(object.get());
  return music != nullptr ? std::shared_ptr<MusicObjectBase>(object, music) : nullptr;
}

}  // namespace qv
