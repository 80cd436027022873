#pragma once

// The song's four play and record markers: play from, play to, record from
// and record to. The set owns the four marker objects (the song's list and
// the display share them while they are placed), remembers which of them are
// placed in the song, answers their ticks and moves them.
//
// A marker is placed when one of the setters places it or when the song adds
// it to its play-marker list (MarkAdded), and stops being placed when the
// song takes it out (MarkRemoved). A marker that is not placed keeps its
// tick. The kinds are told apart by the markers' character codes.

#include <cstdint>
#include <memory>
#include <vector>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/playmarker.h"

namespace qv {

class INotifier;
class IQVContext;
class ISong;
class IUndoManager;

class PlayMarkerSet {
 public:
  // Makes the four markers at tick -1 with object type PlayMarker, in the
  // order play from, play to, record from, record to, and gives them fresh
  // ids in the same order. None is placed; nothing is published.
  PlayMarkerSet(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                IUndoManager* undoManager);
  PlayMarkerSet(const PlayMarkerSet&) = delete;
  PlayMarkerSet& operator=(const PlayMarkerSet&) = delete;

  // The marker's tick while it is placed; -1 when it is not, whatever its
  // tick.
  Tick GetPlayFrom() const;
  Tick GetPlayTo() const;
  Tick GetRecordFrom() const;
  Tick GetRecordTo() const;

  // Places the marker at the tick: nothing when it is placed there already;
  // otherwise the marker counts as placed, takes the tick through its
  // guarded tick setter (undo copy, change notice) and a change is published
  // for it. The other markers are not consulted: a play-to tick before the
  // play-from tick is stored as given.
  void SetPlayFrom(Tick tick);
  void SetPlayTo(Tick tick);
  void SetRecordFrom(Tick tick);
  void SetRecordTo(Tick tick);

  // Whether the marker of this marker's kind is placed; false for a code
  // that is none of the four.
  bool IsSet(const PlayMarker& marker) const;
  // Placed and at a tick other than -1.
  bool IsShown(const PlayMarker& marker) const;
  // The first of play from, play to, record from, record to with the id;
  // empty when none has it.
  std::shared_ptr<PlayMarker> FindById(std::uint64_t id) const;
  // The markers that are shown, in the order play from, play to, record
  // from, record to.
  std::vector<std::shared_ptr<PlayMarker>> GetMarkers() const;
  // Set or clear the placed flag of the marker's kind; any other code
  // changes nothing.
  void MarkAdded(const PlayMarker& marker);
  void MarkRemoved(const PlayMarker& marker);

  // The song's play position, 0 at creation; stored without a notice.
  int GetCurrentTick() const { return m_currentTick; }
  void SetCurrentTick(int tick) { m_currentTick = tick; }

  const std::shared_ptr<PlayMarker>& GetPlayFromMarker() const { return m_playFrom; }
  const std::shared_ptr<PlayMarker>& GetPlayToMarker() const { return m_playTo; }
  const std::shared_ptr<PlayMarker>& GetRecordFromMarker() const { return m_recordFrom; }
  const std::shared_ptr<PlayMarker>& GetRecordToMarker() const { return m_recordTo; }

 private:
  // The flag of the kind with this character code; null for another code.
  bool* FlagOf(int charCode);
  const bool* FlagOf(int charCode) const;
  Tick TickIfSet(const std::shared_ptr<PlayMarker>& marker, bool set) const;
  void Place(const std::shared_ptr<PlayMarker>& marker, bool& set, Tick tick);

  IQVContext* m_context;
  INotifier* m_notifier;
  int m_currentTick = 0;
  std::shared_ptr<PlayMarker> m_playFrom;
  std::shared_ptr<PlayMarker> m_playTo;
  std::shared_ptr<PlayMarker> m_recordFrom;
  std::shared_ptr<PlayMarker> m_recordTo;
  bool m_playFromSet = false;
  bool m_playToSet = false;
  bool m_recordFromSet = false;
  bool m_recordToSet = false;
};

}  // namespace qv
