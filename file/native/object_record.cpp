/*
 * Moves music objects between memory and the native file's records by choosing the record writer
 * or reader for each kind. On load, ProcessMusicObject takes a record's whole body out of the
 * input before it looks at the kind, so a kind it doesn't know still leaves the input at the next
 * record. On save, SaveNote drops unselected objects and forwards the rest by their type. The
 * helpers in between fit numbers and text into their fields, find staves, and convert pitches
 * stored by old revisions. State lives in the contexts and the input passed in, and
 * AddNewDefinitions runs once, after a load has read its last record.
 */
#include "file/native/object_record.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/log.h"
#include "file/native/connector_records.h"
#include "file/native/event_records.h"
#include "file/native/marking_records.h"
#include "file/native/native_error.h"
#include "file/native/note_records.h"
#include "file/native/region_records.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/object_type_names.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"
#include "qvcleancore/symbols/symbol_definition.h"

namespace qv::native {

namespace {

// Clamps in 64 bits before narrowing, so an oversized value ends at the limit instead of wrapping:
// 70000 for a 16-bit unsigned field becomes 65535, where a plain cast would give 4464. T must be a
// type whose limits fit in int64_t, as the 8-bit and 16-bit types used below do.
template <typename T>
T FitToRange(std::int64_t value, std::string_view field, std::uint64_t id) {
  const auto low = static_cast<std::int64_t>(std::numeric_limits<T>::min());
  const auto high = static_cast<std::int64_t>(std::numeric_limits<T>::max());
  const std::int64_t stored = std::clamp(value, low, high);
  // Both branches report the same clamp; an id equal to kNoObject only chooses the message without
  // an id. A value that fits logs nothing.
  if (stored != value && id != kNoObject) {
    QV_LOG_WARN("cannot store {} {} of object id {} in {} bits; stored as {}", field, value, id, 8 * sizeof(T),
                stored);
  } else if (stored != value) {
    QV_LOG_WARN("cannot store {} {} in {} bits; stored as {}", field, value, 8 * sizeof(T), stored);
  }
  return static_cast<T>(stored);
}

// Puts the input into its failed state: a record whose length word cannot
// be right leaves no way to find the next record.
void FailInput(NativeInput& in) {
  // Asking for one byte more than is left is a read that can't be met, and that is what fails the
  // input; the body is thrown away.
  RecordBody ignored;
  in.ReadBody(in.Remaining() + 1, ignored);
}


}  // namespace

namespace {

// One template serves the read and write contexts, so saving and loading apply the same rule.
// Without a filter everything passes; with one, all three conditions must hold, so a filter that
// allows track and stave content but lacks kFilterNoteOnOff still keeps notes out.
template <typename Context>
bool NotesPassFilter(const Context& context) {
  return context.filter == nullptr ||
         (context.filter->AllowsTrackContent() && context.filter->AllowsStaveContent() &&
          context.FilterHas(kFilterNoteOnOff));
}

}  // namespace

bool FilterAllowsNotes(const NativeWriteContext& context) { return NotesPassFilter(context); }
bool FilterAllowsNotes(const NativeReadContext& context) { return NotesPassFilter(context); }

void ReportLoadError(const NativeReadContext& context, int textId) {
  const std::string first = ResourceText(context.context, kTextLoadFile);
  const std::string second = ResourceText(context.context, textId);
  if (context.reportError) {
    context.reportError(first, second);
  } else {
    QV_LOG_ERROR("{} {}", first, second);
  }
}

// LoadDocument divides the remaining input by this result to reserve room for notes, so the 0 for
// revisions below 24 must not reach it; it refuses revisions older than kOldestRevision first.
std::size_t FixedBodySize(std::int32_t revision) {
  struct Step {
    std::int32_t fromRevision;
    std::size_t size;
  };
  // Each pair is the first revision with a layout and that layout's body size. The order must stay
  // newest first because the loop takes the first step the revision reaches: revision 60 passes
  // over 72 and 69 and stops at 56, giving 54 bytes.
  static constexpr Step kSteps[] = {{72, 58}, {69, 56}, {56, 54}, {55, 46}, {54, 42}, {49, 40}, {45, 38},
                                    {39, 30}, {34, 28}, {30, 24}, {28, 22}, {25, 14}, {24, 13}};
  for (const Step& step : kSteps) {
    if (revision >= step.fromRevision) {
      return step.size;
    }
  }
  return 0;
}

// The word comes straight from the file and may match no enumerator; such a word falls to the
// default and is read as a fixed-size record.
bool IsVariableLengthType(std::uint16_t typeWord) {
  switch (static_cast<ObjectType>(typeWord)) {
    case ObjectType::Text:
    case ObjectType::Lyric:
    case ObjectType::GuitarTab:
    case ObjectType::Symbol:
      return true;
    default:
      return false;
  }
}

std::uint16_t StaveNumberWord(const std::shared_ptr<IStave>& stave, std::uint64_t id) {
  // The cast gives null both for an empty pointer and for a stave of another class, so both are
  // stored as 0.
  const auto* own = dynamic_cast<const Stave*>(stave.get());
  return FitU16(own != nullptr ? own->GetStaveNumber() : 0, "stave number", id);
}

std::shared_ptr<Stave> RecordStave(const NativeReadContext& context, std::uint16_t number, std::string_view kind) {
  // With this flag the number in the record is ignored, even if the document has such a stave.
  if (context.FilterHas(kFilterUseCurrentStave)) {
    // A current stave that is not a Stave counts as none, and the record is dropped just as when
    // there is no current stave.
    auto current =
        context.context != nullptr ? std::dynamic_pointer_cast<Stave>(context.context->GetCurrentStave()) : nullptr;
    if (!current) {
      QV_LOG_ERROR("{} record dropped: it goes on the current stave and there is none", kind);
    }
    return current;
  }
  auto stave = context.StaveAt(number);
  if (!stave) {
    QV_LOG_ERROR("{} record refers to stave {} which the document does not have", kind, number);
  }
  return stave;
}

// The default offset is reached in three ways: no song, a failed lookup, or a lookup that succeeds
// with a null clef. Only the failed lookup is logged.
int ClefMidCOffsetAt(const NativeReadContext& context, const Stave& stave, Tick tick) {
  if (context.song) {
    const auto clef = bl::KeySigUtils::ClefForTick(context.song->GetKeySigList(), tick, &stave);
    if (!clef) {
      QV_LOG_ERROR("{}", clef.error().Message());
    } else if (clef.value() != nullptr) {
      return bl::KeySigUtils::MidCOffset(stave, clef.value()->GetClef(), tick);
    }
  }
  return bl::KeySigUtils::DefaultMidCOffset(stave);
}

// The two corrections add up, because a revision below 61 is also below 71. With a clef offset of
// 5, a stored 100 becomes 30 in revision 60 (100 - 65 - 5) and 95 in revision 65, and stays 100
// from revision 71 on.
NotePitch CurrentPitchOfStored(const NativeReadContext& context, std::int32_t revision, const Stave& stave,
                               Tick tick, NotePitch stored) {
  constexpr std::int32_t kClefFreePitchRevision = 71;
  NotePitch pitch = stored;
  if (revision < kUnbiasedPitchRevision) {
    pitch -= kOldPitchBias;
  }
  if (revision < kClefFreePitchRevision) {
    pitch -= ClefMidCOffsetAt(context, stave, tick);
  }
  return pitch;
}

std::uint16_t FitU16(std::int64_t value, std::string_view field, std::uint64_t id) {
  return FitToRange<std::uint16_t>(value, field, id);
}

std::uint8_t FitU8(std::int64_t value, std::string_view field, std::uint64_t id) {
  return FitToRange<std::uint8_t>(value, field, id);
}

std::int16_t FitI16(std::int64_t value, std::string_view field, std::uint64_t id) {
  return FitToRange<std::int16_t>(value, field, id);
}

std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return text;
  }
  std::size_t cut = limit;
  // text[cut] is the first byte to be dropped, and it exists because the text is longer than the
  // limit. While it is a UTF-8 continuation byte (binary 10xxxxxx) the cut would split a
  // character, so it moves back. With "abc" followed by a two-byte character and a limit of 4, the
  // cut goes from 4 to 3 and "abc" is kept.
  while (cut > 0 && (static_cast<std::uint8_t>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return text.substr(0, cut);
}

std::string_view FitText(std::string_view text, std::size_t limit, std::string_view field, std::uint64_t id) {
  if (text.size() <= limit) {
    return text;
  }
  // The kept length can be below the limit when a character straddles it, so the warning reports
  // the cut itself, not the limit.
  const std::size_t cut = CutAtCharacter(text, limit).size();
  if (id != kNoObject) {
    QV_LOG_WARN("{} of object id {} is {} bytes long; only its first {} bytes are saved", field, id, text.size(),
                cut);
  } else {
    QV_LOG_WARN("{} is {} bytes long; only its first {} bytes are saved", field, text.size(), cut);
  }
  return text.substr(0, cut);
}

void AddNewDefinitions(const NativeReadContext& context) {
  if (context.context == nullptr) {
    return;
  }
  bool symbolsChanged = false;
  for (const auto& definition : context.newSymbols) {
    // The add must stand to the left of ||. The other way round, the first added definition would
    // short-circuit the rest and they would never reach the list.
    symbolsChanged = AddSymbolDefinition(context.context->GetSymbols(), *definition) || symbolsChanged;
  }
  bool tabsChanged = false;
  for (const auto& definition : context.newGuitarTabs) {
    tabsChanged = AddGuitarTabDefinition(context.context->GetGuitarTabs(), *definition) || tabsChanged;
  }
  // Both lists are filled before the first signal goes out, so a listener to the symbol signal
  // already finds the new guitar tabs in place.
  if (context.notifier != nullptr) {
    if (symbolsChanged) {
      context.notifier->Notify(SignalType::SymbolsChanged);
    }
    if (tabsChanged) {
      context.notifier->Notify(SignalType::GuitarTabsChanged);
    }
  }
}

// Each case pairs the type tag with a cast to the class its writer needs. If the tag and the class
// disagree, the cast gives null and the object is skipped without a message.
void SaveNote(NativeWriteContext& context, const std::shared_ptr<IPersistable>& object) {
  if (!object) {
    return;
  }
  if (context.SelectionMode() && !context.IsSelected(object)) {
    return;
  }
  switch (object->GetObjectType()) {
    case ObjectType::Note:
      if (auto note = std::dynamic_pointer_cast<Note>(object)) {
        // Picks the three-argument overload that writes a note record; it isn't a recursive call.
        SaveNote(context, note, 0);
      }
      break;
    case ObjectType::Beam:
      if (auto beam = std::dynamic_pointer_cast<Beam>(object)) {
        SaveBeam(context, beam);
      }
      break;
    case ObjectType::Tie:
      if (auto tie = std::dynamic_pointer_cast<Tie>(object)) {
        SaveTie(context, tie);
      }
      break;
    case ObjectType::Slur:
      if (auto slur = std::dynamic_pointer_cast<Slur>(object)) {
        SaveSlur(context, slur);
      }
      break;
    case ObjectType::Triplet:
      if (auto triplet = std::dynamic_pointer_cast<Triplet>(object)) {
        SaveTriplet(context, triplet);
      }
      break;
    case ObjectType::Jump:
      QV_LOG_ERROR("unexpected object type Jump found while saving file");
      break;
    case ObjectType::Ornament:
      if (auto ornament = std::dynamic_pointer_cast<Ornament>(object)) {
        SaveOrnament(context, ornament);
      }
      break;
    case ObjectType::Symbol:
      if (auto symbol = std::dynamic_pointer_cast<Symbol>(object)) {
        SaveSymbol(context, symbol);
      }
      break;
    case ObjectType::Text:
      if (auto text = std::dynamic_pointer_cast<Text>(object)) {
        SaveText(context, text);
      }
      break;
    case ObjectType::Lyric:
      if (auto lyric = std::dynamic_pointer_cast<Lyric>(object)) {
        SaveLyric(context, lyric);
      }
      break;
    case ObjectType::EndMark:
    case ObjectType::RepStart:
    case ObjectType::RepEnd:
    case ObjectType::DoubleLine:
      // These four kinds share one class and one writer here, while the load side gives EndMark a
      // reader of its own.
      if (auto mark = std::dynamic_pointer_cast<JumpImpl>(object)) {
        SaveJump(context, mark);
      }
      break;
    case ObjectType::Region:
    case ObjectType::PedalRegion:
    case ObjectType::Crescendo:
    case ObjectType::Decrescendo:
    case ObjectType::LowOctave:
    case ObjectType::HighOctave:
    case ObjectType::PedalUpRegion:
      if (auto region = std::dynamic_pointer_cast<RegionImpl>(object)) {
        SaveRegionObject(context, region);
      }
      break;
    case ObjectType::RepeatRegion:
      if (auto region = std::dynamic_pointer_cast<RepeatRegion>(object)) {
        SaveRepeatRegion(context, region);
      }
      break;
    case ObjectType::RepeatContinue:
      if (auto region = std::dynamic_pointer_cast<RepeatContinue>(object)) {
        SaveRepeatContinue(context, region);
      }
      break;
    case ObjectType::MultiBarRestRegion:
      // Saved by its own writer, though ProcessMusicObject reads this kind back through the common
      // region reader.
      if (auto rest = std::dynamic_pointer_cast<MultiBarRestRegion>(object)) {
        StoreMultiBarRest(context, rest);
      }
      break;
    case ObjectType::Event:
      if (auto event = std::dynamic_pointer_cast<Event>(object)) {
        SaveControlChange(context, event);
      }
      break;
    case ObjectType::ChannelPressure:
      if (auto event = std::dynamic_pointer_cast<ChannelPressure>(object)) {
        SaveChannelPressure(context, event);
      }
      break;
    case ObjectType::PitchWheel:
      if (auto event = std::dynamic_pointer_cast<PitchWheel>(object)) {
        SavePitchWheel(context, event);
      }
      break;
    case ObjectType::SysEx:
      if (auto event = std::dynamic_pointer_cast<SysEx>(object)) {
        SaveSysEx(context, event);
      }
      break;
    case ObjectType::GuitarTab:
      if (auto tab = std::dynamic_pointer_cast<GuitarTab>(object)) {
        SaveGuitarTab(context, tab);
      }
      break;
    default:
      break;
  }
}

// Works in a fixed order: size the body, read it, then interpret the type word. Early returns
// follow a failed read, and the caller's loop ends because it tests the input after each record.
void ProcessMusicObject(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                        const std::shared_ptr<IStave>& currentStave, std::uint16_t typeWord) {
  const std::int32_t revision = in.Revision();
  RecordBody body;
  // The revision test is needed as well as the kind. Up to revision 27 the word is a tick, and a
  // tick of 11 would otherwise pass for a kind with a length word; revision 28 has type words but
  // still uses the fixed size for all kinds.
  if (revision >= 29 && IsVariableLengthType(typeWord)) {
    std::uint16_t length = 0;
    if (!in.ReadU16(length)) {
      return;
    }
    // The length counts its own two bytes, so 20 means 18 more bytes to read. A value of 0 or 1
    // would wrap in the unsigned subtraction below to a huge size.
    if (length < 2) {
      FailInput(in);
      return;
    }
    if (!in.ReadBody(length - 2u, body)) {
      return;
    }
  } else if (!in.ReadBody(FixedBodySize(revision), body)) {
    return;
  }

  if (revision <= 27) {
    // No type words yet: the word is the note's tick, placed without a bar.
    const Tick tick = AddTicksClamped(context.ScaleTick(static_cast<double>(typeWord)), context.tickOffset);
    ProcessNote(in, context, tick, track, currentStave, body);
    return;
  }

  ObjectType type = ObjectTypeFromShort(typeWord);
  // Revisions 28 to 32 reach this line, and in them a record marked Ornament is read as a note;
  // from revision 33 it goes to the ornament reader.
  if (revision <= 32 && type == ObjectType::Ornament) {
    type = ObjectType::Note;
  }
  switch (type) {
    case ObjectType::Note:
      // The tick argument is 0 because from revision 28 the word names the kind and carries no
      // tick.
      ProcessNote(in, context, 0, track, currentStave, body);
      break;
    case ObjectType::Beam:
      ProcessBeam(in, context, track, body);
      break;
    case ObjectType::Tie:
      ProcessTie(in, context, track, body);
      break;
    case ObjectType::Slur:
      ProcessSlur(in, context, track, body);
      break;
    case ObjectType::Triplet:
      ProcessTriplet(in, context, track, body);
      break;
    case ObjectType::Jump:
      // The body has already been read, so after the message loading goes on with the next record.
      QV_LOG_ERROR("unexpected object type Jump found while loading file");
      break;
    case ObjectType::Ornament:
      ProcessOrnament(in, context, track, body);
      break;
    case ObjectType::Symbol:
      ProcessSymbol(in, context, track, body);
      break;
    case ObjectType::Text:
      ProcessText(in, context, track, body);
      break;
    case ObjectType::Lyric:
      ProcessLyric(in, context, track, body);
      break;
    case ObjectType::EndMark:
      ProcessEndOfSong(in, context, track, body);
      break;
    case ObjectType::RepStart:
    case ObjectType::RepEnd:
    case ObjectType::DoubleLine:
      ProcessJumpObject(in, context, track, body, type);
      break;
    case ObjectType::Region:
    case ObjectType::PedalRegion:
    case ObjectType::Crescendo:
    case ObjectType::Decrescendo:
    case ObjectType::LowOctave:
    case ObjectType::HighOctave:
    case ObjectType::PedalUpRegion:
    case ObjectType::MultiBarRestRegion:
      // The type is passed along because one reader serves all these kinds and the body doesn't
      // include the type word.
      ProcessRegionObject(in, context, track, body, type);
      break;
    case ObjectType::RepeatRegion:
    case ObjectType::RepeatContinue:
      ProcessRepeat(in, context, track, body, type);
      break;
    case ObjectType::Event:
      ProcessEvent(in, context, track, body);
      break;
    case ObjectType::ChannelPressure:
      ProcessChannelPressure(in, context, track, body);
      break;
    case ObjectType::PitchWheel:
      ProcessPitchWheel(in, context, track, body);
      break;
    case ObjectType::SysEx:
      ProcessSysEx(in, context, track, body);
      break;
    case ObjectType::GuitarTab:
      ProcessGuitarTab(in, context, track, body);
      break;
    default:
      // Read and dropped: its body has been consumed, so the next record
      // starts where it should.
      break;
  }
}

}  // namespace qv::native
