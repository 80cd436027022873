/*
 * Gives note-like score objects their shared behaviour: the status and channel bytes, the edits
 * from the dialogs, moves in time and pitch, and the test whether a connected group is wholly
 * selected. An edit applies the shared fields first and then calls a hook, empty here, for what a
 * more specific class adds. The status and channel setters take an undo copy, store and then
 * publish, in that order. The song is held weakly, so a method that needs it locks it first and
 * gives up without a change when it is gone.
 */
#include "qvcleancore/notes/basenoteimpl.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <typeinfo>

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/note_edit_values.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/objects/scoreobjectframe.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/values/bar_beat_tick.h"
#include "qvcleancore/values/note_names.h"
#include "qvcleancore/values/text_parsing.h"

namespace qv {
namespace {

// A leading sign makes a channel or pitch text a change relative to the present value. An empty
// text counts as unsigned.
bool StartsWithSign(const std::string& text) { return !text.empty() && (text[0] == '+' || text[0] == '-'); }

}  // namespace

BaseNoteImpl::BaseNoteImpl(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                           IUndoManager* undoManager, std::weak_ptr<ITrack> track, std::weak_ptr<IStave> stave,
                           Tick tick, NotePitch pitch, std::uint8_t channel, ObjectType objectType,
                           std::uint8_t status, ObjectAttributes attributes, int tripletFlag, int graceType,
                           int playTickOffset, int playDurationTickOffset, int xAdjust, const Links& links,
                           bool isTailHidden)
    : MusicObjectBase(context, std::move(song), notifier, undoManager, std::move(track), std::move(stave), tick,
                      pitch, objectType, attributes, tripletFlag, graceType, playTickOffset, playDurationTickOffset,
                      xAdjust, isTailHidden),
      m_status(status),
      m_channel(channel) {
  SetId(0);
  SetLastOpCount(-1);
  // Stored directly: the guarded link setters would take undo copies and
  // publish changes, which no constructor does.
  SetLinksField(links);
}

// The shared-ownership base starts fresh, so the copy is not tied to the source's owner.
// GetSharedThis works on the copy only once a shared_ptr holds it.
BaseNoteImpl::BaseNoteImpl(const BaseNoteImpl& other)
    : std::enable_shared_from_this<BaseNoteImpl>(),
      MusicObjectBase(other),
      ITieable(other),
      m_status(other.m_status),
      m_channel(other.m_channel) {}

// Takes the object out of the selection, which would otherwise keep pointing at a destroyed
// object. Nothing may leave the try block, since an exception escaping a destructor ends the
// program.
BaseNoteImpl::~BaseNoteImpl() {
  try {
    const std::shared_ptr<ISong> song = GetSong().lock();
    if (!song) {
      QV_LOG_DEBUG("attempting to lock song");
      return;
    }
    ISelectList* selection = song->GetSelectList();
    const ISelectable* self = static_cast<const IMusicObjectBase*>(this);
    if (selection != nullptr && selection->Contains(self)) {
      selection->RemoveObject(self);
    }
  } catch (const std::exception& e) {
    QV_LOG_ERROR("could not take object {} out of the selection: {}", GetId(), e.what());
  }
}

// The key is made from tick and pitch, not from the id. Two objects at one tick and pitch
// therefore share a key, and a move can change it, so it must not serve as a lasting identity.
std::uint64_t BaseNoteImpl::hashValue() const { return ScoreObjectKey(GetTick(), GetPitch()); }

void BaseNoteImpl::NotifyRemoved() const {
  if (GetNotifier() != nullptr) {
    GetNotifier()->Notify(ActionType::Remove, this);
  }
}

PropertyMap BaseNoteImpl::GetProperties() const { return GetBaseProperties(); }

IPersistable& BaseNoteImpl::CopyFrom(const IPersistable& other) {
  // The class is checked before anything changes.
  const auto& source = dynamic_cast<const BaseNoteImpl&>(other);
  // Copying an object onto itself skips the stores but still publishes a change. A source of
  // another class has already thrown std::bad_cast at the reference cast, with this object
  // untouched.
  if (&source != this) {
    MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
    m_status = source.m_status;
    m_channel = source.m_channel;
  }
  NotifyChanged();
  return *this;
}

void BaseNoteImpl::RestoreUndoData(const std::shared_ptr<const IUndoable>& /*copy*/) {
  QV_LOG_WARN("warning: Undefined RestoreUndoData called for object type m_objectType.");
}

int BaseNoteImpl::GetCategory() const { return 0; }

std::vector<int> BaseNoteImpl::GetEditFields() const { return SharedEditFields(); }

geom::Rect<int> BaseNoteImpl::GetExtents() const {
  const int gap = FrameLineGap(GetContext());
  return {-gap, -gap, gap, gap};
}

DisplayObjectType BaseNoteImpl::GetDisplayObjectType() const { return DisplayObjectType::Stave; }

Tick BaseNoteImpl::GetDuration() const { return 0; }

int BaseNoteImpl::GetStemOrientation() const { return 1; }

bool BaseNoteImpl::IsHeadFlipped() const { return false; }

int BaseNoteImpl::GetTailCount() const { return 0; }

// A play duration offset takes precedence over the triplet flag; the two are not combined. With a
// duration of 480, an offset of -30 gives 450 even in a triplet, while a triplet without an offset
// gives 2 * 480 / 3 = 320.
Tick BaseNoteImpl::GetPlayDuration() const {
  // Widened to 64 bits so that adding the offset or doubling the duration cannot overflow.
  const std::int64_t duration = GetDuration();
  if (GetPlayDurationTickOffset() != 0) {
    return HoldToTick(duration + GetPlayDurationTickOffset());
  }
  if (GetTripletFlag() != 0) {
    // 2 * d is exact in a double for every 32-bit d, so the rounding step
    // of the original calculation changes nothing.
    return HoldToTick(2 * duration / 3);
  }
  return static_cast<Tick>(duration);
}

int BaseNoteImpl::GetOrientation() const { return 0; }

void BaseNoteImpl::NotifyChanged() const { MusicObjectBase::NotifyChanged(); }

void BaseNoteImpl::SetPitchAndAccidental(NotePitch pitch, Accidental accidental) {
  MusicObjectBase::SetPitchAndAccidental(pitch, accidental);
}

void BaseNoteImpl::LinksChanged() { NotifyLinkedObjects(); }

// The object must already be owned by a shared_ptr, otherwise shared_from_this throws
// std::bad_weak_ptr. That rules out a call from a constructor.
std::shared_ptr<MusicObjectBase> BaseNoteImpl::GetSharedThis() { return shared_from_this(); }

void BaseNoteImpl::Shift(int bars, int beats, Tick ticks) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // Unlike the base, the note goes through SetBeatAndFixTiesAndBeams (which
  // repairs ties and beams) before a negative result is pulled back to 0.
  SetBeatAndFixTiesAndBeams(HoldToTick(ShiftedTick(*song, GetContext(), GetTick(), bars, beats, ticks)));
  // The tick may be negative for a moment: a result of -380 is passed on as it is and only then
  // set to 0. An override of SetBeatAndFixTiesAndBeams must cope with such a tick.
  if (GetTick() < 0) {
    SetTick(0);
  }
}

void BaseNoteImpl::EditNote(const NoteEditValues& values, int allowDoubleDots) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // Asked for before the first setter, so that the undo copy holds the note as it was before the
  // whole edit.
  BuildUndoObject();
  try {
    // A signed position moves the note from where it is, as Edit Selected
    // does; a move to before the song's start leaves it at the start.
    const std::int64_t tick = PositionTick(*song, GetContext(), GetTick(), BarBeatTick::Parse(values.beat));
    SetTick(HoldToTick(std::max<std::int64_t>(tick, 0)));
  } catch (const std::exception& e) {
    // The dialog validates the text; a text that still cannot be read keeps
    // the note where it is rather than abandoning the rest of the edit.
    QV_LOG_ERROR("unable to read position {}: {}", values.beat, e.what());
  }
  SetPlayTickOffset(values.playStartOffset);
  SetPlayDurationTickOffset(values.durationOffset);
  // The dialog's horizontal offset is in the user's active units and is scaled to the program's
  // own. Without a context it is taken unscaled.
  const double factor = GetContext() != nullptr ? GetContext()->GetActiveUnitsToQvUnits() : 1.0;
  SetXAdjust(values.horizontalOffset * factor);
  // The layer choice stores the marker kTrackChannel in place of a number of the note's own.
  const int channel = values.channel == dlg::kUseChannelFromLayer ? kTrackChannel : ParseSignedInt(values.channel);
  SetChannel(static_cast<std::uint8_t>(channel));
  SetTrackFromName(values.track);
  SetStaveFromName(values.stave);
  // Runs last, so an override finds the new position, track, stave and channel already set.
  EditNote_(values, allowDoubleDots);
}

void BaseNoteImpl::EditSelected(const dlg::EditSelectedValues& values, int allowDoubleDots) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // Objects the base leaves alone take no channel either.
  const ObjectType type = GetObjectType();
  if (type == ObjectType::Invalid || type == ObjectType::Track) {
    return;
  }
  MusicObjectBase::EditSelected(values, allowDoubleDots);
  BuildUndoObject();
  // kMultiple leaves each object the channel it has, so that a selection with mixed channels is
  // not made uniform by an edit of something else.
  if (values.channel != dlg::kMultiple) {
    if (values.channel == dlg::kUseChannelFromLayer) {
      SetChannel(kTrackChannel);
    } else {
      SetChannelFromText(values.channel);
    }
  }
  EditSelected_(values, allowDoubleDots);
}

Tick BaseNoteImpl::GetTickForBeat(Tick /*beat*/) const { return -1; }

// Finds the left end of the group this note belongs to, by ties, then slurs, then triplets, and
// checks from there to the right along the ties. For A tied to B tied to C, a call on C walks back
// to A, checks A and its tie, then B and its tie, then C, and stops because C has no tie to the
// right. With withConnectors false the connectors themselves need not be selected, only the notes.
bool BaseNoteImpl::CheckIfAllNotesSelected(bool withConnectors) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return false;
  }
  const ISelectList* selection = song->GetSelectList();
  // A missing selection or a null object counts as not selected. The cast is needed because the
  // selection is asked by the object's ISelectable part, whatever pointer type the caller holds.
  const auto selected = [selection](const auto& object) {
    return selection != nullptr && object != nullptr &&
           selection->Contains(dynamic_cast<const ISelectable*>(object.get()));
  };
  const auto connectorOk = [&](const Link& connector) { return !withConnectors || !connector || selected(connector); };
  // No beam passes. Otherwise the beam's own notes are checked whatever withConnectors says; the
  // flag only decides whether the beam itself must be selected too. A link that is not a Beam
  // fails.
  const auto beamOk = [&](const Link& beamLink) {
    if (!beamLink) {
      return true;
    }
    const auto beam = std::dynamic_pointer_cast<Beam>(beamLink);
    return (!withConnectors || selected(beamLink)) && beam != nullptr && beam->CheckIfAllNotesSelected();
  };
  // Gives null for a missing connector and for one that is not a TieImpl, and either ends the
  // walk.
  const auto startOf = [](const Link& connector) -> std::shared_ptr<ITieable> {
    const auto tie = std::dynamic_pointer_cast<TieImpl>(connector);
    return tie ? tie->GetTieFrom() : nullptr;
  };
  const auto endOf = [](const Link& connector) -> std::shared_ptr<ITieable> {
    const auto tie = std::dynamic_pointer_cast<TieImpl>(connector);
    return tie ? tie->GetTieTo() : nullptr;
  };

  std::shared_ptr<ITieable> current = std::shared_ptr<BaseNoteImpl>(shared_from_this());
  if (!GetTieLeft() && !GetTieRight() && !GetBeam() && !GetSlurLeft() && !GetSlurRight() && !GetTripletLeft() &&
      !GetTripletRight()) {
    // An object without connectors passes here without the selection being asked, so a caller that
    // needs to know whether the object itself is selected must test that separately.
    return true;
  }
  // Only a note without ties starts from the beam's note instead of itself; a tied one is left to
  // the tie walk. If the beam yields no note, the start stays here.
  if (!GetTieLeft() && !GetTieRight() && GetBeam()) {
    if (const auto beam = std::dynamic_pointer_cast<Beam>(GetBeam())) {
      if (std::shared_ptr<ITieable> first = beam->FindNote()) {
        current = std::move(first);
      }
    }
  }
  // Walks left along one kind of connector from the current note.
  // Connectors that run in a circle (a damaged document) would make the
  // walks endless: no chain is longer than the song's note list.
  const std::size_t maxSteps = song->GetNoteList().size() + 1;
  // Moves the shared `current`, so each walk goes on from where the one before stopped, and the
  // order of the three calls matters. With no connector of the kind, `current` stays put.
  const auto walkLeft = [&](Link (ITieable::*left)() const) {
    std::size_t steps = 0;
    for (std::shared_ptr<ITieable> start = startOf(((*current).*left)()); start && steps < maxSteps;
         start = startOf(((*current).*left)()), ++steps) {
      current = std::move(start);
    }
  };
  walkLeft(&ITieable::GetTieLeft);
  // The selection is tested again after each walk because `current` may be another note by then.
  // The connector tested is the one that leads right from it, of the kind just walked.
  bool ok = selected(current) && connectorOk(current->GetTieRight());
  walkLeft(&ITieable::GetSlurLeft);
  ok = ok && selected(current) && connectorOk(current->GetSlurRight());
  walkLeft(&ITieable::GetTripletLeft);
  ok = ok && selected(current) && connectorOk(current->GetTripletRight());
  // The starting note's beam is checked here, since the loop below checks beams only for the notes
  // it steps on to.
  if (ok && current->GetBeam()) {
    ok = beamOk(current->GetBeam());
  }
  // Stops at the first failure, at the end of the ties, or when the steps run out; in the last
  // case the result so far stands.
  for (std::size_t steps = 0; ok && steps < maxSteps; ++steps) {
    std::shared_ptr<ITieable> next = endOf(current->GetTieRight());
    if (!next) {
      break;
    }
    current = std::move(next);
    ok = selected(current) && connectorOk(current->GetTieRight()) && beamOk(current->GetBeam());
  }
  return ok;
}

// Plain objects have nothing to repair. Shift moves through this method so that a class with ties
// and beams can put its repair here.
void BaseNoteImpl::SetBeatAndFixTiesAndBeams(Tick tick) { SetTick(tick); }

void BaseNoteImpl::EditSelected_(const dlg::EditSelectedValues& /*values*/, int /*allowDoubleDots*/) {}

void BaseNoteImpl::EditNote_(const NoteEditValues& /*values*/, int /*allowDoubleDots*/) {}

// An unchanged value returns early, so it costs no undo copy and publishes nothing. The copy must
// come before the store, or it would hold the new status.
void BaseNoteImpl::SetStatus(std::uint8_t status) {
  if (!IsTrackEditable() || status == m_status) {
    return;
  }
  BuildUndoObject();
  m_status = status;
  NotifyChanged();
}

void BaseNoteImpl::SetChannel(std::uint8_t channel) {
  if (!IsTrackEditable() || channel == m_channel) {
    return;
  }
  BuildUndoObject();
  m_channel = channel;
  NotifyChanged();
}

void BaseNoteImpl::SetChannelFromText(const std::string& text) {
  // Kept in 64 bits so that the steps below cannot overflow before the result is cut to a byte.
  std::int64_t channel = ParseSignedInt(text);
  const IQVContext* context = GetContext();
  // Users may count channels from 1 while the stored value counts from 0: an entered "10" is
  // stored as 9. Without a context the text is taken as counted from 1.
  if (context == nullptr || context->GetControlFlags().oneBasedChannels) {
    channel -= 1;
  }
  if (StartsWithSign(text)) {
    channel += m_channel;
  }
  // Truncated to the low byte, as a byte store does.
  SetChannel(static_cast<std::uint8_t>(static_cast<std::uint64_t>(channel) & 0xFFu));
}

// Reads the texts in one of two ways. With no sign in either, they are an octave number and a note
// letter and give the pitch outright. With a sign in at least one, both are numbers, octaves and
// semitones, by which the present pitch is moved.
void BaseNoteImpl::SetPitch(const std::string& octaveText, const std::string& stepText, Accidental accidental) {
  if (!IsTrackEditable()) {
    return;
  }
  if (!StartsWithSign(octaveText) && !StartsWithSign(stepText)) {
    const int octave = ParseIntOrMinusOne(octaveText);
    // Without a letter there is no pitch to set, so the note keeps its own.
    if (stepText.empty()) {
      return;
    }
    // Pitches count staff steps, seven to the octave, and the added 7 puts the start of octave -1
    // at step 0. Octave 4 with letter index 2 gives 28 + 2 + 7 = 37.
    const std::int64_t pitch = static_cast<std::int64_t>(octave) * 7 + NoteLetterToIndex(stepText[0]) + 7;
    // Wraps like the 32-bit arithmetic it stands for.
    SetPitchAndAccidental(static_cast<NotePitch>(static_cast<std::uint32_t>(pitch)), accidental);
    return;
  }
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  // The stave is needed for the relative form only, because the key in force there decides how the
  // moved note is spelled.
  const std::shared_ptr<IStave> stave = GetStave();
  if (!stave) {
    QV_LOG_ERROR("object {} has no stave: pitch not changed", GetId());
    return;
  }
  // Octave "+1" with step "+2" makes 12 + 2 = 14 semitones.
  const std::int64_t semitones =
      static_cast<std::int64_t>(ParseSignedInt(stepText)) + 12 * static_cast<std::int64_t>(ParseSignedInt(octaveText));
  // Held to half the int range, which leaves the transposition room to add to it.
  const int held = static_cast<int>(
      std::clamp<std::int64_t>(semitones, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
  const KeySigDetails key(KeyInForce(*song, GetTick(), *stave), KeySigMode::Major);
  const SpelledPitch moved = key.TransposeNotePitch(SpelledPitch{GetPitch(), Accidental::None}, held);
  // The accidental comes from the transposition; the caller's argument serves the absolute form
  // only.
  SetPitchAndAccidental(moved.step, moved.accidental);
}

// The number is cast as it stands, so the caller must pass one that is a value of Accidental.
void BaseNoteImpl::SetAccidentalValue(int accidental) { SetAccidentalField(static_cast<Accidental>(accidental)); }

}  // namespace qv
