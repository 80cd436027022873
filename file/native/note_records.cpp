/*
 * Packs a note into a fixed 60-byte record with its after-touch entries behind it, and rebuilds
 * notes from such records of older and current revisions. Saving runs the refusal checks first,
 * then fills a RecordBuilder, marks the id as written and appends the bytes. Loading moves a
 * running position through the body and takes a field only when the revision has it, so the order
 * of the reads is the file layout. The accent and head helpers come in write and read pairs that
 * must change together. Undo and the track's editable flag are switched for the length of a load
 * and then put back.
 */
#include "file/native/note_records.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/log.h"
#include "file/native/link_lists.h"
#include "file/native/object_record.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "qvcleancore/objects/links.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/symbol_names.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv::native {

namespace {

constexpr int kNoteTypeWord = 15;
constexpr int kFirstHeadSymbol = 260;
constexpr int kLastHeadSymbol = 352;
constexpr std::uint16_t kHeadSymbolBit = 0x4000;
constexpr std::size_t kAfterTouchEntrySize = 6;
// The reader takes the count as a signed word, so 40,000 entries would come back as -25,536 and
// their bytes would be read as the next records.
constexpr std::int64_t kMaxAfterTouchCount = std::numeric_limits<std::int16_t>::max();

// round(value), or 0 for a value that is not finite, held to 32 bits.
std::int64_t RoundOrZero(double value) {
  // NaN has to be caught here: the clamp would let it through, and converting it to an integer is
  // undefined.
  if (!std::isfinite(value)) {
    return 0;
  }
  constexpr double kLow = static_cast<double>(std::numeric_limits<std::int32_t>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  // The clamp comes before the cast because a double too large for the integer type has no defined
  // conversion. Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
  return static_cast<std::int64_t>(std::round(std::clamp(value, kLow, kHigh)));
}

bool IsHeadSymbol(std::int32_t symbol) { return symbol >= kFirstHeadSymbol && symbol <= kLastHeadSymbol; }

// A head word holds either a symbol or a type. Symbol 0 means there is none, and ProcessNote then
// leaves the note's head symbol alone.
struct HeadOfWord {
  HeadType type = HeadType::Normal;
  std::int32_t symbol = 0;
};

HeadOfWord DecodeHeadWord(std::uint16_t word, std::int32_t revision) {
  HeadOfWord head;
  // Symbol 260 is written as 0x4104, and masking with 0x3FFF gives 260 back as the code to look
  // up. A code that does not lead to a head symbol falls through to the type rules, where such a
  // large word becomes Drum from revision 77 on and Normal before.
  if (word >= kHeadSymbolBit && word <= 0x7FFF) {
    const int symbol = SymbolIdFromCode(word & 0x3FFF);
    if (IsHeadSymbol(symbol)) {
      head.symbol = symbol;
      head.type = HeadType::Normal;
      return head;
    }
  }
  // From revision 77 each type up to Plus is taken as stored and anything above it becomes Drum.
  // Older revisions know only Drum, and every other word gives Normal.
  if (revision >= 77) {
    head.type = word <= static_cast<std::uint16_t>(HeadType::Plus) ? static_cast<HeadType>(word) : HeadType::Drum;
  } else {
    head.type = word == static_cast<std::uint16_t>(HeadType::Drum) ? HeadType::Drum : HeadType::Normal;
  }
  return head;
}

// The number goes into the high byte of the stave word, so it must fit 8 bits: 300 is stored as
// 255 with a warning. A stave that is not a Stave object is stored as 0.
std::uint8_t StaveNumberByte(const std::shared_ptr<IStave>& stave, std::uint64_t id) {
  const auto* own = dynamic_cast<const Stave*>(stave.get());
  const int number = own != nullptr ? own->GetStaveNumber() : 0;
  const int stored = std::clamp(number, 0, 255);
  if (stored != number) {
    QV_LOG_WARN("cannot store stave number {} of object id {} in 8 bits; stored as {}", number, id, stored);
  }
  return static_cast<std::uint8_t>(stored);
}

}  // namespace

// The file values do not follow the accent numbers: Tenuto is accent 6 but file value 4, while
// Marcato is 5 in both. A cast or a subtraction cannot replace the switch. The 0xFFFF of an
// unknown accent reads back as Invalid.
int AccentToFileValue(int accent) {
  switch (static_cast<Accent>(accent)) {
    case Accent::None:
      return 0;
    case Accent::Staccato:
      return 1;
    case Accent::Staccatissimo:
      return 2;
    case Accent::Martelato:
      return 3;
    case Accent::Tenuto:
      return 4;
    case Accent::Marcato:
      return 5;
    default:
      return 0xFFFF;
  }
}

int AccentFromFileValue(int value) {
  switch (value) {
    case 0:
      return static_cast<int>(Accent::None);
    case 1:
      return static_cast<int>(Accent::Staccato);
    case 2:
      return static_cast<int>(Accent::Staccatissimo);
    case 3:
      return static_cast<int>(Accent::Martelato);
    case 4:
      return static_cast<int>(Accent::Tenuto);
    case 5:
      return static_cast<int>(Accent::Marcato);
    default:
      return static_cast<int>(Accent::Invalid);
  }
}

// The numbers are written out by hand, so a change to the Accent values has to be made here too.
// Invalid (0) is left out.
std::vector<int> AllAccents() { return {1, 2, 3, 4, 5, 6}; }

// A head symbol takes the place of the head type, which is then not stored; such a note reads back
// with type Normal.
std::uint16_t HeadWordOf(const Note& note) {
  if (IsHeadSymbol(note.GetHeadSymbol())) {
    return static_cast<std::uint16_t>(kHeadSymbolBit | note.GetHeadSymbol());
  }
  return FitU16(static_cast<std::int64_t>(note.GetHeadType()), "head type", note.GetId());
}

void SaveNote(NativeWriteContext& context, const std::shared_ptr<Note>& note, std::uint8_t staveLowByte) {
  if (!note || context.out == nullptr || !FilterAllowsNotes(context)) {
    return;
  }
  const std::shared_ptr<IStave> stave = note->GetStave();
  if (!stave) {
    QV_LOG_INFO("cannot save note with no stave");
    return;
  }
  const std::uint64_t id = note->GetId();
  if (context.notesWritten.contains(id)) {
    return;
  }
  // A note refused here is not marked in notesWritten, so the mark stands only for records really
  // appended.
  if (context.SelectionMode() && !context.IsSelected(note)) {
    return;
  }

  // The tick is truncated by StoredTick, but durations and after-touch ticks are divided by this
  // factor and rounded.
  const double factor = context.writerFactor;
  RecordBuilder record(kFixedRecordSize);
  record.PutU16(0, kNoteTypeWord);
  record.PutI32(2, context.StoredTick(note->GetTick()));
  record.PutI16(6, FitI16(note->GetPlayTickOffset(), "playTickOffset", id));
  record.PutI16(8, FitI16(note->GetPlayDurationTickOffset(), "playDurationTickOffset", id));
  record.PutI16(10, FitI16(note->GetXAdjust(), "xAdjust", id));
  record.PutU16(12, FitU16(note->GetPitch(), "pitch", id));
  record.PutU16(14, FitU16(RoundOrZero(static_cast<double>(note->GetDuration()) / factor), "duration", id));
  // A reader keeps only the low byte of the velocity word.
  record.PutU16(16, FitU8(note->GetVelocity(), "velocity", id));
  record.PutU16(18, note->GetPatch());
  record.PutU16(20, note->GetChannel());
  record.PutU16(22, StatusWordFromAttributes(note->GetAccidental()));
  // Stave 3 with low byte 0 gives 0x0300; the reader shifts right by 8 and drops the low byte.
  record.PutU16(24, static_cast<std::uint16_t>((StaveNumberByte(stave, id) << 8) | staveLowByte));
  // The remaining fields are placed from the end of the links. With seven link words that is 26 +
  // 14 = 40, so the count at position + 18 lands on 58 and exactly fills the record.
  std::size_t position = SaveLinks(context, record, 26, *note);
  record.PutU16(position, note->GetOrientation() != static_cast<int>(Orientation::Up) ? 1 : 0);
  record.PutU16(position + 2, note->IsHeadFlipped() ? 1 : 0);
  record.PutU16(position + 4, FitU16(note->GetTripletFlag(), "tripletFlag", id));
  record.PutU16(position + 6, note->GetGraceType() == 1 ? 1 : 0);
  record.PutU16(position + 8, note->GetShowAccidental() ? 1 : 0);
  record.PutI16(position + 10, FitI16(note->GetAccidentalOffset(), "accidentalOffset", id));
  record.PutU16(position + 12, static_cast<std::uint16_t>(AccentToFileValue(static_cast<int>(note->GetAccent()))));
  record.PutU16(position + 14, HeadWordOf(*note));
  record.PutU16(position + 16, note->IsTailHidden() ? 1 : 0);

  std::int64_t count = 0;
  // When the filter leaves after-touch out, the count must be 0 as well, or the reader would look
  // for entries that were not written.
  if (context.filter == nullptr || context.FilterHas(kFilterAfterTouch)) {
    count = static_cast<std::int64_t>(note->GetAfterTouchCount());
  }
  if (count > kMaxAfterTouchCount) {
    // The count is a signed word: never write more entries than it says.
    QV_LOG_WARN("note id {} has {} after-touch entries; only the first {} are saved", id, count,
                kMaxAfterTouchCount);
    count = kMaxAfterTouchCount;
  }
  record.PutU16(position + 18, static_cast<std::uint16_t>(count));

  context.notesWritten.insert(id);
  record.AppendTo(*context.out);
  const AfterTouchList& afterTouch = note->GetAfterTouch();
  // After-touch ticks are scaled but not shifted by tickOffset, and the reader likewise scales
  // them without placing them.
  for (std::int64_t i = 0; i < count; ++i) {
    const AfterTouch& sample = afterTouch[static_cast<std::size_t>(i)];
    context.out->WriteI32(static_cast<std::int32_t>(RoundOrZero(static_cast<double>(sample.GetTick()) / factor)));
    context.out->WriteI16(FitI16(sample.GetPressure(), "after-touch value", id));
  }
}

void ProcessNote(NativeInput& in, NativeReadContext& context, Tick tick, const std::shared_ptr<Track>& track,
                 const std::shared_ptr<IStave>& currentStave, const RecordBody& body) {
  const std::int32_t revision = in.Revision();
  IUndoManager* undoManager = context.undoManager;
  // Balances the EnableUndo(false) below on every way out.
  struct UndoPause {
    // Resume acts once, so the explicit calls further down and the destructor together enable undo
    // a single time.
    IUndoManager* manager;
    bool resumed = false;
    void Resume() {
      if (manager != nullptr && !resumed) {
        manager->EnableUndo(true);
      }
      resumed = true;
    }
    ~UndoPause() { Resume(); }
  } undoPause{undoManager};
  if (undoManager != nullptr) {
    undoManager->EnableUndo(false);
  }

  // The body starts after the type word, so its offsets are 2 less than those of the record
  // layout: in revision 78 the pitch is at 10, not 12.
  std::size_t position = 0;
  if (revision >= 28) {
    position = context.ReadTick(body, position, revision, tick);
  }
  // Files before revision 56 keep these at 0. Scaling cuts toward zero: at division 480 and
  // crotchet 48 a stored 15 becomes 1.
  int playTickOffset = 0;
  int playDurationTickOffset = 0;
  int xAdjust = 0;
  if (revision >= 56) {
    // Offsets are ticks too: a document of another resolution plays its
    // tuplets at the right length only when they are scaled like the rest.
    playTickOffset = static_cast<int>(context.ScaleTick(body.I16(position)));
    playDurationTickOffset = static_cast<int>(context.ScaleTick(body.I16(position + 2)));
    xAdjust = body.I16(position + 4);
    position += 6;
  }
  NotePitch pitch = body.U16(position);
  // The bias has to come off before the pitch is tested against the limits below.
  if (revision < kUnbiasedPitchRevision) {
    pitch -= kOldPitchBias;
  }
  // The full scaled length: cutting it to 16 bits would turn a long note of
  // a file with a coarse division into a short one.
  const Tick duration = context.ScaleTick(static_cast<double>(body.U16(position + 2)));
  const auto velocity = static_cast<std::uint16_t>(body.U16(position + 4) & 0xFF);
  const std::uint16_t patch = body.U16(position + 6);
  const auto channel = static_cast<std::uint8_t>(body.U16(position + 8) & 0xFF);
  const ObjectAttributes attributes = AttributesFromStatusWord(body.U16(position + 10));
  position += 12;

  std::shared_ptr<IStave> stave = currentStave;
  if (revision >= 25) {
    // An entry never filled gives an empty stave, and the note is then refused below unless the
    // filter supplies the current stave instead.
    stave = context.StaveAt(body.U16(position) >> 8);
    if (context.FilterHas(kFilterUseCurrentStave) && context.context != nullptr) {
      stave = context.context->GetCurrentStave();
    }
    position += 2;
  } else {
    position += 1;
  }

  Links links;
  if (revision >= 28) {
    // In revision 78 the links cover body offsets 24 to 37, so the position must be 38 here for
    // the orientation to be read correctly.
    position = ProcessLinks(in, context, body, position, links, track) + 2;
  }

  Orientation orientation = Orientation::Up;
  bool isHeadFlipped = false;
  if (revision >= 34) {
    orientation = body.U16(position) == 0 ? Orientation::Up : Orientation::Down;
    isHeadFlipped = body.U16(position + 2) != 0;
    position += 4;
  }
  int tripletFlag = 0;
  if (revision >= 49) {
    tripletFlag = body.U16(position);
    position += 2;
  }
  int graceType = 0;
  if (revision >= 56) {
    graceType = body.U16(position) == 1 ? 1 : 0;
    position += 2;
  }
  bool showAccidental = false;
  int accidentalOffset = 0;
  if (revision >= 54) {
    const std::uint16_t word = body.U16(position);
    position += 2;
    // The word changed meaning twice. Up to revision 57 it is only a flag; from 58 to 71 the low
    // byte is the flag and the high byte a signed offset, so 0xFE01 means shown with offset -2;
    // from 72 on the offset has its own word.
    if (revision <= 57) {
      showAccidental = word != 0;
    } else if (revision <= 71) {
      showAccidental = (word & 0xFF) != 0;
      accidentalOffset = static_cast<std::int8_t>(word >> 8);
    } else {
      showAccidental = word != 0;
      accidentalOffset = body.I16(position);
      position += 2;
    }
  }
  Accent accent = Accent::Invalid;
  HeadOfWord head;
  if (revision >= 55) {
    accent = static_cast<Accent>(AccentFromFileValue(body.U16(position)));
    const std::uint16_t headWord = body.U16(position + 2);
    // One line per note: at trace level, so a load of a large document does
    // not write a line per note at the default level.
    QV_LOG_TRACE("read headType value {}", headWord);
    head = DecodeHeadWord(headWord, revision);
    position += 4;
  }
  bool isTailHidden = false;
  if (revision >= 69) {
    isTailHidden = body.U16(position) != 0;
    position += 2;
  }
  AfterTouchList afterTouch;
  if (revision >= 39) {
    // A zero or negative count means no entries. The entries lie in the input behind the body, so
    // they are consumed before the note is judged; a refused note still leaves the input at the
    // next record.
    const std::int16_t count = body.I16(position);
    if (count > 0 && in.Remaining() < static_cast<std::size_t>(count) * kAfterTouchEntrySize) {
      // The file ends inside the entries: fail the input for the driver.
      RecordBody ignored;
      // This read is meant to fail: it sets the input's failed state without building a partial
      // note. The track has not been touched yet, and undo is resumed by the destructor.
      in.ReadBody(static_cast<std::size_t>(count) * kAfterTouchEntrySize, ignored);
      return;
    }
    for (std::int16_t i = 0; i < count; ++i) {
      std::int32_t storedTick = 0;
      std::int16_t value = 0;
      if (!in.ReadI32(storedTick) || !in.ReadI16(value)) {
        return;
      }
      afterTouch.emplace_back(static_cast<Tick>(RoundOrZero(storedTick * context.TickFactor())), value);
    }
  }

  // A track that could not be made (or none at all) has no editable state
  // to lend the note.
  const bool wasEditable = track ? track->IsEditable() : true;
  if (track) {
    track->SetEditable(true);
  }
  // Both limits are inclusive. A refused note is reported but does not fail the input, so loading
  // can go on.
  const bool accepted = pitch >= LowestPitchLimit.load() && pitch <= HighestPitchLimit.load() && stave &&
                        FilterAllowsNotes(context);
  if (accepted) {
    const std::shared_ptr<Note> note =
        Note::Create(context.context, context.song, context.notifier, context.undoManager, track, stave, tick, pitch,
                     duration, velocity, patch, channel, tripletFlag, orientation, isHeadFlipped, head.type, accent,
                     showAccidental, attributes, AfterTouchList{}, graceType, playTickOffset, playDurationTickOffset,
                     xAdjust, links, accidentalOffset, isTailHidden);
    if (!afterTouch.empty()) {
      note->SetAfterTouch(afterTouch);
    }
    if (head.symbol != 0) {
      note->SetHeadSymbol(head.symbol);
    }
    ConnectLinks(links, note);
    // The note is created and linked with undo off, but undo is on again before the note is added
    // to the song. Keep this order when adding steps.
    undoPause.Resume();
    context.AddToSong(note);
    context.Count("Note");
  } else {
    ReportLoadError(context, kTextNoteOutOfRange);
    undoPause.Resume();
  }
  if (track) {
    track->SetEditable(wasEditable);
  }
}

}  // namespace qv::native
