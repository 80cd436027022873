/*
 * Moves a stave to a better-fitting clef when more than half of its notes lie off the five lines
 * under its clef at tick 0. AutoClef takes each stave's pitches and flags from the kept walk, or
 * collects them through CountClefNote, then scores the current clef and the candidates with
 * FitOfClef. The winner is written into the existing clef object, so no clef is added or removed.
 * Staves without notes, without a selected note, with percussion or with a drum clef are passed
 * over.
 */
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv {

namespace {

// MIDI channel 10, counted from 0: its notes name drums, not pitches.
constexpr int kPercussionChannel = 9;
// A note further than this from the middle line lies off the five lines.
constexpr int kHalfStaveSteps = 6;

// The clefs a stave may move to, in the order they are tried (the drum clef
// never is one).
constexpr std::array<ClefType, 6> kCandidateClefs{ClefType::Treble, ClefType::Bass,      ClefType::Alto,
                                                  ClefType::Tenor,  ClefType::Treble8vb, ClefType::Bass8va};

// How badly a clef fits a stave's notes: how many lie off the stave and by
// how many steps in all.
struct ClefFit {
  std::int64_t off = 0;
  std::int64_t excess = 0;
};

// Scores by distance from the clef's middle line alone, so notes above and below weigh the same.
// No pitches give a score of zero.
ClefFit FitOfClef(ClefType clef, const std::vector<NotePitch>& pitches) {
  const std::int64_t middleLine = ClefMidCOffset(clef) + AutoLayout::kMiddleCPitch;
  ClefFit fit;
  for (const NotePitch pitch : pitches) {
    const std::int64_t distance = std::llabs(pitch - middleLine);
    // A distance of 6 still counts as on the stave; 7 adds one note and 1 step, 9 adds one note
    // and 3 steps.
    if (distance > kHalfStaveSteps) {
      ++fit.off;
      fit.excess += distance - kHalfStaveSteps;
    }
  }
  return fit;
}

bool OnPercussionChannel(const Note& note) {
  // A note with no track, or one that is not a Track, counts as pitched.
  const auto track = std::dynamic_pointer_cast<Track>(note.GetTrack());
  return track && track->GetChannel() == kPercussionChannel;
}

}  // namespace

void AutoLayout::CountClefNote(ClefStaveNotes& notes, const Note& note, bool selected) {
  notes.pitches.push_back(note.GetPitch());
  // Both flags only ever turn on, so the order of the notes does not matter, and one drum note
  // marks the whole stave.
  notes.anySelected = notes.anySelected || selected;
  notes.percussion = notes.percussion || OnPercussionChannel(note);
}

// Callers here cast a ClefType to int, so the case numbers must follow that enum's values; a value
// with no case reads as "unknown" in the log.
const char* AutoLayout::ClefTypeName(int clefType) {
  switch (clefType) {
    case 0:
      return "treble";
    case 1:
      return "bass";
    case 2:
      return "alto";
    case 3:
      return "tenor";
    case 4:
      return "drum";
    case 5:
      return "treble 8vb";
    case 6:
      return "bass 8va";
    default:
      return "unknown";
  }
}

void AutoLayout::AutoClef() {
  // The strong pointer keeps the song alive while references into its staves and lists are in use.
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const ISong::StaveVector& staves = song->GetStaves();
  // Maps a stave to its position in the song, which is also its index in the gathered notes.
  std::unordered_map<const IStave*, std::size_t> staveIndex;
  for (std::size_t i = 0; i < staves.size(); ++i) {
    staveIndex.emplace(staves[i].get(), i);
  }

  // One walk of the note list gathers every stave's notes, selected or not:
  // a stave is judged by all it holds. The walk the earlier step kept has
  // gathered them already when it holds.
  std::shared_ptr<const ClefNotes> kept = KeptClefNotes(*song);
  if (!kept) {
    const ISelectList& selection = *song->GetSelectList();
    auto gathered = std::make_shared<ClefNotes>(staves.size());
    for (const auto& entry : song->GetNoteList()) {
      if (SkipUnwalkable(entry, "AutoClef") || !entry.second || entry.second->GetClassId() != Note::kClassId) {
        continue;
      }
      const auto note = MusicObjectCast<const Note>(entry.second);
      const auto stave = note ? staveIndex.find(note->GetStave().get()) : staveIndex.end();
      // A failed cast and a stave the song does not list both end here, so the index used below is
      // always in range.
      if (stave == staveIndex.end()) {
        continue;
      }
      CountClefNote((*gathered)[stave->second], *note, selection.Contains(note.get()));
    }
    kept = std::move(gathered);
  }
  const ClefNotes& notesOf = *kept;

  for (std::size_t i = 0; i < staves.size(); ++i) {
    const Stave& stave = *staves[i];
    const ClefStaveNotes& notes = notesOf[i];
    if (notes.pitches.empty()) {
      continue;
    }
    if (!notes.anySelected || notes.percussion) {
      QV_LOG_DEBUG(
          "autolayout: stave '{}': {} clef unchanged{}", stave.GetStaveName(),
          notes.percussion ? "percussion part," : "",
          notes.percussion ? " drum mappings are not a register" : " because no selected note is on this stave");
      continue;
    }
    const auto firstClef = bl::KeySigUtils::ClefForTick(song->GetKeySigList(), 0, &stave);
    // A failed lookup, a null clef and a drum clef all leave the stave as it is.
    if (!firstClef || !firstClef.value() || firstClef.value()->GetClef() == ClefType::Drum) {
      continue;
    }
    const std::shared_ptr<Clef>& clef = firstClef.value();
    const ClefType current = clef->GetClef();
    const std::size_t count = notes.pitches.size();
    const ClefFit currentFit = FitOfClef(current, notes.pitches);
    // Doubling avoids a rounded half: 4 of 8 notes off gives 8 <= 8 and stays, 5 of 8 gives 10 and
    // goes on to the candidates.
    if (2 * currentFit.off <= static_cast<std::int64_t>(count)) {
      QV_LOG_DEBUG("autolayout: stave '{}': {} clef unchanged ({} of {} notes are off the stave, not a majority)",
                   stave.GetStaveName(), ClefTypeName(static_cast<int>(current)), currentFit.off, count);
      continue;
    }

    ClefType best = current;
    // The count decides before the steps: against 5 notes off by 20 steps, 5 off by 12 wins, but 6
    // off by 8 does not.
    ClefFit bestFit = currentFit;
    std::string tried;
    for (const ClefType candidate : kCandidateClefs) {
      // The current clef is visited only so that its count appears in the log text; it cannot
      // replace itself.
      const ClefFit fit = candidate == current ? currentFit : FitOfClef(candidate, notes.pitches);
      tried += (tried.empty() ? "" : ", ") + std::string(ClefTypeName(static_cast<int>(candidate))) + " " +
               std::to_string(fit.off);
      // Only a strictly better clef wins: of equals the earlier one stays.
      if (candidate != current && (fit.off < bestFit.off || (fit.off == bestFit.off && fit.excess < bestFit.excess))) {
        best = candidate;
        bestFit = fit;
      }
    }
    if (best == current) {
      QV_LOG_DEBUG("autolayout: stave '{}': {} clef unchanged ({} of {} notes off it; no other clef does better: {})",
                   stave.GetStaveName(), ClefTypeName(static_cast<int>(current)), currentFit.off, count, tried);
      continue;
    }
    clef->SetClef(best);
    // The clef is read back because the change may not take effect; then neither the statistics
    // nor the log report a move.
    if (clef->GetClef() != best) {
      continue;
    }
    ++m_stats.stavesReCleffed;
    QV_LOG_INFO(
        "autolayout: stave '{}' moved from the {} clef to the {} clef ({} of {} notes were off the stave, now {})",
        stave.GetStaveName(), ClefTypeName(static_cast<int>(current)), ClefTypeName(static_cast<int>(best)),
        currentFit.off, count, bestFit.off);
  }
}

}  // namespace qv
