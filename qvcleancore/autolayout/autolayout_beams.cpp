#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/midi/bar_accidentals.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"

namespace qv {

namespace {

constexpr int kLettersInOctave = 7;
constexpr NotePitch kAccidentalPitches = 256;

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

// What the key signature in force gives the step when no accidental of the
// bar does: its sharp or flat, or natural for a letter it leaves alone.
Accidental KeyImpliedAccidental(KeySigType key, NotePitch pitch) {
  const Accidental given = TransposeUtils::KeyAccidentalOfDegree(key, pitch % kLettersInOctave);
  return given == Accidental::Sharp || given == Accidental::Flat ? given : Accidental::Natural;
}

// True when the note continues a tie from a note of the same pitch and
// accidental: the tie carries the accidental, across a bar line too.
bool CarriedByTie(const Note& note) {
  const ITieable::Link left = note.GetTieLeft();
  const auto* tie = dynamic_cast<const TieImpl*>(left.get());
  const std::shared_ptr<ITieable> from = tie != nullptr ? tie->GetTieFrom() : nullptr;
  return from != nullptr && from->GetPitch() == note.GetPitch() && from->GetAccidental().accidental == note.GetAccidental().accidental;
}

// The stave's key signatures in list (tick) order, gathered once per stave so
// that each bar finds its key in log n instead of walking the whole list.
class AccidentalStaveKeys {
 public:
  AccidentalStaveKeys(const ObjectList& list, const IStave* stave) {
    if (stave == nullptr) {
      return;
    }
    for (const auto& entry : list) {
      if (!entry.second || entry.second->GetClassId() != KeySig::kClassId) {
        continue;
      }
      auto* keySig = dynamic_cast<KeySig*>(entry.second.get());
      if (keySig != nullptr && keySig->GetStave().get() == stave) {
        m_keys.push_back(keySig);
      }
    }
  }

  // The last at or before the tick, as the key signature lookup answers.
  const KeySig* At(Tick tick) const {
    const auto after = std::upper_bound(m_keys.begin(), m_keys.end(), tick,
                                        [](Tick wanted, const KeySig* key) { return wanted < key->GetTick(); });
    return after == m_keys.begin() ? nullptr : *(after - 1);
  }

 private:
  std::vector<const KeySig*> m_keys;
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
  for (const std::shared_ptr<Note>& note : notes) {
    keys.push_back({note->GetTick(), note->GetId(), keys.size()});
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

void AutoLayout::AutoAccidentals() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  BeamBarCache bars(song->GetGlobalsList(), m_crotchet, m_defaultNumerator, m_defaultDenominator);
  const std::shared_ptr<const NoteGroups> groups = SelectedNotesByStaveAndTrack(*song, "AutoAccidentals");
  for (const std::vector<std::shared_ptr<Note>>& notes : *groups) {
    // The accidentals written earlier in the bar, per pitch; where the bar
    // has none, the key signature in force at the bar's first note decides.
    BarAccidentals written;
    const auto* stave = dynamic_cast<const Stave*>(notes.front()->GetStave().get());
    const AccidentalStaveKeys keys(song->GetKeySigList(), stave);
    int currentBar = -1;
    KeySigType key = KeySigType::CMajor;
    for (const std::shared_ptr<Note>& note : notes) {
      const int bar = bars.BarAt(note->GetTick());
      if (bar != currentBar) {
        currentBar = bar;
        const KeySig* keySig = keys.At(note->GetTick());
        key = keySig != nullptr ? keySig->GetKeySigDetails().GetType() : KeySigType::CMajor;
      }
      const NotePitch pitch = note->GetPitch();
      if (pitch < 0 || pitch >= kAccidentalPitches) {
        continue;
      }
      const Accidental accidental = note->GetAccidental().accidental;
      if (accidental != Accidental::None) {
        const BarAccidentals::Found found = written.Find(0, pitch);
        const Accidental inForce =
            found.bar == bar ? static_cast<Accidental>(found.accidental) : KeyImpliedAccidental(key, pitch);
        const bool carried = CarriedByTie(*note);
        const bool show = !carried && accidental != inForce;
        if (note->GetShowAccidental() != show) {
          note->SetShowAccidental(show);
          m_stats.accidentalsShownOrHidden += note->GetShowAccidental() == show ? 1 : 0;
        }
        if (carried && found.bar != bar) {
          // The tie carries the accidental into this bar for this note
          // alone: a later note at the pitch writes it again.
          continue;
        }
      }
      // A note without an accidental is remembered as such, so that the
      // next explicit accidental at the pitch is written again.
      written.Remember(0, pitch, bar, static_cast<std::int32_t>(accidental));
    }
  }
}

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
