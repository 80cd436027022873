#pragma once

// Operations on a song's stave vector, which is kept sorted by stave number
// with every stave's number equal to its position.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/song/stave.h"

namespace qv {

class INotifier;
class IPageSize;

namespace StaveList {

// Gives the stave an id when it has none (a stave that brings one keeps it,
// and later ids stay above it), puts it in stave-number order ahead of a
// stave with the same number, numbers every stave by its position and
// publishes StavesChanged, then Add with the stave. Returns the id given, 0
// when the stave had one.
std::uint64_t Insert(StaveVector& staves, INotifier& notifier, const std::shared_ptr<Stave>& stave);
// A stave numbered 0 first goes to the end (its number becomes the largest
// present plus 1, without a notice); then Insert.
std::uint64_t Add(StaveVector& staves, INotifier& notifier, const std::shared_ptr<Stave>& stave);
// Removes every entry holding the stave, keeping the others' order and
// numbers; publishes StavesChanged when one was removed.
void Remove(StaveVector& staves, INotifier& notifier, const Stave* stave);
// Removes the staves that are also in the second vector; publishes nothing
// and renumbers nothing.
void RemoveAll(StaveVector& staves, const StaveVector& toRemove);
// Gives every stave its position as its number.
void Renumber(StaveVector& staves);
// The first stave whose name equals the name ignoring (ASCII) case; an empty
// name finds none.
std::shared_ptr<Stave> FindByName(const StaveVector& staves, const std::string& name);
bool ContainsName(const StaveVector& staves, const std::string& name);
std::shared_ptr<Stave> FindByNumber(const StaveVector& staves, int number);
// The one stave shown on the device; empty when none or several are.
std::shared_ptr<Stave> FindUnique(const StaveVector& staves, graphics::OutputDeviceType device);
// Walking back from before the stave: the first one shown on the device whose
// number lies in [low, high]; empty when none, or when the stave is not in
// the vector.
std::shared_ptr<Stave> FindPreviousShown(const StaveVector& staves, graphics::OutputDeviceType device,
                                         const Stave* stave, int low, int high);
StaveVector Filter(const StaveVector& staves, const std::function<bool(const Stave&)>& predicate);
std::vector<std::string> GetNames(const StaveVector& staves);
// How the staves shown on the device spread over pages: each shown stave is
// (spaceAbove + spaceBelow + 4) line gaps high, and a page holds the paper
// height less the top and bottom margins. Walking the staves in order, a
// stave that overflows the current part starts the next part and is counted
// again there (its height enters the sum twice), unless it is the last
// stave. Returns {sum of the counted heights, number of parts}; {0, 0} when
// no stave is shown, or when one stave alone is taller than a page.
std::pair<int, int> GetPageStaveHeight(const StaveVector& staves, const IPageSize& page, int lineGap,
                                       graphics::OutputDeviceType device);
// The first and the last stave of the part of the walk above that the page
// (counted from 1, taken round the number of parts) shows: the part begins
// with the stave that overflowed the part before it (the vector's first
// stave for the first part) and ends before the stave that overflows it
// (the vector's final stave for the last part). Both empty when the vector
// is empty or no part fits.
std::pair<std::shared_ptr<Stave>, std::shared_ptr<Stave>> FindPageStaves(const StaveVector& staves,
                                                                         const IPageSize& page, int lineGap,
                                                                         graphics::OutputDeviceType device,
                                                                         int pageNumber);
// "Untitled Stave 2", or the first of "Untitled Stave 3", 4, ... that no
// stave has (ignoring case).
std::string MakeUniqueName(const StaveVector& staves);

}  // namespace StaveList
}  // namespace qv
