#pragma once

// The score-object class of a listed object. A dynamic_cast across this
// class tree walks every base and compares type names: it costs more than
// the rest of filing an object, and readers and savers make one or more per
// object. Every object of one class answers alike, so the answer is kept
// per class, and later objects of it take a static cast.

#include <memory>
#include <typeinfo>
#include <vector>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/musicobjectbase.h"

namespace qv {

// The object as a MusicObjectBase; null when it is none (or null).
inline const MusicObjectBase* AsMusicObject(const IPersistable* object) {
  if (object == nullptr) {
    return nullptr;
  }
  enum class Kind { Static, None, Dynamic };
  struct Known {
    const std::type_info* type;
    Kind kind;
  };
  // Per thread, so that readers on other threads need no lock; it holds one
  // entry per class met, a few dozen at most.
  thread_local std::vector<Known> classes;
  const std::type_info* type = &typeid(*object);
  for (const Known& known : classes) {
    if (known.type == type) {
      switch (known.kind) {
        case Kind::Static:
          return static_cast<const MusicObjectBase*>(object);
        case Kind::None:
          return nullptr;
        case Kind::Dynamic:
          return dynamic_cast<const MusicObjectBase*>(object);
      }
    }
  }
  const auto* music = dynamic_cast<const MusicObjectBase*>(object);
  Kind kind = Kind::None;
  if (music != nullptr) {
    // A class reaching IPersistable by a second way besides MusicObjectBase
    // keeps the full cast.
    kind = music == static_cast<const MusicObjectBase*>(object) ? Kind::Static : Kind::Dynamic;
  }
  classes.push_back({type, kind});
  return music;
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
