/*
 * Turns MIDI events and guitar tabs into the binary records of a native document and back. Each
 * writer finishes its refusal tests before the first byte goes out, so a refused object leaves no
 * partial record behind. Each reader gets a body already taken from the stream, decodes it, looks
 * up the stave and hands a new object to the context. The four event kinds share one fixed layout
 * through WriteEventRecord and ReadEventFields. System exclusive alone has further bytes behind
 * its record, which its reader must take from the stream before it may return.
 */
#include "file/native/event_records.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "file/native/object_record.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/symbols/guitar_tab_definition.h"

namespace qv::native {

namespace {

// The enumerator's value goes into the file as it is, so renumbering ObjectType::GuitarTab would
// change the document format.
constexpr std::uint16_t kGuitarTabTypeWord = static_cast<std::uint16_t>(ObjectType::GuitarTab);
// Type word, length word, tick, pitch, stave, showName, showMatrix.
constexpr std::size_t kGuitarTabFixedPart = 16;

// A template so that both the writing and the reading context can be tested. One flag of each pair
// is enough, but both pairs must be met: kFilterTracks alone, with neither stave flag, gives
// false.
template <typename Context>
bool TrackAndStaveChosen(const Context& context) {
  return (context.FilterHas(kFilterUseCurrentTrack) || context.FilterHas(kFilterTracks)) &&
         (context.FilterHas(kFilterUseCurrentStave) || context.FilterHas(kFilterStaves));
}

// No filter, or the track and stave choices and the kind's flag.
template <typename Context>
bool KindPasses(const Context& context, int flag) {
  // The null test comes first, so without a filter no flag is looked at.
  return context.filter == nullptr || (TrackAndStaveChosen(context) && context.FilterHas(flag));
}

// Control changes pass by controller number alone; unlike the kinds that go through KindPasses,
// they need no track or stave choice.
bool ControllerPasses(const Filter* filter, std::uint8_t controller) {
  if (filter == nullptr) {
    return true;
  }
  const Filter::ControlChanges& set = filter->GetControlChanges();
  // The size is compared before the lookup because the number may be any byte value. In a set of
  // 128 entries, controller 200 would be refused without being looked up.
  return controller < set.size() && set.test(controller);
}

// Whether the writer goes on with the object after its kind's own tests.
bool SelectionAdmits(const NativeWriteContext& context, const std::shared_ptr<IPersistable>& object) {
  return !context.SelectionMode() || context.IsSelected(object);
}

// The last two parameters are named after their byte offsets because their meaning depends on the
// kind: data bytes for most events, the data length for system exclusive.
void WriteEventRecord(NativeWriteContext& context, const EventImpl& event, std::uint16_t word10,
                      std::uint16_t word12) {
  const std::uint64_t id = event.GetId();
  RecordBuilder record(kFixedRecordSize);
  record.PutU16(0, static_cast<std::uint16_t>(event.GetObjectType()));
  record.PutI32(2, context.StoredTick(event.GetTick()));
  record.PutU16(6, StaveNumberWord(event.GetStave(), id));
  record.PutU16(8, event.GetChannel());
  record.PutU16(10, word10);
  record.PutU16(12, word12);
  record.AppendTo(*context.out);
}

// Control change and pitch wheel: two data bytes, the second 0 when the
// event holds only one.
template <typename Kind>
void SaveTwoByteEvent(NativeWriteContext& context, const std::shared_ptr<Kind>& event, bool filterPasses) {
  if (!event || context.out == nullptr) {
    return;
  }
  const EventImpl::Data& data = event->GetData();
  // The empty test must stay in front of the write below, which reads data[0] without a further
  // check.
  if (data.empty() || !filterPasses || !SelectionAdmits(context, event)) {
    return;
  }
  // Data {7, 100} is stored as the words 7 and 100, data {7} as 7 and 0. The reader makes two
  // bytes in both cases, so a single-byte event comes back with a second byte of 0.
  WriteEventRecord(context, *event, data[0], data.size() > 1 ? data[1] : 0);
}

// The fields every event record holds, after the type word.
struct EventFields {
  Tick tick = 0;
  std::uint16_t stave = 0;
  std::uint8_t channel = 0;
  std::uint16_t word10 = 0;
  std::uint16_t word12 = 0;
};

// The body starts after the type word, so its offsets are two lower than those of the record. A
// four-byte tick leaves `at` at 4, which puts the stave at record offset 6 and the data words at
// 10 and 12. With the two-byte tick of old revisions `at` is 2 and the other fields follow it
// down.
EventFields ReadEventFields(const NativeReadContext& context, const RecordBody& body, std::int32_t revision) {
  EventFields fields;
  const std::size_t at = context.ReadTick(body, 0, revision, fields.tick);
  fields.stave = body.U16(at);
  fields.channel = static_cast<std::uint8_t>(body.U16(at + 2) & 0xFF);
  fields.word10 = body.U16(at + 4);
  fields.word12 = body.U16(at + 6);
  return fields;
}

// Data bytes are stored in 16-bit words; a high byte is dropped, so 0x0140 yields 0x40.
std::uint8_t LowByte(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }

// Callers must have found the stave first. The status is handed in as the kind's constant, since
// the record stores none.
template <typename Kind>
void AddEvent(NativeReadContext& context, const std::shared_ptr<Track>& track, const std::shared_ptr<IStave>& stave,
              const EventFields& fields, std::uint8_t status, const EventImpl::Data& data,
              const std::string& countName) {
  const auto event = std::make_shared<Kind>(context.context, context.song, context.notifier, context.undoManager,
                                            track, stave, fields.tick, fields.channel, status, data);
  context.AddToSong(event);
  context.Count(countName);
}

// The definition stored for a tab whose name no definition of the context
// has: the name alone, blank marks, no rows.
GuitarTabDefinition NameOnlyTabDefinition(const std::string& name) { return GuitarTabDefinition(name, "", "", ""); }

// Builds the placeholder for the same title and compares the two, so one mark or row is enough to
// make a definition count as real. A definition that holds nothing but its name cannot be told
// from a placeholder.
bool IsNameOnly(const GuitarTabDefinition& definition) {
  return definition == NameOnlyTabDefinition(definition.GetListingTitle());
}

}  // namespace

// A null or empty event counts as passing here only so that data[0] is not touched;
// SaveTwoByteEvent then drops it.
void SaveControlChange(NativeWriteContext& context, const std::shared_ptr<Event>& event) {
  const bool passes = !event || event->GetData().empty() || ControllerPasses(context.filter, event->GetData()[0]);
  SaveTwoByteEvent(context, event, passes);
}

void SavePitchWheel(NativeWriteContext& context, const std::shared_ptr<PitchWheel>& event) {
  SaveTwoByteEvent(context, event, KindPasses(context, kFilterPitchBend));
}

void SaveChannelPressure(NativeWriteContext& context, const std::shared_ptr<ChannelPressure>& event) {
  if (!event || context.out == nullptr) {
    return;
  }
  const EventImpl::Data& data = event->GetData();
  if (data.empty() || !KindPasses(context, kFilterChannelPressure) || !SelectionAdmits(context, event)) {
    return;
  }
  // Channel pressure has one data byte, so the second word is always 0 and ProcessChannelPressure
  // ignores it.
  WriteEventRecord(context, *event, data[0], 0);
}

void SaveSysEx(NativeWriteContext& context, const std::shared_ptr<SysEx>& event) {
  if (!event || context.out == nullptr) {
    return;
  }
  // Only the system-exclusive flag is asked for; the track and stave choices play no part, unlike
  // for pitch wheel and channel pressure.
  if (!context.FilterAllows(kFilterSystemExclusive) || !SelectionAdmits(context, event)) {
    return;
  }
  const EventImpl::Data& data = event->GetData();
  // This has to precede the record, whose length word has 16 bits. A message of 65,536 bytes would
  // be stored with length 0, and a reader would then take its data for the next records.
  if (data.size() > kMaxSysExLength) {
    QV_LOG_ERROR("cannot save sysex of object id {}: its {} bytes exceed the {} that a document can hold",
                 event->GetId(), data.size(), kMaxSysExLength);
    return;
  }
  WriteEventRecord(context, *event, static_cast<std::uint16_t>(data.size()), 0);
  // The record is already out with length 0, which is consistent: ProcessSysEx reads no data bytes
  // for that length.
  if (data.empty()) {
    QV_LOG_ERROR("found zero length sysex while writing file");
    return;
  }
  context.out->WriteBytes(data);
}

void SaveGuitarTab(NativeWriteContext& context, const std::shared_ptr<GuitarTab>& tab) {
  if (!tab || context.out == nullptr) {
    return;
  }
  // KindPasses is not used because a tab needs the symbol flag alone.
  if (context.filter != nullptr && !context.FilterHas(kFilterSymbols)) {
    return;
  }
  const std::shared_ptr<IStave> stave = tab->GetStave();
  if (!stave) {
    QV_LOG_INFO("cannot save guitar tab with no stave");
    return;
  }
  if (!SelectionAdmits(context, tab)) {
    return;
  }
  const std::string name = tab->GetTabName();
  // Stays empty both without a context and when no definition has the name; either way the
  // name-only blob is written below.
  std::shared_ptr<GuitarTabDefinition> definition;
  if (context.context != nullptr) {
    definition = FindGuitarTabDefinition(context.context->GetGuitarTabs(), name);
  }
  std::vector<std::uint8_t> blob;
  if (definition) {
    blob = definition->Serialize();
  } else {
    QV_LOG_DEBUG("no guitar tab definition named \"{}\"; saving the name alone", name);
    blob = NameOnlyTabDefinition(name).Serialize();
  }

  // A blob is at most 1,038 bytes (three one-byte counts), so the size
  // always fits the length word.
  const std::size_t size = (blob.size() + kGuitarTabFixedPart + 1) & ~static_cast<std::size_t>(1);
  const std::uint64_t id = tab->GetId();
  RecordBuilder record(size);
  record.PutU16(0, kGuitarTabTypeWord);
  // The length counts what follows the type word, itself included. A blob of 21 bytes makes a
  // record of 21 + 16 + 1 = 38 bytes and stores 36; one of 22 bytes gives 39, rounded down to the
  // same 38.
  record.PutU16(2, static_cast<std::uint16_t>(size - 2));
  record.PutI32(4, context.StoredTick(tab->GetTick()));
  record.PutU16(8, FitU16(tab->GetPitch(), "pitch", id));
  record.PutU16(10, StaveNumberWord(stave, id));
  record.PutU16(12, tab->GetShowName() ? 1 : 0);
  record.PutU16(14, tab->GetShowMatrix() ? 1 : 0);
  for (std::size_t i = 0; i < blob.size(); ++i) {
    record.PutU8(kGuitarTabFixedPart + i, blob[i]);
  }
  record.AppendTo(*context.out);
}

void ProcessEvent(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                  const RecordBody& body) {
  const EventFields fields = ReadEventFields(context, body, in.Revision());
  const EventImpl::Data data = {LowByte(fields.word10), LowByte(fields.word12)};
  // The filter can be asked only after decoding, because the controller number is part of the
  // record.
  if (!ControllerPasses(context.filter, data[0])) {
    return;
  }
  const std::shared_ptr<IStave> stave = RecordStave(context, fields.stave, "control change");
  if (stave) {
    AddEvent<Event>(context, track, stave, fields, Event::kStatus, data, "ControlChange");
  }
}

void ProcessChannelPressure(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                            const RecordBody& body) {
  // Returning before decoding does not disturb the next record, since the body has already left
  // the stream.
  if (!KindPasses(context, kFilterChannelPressure)) {
    return;
  }
  const EventFields fields = ReadEventFields(context, body, in.Revision());
  const std::shared_ptr<IStave> stave = RecordStave(context, fields.stave, "channel pressure");
  if (stave) {
    AddEvent<ChannelPressure>(context, track, stave, fields, ChannelPressure::kStatus, {LowByte(fields.word10)},
                              "ChannelPressure");
  }
}

void ProcessPitchWheel(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                       const RecordBody& body) {
  if (!KindPasses(context, kFilterPitchBend)) {
    return;
  }
  const EventFields fields = ReadEventFields(context, body, in.Revision());
  const std::shared_ptr<IStave> stave = RecordStave(context, fields.stave, "pitch wheel");
  if (stave) {
    AddEvent<PitchWheel>(context, track, stave, fields, PitchWheel::kStatus,
                         {LowByte(fields.word10), LowByte(fields.word12)}, "PitchWheel");
  }
}

void ProcessSysEx(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                  const RecordBody& body) {
  const EventFields fields = ReadEventFields(context, body, in.Revision());
  // The data bytes are read even when the record is dropped: the next
  // record starts after them.
  RecordBody data;
  // A length of 0 skips the read and leaves `data` empty, so the code below makes a message
  // without bytes.
  if (fields.word10 > 0 && !in.ReadBody(fields.word10, data)) {
    return;
  }
  if (!context.FilterAllows(kFilterSystemExclusive)) {
    return;
  }
  if (fields.word10 == 0) {
    QV_LOG_ERROR("found zero length sysex while reading file");
  }
  const std::shared_ptr<IStave> stave = RecordStave(context, fields.stave, "sysex");
  if (stave) {
    const std::span<const std::uint8_t> bytes = data.Bytes();
    AddEvent<SysEx>(context, track, stave, fields, SysEx::kStatus, EventImpl::Data(bytes.begin(), bytes.end()),
                    "SysExe");
  }
}

void ProcessGuitarTab(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                      const RecordBody& body) {
  if (context.filter != nullptr && !context.FilterHas(kFilterSymbols)) {
    return;
  }
  const std::int32_t revision = in.Revision();
  Tick tick = 0;
  // This body starts after the type and length words. A four-byte tick leaves `at` at 4, so the
  // pitch is at record offset 8.
  const std::size_t at = context.ReadTick(body, 0, revision, tick);
  NotePitch pitch = body.U16(at);
  const std::uint16_t staveNumber = body.U16(at + 2);
  // Records too old to hold the two show words display both the name and the matrix.
  bool showName = true;
  bool showMatrix = true;
  std::size_t blobAt = at + 4;
  // With a four-byte tick the blob starts at body offset 12 (record offset 16) here, and at 8
  // (record offset 12) in older revisions.
  if (revision >= 64) {
    showName = body.U16(at + 4) != 0;
    showMatrix = body.U16(at + 6) != 0;
    blobAt = at + 8;
  }

  const std::shared_ptr<Stave> stave = RecordStave(context, staveNumber, "guitar tab");
  if (!stave) {
    return;
  }
  // The blob's own counts are trusted only as far as the record reaches.
  const std::span<const std::uint8_t> bytes(body.Bytes());
  // A span must not be cut beyond its end. If the body has 8 bytes and the blob should start at
  // 12, the start becomes 8 and the parser gets an empty span.
  const Expected<GuitarTabDefinition> definition =
      GuitarTabDefinition::FromBlob(bytes.subspan(std::min(blobAt, bytes.size())));
  if (!definition) {
    QV_LOG_ERROR("guitar tab record dropped: its definition does not fit the record ({})",
                 definition.error().Message());
    return;
  }
  // The correction needs the stave and the tick, and it waits for the definition test so that a
  // dropped record causes no clef lookup.
  pitch = CurrentPitchOfStored(context, revision, *stave, tick, pitch);

  // SaveGuitarTab writes a placeholder when it finds no definition. Adding that to the context's
  // list would turn a missing definition into one without rows under the same name.
  if (!IsNameOnly(definition.value())) {
    AddGuitarTabDefinition(context.newGuitarTabs, definition.value());
  }
  // The tab receives only the title, not the definition; SaveGuitarTab looks the definition up
  // again by that name.
  const auto tab = std::make_shared<GuitarTab>(context.context, context.song, context.notifier, context.undoManager,
                                               track, stave, tick, pitch, definition->GetListingTitle(), showName,
                                               showMatrix, ObjectType::GuitarTab);
  context.AddToSong(tab);
}

}  // namespace qv::native
