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
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(low)) {
    return low;
  }
  if (rounded >= static_cast<double>(high)) {
    return high;
  }
  return static_cast<int>(rounded);
}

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
  if ((beatFactor == 1.0 && pitchFactor == 1.0) ||
      (!m_args.adjustStartBeat && !m_args.adjustNoteLength && !m_args.adjustPitch)) {
    return true;
  }
  const bool scaleStart = beatFactor != 1.0 && m_args.adjustStartBeat;
  const bool scaleLength = beatFactor != 1.0 && m_args.adjustNoteLength;
  const bool scalePitch = pitchFactor != 1.0 && m_args.adjustPitch;
  const auto notify = [this](const IPersistable* object) {
    if (m_notifier != nullptr) {
      m_notifier->Notify(ActionType::Change, object);
    }
  };

  const ISelectList::Entries objects = selection->GetObjects();
  std::optional<Tick> referenceTick;
  std::optional<int> referencePitch;
  for (const auto& entry : objects) {
    if (entry == nullptr) {
      continue;
    }
    const int classId = entry->GetClassId();
    if (classId == Note::kClassId) {
      const auto note = std::const_pointer_cast<Note>(std::dynamic_pointer_cast<const Note>(entry));
      if (!note) {
        continue;
      }
      if (!referencePitch) {
        referencePitch = KeyOf(*song, *note).GetMidiPitch(WrittenPitch(*note));
      }
      if (!referenceTick) {
        referenceTick = note->GetTick();
      } else {
        if (scalePitch) {
          const KeySigDetails key = KeyOf(*song, *note);
          const SpelledPitch written = WrittenPitch(*note);
          const int midi = key.GetMidiPitch(written);
          // Held to the MIDI range: a large percentage must not carry the
          // written step beyond what a pitch can hold.
          const int target = RoundHeld(*referencePitch + (midi - *referencePitch) * pitchFactor, 0, 127);
          const SpelledPitch moved = key.TransposeNotePitch(written, target - midi);
          note->SetPitchAndAccidental(moved.step, moved.accidental);
        }
        if (scaleStart) {
          note->SetTick(ScaledTick(*referenceTick, note->GetTick(), beatFactor));
        }
      }
      if (scaleLength) {
        // A note keeps at least one tick, whatever the percentage.
        const double length = std::abs(static_cast<double>(note->GetDuration())) * beatFactor;
        note->SetDuration(RoundHeld(length, 1, std::numeric_limits<Tick>::max()), m_allowDoubleDots);
      }
      if (const auto beam = std::dynamic_pointer_cast<Beam>(note->GetBeam())) {
        beam->BuildUndoObject();
        beam->AutoBeam();
        notify(beam.get());
      }
      notify(note.get());
    } else if (classId == Ornament::kClassId) {
      const auto ornament =
          std::const_pointer_cast<MusicObjectBase>(std::dynamic_pointer_cast<const MusicObjectBase>(entry));
      if (!ornament) {
        continue;
      }
      if (!referenceTick) {
        referenceTick = ornament->GetTick();
      } else if (scaleStart) {
        ornament->SetTick(ScaledTick(*referenceTick, ornament->GetTick(), beatFactor));
        notify(ornament.get());
      }
    }
  }
  return true;
}

}  // namespace qv
