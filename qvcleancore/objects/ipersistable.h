#pragma once

// The face of every persistent object (score objects, tracks, staves, the
// song): identity, list membership, names and property list.

#include <cstdint>
#include <map>
#include <string>

#include "qvcleancore/objects/object_type.h"

namespace qv {

// Property name to value text, ordered by name: what the JSON export writes
// and what object dumps show.
using PropertyMap = std::map<std::string, std::string>;

class IPersistable {
 public:
  virtual ~IPersistable() = default;

  // Which of the song's containers holds the object (None for objects that
  // are never filed).
  virtual ListType GetListType() const = 0;
  // A fixed number per class (Track 341, Stave 329, the song 351, ...).
  virtual int GetClassId() const = 0;
  virtual ObjectType GetObjectType() const = 0;
  // Identifier-like class name (the JSON export's name).
  virtual std::string GetTypeName() const = 0;
  // Readable class name.
  virtual std::string GetDisplayName() const = 0;
  // The key under which the object is filed in its song list. Depends only on
  // values whose setters re-file the object (tick, and pitch for note-like
  // objects).
  virtual std::uint64_t hashValue() const = 0;
  // True when the other object has this object's id: an object and its undo
  // copies count as the same object.
  virtual bool IsSameObject(const IPersistable& other) const = 0;
  // 0 until the object is given an id.
  virtual std::uint64_t GetId() const = 0;
  // Stores the id and does nothing else.
  virtual void SetId(std::uint64_t id) = 0;
  // The operation number at which the object's last undo copy was taken.
  virtual std::int64_t GetLastOpCount() const = 0;
  // Publishes the object's removal (ActionType::Remove with the object).
  virtual void NotifyRemoved() const = 0;
  virtual PropertyMap GetProperties() const = 0;
  // True when the last-copy operation number equals the given one (widened
  // with its sign).
  virtual bool IsLastOpCount(int operationNumber) const = 0;
};

}  // namespace qv
