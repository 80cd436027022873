/*
 * Answers questions about a lyric's verse line by scanning the song's note list afresh on each
 * call, so no links between syllables need upkeep. ForEachCandidate picks the other syllables of
 * the same stave, and the callers compare pitch, which stands for the line, and tick. The extender
 * end is found differently, by stepping from note to note. The Lyric class below adds the extents
 * and the undo and copy steps.
 */
#include "qvcleancore/objects/lyric.h"

#include <set>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/notefinders.h"

namespace qv {
namespace {

// Calls visit(lyric) for every other lyric of the object's stave that is not
// a staff text, in list order. False when the object has no line (a staff
// text, or its song or stave has gone).
template <typename Visit>
bool ForEachCandidate(const LyricImpl& self, Visit visit) {
  if (self.GetKind() == LyricKind::Text) {
    return false;
  }
  const std::shared_ptr<ISong> song = self.GetSong().lock();
  const std::shared_ptr<IStave> stave = self.GetStave();
  if (!song || !stave) {
    return false;
  }
  // The lyric itself is left out by address, so callers never compare it with itself. Syllables of
  // other verse lines do get through; callers that want one line must test the pitch.
  for (const auto& [key, object] : song->GetNoteList()) {
    auto lyric = std::dynamic_pointer_cast<Lyric>(object);
    if (lyric == nullptr || lyric.get() == &self || lyric->GetObjectType() != ObjectType::Lyric ||
        lyric->GetKind() == LyricKind::Text || lyric->GetStave() != stave) {
      continue;
    }
    visit(lyric);
  }
  return true;
}

}  // namespace

// The range takes in from but not the lyric's own tick. With syllables at 0, 480 and 960 on one
// line, the one at 960 is not first since 480 but is first since 481. Two syllables at the same
// tick do not rule each other out.
bool LyricImpl::IsFirstSince(Tick from) const {
  bool first = true;
  const bool hasLine = ForEachCandidate(*this, [&](const std::shared_ptr<Lyric>& lyric) {
    const Tick tick = lyric->GetTick();
    if (lyric->GetPitch() == GetPitch() && from <= tick && tick < GetTick()) {
      first = false;
    }
  });
  // Without hasLine, a staff text or a lyric whose song has gone would count as first, because no
  // candidate was visited to say otherwise.
  return hasLine && first;
}

bool LyricImpl::IsFirstOnLine() const { return IsFirstSince(0); }

int LyricImpl::GetLineNumber() const {
  std::set<NotePitch> higherLines;
  ForEachCandidate(*this, [&](const std::shared_ptr<Lyric>& lyric) {
    if (lyric->GetPitch() > GetPitch()) {
      higherLines.insert(lyric->GetPitch());
    }
  });
  return 1 + static_cast<int>(higherLines.size());
}

std::shared_ptr<Lyric> LyricImpl::GetNextSyllable() const {
  std::shared_ptr<Lyric> next;
  ForEachCandidate(*this, [&](const std::shared_ptr<Lyric>& lyric) {
    const Tick tick = lyric->GetTick();
    // Keeps the smallest later tick, so the result does not depend on the list being in tick
    // order. The strict comparison leaves the first one visited in place when two share a tick.
    if (lyric->GetPitch() == GetPitch() && tick > GetTick() && (next == nullptr || tick < next->GetTick())) {
      next = lyric;
    }
  });
  return next;
}

std::shared_ptr<Lyric> LyricImpl::GetPreviousSyllable() const {
  std::shared_ptr<Lyric> previous;
  ForEachCandidate(*this, [&](const std::shared_ptr<Lyric>& lyric) {
    const Tick tick = lyric->GetTick();
    if (lyric->GetPitch() == GetPitch() && tick < GetTick() && (previous == nullptr || tick > previous->GetTick())) {
      previous = lyric;
    }
  });
  return previous;
}

std::optional<Tick> LyricImpl::GetExtenderEnd() const {
  if (GetKind() == LyricKind::Text || !GetExtend() || GetExtendCount() <= 0) {
    return std::nullopt;
  }
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    return std::nullopt;
  }
  const std::shared_ptr<ITrack> track = GetTrack();
  const std::shared_ptr<IStave> stave = GetStave();
  Tick tick = GetTick();
  // Each step starts at the tick the last one reached. From tick 0 with a count of 2 and matching
  // notes at 480 and 960, the result is 960. When the notes run out early there is no end at all,
  // not the last tick reached.
  for (int step = 0; step < GetExtendCount(); ++step) {
    const std::optional<Tick> next =
        FindAdjacentNoteTick(song->GetNoteList(), tick, track.get(), stave.get(), true, true);
    if (!next) {
      return std::nullopt;
    }
    tick = *next;
  }
  return tick;
}

// The object type is fixed to Lyric here; ForEachCandidate tests for it, so another value would
// hide the syllable from its neighbours.
Lyric::Lyric(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
             const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick,
             NotePitch verseLine, int xAdjust, const std::string& text, const SharedFont& font,
             TextAlignment alignment, Syllabic syllabic, bool extend, LyricKind kind, int extendCount)
    : LyricImpl(context, song, notifier, undoManager, track, stave, tick, verseLine, xAdjust, text, font, alignment,
                ObjectType::Lyric, syllabic, extend, kind, extendCount) {}

geom::Rect<int> Lyric::GetExtents() const {
  const IQVContext* context = GetContext();
  if (context == nullptr) {
    return {};
  }
  const int gap = context->GetLineGap();
  const geom::Rect<int> box = GetTextRect();
  return {box.left - gap, box.top - gap, box.right + gap, box.bottom + gap};
}

void Lyric::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> Lyric::Clone() const { return std::make_shared<Lyric>(*this); }

IPersistable& Lyric::CopyFrom(const IPersistable& other) {
  // The cast comes first so that a wrong class throws before any field changes, and the notice
  // last so that it follows both the base and the text fields.
  const auto& source = dynamic_cast<const Lyric&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  CopyTextFields(source, true);
  NotifyChanged();
  return *this;
}

void Lyric::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
