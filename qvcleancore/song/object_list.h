#pragma once

// The song's ordered object lists and the detach argument.

#include <cstdint>
#include <map>
#include <memory>

#include "qvcleancore/objects/ipersistable.h"

namespace qv {

// Key: the object's hashValue when it was inserted (not updated when the
// object changes later). Equal keys keep insertion order; walking the list
// visits score objects in tick order.
using ObjectList = std::multimap<std::uint32_t, std::shared_ptr<IPersistable>>;

// Why an object leaves the song: Keep when it is taken out to be put back
// (re-filing, undo restores), Delete when it is being deleted. Only Keep (0)
// and the rest are told apart.
enum class ShouldDelete : int {
  Keep = 0,
  Delete = 2,
};

}  // namespace qv
