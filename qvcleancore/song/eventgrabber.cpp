#include "qvcleancore/song/eventgrabber.h"

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/song_edit_helpers.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/song/fetch_object.h"

namespace qv {
namespace {

bool IsVisibleTrack(const ITrack& track) {
  // Track is final: comparing the type answers as a checked cast would, at
  // a fraction of its cost, which a walk pays for every entry.
  static_assert(std::is_final_v<Track>);
  return typeid(track) != typeid(Track) || static_cast<const Track&>(track).IsVisible();
}

}  // namespace

TrackListEventGrabber::TrackListEventGrabber(const ObjectList* noteList)
    : m_noteList(noteList != nullptr ? noteList : &songedit::EmptyObjectList()), m_position(m_noteList->cbegin()) {}

std::shared_ptr<IMusicObjectBase> TrackListEventGrabber::PeekEvent(const Filter& filter, Tick startTick, Tick endTick) {
  if (!m_pending) {
    m_pending = NextEvent(filter, startTick, endTick);
  }
  return m_pending;
}

std::shared_ptr<IMusicObjectBase> TrackListEventGrabber::TakePending() { return std::exchange(m_pending, nullptr); }

bool TrackListEventGrabber::IsPlayableOnVisibleTrack(const IMusicObjectBase& object, Tick startTick) {
  const std::shared_ptr<ITrack> track = object.GetTrack();
  return track && object.GetTick() >= startTick && object.IsMidiObject() && IsVisibleTrack(*track);
}

template <typename Matches>
std::shared_ptr<IMusicObjectBase> TrackListEventGrabber::NextMatching(Tick startTick, Tick endTick, Matches matches) {
  if (auto pending = TakePending()) {
    return pending;
  }
  std::shared_ptr<IMusicObjectBase> found;
  if (m_isGathered) {
    if (m_nextGathered < m_gathered.size()) {
      found = std::move(m_gathered[m_nextGathered++]);
      // The caller reads the objects next, which the gathering walk has
      // left far behind in the caches: one a few ahead is fetched meanwhile.
      constexpr std::size_t kAhead = 4;
      if (m_nextGathered + kAhead < m_gathered.size()) {
        FetchObject(m_gathered[m_nextGathered + kAhead].get());
      }
    }
  }
  while (!m_isGathered && m_position != m_noteList->cend() && !found) {
    // The kept per-class cast: a checked cast per entry costs more than the
    // rest of the walk. Only the object found is shared: most of a walk's
    // entries are passed over.
    const std::shared_ptr<IPersistable>& entry = m_position->second;
    IMusicObjectBase* object = AsMusicObject(entry.get());
    if (object == nullptr) {
      object = dynamic_cast<IMusicObjectBase*>(entry.get());
    }
    ++m_position;
    // The walk waits on memory: the next entry's object is fetched while
    // this one is looked at.
    if (m_position != m_noteList->cend()) {
      FetchObject(m_position->second.get());
    }
    if (object != nullptr && matches(*object)) {
      found = std::shared_ptr<IMusicObjectBase>(entry, object);
    }
  }
  if (!found) {
    return nullptr;
  }
  if (startTick < endTick && (found->GetTick() < startTick || found->GetTick() >= endTick)) {
    return nullptr;
  }
  return found;
}

template <typename Matches>
Tick TrackListEventGrabber::GatherMatching(Matches matches) {
  // As the song's end-tick walk, the objects fetched ahead; the objects
  // found are kept for NextEvent, which then walks no list.
  Tick last = 0;
  m_gathered.clear();
  m_nextGathered = 0;
  // Room for every entry at once: a block grown by doubling touches twice
  // the memory, and fresh memory is paid for page by page.
  if (m_position == m_noteList->cbegin()) {
    m_gathered.reserve(m_noteList->size());
  }
  VisitFetchingAhead(m_position, m_noteList->cend(), [&](const std::shared_ptr<IPersistable>& entry) {
    IMusicObjectBase* object = nullptr;
    if (MusicObjectBase* music = AsMusicObject(entry.get()); music != nullptr) {
      last = std::max(last, music->GetEndTick());
      object = music;
    } else if (entry != nullptr) {
      object = dynamic_cast<IMusicObjectBase*>(entry.get());
    }
    if (object != nullptr && matches(*object)) {
      m_gathered.emplace_back(entry, object);
    }
  });
  m_position = m_noteList->cend();
  m_isGathered = true;
  return last;
}

std::shared_ptr<IMusicObjectBase> TrackListEventGrabber::NextEvent(const Filter& /*filter*/, Tick startTick,
                                                                   Tick endTick) {
  return NextMatching(startTick, endTick, [startTick](const IMusicObjectBase& object) {
    return IsPlayableOnVisibleTrack(object, startTick);
  });
}

std::optional<Tick> TrackListEventGrabber::GatherFindingEnd(Tick startTick) {
  return GatherMatching(
      [startTick](const IMusicObjectBase& object) { return IsPlayableOnVisibleTrack(object, startTick); });
}

TrackListGetEventsOnStave::TrackListGetEventsOnStave(const ObjectList* noteList, std::shared_ptr<IStave> stave)
    : TrackListEventGrabber(noteList), m_stave(std::move(stave)) {}

bool TrackListGetEventsOnStave::Gives(const IMusicObjectBase& object, Tick startTick) const {
  // The stave first: it rules out most of the song.
  return object.GetStave() == m_stave && IsPlayableOnVisibleTrack(object, startTick);
}

std::shared_ptr<IMusicObjectBase> TrackListGetEventsOnStave::NextEvent(const Filter& /*filter*/, Tick startTick,
                                                                       Tick endTick) {
  return NextMatching(startTick, endTick,
                      [this, startTick](const IMusicObjectBase& object) { return Gives(object, startTick); });
}

std::optional<Tick> TrackListGetEventsOnStave::GatherFindingEnd(Tick startTick) {
  return GatherMatching([this, startTick](const IMusicObjectBase& object) { return Gives(object, startTick); });
}

TrackListGetEventsOnTrack::TrackListGetEventsOnTrack(const ObjectList* noteList, std::shared_ptr<Track> track)
    : TrackListEventGrabber(noteList), m_track(std::move(track)) {}

bool TrackListGetEventsOnTrack::Gives(const IMusicObjectBase& object, Tick startTick) const {
  const std::shared_ptr<ITrack> track = object.GetTrack();
  return object.GetTick() >= startTick && object.IsMidiObject() && track && track.get() == m_track.get();
}

std::shared_ptr<IMusicObjectBase> TrackListGetEventsOnTrack::NextEvent(const Filter& /*filter*/, Tick startTick,
                                                                       Tick endTick) {
  return NextMatching(startTick, endTick,
                      [this, startTick](const IMusicObjectBase& object) { return Gives(object, startTick); });
}

std::optional<Tick> TrackListGetEventsOnTrack::GatherFindingEnd(Tick startTick) {
  return GatherMatching([this, startTick](const IMusicObjectBase& object) { return Gives(object, startTick); });
}

namespace {

// The selected object as a playable score object; empty otherwise. The
// selection holds the song's own objects; the const only keeps the
// selection from changing them.
std::shared_ptr<IMusicObjectBase> AsPlayable(const ISelectList::Entry& entry) {
  // The kept per-class cast first: a checked cast per selected object costs
  // more than the rest of playing it.
  const IMusicObjectBase* face = AsMusicObject(entry.get());
  auto object = std::const_pointer_cast<IMusicObjectBase>(
      face != nullptr ? std::shared_ptr<const IMusicObjectBase>(entry, face)
                      : std::dynamic_pointer_cast<const IMusicObjectBase>(entry));
  if (object && object->IsMidiObject()) {
    return object;
  }
  return nullptr;
}

}  // namespace

SelectListGetEvents::SelectListGetEvents(const ObjectList* noteList, const ISelectList* selection)
    : TrackListEventGrabber(noteList), m_selection(selection) {
  if (m_selection == nullptr) {
    return;
  }
  std::optional<Tick> lowest;
  for (const ISelectList::Entry& entry : *m_selection) {
    const std::shared_ptr<IMusicObjectBase> object = AsPlayable(entry);
    if (object && object->GetTick() != -1 && (!lowest || object->GetTick() < *lowest)) {
      lowest = object->GetTick();
    }
  }
  m_startTick = lowest.value_or(0);
}

std::shared_ptr<IMusicObjectBase> SelectListGetEvents::NextEvent(const Filter& /*filter*/, Tick /*startTick*/,
                                                                 Tick /*endTick*/) {
  if (auto pending = TakePending()) {
    return pending;
  }
  if (m_selection == nullptr) {
    return nullptr;
  }
  const ISelectList::Entries& entries = m_selection->GetObjects();
  while (m_position < entries.size()) {
    if (auto object = AsPlayable(entries[m_position++])) {
      return object;
    }
  }
  return nullptr;
}

}  // namespace qv
