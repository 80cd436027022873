// The song's connector operations on the selection: beaming, tying, slurring
// and bracketing the selected notes, taking notes out of tuplet timing, and
// repairing the connectors of notes that changed stave or track.

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/tuplet_math.h"
#include "qvcleancore/song/song_edit_helpers.h"

namespace qv {
namespace {

// The bits of a connector repair; the last three mean that the connector no
// longer joins notes of one stave and track and has let go of its ends.
constexpr int kMovedToStartStave = 1;
constexpr int kMovedToStartTrack = 2;
constexpr int kEndsOnDifferentStaves = 4;
constexpr int kEndsOnDifferentTracks = 8;
constexpr int kStartGone = 16;
constexpr int kMustGo = kEndsOnDifferentStaves | kEndsOnDifferentTracks | kStartGone;

int FlipOrientation(int orientation) { return orientation == 0 ? 1 : 0; }

void Flip(const std::shared_ptr<MusicObjectBase>& connector) {
  if (connector) {
    connector->SetOrientation(FlipOrientation(connector->GetOrientation()));
  }
}

// Keeps a connector on the stave and track of its start object and tells
// whether its ends still agree. A connector that must go lets go of its ends
// here; its removal is announced once, by the song's detach.
int FollowStart(MusicObjectBase& connector, const std::shared_ptr<ITieable>& start,
                const std::vector<std::shared_ptr<ITieable>>& others) {
  if (!start) {
    connector.Disconnect();
    return kStartGone;
  }
  int result = 0;
  if (connector.GetStave() != start->GetStave()) {
    connector.SetStave(start->GetStave());
    result |= kMovedToStartStave;
  }
  if (connector.GetTrack() != start->GetTrack()) {
    connector.SetTrack(start->GetTrack());
    result |= kMovedToStartTrack;
  }
  for (const std::shared_ptr<ITieable>& other : others) {
    if (other->GetStave() != start->GetStave()) {
      result |= kEndsOnDifferentStaves;
    }
    if (other->GetTrack() != start->GetTrack()) {
      result |= kEndsOnDifferentTracks;
    }
  }
  if ((result & kMustGo) != 0) {
    connector.Disconnect();
  }
  return result;
}

int FollowStartObject(TieImpl& connector) {
  std::vector<std::shared_ptr<ITieable>> others;
  if (std::shared_ptr<ITieable> end = connector.GetTieTo()) {
    others.push_back(std::move(end));
  }
  return FollowStart(connector, connector.GetTieFrom(), others);
}

// The tie-able objects of the selection that can take ties and slurs, in tick
// order (stable, so equal ticks keep the selection's order); objects on
// locked tracks are left out.
std::vector<std::shared_ptr<ITieable>> TieableSelection(const ISelectList& selection) {
  std::vector<std::shared_ptr<ITieable>> objects;
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    if (auto tieable = songedit::Changeable<ITieable>(entry);
        tieable && tieable->CanTie() && TieOperations::OnEditableTrack(*tieable)) {
      objects.push_back(std::move(tieable));
    }
  }
  std::stable_sort(objects.begin(), objects.end(),
                   [](const auto& a, const auto& b) { return a->GetTick() < b->GetTick(); });
  return objects;
}

// Only objects that take a tuplet bracket count: a connector in the
// selection has a length of 0, which would leave the notes unscaled.
std::shared_ptr<ITieable> Bracketable(const ISelectList::Entry& entry) {
  auto tieable = songedit::Changeable<ITieable>(entry);
  if (!tieable || !songedit::Changeable<MusicObjectBase>(entry) || !tieable->CanTie()) {
    return nullptr;
  }
  return tieable;
}

// The earliest and the latest of the selection's objects that take a tuplet
// bracket, and the shortest length among them; no ends when there are none.
struct BracketRun {
  std::shared_ptr<ITieable> first;
  std::shared_ptr<ITieable> last;
  Tick shortest = 0;
};

BracketRun BracketableEnds(const ISelectList& selection) {
  BracketRun run;
  for (const ISelectList::Entry& entry : selection.GetObjects()) {
    const std::shared_ptr<ITieable> tieable = Bracketable(entry);
    if (!tieable) {
      continue;
    }
    if (!run.first || tieable->GetTick() < run.first->GetTick()) {
      run.first = tieable;
    }
    if (!run.last || tieable->GetTick() > run.last->GetTick()) {
      run.last = tieable;
    }
    if (run.shortest == 0 || tieable->GetDuration() < run.shortest) {
      run.shortest = tieable->GetDuration();
    }
  }
  return run;
}

// Adds to the selection the notes of the list on the stave and track of
// `first` that lie strictly between the two ends.
void SelectNotesBetween(const ObjectList& notes, const ITieable& first, const ITieable& last,
                        ISelectList& selection) {
  std::vector<ISelectList::Entry> between;
  for (const auto& [key, object] : notes) {
    const auto note = std::dynamic_pointer_cast<Note>(object);
    if (note && note->GetTrack() == first.GetTrack() && note->GetStave() == first.GetStave() &&
        note->GetTick() > first.GetTick() && note->GetTick() < last.GetTick()) {
      between.push_back(note);
    }
  }
  ISelectList::Entries& objects = selection.GetObjects();
  objects.insert(objects.end(), between.begin(), between.end());
}

}  // namespace

void Song::BeamSelected(int mode, const BeamWarningHandler& warning, const std::string& name) {
  if (!m_selectList) {
    return;
  }
  const std::unique_ptr<ISelectList> clone = m_selectList->Clone();
  std::vector<std::shared_ptr<ITieable>> notes;
  for (const ISelectList::Entry& entry : clone->GetObjects()) {
    if (!entry || entry->GetObjectType() != ObjectType::Note) {
      continue;
    }
    const auto music = songedit::Changeable<MusicObjectBase>(entry);
    auto tieable = songedit::Changeable<ITieable>(entry);
    if (music && tieable && music->CanBeam() && TieOperations::OnEditableTrack(*tieable)) {
      notes.push_back(std::move(tieable));
    }
  }
  if (notes.size() < 2) {
    return;
  }
  // A refusal is told once for the whole selection: one over several tracks
  // would otherwise raise a message for every note of the other tracks, each
  // to be answered before the program goes on.
  bool told = false;
  const BeamWarningHandler tellOnce = [&warning, &told](const BeamWarning& finding) {
    return !std::exchange(told, true) && warning ? warning(finding) : false;
  };
  // The operation opens with the first pair that will be joined, so that a
  // selection whose every pair is refused leaves no empty undo step.
  bool opened = false;
  const std::shared_ptr<ITieable>& anchor = notes.front();
  for (auto it = std::next(notes.begin()); it != notes.end(); ++it) {
    if (!TieOperations::CanAddBeam(anchor, *it, tellOnce)) {
      continue;
    }
    if (!std::exchange(opened, true)) {
      StartNewOperation(name, 1);
    }
    TieOperations::AddBeam(anchor, *it, true, tellOnce);
    if (mode == 1) {
      Flip(anchor->GetBeam());
    }
  }
  DeselectAll();
}

void Song::SlurSelected(int mode, const TieWarningHandler& warning, const std::string& name) {
  if (!m_selectList) {
    return;
  }
  const std::vector<std::shared_ptr<ITieable>> objects = TieableSelection(*m_selectList);
  if (objects.size() < 2) {
    return;
  }
  if (!TieOperations::CanAddSlur(objects.front(), objects.back(), warning)) {
    DeselectAll();
    return;
  }
  StartNewOperation(name, 1);
  if (TieOperations::AddSlur(objects.front(), objects.back(), warning) && mode == 1) {
    Flip(objects.front()->GetSlurRight());
  }
  DeselectAll();
}

void Song::TieSelected(int mode, const TieWarningHandler& warning, const std::string& name) {
  if (!m_selectList) {
    return;
  }
  const std::vector<std::shared_ptr<ITieable>> objects = TieableSelection(*m_selectList);
  if (objects.size() < 2) {
    return;
  }
  // The walk meets the same findings pair after pair (a selection over
  // several tracks refuses every pair that crosses a track), and each would
  // need its own answer before the program goes on: a refusal is told once
  // for the whole selection, and each question is asked once, its answer
  // standing for every later pair it concerns.
  bool refusalTold = false;
  std::map<TieWarning, bool> answers;
  const TieWarningHandler askOnce = [&warning, &refusalTold, &answers](const TieWarning& finding) {
    if (!IsTieQuestion(finding)) {
      if (!std::exchange(refusalTold, true)) {
        warning(finding);
      }
      return false;
    }
    if (const auto known = answers.find(finding); known != answers.end()) {
      return known->second;
    }
    const bool answer = warning(finding);
    answers.emplace(finding, answer);
    return answer;
  };
  bool opened = false;
  // The questions were answered by the check.
  const TieWarningHandler agreed = [](const TieWarning&) { return true; };
  std::shared_ptr<ITieable> previous = objects.front();
  for (auto it = std::next(objects.begin()); it != objects.end(); ++it) {
    // A refused pair keeps the earlier object, so the next one is tried
    // against it.
    if (!TieOperations::CanAddTie(previous, *it, askOnce)) {
      continue;
    }
    if (!std::exchange(opened, true)) {
      StartNewOperation(name, 1);
    }
    if (TieOperations::AddTie(previous, *it, agreed)) {
      if (mode == 1) {
        Flip(previous->GetTieRight());
      }
      previous = *it;
    }
  }
  DeselectAll();
}

bool Song::TupletSelected(int /*step*/, const std::shared_ptr<Triplet>& tuplet, ISelectList& selection, int mode,
                          const TieWarningHandler& warning) {
  if (!tuplet || selection.size() < 2) {
    return false;
  }
  const auto [first, last, shortest] = BracketableEnds(selection);
  if (!first || !last) {
    return false;
  }
  // The bracket's own checks come before any note changes: a refused
  // bracket leaves the notes as they were.
  if (!TieOperations::CanAddTuplet(first, last, warning)) {
    return false;
  }

  // Two selected notes stand for the whole run of notes between them.
  if (selection.size() == 2) {
    SelectNotesBetween(m_noteList, *first, *last, selection);
  }

  const int n = tuplet->GetNumberToShow();
  const std::optional<int>& templateSpan = tuplet->GetSpan();
  const int m = templateSpan.has_value() && *templateSpan > 0
                    ? *templateSpan
                    : static_cast<int>(ScaledTupletLength(GetCrotchetDuration(), n, first));
  const Tick t0 = first->GetTick();
  const Tick span = last->GetTick() + last->GetDuration() - t0;

  const ISelectList::Entries run = selection.GetObjects();
  for (const ISelectList::Entry& entry : run) {
    const auto music = songedit::Changeable<MusicObjectBase>(entry);
    const std::shared_ptr<ITieable> tieable = Bracketable(entry);
    // Notes already under a tuplet keep their timing.
    if (!music || !tieable || music->GetPlayDurationTickOffset() != 0) {
      continue;
    }
    if (music->GetTick() != -1) {
      music->SetTick(music->GetTick() + ScaledTieOffset(n, m, t0, tieable));
    }
    music->SetPlayDurationTickOffset(ScaleDelta(span, shortest * m, tieable->GetDuration()));
    music->SetTripletFlag(1);
  }

  if (!TieOperations::AddTuplet(first, last, static_cast<std::int16_t>(n), !tuplet->IsHidden(), warning)) {
    return false;
  }
  if (const auto bracket = std::dynamic_pointer_cast<Triplet>(first->GetTripletRight())) {
    if (templateSpan.has_value()) {
      bracket->SetSpan(templateSpan);
    }
    if (mode == 1) {
      Flip(bracket);
    }
  }
  return true;
}

bool Song::UpdateTuplet(const std::shared_ptr<ITieable>& first, const std::shared_ptr<ITieable>& last,
                        bool keepTicks) {
  if (!first || !last) {
    return false;
  }
  const auto bracket = std::dynamic_pointer_cast<Triplet>(first->GetTripletRight());
  const Tick low = first->GetTick();
  const Tick high = last->GetTick();
  const auto inRange = [low, high](Tick tick) { return tick >= low && tick <= high; };

  // Notes on a locked track keep their timing: they are no notes to work on,
  // so that a run of only such notes answers false.
  const auto editable = [](const Note& note) { return TieOperations::OnEditableTrack(note); };
  std::vector<std::shared_ptr<Note>> run;
  for (const auto& [key, object] : m_noteList) {
    const auto note = std::dynamic_pointer_cast<Note>(object);
    if (note && note->GetTrack() == first->GetTrack() && note->GetStave() == first->GetStave() &&
        inRange(note->GetTick()) && editable(*note)) {
      run.push_back(note);
    }
  }

  std::vector<std::shared_ptr<Triplet>> otherBrackets;
  for (const auto& [key, object] : m_extrasList) {
    const auto other = std::dynamic_pointer_cast<Triplet>(object);
    if (!other || other == bracket || (other->GetTieFrom() == first && other->GetTieTo() == last)) {
      continue;
    }
    otherBrackets.push_back(other);
  }
  const auto coveredByOther = [&otherBrackets](const Note& note) {
    return std::any_of(otherBrackets.begin(), otherBrackets.end(), [&note](const std::shared_ptr<Triplet>& other) {
      const std::shared_ptr<ITieable> from = other->GetTieFrom();
      const std::shared_ptr<ITieable> to = other->GetTieTo();
      return from && to && other->GetTrack() == note.GetTrack() && from->GetTick() <= note.GetTick() &&
             note.GetTick() <= to->GetTick();
    });
  };
  for (const auto& [key, object] : m_noteList) {
    const auto note = std::dynamic_pointer_cast<Note>(object);
    if (!note || note->GetTripletFlag() == 0 || !inRange(note->GetTick()) || !editable(*note)) {
      continue;
    }
    if (note->GetTrack() == first->GetTrack() && note->GetStave() == first->GetStave()) {
      continue;
    }
    if (!coveredByOther(*note)) {
      run.push_back(note);
    }
  }
  if (run.empty()) {
    return false;
  }

  const int n = bracket ? bracket->GetNumberToShow() : 0;
  // The span is not stored with a document, nor copied by a paste: without
  // it, it follows from how the first note was scaled, its played length
  // (length plus play offset) being m/n of its written length.
  const int m = bracket && bracket->GetSpan().has_value() && *bracket->GetSpan() > 0
                    ? *bracket->GetSpan()
                    : static_cast<int>(ScaledTupletLength(first->GetDuration(), n, first));
  const bool rescale = n > 0 && m > 0 && !keepTicks;
  const Tick t0 = first->GetTick();
  for (const std::shared_ptr<Note>& note : run) {
    if (note->GetTripletFlag() != 0) {
      note->SetPlayDurationTickOffset(0);
      if (rescale) {
        note->SetTick(note->GetTick() + ScaledTickOffset(n, m, t0, note->GetTick()));
      }
    }
    note->SetTripletFlag(0);
  }
  return true;
}

void Song::SplitAttachments() {
  if (!m_selectList) {
    return;
  }
  const ISelectList::Entries selected = m_selectList->GetObjects();
  std::vector<std::shared_ptr<MusicObjectBase>> queue;
  std::unordered_set<const MusicObjectBase*> queued;
  const auto enqueue = [&queue, &queued](const std::shared_ptr<MusicObjectBase>& connector) {
    // A connector shared by two selected notes goes once.
    if (queued.insert(connector.get()).second) {
      queue.push_back(connector);
    }
  };
  for (const ISelectList::Entry& entry : selected) {
    if (!entry || entry->GetClassId() != Note::kClassId) {
      continue;
    }
    const auto note = songedit::AsScoreObject(entry);
    if (!note) {
      continue;
    }
    const MusicObjectBase::Link links[] = {note->GetSlurLeft(),    note->GetSlurRight(),   note->GetTieLeft(),
                                           note->GetTieRight(),    note->GetTripletLeft(), note->GetTripletRight()};
    for (const MusicObjectBase::Link& link : links) {
      if (const auto connector = std::dynamic_pointer_cast<TieImpl>(link); connector) {
        if ((FollowStartObject(*connector) & kMustGo) != 0) {
          enqueue(connector);
        }
      }
    }
    if (const auto beam = std::dynamic_pointer_cast<Beam>(note->GetBeam()); beam) {
      if ((beam->RepairAfterSplit() & Beam::kRepairMustGo) != 0) {
        enqueue(beam);
      } else {
        beam->AutoBeam();
      }
    }
  }
  for (const std::shared_ptr<MusicObjectBase>& connector : queue) {
    if (m_selectList->Contains(connector.get())) {
      m_selectList->RemoveObject(connector.get());
    }
    DetachFromList(connector, ShouldDelete::Delete);
  }
}

}  // namespace qv
