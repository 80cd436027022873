#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "common/log.h"
#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/autolayout/fetch_ahead.h"
#include "qvcleancore/objects/multibarrestregion.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv {

namespace {

// One rest value: its length in crotchet fractions (multiplier over
// divisor), its symbol and how far above the middle of the stave it sits.
struct RestValueRow {
  std::int64_t multiplier;
  std::int64_t divisor;
  SymbolIndex symbol;
  NotePitch pitchOffset;
};

// Longest first: the gap fill takes the first value that fits.
constexpr std::array<RestValueRow, 12> kRestValueRows{{
    {4, 1, 115, 6},   // semibreve
    {3, 1, 126, 4},   // dotted minim
    {2, 1, 114, 4},   // minim
    {3, 2, 121, 0},   // dotted crotchet
    {1, 1, 116, 0},   // crotchet
    {3, 4, 122, 0},   // dotted quaver
    {1, 2, 117, 0},   // quaver
    {3, 8, 123, 0},   // dotted semiquaver
    {1, 4, 118, 0},   // semiquaver
    {3, 16, 124, 0},  // dotted demisemiquaver
    {1, 8, 119, 0},   // demisemiquaver
    {1, 16, 120, 0},  // hemidemisemiquaver
}};

// The pitch of the middle line of a treble stave, where a crotchet rest sits.
constexpr NotePitch kRestBasePitch = 31;

// A silence of this many whole bars or more is written as one multi-bar rest
// instead of a semibreve rest in each bar. It bounds what a silence costs: at
// most this many rests however long it is, so the run's time and memory grow
// with the notes and not with the bars between them (a file of notes 999
// bars apart would otherwise be given a rest for every one of those bars).
// It is set high enough that the tacet passages of ordinary scores keep a
// semibreve rest in each bar: a multi-bar rest is printed only when its
// stave is printed alone, so in a printed full score its bars stand empty.
constexpr std::int64_t kMultiBarRestBars = 32;

// A multi-bar rest as the gap fill writes it: on the rest line, from a bar
// line, showing at least as many bars as the shortest silence it writes one
// for. The palette's multi-bar rest sits at pitch 0; one the user placed is
// the user's and stays.
template <typename Grid>
bool IsWrittenMultiBarRest(const MultiBarRestRegion& region, const Grid& grid) {
  if (region.GetPitch() != kRestBasePitch || region.GetNumberToShow() < kMultiBarRestBars ||
      region.GetRegionEndTick() <= region.GetTick()) {
    return false;
  }
  return grid.BarStart(grid.BarAt(region.GetTick())) == region.GetTick();
}

// Whether Auto Layout clears the object as an old rest: a rest, or a
// multi-bar rest it wrote itself, on a track that takes changes. The grid
// is made only when a multi-bar rest is met.
template <typename MakeGrid>
bool IsClearedRest(const ISelectList::Entry& entry, MakeGrid& grid) {
  if (!entry) {
    return false;
  }
  if (entry->GetClassId() == Ornament::kClassId) {
    const auto* rest = dynamic_cast<const Ornament*>(entry.get());
    return rest != nullptr && rest->IsRest() && TieOperations::OnEditableTrack(*rest);
  }
  if (entry->GetClassId() == MultiBarRestRegion::kClassId) {
    const auto* region = dynamic_cast<const MultiBarRestRegion*>(entry.get());
    const std::shared_ptr<ITrack> track = region != nullptr ? region->GetTrack() : nullptr;
    return region != nullptr && (track == nullptr || track->IsEditable()) && IsWrittenMultiBarRest(*region, grid());
  }
  return false;
}

}  // namespace

// The song's bars as the gap fill asks for them, answered in O(log n): the
// time signatures in list order, and the bar arithmetic through BarLookup.
class AutoLayout::RestGrid {
 public:
  RestGrid(const ObjectList& globals, Tick crotchet, std::int32_t numerator, std::int32_t denominator)
      : m_globals(globals),
        m_crotchet(crotchet),
        m_numerator(numerator),
        m_denominator(denominator),
        m_bars(crotchet, numerator, denominator) {
    m_bars.Reset(globals);
    for (const auto& [key, object] : globals) {
      if (auto timeSig = std::dynamic_pointer_cast<TimeSig>(object)) {
        m_ticksInOrder = m_ticksInOrder && (m_timeSigs.empty() || m_timeSigs.back()->GetTick() <= timeSig->GetTick());
        m_timeSigs.push_back(std::move(timeSig));
      }
    }
  }

  // The last time signature in list order at or before the tick.
  const TimeSig* TimeSigAt(Tick tick) const {
    if (!m_ticksInOrder) {
      return GetTimeSigAtTick(m_globals, tick).get();
    }
    const auto after = std::upper_bound(m_timeSigs.begin(), m_timeSigs.end(), tick,
                                        [](Tick t, const std::shared_ptr<TimeSig>& sig) { return t < sig->GetTick(); });
    return after == m_timeSigs.begin() ? nullptr : std::prev(after)->get();
  }
  int BarAt(Tick tick) const { return m_bars.BarAt(tick); }
  Tick BarStart(int bar) const { return m_bars.BarStart(bar); }
  int BarLength(const TimeSig* timeSig) const {
    return BarLengthOfTimeSig(timeSig, m_crotchet, m_numerator, m_denominator);
  }
  int BeatLength(const TimeSig* timeSig) const { return BeatLengthOfTimeSig(timeSig, m_crotchet, m_denominator); }

  // Whether a multi-bar rest already in the song (one the user placed, or
  // one an earlier run wrote outside the selection) on the stave and track
  // overlaps the ticks from `from` up to `to`: the silence then has its
  // multi-bar rest. The song's are gathered at the first question.
  bool HasLongRestOver(const ISong& song, const IStave* stave, const ITrack* track, Tick from, Tick to) {
    if (!m_longRestsGathered) {
      GatherLongRests(song);
    }
    const auto found = m_longRests.find({stave, track});
    if (found == m_longRests.end()) {
      return false;
    }
    // Sorted by start, each with the latest end of those up to it.
    const std::vector<LongRestSpan>& spans = found->second;
    const auto after = std::lower_bound(spans.begin(), spans.end(), to,
                                        [](const LongRestSpan& span, Tick t) { return span.start < t; });
    return after != spans.begin() && std::prev(after)->latestEnd > from;
  }

 private:
  struct LongRestSpan {
    Tick start;
    Tick latestEnd;
  };
  void GatherLongRests(const ISong& song) {
    m_longRestsGathered = true;
    for (const auto& [key, object] : song.GetNoteList()) {
      if (!object || object->GetClassId() != MultiBarRestRegion::kClassId) {
        continue;
      }
      if (const auto* region = dynamic_cast<const MultiBarRestRegion*>(object.get())) {
        m_longRests[{region->GetStave().get(), region->GetTrack().get()}].push_back(
            {region->GetTick(), region->GetRegionEndTick()});
      }
    }
    for (auto& [place, spans] : m_longRests) {
      std::sort(spans.begin(), spans.end(),
                [](const LongRestSpan& a, const LongRestSpan& b) { return a.start < b.start; });
      Tick latest = std::numeric_limits<Tick>::min();
      for (LongRestSpan& span : spans) {
        latest = std::max(latest, span.latestEnd);
        span.latestEnd = latest;
      }
    }
  }

  const ObjectList& m_globals;
  Tick m_crotchet;
  std::int32_t m_numerator;
  std::int32_t m_denominator;
  BarLookup m_bars;
  std::vector<std::shared_ptr<TimeSig>> m_timeSigs;
  bool m_ticksInOrder = true;
  bool m_longRestsGathered = false;
  std::map<std::pair<const IStave*, const ITrack*>, std::vector<LongRestSpan>> m_longRests;
};

void AutoLayout::RemoveSelectedRests() {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  ISelectList& selection = *song->GetSelectList();
  std::optional<RestGrid> restGrid;
  const auto grid = [&]() -> const RestGrid& {
    if (!restGrid) {
      restGrid.emplace(song->GetGlobalsList(), m_crotchet, m_defaultNumerator, m_defaultDenominator);
    }
    return *restGrid;
  };
  std::vector<ISelectList::Entry> rests;
  ISelectList::Entries kept;
  const ISelectList::Entries& objects = selection.GetObjects();
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const ISelectList::Entry& entry = objects[i];
    // A rest on a locked track stays, selected, as it is.
    if (IsClearedRest(entry, grid)) {
      // The entries before the first rest are kept only now: a selection
      // without rests is not copied at all.
      if (rests.empty()) {
        kept.assign(objects.begin(), objects.begin() + static_cast<std::ptrdiff_t>(i));
      }
      rests.push_back(entry);
      continue;
    }
    if (!rests.empty()) {
      kept.push_back(entry);
    }
  }
  if (rests.empty()) {
    return;
  }
  // One exchange instead of a removal per rest keeps a large selection
  // linear.
  selection.SetObjects(kept);
  for (const auto& rest : rests) {
    m_stats.restsCleared += song->DetachFromList(std::dynamic_pointer_cast<const IPersistable>(rest),
                                                 ShouldDelete::Delete);
  }
}

void AutoLayout::AddRests() {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const std::shared_ptr<const NoteGroups> groups = SelectedNotesByStaveAndTrack(*song, "AddRests");
  const ObjectList& noteList = song->GetNoteList();
  const std::uint64_t generation = noteList.GetGeneration();
  const std::uint64_t insertions = noteList.GetInsertions();
  const std::uint64_t erasures = noteList.GetErasures();
  const std::int32_t restsBefore = m_stats.restsAdded;
  RestGrid grid(song->GetGlobalsList(), m_crotchet, m_defaultNumerator, m_defaultDenominator);
  for (const std::vector<std::shared_ptr<Note>>& notes : *groups) {
    const std::shared_ptr<ITrack> track = notes.front()->GetTrack();
    if (!track->IsEditable()) {
      continue;
    }
    std::vector<std::shared_ptr<Note>> group;
    std::shared_ptr<Note> lastNote;
    for (std::size_t at = 0; at < notes.size(); ++at) {
      autolayout::FetchAheadOf(notes, at);
      const std::shared_ptr<Note>& note = notes[at];
      if (lastNote && note->GetTick() > lastNote->GetTick()) {
        FillGapAfterChord(group, lastNote, note, grid);
      }
      group.push_back(note);
      lastNote = note;
    }
  }
  // Filing rests leaves the selected notes, and their order, as they were:
  // when the rests are all that came, the kept walk still holds.
  if (groups == m_keptWalk && m_keptGeneration == generation && noteList.GetErasures() == erasures &&
      noteList.GetInsertions() - insertions == static_cast<std::uint64_t>(m_stats.restsAdded - restsBefore)) {
    m_keptGeneration = noteList.GetGeneration();
  }
}

void AutoLayout::FillGapAfterChord(std::vector<std::shared_ptr<Note>>& group, const std::shared_ptr<Note>& lastNote,
                                   const std::shared_ptr<Note>& nextNote, RestGrid& grid) {
  Tick longest = 0;
  for (const auto& note : group) {
    longest = std::max(longest, note->GetDuration());
  }
  group.clear();
  const std::int64_t chordEnd = std::int64_t{lastNote->GetTick()} + longest;
  if (chordEnd < nextNote->GetTick()) {
    FillGapWithRests(static_cast<Tick>(chordEnd), nextNote->GetTick(), *nextNote, grid);
  }
}

void AutoLayout::FillGapWithRests(Tick from, Tick to, const Note& next, RestGrid& grid) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const auto track = std::dynamic_pointer_cast<Track>(next.GetTrack());
  const auto stave = std::dynamic_pointer_cast<Stave>(next.GetStave());
  // Gaps are measured in hemidemisemiquavers, rounded half up; a crotchet of
  // under 16 ticks has no such unit and gets no rests.
  const std::int64_t unit = m_crotchet / 16;
  const std::int64_t half = m_crotchet / 32;
  if (unit <= 0) {
    return;
  }
  std::int64_t remaining = std::int64_t{to} + half - from;
  remaining -= remaining % unit;
  if (remaining <= 0) {
    return;
  }
  std::int64_t at = std::int64_t{from} + half;
  at -= at % unit;

  for (;;) {
    const Tick tick = static_cast<Tick>(at);
    const TimeSig* timeSig = grid.TimeSigAt(tick);
    const std::int64_t barLength = grid.BarLength(timeSig);
    const int firstBar = grid.BarAt(tick);
    const std::int64_t offset = at - grid.BarStart(firstBar);
    const bool wholeBar = offset == 0 && remaining >= barLength;
    if (wholeBar) {
      const auto end = static_cast<Tick>(std::min<std::int64_t>(at + remaining, std::numeric_limits<Tick>::max()));
      const int bars = grid.BarAt(end) - firstBar;
      if (bars >= kMultiBarRestBars) {
        const Tick runEnd = grid.BarStart(firstBar + bars);
        // A multi-bar rest that stays over the silence stands for it: no
        // second one on top, nor a rest in each of its bars.
        if (!grid.HasLongRestOver(*song, next.GetStave().get(), next.GetTrack().get(), tick, runEnd)) {
          // Made as the note's neighbour: the same context, bus and undo.
          const auto rest =
              std::make_shared<MultiBarRestRegion>(next.GetContext(), song, next.GetNotifier(), next.GetUndoManager(),
                                                   track, stave, tick, runEnd, kRestBasePitch, bars);
          song->AddToList(rest);
          ++m_stats.restsAdded;
          m_recordedIds.push_back(rest->GetId());
          NoteFiled(rest);
        }
        remaining -= std::int64_t{runEnd} - at;
        if (remaining < 1) {
          return;
        }
        at = runEnd;
        continue;
      }
    }
    // In compound time a rest stays inside its dotted beat.
    const bool compound = timeSig != nullptr && timeSig->IsCompound();
    const std::int64_t groupLength = (compound ? 3 : 1) * std::int64_t{grid.BeatLength(timeSig)};
    const std::int64_t inGroup = groupLength <= 0 ? 0 : offset % groupLength;
    const RestValueRow* chosen = wholeBar ? &kRestValueRows.front() : nullptr;
    for (const RestValueRow& row : kRestValueRows) {
      if (chosen != nullptr) {
        break;
      }
      const std::int64_t length = row.multiplier * m_crotchet / row.divisor;
      const std::int64_t room = compound ? groupLength - inGroup : barLength;
      if (length <= remaining && length <= barLength && length <= room && (compound ? inGroup : offset) % length == 0) {
        chosen = &row;
      }
    }
    if (chosen == nullptr) {
      return;
    }
    const NotePitch pitch = kRestBasePitch + chosen->pitchOffset;
    if (const std::shared_ptr<Ornament> rest = m_restFactory(track, stave, tick, pitch, chosen->symbol)) {
      ++m_stats.restsAdded;
      m_recordedIds.push_back(rest->GetId());
      NoteFiled(rest);
    } else {
      QV_LOG_ERROR("autolayout: no rest was created for the gap at tick {} (symbol {})", tick, chosen->symbol);
    }
    const std::int64_t advance = wholeBar ? barLength : chosen->multiplier * m_crotchet / chosen->divisor;
    remaining -= advance;
    if (remaining < 1) {
      return;
    }
    at += advance;
  }
}

}  // namespace qv
