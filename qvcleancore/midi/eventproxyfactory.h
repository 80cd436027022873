#pragma once

// Turns the song objects of a play range into timed MIDI messages in play
// order. The player makes one factory per start: it asks once for the
// messages every playing track gets at time 0, then for the messages of all
// objects of the range, which it hands over one at a time. Tempo marks act
// through the time converter; the factory sends nothing and keeps no
// reference to the records it returns.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qvcleancore/midi/midi_event_record.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {

class Filter;
class IMusicObjectBase;
class IQVCoreContext;
class ISong;
class TimeBeatConverter;

class EventProxyFactory {
 public:
  // Gives the object after `previous` (empty at first), or empty to end.
  using NextObject = std::function<std::shared_ptr<IMusicObjectBase>(const std::shared_ptr<IMusicObjectBase>& previous)>;

  // An end tick of 0 means the range is unbounded.
  EventProxyFactory(IQVCoreContext* context, std::shared_ptr<ISong> song, std::int32_t numberOfStaves, Tick startTick,
                    Tick endTick);

  // The program and volume every playing track starts with, at time 0.
  std::vector<MidiEventRecord> MakeInitialTrackEvents(const Filter* filter);

  // Empties `out`, fills it with the messages of every object `next` yields
  // and sorts it into play order. `timeOffset` is added to every converted
  // time.
  std::vector<MidiEventRecord>& WriteBlock(std::vector<MidiEventRecord>& out, const TimeBeatConverter& converter,
                                           std::int32_t timeOffset, const NextObject& next);

  // The messages of one object, by its object type.
  std::vector<MidiEventRecord> MakeObjectEvents(const TimeBeatConverter& converter, std::int32_t timeOffset,
                                                const std::shared_ptr<IMusicObjectBase>& object);
};

}  // namespace qv
