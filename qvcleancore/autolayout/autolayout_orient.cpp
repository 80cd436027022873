#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/autolayout/fetch_ahead.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv {

namespace {

// The pitch of the stave's middle line at a tick, from the clef in force
// there; empty (with the clef lookup's message logged) when there is none.
// The clefs of each stave are gathered once, so that a step asks in log n
// per note instead of walking the list; a stave whose clefs are not in tick
// order, or that has none at tick 0, is asked of the list itself.
class OrientMiddleLines {
 public:
  explicit OrientMiddleLines(const ISong& song) : m_song(song) {
    for (const auto& entry : song.GetKeySigList()) {
      const auto* clef = dynamic_cast<const Clef*>(entry.second.get());
      if (clef == nullptr) {
        continue;
      }
      Clefs& clefs = m_byStave[clef->GetStave().get()];
      if (!clefs.ticks.empty() && clef->GetTick() < clefs.ticks.back()) {
        clefs.inTickOrder = false;
      }
      clefs.ticks.push_back(clef->GetTick());
      clefs.types.push_back(clef->GetClef());
    }
  }

  std::optional<int> Pitch(const IStave* stave, Tick tick) const {
    const auto* concrete = dynamic_cast<const Stave*>(stave);
    if (concrete == nullptr) {
      return std::nullopt;
    }
    const Tick at = tick == -1 ? 0 : tick;
    const auto found = m_byStave.find(stave);
    if (at >= 0 && found != m_byStave.end() && found->second.inTickOrder && found->second.ticks.front() == 0) {
      const Clefs& clefs = found->second;
      const auto after = std::upper_bound(clefs.ticks.begin(), clefs.ticks.end(), at);
      const ClefType type = clefs.types[static_cast<std::size_t>(after - clefs.ticks.begin()) - 1];
      return bl::KeySigUtils::MidCOffset(*concrete, type, tick) + AutoLayout::kMiddleCPitch;
    }
    // A stave without a clef answers the same for every note: the list is
    // not walked again for it.
    Expected<std::shared_ptr<Clef>> clef = Fail(bl::KeySigUtils::ClefForTickError(at, ", but clefs is empty"));
    if (found != m_byStave.end()) {
      clef = bl::KeySigUtils::ClefForTick(m_song.GetKeySigList(), tick, concrete);
    }
    if (!clef) {
      // Once per stave: a long stave would otherwise log a line per note.
      if (m_logged.insert(stave).second) {
        QV_LOG_ERROR("{}", clef.error().Message());
      }
      return std::nullopt;
    }
    if (!*clef) {
      return std::nullopt;
    }
    return bl::KeySigUtils::MidCOffset(*concrete, (*clef)->GetClef(), tick) + AutoLayout::kMiddleCPitch;
  }

 private:
  struct Clefs {
    std::vector<Tick> ticks;
    std::vector<ClefType> types;
    bool inTickOrder = true;
  };
  const ISong& m_song;
  std::unordered_map<const IStave*, Clefs> m_byStave;
  mutable std::unordered_set<const IStave*> m_logged;
};

// The selected objects of the class, in selection order, gathered before
// the step changes any of them (the step's changes must not move the walk).
// Only they are copied: a copy of a whole selection would touch the
// reference count of every object in it.
ISelectList::Entries OrientSelected(const ISong& song, std::initializer_list<int> classIds) {
  ISelectList::Entries gathered;
  const ISelectList* selection = song.GetSelectList();
  if (selection == nullptr) {
    return gathered;
  }
  const ISelectList::Entries& objects = selection->GetObjects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    autolayout::FetchAheadOf(objects, i);
    const ISelectList::Entry& entry = objects[i];
    if (entry != nullptr && std::find(classIds.begin(), classIds.end(), entry->GetClassId()) != classIds.end()) {
      gathered.push_back(entry);
    }
  }
  return gathered;
}

std::shared_ptr<MusicObjectBase> OrientMutable(const ISelectList::Entry& entry) {
  const MusicObjectBase* music = AsMusicObject(entry.get());
  return music != nullptr ? std::shared_ptr<MusicObjectBase>(entry, const_cast<MusicObjectBase*>(music)) : nullptr;
}

void OrientTies(const ISelectList::Entries& objects, const OrientMiddleLines& middleLines, AutoLayoutStats& stats) {
  for (std::size_t at = 0; at < objects.size(); ++at) {
    autolayout::FetchAheadOf(objects, at);
    const ISelectList::Entry& entry = objects[at];
    if (entry == nullptr || entry->GetClassId() != Tie::kClassId) {
      continue;
    }
    const auto tie = MusicObjectCast<TieImpl>(OrientMutable(entry));
    const std::shared_ptr<ITieable> from = tie ? tie->GetTieFrom() : nullptr;
    if (from == nullptr) {
      continue;
    }
    const std::optional<int> middle = middleLines.Pitch(from->GetStave().get(), from->GetTick());
    if (!middle) {
      continue;
    }
    const int wanted = from->GetPitch() > *middle ? 1 : 0;
    if (tie->GetOrientation() != wanted) {
      tie->SetOrientation(wanted);
      stats.tiesReOriented += tie->GetOrientation() == wanted ? 1 : 0;
    }
  }
}

// Points the stems of a chord's notes (from first to end) one way.
void OrientChord(const std::shared_ptr<Note>* first, const std::shared_ptr<Note>* end, int middle,
                 AutoLayoutStats& stats) {
  // The note farthest from the middle line decides; of two equally far
  // the higher one, so a chord balanced around the line points down.
  NotePitch extreme = (*first)->GetPitch();
  for (const std::shared_ptr<Note>* note = first + 1; note != end; ++note) {
    if (!(std::abs((*note)->GetPitch() - middle) < std::abs(extreme - middle))) {
      extreme = (*note)->GetPitch();
    }
  }
  const int wanted = extreme <= middle ? 1 : 0;
  for (const std::shared_ptr<Note>* note = first; note != end; ++note) {
    if ((*note)->GetOrientation() != wanted) {
      (*note)->SetOrientation(wanted);
      stats.stemsSet += (*note)->GetOrientation() == wanted ? 1 : 0;
    }
  }
}

// The chords of a walk of the selected notes: false, with nothing changed,
// when the walk does not hold exactly as many notes as the selection or a
// group of it is not in order of tick and pitch.
bool OrientByWalk(const std::vector<std::vector<std::shared_ptr<Note>>>& walk, std::size_t selectedNotes,
                  const OrientMiddleLines& middleLines, AutoLayoutStats& stats) {
  std::size_t walked = 0;
  for (const std::vector<std::shared_ptr<Note>>& group : walk) {
    walked += group.size();
    for (std::size_t i = 1; i < group.size(); ++i) {
      autolayout::FetchAheadOf(group, i);
      const Note& before = *group[i - 1];
      const Note& after = *group[i];
      if (std::pair(after.GetTick(), after.GetPitch()) < std::pair(before.GetTick(), before.GetPitch())) {
        return false;
      }
    }
  }
  if (walked != selectedNotes) {
    return false;
  }
  for (const std::vector<std::shared_ptr<Note>>& group : walk) {
    if (group.empty()) {
      continue;
    }
    const IStave* stave = group.front()->GetStave().get();
    for (std::size_t first = 0; first < group.size();) {
      const Tick tick = group[first]->GetTick();
      std::size_t end = first + 1;
      while (end < group.size() && group[end]->GetTick() == tick) {
        ++end;
      }
      if (const std::optional<int> middle = middleLines.Pitch(stave, tick)) {
        OrientChord(group.data() + first, group.data() + end, *middle, stats);
      }
      first = end;
    }
  }
  return true;
}

// The chords of the selected notes, gathered and sorted by stave, track,
// tick and pitch.
void OrientBySort(const ISelectList::Entries& objects, const OrientMiddleLines& middleLines, AutoLayoutStats& stats) {
  struct ChordNote {
    const IStave* stave;
    const ITrack* track;
    Tick tick;
    NotePitch pitch;
    std::shared_ptr<Note> note;
  };
  std::vector<ChordNote> notes;
  for (const ISelectList::Entry& entry : objects) {
    if (entry == nullptr || entry->GetClassId() != Note::kClassId) {
      continue;
    }
    if (auto note = MusicObjectCast<Note>(OrientMutable(entry))) {
      notes.push_back({note->GetStave().get(), note->GetTrack().get(), note->GetTick(), note->GetPitch(), note});
    }
  }
  std::sort(notes.begin(), notes.end(), [](const ChordNote& a, const ChordNote& b) {
    if (a.stave != b.stave) {
      return std::less<>{}(a.stave, b.stave);
    }
    if (a.track != b.track) {
      return std::less<>{}(a.track, b.track);
    }
    return std::pair(a.tick, a.pitch) < std::pair(b.tick, b.pitch);
  });
  std::vector<std::shared_ptr<Note>> chord;
  for (std::size_t first = 0; first < notes.size();) {
    std::size_t end = first + 1;
    while (end < notes.size() && notes[end].stave == notes[first].stave && notes[end].track == notes[first].track &&
           notes[end].tick == notes[first].tick) {
      ++end;
    }
    if (const std::optional<int> middle = middleLines.Pitch(notes[first].stave, notes[first].tick)) {
      chord.clear();
      for (std::size_t i = first; i < end; ++i) {
        chord.push_back(notes[i].note);
      }
      OrientChord(chord.data(), chord.data() + chord.size(), *middle, stats);
    }
    first = end;
  }
}

}  // namespace

void AutoLayout::AutoOrientation() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  const OrientMiddleLines middleLines(*song);
  // The walk the earlier steps kept holds the selected notes by stave and
  // track in list order: where it holds every selected note and each of its
  // groups is in order of tick and pitch, its chords are the runs of one
  // tick, and the notes need neither gathering nor sorting.
  if (const std::shared_ptr<const NoteGroups> walk = KeptWalk(*song)) {
    ISelectList::Entries ties;
    std::size_t selectedNotes = 0;
    const ISelectList::Entries& selected = song->GetSelectList()->GetObjects();
    for (std::size_t i = 0; i < selected.size(); ++i) {
      autolayout::FetchAheadOf(selected, i);
      const ISelectList::Entry& entry = selected[i];
      const int classId = entry != nullptr ? entry->GetClassId() : 0;
      if (classId == Note::kClassId) {
        ++selectedNotes;
      } else if (classId == Tie::kClassId) {
        ties.push_back(entry);
      }
    }
    if (OrientByWalk(*walk, selectedNotes, middleLines, m_stats)) {
      OrientTies(ties, middleLines, m_stats);
      return;
    }
  }
  const ISelectList::Entries objects = OrientSelected(*song, {Note::kClassId, Tie::kClassId});
  OrientTies(objects, middleLines, m_stats);
  OrientBySort(objects, middleLines, m_stats);
}

void AutoLayout::AutoHeadFlip() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  const std::shared_ptr<const NoteGroups> groups = SelectedNotesByStaveAndTrack(*song, "AutoHeadFlip");
  for (const std::vector<std::shared_ptr<Note>>& notes : *groups) {
    std::vector<std::shared_ptr<Note>> chord;
    const Note* last = nullptr;
    for (std::size_t at = 0; at < notes.size(); ++at) {
      autolayout::FetchAheadOf(notes, at);
      const std::shared_ptr<Note>& note = notes[at];
      if (last != nullptr && last->GetTick() < note->GetTick()) {
        FlipChordHeads(chord);
      }
      chord.push_back(note);
      last = note.get();
    }
    FlipChordHeads(chord);
  }
}

void AutoLayout::FlipChordHeads(std::vector<std::shared_ptr<Note>>& chord) {
  constexpr int kPitches = 256;
  const auto inRange = [](NotePitch pitch) { return pitch >= 0 && pitch < kPitches; };
  // The chord's pitches from the bottom, each once, with the side of its
  // head: a cluster of adjacent steps alternates usual, other, usual, ...
  // from the bottom. Most chords are one note, which never flips.
  std::vector<std::pair<NotePitch, bool>> sides;
  if (chord.size() > 1) {
    sides.reserve(chord.size());
    for (const std::shared_ptr<Note>& note : chord) {
      if (inRange(note->GetPitch())) {
        sides.emplace_back(note->GetPitch(), false);
      }
    }
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    for (std::size_t i = 1; i < sides.size(); ++i) {
      sides[i].second = sides[i].first == sides[i - 1].first + 1 && !sides[i - 1].second;
    }
  }
  for (const std::shared_ptr<Note>& note : chord) {
    if (!inRange(note->GetPitch())) {
      continue;
    }
    const auto side = std::lower_bound(sides.begin(), sides.end(), std::make_pair(note->GetPitch(), false));
    const bool flipped = side != sides.end() && side->first == note->GetPitch() && side->second;
    if (note->IsHeadFlipped() != flipped) {
      note->SetHeadFlipped(flipped);
      m_stats.headsFlipped += note->IsHeadFlipped() == flipped ? 1 : 0;
    }
  }
  chord.clear();
}

void AutoLayout::AutoBeamOrientation() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  const OrientMiddleLines middleLines(*song);
  const ISelectList::Entries objects = OrientSelected(*song, {Beam::kClassId});
  for (std::size_t at = 0; at < objects.size(); ++at) {
    autolayout::FetchAheadOf(objects, at);
    const ISelectList::Entry& entry = objects[at];
    if (entry == nullptr || entry->GetClassId() != Beam::kClassId) {
      continue;
    }
    const auto beam = MusicObjectCast<Beam>(OrientMutable(entry));
    if (beam == nullptr) {
      continue;
    }
    const std::shared_ptr<ITieable> first = beam->GetFirstNote();
    const Tick tick = first ? first->GetTick() : 0;
    const std::optional<int> middle = middleLines.Pitch(beam->GetStave().get(), tick);
    if (!middle) {
      continue;
    }
    const int before = beam->GetOrientation();
    const int other = before == 1 ? 0 : 1;
    // The end pitches under each orientation: the ends as they stand for
    // the present one, where the beam would go for the other. Any value but
    // Up counts as Down.
    const std::pair<NotePitch, NotePitch> kept{beam->GetLeftPitch(), beam->GetRightPitch()};
    std::array<std::pair<NotePitch, NotePitch>, 2> ends{};
    ends[before == 1 ? 1 : 0] = kept;
    ends[other] = beam->EndsFor(other).value_or(kept);
    const int lowDown = std::min(ends[0].first, ends[0].second);
    const int highUp = std::max(ends[1].first, ends[1].second);
    const int wanted = std::abs(*middle - lowDown) < std::abs(*middle - highUp) ? 0 : 1;
    // Placed afresh either way, and its notes take the orientation (a beam
    // on a locked track keeps both).
    beam->ApplyOrientation(wanted);
    m_stats.beamsReOriented += beam->GetOrientation() != before ? 1 : 0;
  }
}

}  // namespace qv
