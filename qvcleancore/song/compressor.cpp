/*
 * Scales the start ticks, lengths and pitches of the selected notes, and the start ticks of the
 * selected ornaments, by percentages about a reference point. Execute turns the arguments into
 * factors and flags, then hands each selected object, in selection order, to CompressNote or
 * CompressOrnament. One CompressPass goes through all these calls and carries the reference tick
 * and pitch from the object that sets them to the later ones. The order of the selection therefore
 * decides which object stays in place and which ones move towards or away from it.
 */
#include "qvcleancore/song/compressor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "common/log.h"
#include "qvcleancore/connectors/beam.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/object_timing.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/isong.h"

namespace qv {

namespace {

// A scaled value rounded half away from zero and held at [low, high]; the
// percentages are ints, so the value is always finite.
int RoundHeld(double value, int low, int high) {
  // The limits are compared as doubles, before the cast, because converting a double outside the
  // int range is undefined.
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(low)) {
    return low;
  }
  if (rounded >= static_cast<double>(high)) {
    return high;
  }
  return static_cast<int>(rounded);
}

// Scales the distance from the reference, not the tick itself: with reference 480 and factor 0.5,
// tick 960 becomes 720. An object before the reference can land below zero and is held at 0:
// reference 960, tick 0 and factor 2 give -960.
Tick ScaledTick(Tick reference, Tick tick, double factor) {
  const double scaled =
      static_cast<double>(reference) + (static_cast<double>(tick) - static_cast<double>(reference)) * factor;
  return RoundHeld(scaled, 0, std::numeric_limits<Tick>::max());
}

// The key in force at the note's tick on its stave; C major for a note
// without a stave, as for a stave without a key signature.
KeySigDetails KeyOf(const ISong& song, const Note& note) {
  const std::shared_ptr<IStave> stave = note.GetStave();
  const KeySigType type = stave ? KeyInForce(song, note.GetTick(), *stave) : KeySigType::CMajor;
  return KeySigDetails(type, KeySigMode::Major);
}

SpelledPitch WrittenPitch(const Note& note) { return SpelledPitch{note.GetPitch(), note.GetAccidental().accidental}; }

// One run of Execute: what it scales, and the reference tick and pitch that
// the first note or ornament sets.
struct CompressPass {
  double beatFactor;
  double pitchFactor;
  // The three flags already include the test that their factor differs from 1, so the functions
  // below need not look at it again.
  bool scaleStart;
  bool scaleLength;
  bool scalePitch;
  INotifier* notifier;
  int allowDoubleDots;
  std::optional<Tick> referenceTick;
  // Set by a note only, so after a leading ornament it is still empty although the tick is known.
  std::optional<int> referencePitch;

  void Notify(const IPersistable* object) const {
    if (notifier != nullptr) {
      notifier->Notify(ActionType::Change, object);
    }
  }
};

void CompressNote(const ISong& song, Note& note, CompressPass& pass) {
  // Must come before the branch below, which reads the reference pitch even when an ornament has
  // set the tick; that first note then gets a shift of 0.
  if (!pass.referencePitch) {
    pass.referencePitch = KeyOf(song, note).GetMidiPitch(WrittenPitch(note));
  }
  if (!pass.referenceTick) {
    pass.referenceTick = note.GetTick();
  } else {
    // Pitch goes before the start tick, since KeyOf looks up the key at the note's present tick
    // and a moved note could fall under another key signature. With reference 60, a note at 67 and
    // factor 0.5, the target is 63.5, rounded to 64, a shift of -3.
    if (pass.scalePitch) {
      const KeySigDetails key = KeyOf(song, note);
      const SpelledPitch written = WrittenPitch(note);
      const int midi = key.GetMidiPitch(written);
      // Held to the MIDI range: a large percentage must not carry the
      // written step beyond what a pitch can hold.
      const int target = RoundHeld(*pass.referencePitch + (midi - *pass.referencePitch) * pass.pitchFactor, 0, 127);
      const SpelledPitch moved = key.TransposeNotePitch(written, target - midi);
      note.SetPitchAndAccidental(moved.step, moved.accidental);
    }
    if (pass.scaleStart) {
      note.SetTick(ScaledTick(*pass.referenceTick, note.GetTick(), pass.beatFactor));
    }
  }
  // Outside the branch above, so the note that sets the reference has its length scaled too.
  if (pass.scaleLength) {
    // A note keeps at least one tick, whatever the percentage.
    const double length = std::abs(static_cast<double>(note.GetDuration())) * pass.beatFactor;
    note.SetDuration(RoundHeld(length, 1, std::numeric_limits<Tick>::max()), pass.allowDoubleDots);
  }
  // Runs for each selected note, so a beam holding several of them is rebuilt after each one.
  // BuildUndoObject stands before AutoBeam, ahead of the change to the beam.
  if (const auto beam = std::dynamic_pointer_cast<Beam>(note.GetBeam())) {
    beam->BuildUndoObject();
    beam->AutoBeam();
    pass.Notify(beam.get());
  }
  pass.Notify(&note);
}

// An ornament that sets the reference is neither moved nor notified.
void CompressOrnament(MusicObjectBase& ornament, CompressPass& pass) {
  if (!pass.referenceTick) {
    pass.referenceTick = ornament.GetTick();
  } else if (pass.scaleStart) {
    ornament.SetTick(ScaledTick(*pass.referenceTick, ornament.GetTick(), pass.beatFactor));
    pass.Notify(&ornament);
  }
}

}  // namespace

std::shared_ptr<ICompressor> Compressor::Create(const std::shared_ptr<ISong>& song, IQVContext* context,
                                                INotifier* notifier, IUndoManager* undoManager,
                                                const data::CompressArgs& args, int allowDoubleDots) {
  return std::make_shared<Compressor>(CreateKey{}, song, context, notifier, undoManager, args, allowDoubleDots);
}

Compressor::Compressor(CreateKey, const std::shared_ptr<ISong>& song, IQVContext* context, INotifier* notifier,
                       IUndoManager* undoManager, const data::CompressArgs& args, int allowDoubleDots)
    : m_song(song),
      m_context(context),
      m_notifier(notifier),
      m_undoManager(undoManager),
      m_args(args),
      m_allowDoubleDots(allowDoubleDots) {}

bool Compressor::Execute() {
  // The local pointer keeps the song alive until the pass is over.
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return false;
  }
  ISelectList* selection = song->GetSelectList();
  if (selection == nullptr) {
    return false;
  }
  const double beatFactor = m_args.beatPercent / 100.0;
  const double pitchFactor = m_args.pitchPercent / 100.0;
  // Exact comparison works here because 100 / 100.0 is exactly 1.0.
  if ((beatFactor == 1.0 && pitchFactor == 1.0) ||
      (!m_args.adjustStartBeat && !m_args.adjustNoteLength && !m_args.adjustPitch)) {
    return true;
  }
  CompressPass pass{beatFactor,
                    pitchFactor,
                    beatFactor != 1.0 && m_args.adjustStartBeat,
                    beatFactor != 1.0 && m_args.adjustNoteLength,
                    pitchFactor != 1.0 && m_args.adjustPitch,
                    m_notifier,
                    m_allowDoubleDots,
                    std::nullopt,
                    std::nullopt};

  const ISelectList::Entries objects = selection->GetObjects();
  for (const auto& entry : objects) {
    if (entry == nullptr) {
      continue;
    }
    const int classId = entry->GetClassId();
    if (classId == Note::kClassId) {
      // The selection's entries are cast to const types first, then constness is removed so that
      // the object can be changed in place.
      if (const auto note = std::const_pointer_cast<Note>(std::dynamic_pointer_cast<const Note>(entry))) {
        CompressNote(*song, *note, pass);
      }
    } else if (classId == Ornament::kClassId) {
      if (const auto ornament =
              std::const_pointer_cast<MusicObjectBase>(std::dynamic_pointer_cast<const MusicObjectBase>(entry))) {
        CompressOrnament(*ornament, pass);
      }
    }
  }
  return true;
}

}  // namespace qv
