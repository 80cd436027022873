#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/midi/bar_accidentals.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"

namespace qv {

namespace {

constexpr int kLettersInOctave = 7;
constexpr NotePitch kAccidentalPitches = 256;

// What the key signature in force gives the step when no accidental of the
// bar does: its sharp or flat, or natural for a letter it leaves alone.
Accidental KeyImpliedAccidental(KeySigType key, NotePitch pitch) {
  const Accidental given = TransposeUtils::KeyAccidentalOfDegree(key, pitch % kLettersInOctave);
  return given == Accidental::Sharp || given == Accidental::Flat ? given : Accidental::Natural;
}

// True when the note continues a tie from a note of the same pitch and
// accidental: the tie carries the accidental, across a bar line too.
bool CarriedByTie(const Note& note) {
  const ITieable::Link left = note.GetTieLeft();
  const auto* tie = dynamic_cast<const TieImpl*>(left.get());
  const std::shared_ptr<ITieable> from = tie != nullptr ? tie->GetTieFrom() : nullptr;
  return from != nullptr && from->GetPitch() == note.GetPitch() && from->GetAccidental().accidental == note.GetAccidental().accidental;
}

// The stave's key signatures in list (tick) order, gathered once per stave so
// that each bar finds its key in log n instead of walking the whole list.
class AccidentalStaveKeys {
 public:
  AccidentalStaveKeys(const ObjectList& list, const IStave* stave) {
    if (stave == nullptr) {
      return;
    }
    for (const auto& entry : list) {
      if (!entry.second || entry.second->GetClassId() != KeySig::kClassId) {
        continue;
      }
      auto* keySig = dynamic_cast<KeySig*>(entry.second.get());
      if (keySig != nullptr && keySig->GetStave().get() == stave) {
        m_keys.push_back(keySig);
      }
    }
  }

  // The last at or before the tick, as the key signature lookup answers.
  const KeySig* At(Tick tick) const {
    const auto after = std::upper_bound(m_keys.begin(), m_keys.end(), tick,
                                        [](Tick wanted, const KeySig* key) { return wanted < key->GetTick(); });
    return after == m_keys.begin() ? nullptr : *(after - 1);
  }

 private:
  std::vector<const KeySig*> m_keys;
};

}  // namespace

void AutoLayout::AutoAccidentals() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  BarLookup bars(m_crotchet, m_defaultNumerator, m_defaultDenominator);
  bars.Reset(song->GetGlobalsList());
  const std::shared_ptr<const NoteGroups> groups = SelectedNotesByStaveAndTrack(*song, "AutoAccidentals");
  for (const std::vector<std::shared_ptr<Note>>& notes : *groups) {
    // The accidentals written earlier in the bar, per pitch; where the bar
    // has none, the key signature in force at the bar's first note decides.
    BarAccidentals written;
    const auto* stave = dynamic_cast<const Stave*>(notes.front()->GetStave().get());
    const AccidentalStaveKeys keys(song->GetKeySigList(), stave);
    int currentBar = -1;
    KeySigType key = KeySigType::CMajor;
    for (const std::shared_ptr<Note>& note : notes) {
      const int bar = bars.BarAt(note->GetTick());
      if (bar != currentBar) {
        currentBar = bar;
        const KeySig* keySig = keys.At(note->GetTick());
        key = keySig != nullptr ? keySig->GetKeySigDetails().GetType() : KeySigType::CMajor;
      }
      const NotePitch pitch = note->GetPitch();
      if (pitch < 0 || pitch >= kAccidentalPitches) {
        continue;
      }
      const Accidental accidental = note->GetAccidental().accidental;
      if (accidental != Accidental::None) {
        const BarAccidentals::Found found = written.Find(0, pitch);
        const Accidental inForce =
            found.bar == bar ? static_cast<Accidental>(found.accidental) : KeyImpliedAccidental(key, pitch);
        const bool carried = CarriedByTie(*note);
        const bool show = !carried && accidental != inForce;
        if (note->GetShowAccidental() != show) {
          note->SetShowAccidental(show);
          m_stats.accidentalsShownOrHidden += note->GetShowAccidental() == show ? 1 : 0;
        }
        if (carried && found.bar != bar) {
          // The tie carries the accidental into this bar for this note
          // alone: a later note at the pitch writes it again.
          continue;
        }
      }
      // A note without an accidental is remembered as such, so that the
      // next explicit accidental at the pitch is written again.
      written.Remember(0, pitch, bar, static_cast<std::int32_t>(accidental));
    }
  }
}

}  // namespace qv
