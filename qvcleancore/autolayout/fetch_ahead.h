#pragma once

// The run's walks wait on memory: each visits tens of thousands of objects
// spread over the heap, and most of a visit is the wait for the object's
// first lines. These helpers ask for the object a few entries ahead of the
// one being looked at, so that the waits overlap instead of following one
// another. They only fetch: what a walk reads and its order stay the same.

#include <cstddef>
#include <memory>
#include <vector>

#include "qvcleancore/song/fetch_object.h"
#include "qvcleancore/song/object_list.h"

namespace qv::autolayout {

// How far ahead a walk fetches: enough to cover a wait, few enough that the
// lines are still there when the walk reaches them.
inline constexpr std::size_t kFetchAhead = 8;

// Fetches the object kFetchAhead entries after entries[at], if any.
template <typename T>
void FetchAheadOf(const std::vector<std::shared_ptr<T>>& entries, std::size_t at) {
  if (at + kFetchAhead < entries.size()) {
    FetchObject(entries[at + kFetchAhead].get());
  }
}

// Follows a walk of a list kFetchAhead entries ahead: Next(), called once
// for each entry the walk visits, fetches the object that far ahead.
class ListFetcher {
 public:
  explicit ListFetcher(const ObjectList& list) : m_lead(list.begin()), m_end(list.end()) {
    for (std::size_t i = 0; i < kFetchAhead && m_lead != m_end; ++i, ++m_lead) {
      FetchObject(m_lead->second.get());
    }
  }

  void Next() {
    if (m_lead != m_end) {
      FetchObject(m_lead->second.get());
      ++m_lead;
    }
  }

 private:
  ObjectList::const_iterator m_lead;
  ObjectList::const_iterator m_end;
};

}  // namespace qv::autolayout
