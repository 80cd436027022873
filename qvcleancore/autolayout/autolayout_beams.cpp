#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/autolayout/fetch_ahead.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"

namespace qv {

namespace {

// Where a bar starts and how long its beat groups are (a beat, or three in
// compound time); a group length of 0 makes the whole bar one group.
struct BeamBarGrouping {
  Tick start = 0;
  std::int64_t group = 0;
};

// The meter of a bar is the one in force at its start: a time signature
// takes effect at a bar line.
BeamBarGrouping BeamGroupingOfBar(const ObjectList& globals, int bar, Tick crotchet, int numerator,
                                  int denominator) {
  BeamBarGrouping grouping;
  grouping.start = GetBarStartTick(globals, bar, crotchet, numerator, denominator);
  Tick beat = GetBeatLengthAtTick(globals, grouping.start, crotchet, denominator);
  if (beat < 1) {
    beat = crotchet;
  }
  const std::shared_ptr<TimeSig> timeSig = GetTimeSigAtTick(globals, grouping.start);
  // The default meter is compound by the same rule as a time signature.
  const bool compound = timeSig ? timeSig->IsCompound() : numerator % 3 == 0 && denominator == 8;
  grouping.group = static_cast<std::int64_t>(compound ? 3 : 1) * beat;
  return grouping;
}

Tick BeamGroupStartIn(const BeamBarGrouping& grouping, Tick tick) {
  if (grouping.group <= 0) {
    return grouping.start;
  }
  const std::int64_t offset = std::max<std::int64_t>(0, std::int64_t{tick} - grouping.start);
  return static_cast<Tick>(grouping.start + offset - offset % grouping.group);
}

// The bar of a tick in O(log n), and each bar's grouping worked out once.
class BeamBarCache {
 public:
  BeamBarCache(const ObjectList& globals, Tick crotchet, int numerator, int denominator)
      : m_globals(globals),
        m_crotchet(crotchet),
        m_numerator(numerator),
        m_denominator(denominator),
        m_lookup(crotchet, numerator, denominator) {
    m_lookup.Reset(globals);
  }

  int BarAt(Tick tick) const { return m_lookup.BarAt(tick); }

  const BeamBarGrouping& GroupingOfBar(int bar) {
    auto [it, added] = m_groupings.try_emplace(bar);
    if (added) {
      it->second = BeamGroupingOfBar(m_globals, bar, m_crotchet, m_numerator, m_denominator);
    }
    return it->second;
  }

 private:
  const ObjectList& m_globals;
  Tick m_crotchet;
  int m_numerator;
  int m_denominator;
  BarLookup m_lookup;
  std::unordered_map<int, BeamBarGrouping> m_groupings;
};

// The notes by tick, then id, those equal in both keeping their order. The
// keys are read once: a sort comparing through the notes reaches into two
// notes spread over the heap at every comparison. A run's notes come mostly
// in order already (the list's order is by tick).
std::vector<const std::shared_ptr<Note>*> SortedByTickThenId(const std::vector<std::shared_ptr<Note>>& notes) {
  struct Key {
    Tick tick;
    std::uint64_t id;
    std::size_t at;
    bool operator<(const Key& other) const {
      return std::tie(tick, id, at) < std::tie(other.tick, other.id, other.at);
    }
  };
  std::vector<Key> keys;
  keys.reserve(notes.size());
  for (std::size_t at = 0; at < notes.size(); ++at) {
    autolayout::FetchAheadOf(notes, at);
    keys.push_back({notes[at]->GetTick(), notes[at]->GetId(), keys.size()});
  }
  if (!std::is_sorted(keys.begin(), keys.end())) {
    std::sort(keys.begin(), keys.end());
  }
  std::vector<const std::shared_ptr<Note>*> sorted;
  sorted.reserve(notes.size());
  for (const Key& key : keys) {
    sorted.push_back(&notes[key.at]);
  }
  return sorted;
}

}  // namespace

void AutoLayout::AutoBeams() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  BeamBarCache bars(song->GetGlobalsList(), m_crotchet, m_defaultNumerator, m_defaultDenominator);
  const std::shared_ptr<const NoteGroups> groups = SelectedNotesByStaveAndTrack(*song, "AutoBeams");
  for (const std::vector<std::shared_ptr<Note>>& group : *groups) {
    const std::vector<const std::shared_ptr<Note>*> notes = SortedByTickThenId(group);
    std::vector<std::shared_ptr<Note>> pending;
    Tick previousGroup = 0;
    for (const std::shared_ptr<Note>* note : notes) {
      const Tick tick = (*note)->GetTick();
      const Tick beamGroup = BeamGroupStartIn(bars.GroupingOfBar(bars.BarAt(tick)), tick);
      if (!pending.empty() && beamGroup != previousGroup) {
        BeamPendingNotes(pending);
        pending.clear();
      }
      pending.push_back(*note);
      previousGroup = beamGroup;
    }
    BeamPendingNotes(pending);
  }
}

Tick AutoLayout::BeamGroupStart(Tick tick) const {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    return tick;
  }
  const ObjectList& globals = song->GetGlobalsList();
  const int bar = GetBarAtTick(globals, tick, m_crotchet, m_defaultNumerator, m_defaultDenominator);
  return BeamGroupStartIn(BeamGroupingOfBar(globals, bar, m_crotchet, m_defaultNumerator, m_defaultDenominator),
                          tick);
}

void AutoLayout::BeamPendingNotes(std::vector<std::shared_ptr<Note>>& pending) {
  const TieOperations::BeamHandler onWarning = [this](const BeamWarning& warning) {
    m_stats.beamWarnings.push_back(static_cast<std::int32_t>(warning));
    return m_beamWarningHandler(warning);
  };
  // A beam is laid out once, when the walk has passed its last note.
  const auto complete = [this](const ITieable::Link& done) {
    if (auto beam = std::dynamic_pointer_cast<Beam>(done)) {
      beam->AutoBeam();
      m_recordedIds.push_back(beam->GetId());
      NoteFiled(beam);
    }
  };
  std::shared_ptr<Note> previous;
  ITieable::Link current;
  for (const std::shared_ptr<Note>& note : pending) {
    if (previous != nullptr) {
      // The earlier note goes first, so a merge keeps the beam the walk is
      // building.
      if (TieOperations::AddBeam(previous, note, false, onWarning)) {
        ++m_stats.beamsPlaced;
      }
      ITieable::Link beam = note->GetBeam();
      if (current != nullptr && beam != current) {
        complete(current);
      }
      current = std::move(beam);
    }
    previous = note;
  }
  if (current != nullptr) {
    complete(current);
  }
}

}  // namespace qv
