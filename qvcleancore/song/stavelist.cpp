#include "qvcleancore/song/stavelist.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>

#include "qvcleancore/graphics/ipagesize.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/object_id.h"
#include "qvcleancore/symbols/ascii_case.h"

namespace qv::StaveList {

std::uint64_t Insert(StaveVector& staves, INotifier& notifier, const std::shared_ptr<Stave>& stave) {
  std::uint64_t given = 0;
  if (stave->GetId() == 0) {
    given = GenerateObjectId();
    stave->SetId(given);
  } else {
    ReserveObjectId(stave->GetId());
  }
  // Every insert leaves the list numbered 0 to n - 1 in order; then a stave
  // numbered past the end goes last as number n, where the sort below would
  // put it, without sorting, renumbering and announcing every stave: so a
  // reader that appends thousands of staves stays linear.
  const int count = static_cast<int>(staves.size());
  if (staves.empty() || (stave->GetStaveNumber() >= count && staves.front()->GetStaveNumber() == 0 &&
                         staves.back()->GetStaveNumber() == count - 1)) {
    staves.push_back(stave);
    stave->SetStaveNumber(count);
    notifier.Notify(SignalType::StavesChanged);
    notifier.Notify(ActionType::Add, static_cast<const IPersistable*>(stave.get()));
    return given;
  }
  const auto byNumber = [](const std::shared_ptr<Stave>& a, const std::shared_ptr<Stave>& b) {
    return a->GetStaveNumber() < b->GetStaveNumber();
  };
  std::stable_sort(staves.begin(), staves.end(), byNumber);
  // The stave takes the place of its number, ahead of a stave that holds the
  // same number now: so a stave put back by undo returns to its own place,
  // and one brought in with a number pushes the staves from there back.
  staves.insert(std::lower_bound(staves.begin(), staves.end(), stave, byNumber), stave);
  Renumber(staves);
  notifier.Notify(SignalType::StavesChanged);
  notifier.Notify(ActionType::Add, static_cast<const IPersistable*>(stave.get()));
  return given;
}

std::uint64_t Add(StaveVector& staves, INotifier& notifier, const std::shared_ptr<Stave>& stave) {
  if (stave->GetStaveNumber() == 0) {
    int number = 0;
    if (!staves.empty()) {
      int largest = staves.front()->GetStaveNumber();
      for (const std::shared_ptr<Stave>& present : staves) {
        largest = std::max(largest, present->GetStaveNumber());
      }
      number = largest + 1;
    }
    // A plain store: the stave is on its way in and has nothing to record
    // or announce yet.
    stave->SetStaveNumberValue(number);
  }
  return Insert(staves, notifier, stave);
}

void Remove(StaveVector& staves, INotifier& notifier, const Stave* stave) {
  const auto before = staves.size();
  std::erase_if(staves, [stave](const std::shared_ptr<Stave>& present) { return present.get() == stave; });
  if (staves.size() != before) {
    notifier.Notify(SignalType::StavesChanged);
  }
}

void RemoveAll(StaveVector& staves, const StaveVector& toRemove) {
  // A set, so that removing thousands of staves is not staves x removed.
  const std::unordered_set<const Stave*> doomed = [&toRemove] {
    std::unordered_set<const Stave*> addresses;
    for (const std::shared_ptr<Stave>& stave : toRemove) {
      addresses.insert(stave.get());
    }
    return addresses;
  }();
  std::erase_if(staves, [&doomed](const std::shared_ptr<Stave>& present) { return doomed.contains(present.get()); });
}

void Renumber(StaveVector& staves) {
  int number = 0;
  for (const std::shared_ptr<Stave>& stave : staves) {
    stave->SetStaveNumber(number++);
  }
}

std::shared_ptr<Stave> FindByName(const StaveVector& staves, const std::string& name) {
  if (name.empty()) {
    return nullptr;
  }
  const std::string wanted = AsciiLowerCase(name);
  for (const std::shared_ptr<Stave>& stave : staves) {
    if (AsciiLowerCase(stave->GetStaveName()) == wanted) {
      return stave;
    }
  }
  return nullptr;
}

bool ContainsName(const StaveVector& staves, const std::string& name) {
  return !name.empty() && FindByName(staves, name) != nullptr;
}

std::shared_ptr<Stave> FindByNumber(const StaveVector& staves, int number) {
  for (const std::shared_ptr<Stave>& stave : staves) {
    if (stave->GetStaveNumber() == number) {
      return stave;
    }
  }
  return nullptr;
}

std::shared_ptr<Stave> FindUnique(const StaveVector& staves, graphics::OutputDeviceType device) {
  std::shared_ptr<Stave> found;
  for (const std::shared_ptr<Stave>& stave : staves) {
    if (stave->IsShown(device)) {
      if (found) {
        return nullptr;
      }
      found = stave;
    }
  }
  return found;
}

std::shared_ptr<Stave> FindPreviousShown(const StaveVector& staves, graphics::OutputDeviceType device,
                                         const Stave* stave, int low, int high) {
  auto it = std::find_if(staves.rbegin(), staves.rend(),
                         [stave](const std::shared_ptr<Stave>& present) { return present.get() == stave; });
  if (it == staves.rend()) {
    return nullptr;
  }
  for (++it; it != staves.rend(); ++it) {
    const int number = (*it)->GetStaveNumber();
    if (number >= low && number <= high && (*it)->IsShown(device)) {
      return *it;
    }
  }
  return nullptr;
}

StaveVector Filter(const StaveVector& staves, const std::function<bool(const Stave&)>& predicate) {
  StaveVector result;
  for (const std::shared_ptr<Stave>& stave : staves) {
    if (predicate(*stave)) {
      result.push_back(stave);
    }
  }
  return result;
}

std::vector<std::string> GetNames(const StaveVector& staves) {
  std::vector<std::string> names;
  names.reserve(staves.size());
  for (const std::shared_ptr<Stave>& stave : staves) {
    names.push_back(stave->GetStaveName());
  }
  return names;
}

namespace {

// The walk over the shown staves that both page helpers share. Calls
// overflow(stave, part, previous) when the stave does not fit on the part
// (counted from 0) and `previous` is the shown stave counted before it.
// Heights are summed in 64 bits and held to the int range at the end, so a
// document's spacing cannot overflow them.
template <typename Overflow>
std::pair<int, int> WalkPageParts(const StaveVector& staves, const IPageSize& page, int lineGap,
                                  graphics::OutputDeviceType device, Overflow overflow) {
  const geom::Size<int> size = page.GetSize();
  const geom::Rect<int> margins = page.GetMargins();
  const std::int64_t usable = std::int64_t{size.height} - margins.top - margins.bottom;
  std::int64_t partHeight = 0;
  std::int64_t sum = 0;
  int parts = 0;
  int lastOverflow = -1;
  std::shared_ptr<Stave> previous;
  for (std::size_t at = 0; at < staves.size();) {
    const std::shared_ptr<Stave>& stave = staves[at];
    if (!stave->IsShown(device)) {
      ++at;
      continue;
    }
    const std::int64_t height =
        (std::int64_t{stave->GetSpaceAbove()} + stave->GetSpaceBelow() + 4) * std::int64_t{lineGap};
    sum += height;
    partHeight += height;
    parts = std::max(parts, 1);
    if (partHeight > usable) {
      // A stave taller than the page fits on no part: counting it again
      // would never end.
      if (stave->GetStaveNumber() == lastOverflow || height > usable) {
        return {0, 0};
      }
      lastOverflow = stave->GetStaveNumber();
      overflow(stave, parts - 1, previous);
      ++parts;
      partHeight = 0;
      if (at + 1 == staves.size()) {
        break;
      }
      continue;  // the same stave again, at the start of the next part
    }
    previous = stave;
    ++at;
  }
  return {static_cast<int>(std::clamp<std::int64_t>(sum, 0, std::numeric_limits<int>::max())), parts};
}

}  // namespace

std::pair<int, int> GetPageStaveHeight(const StaveVector& staves, const IPageSize& page, int lineGap,
                                       graphics::OutputDeviceType device) {
  return WalkPageParts(staves, page, lineGap, device,
                       [](const std::shared_ptr<Stave>&, int, const std::shared_ptr<Stave>&) {});
}

std::pair<std::shared_ptr<Stave>, std::shared_ptr<Stave>> FindPageStaves(const StaveVector& staves,
                                                                         const IPageSize& page, int lineGap,
                                                                         graphics::OutputDeviceType device,
                                                                         int pageNumber) {
  if (staves.empty()) {
    return {};
  }
  const int parts = GetPageStaveHeight(staves, page, lineGap, device).second;
  if (parts == 0) {
    return {};
  }
  // Pages go round the parts; a page number below 1 counts back from the
  // last part.
  const std::int64_t offset = (std::int64_t{pageNumber} - 1) % parts;
  const int wanted = static_cast<int>(offset < 0 ? offset + parts : offset);
  std::shared_ptr<Stave> first = staves.front();
  std::shared_ptr<Stave> last;
  WalkPageParts(staves, page, lineGap, device,
                [&](const std::shared_ptr<Stave>& stave, int part, const std::shared_ptr<Stave>& previous) {
                  if (part + 1 == wanted) {
                    first = stave;
                  }
                  if (part == wanted) {
                    last = previous;
                  }
                });
  if (!last) {
    last = staves.back();
  }
  return {first, last};
}

std::string MakeUniqueName(const StaveVector& staves) {
  for (int n = 2;; ++n) {
    std::string name = "Untitled Stave " + std::to_string(n);
    if (!FindByName(staves, name)) {
      return name;
    }
  }
}

}  // namespace qv::StaveList
