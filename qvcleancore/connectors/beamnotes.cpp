#include "qvcleancore/connectors/beamnotes.h"

#include <cmath>
#include <cstdint>

namespace qv {
namespace {

constexpr NotePitch kNoMaximum = 0;
constexpr NotePitch kNoMinimum = 9999;

// The best note of the first chord: Better(step, best) decides whether a note
// replaces the running best.
template <typename Better>
std::shared_ptr<ITieable> FirstChord(const BeamNoteList& notes, NotePitch start, bool takeFirst, Better better) {
  std::shared_ptr<ITieable> result;
  bool haveTick = false;
  Tick chordTick = 0;
  NotePitch best = start;
  for (const auto& entry : notes) {
    const std::shared_ptr<ITieable> note = entry.lock();
    if (!note) {
      continue;
    }
    if (!haveTick) {
      haveTick = true;
      chordTick = note->GetTick();
      if (takeFirst) {
        result = note;
      }
    }
    if (note->GetTick() == chordTick && better(note->GetPitch(), best)) {
      best = note->GetPitch();
      result = note;
    }
  }
  return result;
}

// The first live note only fixes the tick of the first chord; a later note
// at another tick starts a new chord and is taken whatever its step.
template <typename Better>
std::shared_ptr<ITieable> LastChord(const BeamNoteList& notes, NotePitch start, Better better) {
  std::shared_ptr<ITieable> result;
  bool haveTick = false;
  Tick currentTick = 0;
  NotePitch best = start;
  for (const auto& entry : notes) {
    const std::shared_ptr<ITieable> note = entry.lock();
    if (!note) {
      continue;
    }
    if (!haveTick) {
      haveTick = true;
      currentTick = note->GetTick();
    }
    if (note->GetTick() == currentTick) {
      if (better(note->GetPitch(), best)) {
        best = note->GetPitch();
        result = note;
      }
    } else {
      currentTick = note->GetTick();
      best = note->GetPitch();
      result = note;
    }
  }
  return result;
}

bool Higher(NotePitch step, NotePitch best) { return step > best; }
bool Lower(NotePitch step, NotePitch best) { return step < best; }

// The line's rise from t1 over (t - t1), the product formed first so that an
// exact half stays exact.
double LineRise(NotePitch slope, Tick t, Tick t1, Tick t2) {
  return static_cast<double>(slope) * (static_cast<double>(t) - static_cast<double>(t1)) /
         (static_cast<double>(t2) - static_cast<double>(t1));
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
  return FirstChord(notes, kNoMaximum, true, Higher);
}

std::shared_ptr<ITieable> BeamNotes::FirstChordBottom(const BeamNoteList& notes) {
  return FirstChord(notes, kNoMinimum, false, Lower);
}

std::shared_ptr<ITieable> BeamNotes::LastChordTop(const BeamNoteList& notes) {
  return LastChord(notes, kNoMaximum, Higher);
}

std::shared_ptr<ITieable> BeamNotes::LastChordBottom(const BeamNoteList& notes) {
  return LastChord(notes, kNoMinimum, Lower);
}

namespace {

// The note farthest from the line through a and b, above it or below it (a
// when the line has no length). Above, the line's rise is taken as it is;
// below, in whole steps.
std::shared_ptr<ITieable> FarthestFromLine(const BeamNoteList& notes, const std::shared_ptr<ITieable>& a,
                                           const std::shared_ptr<ITieable>& b, bool above) {
  if (!a || !b) {
    return nullptr;
  }
  const Tick t1 = a->GetTick();
  const Tick t2 = b->GetTick();
  if (static_cast<std::int64_t>(t2) - t1 <= 0) {
    return a;
  }
  const NotePitch s1 = a->GetPitch();
  const NotePitch slope = b->GetPitch() - s1;
  std::shared_ptr<ITieable> result = a;
  double best = -9999.0;
  for (const auto& entry : notes) {
    const std::shared_ptr<ITieable> note = entry.lock();
    if (!note) {
      continue;
    }
    // Compared as doubles so that no conversion can overflow.
    const double rise = LineRise(slope, note->GetTick(), t1, t2);
    const double distance = above ? static_cast<double>(note->GetPitch()) - (rise + s1)
                                  : (static_cast<double>(s1) + std::round(rise)) - note->GetPitch();
    if (distance > best) {
      best = distance;
      result = note;
    }
  }
  return result;
}

}  // namespace

std::shared_ptr<ITieable> BeamNotes::FarthestAboveLine(const BeamNoteList& notes) {
  return FarthestFromLine(notes, FirstChordTop(notes), LastChordTop(notes), true);
}

std::shared_ptr<ITieable> BeamNotes::FarthestBelowLine(const BeamNoteList& notes) {
  return FarthestFromLine(notes, FirstChordBottom(notes), LastChordBottom(notes), false);
}

}  // namespace qv
