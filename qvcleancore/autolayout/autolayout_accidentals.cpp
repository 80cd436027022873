#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvcleancore/autolayout/autolayout.h"
#include "qvcleancore/autolayout/fetch_ahead.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/midi/bar_accidentals.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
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

// True when the note continues a tie from a note of the same pitch: the tie
// carries the accidental, across a bar line too. A note written without an
// accidental sounds as the note it is tied from; one with a different
// accidental is another pitch, and the tie does not carry.
bool CarriedByTie(const Note& note) {
  const ITieable::Link left = note.GetTieLeft();
  const auto* tie = dynamic_cast<const TieImpl*>(left.get());
  const std::shared_ptr<ITieable> from = tie != nullptr ? tie->GetTieFrom() : nullptr;
  if (from == nullptr || from->GetPitch() != note.GetPitch()) {
    return false;
  }
  const Accidental own = note.GetAccidental().accidental;
  return own == Accidental::None || from->GetAccidental().accidental == own;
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

// The accidental each step of a stave sounds with in the current bar, as
// playback keeps it: an accidental written at a step holds for the later
// notes of that step on the stave until the bar ends.
class SoundingBarAccidentals {
 public:
  // What is in force at the step in the bar: the bar's own accidental, else
  // the key's.
  Accidental InForce(NotePitch pitch, int bar, KeySigType key) const {
    const Entry& entry = m_entries[static_cast<std::size_t>(pitch)];
    return entry.bar == bar ? entry.accidental : KeyImpliedAccidental(key, pitch);
  }
  void Remember(NotePitch pitch, int bar, Accidental accidental) {
    m_entries[static_cast<std::size_t>(pitch)] = {bar, accidental};
  }

 private:
  struct Entry {
    int bar = -1;
    Accidental accidental = Accidental::None;
  };
  std::array<Entry, kAccidentalPitches> m_entries{};
};

}  // namespace

void AutoLayout::SpellSoundingAccidentals() {
  const std::shared_ptr<ISong> song = LockSongForStep();
  if (!song) {
    return;
  }
  const ISelectList* selection = song->GetSelectList();
  if (selection == nullptr || selection->empty()) {
    return;
  }
  BarLookup bars(m_crotchet, m_defaultNumerator, m_defaultDenominator);
  bars.Reset(song->GetGlobalsList());
  // Every note of a stave counts, selected or not: playback remembers a
  // stave's accidentals across its tracks.
  struct StaveState {
    explicit StaveState(const ObjectList& keySigs, const IStave* stave) : keys(keySigs, stave) {}
    AccidentalStaveKeys keys;
    SoundingBarAccidentals written;
  };
  std::unordered_map<const IStave*, StaveState> staves;
  // What each note sounds with, for the notes tied from it. Only a note
  // tied from another asks, and most files have none: the answers are
  // kept in walk order and indexed when the first such note asks.
  std::vector<std::pair<const Note*, Accidental>> soundingInOrder;
  soundingInOrder.reserve(song->GetNoteList().size());
  std::unordered_map<const Note*, Accidental> sounding;
  bool indexed = false;
  autolayout::ListFetcher fetcher(song->GetNoteList());
  for (const ObjectList::value_type& entry : song->GetNoteList()) {
    fetcher.Next();
    if (SkipUnwalkable(entry, "AutoAccidentals") || entry.second == nullptr ||
        entry.second->GetClassId() != Note::kClassId) {
      continue;
    }
    const std::shared_ptr<Note> note = MusicObjectCast<Note>(entry.second);
    const NotePitch pitch = note != nullptr ? note->GetPitch() : -1;
    if (pitch < 0 || pitch >= kAccidentalPitches) {
      continue;
    }
    const IStave* stave = note->GetStave().get();
    auto state = staves.find(stave);
    if (state == staves.end()) {
      state = staves.try_emplace(stave, song->GetKeySigList(), dynamic_cast<const Stave*>(stave)).first;
    }
    const Tick tick = note->GetTick();
    const KeySig* keySig = state->second.keys.At(tick);
    const KeySigType key = keySig != nullptr ? keySig->GetKeySigDetails().GetType() : KeySigType::CMajor;
    const int bar = bars.BarAt(tick);
    const Accidental own = note->GetAccidental().accidental;
    Accidental sounds = own;
    if (CarriedByTie(*note)) {
      // Played as one with the note it is tied from; it leaves nothing in
      // the bar.
      const auto* from = dynamic_cast<const Note*>(
          dynamic_cast<const TieImpl*>(note->GetTieLeft().get())->GetTieFrom().get());
      if (!indexed) {
        sounding.reserve(song->GetNoteList().size());
        for (const auto& [earlier, accidental] : soundingInOrder) {
          sounding[earlier] = accidental;
        }
        indexed = true;
      }
      const auto found = sounding.find(from);
      sounds = found != sounding.end() ? found->second : state->second.written.InForce(pitch, bar, key);
    } else if (own == Accidental::None) {
      sounds = state->second.written.InForce(pitch, bar, key);
    } else {
      state->second.written.Remember(pitch, bar, own);
    }
    if (indexed) {
      sounding[note.get()] = sounds;
    } else {
      soundingInOrder.emplace_back(note.get(), sounds);
    }
    // A note written without an accidental that sounds other than its key
    // says takes the accidental it sounds with, so that it keeps its pitch
    // wherever the later steps move it and the notes around it.
    if (own == Accidental::None && sounds != KeyImpliedAccidental(key, pitch) &&
        selection->Contains(note.get())) {
      note->SetAccidental(sounds);
    }
  }
}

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
    for (std::size_t at = 0; at < notes.size(); ++at) {
      autolayout::FetchAheadOf(notes, at);
      const std::shared_ptr<Note>& note = notes[at];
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
      const bool carried = CarriedByTie(*note);
      Accidental accidental = note->GetAccidental().accidental;
      const Accidental writtenBefore = accidental;
      const bool shownBefore = note->GetShowAccidental();
      if (carried && accidental == Accidental::None) {
        // Sounds as the note it is tied from, and needs no sign.
        continue;
      }
      const BarAccidentals::Found found = written.Find(0, pitch);
      const Accidental inForce =
          found.bar == bar ? static_cast<Accidental>(found.accidental) : KeyImpliedAccidental(key, pitch);
      if (accidental == Accidental::None) {
        // Written without an accidental, the note sounds as the key says.
        // Where the bar has changed that, it needs its own sign, a natural
        // included.
        const Accidental ofKey = KeyImpliedAccidental(key, pitch);
        if (ofKey != inForce) {
          note->SetAccidental(ofKey);
          accidental = note->GetAccidental().accidental;
        }
      }
      if (accidental != Accidental::None) {
        const bool show = !carried && accidental != inForce;
        if (note->GetShowAccidental() != show) {
          note->SetShowAccidental(show);
        }
        // One change for a note whose sign appeared, went or was replaced.
        if (note->GetShowAccidental() != shownBefore || accidental != writtenBefore) {
          ++m_stats.accidentalsShownOrHidden;
        }
        if (carried && found.bar != bar) {
          // The tie carries the accidental into this bar for this note
          // alone: a later note at the pitch writes it again.
          continue;
        }
      }
      // What the note sounds with stays in force for the rest of the bar.
      written.Remember(0, pitch, bar,
                       static_cast<std::int32_t>(accidental == Accidental::None ? inForce : accidental));
    }
  }
}

}  // namespace qv
