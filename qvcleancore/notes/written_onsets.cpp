#include "qvcleancore/notes/written_onsets.h"

#include <algorithm>
#include <memory>

#include "qvcleancore/notes/note.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"

namespace qv {

namespace {

struct Placed {
  const Note* note;
  bool quantised;
  std::int64_t sounding;
};

// True when a note of the part other than those sounding with the note
// starts to sound between the note's sounding start and where it would be
// written, so that writing it there would put it on the wrong side of that
// note.
bool PassesAnotherOnset(const std::vector<std::int64_t>& soundings, std::int64_t sounding, std::int64_t written) {
  const std::int64_t low = std::min(sounding, written);
  const std::int64_t high = std::max(sounding, written);
  for (auto at = std::lower_bound(soundings.begin(), soundings.end(), low); at != soundings.end() && *at <= high;
       ++at) {
    if (*at != sounding) {
      return true;
    }
  }
  return false;
}

}  // namespace

WrittenOnsets WrittenOnsets::Of(const ISong& song, const SmartQuantiseOptions& options, Tick crotchet) {
  WrittenOnsets onsets;
  if (crotchet <= 0) {
    crotchet = song.GetCrotchetDuration();
  }
  const ISelectList* selection = song.GetSelectList();
  std::map<Part, std::vector<Placed>> parts;
  for (const auto& [key, object] : song.GetNoteList()) {
    const auto* note = dynamic_cast<const Note*>(object.get());
    if (note == nullptr) {
      continue;
    }
    const std::shared_ptr<ITrack> track = note->GetTrack();
    const bool quantised =
        crotchet > 0 && selection != nullptr && selection->Contains(note) && (!track || track->IsEditable());
    parts[{note->GetStave().get(), track.get()}].push_back(Placed{note, quantised, note->GetPlayTick()});
  }
  const std::int64_t finest = std::max<std::int64_t>(crotchet / 16, 1);
  for (const auto& [part, notes] : parts) {
    std::vector<std::int64_t> soundings;
    soundings.reserve(notes.size());
    for (const Placed& placed : notes) {
      soundings.push_back(placed.sounding);
    }
    std::sort(soundings.begin(), soundings.end());
    std::vector<Onset>& list = onsets.m_parts[part];
    list.reserve(notes.size());
    for (const Placed& placed : notes) {
      std::int64_t written = placed.note->GetTick();
      if (placed.quantised) {
        // The grid of a long note is coarse; where it would carry the note
        // past a note that sounds next to it, a finer one keeps their order.
        std::int64_t grid = placed.note->VisualGrid(options, crotchet);
        written = Note::RoundedStart(placed.sounding, grid);
        while (options.autoResolution && grid > finest &&
               PassesAnotherOnset(soundings, placed.sounding, written)) {
          grid /= 2;
          written = Note::RoundedStart(placed.sounding, grid);
        }
        onsets.m_starts.emplace(placed.note, written);
      }
      list.push_back(Onset{written, placed.sounding});
    }
    std::sort(list.begin(), list.end(), [](const Onset& a, const Onset& b) {
      return a.written != b.written ? a.written < b.written : a.sounding < b.sounding;
    });
  }
  return onsets;
}

std::optional<std::int64_t> WrittenOnsets::StartOf(const Note& note) const {
  const auto found = m_starts.find(&note);
  if (found == m_starts.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::span<const WrittenOnsets::Onset> WrittenOnsets::After(const IStave* stave, const ITrack* track,
                                                           std::int64_t written) const {
  const auto part = m_parts.find({stave, track});
  if (part == m_parts.end()) {
    return {};
  }
  const std::vector<Onset>& list = part->second;
  const auto later = std::upper_bound(list.begin(), list.end(), written,
                                      [](std::int64_t tick, const Onset& onset) { return tick < onset.written; });
  return {later, list.end()};
}

}  // namespace qv
