#include "qvcleancore/connectors/beamnotes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace qv {
namespace {

constexpr NotePitch kNoMaximum = 0;
constexpr NotePitch kNoMinimum = 9999;
constexpr std::ptrdiff_t kNone = -1;

// The live notes of a list, each reference locked once, with the tick and
// step each query reads: the queries then walk plain values instead of
// locking every reference and asking each note again.
struct LiveNote {
  std::shared_ptr<ITieable> note;
  Tick tick;
  NotePitch pitch;
};
using LiveNotes = std::vector<LiveNote>;

LiveNotes LockLive(const BeamNoteList& notes) {
  LiveNotes live;
  live.reserve(notes.size());
  for (const auto& entry : notes) {
    if (std::shared_ptr<ITieable> note = entry.lock()) {
      const Tick tick = note->GetTick();
      const NotePitch pitch = note->GetPitch();
      live.push_back({std::move(note), tick, pitch});
    }
  }
  return live;
}

std::shared_ptr<ITieable> NoteAt(const LiveNotes& live, std::ptrdiff_t at) {
  return at == kNone ? nullptr : live[static_cast<std::size_t>(at)].note;
}

// The best note of the first chord: Better(step, best) decides whether a note
// replaces the running best.
template <typename Better>
std::ptrdiff_t FirstChord(const LiveNotes& notes, NotePitch start, bool takeFirst, Better better) {
  if (notes.empty()) {
    return kNone;
  }
  const Tick chordTick = notes.front().tick;
  std::ptrdiff_t result = takeFirst ? 0 : kNone;
  NotePitch best = start;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].tick == chordTick && better(notes[i].pitch, best)) {
      best = notes[i].pitch;
      result = static_cast<std::ptrdiff_t>(i);
    }
  }
  return result;
}

// The first live note only fixes the tick of the first chord; a later note
// at another tick starts a new chord and is taken whatever its step.
template <typename Better>
std::ptrdiff_t LastChord(const LiveNotes& notes, NotePitch start, Better better) {
  std::ptrdiff_t result = kNone;
  Tick currentTick = notes.empty() ? 0 : notes.front().tick;
  NotePitch best = start;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].tick == currentTick) {
      if (better(notes[i].pitch, best)) {
        best = notes[i].pitch;
        result = static_cast<std::ptrdiff_t>(i);
      }
    } else {
      currentTick = notes[i].tick;
      best = notes[i].pitch;
      result = static_cast<std::ptrdiff_t>(i);
    }
  }
  return result;
}

bool Higher(NotePitch step, NotePitch best) { return step > best; }
bool Lower(NotePitch step, NotePitch best) { return step < best; }

std::ptrdiff_t FirstChordTopOf(const LiveNotes& notes) { return FirstChord(notes, kNoMaximum, true, Higher); }
std::ptrdiff_t FirstChordBottomOf(const LiveNotes& notes) { return FirstChord(notes, kNoMinimum, false, Lower); }
std::ptrdiff_t LastChordTopOf(const LiveNotes& notes) { return LastChord(notes, kNoMaximum, Higher); }
std::ptrdiff_t LastChordBottomOf(const LiveNotes& notes) { return LastChord(notes, kNoMinimum, Lower); }

// The line's rise from t1 over (t - t1), the product formed first so that an
// exact half stays exact.
double LineRise(NotePitch slope, Tick t, Tick t1, Tick t2) {
  return static_cast<double>(slope) * (static_cast<double>(t) - static_cast<double>(t1)) /
         (static_cast<double>(t2) - static_cast<double>(t1));
}

// The note farthest from the line through a and b, above it or below it (a
// when the line has no length). Above, the line's rise is taken as it is;
// below, in whole steps.
std::ptrdiff_t FarthestFromLine(const LiveNotes& notes, std::ptrdiff_t a, std::ptrdiff_t b, bool above) {
  if (a == kNone || b == kNone) {
    return kNone;
  }
  const Tick t1 = notes[static_cast<std::size_t>(a)].tick;
  const Tick t2 = notes[static_cast<std::size_t>(b)].tick;
  if (static_cast<std::int64_t>(t2) - t1 <= 0) {
    return a;
  }
  const NotePitch s1 = notes[static_cast<std::size_t>(a)].pitch;
  const NotePitch slope = notes[static_cast<std::size_t>(b)].pitch - s1;
  std::ptrdiff_t result = a;
  double best = -9999.0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    // Compared as doubles so that no conversion can overflow.
    const double rise = LineRise(slope, notes[i].tick, t1, t2);
    const double distance = above ? static_cast<double>(notes[i].pitch) - (rise + s1)
                                  : (static_cast<double>(s1) + std::round(rise)) - notes[i].pitch;
    if (distance > best) {
      best = distance;
      result = static_cast<std::ptrdiff_t>(i);
    }
  }
  return result;
}

}  // namespace

BeamNoteExtremes BeamNotes::Collect(const BeamNoteList& notes) {
  BeamNoteExtremes result;
  NotePitch maximum = kNoMaximum;
  NotePitch minimum = kNoMinimum;
  for (const auto& entry : notes) {
    std::shared_ptr<ITieable> note = entry.lock();
    if (!note) {
      continue;
    }
    if (!result.first) {
      result.first = note;
    }
    const NotePitch step = note->GetPitch();
    if (step > maximum) {
      maximum = step;
      result.highest = note;
    }
    if (step < minimum) {
      minimum = step;
      result.lowest = note;
    }
    result.last = std::move(note);
  }
  return result;
}

std::shared_ptr<ITieable> BeamNotes::FirstChordTop(const BeamNoteList& notes) {
  const LiveNotes live = LockLive(notes);
  return NoteAt(live, FirstChordTopOf(live));
}

std::shared_ptr<ITieable> BeamNotes::FirstChordBottom(const BeamNoteList& notes) {
  const LiveNotes live = LockLive(notes);
  return NoteAt(live, FirstChordBottomOf(live));
}

std::shared_ptr<ITieable> BeamNotes::LastChordTop(const BeamNoteList& notes) {
  const LiveNotes live = LockLive(notes);
  return NoteAt(live, LastChordTopOf(live));
}

std::shared_ptr<ITieable> BeamNotes::LastChordBottom(const BeamNoteList& notes) {
  const LiveNotes live = LockLive(notes);
  return NoteAt(live, LastChordBottomOf(live));
}

std::shared_ptr<ITieable> BeamNotes::FarthestAboveLine(const BeamNoteList& notes) {
  return Line(notes, true).farthest;
}

std::shared_ptr<ITieable> BeamNotes::FarthestBelowLine(const BeamNoteList& notes) {
  return Line(notes, false).farthest;
}

BeamNoteLine BeamNotes::Line(const BeamNoteList& notes, bool above) {
  const LiveNotes live = LockLive(notes);
  const std::ptrdiff_t first = above ? FirstChordTopOf(live) : FirstChordBottomOf(live);
  const std::ptrdiff_t last = above ? LastChordTopOf(live) : LastChordBottomOf(live);
  return {NoteAt(live, first), NoteAt(live, last), NoteAt(live, FarthestFromLine(live, first, last, above))};
}

}  // namespace qv
