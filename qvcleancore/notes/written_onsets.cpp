#include "qvcleancore/notes/written_onsets.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <numeric>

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

// The notes of a chord, struck within half the finest grid step of its
// first, are written at one start: rounded each on its own, a note struck a
// tick before the others can fall on the grid step before theirs. They take
// the start most of them round to.
void WriteChordsTogether(const std::vector<Placed>& notes, std::int64_t finest, std::vector<std::int64_t>& writtenAt) {
  std::vector<std::size_t> order(notes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&notes](std::size_t a, std::size_t b) { return notes[a].sounding < notes[b].sounding; });
  for (std::size_t first = 0; first < order.size();) {
    std::size_t last = first + 1;
    while (last < order.size() && notes[order[last]].sounding - notes[order[first]].sounding <= finest / 2) {
      ++last;
    }
    std::map<std::int64_t, int> votes;
    for (std::size_t i = first; i < last; ++i) {
      if (notes[order[i]].quantised) {
        ++votes[writtenAt[order[i]]];
      }
    }
    if (votes.size() > 1) {
      // Most votes; between equals, the start nearer the chord's first sound.
      const std::int64_t struck = notes[order[first]].sounding;
      const auto better = [struck](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : std::abs(a.first - struck) < std::abs(b.first - struck);
      };
      const auto chosen = std::min_element(votes.begin(), votes.end(), better);
      for (std::size_t i = first; i < last; ++i) {
        if (notes[order[i]].quantised) {
          writtenAt[order[i]] = chosen->first;
        }
      }
    }
    first = last;
  }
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
    std::vector<std::int64_t> writtenAt(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      const Placed& placed = notes[i];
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
      }
      writtenAt[i] = written;
    }
    WriteChordsTogether(notes, finest, writtenAt);
    std::vector<Onset>& list = onsets.m_parts[part];
    list.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
      if (notes[i].quantised) {
        onsets.m_starts.emplace(notes[i].note, writtenAt[i]);
      }
      list.push_back(Onset{writtenAt[i], notes[i].sounding});
    }
    std::sort(list.begin(), list.end(), [](const Onset& a, const Onset& b) {
      return a.written != b.written ? a.written < b.written : a.sounding < b.sounding;
    });
  }

  // The lengths, once every start is known. The notes of a chord that stop
  // together would otherwise round to different values (a sound of 7 ticks
  // and one of 9 to a 32nd and a dotted 32nd), and the split of overlaps
  // would then write the longer ones on in tied pieces that play nothing.
  SmartQuantiseOptions withOnsets = options;
  withOnsets.onsets = &onsets;
  for (const auto& [part, notes] : parts) {
    struct Member {
      const Note* note;
      std::int64_t written;
      std::int64_t soundEnd;
      std::int64_t length;
    };
    std::vector<Member> members;
    for (const Placed& placed : notes) {
      if (!placed.quantised) {
        continue;
      }
      const std::int64_t written = onsets.m_starts.at(placed.note);
      members.push_back(Member{placed.note, written, placed.sounding + placed.note->GetPlayDuration(),
                               placed.note->WrittenLength(withOnsets, crotchet, written)});
    }
    std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
      return a.written != b.written ? a.written < b.written : a.soundEnd < b.soundEnd;
    });
    for (std::size_t first = 0; first < members.size();) {
      // A run of the chord's notes, by sound end, each ending within the
      // finest step of the run's first.
      std::size_t last = first + 1;
      while (last < members.size() && members[last].written == members[first].written &&
             members[last].soundEnd - members[first].soundEnd <= finest) {
        ++last;
      }
      std::int64_t length = 0;
      for (std::size_t i = first; i < last; ++i) {
        length = std::max(length, members[i].length);
      }
      for (std::size_t i = first; i < last; ++i) {
        onsets.m_lengths.emplace(members[i].note, length);
      }
      first = last;
    }
  }
  return onsets;
}

std::optional<std::int64_t> WrittenOnsets::LengthOf(const Note& note) const {
  const auto found = m_lengths.find(&note);
  if (found == m_lengths.end()) {
    return std::nullopt;
  }
  return found->second;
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
