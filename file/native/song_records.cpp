/*
 * Turns staves, clefs, key signatures, tempo and bar-line objects and track headers into
 * fixed-size binary records and builds the objects again from them. The writers check filter and
 * selection, fill a RecordBuilder at byte offsets and append it to the context's output. The
 * readers pick a body size and field offsets from the document's revision; outside the track
 * header, the last word they take is the type word of the next record, which goes back to the
 * caller. Objects are then filed in the song's lists. Reading a stave also enters it in the
 * context under its stored number, so staves have to be read before the custom spaces that refer
 * to them by number.
 */
#include "file/native/song_records.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "common/log.h"
#include "file/native/native_error.h"
#include "file/native/object_record.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/objects/customspace.h"
#include "qvcleancore/objects/endofsong.h"
#include "qvcleancore/objects/jumps.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/object_type_names.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/objects/pad.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/values/key_sig_names.h"

namespace qv::native {

namespace {

// Text is fitted to one byte less than its field, so a name holds at most 79 bytes and an
// instrument name 8.
constexpr std::size_t kNameSize = 80;
constexpr std::size_t kInstrumentNameSize = 9;
constexpr std::size_t kGlobalsBodySize = 18;  // written body after the type word

constexpr int kLoadFileText = 454;
constexpr int kAllocatingTrackText = 216;
constexpr int kInvalidEventText = 222;

// The time signatures of the old 16-bit codes 0 to 5.
constexpr std::array<std::array<int, 2>, 6> kOldTimeSigs{{{4, 4}, {3, 4}, {2, 4}, {4, 8}, {3, 8}, {2, 8}}};

// A filter has to carry one of the two stave flags as well as the bit of the kind itself. With
// kFilterTempo alone, for instance, WriteAllows refuses a tempo. No filter at all lets everything
// through.
bool HasStaveChoice(const Filter* filter, const NativeWriteContext& context) {
  return filter == nullptr || context.FilterHas(kFilterUseCurrentStave) || context.FilterHas(kFilterStaves);
}

// The same rule as WriteAllows, so one filter lets through the same kinds on both sides where both
// functions are asked.
bool ReadAllows(const NativeReadContext& context, int kindBit) {
  return context.filter == nullptr ||
         ((context.FilterHas(kFilterUseCurrentStave) || context.FilterHas(kFilterStaves)) && context.FilterHas(kindBit));
}

// The name a stave or track record is read under. A document may hold two
// records of one name (written before names were kept apart, or by hand);
// each is a part of its own, and taking the second for the first would put
// both parts' objects on one stave or track. So a name that a record of the
// kind read earlier has (ignoring case, as the song's lookups do) takes the
// first number from 2 up that makes it one of its own, cut short enough to
// be saved whole so that it reads back as itself. An empty name names
// nothing and is kept.
std::string NameOfItsOwn(const std::unordered_set<std::string>& taken, bl::TrackListUtils::NameNumberer& numbers,
                         const std::string& name) {
  if (name.empty() || !taken.contains(AsciiLowerCase(name))) {
    return name;
  }
  constexpr std::size_t kNumberRoom = 12;  // a space and any int
  // The cut leaves at most 67 bytes (80 - 1 - 12). It is made just for a repeated name; a name
  // that is still free is returned whole above.
  const std::string base(CutAtCharacter(name, kNameSize - 1 - kNumberRoom));
  return numbers.MakeUniqueName(
      [&taken](const std::string& candidate) { return taken.contains(AsciiLowerCase(candidate)); }, base, 2);
}

// Logs a record read under a name of its own and keeps the line that tells
// the user of it.
void NoteRename(NativeReadContext& context, std::string_view kind, const std::string& name,
                const std::string& given) {
  QV_LOG_WARN("{} record named \"{}\" repeats the name of an earlier one; read as \"{}\"", kind, name, given);
  context.notices.push_back(fmt::format("{} \"{}\" is now \"{}\"", kind, name, given));
}

bool WriteAllows(const NativeWriteContext& context, int kindBit) {
  return context.filter == nullptr || (HasStaveChoice(context.filter, context) && context.FilterHas(kindBit));
}

// The status record of a stored status word, on a new object that is not yet
// in any list. Editable goes last: a locked object refuses other setters.
void ApplyStatus(MusicObjectBase& object, std::uint16_t word) {
  const ObjectAttributes attributes = AttributesFromStatusWord(word);
  object.SetAccidental(attributes.accidental);
  object.SetHidden(!attributes.isVisible);
  object.SetPrintable(true);
  object.SetEditable(attributes.isEditable);
}

int SignedCountOf(KeySigType type) {
  // A count outside the range a key signature can show is stored as 0, that is, as no accidentals.
  const int count = SharpsInKeySig(type);
  return (count >= -KeySig::kMaxAccidentals && count <= KeySig::kMaxAccidentals) ? count : 0;
}

// Stored values 0 to 6 are cast straight to the enum. Anything larger falls back to the treble
// clef, so a damaged word cannot produce an enum value out of range.
ClefType ClefFromStored(std::uint16_t stored) {
  return stored > 6 ? ClefType::Treble : static_cast<ClefType>(stored);
}

// Adds a key signature or clef read for a stave. An equivalent object (same
// tick and stave, such as the clef that every new stave starts with) takes
// the stored values instead of a second one being filed.
void AddToKeySigList(NativeReadContext& context, const std::shared_ptr<IPersistable>& object) {
  bl::ListUtils::Add(context.song->GetKeySigList(), *context.notifier, *context.undoManager, object,
                     bl::ListUtils::kMergeMode);
}

// Passes no merge mode, unlike AddToKeySigList, so no merging of equivalent objects is asked for
// here.
void AddToGlobals(NativeReadContext& context, const std::shared_ptr<IPersistable>& object) {
  bl::ListUtils::Add(context.song->GetGlobalsList(), *context.notifier, *context.undoManager, object, 0);
}

std::shared_ptr<KeySig> MakeKeySig(NativeReadContext& context, const std::shared_ptr<Stave>& stave, Tick tick,
                                   std::uint16_t sharpSide, std::uint16_t countWord, int playTickOffset) {
  // The low byte is the count as a signed number: 0xFFFD gives 0xFD, which is -3. A negative count
  // is on the flat side already and stays as it is whatever the sharp word says, while a count of
  // 3 with a sharp word other than 1 becomes -3.
  int count = static_cast<std::int8_t>(countWord & 0xFF);
  // Only the stored accidental "sharp" (1) puts a positive count on the sharp side.
  if (count >= 0 && sharpSide != 1) {
    count = -count;
  }
  count = std::clamp(count, -KeySig::kMaxAccidentals, KeySig::kMaxAccidentals);
  // The enum value is the signed count shifted by 8, so -3 becomes 5 and 0 becomes 8. The clamp
  // above has to come first, or a damaged count would be cast to a value outside the enum. The
  // record has no word for the mode, so the key is made as major.
  const KeySigDetails details(static_cast<KeySigType>(count + 8), KeySigMode::Major);
  return std::make_shared<KeySig>(context.context, context.song, context.notifier, context.undoManager,
                                  std::static_pointer_cast<IStave>(stave), tick, details, playTickOffset);
}

// The clef in force at tick 0 on a stave whose clefs and key signatures
// these are, in list order, as KeySigUtils::ClefForTick finds it: 0 when the
// stave has no clef or its first clef is not at tick 0.
std::uint16_t ClefAtStartOf(const StaveObjects& clefsAndKeys) {
  // The scan relies on the objects being in tick order: it stops at the first clef after tick 0.
  // With clefs at ticks 0, 0 and 480 the second one is the answer; with a single clef at 480 the
  // first check returns 0. Key signatures and null entries are passed over.
  const Clef* first = nullptr;
  const Clef* found = nullptr;
  for (const std::shared_ptr<IPersistable>* object : clefsAndKeys) {
    if (*object == nullptr || (*object)->GetClassId() != Clef::kClassId) {
      continue;
    }
    const auto& clef = static_cast<const Clef&>(**object);
    if (first == nullptr) {
      first = &clef;
      if (clef.GetTick() != 0) {
        return 0;
      }
    }
    if (clef.GetTick() > 0) {
      break;
    }
    found = &clef;
  }
  return found != nullptr ? static_cast<std::uint16_t>(found->GetClef()) : 0;
}

}  // namespace

// ---- Writer -------------------------------------------------------------

void SaveStave(NativeWriteContext& context, const std::shared_ptr<Stave>& stave, const StaveObjects& clefsAndKeys) {
  if (stave == nullptr) {
    return;
  }
  // In selection mode either the save flag or the selection is enough to write the stave. A stave
  // left out here takes its clefs, key signatures and end mark with it, since nothing has been
  // written yet.
  if (context.SelectionMode() && !stave->GetSaveFlag() && !context.IsSelected(stave)) {
    return;
  }
  RecordBuilder body(kStaveBodySize);
  const std::uint64_t staveId = stave->GetId();
  const std::string staveName = stave->GetStaveName();
  body.PutText(0, kNameSize, FitText(staveName, kNameSize - 1, "stave name", staveId));
  body.PutI16(80, FitI16(stave->GetSpaceAbove(), "space above", staveId));
  body.PutI16(82, FitI16(stave->GetSpaceBelow(), "space below", staveId));
  body.PutU16(84, stave->IsJoinedToLast() ? 1 : 0);
  body.PutU16(86, stave->IsBracedToLast() ? 1 : 0);
  body.PutU16(88, static_cast<std::uint16_t>(stave->GetBraceType()));
  // ReadStave takes just the visibility from this word, and does so above revision 69.
  // Printability has its own word at 92, which is the one read back.
  ObjectAttributes status;
  status.isVisible = stave->IsVisible();
  status.isPrintable = stave->IsPrintable();
  body.PutU16(90, StatusWordFromAttributes(status));
  body.PutU16(92, stave->IsPrintable() ? 1 : 0);
  body.PutU16(94, FitU16(stave->GetStaveNumber(), "stave number", staveId));
  // This word gives CreateStave the starting clef when the stave is read. The clef's own record
  // follows below as well; when it is read, the merge mode of AddToKeySigList puts its values into
  // the clef made here instead of filing a second one at the same tick.
  body.PutU16(96, ClefAtStartOf(clefsAndKeys));
  body.PutU16(98, stave->IsClefHidden() ? 1 : 0);
  body.PutU16(100, stave->AreLinesHidden() ? 1 : 0);

  // The order is fixed: stave mark, body, the clef and key records, end mark. ReadStave's body
  // ends with the word after it, so whatever is written straight after the body is what the reader
  // takes as the next type word.
  context.out->WriteU16(kStaveMark);
  body.AppendTo(*context.out);
  for (const std::shared_ptr<IPersistable>* object : clefsAndKeys) {
    SaveKeySigAndClef(context, *object);
  }
  // Closes the stave's list of clefs and keys. It is written even when the list is empty or the
  // filter dropped all of it.
  context.out->WriteU16(kEndMark);
}

void SaveKeySigAndClef(NativeWriteContext& context, const std::shared_ptr<IPersistable>& object) {
  if (object == nullptr) {
    return;
  }
  const int classId = object->GetClassId();
  if (classId != Clef::kClassId && classId != KeySig::kClassId) {
    return;
  }
  // Clefs have no filter bit of their own here; they go with the key signatures, as they do in
  // ReadStaveMarkStart.
  if (!WriteAllows(context, kFilterKeySignatures)) {
    return;
  }
  if (context.SelectionMode() && !context.IsSelected(object)) {
    return;
  }
  // Both kinds take 12 bytes, type word included, because ReadStaveMarkStart reads one size for
  // both. A clef has no field at offset 10 but still has to fill the space, or the next record
  // would be read from the wrong place.
  RecordBuilder record(12);
  if (classId == KeySig::kClassId) {
    const auto& keySig = static_cast<const KeySig&>(*object);
    const int count = SignedCountOf(keySig.GetKeySigDetails().GetType());
    record.PutU16(0, kKeySigCode);
    record.PutI32(2, context.StoredTick(keySig.GetTick()));
    record.PutU16(6, FitU16(keySig.GetPlayTickOffset(), "play offset", keySig.GetId()));
    // Two flats are stored as 0xFFFF here and 0xFFFE in the count. MakeKeySig checks this word for
    // 1 and nothing else, so a count of zero or more needs exactly 1 to stay on the sharp side.
    record.PutU16(8, count >= 0 ? 1 : 0xFFFF);
    record.PutI16(10, static_cast<std::int16_t>(count));
  } else {
    const auto& clef = static_cast<const Clef&>(*object);
    record.PutU16(0, kClefCode);
    record.PutI32(2, context.StoredTick(clef.GetTick()));
    record.PutU16(6, static_cast<std::uint16_t>(clef.GetClef()));
    record.PutU16(8, FitU16(clef.GetScalePercent(), "scale percent", clef.GetId()));
  }
  record.AppendTo(*context.out);
}

void SaveTimeAndTempo(NativeWriteContext& context, const std::shared_ptr<IPersistable>& object) {
  // The cast also covers a null object: its raw pointer is null, the result is null and nothing is
  // written.
  auto* base = dynamic_cast<MusicObjectBase*>(object.get());
  if (base == nullptr) {
    return;
  }
  if (context.SelectionMode() && !context.IsSelected(object)) {
    return;
  }
  const ObjectType type = base->GetObjectType();
  if (type == ObjectType::Jump) {
    QV_LOG_ERROR("unexpected object type Jump found while saving file");
    return;
  }
  const std::uint16_t status = StatusWordFromAttributes(base->GetAccidental());
  // The record is built up in memory and reaches the output in the last statement alone. A return
  // from inside the switch, for a filtered or unhandled type, therefore leaves no partial record
  // behind.
  RecordBuilder record(2 + kGlobalsBodySize);
  record.PutU16(0, static_cast<std::uint16_t>(type));
  record.PutI32(2, context.StoredTick(base->GetTick()));
  // Fills the words from the given offset to the end of the 20-byte record with the status: five
  // copies from 10 or six from 8. The reader uses the first copy. Its offsets are 2 lower because
  // its body starts after the type word, so 10 here is 8 there.
  const auto repeatStatus = [&record, status](std::size_t from, int copies) {
    for (int i = 0; i < copies; ++i) {
      record.PutU16(from + 2 * static_cast<std::size_t>(i), status);
    }
  };
  switch (type) {
    case ObjectType::TimeSig: {
      if (!WriteAllows(context, kFilterTimeSignatures)) {
        return;
      }
      const auto& timeSig = static_cast<const TimeSig&>(*base);
      record.PutU8(6, FitU8(timeSig.GetNumerator(), "numerator", timeSig.GetId()));
      record.PutU8(7, FitU8(timeSig.GetDenominator(), "denominator", timeSig.GetId()));
      record.PutU16(8, timeSig.IsAlternateDisplay() ? 1 : 0);
      repeatStatus(10, 5);
      break;
    }
    case ObjectType::Tempo:
      if (!WriteAllows(context, kFilterTempo)) {
        return;
      }
      record.PutU16(6, FitU16(static_cast<const Tempo&>(*base).GetTempo(), "tempo", base->GetId()));
      repeatStatus(8, 6);
      break;
    case ObjectType::EndMark: {
      if (!WriteAllows(context, kFilterTempo)) {
        return;
      }
      const auto& end = static_cast<const EndOfSong&>(*base);
      // An end mark stores the status once, since the four options take the words at 12 to 18. The
      // reader finds these at 10 to 16 of its body.
      record.PutU16(10, status);
      record.PutU16(12, end.GetTreatAsEnd() ? 1 : 0);
      record.PutU16(14, end.GetTreatAsPart() ? 1 : 0);
      record.PutU16(16, end.GetIgnore() ? 1 : 0);
      record.PutU16(18, end.GetJustify() ? 1 : 0);
      break;
    }
    case ObjectType::RepStart:
    case ObjectType::RepEnd:
    case ObjectType::DoubleLine:
      if (!WriteAllows(context, kFilterTempo)) {
        return;
      }
      repeatStatus(10, 5);
      break;
    case ObjectType::Pad:
      if (!WriteAllows(context, kFilterTempo)) {
        return;
      }
      record.PutI32(6, static_cast<const Pad&>(*base).GetPadSpace());
      repeatStatus(10, 5);
      break;
    case ObjectType::CustomSpace: {
      if (!WriteAllows(context, kFilterTempo)) {
        return;
      }
      const auto& space = static_cast<const CustomSpace&>(*base);
      record.PutI32(6, space.GetFactor());
      record.PutU16(10, space.GetIsRelative() ? 1 : 0);
      const auto stave = std::dynamic_pointer_cast<Stave>(space.GetStave());
      // 0xFFFF stands for no stave. The reader takes this word as signed, sees -1 and skips the
      // lookup.
      record.PutU16(12, stave != nullptr ? static_cast<std::uint16_t>(stave->GetStaveNumber()) : 0xFFFF);
      const int appliesTo = space.GetAppliesTo();
      // Values other than 1 and 2 are stored as 0. The reader treats the field as bits, and 1 and
      // 2 are each a single bit, so they come back unchanged.
      record.PutU16(14, static_cast<std::uint16_t>(appliesTo == 1 || appliesTo == 2 ? appliesTo : 0));
      break;
    }
    default:
      return;
  }
  record.AppendTo(*context.out);
}

void SaveTrackHeader(NativeWriteContext& context, const Track& track) {
  RecordBuilder header(kTrackHeaderSize);
  const std::string name = track.GetTrackName();
  header.PutText(0, kNameSize, FitText(name, kNameSize - 1, "track name", track.GetId()));
  // Nothing here asks the filter or the selection; a call always writes a header. The offsets have
  // to match those that ReadTrack uses from revision 53 on.
  header.PutU16(80, FitU16(track.GetChannel(), "channel", track.GetId()));
  const std::string instrument = track.GetInstrumentName();
  header.PutText(82, kInstrumentNameSize,
                 FitText(instrument, kInstrumentNameSize - 1, "instrument name", track.GetId()));
  const Colour colour = track.GetColour();
  // The 9-byte instrument name ends at 90, so the colour starts at the odd offset 91. Byte 94 has
  // no field, and the words from 95 on sit at odd offsets too, so the header cannot be handled as
  // an array of words.
  header.PutU8(91, colour.GetRed());
  header.PutU8(92, colour.GetGreen());
  header.PutU8(93, colour.GetBlue());
  header.PutU16(95, track.GetStatus());
  header.PutU16(97, FitU16(track.GetVelocity(), "velocity", track.GetId()));
  header.PutU16(99, FitU16(track.GetPatch(), "patch", track.GetId()));
  header.PutI16(101, track.GetPitchOffset());
  // Bit 1 is visible, 4 editable and 8 printable; bit 2 is left clear. A track that is visible and
  // printable but locked gives 9. ReadTrack tests the same bits.
  std::uint16_t flags = 0;
  flags |= track.IsVisible() ? 1 : 0;
  flags |= track.IsEditable() ? 4 : 0;
  flags |= track.IsPrintable() ? 8 : 0;
  header.PutU16(103, flags);
  header.AppendTo(*context.out);
}

// ---- Reader -------------------------------------------------------------

std::shared_ptr<Stave> ReadStave(NativeInput& in, NativeReadContext& context, std::uint16_t& lookAhead) {
  const std::int32_t revision = in.Revision();
  // Each size includes the type word of the next record, which is why lookAhead comes from size -
  // 2. A body that is cut short returns before lookAhead is set, so the caller's value is left as
  // it was.
  const std::size_t size = revision >= 64 ? 108 : revision >= 51 ? 104 : revision >= 31 ? 90 : 30;
  RecordBody body;
  if (!in.ReadBody(size, body)) {
    return {};
  }
  lookAhead = body.U16(size - 2);

  // The record has been read in full, so the stream keeps its place, but no stave is made and the
  // number table is not touched. The result is null when there is no current stave.
  if (context.FilterHas(kFilterUseCurrentStave)) {
    return std::dynamic_pointer_cast<Stave>(context.context->GetCurrentStave());
  }

  const bool old = revision < 51;
  const std::size_t nameSize = revision < 31 ? 20 : kNameSize;
  const std::string name = body.Text(0, nameSize);
  // The fields move with the revision: a 20-byte name puts the number at 20 and the clef at 22, an
  // 80-byte name puts them at 80 and 82, and from revision 51 the spacing, join, brace and display
  // words stand in between and push them to 94 and 96.
  const std::size_t numberOffset = revision < 31 ? 20 : old ? 80 : 94;
  const std::size_t clefOffset = revision < 31 ? 22 : old ? 82 : 96;
  const std::int32_t number = body.U16(numberOffset);

  // The number is entered with no stave, so a later record that names it finds none instead of one
  // entered earlier under the same number.
  if (!context.FilterAllows(kFilterStaves)) {
    context.SetStaveAt(number, nullptr);
    return {};
  }

  // Below revision 51 the record has nothing but name, number and clef, so these values stay in
  // force: the spacing comes from the context's defaults, and the stave is joined, braced, visible
  // and printable.
  const auto& defaults = context.context->GetAddStaveArgs();
  int spaceAbove = defaults.spaceAbove;
  int spaceBelow = defaults.spaceBelow;
  bool join = true;
  bool brace = true;
  int braceType = 0;
  bool visible = true;
  bool printable = true;
  bool clefHidden = false;
  bool linesHidden = false;
  if (!old) {
    spaceAbove = body.I16(80);
    spaceBelow = body.I16(82);
    join = body.U16(84) == 1;
    brace = body.U16(86) == 1;
    // Brace types 0 and 1 are kept; a larger stored value becomes 0.
    braceType = body.U16(88) > 1 ? 0 : body.U16(88);
    // Above revision 69 this is a status word that needs decoding. Before that it is a plain flag
    // in which 1 alone means visible.
    if (revision > 69) {
      visible = AttributesFromStatusWord(body.U16(90)).isVisible;
    } else {
      visible = body.U16(90) == 1;
    }
    printable = body.U16(92) == 1;
    if (revision >= 64) {
      clefHidden = body.U16(98) == 1;
      linesHidden = body.U16(100) == 1;
    }
  }
  const std::string title = NameOfItsOwn(context.staveNames, context.staveNumbers, name);
  const ObjectCreator creator{context.context, context.song, context.notifier, context.undoManager};
  NewStaveObjects made;
  try {
    made = creator.CreateStave(ClefFromStored(body.U16(clefOffset)), spaceAbove, spaceBelow, title, join, brace,
                               braceType, number, visible, printable, clefHidden, linesHidden);
  } catch (const std::exception& error) {
    // A stave that cannot be made does not stop the load. Its number is marked as having no stave,
    // and the caller gets null along with a valid lookAhead, so the clef and key records that
    // follow are still read and then dropped.
    QV_LOG_ERROR("stave {} could not be made: {}", name, error.what());
    context.SetStaveAt(number, nullptr);
    return {};
  }
  if (made.stave == nullptr) {
    context.SetStaveAt(number, nullptr);
    return {};
  }
  // The stave is filed before the clef that belongs to it. That clef has to be in the list before
  // the stave's own clef records are read, since a record at the same tick merges into it.
  StaveList::Add(context.song->GetStaves(), *context.notifier, made.stave);
  if (made.clef != nullptr) {
    AddToKeySigList(context, made.clef);
  }
  // The name is taken once the stave is in the song, so one that failed above does not force a
  // number onto a later stave of that name. The name is stored in lower case because NameOfItsOwn
  // looks it up that way.
  if (!title.empty()) {
    context.staveNames.insert(AsciiLowerCase(title));
  }
  if (title != name) {
    NoteRename(context, "Stave", name, title);
  }
  context.SetStaveAt(number, made.stave);
  context.Count("Stave");
  return made.stave;
}

namespace {

// The start of a key-signature or clef record, which share their layout:
// false when the record is cut, filtered out or has no stave (lookAhead is
// still the code that follows, the last word read whatever the record's
// age); otherwise the tick and the offset of the first field after it.
bool ReadStaveMarkStart(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Stave>& stave,
                        std::uint16_t& lookAhead, RecordBody& body, Tick& tick, std::size_t& position) {
  const std::int32_t revision = in.Revision();
  // Below revision 30 the 8 bytes are a 2-byte tick, two fields and the next type word. The 4-byte
  // tick makes it 10, and the play offset of the key signature makes it 12 from revision 65. Clef
  // records grow with it although they have no such field.
  const std::size_t size = revision >= 65 ? 12 : revision >= 30 ? 10 : 8;
  if (!in.ReadBody(size, body)) {
    return false;
  }
  lookAhead = body.U16(size - 2);
  if (!ReadAllows(context, kFilterKeySignatures) || stave == nullptr) {
    return false;
  }
  if (revision >= 30) {
    position = context.ReadTick(body, 0, revision, tick);
  } else {
    tick = context.ScaleTick(body.U16(0));
    position = 2;
  }
  return true;
}

}  // namespace

void ReadKeySig(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Stave>& stave,
                std::uint16_t& lookAhead) {
  RecordBody body;
  Tick tick = 0;
  std::size_t position = 0;
  if (!ReadStaveMarkStart(in, context, stave, lookAhead, body, tick, position)) {
    return;
  }
  int playTickOffset = 0;
  if (in.Revision() >= 65) {
    // The play offset is scaled like the tick, so the two stay in the same units. Reading it moves
    // the position on: the sharp word and the count are at 6 and 8 from revision 65, but at 4 and
    // 6 from revision 30 to 64.
    playTickOffset = static_cast<int>(context.ScaleTick(body.U16(position)));
    position += 2;
  }
  const auto keySig = MakeKeySig(context, stave, tick, body.U16(position), body.U16(position + 2), playTickOffset);
  AddToKeySigList(context, keySig);
  context.Count("Key");
}

void ReadClef(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Stave>& stave,
              std::uint16_t& lookAhead) {
  RecordBody body;
  Tick tick = 0;
  std::size_t position = 0;
  if (!ReadStaveMarkStart(in, context, stave, lookAhead, body, tick, position)) {
    return;
  }
  const ClefType type = ClefFromStored(body.U16(position));
  // Up to revision 60 the word after the clef is not taken as a scale, and 1 is used.
  const int scalePercent = in.Revision() > 60 ? body.U16(position + 2) : 1;
  const auto clef = std::make_shared<Clef>(context.context, context.song, context.notifier, context.undoManager,
                                           std::static_pointer_cast<IStave>(stave), tick, type, scalePercent);
  AddToKeySigList(context, clef);
  context.Count("Clef");
}

std::uint16_t GetWindowsTempoAndTimeSig(NativeInput& in, NativeReadContext& context, std::uint16_t typeWord) {
  const std::int32_t revision = in.Revision();
  std::size_t size = 0;
  // The sizes include the next type word, so 20 is the 18-byte body that SaveTimeAndTempo writes
  // plus 2. They do not simply grow with the revision: 30 to 45 use 12 bytes, while 46 to 49 use
  // 10. Keep the tests in descending order, as the first match wins.
  if (revision >= 73) {
    size = 20;
  } else if (revision >= 63) {
    size = 14;
  } else if (revision >= 50) {
    size = 12;
  } else if (revision >= 46) {
    size = 10;
  } else if (revision >= 30) {
    size = 12;
  } else {
    size = 6;
  }
  RecordBody body;
  if (!in.ReadBody(size, body)) {
    // A cut record is reported to the caller as the end of the list, since there is no next type
    // word to return.
    return kEndMark;
  }
  const std::uint16_t lookAhead = body.U16(size - 2);
  Tick tick = 0;
  const std::size_t at = context.ReadTick(body, 0, revision, tick);  // the first field after the tick

  // Making and adding are separate steps so that the stored status can be applied in between,
  // before the object is in a list. The makers return null for a filtered object, and for a time
  // signature with a zero in either part; the adders ignore null and count just what they file.
  const auto makeTimeSig = [&](int numerator, int denominator, bool alternate) -> std::shared_ptr<TimeSig> {
    if (numerator == 0 || denominator == 0 || !ReadAllows(context, kFilterTimeSignatures)) {
      return {};
    }
    auto timeSig = std::make_shared<TimeSig>(context.context, context.song, context.notifier, context.undoManager,
                                             tick, numerator, denominator, alternate);
    return timeSig;
  };
  const auto addTimeSig = [&](const std::shared_ptr<TimeSig>& timeSig) {
    if (timeSig != nullptr) {
      AddToGlobals(context, timeSig);
      context.Count("Time");
    }
  };
  const auto makeTempo = [&](int value) -> std::shared_ptr<Tempo> {
    if (!ReadAllows(context, kFilterTempo)) {
      return {};
    }
    return std::make_shared<Tempo>(context.context, context.song, context.notifier, context.undoManager, tick, value);
  };
  const auto addTempo = [&](const std::shared_ptr<Tempo>& tempo) {
    if (tempo != nullptr) {
      AddToGlobals(context, tempo);
      context.Count("Tempo");
    }
  };

  if (revision < 48) {
    // The old codes: 2 time signature, 3 tempo, 4 pad.
    switch (typeWord) {
      case 2: {
        int numerator = body.U8(at);
        int denominator = body.U8(at + 1);
        // Below revision 27 the word is an index into kOldTimeSigs: code 4 gives 3/8. A code past
        // the table makes nothing, but lookAhead is still returned. From revision 27 the two bytes
        // are the numerator and denominator themselves.
        if (revision < 27) {
          const std::uint16_t code = body.U16(at);
          if (code >= kOldTimeSigs.size()) {
            break;
          }
          numerator = kOldTimeSigs[code][0];
          denominator = kOldTimeSigs[code][1];
        }
        addTimeSig(makeTimeSig(numerator, denominator, false));
        break;
      }
      case 3:
        addTempo(makeTempo(body.U16(at)));
        break;
      case 4: {
        // Below revision 30 a 32-bit pad space would cover the next type word.
        const int padSpace = revision < 30 ? body.I16(at) : body.I32(at);
        AddToGlobals(context, std::make_shared<Pad>(context.context, context.song, context.notifier,
                                                    context.undoManager, tick, padSpace));
        break;
      }
      default:
        break;
    }
    return lookAhead;
  }

  // From here on the tick is 4 bytes wide, so the fields are read at fixed offsets instead of from
  // the position that ReadTick returned. Objects from before revision 70 keep the attributes they
  // were constructed with.
  const bool hasStatus = revision >= 70;
  switch (ObjectTypeFromInt(typeWord)) {
    case ObjectType::TimeSig: {
      auto timeSig = makeTimeSig(body.U8(4), body.U8(5), revision >= 67 && body.U16(6) != 0);
      if (timeSig != nullptr && hasStatus) {
        ApplyStatus(*timeSig, body.U16(8));
      }
      addTimeSig(timeSig);
      break;
    }
    case ObjectType::Tempo: {
      auto tempo = makeTempo(body.U16(4));
      if (tempo != nullptr && hasStatus) {
        ApplyStatus(*tempo, body.U16(6));
      }
      addTempo(tempo);
      break;
    }
    case ObjectType::Jump:
      QV_LOG_ERROR("unexpected object type Jump found while loading file");
      break;
    case ObjectType::EndMark: {
      auto end =
          std::make_shared<EndOfSong>(context.context, context.song, context.notifier, context.undoManager, tick);
      // Older records have no option words: up to revision 72 the body is at most 14 bytes and its
      // last word, at 12, belongs to the next record. The constructor's options then stay.
      if (revision >= 73) {
        end->SetTreatAsEnd(body.U16(10) == 1);
        end->SetTreatAsPart(body.U16(12) == 1);
        end->SetIgnore(body.U16(14) == 1);
        end->SetJustify(body.U16(16) == 1);
      }
      // The status has to follow the four options. It may lock the object, and a locked object
      // would refuse those setters.
      if (hasStatus) {
        ApplyStatus(*end, body.U16(8));
      }
      AddToGlobals(context, end);
      break;
    }
    case ObjectType::RepStart:
    case ObjectType::RepEnd:
    case ObjectType::DoubleLine: {
      std::shared_ptr<MusicObjectBase> mark;
      const ObjectType type = ObjectTypeFromInt(typeWord);
      if (type == ObjectType::RepStart) {
        mark = std::make_shared<RepeatStart>(context.context, context.song, context.notifier, context.undoManager,
                                             tick);
      } else if (type == ObjectType::RepEnd) {
        mark =
            std::make_shared<RepeatEnd>(context.context, context.song, context.notifier, context.undoManager, tick);
      } else {
        mark =
            std::make_shared<DoubleBar>(context.context, context.song, context.notifier, context.undoManager, tick);
      }
      if (hasStatus) {
        ApplyStatus(*mark, body.U16(8));
      }
      AddToGlobals(context, mark);
      break;
    }
    case ObjectType::Pad: {
      auto pad = std::make_shared<Pad>(context.context, context.song, context.notifier, context.undoManager, tick,
                                       body.I32(4));
      if (hasStatus) {
        ApplyStatus(*pad, body.U16(8));
      }
      AddToGlobals(context, pad);
      break;
    }
    case ObjectType::CustomSpace: {
      // Revisions 48 and 49 end the record before the isRelative word.
      const bool isRelative = revision >= 50 && body.U16(8) != 0;
      std::shared_ptr<Stave> stave;
      if (revision >= 63) {
        // Read as signed so that the writer's 0xFFFF becomes -1, which means no stave. Other
        // numbers are looked up among the staves entered so far by ReadStave.
        const std::int16_t number = body.I16(10);
        if (number >= 0) {
          stave = context.StaveAt(number);
        }
      }
      int appliesTo = 0;
      if (revision >= 74) {
        // Bit 1 is tested first, so a stored 3 gives 1. With neither bit set the result is 0.
        const std::uint8_t bits = body.U8(12);
        appliesTo = (bits & 1) != 0 ? 1 : (bits & 2) != 0 ? 2 : 0;
      }
      AddToGlobals(context, std::make_shared<CustomSpace>(context.context, context.song, context.notifier,
                                                          context.undoManager, std::static_pointer_cast<IStave>(stave),
                                                          tick, body.I32(4), isRelative, appliesTo,
                                                          ObjectType::CustomSpace));
      break;
    }
    default:
      // Every globals record of a revision has one size, so an unknown kind
      // is passed over without losing step.
      break;
  }
  return lookAhead;
}

std::uint16_t ReadOldSongRecord(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Stave>& treble,
                                const std::shared_ptr<Stave>& bass, std::uint16_t typeWord) {
  std::uint16_t storedTick = 0;
  if (!in.ReadU16(storedTick)) {
    return kEndMark;
  }
  // The product is rounded to the nearest tick, halves away from zero: a stored 75 with a factor
  // of 2.5 is 187.5 and becomes 188.
  const double scaled = static_cast<double>(storedTick) * context.TickFactor();
  const Tick tick = static_cast<Tick>(std::lround(scaled));
  std::uint16_t next = kEndMark;
  switch (typeWord) {
    case 1: {
      RecordBody body;
      if (!in.ReadBody(6, body)) {
        return kEndMark;
      }
      next = body.U16(4);
      // One old record serves both staves. Each gets a key signature object of its own, because an
      // object belongs to a single stave; a null stave is passed over, and the record counts once.
      for (const auto& stave : {treble, bass}) {
        if (stave != nullptr) {
          AddToKeySigList(context, MakeKeySig(context, stave, tick, body.U16(0), body.U16(2), 0));
        }
      }
      context.Count("Key");
      break;
    }
    case 2: {
      RecordBody body;
      if (!in.ReadBody(4, body)) {
        return kEndMark;
      }
      next = body.U16(2);
      const std::uint16_t code = body.U16(0);
      if (code < kOldTimeSigs.size()) {
        AddToGlobals(context, std::make_shared<TimeSig>(context.context, context.song, context.notifier,
                                                        context.undoManager, tick, kOldTimeSigs[code][0],
                                                        kOldTimeSigs[code][1], false));
      }
      context.Count("Time");
      break;
    }
    default:
      // An unknown record is reported and then taken to be just its type word and tick, so the
      // word straight after the tick is used as the next type word. The error handler is optional
      // and is tested before the call.
      if (context.reportError) {
        context.reportError(ResourceText(context.context, kLoadFileText),
                            ResourceText(context.context, kInvalidEventText));
      }
      if (!in.ReadU16(next)) {
        return kEndMark;
      }
      break;
  }
  return next;
}

// Sizes without a following type word. At revision 31 the name (80), channel (2), instrument (9),
// a gap of 2 and three words make 99. The flags word adds 2 at 32, the colour with its spare byte
// takes the place of the gap and adds 2 at 40, and the pitch offset adds 2 at 53.
std::size_t TrackHeaderSize(std::int32_t revision) {
  if (revision >= 53) {
    return 105;
  }
  if (revision >= 40) {
    return 103;
  }
  if (revision >= 32) {
    return 101;
  }
  if (revision == 31) {
    return 99;
  }
  return 10;
}

std::shared_ptr<Track> ReadTrack(NativeReadContext& context, std::int32_t revision, const RecordBody& header) {
  // The current track of the song being loaded comes first, then that of the song open in the
  // context. The second is held weakly, so the result can be null. The header is not used in this
  // case.
  if (context.FilterHas(kFilterUseCurrentTrack)) {
    if (auto current = bl::TrackListUtils::GetCurrentTrack(*context.song); current != nullptr) {
      return current;
    }
    const auto open = context.context->GetSong();
    return open != nullptr ? open->GetCurrentTrack().lock() : nullptr;
  }
  // Headers below revision 31 hold only the start of the name.
  const std::size_t size = TrackHeaderSize(revision);
  const std::string name = header.Text(0, std::min(kNameSize, size));
  if (!context.FilterAllows(kFilterTracks)) {
    return {};
  }

  int channel = 0;
  std::string instrument;
  Colour colour = Track::kDefaultColour;
  int status = 0;
  int velocity = 0;
  int patch = 0;
  std::int16_t pitchOffset = 0;
  TrackFlags flags;
  flags.accidental = Accidental::None;
  // Status, velocity and patch are three words in a row, so one offset places them all. A flagsAt
  // of 0 means that the header has no flags word, as at revision 31, and the TrackFlags defaults
  // stay.
  std::size_t statusAt = 0;
  std::size_t flagsAt = 0;
  if (revision >= 31) {
    channel = header.U16(80) & 0xFF;
    instrument = header.Text(82, kInstrumentNameSize);
    if (revision >= 40) {
      colour = Colour(0xFF, header.U8(91), header.U8(92), header.U8(93));
      statusAt = 95;
      flagsAt = revision >= 53 ? 103 : 101;
      if (revision >= 53) {
        pitchOffset = header.I16(101);
      }
    } else {
      statusAt = 93;
      flagsAt = revision >= 32 ? 99 : 0;
    }
    status = header.U16(statusAt) & 0xFF;
    velocity = header.U16(statusAt + 2);
    patch = header.U16(statusAt + 4);
    if (flagsAt != 0) {
      const std::uint16_t bits = header.U16(flagsAt);
      flags.isVisible = (bits & 1) != 0;
      flags.isEditable = (bits & 4) != 0;
      flags.isPrintable = (bits & 8) != 0;
    }
  }
  const std::string title = NameOfItsOwn(context.trackNames, context.trackNumbers, name);
  std::shared_ptr<Track> track;
  // An exception and a null result end the same way: the user is told through reportError, if one
  // is set, and the caller gets null. Neither the song nor the set of taken names has been changed
  // by then.
  try {
    track = Track::Create(context.context, context.song, context.notifier, context.undoManager, title, channel, patch,
                          instrument, colour, static_cast<std::uint8_t>(status), velocity, flags, pitchOffset);
  } catch (const std::exception& error) {
    QV_LOG_ERROR("track {} could not be made: {}", name, error.what());
    track.reset();
  }
  if (track == nullptr) {
    if (context.reportError) {
      context.reportError(ResourceText(context.context, kLoadFileText),
                          ResourceText(context.context, kAllocatingTrackText));
    }
    return {};
  }
  bl::TrackListUtils::Add(context.song->GetTracks(), *context.notifier, *context.undoManager, track);
  if (!title.empty()) {
    context.trackNames.insert(AsciiLowerCase(title));
  }
  if (title != name) {
    NoteRename(context, "Track", name, title);
  }
  context.Count("Track");
  return track;
}

}  // namespace qv::native
