#include "qvcore/display/displaylistrebuild.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <thread>
#include <unordered_map>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/list_entry_check.h"
#include "qvcleancore/song/playmarkerset.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcore/display/displaylist.h"
#include "qvcore/display/displayobjectfactory.h"
#include "qvcore/layout/layout.h"
#include "qvcore/layout/pagedetails.h"
#include "qvcore/layout/ruler.h"

namespace qv {

namespace displaylist_rebuild_detail {

using Displays = std::vector<DisplayablePtr>;

void Append(Displays& to, Displays&& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

bool IsScreenLike(graphics::OutputDeviceType device) {
  return device == graphics::OutputDeviceType::Screen || device == graphics::OutputDeviceType::Metafile;
}

}  // namespace displaylist_rebuild_detail

bool TrackShown(const ITrack& track, graphics::OutputDeviceType device) {
  const auto* concrete = dynamic_cast<const Track*>(&track);
  if (concrete == nullptr) return true;
  if (displaylist_rebuild_detail::IsScreenLike(device)) return concrete->IsVisible();
  if (device == graphics::OutputDeviceType::Printer) return concrete->IsPrintable();
  return true;
}

namespace displaylist_rebuild_detail {

std::pair<Tick, Tick> CurrentPageTicks(IQVCoreContext* context) {
  const PageDetails* pages = context->GetPageDetails();
  if (pages == nullptr) return {0, 0};
  return pages->GetPageTicks(context->GetCurrentPage());
}

// A stave that is shown on the device and lies in the current ruler.
bool StaveShown(const IMusicObjectBase& object, graphics::OutputDeviceType device, const Layout& layout) {
  const std::shared_ptr<IStave> istave = object.GetStave();
  if (!istave) return true;
  const auto stave = std::dynamic_pointer_cast<Stave>(istave);
  if (!stave) return false;
  if (IsScreenLike(device)) {
    if (stave->IsHidden()) return false;
  } else if (device == graphics::OutputDeviceType::Printer) {
    if (!stave->IsPrintable()) return false;
  } else {
    return false;
  }
  const std::shared_ptr<Ruler> ruler = layout.GetCurrentRuler();
  return ruler && ruler->ContainsStave(stave);
}

std::vector<std::shared_ptr<IPersistable>> EntriesOf(ObjectList::const_iterator first,
                                                     ObjectList::const_iterator last) {
  std::vector<std::shared_ptr<IPersistable>> entries;
  for (; first != last; ++first) entries.push_back(first->second);
  return entries;
}

enum class WalkStep { Next, End };

// One entry of the guarded walk: a damaged or non-owning entry is logged
// and skipped; an object at or after the end ends the walk; one before the
// start is left alone (it has no place on the page, and asking for its
// display objects would only log that).
WalkStep WalkEntry(IQVCoreContext* context, const ObjectList::value_type& listEntry, graphics::OutputDeviceType device,
                   Tick start, Tick end, const Layout& layout,
                   const std::function<Displays*(const IMusicObjectBase&)>& bucketOf) {
  const auto& [key, entry] = listEntry;
  const void* address = entry.get();
  if (const char* reason = GetUnwalkableReason(address)) {
    QV_LOG_ERROR("display: a note list holds an object that cannot be walked - key {}, at {}: {}; skipping", key,
                 address, reason);
    return WalkStep::Next;
  }
  if (entry.use_count() == 0) {
    QV_LOG_ERROR(
        "display: a note list holds a reference that does not own its object - key {}, at {}; skipping it, "
        "because copying it would destroy the object again (thread {})",
        key, address, std::hash<std::thread::id>{}(std::this_thread::get_id()));
    return WalkStep::Next;
  }
  const auto object = std::dynamic_pointer_cast<IMusicObjectBase>(entry);
  if (!object) return WalkStep::Next;
  const Tick tick = object->GetTick();
  // The list is in tick order: nothing after this can be on the page.
  if (tick >= end) return WalkStep::End;
  if (tick < start) return WalkStep::Next;
  Displays* bucket = bucketOf(*object);
  if (bucket == nullptr || !StaveShown(*object, device, layout)) return WalkStep::Next;
  Append(*bucket, DisplayObjectFactory::CreateDisplaysFor(context, object, device));
  return WalkStep::Next;
}

// The entries of the extras list for the connectors (ties, slurs, tuplet
// brackets, beams) that begin before the range and end in it: each is
// linked from an object of the range in the note list (or from one at the
// range's end, where a beam may still end). In list order.
std::vector<ObjectList::const_iterator> ConnectorsReachingIn(const ObjectList& notes, const ObjectList& extras,
                                                             Tick start, Tick end) {
  std::vector<const MusicObjectBase*> found;
  const auto take = [&found, start](const Links::Link& link) {
    if (link && link->GetTick() < start && std::find(found.begin(), found.end(), link.get()) == found.end()) {
      found.push_back(link.get());
    }
  };
  const auto [first, last] = ListRangeForTicks(notes, start, end);
  for (auto it = first; it != last; ++it) {
    if (GetUnwalkableReason(it->second.get()) != nullptr || it->second.use_count() == 0) continue;
    const auto* object = dynamic_cast<const MusicObjectBase*>(it->second.get());
    if (object == nullptr || object->GetTick() < start || object->GetTick() > end) continue;
    const Links& links = object->GetLinks();
    take(links.tieLeft());
    take(links.tieRight());
    take(links.slurLeft());
    take(links.slurRight());
    take(links.tripletLeft());
    take(links.tripletRight());
    take(links.beam());
  }
  // Where each stands in the list: by key, then by place among equal keys.
  std::vector<std::pair<std::size_t, ObjectList::const_iterator>> placed;
  for (const MusicObjectBase* connector : found) {
    const auto [from, to] = extras.equal_range(connector->hashValue());
    std::size_t ordinal = 0;
    for (auto it = from; it != to; ++it, ++ordinal) {
      if (it->second.get() == static_cast<const IPersistable*>(connector)) {
        placed.emplace_back(ordinal, it);
        break;
      }
    }
  }
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    return a.second->first != b.second->first ? a.second->first < b.second->first : a.first < b.first;
  });
  std::vector<ObjectList::const_iterator> entries;
  for (const auto& [ordinal, it] : placed) entries.push_back(it);
  return entries;
}

Displays GetDataToCompute(IQVCoreContext* context, const std::shared_ptr<ISong>& song,
                          graphics::OutputDeviceType device, const TextMeasure& measure) {
  // The stave objects of every ruler of the page first (lines, titles,
  // clefs, braces, bar lines, bar numbers), so the music draws over them.
  Layout* layout = context->GetLayout();
  Displays out = layout != nullptr ? layout->ComputeStaves(device, measure) : Displays{};
  Append(out, CreateDisplaysForRange(context, song->GetGlobalsList(), device,
                                     [context] { return CurrentPageTicks(context); }));
  // Each list is walked once for all tracks (a walk per track would cost the
  // page a pass over the list for every instrument); each shown track's
  // objects are then given in the song's track order, its notes before its
  // extras, as a walk per track would give them.
  const ISong::TrackVector& tracks = song->GetTracks();
  std::unordered_map<const ITrack*, std::size_t> shownTracks;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    if (TrackShown(*tracks[i], device)) shownTracks.emplace(tracks[i].get(), i);
  }
  std::vector<Displays> notes(tracks.size());
  std::vector<Displays> extras(tracks.size());
  const auto [start, end] = CurrentPageTicks(context);
  const auto bucketIn = [&shownTracks](std::vector<Displays>& buckets) {
    return [&shownTracks, &buckets](const IMusicObjectBase& object) -> Displays* {
      const auto found = shownTracks.find(object.GetTrack().get());
      return found != shownTracks.end() ? &buckets[found->second] : nullptr;
    };
  };
  WalkNotesInRange(context, song->GetNoteList(), device, start, end, bucketIn(notes));
  WalkExtrasInRange(context, song->GetNoteList(), song->GetExtrasList(), device, start, end, bucketIn(extras));
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    Append(out, std::move(notes[i]));
    Append(out, std::move(extras[i]));
    Append(out, CreateTextListDisplays(context, *song, device, tracks[i]));
  }
  if (const PlayMarkerSet* markers = song->GetPlayMarkers()) {
    for (const std::shared_ptr<PlayMarker>& marker : markers->GetMarkers()) {
      if (marker) Append(out, DisplayObjectFactory::CreateDisplayObjects(context, marker, device));
    }
  }
  return out;
}

}  // namespace displaylist_rebuild_detail

using namespace displaylist_rebuild_detail;

void RebuildDisplayList(IQVCoreContext* context, const std::shared_ptr<ISong>& song, graphics::OutputDeviceType device,
                        const TextMeasure& measure) {
  if (context == nullptr || !song) return;
  DisplayList* list = context->GetDisplayList();
  if (list == nullptr) return;
  list->AddObjects(GetDataToCompute(context, song, device, measure));
}

Displays CreateDisplaysForRange(IQVCoreContext* context, const ObjectList& list, graphics::OutputDeviceType device,
                                const TickRangeSource& range) {
  const auto [start, end] = range();
  return CreateDisplaysInRange(context, list, device, start, end);
}

Displays CreateDisplaysInRange(IQVCoreContext* context, const ObjectList& list, graphics::OutputDeviceType device,
                               Tick start, Tick end) {
  Displays out;
  // Making display objects may change the list (a beam split at a system
  // break, say): walk a copy of the entries that can lie in the range. The
  // range's end tick is taken too, for the end marks below.
  std::vector<std::shared_ptr<IPersistable>> copy;
  if (end > start) {
    const auto [first, last] = ListRangeForTicks(list, start, end);
    copy = EntriesOf(first, last);
  }
  for (const std::shared_ptr<IPersistable>& entry : copy) {
    const auto object = std::dynamic_pointer_cast<IMusicObjectBase>(entry);
    if (!object) continue;
    Tick tick = object->GetTick();
    // An end mark closes the bar before it: a system ends at the bar line on
    // which its end mark stands, and the mark is shown there as the final
    // bar line, so it belongs to the range that holds the tick before it.
    if (object->GetObjectType() == ObjectType::EndMark && tick != std::numeric_limits<Tick>::min()) --tick;
    if (start <= tick && tick < end) Append(out, DisplayObjectFactory::CreateDisplaysFor(context, object, device));
  }
  return out;
}

Displays CreateTextListDisplays(IQVCoreContext* context, const ISong& song, graphics::OutputDeviceType device,
                                const std::shared_ptr<ITrack>& track) {
  Displays out;
  for (const std::shared_ptr<IPersistable>& entry : song.GetTextList()) {
    const auto object = std::dynamic_pointer_cast<IMusicObjectBase>(entry);
    if (!object) continue;
    if (track && object->GetTrack() != track) continue;
    Append(out, DisplayObjectFactory::CreateDisplayObjects(context, object, device));
  }
  return out;
}

Displays ComputeDisplayNotes(IQVCoreContext* context, const ObjectList& notes, const ObjectList& extras,
                             graphics::OutputDeviceType device, const std::shared_ptr<ITrack>& track) {
  if (track && !TrackShown(*track, device)) return {};
  Displays out = ComputeNotesOfPage(context, notes, device, track);
  const auto [start, end] = CurrentPageTicks(context);
  WalkExtrasInRange(context, notes, extras, device, start, end, [&track, &out](const IMusicObjectBase& object) {
    return track && object.GetTrack() != track ? nullptr : &out;
  });
  return out;
}

Displays ComputeNotesOfPage(IQVCoreContext* context, const ObjectList& list, graphics::OutputDeviceType device,
                            const std::shared_ptr<ITrack>& track) {
  const auto [start, end] = CurrentPageTicks(context);
  return DisplayNoteComputer::ComputeNotesInRange(context, list, device, start, end, track);
}

Displays DisplayNoteComputer::ComputeNotesInRange(IQVCoreContext* context, const ObjectList& list,
                                                  graphics::OutputDeviceType device, Tick start, Tick end,
                                                  const std::shared_ptr<ITrack>& track) {
  Displays out;
  WalkNotesInRange(context, list, device, start, end, [&track, &out](const IMusicObjectBase& object) -> Displays* {
    return track && object.GetTrack() != track ? nullptr : &out;
  });
  return out;
}

void WalkNotesInRange(IQVCoreContext* context, const ObjectList& list, graphics::OutputDeviceType device, Tick start,
                      Tick end, const std::function<Displays*(const IMusicObjectBase&)>& bucketOf) {
  const Layout* layout = context != nullptr ? context->GetLayout() : nullptr;
  if (layout == nullptr || !layout->HasRulers()) return;
  // The list is in tick order: the walk starts at the range's first key.
  for (auto it = ListRangeForTicks(list, start, start).first; it != list.end(); ++it) {
    if (WalkEntry(context, *it, device, start, end, *layout, bucketOf) == WalkStep::End) break;
  }
}

void WalkExtrasInRange(IQVCoreContext* context, const ObjectList& notes, const ObjectList& extras,
                       graphics::OutputDeviceType device, Tick start, Tick end,
                       const std::function<Displays*(const IMusicObjectBase&)>& bucketOf) {
  const Layout* layout = context != nullptr ? context->GetLayout() : nullptr;
  if (layout == nullptr || !layout->HasRulers()) return;
  // The connectors that begin before the range and reach into it first, in
  // list order among the others.
  const std::vector<ObjectList::const_iterator> earlier = ConnectorsReachingIn(notes, extras, start, end);
  auto next = earlier.begin();
  for (auto it = ListRangeForTicks(extras, start, start).first; it != extras.end(); ++it) {
    for (; next != earlier.end() && (*next)->first <= it->first; ++next) {
      WalkEntry(context, **next, device, std::numeric_limits<Tick>::min(), end, *layout, bucketOf);
    }
    if (WalkEntry(context, *it, device, start, end, *layout, bucketOf) == WalkStep::End) break;
  }
  for (; next != earlier.end(); ++next) {
    WalkEntry(context, **next, device, std::numeric_limits<Tick>::min(), end, *layout, bucketOf);
  }
}

const char* GetUnwalkableReason(const void* object) { return UnwalkablePointerReason(object); }

}  // namespace qv
