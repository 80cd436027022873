/*
 * Turns regions (pedal, crescendo, octave, repeat, multibar rest) and tick-only marks (repeat
 * start and end, double bar, end of song) into fixed-size records and back. Saving fills the
 * shared words first, then adds a number or option words where the type has them, and appends the
 * record to the output only once it is complete. Loading takes the fields from the body, adjusts
 * them for the file's revision, builds the object the type names and files it into the song. One
 * filter flag governs both directions, and a record that fails a check is dropped while the rest
 * of the load goes on. Writer offsets count from the type word and reader offsets from just after
 * it, so a change to one side has to be matched in the other.
 */
#include "file/native/region_records.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "common/log.h"
#include "file/native/object_record.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv::native {

namespace {

// Filter flags read here.
constexpr int kRegionsAndMarks = 15;

// Revisions from which a field is stored as it is read today.
constexpr std::int32_t kClefNeutralPitchRevision = 71;
// The option words of the end-of-song mark came in two steps: a file of revision 65 supplies the
// first word, while the other three options take defaults until revision 73.
constexpr std::int32_t kTreatAsEndRevision = 61;
constexpr std::int32_t kAllEndOptionsRevision = 73;

// Only the low byte of the type value is kept, so the high byte of a record's first word is always
// zero.
std::uint16_t TypeWordOf(ObjectType type) { return static_cast<std::uint16_t>(static_cast<int>(type) & 0xFF); }

// The fields that the region writers share; empty when the record is not to
// be written. `kind` names the object in the missing-stave message.
std::optional<RecordBuilder> StartRegionRecord(NativeWriteContext& context, const std::shared_ptr<RegionImpl>& region,
                                               std::string_view kind) {
  // These cases are skipped silently; only a region without a stave is logged.
  if (!region || context.out == nullptr || !context.FilterAllows(kRegionsAndMarks)) {
    return std::nullopt;
  }
  // The stave is checked before the selection, so a region with no stave is logged even when it is
  // not selected.
  const std::shared_ptr<IStave> stave = region->GetStave();
  if (!stave) {
    QV_LOG_INFO("cannot save {} with no stave", kind);
    return std::nullopt;
  }
  // Outside selection mode the selection is not consulted and the region is written.
  if (context.SelectionMode() && !context.IsSelected(region)) {
    return std::nullopt;
  }
  const std::uint64_t id = region->GetId();

  // Bytes 0 to 13 are common to all regions: type, tick, pitch, stave, end tick. A number to show
  // goes at 14, directly behind them, where the reader's numberPosition points.
  RecordBuilder record(kFixedRecordSize);
  record.PutU16(0, TypeWordOf(region->GetObjectType()));
  record.PutI32(2, context.StoredTick(region->GetTick()));
  record.PutU16(6, FitU16(region->GetPitch(), "pitch", id));
  record.PutU16(8, StaveNumberWord(stave, id));
  record.PutI32(10, context.StoredTick(region->GetRegionEndTick()));
  return record;
}

// What the region readers share, read from the body.
struct RegionFields {
  Tick tick = 0;
  NotePitch pitch = 0;
  // Never null in fields that ReadRegionFields returns, so callers dereference it without a check.
  std::shared_ptr<Stave> stave;
  Tick endTick = 0;
  std::size_t numberPosition = 0;  // of the number to show
};

// Empty when the record is dropped (filtered out, or its stave is unknown).
std::optional<RegionFields> ReadRegionFields(const NativeReadContext& context, std::int32_t revision,
                                             const RecordBody& body) {
  if (!context.FilterAllows(kRegionsAndMarks) || !context.song) {
    return std::nullopt;
  }
  RegionFields fields;
  // Later offsets build on the position ReadTick returns instead of being fixed. With a four-byte
  // tick the pitch is at body offset 4, the stave at 6, the end tick at 8 and the number at 12,
  // which are record offsets 6, 8, 10 and 14.
  std::size_t position = context.ReadTick(body, 0, revision, fields.tick);
  fields.pitch = body.U16(position);
  // The bias comes off here, before ProcessRegionObject applies its clef correction, so that
  // correction works on the plain pitch.
  if (revision < kUnbiasedPitchRevision) {
    fields.pitch -= kOldPitchBias;
  }
  fields.stave = RecordStave(context, body.U16(position + 2), "region");
  if (!fields.stave) {
    return std::nullopt;
  }
  // Set for every region type, but only the numbered ones read the word there.
  fields.numberPosition = context.ReadTick(body, position + 4, revision, fields.endTick);
  return fields;
}

// Older revisions stored a region's pitch relative to the treble clef.
NotePitch ClefCorrectedPitch(const NativeReadContext& context, const Stave& stave, Tick tick, NotePitch pitch) {
  // An offset of 6 gives half 3 and leaves the pitch unchanged; 0 raises it by 6. An odd offset
  // rounds away from zero: 7 gives half 4 and lowers the pitch by 2. The shift is therefore always
  // even.
  const int midCOffset = ClefMidCOffsetAt(context, stave, tick);
  const auto half = static_cast<NotePitch>(std::lround(static_cast<double>(midCOffset) / 2.0));
  return pitch + 6 - 2 * half;
}

// All regions and marks read here are filed through this one function and counted under the same
// name, whatever their type.
void AddObject(NativeReadContext& context, const std::shared_ptr<IPersistable>& object) {
  context.AddToSong(object);
  context.Count("Ornament");
}

// The constructor takes end tick before pitch, while the record holds pitch before end tick; both
// are numbers, so a swap may go unnoticed by the compiler.
template <typename Region>
std::shared_ptr<IPersistable> MakeRegion(const NativeReadContext& context, const std::shared_ptr<Track>& track,
                                         const RegionFields& fields) {
  return std::make_shared<Region>(context.context, context.song, context.notifier, context.undoManager, track,
                                  fields.stave, fields.tick, fields.endTick, fields.pitch);
}

template <typename Region>
std::shared_ptr<IPersistable> MakeNumberedRegion(const NativeReadContext& context, const std::shared_ptr<Track>& track,
                                                 const RegionFields& fields, int numberToShow) {
  return std::make_shared<Region>(context.context, context.song, context.notifier, context.undoManager, track,
                                  fields.stave, fields.tick, fields.endTick, fields.pitch, numberToShow);
}

// The mark's tick; the second tick is read past. Empty when filtered out.
std::optional<Tick> ReadMarkTick(const NativeReadContext& context, std::int32_t revision, const RecordBody& body,
                                 std::size_t& optionsPosition) {
  // Without a song there is nothing to file the mark into, so it is dropped just as a filtered one
  // is.
  if (!context.FilterAllows(kRegionsAndMarks) || !context.song) {
    return std::nullopt;
  }
  Tick tick = 0;
  Tick discarded = 0;
  const std::size_t position = context.ReadTick(body, 0, revision, tick);
  // The 4 steps over the pitch and stave words, which a mark does not use. The second tick is
  // still read because its end is where the option words begin.
  optionsPosition = context.ReadTick(body, position + 4, revision, discarded);
  return tick;
}

}  // namespace

void SaveRegionObject(NativeWriteContext& context, const std::shared_ptr<RegionImpl>& region) {
  // These region types carry nothing beyond the shared fields, so the record is appended as it
  // comes.
  if (const auto record = StartRegionRecord(context, region, "region object")) {
    record->AppendTo(*context.out);
  }
}

void SaveRepeatRegion(NativeWriteContext& context, const std::shared_ptr<RepeatRegion>& region) {
  if (auto record = StartRegionRecord(context, region, "repeat region")) {
    // Stored unsigned, matching the unsigned read in ProcessRepeat; the multibar rest uses a
    // signed word on both sides.
    record->PutU16(14, FitU16(region->GetNumberToShow(), "numberToShow", region->GetId()));
    record->AppendTo(*context.out);
  }
}

void SaveRepeatContinue(NativeWriteContext& context, const std::shared_ptr<RepeatContinue>& region) {
  if (auto record = StartRegionRecord(context, region, "repeat continue")) {
    record->PutU16(14, FitU16(region->GetNumberToShow(), "numberToShow", region->GetId()));
    record->AppendTo(*context.out);
  }
}

void StoreMultiBarRest(NativeWriteContext& context, const std::shared_ptr<MultiBarRestRegion>& rest) {
  if (auto record = StartRegionRecord(context, rest, "multibar rest")) {
    // Read back as a signed word: a larger number must not come back negative.
    record->PutI16(14, FitI16(rest->GetNumberToShow(), "numberToShow", rest->GetId()));
    record->AppendTo(*context.out);
  }
}

void SaveJump(NativeWriteContext& context, const std::shared_ptr<JumpImpl>& mark) {
  if (!mark || context.out == nullptr || !context.FilterAllows(kRegionsAndMarks)) {
    return;
  }
  // Unlike a region, a mark needs no stave to be saved.
  if (context.SelectionMode() && !context.IsSelected(mark)) {
    return;
  }
  RecordBuilder record(kFixedRecordSize);
  record.PutU16(0, TypeWordOf(mark->GetObjectType()));
  record.PutI32(2, context.StoredTick(mark->GetTick()));
  // A mark has no pitch (-1); the reader passes the word over.
  record.PutI16(6, FitI16(mark->GetPitch(), "pitch", mark->GetId()));
  // Only the end-of-song mark has options. They take four words at 14 to 20, the places
  // ProcessEndOfSong reads as options + 0 to + 6, so the record size has to reach past byte 21.
  if (const auto* end = dynamic_cast<const EndOfSong*>(mark.get())) {
    record.PutU16(14, end->GetTreatAsEnd() ? 1 : 0);
    record.PutU16(16, end->GetTreatAsPart() ? 1 : 0);
    record.PutU16(18, end->GetIgnore() ? 1 : 0);
    record.PutU16(20, end->GetJustify() ? 1 : 0);
  }
  record.AppendTo(*context.out);
}

void ProcessRegionObject(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                         const RecordBody& body, ObjectType type) {
  const std::int32_t revision = in.Revision();
  auto fields = ReadRegionFields(context, revision, body);
  if (!fields) {
    return;
  }
  // Needs the stave and tick already read, since the clef in force depends on both. From revision
  // 71 on the stored pitch is used as it is.
  if (revision < kClefNeutralPitchRevision) {
    fields->pitch = ClefCorrectedPitch(context, *fields->stave, fields->tick, fields->pitch);
  }
  std::shared_ptr<IPersistable> region;
  switch (type) {
    // The plain base type is not a region that can be built; it is logged and the record skipped,
    // without failing the load.
    case ObjectType::Region:
      QV_LOG_ERROR("unexpected object type Region found while loading file");
      return;
    case ObjectType::PedalRegion:
      region = MakeRegion<PedalRegion>(context, track, *fields);
      break;
    case ObjectType::Crescendo:
      region = MakeRegion<CrescendoRegion>(context, track, *fields);
      break;
    case ObjectType::Decrescendo:
      region = MakeRegion<DecrescendoRegion>(context, track, *fields);
      break;
    case ObjectType::LowOctave:
      region = MakeRegion<LowOctaveRegion>(context, track, *fields);
      break;
    case ObjectType::HighOctave:
      region = MakeRegion<HighOctaveRegion>(context, track, *fields);
      break;
    case ObjectType::PedalUpRegion:
      region = MakeRegion<PedalUpRegion>(context, track, *fields);
      break;
    case ObjectType::MultiBarRestRegion:
      // Read as signed, as StoreMultiBarRest writes it: a word of 0xFFFF gives -1 here but would
      // give 65535 in ProcessRepeat.
      region = MakeNumberedRegion<MultiBarRestRegion>(context, track, *fields, body.I16(fields->numberPosition));
      break;
    // Returning here keeps a null region from reaching AddObject.
    default:
      return;
  }
  AddObject(context, region);
}

void ProcessRepeat(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                   const RecordBody& body, ObjectType type) {
  const auto fields = ReadRegionFields(context, in.Revision(), body);
  if (!fields) {
    return;
  }
  // Read before the type is checked, which is harmless for other types because they return without
  // using it.
  const int numberToShow = body.U16(fields->numberPosition);
  std::shared_ptr<IPersistable> region;
  if (type == ObjectType::RepeatRegion) {
    region = MakeNumberedRegion<RepeatRegion>(context, track, *fields, numberToShow);
  } else if (type == ObjectType::RepeatContinue) {
    region = MakeNumberedRegion<RepeatContinue>(context, track, *fields, numberToShow);
  } else {
    return;
  }
  AddObject(context, region);
}

void ProcessEndOfSong(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& /*track*/,
                      const RecordBody& body) {
  const std::int32_t revision = in.Revision();
  std::size_t options = 0;
  const auto tick = ReadMarkTick(context, revision, body, options);
  if (!tick) {
    return;
  }
  // Only the value 1 counts as true; a word of 2 reads as false. A file older than the word gets
  // true, so its mark still ends the song.
  const bool treatAsEnd = revision >= kTreatAsEndRevision ? body.U16(options) == 1 : true;
  // Below revision 73 the later words are not read at all: part and ignore become false, justify
  // becomes true.
  const bool allOptions = revision >= kAllEndOptionsRevision;
  const bool treatAsPart = allOptions && body.U16(options + 2) == 1;
  const bool ignore = allOptions && body.U16(options + 4) == 1;
  const bool justify = allOptions ? body.U16(options + 6) == 1 : true;

  auto end = std::make_shared<EndOfSong>(context.context, context.song, context.notifier, context.undoManager, *tick);
  // The options are set before AddObject, so the mark enters the song complete.
  end->SetTreatAsEnd(treatAsEnd);
  end->SetTreatAsPart(treatAsPart);
  end->SetIgnore(ignore);
  end->SetJustify(justify);
  AddObject(context, end);
}

void ProcessJumpObject(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& /*track*/,
                       const RecordBody& body, ObjectType type) {
  std::size_t options = 0;
  // The options position is required by ReadMarkTick but unused here, since these marks consist of
  // a tick alone.
  const auto tick = ReadMarkTick(context, in.Revision(), body, options);
  if (!tick) {
    return;
  }
  std::shared_ptr<IPersistable> mark;
  switch (type) {
    case ObjectType::RepStart:
      mark = std::make_shared<RepeatStart>(context.context, context.song, context.notifier, context.undoManager, *tick);
      break;
    case ObjectType::RepEnd:
      mark = std::make_shared<RepeatEnd>(context.context, context.song, context.notifier, context.undoManager, *tick);
      break;
    case ObjectType::DoubleLine:
      mark = std::make_shared<DoubleBar>(context.context, context.song, context.notifier, context.undoManager, *tick);
      break;
    // Like Region above, the base type is reported and skipped, while types unknown to this switch
    // are skipped without a message.
    case ObjectType::Jump:
      QV_LOG_ERROR("unexpected object type Jump found while loading file");
      return;
    default:
      return;
  }
  AddObject(context, mark);
}

}  // namespace qv::native
