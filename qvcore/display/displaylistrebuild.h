#pragma once

// The display objects of the whole current page, for one output device, in
// drawing order: staves, globals, each track's notes, extras and texts, the
// play markers. The page window flushes the list and constructs the rulers
// first, and rebuilds only a page that has at least one line.
//
// The note walk guards itself against damaged entries of the song's lists:
// an entry whose pointer is not even a plausible address, or whose reference
// does not own its object, is logged as a fault of the song and skipped; the
// walk never reads through such a pointer.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/geom.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"
#include "qvcore/display/displayable.h"

namespace qv {

class IMusicObjectBase;
class IQVCoreContext;
class ISong;
class ITrack;

// The size of a text in page units (stave titles).
using TextMeasure = std::function<geom::Size<int>(const std::string& text)>;
// The [start, end) ticks of the range to show.
using TickRangeSource = std::function<std::pair<Tick, Tick>()>;

// Whether the track's objects are drawn on the device: hidden tracks are
// left off the screen and metafiles, unprintable ones off printouts.
bool TrackShown(const ITrack& track, graphics::OutputDeviceType device);

// Appends the page's display objects to the context's display list; does
// not empty it.
void RebuildDisplayList(IQVCoreContext* context, const std::shared_ptr<ISong>& song, graphics::OutputDeviceType device,
                        const TextMeasure& measure);

// The display objects of the list's score objects with start <= tick < end,
// in list order; walks a copy of the list. An end mark counts with the tick
// before its own: the one on the bar line that ends a page is that page's
// final bar line.
std::vector<DisplayablePtr> CreateDisplaysForRange(IQVCoreContext* context, const ObjectList& list,
                                                   graphics::OutputDeviceType device, const TickRangeSource& range);
std::vector<DisplayablePtr> CreateDisplaysInRange(IQVCoreContext* context, const ObjectList& list,
                                                  graphics::OutputDeviceType device, Tick start, Tick end);
// The display objects of the text list's objects of the track (all of them
// when the track is empty); no tick filter.
std::vector<DisplayablePtr> CreateTextListDisplays(IQVCoreContext* context, const ISong& song,
                                                   graphics::OutputDeviceType device,
                                                   const std::shared_ptr<ITrack>& track);
// One track's notes, then its extras; nothing for a track hidden on the
// screen or a metafile, or not printable on a printer.
std::vector<DisplayablePtr> ComputeDisplayNotes(IQVCoreContext* context, const ObjectList& notes,
                                                const ObjectList& extras, graphics::OutputDeviceType device,
                                                const std::shared_ptr<ITrack>& track);
// The guarded walk over the current page's tick range.
std::vector<DisplayablePtr> ComputeNotesOfPage(IQVCoreContext* context, const ObjectList& list,
                                               graphics::OutputDeviceType device,
                                               const std::shared_ptr<ITrack>& track);

struct DisplayNoteComputer {
  // Walks the list from the first key of the range and ends at the first
  // object at or after `end` (the list is in tick order). Takes the objects of the track
  // (any, when empty) whose stave is shown on the device and lies in the
  // layout's current ruler. Empty when the layout has no rulers.
  static std::vector<DisplayablePtr> ComputeNotesInRange(IQVCoreContext* context, const ObjectList& list,
                                                         graphics::OutputDeviceType device, Tick start, Tick end,
                                                         const std::shared_ptr<ITrack>& track);
};

// The guarded walk itself: `bucketOf` says where a taken object's display
// objects go (null: the object is not taken). It starts at the first key of
// the range, so a page late in the song costs no more than an early one, and
// leaves alone the objects before the range, which have no place on the
// page.
void WalkNotesInRange(IQVCoreContext* context, const ObjectList& list, graphics::OutputDeviceType device, Tick start,
                      Tick end, const std::function<std::vector<DisplayablePtr>*(const IMusicObjectBase&)>& bucketOf);
// The same over the extras list, with the connectors that begin before the
// range and end in it (found through the links of the note list's objects
// in the range), each in its place in the list's order.
void WalkExtrasInRange(IQVCoreContext* context, const ObjectList& notes, const ObjectList& extras,
                       graphics::OutputDeviceType device, Tick start, Tick end,
                       const std::function<std::vector<DisplayablePtr>*(const IMusicObjectBase&)>& bucketOf);

// Why a list entry's stored object pointer cannot be walked, or null when it
// can. Only looks at the pointer's value: null, misaligned, or outside the
// 48-bit user address space; it never reads through the pointer, since a
// pointer that is suspect may point anywhere.
const char* GetUnwalkableReason(const void* object);

}  // namespace qv
