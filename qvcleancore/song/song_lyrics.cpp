// The song's whole-song lyric operations: editing and aligning lyrics,
// snapping a line's lyrics onto the notes of its stave, splitting lyric texts
// into syllables on successive notes, and finding lyrics and lines.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/dialogdata/selected_lyrics_args.h"
#include "qvcleancore/fonts/shared_font.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/values/words.h"

namespace qv {
namespace {

// Only EditLyrics adds this: a yPosition of 0 is stored as pitch 35. The other functions here take
// a line as the stored pitch itself, with no offset.
constexpr int kLyricLineOffset = 35;

// A half-open range: a tick equal to `end` is already outside. NoteSpans yields these with
// strictly rising starts, and the snapping and splitting code relies on that order when it takes
// the first later span or stops at the next lyric's note. Spans may still overlap.
struct Span {
  Tick start;
  Tick end;
};

// One syllable of a lyric text and the marks that followed it.
struct Piece {
  std::string text;
  bool hyphen = false;
  bool extender = false;
};

bool SameNameAs(const IStave& a, const IStave& b) { return a.GetStaveName() == b.GetStaveName(); }

bool IsSungLyric(const Lyric& lyric) { return lyric.GetKind() != LyricKind::Text; }

std::shared_ptr<Lyric> AsLyric(const std::shared_ptr<IPersistable>& object) {
  if (!object || object->GetObjectType() != ObjectType::Lyric) {
    return nullptr;
  }
  return std::dynamic_pointer_cast<Lyric>(object);
}

// The sung lyrics of a line, in note-list order; the stave matched by
// identity or by name.
std::vector<std::shared_ptr<Lyric>> LyricsOfLine(const ObjectList& noteList, const IStave* stave, int line,
                                                 bool byName) {
  std::vector<std::shared_ptr<Lyric>> lyrics;
  // Without this, a search by identity would match the lyrics that have no stave.
  if (stave == nullptr) {
    return lyrics;
  }
  for (const auto& [key, object] : noteList) {
    const auto lyric = AsLyric(object);
    if (!lyric || !IsSungLyric(*lyric) || lyric->GetPitch() != line) {
      continue;
    }
    const std::shared_ptr<IStave> own = lyric->GetStave();
    // The alignment functions match by name, so staves that share a name count as one. Snapping
    // and splitting match by identity, as NoteSpans does, so lyrics and notes come from the same
    // stave.
    const bool sameStave = byName ? own && SameNameAs(*own, *stave) : own.get() == stave;
    if (sameStave) {
      lyrics.push_back(lyric);
    }
  }
  return lyrics;
}

// Stable, so lyrics on one tick keep their note-list order; that order decides which of them gets
// the earlier note when snapping.
void SortByTick(std::vector<std::shared_ptr<Lyric>>& lyrics) {
  std::stable_sort(lyrics.begin(), lyrics.end(),
                   [](const auto& a, const auto& b) { return a->GetTick() < b->GetTick(); });
}

// The sounds of a stave: a span opens where at least one note starts without
// a tie from before, and a tick where every note continues a tie stretches
// the span before it.
std::vector<Span> NoteSpans(const ObjectList& noteList, const IStave* stave) {
  struct AtTick {
    Tick end = 0;
    bool newSound = false;
  };
  // The ordered map brings the ticks out rising, whatever the order of the note list.
  std::map<Tick, AtTick> ticks;
  for (const auto& [key, object] : noteList) {
    const auto note = std::dynamic_pointer_cast<Note>(object);
    if (!note || note->GetStave().get() != stave) {
      continue;
    }
    const Tick end = note->GetTick() + note->GetDuration();
    // The notes of a chord share one entry that lasts as long as the longest: lengths 240 and 480
    // at tick 0 end at 480.
    auto [it, inserted] = ticks.try_emplace(note->GetTick(), AtTick{end, false});
    if (!inserted) {
      it->second.end = std::max(it->second.end, end);
    }
    // One untied note is enough, so a chord that mixes held and fresh notes still opens a span.
    if (!note->GetTieLeft()) {
      it->second.newSound = true;
    }
  }
  std::vector<Span> spans;
  for (const auto& [tick, at] : ticks) {
    if (at.newSound) {
      spans.push_back({tick, at.end});
    } else if (!spans.empty()) {
      // A note at 0 to 480 tied to one at 480 to 960 gives the single span 0 to 960, so the tied
      // note offers no place for a syllable. A continuation with no span before it is dropped.
      spans.back().end = std::max(spans.back().end, at.end);
    }
  }
  return spans;
}

// The note that sounds at the tick, or failing that the nearest note start
// (the earlier of two equally near ones). spans must not be empty.
Tick NotePosition(const std::vector<Span>& spans, Tick tick) {
  std::optional<Tick> sounding;
  for (const Span& span : spans) {
    // Where spans overlap, the latest start wins: with 0 to 960 and 480 to 720, tick 500 gives
    // 480.
    if (span.start <= tick && tick < span.end && (!sounding || span.start > *sounding)) {
      sounding = span.start;
    }
  }
  if (sounding) {
    return *sounding;
  }
  Tick best = spans.front().start;
  // This is the distance to tick 0, not to the first span, yet the result holds. `best` already
  // names the first span, which is the nearest one for a tick before it; for a later tick the loop
  // sets the true distance.
  std::int64_t bestDistance = tick;
  for (const Span& span : spans) {
    const std::int64_t distance = std::abs(std::int64_t{span.start} - tick);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = span.start;
    }
  }
  return best;
}

std::vector<Piece> SyllablePieces(std::string_view text) {
  std::vector<Piece> pieces;
  for (std::string_view word : SplitWords(text)) {
    Piece piece;
    // All trailing underscores come off first, then one hyphen, so "glo-__" becomes "glo" with
    // both marks set. A hyphen inside the word stays in the text.
    while (!word.empty() && word.back() == '_') {
      piece.extender = true;
      word.remove_suffix(1);
    }
    if (!word.empty() && word.back() == '-') {
      piece.hyphen = true;
      word.remove_suffix(1);
    }
    if (word.empty()) {
      // A lone mark belongs to the syllable before it.
      if (!pieces.empty()) {
        // Marks add up and are never cleared here. A lone mark with no syllable before it is
        // dropped.
        pieces.back().hyphen = pieces.back().hyphen || piece.hyphen;
        pieces.back().extender = pieces.back().extender || piece.extender;
      }
      continue;
    }
    piece.text = std::string(word);
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The pieces of "glo- ri- a" become Begin, Middle and End; a piece with no hyphen on it or on the
// one before is Single.
Syllabic SyllabicOf(bool hyphen, bool previousHyphen) {
  if (hyphen) {
    return previousHyphen ? Syllabic::Middle : Syllabic::Begin;
  }
  return previousHyphen ? Syllabic::End : Syllabic::Single;
}

}  // namespace

// An empty string or an unset value in the record means "leave as it is", so a lyric's text cannot
// be emptied this way. No operation is opened here.
void Song::EditLyrics(const dlg::SelectedLyricsArgs& args) {
  if (!m_selectList) {
    return;
  }
  std::vector<std::shared_ptr<Lyric>> lyrics;
  for (const ISelectList::Entry& entry : m_selectList->GetObjects()) {
    if (entry && entry->GetObjectType() == ObjectType::Lyric) {
      if (auto lyric = std::dynamic_pointer_cast<Lyric>(std::const_pointer_cast<ISelectable>(entry))) {
        lyrics.push_back(std::move(lyric));
      }
    }
  }
  // Without a context the x offset is taken unscaled.
  const double unitFactor = m_context != nullptr ? m_context->GetActiveUnitsToQvUnits() : 1.0;
  for (const std::shared_ptr<Lyric>& lyric : lyrics) {
    if (!args.trackName.empty()) {
      lyric->SetTrackFromName(args.trackName);
    }
    if (!args.staveName.empty()) {
      lyric->SetStaveFromName(args.staveName);
    }
    if (args.alignment) {
      lyric->SetAlignment(static_cast<TextAlignment>(*args.alignment));
    }
    if (!args.text.empty()) {
      lyric->SetText(args.text);
    }
    if (args.yPosition) {
      lyric->SetPitch(*args.yPosition + kLyricLineOffset);
    }
    if (args.xOffset) {
      lyric->SetXAdjust(*args.xOffset * unitFactor);
    }
    if (args.font) {
      lyric->SetFont(SharedFont(*args.font));
    }
  }
}

// Covers the lyrics of every stave and kind, plain text included, and puts them all on the pitch
// of the earliest one. Among equal ticks the first in the note list is the reference.
void Song::AlignAllLyrics() {
  std::vector<std::shared_ptr<Lyric>> lyrics;
  for (const auto& [key, object] : m_noteList) {
    if (auto lyric = AsLyric(object)) {
      lyrics.push_back(std::move(lyric));
    }
  }
  if (lyrics.empty()) {
    return;
  }
  std::shared_ptr<Lyric> reference = lyrics.front();
  for (const std::shared_ptr<Lyric>& lyric : lyrics) {
    if (lyric->GetTick() < reference->GetTick()) {
      reference = lyric;
    }
  }
  StartNewOperation("Align Lyrics", 1);
  const NotePitch line = reference->GetPitch();
  for (const std::shared_ptr<Lyric>& lyric : lyrics) {
    lyric->SetPitch(line);
  }
}

int Song::SetLyricAlignment(const std::shared_ptr<IStave>& stave, int line, int alignment) {
  const auto wanted = static_cast<TextAlignment>(alignment);
  const std::vector<std::shared_ptr<Lyric>> lyrics = LyricsOfLine(m_noteList, stave.get(), line, true);
  // Also true for a line without lyrics, so neither that nor an already aligned line opens an
  // operation.
  if (std::all_of(lyrics.begin(), lyrics.end(), [wanted](const auto& lyric) { return lyric->GetAlignment() == wanted; })) {
    return 0;
  }
  StartNewOperation("Align Lyrics", 1);
  int changed = 0;
  for (const std::shared_ptr<Lyric>& lyric : lyrics) {
    if (lyric->GetAlignment() != wanted) {
      lyric->SetAlignment(wanted);
      ++changed;
    }
  }
  return changed;
}

// The earliest lyric speaks for the whole line, even when others differ; no value means the line
// has no lyrics.
std::optional<int> Song::GetLyricAlignment(const std::shared_ptr<IStave>& stave, int line) const {
  const std::vector<std::shared_ptr<Lyric>> lyrics = LyricsOfLine(m_noteList, stave.get(), line, true);
  if (lyrics.empty()) {
    return std::nullopt;
  }
  std::shared_ptr<Lyric> earliest = lyrics.front();
  for (const std::shared_ptr<Lyric>& lyric : lyrics) {
    if (lyric->GetTick() < earliest->GetTick()) {
      earliest = lyric;
    }
  }
  return static_cast<int>(earliest->GetAlignment());
}

// Walks the lyrics in tick order and gives each a later note than the one before. With notes at 0,
// 480 and 960, lyrics at 0, 100 and 480 end up at 0, 480 and 960, and the result is 2.
int Song::SnapLyricsToNotes(const std::shared_ptr<IStave>& stave, int line) {
  const std::vector<Span> spans = NoteSpans(m_noteList, stave.get());
  if (spans.empty()) {
    return 0;
  }
  std::vector<std::shared_ptr<Lyric>> lyrics = LyricsOfLine(m_noteList, stave.get(), line, false);
  SortByTick(lyrics);
  std::optional<Tick> previous;
  bool started = false;
  int moved = 0;
  for (const std::shared_ptr<Lyric>& lyric : lyrics) {
    Tick target = NotePosition(spans, lyric->GetTick());
    if (previous && target <= *previous) {
      // Two lyrics of a line never share a note: take the next free one.
      const auto next = std::find_if(spans.begin(), spans.end(),
                                     [&previous](const Span& span) { return span.start > *previous; });
      if (next == spans.end()) {
        // No note is left after the last one taken: the lyric keeps its tick and is not counted.
        continue;
      }
      target = next->start;
    }
    // Set even when the lyric already stands on its note, so that the next lyric cannot take that
    // note too.
    previous = target;
    if (target != lyric->GetTick()) {
      // The operation opens with the first real move, so a line already in place leaves no empty
      // undo step.
      if (!started) {
        StartNewOperation("Snap Lyrics to Notes", 1);
        started = true;
      }
      lyric->SetTick(target);
      ++moved;
    }
  }
  return moved;
}

// Replaces each lyric of two or more syllables by new lyrics on successive notes and returns how
// many were made. A lyric may use the notes from its own up to, but not including, the next
// lyric's: with notes at 0, 480, 960 and 1440 and lyrics at 0 and 1440, "glo- ri- a" at 0 takes 0,
// 480 and 960.
int Song::SplitLyricText(const std::shared_ptr<IStave>& stave, int line) {
  const std::vector<Span> spans = NoteSpans(m_noteList, stave.get());
  std::vector<std::shared_ptr<Lyric>> lyrics = LyricsOfLine(m_noteList, stave.get(), line, false);
  if (spans.empty() || lyrics.empty()) {
    return 0;
  }
  SortByTick(lyrics);
  // Positions of the lyrics as they stood before any split.
  std::vector<Tick> positions;
  positions.reserve(lyrics.size());
  for (const std::shared_ptr<Lyric>& lyric : lyrics) {
    positions.push_back(NotePosition(spans, lyric->GetTick()));
  }

  bool started = false;
  int made = 0;
  for (std::size_t index = 0; index < lyrics.size(); ++index) {
    const std::shared_ptr<Lyric>& source = lyrics[index];
    const std::vector<Piece> pieces = SyllablePieces(source->GetText());
    if (pieces.size() < 2) {
      continue;
    }
    const Tick own = positions[index];
    const bool hasNext = index + 1 < lyrics.size();
    const bool hasPrev = index > 0;
    const Tick next = hasNext ? positions[index + 1] : 0;
    const Tick prev = hasPrev ? positions[index - 1] : 0;
    std::vector<Tick> free;
    for (const Span& span : spans) {
      if (hasNext && span.start >= next) {
        break;
      }
      // The test against `prev` matters when the lyric before stands on the same note: this one
      // then starts on the note after it.
      if (span.start >= own && (!hasPrev || span.start > prev)) {
        free.push_back(span.start);
      }
    }
    // With fewer than two notes to use, the lyric stays whole.
    if (free.size() < 2) {
      continue;
    }
    if (!started) {
      StartNewOperation("Split Lyric Text", 1);
      started = true;
    }
    const std::size_t count = std::min(free.size(), pieces.size());
    const std::shared_ptr<ISong> song = shared_from_this();
    for (std::size_t i = 0; i < count; ++i) {
      const bool isLast = i + 1 == count;
      const Piece& piece = pieces[i];
      std::string text = piece.text;
      if (isLast) {
        // Syllables beyond the free notes join the last one: "a b c" on two notes gives "a" and "b
        // c".
        for (std::size_t rest = count; rest < pieces.size(); ++rest) {
          text += ' ';
          text += pieces[rest].text;
        }
      }
      const bool previousHyphen = i > 0 && pieces[i - 1].hyphen;
      Syllabic syllabic = SyllabicOf(piece.hyphen, previousHyphen);
      bool extend = piece.extender;
      int extendCount = 0;
      if (isLast) {
        const Syllabic sourceSyllabic = source->GetSyllabic();
        const bool sourceOpensWord = sourceSyllabic == Syllabic::Begin || sourceSyllabic == Syllabic::Middle;
        // A source that began or continued a word runs on into the next lyric, so the last new
        // syllable takes over that state unless its own hyphen already says so.
        if (!piece.hyphen && source->GetKind() != LyricKind::Text && sourceOpensWord) {
          syllabic = sourceSyllabic;
        }
        // An extender line starts at the end of the source's text, so it and its count pass to the
        // last syllable only.
        extend = extend || (IsSungLyric(*source) && source->GetExtend());
        extendCount = source->GetExtendCount();
      }
      // Only the first syllable keeps the source's x adjustment, which was made for that place;
      // the others start at 0.
      const auto lyric = std::make_shared<Lyric>(
          source->GetContext(), song, source->GetNotifier(), source->GetUndoManager(), source->GetTrack(),
          source->GetStave(), free[i], source->GetPitch(), i == 0 ? source->GetXAdjust() : 0, text, source->GetFont(),
          source->GetAlignment(), syllabic, extend, source->GetKind(), extendCount);
      AddToList(lyric);
      ++made;
    }
    // The detach announces the removal; announcing it again would make
    // subscribers drop the lyric twice.
    DetachFromList(source, ShouldDelete::Delete);
  }
  return made;
}

// Returns the pitch of the nearest sung lyric, with `maxDistance` itself still allowed. Of two
// equally near lines, the one met first in the note list wins.
std::optional<int> Song::NearestLyricLine(const IStave* stave, int position, int maxDistance) const {
  std::optional<int> line;
  std::int64_t bestDistance = 0;
  for (const auto& [key, object] : m_noteList) {
    const auto lyric = AsLyric(object);
    if (!lyric || !IsSungLyric(*lyric) || lyric->GetStave().get() != stave) {
      continue;
    }
    // Widened to 64 bits so that the subtraction cannot overflow.
    const std::int64_t distance = std::abs(std::int64_t{position} - lyric->GetPitch());
    if (distance <= maxDistance && (!line || distance < bestDistance)) {
      line = lyric->GetPitch();
      bestDistance = distance;
    }
  }
  return line;
}

// Line, tick and kind must match exactly, and the stave by name. Unlike the line searches above,
// this also finds lyrics of the Text kind when `kind` asks for them.
std::shared_ptr<Lyric> Song::FindLyric(const std::shared_ptr<IStave>& stave, int line, Tick tick, int kind) const {
  if (!stave) {
    return nullptr;
  }
  for (const auto& [key, object] : m_noteList) {
    const auto lyric = AsLyric(object);
    if (!lyric || static_cast<int>(lyric->GetKind()) != kind || lyric->GetPitch() != line ||
        lyric->GetTick() != tick) {
      continue;
    }
    if (const std::shared_ptr<IStave> own = lyric->GetStave(); own && SameNameAs(*own, *stave)) {
      return lyric;
    }
  }
  return nullptr;
}

}  // namespace qv
