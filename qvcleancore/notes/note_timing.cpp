// Placing a note at a beat, and the note's duration, velocity, simple display
// fields, splitting and quantising.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/tieoperations.h"
#include "qvcleancore/notes/written_onsets.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/values/accidental_names.h"
#include "qvcleancore/values/leading_int.h"
#include "qvcleancore/values/note_duration_names.h"
#include "qvcleancore/values/text_parsing.h"

namespace qv {
namespace {

using Link = ITieable::Link;
using TieOperations::ConnectorLinks;

constexpr std::int32_t kLowestHeadSymbol = 260;
constexpr std::int32_t kHighestHeadSymbol = 352;
constexpr std::int64_t kMaxVelocity = 127;
// The tie that joins split or quantised pieces: stems down, start and end
// gap 2, curve 4.
constexpr int kPieceTieOrientation = 0;
constexpr int kPieceTieGap = 2;
constexpr int kPieceTieMidOffset = 4;
constexpr int kDefaultMeter = 4;

Link Left(const ITieable& object, const ConnectorLinks& kind) { return (object.*kind.getLeft)(); }
Link Right(const ITieable& object, const ConnectorLinks& kind) { return (object.*kind.getRight)(); }
void SetLeft(ITieable& object, const ConnectorLinks& kind, const Link& link) { (object.*kind.setLeft)(link); }
void SetRight(ITieable& object, const ConnectorLinks& kind, const Link& link) { (object.*kind.setRight)(link); }

std::shared_ptr<TieImpl> AsConnector(const Link& link) { return std::dynamic_pointer_cast<TieImpl>(link); }

// A far end that is selected on an editable track moves in the same
// operation and is repaired when it is placed itself.
bool MovesWithSelection(const ISong& song, const ITieable& object) {
  const ISelectList* selection = song.GetSelectList();
  const auto* selectable = dynamic_cast<const ISelectable*>(&object);
  if (selection == nullptr || selectable == nullptr || !selection->Contains(selectable)) {
    return false;
  }
  const std::shared_ptr<ITrack> track = object.GetTrack();
  return !track || track->IsEditable();
}

// X -P-> S -C-> note -N-> Y becomes X -P-> note -C-> S -N-> Y. Ties announce
// N, C and P at the end; slurs and brackets announce P once it is re-linked,
// then N and C.
void ExchangeWithStart(const std::shared_ptr<ITieable>& note, const Link& c, const std::shared_ptr<ITieable>& s,
                       const ConnectorLinks& kind, bool isTie) {
  const Link p = Left(*s, kind);
  const std::shared_ptr<TieImpl> pConnector = AsConnector(p);
  const std::shared_ptr<ITieable> x = pConnector ? pConnector->GetTieFrom() : nullptr;
  if (p) {
    if (x) {
      SetRight(*x, kind, nullptr);
    }
    SetLeft(*s, kind, nullptr);
  }
  SetRight(*s, kind, nullptr);
  SetLeft(*note, kind, nullptr);
  const Link n = Right(*note, kind);
  const std::shared_ptr<TieImpl> nConnector = AsConnector(n);
  const std::shared_ptr<ITieable> y = nConnector ? nConnector->GetTieTo() : nullptr;
  if (n) {
    if (y) {
      SetLeft(*y, kind, nullptr);
    }
    SetRight(*note, kind, nullptr);
  }
  if (p) {
    if (pConnector) {
      pConnector->SetTieTo(note);
    }
    if (x) {
      SetRight(*x, kind, p);
    }
    SetLeft(*note, kind, p);
    if (!isTie) {
      p->NotifyChanged();
    }
  }
  const std::shared_ptr<TieImpl> cConnector = AsConnector(c);
  cConnector->SetTieFrom(note);
  cConnector->SetTieTo(s);
  SetRight(*note, kind, c);
  SetLeft(*s, kind, c);
  if (n) {
    if (nConnector) {
      nConnector->SetTieFrom(s);
      nConnector->SetTieTo(y);
    }
    SetRight(*s, kind, n);
    if (y) {
      SetLeft(*y, kind, n);
    }
    n->NotifyChanged();
  }
  c->NotifyChanged();
  if (isTie && p) {
    p->NotifyChanged();
  }
}

// X -P-> note -C-> E -N-> Y becomes X -P-> E -C-> note -N-> Y.
void ExchangeWithEnd(const std::shared_ptr<ITieable>& note, const Link& c, const std::shared_ptr<ITieable>& e,
                     const ConnectorLinks& kind) {
  const Link n = Right(*e, kind);
  const std::shared_ptr<TieImpl> nConnector = AsConnector(n);
  const std::shared_ptr<ITieable> y = nConnector ? nConnector->GetTieTo() : nullptr;
  if (n) {
    if (y) {
      SetLeft(*y, kind, nullptr);
    }
    SetRight(*e, kind, nullptr);
  }
  SetLeft(*e, kind, nullptr);
  SetRight(*note, kind, nullptr);
  const Link p = Left(*note, kind);
  if (p) {
    const std::shared_ptr<TieImpl> pConnector = AsConnector(p);
    const std::shared_ptr<ITieable> x = pConnector ? pConnector->GetTieFrom() : nullptr;
    if (x) {
      SetRight(*x, kind, nullptr);
    }
    SetLeft(*note, kind, nullptr);
    if (pConnector) {
      pConnector->SetTieTo(e);
    }
    if (x) {
      SetRight(*x, kind, p);
    }
    SetLeft(*e, kind, p);
    p->NotifyChanged();
  }
  const std::shared_ptr<TieImpl> cConnector = AsConnector(c);
  cConnector->SetTieFrom(e);
  cConnector->SetTieTo(note);
  SetRight(*e, kind, c);
  SetLeft(*note, kind, c);
  if (n) {
    if (nConnector) {
      nConnector->SetTieFrom(note);
      nConnector->SetTieTo(y);
    }
    SetRight(*note, kind, n);
    if (y) {
      SetLeft(*y, kind, n);
    }
    n->NotifyChanged();
  }
  c->NotifyChanged();
}

// The connector that ends at the note must start before t.
void RepairLeftLink(const ISong& song, const std::shared_ptr<ITieable>& note, Tick t, const ConnectorLinks& kind,
                    bool isTie) {
  const Link c = Left(*note, kind);
  const std::shared_ptr<TieImpl> connector = AsConnector(c);
  const std::shared_ptr<ITieable> start = connector ? connector->GetTieFrom() : nullptr;
  if (!start) {
    return;
  }
  if (t > start->GetTick() || MovesWithSelection(song, *start)) {
    c->NotifyChanged();
    return;
  }
  ExchangeWithStart(note, c, start, kind, isTie);
}

// The connector that starts at the note must end after t.
void RepairRightLink(const ISong& song, const std::shared_ptr<ITieable>& note, Tick t, const ConnectorLinks& kind) {
  const Link c = Right(*note, kind);
  const std::shared_ptr<TieImpl> connector = AsConnector(c);
  const std::shared_ptr<ITieable> end = connector ? connector->GetTieTo() : nullptr;
  if (!end) {
    return;
  }
  if (t < end->GetTick() || MovesWithSelection(song, *end)) {
    c->NotifyChanged();
    return;
  }
  ExchangeWithEnd(note, c, end, kind);
}

std::shared_ptr<ISong> LockSong(const MusicObjectBase& object) {
  std::shared_ptr<ISong> song = object.GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
  }
  return song;
}

// A crotchet or longer has no tail to beam.
bool HasNoTail(NoteType type) { return type >= NoteType::Crotchet && type <= NoteType::Breve; }

// The velocity of a note at `tick` on the ramp from `from` at the
// selection's earliest tick to `to` at its latest. When those ticks are equal
// (a chord, or nothing the range counts) every note takes `from`.
std::int64_t RampVelocity(std::int64_t from, std::int64_t to, Tick tick, const ISelectList* selection) {
  const std::pair<Tick, Tick> range = selection != nullptr ? selection->GetRange() : std::pair<Tick, Tick>{0, 0};
  const std::int64_t first = std::min(range.first, range.second);
  const std::int64_t last = std::max(range.first, range.second);
  if (last == first) {
    return from;
  }
  return from + (to - from) * (static_cast<std::int64_t>(tick) - first) / (last - first);
}

enum class QuantiseKind { Audio, Visual };

// How much a short note is lengthened before rounding, to make up for notes
// played short.
std::int64_t Allowance(QuantiseKind kind, std::int32_t staccatoIndex, std::int64_t crotchet) {
  switch (staccatoIndex) {
    case 0:
      return kind == QuantiseKind::Visual ? crotchet / 16 : 0;
    case 1:
      return kind == QuantiseKind::Visual ? crotchet / 8 : crotchet / 16;
    case 2:
      return kind == QuantiseKind::Visual ? 0 : crotchet / 8;
    default:
      return 0;
  }
}

// The grid of the audio quantise: the given resolution, or the smallest
// fraction of a crotchet (from c/8, doubling) that holds the allowed length,
// but no more than half a crotchet. Never below 1 tick, so nothing divides by
// zero and the doubling ends even for a tiny crotchet.
std::int64_t AudioGrid(const Note::SmartQuantiseOptions& options, std::int64_t crotchet, std::int64_t duration,
                       std::int64_t allowance) {
  if (!options.autoResolution) {
    return std::max<std::int64_t>(options.resolution, 1);
  }
  std::int64_t grid = std::max<std::int64_t>(crotchet / 8, 1);
  while (grid < duration + allowance && grid < crotchet / 2) {
    grid *= 2;
  }
  return grid;
}

// The grid of the visual quantise: the given resolution, or the longest
// fraction of a crotchet (from c/16, doubling, at most half a crotchet) that
// the written length fills. The allowance plays no part: it lengthens the
// note, it does not coarsen where the note may start. A grid no longer than
// the note keeps apart notes that follow each other at their own length, so
// a run of semiquavers keeps its onsets, and so do triplets, whose lengths
// lie between two grid steps.
std::int64_t WrittenGrid(const Note::SmartQuantiseOptions& options, std::int64_t crotchet, std::int64_t duration) {
  if (!options.autoResolution) {
    return std::max<std::int64_t>(options.resolution, 1);
  }
  std::int64_t grid = std::max<std::int64_t>(crotchet / 16, 1);
  while (2 * grid <= duration && grid < crotchet / 2) {
    grid *= 2;
  }
  return grid;
}

std::int64_t FloorDivTicks(std::int64_t value, std::int64_t divisor) {
  const std::int64_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The longest power-of-two fraction of a breve, from 8c down, whose length
// (times 3/2 when dotted) starts at pos and fits both room and remaining;
// the shortest one tried (c/16, at least 1 tick) when none does.
std::int64_t PieceBase(std::int64_t pos, std::int64_t room, std::int64_t remaining, std::int64_t crotchet,
                       bool dotted) {
  const std::int64_t shortest = std::max<std::int64_t>(crotchet / 16, 1);
  std::int64_t value = std::max<std::int64_t>(8 * crotchet, 1);
  for (;;) {
    const std::int64_t length = dotted ? 3 * value / 2 : value;
    if ((pos % value == 0 && length <= room && length <= remaining) || value <= shortest) {
      return value;
    }
    value /= 2;
  }
}

// A tick, length or play offset held at the 32-bit range.
Tick ClampToTick(std::int64_t value) {
  return static_cast<Tick>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The written length of a note played for `held` ticks (its play length and
// the allowance): the nearest multiple of the grid, halves up, at least one
// step. A note of a quaver or longer has the half-crotchet grid, on which a
// dotted quaver cannot be written: with a grid chosen from the note's
// length it is taken where it lies nearer.
std::int64_t RoundedLength(const Note::SmartQuantiseOptions& options, std::int64_t crotchet, std::int64_t grid,
                           std::int64_t held) {
  const std::int64_t rounded = held + grid / 2;
  const std::int64_t plain = std::max(rounded - (rounded % grid), grid);
  const std::int64_t dottedQuaver = 3 * crotchet / 4;
  if (options.autoResolution && grid == crotchet / 2 && grid > 0 &&
      std::abs(held - dottedQuaver) < std::abs(held - plain)) {
    return dottedQuaver;
  }
  return plain;
}

}  // namespace

// ---- Placing at a beat

void Note::SetBeatAndFixTiesAndBeams(Tick tick) {
  if (!IsTrackEditable()) {
    return;
  }
  const std::shared_ptr<ISong> song = LockSong(*this);
  if (!song) {
    return;
  }
  SetTick(tick);
  const Tick t = std::max<Tick>(tick, 0);
  const std::shared_ptr<ITieable> self = std::static_pointer_cast<Note>(GetSharedThis());
  RepairLeftLink(*song, self, t, TieOperations::kTieLinks, true);
  RepairRightLink(*song, self, t, TieOperations::kTieLinks);
  RepairLeftLink(*song, self, t, TieOperations::kSlurLinks, false);
  RepairRightLink(*song, self, t, TieOperations::kSlurLinks);
  RepairLeftLink(*song, self, t, TieOperations::kTripletLinks, false);
  RepairRightLink(*song, self, t, TieOperations::kTripletLinks);
  if (const auto beam = std::dynamic_pointer_cast<Beam>(GetBeam())) {
    beam->ResortNote(self);
  }
  NotifyLinkedObjects(static_cast<const IPersistable*>(this));
}

// ---- Duration

void Note::SetDuration(Tick ticks, int allowDoubleDots) {
  if (!IsTrackEditable() || ticks == m_duration) {
    return;
  }
  const std::shared_ptr<ISong> song = LockSong(*this);
  if (!song) {
    return;
  }
  BuildUndoObject();
  m_duration = ticks;
  NotifyChanged();

  const auto beam = std::dynamic_pointer_cast<Beam>(GetBeam());
  if (!beam) {
    return;
  }
  beam->BuildUndoObject();
  if (HasNoTail(GetNoteTypeFromDuration(ticks, allowDoubleDots == 1).type)) {
    const std::shared_ptr<ITieable> self = std::static_pointer_cast<Note>(GetSharedThis());
    beam->RemoveNote(self);
    Beam::RemoveNoteLink(self);
    SetBeam(nullptr);
  }
  if (beam->IsEmpty()) {
    song->DetachFromList(beam, ShouldDelete::Delete);
    return;
  }
  if (beam->GetNoteCount() <= 1) {
    for (const auto& entry : beam->GetNotes()) {
      if (const std::shared_ptr<ITieable> note = entry.lock()) {
        Beam::RemoveNoteLink(note);
      }
    }
    // The dissolved beam has left the song: it is neither re-beamed nor
    // announced as changed after its removal.
    song->DetachFromList(beam, ShouldDelete::Delete);
    return;
  }
  beam->AutoBeam();
  beam->NotifyChanged();
}

void Note::SetDurationFromText(const std::string& text, int allowDoubleDots) {
  std::int64_t duration = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    duration = static_cast<std::int64_t>(ReadLeadingInt(text, text)) + GetDuration();
  } else if (const IQVContext* context = GetContext(); context != nullptr && context->GetNoteNames().Contains(text)) {
    duration = context->GetNoteNames().GetDuration(text);
  } else {
    duration = ReadLeadingInt(text, text);
  }
  // A note of no length (or less) cannot be written or played.
  if (duration <= 0) {
    QV_LOG_WARN("refusing duration {} from \"{}\"", duration, text);
    return;
  }
  SetDuration(ClampToTick(duration), allowDoubleDots);
}

// ---- Velocity

void Note::SetVelocity(std::uint16_t velocity) { StoreGuarded(m_velocity, velocity); }

void Note::SetVelocity(const std::string& text) {
  if (text.empty()) {
    return;
  }
  const IQVContext* context = GetContext();
  const bool variable = context == nullptr || context->GetControlFlags().useVariableVelocity;
  const bool relative = text[0] == '+' || text[0] == '-';
  const std::int64_t current = m_velocity;
  std::int64_t velocity = 0;
  if (variable) {
    const std::shared_ptr<ISong> song = LockSong(*this);
    if (!song) {
      return;
    }
    const SignedRange range = ParseSignedRange(text);
    switch (range.kind) {
      case 1:
        velocity = text[0] == '+' ? current + range.first : current - range.first;
        break;
      case 2:
      case 3:
        velocity = RampVelocity(range.first, range.second, GetTick(), song->GetSelectList());
        break;
      default:
        velocity = range.first;
        break;
    }
  } else if (relative) {
    const std::int64_t change = ReadLeadingInt(std::string_view(text).substr(1), text);
    velocity = text[0] == '+' ? current + change : current - change;
  } else {
    velocity = ReadLeadingInt(text, text);
  }
  SetVelocity(static_cast<std::uint16_t>(std::clamp<std::int64_t>(velocity, 0, kMaxVelocity)));
}

// ---- Simple guarded setters

template <typename T>
void Note::StoreGuarded(T& field, T value) {
  if (!IsTrackEditable() || field == value) {
    return;
  }
  BuildUndoObject();
  field = value;
  NotifyChanged();
}

void Note::SetHeadFlipped(bool flipped) { StoreGuarded(m_isHeadFlipped, flipped); }

void Note::SetHeadSymbol(std::int32_t symbol) {
  if (symbol != 0 && (symbol < kLowestHeadSymbol || symbol > kHighestHeadSymbol)) {
    return;
  }
  StoreGuarded(m_headSymbol, symbol);
}

void Note::SetHeadType(HeadType type) {
  if (!IsTrackEditable() || (type == m_headType && m_headSymbol == 0)) {
    return;
  }
  BuildUndoObject();
  m_headType = type;
  m_headSymbol = 0;
  NotifyChanged();
}

void Note::SetOrientation(int orientation) { StoreGuarded(m_orientation, static_cast<Orientation>(orientation)); }

void Note::SetPatch(std::uint16_t patch) { StoreGuarded(m_patch, patch); }

void Note::SetShowAccidental(bool show) { StoreGuarded(m_showAccidental, show); }

void Note::UpdatePitchFrom(const dlg::EditSelectedValues& values) {
  // The dialog's accidental choice; an index outside it counts as None.
  const Accidental chosen = AccidentalFromIndex(values.accidentIndex);
  BaseNoteImpl::SetPitch(values.octave, values.pitch, chosen == Accidental{0} ? Accidental::None : chosen);
}

// ---- Splitting

std::shared_ptr<Note> Note::MakePiece(Tick tick, Tick duration, int playTickOffset,
                                      int playDurationTickOffset) const {
  auto piece = Note::Create(GetContext(), GetSong(), GetNotifier(), GetUndoManager(), GetTrack(), GetStave(), tick,
                            GetPitch(), duration, m_velocity, m_patch, GetChannel(), GetTripletFlag(), m_orientation,
                            false, m_headType, m_accent, m_showAccidental, GetAccidental(), AfterTouchList{},
                            GetGraceType(), playTickOffset, playDurationTickOffset, 0, Links{}, m_accidentalOffset,
                            false);
  piece->SetTripletFlag(GetTripletFlag());
  return piece;
}

std::shared_ptr<Note> Note::SplitAtBeat(Tick tick, int allowDoubleDots, std::vector<std::uint64_t>& ids) {
  const Tick start = GetTick();
  const std::int64_t end = static_cast<std::int64_t>(start) + m_duration;
  if (!(start < tick && tick < end)) {
    return nullptr;
  }
  // A locked track keeps its notes whole: splitting would add a second half
  // while the first kept its full length.
  if (!IsTrackEditable()) {
    return nullptr;
  }
  const std::shared_ptr<ISong> song = LockSong(*this);
  if (!song) {
    return nullptr;
  }
  // The sound is cut where the written note is, held inside the sound: a
  // note that starts to sound after the cut (or stops before it) keeps its
  // onset (or its end), and the halves follow each other without a gap, so
  // they still play as one note struck once.
  const std::int64_t soundStart = static_cast<std::int64_t>(start) + GetPlayTickOffset();
  const std::int64_t soundEnd = soundStart + GetPlayDuration();
  const std::int64_t soundCut = std::clamp<std::int64_t>(tick, soundStart, std::max(soundStart, soundEnd));

  SetDuration(tick - start, allowDoubleDots);
  SetPlayDurationTickOffset(ClampToTick((soundCut - soundStart) - (static_cast<std::int64_t>(tick) - start)));

  const std::shared_ptr<Note> second = MakePiece(tick, ClampToTick(end - tick), ClampToTick(soundCut - tick),
                                                 ClampToTick((soundEnd - soundCut) - (end - tick)));
  song->AddToList(second);
  if (const Link oldTie = GetTieRight()) {
    second->SetTieRight(oldTie);
    if (const auto connector = AsConnector(oldTie)) {
      connector->SetTieFrom(second);
    }
  }
  const std::shared_ptr<Note> self = std::static_pointer_cast<Note>(GetSharedThis());
  const auto tie = Tie::Create(GetContext(), song, GetNotifier(), GetUndoManager(), GetTrack(), GetStave(), self,
                               second, kPieceTieOrientation, kPieceTieGap, kPieceTieGap, kPieceTieMidOffset);
  song->AddToList(tie);
  SetTieRight(tie);
  second->SetTieLeft(tie);
  ids.push_back(second->GetId());
  ids.push_back(tie->GetId());
  return second;
}

// ---- Quantising

void Note::AutoQuantise(const SmartQuantiseOptions& options, Tick crotchet) {
  const std::int64_t allowance = Allowance(QuantiseKind::Audio, options.staccatoIndex, crotchet);
  const std::int64_t grid = AudioGrid(options, crotchet, m_duration, allowance);
  Quantise(QuantiseArgs{ClampToTick(grid), true, 2});
}

std::int64_t Note::VisualGrid(const SmartQuantiseOptions& options, Tick crotchet) const {
  return WrittenGrid(options, crotchet, m_duration);
}

std::int64_t Note::WrittenLength(const SmartQuantiseOptions& options, Tick crotchet, std::int64_t start) const {
  const std::int64_t allowance = Allowance(QuantiseKind::Visual, options.staccatoIndex, crotchet);
  const std::int64_t grid = VisualGrid(options, crotchet);
  const std::int64_t soundEnd = static_cast<std::int64_t>(GetTick()) + GetPlayTickOffset() + GetPlayDuration();
  std::int64_t length = RoundedLength(options, crotchet, grid, GetPlayDuration() + allowance);
  if (options.onsets != nullptr) {
    // Under the notes of its part that start while it still sounds well on,
    // the note is held (the split writes it on in ties); it ends where the
    // first note after those is written, and when it sounds (nearly) up to
    // that note it fills the whole way, so a dotted figure, a swung pair or
    // a triplet reads as one line of values instead of overlapping seconds.
    for (const WrittenOnsets::Onset& next : options.onsets->After(GetStave().get(), GetTrack().get(), start)) {
      if (soundEnd - next.sounding > grid / 2) {
        continue;
      }
      const std::int64_t gap = next.written - start;
      const bool fills = soundEnd + allowance + grid / 2 >= next.sounding;
      length = fills ? gap : std::min(length, gap);
      break;
    }
  }
  return length;
}

std::int64_t Note::RoundedStart(std::int64_t sounding, std::int64_t grid) {
  // Never before the start of the song, where a note sounding early (a
  // negative play offset) would otherwise be rounded to.
  return std::max<std::int64_t>(FloorDivTicks(sounding + grid / 2, grid) * grid, 0);
}

void Note::VisualQuantise(const SmartQuantiseOptions& options, Tick crotchet, std::vector<std::uint64_t>& ids) {
  // The note would leave a locked track, replaced by new notes.
  if (!IsTrackEditable()) {
    return;
  }
  const std::shared_ptr<ISong> song = LockSong(*this);
  if (!song) {
    return;
  }
  // Without a crotchet there are no note values to write the note with (and
  // a one-tick grid would cut it into one note per tick): the song's own
  // crotchet stands in, and without one the note stays as it is.
  if (crotchet <= 0) {
    crotchet = song->GetCrotchetDuration();
  }
  if (crotchet <= 0) {
    return;
  }
  const std::int64_t grid = VisualGrid(options, crotchet);
  // The sound, which the pieces share out between them unchanged.
  const std::int64_t soundStart = static_cast<std::int64_t>(GetTick()) + GetPlayTickOffset();
  const std::int64_t soundEnd = soundStart + GetPlayDuration();
  std::int64_t start = RoundedStart(soundStart, grid);
  if (options.onsets != nullptr) {
    start = options.onsets->StartOf(*this).value_or(start);
  }

  // The written length of the whole chain, at least one grid step; a chord
  // is written with one value for the notes that stop together.
  std::int64_t remaining = 0;
  if (const auto chord = options.onsets != nullptr ? options.onsets->LengthOf(*this) : std::nullopt) {
    remaining = *chord;
  } else {
    remaining = WrittenLength(options, crotchet, start);
  }

  const ObjectList& globals = song->GetGlobalsList();
  const IQVContext* context = GetContext();
  const int numerator = context != nullptr ? context->GetControlFlags().defaultNumerator : kDefaultMeter;
  const int denominator = context != nullptr ? context->GetControlFlags().defaultDenominator : kDefaultMeter;
  const std::int64_t c = crotchet;
  const BarLookup* bars =
      options.bars != nullptr && options.bars->BuiltFor(crotchet, numerator, denominator) ? options.bars : nullptr;

  // Each piece sounds the part of the sound that falls within its written
  // span, the first from the sound's start and the last to its end, so the
  // chain plays as the note did: one attack, the same onset and length.
  const std::int64_t soundLast = std::max(soundStart, soundEnd);
  std::int64_t pieceSoundStart = soundStart;
  std::shared_ptr<Note> previous;
  while (remaining > 0) {
    const Tick at = ClampToTick(start);
    const int bar = bars != nullptr ? bars->BarAt(at) : GetBarAtTick(globals, at, crotchet, numerator, denominator);
    const std::int64_t barLength = GetBarLengthAtTick(globals, at, crotchet, numerator, denominator);
    const std::int64_t barStart =
        bars != nullptr ? bars->BarStart(bar) : GetBarStartTick(globals, bar, crotchet, numerator, denominator);
    const std::int64_t pos = start - barStart;
    const std::int64_t room = barLength - pos;

    const std::int64_t plain = PieceBase(pos, room, remaining, c, false);
    const std::int64_t dottedBase = PieceBase(pos, room, remaining, c, true);
    const std::int64_t dotted = 3 * dottedBase / 2;
    // A dotted length only ends a chain: it must take exactly what is left.
    const bool useDotted =
        options.dotsOrTiesIndex == 0 && dottedBase >= plain && dotted == remaining && dotted <= room;
    // Never past the chain's end, where the next note of the part may start.
    const std::int64_t length = std::clamp<std::int64_t>(useDotted ? dotted : plain, 1, remaining);

    const bool isLast = remaining - length <= 0;
    const std::int64_t pieceSoundEnd = isLast ? soundEnd : std::clamp(start + length, soundStart, soundLast);
    const std::shared_ptr<Note> piece =
        MakePiece(at, ClampToTick(length), ClampToTick(pieceSoundStart - start),
                  ClampToTick((pieceSoundEnd - pieceSoundStart) - length));
    song->AddToList(piece);
    ids.push_back(piece->GetId());
    if (previous) {
      const auto tie = Tie::Create(GetContext(), song, GetNotifier(), GetUndoManager(), GetTrack(), GetStave(),
                                   previous, piece, kPieceTieOrientation, kPieceTieGap, kPieceTieGap,
                                   kPieceTieMidOffset);
      song->AddToList(tie);
      ids.push_back(tie->GetId());
      previous->SetTieRight(tie);
      piece->SetTieLeft(tie);
    }
    previous = piece;
    pieceSoundStart = pieceSoundEnd;
    start += length;
    remaining -= length;
  }
  song->DetachFromList(GetSharedThis(), ShouldDelete::Delete);
}

}  // namespace qv
