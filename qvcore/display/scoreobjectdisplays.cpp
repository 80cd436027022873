// The display objects of each kind of score object, by its kind: notes,
// beams and connectors have their own builders; the other kinds' handlers
// are in the files named after them (scoreobjectdisplays.h).

#include "qvcore/display/scoreobjectdisplays.h"

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/object_type.h"
#include "qvcleancore/song/isong.h"
#include "qvcore/display/connectordisplayobjects.h"
#include "qvcore/display/displaybeam.h"
#include "qvcore/display/notedisplayobjects.h"

namespace qv {

using namespace score_displays;

// Only a note has its song checked before CreateDisplayObjects does the work. An object of another
// kind passes straight through, and so does a null one, which the callee turns into an empty list.
std::vector<DisplayablePtr> DisplayObjectFactory::CreateDisplaysFor(IQVCoreContext* context,
                                                                    const std::shared_ptr<IMusicObjectBase>& object,
                                                                    graphics::OutputDeviceType device) {
  // The song is locked just for this test and let go again at once; a note whose song is gone is
  // logged and gets no displays.
  if (object && std::dynamic_pointer_cast<Note>(object) && !object->GetSong().lock()) {
    QV_LOG_ERROR("attempting to lock song");
    return {};
  }
  return CreateDisplayObjects(context, object, device);
}

std::vector<DisplayablePtr> DisplayObjectFactory::CreateDisplayObjects(
    IQVCoreContext* context, const std::shared_ptr<IMusicObjectBase>& object, graphics::OutputDeviceType device) {
  // The helpers in Placing dereference the context, the object and the layout without checking
  // them, so these tests have to stay ahead of every handler call.
  if (context == nullptr || !object || context->GetLayout() == nullptr) return {};
  // Placing refers to the caller's shared pointer instead of owning a copy, so p must not be kept
  // beyond this call.
  const Placing p{context, object, device};
  switch (object->GetObjectType()) {
    case ObjectType::KeySig: return KeySigDisplays(p);
    case ObjectType::TimeSig: return TimeSigDisplays(p);
    case ObjectType::Tempo: return TempoDisplays(p);
    case ObjectType::Event:
    case ObjectType::ChannelPressure:
    case ObjectType::PitchWheel:
    case ObjectType::SysEx: return EventDisplays(p);
    case ObjectType::Text: return TextDisplays(p);
    case ObjectType::Lyric: return LyricDisplays(p);
    case ObjectType::GuitarTab: return GuitarTabDisplays(p);
    case ObjectType::Ornament: return OrnamentDisplays(p);
    case ObjectType::Note: {
      // The kind and the C++ class are tested separately: an object that says it is a note but is
      // not a Note gives an empty list, not a null pointer for the builder. The beam and connector
      // cases below follow the same rule.
      const auto note = std::dynamic_pointer_cast<Note>(object);
      return note ? NoteCreateDisplayObjects(*context, note, device) : Displays{};
    }
    case ObjectType::Beam: {
      const auto beam = std::dynamic_pointer_cast<Beam>(object);
      return beam ? BeamCreateDisplayObjects(*context, beam, device) : Displays{};
    }
    case ObjectType::Tie:
    case ObjectType::Slur:
    case ObjectType::Triplet: {
      // The three connector kinds share one builder, which takes the connector by reference and
      // the shared object beside it.
      const auto* connector = dynamic_cast<const TieImpl*>(object.get());
      return connector ? TieCreateDisplayObjects(*context, *connector, object, device) : Displays{};
    }
    case ObjectType::PlayMarker: return AtBarDisplays(p, DisplayObjectType::PlayMarker);
    case ObjectType::Pad: return PadDisplays(p);
    case ObjectType::CustomSpace:
      // The check for layout marks is made here because AtBarDisplays also serves play markers,
      // which are placed without it.
      return LayoutMarksShown(p) ? AtBarDisplays(p, DisplayObjectType::CustomSpace) : Displays{};
    case ObjectType::Symbol: return SymbolDisplays(p);
    case ObjectType::Clef: return ClefDisplays(p);
    case ObjectType::Jump:
    case ObjectType::RepStart:
    case ObjectType::RepEnd:
    case ObjectType::DoubleLine: return JumpDisplays(p);
    case ObjectType::EndMark: return EndOfSongDisplays(p);
    case ObjectType::PedalRegion:
    case ObjectType::Crescendo:
    case ObjectType::Decrescendo:
    case ObjectType::LowOctave:
    case ObjectType::HighOctave:
    case ObjectType::RepeatRegion:
    case ObjectType::RepeatContinue:
    case ObjectType::PedalUpRegion:
    case ObjectType::MultiBarRestRegion: return RegionDisplays(p);
    // A kind without a case gives an empty list and no log entry, so a new kind needs its own line
    // above.
    default: return {};
  }
}

}  // namespace qv
