// The note's part in selecting and removing: what is joined to a note by
// ties and beams, the select-by-criteria test, the values the edit-selected
// dialog shows, telling the connectors of a change, and the detaching of the
// connectors when the note leaves the song.

#include <fmt/format.h>

#include <cmath>
#include <cstddef>

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/dialogdata/edit_selected_args.h"
#include "qvcleancore/notes/note_edit_values.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/edit_values.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/istave.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/select_criteria.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/values/bar_beat_tick.h"

namespace qv {
namespace {

// Follows a note's links to the objects joined to it, to select them, tell them of a change or
// detach them. The left tie's start is the previous note of a chain and the right tie's end the
// next, so selecting walks back to the first note and then forward over the chain. Detaching
// clears the far note's link before the connector's ends, and leaves the beam last. Gathering
// values and testing criteria read the note and change only the sets or the selection passed
// through. Methods that fetch the song themselves log and return when it has gone.
std::shared_ptr<ITieable> StartOf(const MusicObjectBase::Link& connector) {
  const auto tie = std::dynamic_pointer_cast<TieImpl>(connector);
  return tie ? tie->GetTieFrom() : nullptr;
}

// An empty link, or a connector that is no TieImpl, gives null, and that is what ends the forward
// walk.
std::shared_ptr<ITieable> EndOf(const MusicObjectBase::Link& connector) {
  const auto tie = std::dynamic_pointer_cast<TieImpl>(connector);
  return tie ? tie->GetTieTo() : nullptr;
}

// A linked object as a selection entry (null for none).
ISelectList::Entry AsEntry(const std::shared_ptr<ITieable>& object) {
  return std::dynamic_pointer_cast<const ISelectable>(object);
}

}  // namespace

void Note::SelectAttachedNotes() { SelectAttached(true); }

void Note::DeSelectAttachedNotes() { SelectAttached(false); }

// One body serves both directions, so deselecting follows the same route as selecting.
void Note::SelectAttached(bool select) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr) {
    return;
  }
  const auto apply = [select, selection](const ISelectList::Entry& entry) {
    if (!entry) {
      return;
    }
    if (select) {
      selection->AddObject(entry);
    } else {
      selection->RemoveObject(entry);
    }
  };
  // Only the right tie is taken, because a left tie is the right tie of the note before it in the
  // chain and is handled there.
  const auto selectOne = [&](const std::shared_ptr<ITieable>& note) {
    apply(AsEntry(note));
    if (const Link tie = note->GetTieRight()) {
      apply(tie);
    }
    // The beam's other notes come in through the beam's own call, not through the tie walk.
    if (const auto beam = std::dynamic_pointer_cast<Beam>(note->GetBeam())) {
      apply(beam);
      if (select) {
        beam->SelectAttachedNotes();
      } else {
        beam->DeSelectAttachedNotes();
      }
    }
  };

  // shared_from_this requires that a shared pointer already owns the note, which Create ensures.
  std::shared_ptr<ITieable> current = std::static_pointer_cast<BaseNoteImpl>(shared_from_this());
  // An untied note may share its beam with a tied one. The walk then starts from the note the beam
  // finds, and this note is still reached through that beam.
  if (!GetTieLeft() && !GetTieRight()) {
    if (const auto beam = std::dynamic_pointer_cast<Beam>(GetBeam())) {
      if (std::shared_ptr<ITieable> tied = beam->FindNote()) {
        current = std::move(tied);
      }
    }
  }
  // Ties that run in a circle (a damaged document) would make the walks
  // endless: no chain is longer than the song's note list.
  const std::size_t maxSteps = song->GetNoteList().size() + 1;
  // The bound holds for each walk separately: a song of 3 notes allows at most 4 steps back and 4
  // forward.
  std::size_t steps = 0;
  for (std::shared_ptr<ITieable> start = StartOf(current->GetTieLeft()); start && steps < maxSteps;
       start = StartOf(current->GetTieLeft()), ++steps) {
    current = std::move(start);
  }
  // The loop below hands over only the far ends of right ties, so the first note is handled here.
  // Started at B of A-B-C, the walk back reaches A and the selection then takes A, B and C.
  selectOne(current);
  steps = 0;
  for (std::shared_ptr<ITieable> next = EndOf(current->GetTieRight()); next && steps < maxSteps;
       next = EndOf(current->GetTieRight()), ++steps) {
    current = std::move(next);
    selectOne(current);
  }
}

void Note::SelectSpecial(const SelectCriteria& criteria) {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const IQVContext* context = GetContext();
  const bool useMidi = context != nullptr && context->GetControlFlags().useMidiForNoteComparison;
  // The criteria's low and high pitch are compared on whichever scale the flag picks, so they must
  // be given on that same scale.
  const int pitch = useMidi ? GetMidiPitch() : GetPitch();
  const Tick tick = GetTick();
  // A null track or stave, a duration of 0 and kAnyPatch each match any note; pitch and tick
  // limits are inclusive. kAnyPatch is tested before the cast to 16 bits, after which 65535 picks
  // notes that play their track's patch.
  const bool matches = (!criteria.track || criteria.track == GetTrack()) &&
                       (!criteria.stave || criteria.stave == GetStave()) &&
                       (criteria.duration == 0 || criteria.duration == m_duration) && criteria.lowPitch <= pitch &&
                       pitch <= criteria.highPitch && criteria.lowTick <= tick && tick <= criteria.highTick &&
                       (criteria.patch == SelectCriteria::kAnyPatch || static_cast<std::uint16_t>(criteria.patch) == m_patch);
  ISelectList* selection = song->GetSelectList();
  if (matches && selection != nullptr) {
    // Nothing is removed for a note that fails, so successive calls with different criteria add
    // up.
    selection->AddObject(std::static_pointer_cast<BaseNoteImpl>(shared_from_this()));
  }
}

// The note is not one of its own connectors, so passing it leaves none out.
void Note::NotifyLinkedObjects() { NotifyLinkedObjects(this); }

void Note::NotifyLinkedObjects(const IPersistable* leaveOut) {
  INotifier* notifier = GetNotifier();
  if (notifier == nullptr) {
    return;
  }
  // The list holds its own shared pointers, so a receiver that changes the note's links does not
  // disturb the loop.
  for (const Link& link : {GetBeam(), GetTieLeft(), GetTieRight(), GetSlurLeft(), GetSlurRight(), GetTripletLeft(),
                           GetTripletRight()}) {
    // Both sides are compared as the same base type, since a connector's address can differ
    // between its bases. A null leaveOut skips nothing.
    if (link && static_cast<const IPersistable*>(link.get()) != leaveOut) {
      notifier->Notify(ActionType::Change, link.get());
    }
  }
}

void Note::Disconnect() {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  struct Side {
    Link connector;
    bool onLeft;
    void (ITieable::*clearOther)(const Link&);
  };
  // The copies keep the connectors alive while links are cleared. The setter is the opposite
  // side's: when B of A-B is detached, its left tie starts at A, so A's right tie is cleared.
  const Side sides[] = {
      {GetTieLeft(), true, &ITieable::SetTieRight},         {GetTieRight(), false, &ITieable::SetTieLeft},
      {GetSlurLeft(), true, &ITieable::SetSlurRight},       {GetSlurRight(), false, &ITieable::SetSlurLeft},
      {GetTripletLeft(), true, &ITieable::SetTripletRight}, {GetTripletRight(), false, &ITieable::SetTripletLeft},
  };
  for (const Side& side : sides) {
    const auto connector = std::dynamic_pointer_cast<TieImpl>(side.connector);
    if (!connector) {
      continue;
    }
    // Has to come before the ends are reset, because the connector is the way to the far note.
    if (const std::shared_ptr<ITieable> other = side.onLeft ? connector->GetTieFrom() : connector->GetTieTo()) {
      ((*other).*side.clearOther)(nullptr);
    }
    connector->SetTieFrom(nullptr);
    connector->SetTieTo(nullptr);
    song->DetachFromList(connector, ShouldDelete::Delete);
  }
  if (GetBeam()) {
    LeaveBeam(song);
  }
}

void Note::LeaveBeam(const std::shared_ptr<ISong>& song) {
  // This copy keeps the beam alive after the note's own link is cleared.
  const Link link = GetBeam();
  const auto beam = std::dynamic_pointer_cast<Beam>(link);
  if (beam) {
    beam->RemoveNote(std::static_pointer_cast<BaseNoteImpl>(shared_from_this()));
  }
  SetBeam(nullptr);
  // Counted after the removal: a beam of three goes on with two, while a beam of two is left with
  // one and is dissolved.
  if (beam && beam->GetNoteCount() < 2) {
    // The remaining note must lose its link before the beam leaves the song, or it would still
    // point to it. Entries whose note has gone are skipped.
    for (const std::weak_ptr<ITieable>& entry : beam->GetNotes()) {
      if (const std::shared_ptr<ITieable> note = entry.lock()) {
        Beam::RemoveNoteLink(note);
      }
    }
    song->DetachFromList(beam, ShouldDelete::Delete);
  }
}

// Meant to be called with one record for several notes: equal values fall together in a set, so
// more than one entry shows that the notes differ.
void Note::GatherEditValues(EditSelectedValues& values) const {
  const std::shared_ptr<ISong> song = GetSong().lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  const IQVContext* context = GetContext();
  int numerator = 4;
  int denominator = 4;
  if (context != nullptr) {
    numerator = context->GetControlFlags().defaultNumerator;
    denominator = context->GetControlFlags().defaultDenominator;
  }
  values.beats.insert(
      TickToBarPosition(song->GetGlobalsList(), GetTick(), song->GetCrotchetDuration(), numerator, denominator, 1)
          .ToString());
  values.velocities.insert(m_velocity);
  values.durations.insert(m_duration);
  // Tested before the list lookup, since 0xFFFF is a marker and not an index.
  if (m_patch == kTrackPatch) {
    values.patches.insert(std::string(dlg::kUsePatchFromLayer));
  } else {
    const std::vector<std::string> patches = context != nullptr ? context->GetPatchList() : std::vector<std::string>{};
    // A patch beyond the list shows its number rather than reading past it.
    values.patches.insert(m_patch < patches.size() ? patches[m_patch] : std::to_string(m_patch));
  }
  if (const std::shared_ptr<ITrack> track = GetTrack()) {
    values.tracks.insert(track->GetTrackName());
  }
  const std::shared_ptr<IStave> stave = GetStave();
  if (stave) {
    values.staves.insert(stave->GetStaveName());
  }
  values.channels.insert(GetChannel() == kTrackChannel ? std::string(dlg::kUseChannelFromLayer)
                                                       : std::to_string(GetChannel()));
  values.midiPitches.insert(GetMidiPitch());
  // Pitch and accidental go in as a pair, so two notes on the same line with different accidentals
  // stay apart.
  values.spelledPitches.insert({GetPitch() - 7, static_cast<int>(GetAccidental().accidental)});
  values.headFlipped.insert(m_isHeadFlipped ? 1 : 0);
  values.headTypes.insert(static_cast<int>(m_headType));
  // Any flag other than 0 counts as 1, so different non-zero flags do not look like a difference.
  values.triplets.insert(GetTripletFlag() != 0 ? 1 : 0);
  values.graceTypes.insert(GetGraceType());
  values.orientations.insert(static_cast<int>(m_orientation));
  values.accents.insert(static_cast<int>(m_accent));
  double factor = context != nullptr ? context->GetActiveUnitsToQvUnits() : 1.0;
  // A factor of zero or one that is not finite would put "inf" or "nan" into the set.
  if (!std::isfinite(factor) || factor == 0.0) {
    factor = 1.0;
  }
  // Two decimals are kept, so an offset of 30 at a factor of 20 shows as "1.50", and offsets equal
  // to two decimals share an entry.
  values.horizontalOffsets.insert(fmt::format("{:.{}f}", GetXAdjust() / factor, 2));
  values.playStartOffsets.insert(GetPlayTickOffset());
  values.playDurationOffsets.insert(GetPlayDurationTickOffset());
  // The key lookup needs the concrete Stave; with no stave, another implementation or no key
  // found, no key type is added.
  if (const auto* concrete = dynamic_cast<const Stave*>(stave.get())) {
    if (const std::shared_ptr<KeySig> keySig =
            bl::KeySigUtils::KeySigForTick(song->GetKeySigList(), GetTick(), concrete)) {
      values.keySigTypes.insert(static_cast<int>(keySig->GetKeySigDetails().GetType()));
    }
  }
}

Accent Note::AccentFromName(const std::string& name) {
  // Relies on the accents from Invalid to Tenuto having consecutive values; one placed after
  // Tenuto would not be found. The match is exact, including case.
  for (int value = static_cast<int>(Accent::Invalid); value <= static_cast<int>(Accent::Tenuto); ++value) {
    if (AccentName(static_cast<Accent>(value)) == name) {
      return static_cast<Accent>(value);
    }
  }
  return Accent::Invalid;
}

}  // namespace qv
