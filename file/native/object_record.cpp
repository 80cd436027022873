#include "file/native/object_record.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "common/log.h"
#include "file/native/connector_records.h"
#include "file/native/native_error.h"
#include "file/native/note_records.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/slur.h"
#include "qvcleancore/connectors/tie.h"
#include "qvcleancore/connectors/triplet.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/object_type_names.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"

namespace qv::native {

namespace {

template <typename T>
T FitToRange(std::int64_t value, std::string_view field, std::uint64_t id) {
  const auto low = static_cast<std::int64_t>(std::numeric_limits<T>::min());
  const auto high = static_cast<std::int64_t>(std::numeric_limits<T>::max());
  const std::int64_t stored = std::clamp(value, low, high);
  if (stored != value) {
    QV_LOG_WARN("cannot store {} {} of object id {} in 16 bits; stored as {}", field, value, id, stored);
  }
  return static_cast<T>(stored);
}

// Puts the input into its failed state: a record whose length word cannot
// be right leaves no way to find the next record.
void FailInput(NativeInput& in) {
  RecordBody ignored;
  in.ReadBody(in.Remaining() + 1, ignored);
}

Tick AddTickOffset(Tick tick, Tick offset) {
  const std::int64_t sum = static_cast<std::int64_t>(tick) + offset;
  return static_cast<Tick>(std::clamp<std::int64_t>(sum, std::numeric_limits<Tick>::min(),
                                                    std::numeric_limits<Tick>::max()));
}

}  // namespace

namespace {

template <typename Context>
bool NotesPassFilter(const Context& context) {
  return context.filter == nullptr ||
         ((context.FilterHas(2) || context.FilterHas(0)) && (context.FilterHas(3) || context.FilterHas(1)) &&
          context.FilterHas(25));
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

std::size_t FixedBodySize(std::int32_t revision) {
  struct Step {
    std::int32_t fromRevision;
    std::size_t size;
  };
  static constexpr Step kSteps[] = {{72, 58}, {69, 56}, {56, 54}, {55, 46}, {54, 42}, {49, 40}, {45, 38},
                                    {39, 30}, {34, 28}, {30, 24}, {28, 22}, {25, 14}, {24, 13}};
  for (const Step& step : kSteps) {
    if (revision >= step.fromRevision) {
      return step.size;
    }
  }
  return 0;
}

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

std::uint16_t FitU16(std::int64_t value, std::string_view field, std::uint64_t id) {
  return FitToRange<std::uint16_t>(value, field, id);
}

std::int16_t FitI16(std::int64_t value, std::string_view field, std::uint64_t id) {
  return FitToRange<std::int16_t>(value, field, id);
}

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
    default:
      break;
  }
}

void ProcessMusicObject(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                        const std::shared_ptr<IStave>& currentStave, std::uint16_t typeWord) {
  const std::int32_t revision = in.Revision();
  RecordBody body;
  if (revision >= 29 && IsVariableLengthType(typeWord)) {
    std::uint16_t length = 0;
    if (!in.ReadU16(length)) {
      return;
    }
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
    const Tick tick = AddTickOffset(context.ScaleTick(static_cast<double>(typeWord)), context.tickOffset);
    ProcessNote(in, context, tick, track, currentStave, body);
    return;
  }

  ObjectType type = ObjectTypeFromShort(typeWord);
  if (revision <= 32 && type == ObjectType::Ornament) {
    type = ObjectType::Note;
  }
  switch (type) {
    case ObjectType::Note:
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
      QV_LOG_ERROR("unexpected object type Jump found while loading file");
      break;
    default:
      // Read and dropped: its body has been consumed, so the next record
      // starts where it should.
      break;
  }
}

}  // namespace qv::native
