#pragma once

// Event grabbers: the sources from which the player draws the objects it
// plays, one grabber per play request (the whole song, a stave, a track or
// the selection). The player asks again and again for the next object until
// the answer is empty; a grabber decides which objects sound and ends the
// stream when the range is exhausted. Only playable objects are given: score
// objects whose IsMidiObject answers true (notes and MIDI events).
//
// The note-list grabbers walk the song's note list in key order (by tick),
// forwards only. The song must outlive a grabber and the entry at its
// position must not be removed while it is in use. A grabber has no lock and
// must not be used from two threads at once.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/song/object_list.h"

namespace qv {

class Filter;
class IMusicObjectBase;
class ISelectList;
class IStave;
class Track;

class IEventGrabber {
 public:
  virtual ~IEventGrabber() = default;

  // The object the next NextEvent will give, without taking it; asking
  // again gives the same object. Empty when the stream is exhausted.
  virtual std::shared_ptr<IMusicObjectBase> PeekEvent(const Filter& filter, Tick startTick, Tick endTick) = 0;
  // The next object, taken; empty when there is none. The filter is the
  // player's and is not looked at here. Peek and Next must be given the same
  // range.
  virtual std::shared_ptr<IMusicObjectBase> NextEvent(const Filter& filter, Tick startTick, Tick endTick) = 0;

  // Before the first object is asked for: the highest end tick of the score
  // objects of the grabber's note list (what ISong::GetHighestNoteTick
  // answers when it is the song's), found by one walk that also gathers the
  // objects NextEvent will give from `startTick` on, so that a start of
  // playback to the song's end walks the list once. `startTick` must be the
  // start later given to NextEvent. Empty when the grabber does not walk a
  // note list: the caller asks the song.
  virtual std::optional<Tick> GatherFindingEnd(Tick /*startTick*/) { return std::nullopt; }

  // How many objects the gathering found (0 before it, or when the grabber
  // gathers none): what a caller may make room for.
  virtual std::size_t GatheredCount() const { return 0; }
};

// Every playable object of the song on a visible track, from the start tick
// on. When the start tick is less than the end tick, the first object at or
// after the end tick ends the stream; otherwise there is no upper bound.
class TrackListEventGrabber : public IEventGrabber {
 public:
  // A null list counts as an empty one.
  explicit TrackListEventGrabber(const ObjectList* noteList);
  TrackListEventGrabber(const TrackListEventGrabber&) = delete;
  TrackListEventGrabber& operator=(const TrackListEventGrabber&) = delete;

  std::shared_ptr<IMusicObjectBase> PeekEvent(const Filter& filter, Tick startTick, Tick endTick) override;
  std::shared_ptr<IMusicObjectBase> NextEvent(const Filter& filter, Tick startTick, Tick endTick) override;
  std::optional<Tick> GatherFindingEnd(Tick startTick) override;
  std::size_t GatheredCount() const override { return m_gathered.size(); }

 protected:
  // The object fetched by PeekEvent and not yet taken.
  std::shared_ptr<IMusicObjectBase> TakePending();
  // The next entry that is a score object accepted by matches (or the next
  // one gathered), taken, then the range test; empty at the end of the list.
  template <typename Matches>
  std::shared_ptr<IMusicObjectBase> NextMatching(Tick startTick, Tick endTick, Matches matches);
  // GatherFindingEnd for the objects accepted by matches.
  template <typename Matches>
  Tick GatherMatching(Matches matches);
  // A played object on a visible track: it has a track, its tick is at least
  // the start tick and it is a MIDI object.
  static bool IsPlayableOnVisibleTrack(const IMusicObjectBase& object, Tick startTick);

 private:
  const ObjectList* m_noteList;
  ObjectList::const_iterator m_position;
  std::shared_ptr<IMusicObjectBase> m_pending;
  // Once gathered, the objects are given from here, in list order, and the
  // list is not walked again.
  bool m_isGathered = false;
  std::vector<std::shared_ptr<IMusicObjectBase>> m_gathered;
  std::size_t m_nextGathered = 0;
};

// The same, only the objects on the given stave (the same stave object).
class TrackListGetEventsOnStave final : public TrackListEventGrabber {
 public:
  TrackListGetEventsOnStave(const ObjectList* noteList, std::shared_ptr<IStave> stave);
  std::shared_ptr<IMusicObjectBase> NextEvent(const Filter& filter, Tick startTick, Tick endTick) override;
  std::optional<Tick> GatherFindingEnd(Tick startTick) override;

 private:
  bool Gives(const IMusicObjectBase& object, Tick startTick) const;
  std::shared_ptr<IStave> m_stave;
};

// The playable objects of the given track (the same track object), whether
// the track is visible or not.
class TrackListGetEventsOnTrack final : public TrackListEventGrabber {
 public:
  TrackListGetEventsOnTrack(const ObjectList* noteList, std::shared_ptr<Track> track);
  std::shared_ptr<IMusicObjectBase> NextEvent(const Filter& filter, Tick startTick, Tick endTick) override;
  std::optional<Tick> GatherFindingEnd(Tick startTick) override;

 private:
  bool Gives(const IMusicObjectBase& object, Tick startTick) const;
  std::shared_ptr<Track> m_track;
};

// Every selected playable object, in the order the selection holds them;
// ticks, ranges, tracks and their visibility are not looked at. The
// selection is not owned and must outlive the grabber. The position is kept
// as an index, so a selection that shrinks meanwhile only ends the stream
// sooner.
class SelectListGetEvents final : public TrackListEventGrabber {
 public:
  // A null selection gives nothing.
  SelectListGetEvents(const ObjectList* noteList, const ISelectList* selection);
  std::shared_ptr<IMusicObjectBase> NextEvent(const Filter& filter, Tick startTick, Tick endTick) override;
  // The selection is not the note list: nothing is gathered.
  std::optional<Tick> GatherFindingEnd(Tick /*startTick*/) override { return std::nullopt; }

  // Where playing the selection starts: the smallest tick of the selected
  // playable objects whose tick is not -1; 0 when there is none.
  Tick GetStartTick() const { return m_startTick; }

 private:
  const ISelectList* m_selection;
  std::size_t m_position = 0;
  Tick m_startTick = 0;
};

}  // namespace qv
