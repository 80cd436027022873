#include <algorithm>
#include <array>
#include <bitset>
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
// What the accidental memory of the display step holds for a line after a
// chord whose notes there sound differently: no accidental, so that the next
// note on the line shows its own.
constexpr std::int32_t kUnsettledLine = 0;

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

// What a note written without an accidental plays with when no earlier note
// of its bar has changed its step: the key's at the tick it plays at, which
// for a note written just after a key change but played just before it is
// the old key's.
Accidental UnsignedNoteSounds(const AccidentalStaveKeys& keys, const Note& note) {
  const KeySig* keySig = keys.At(note.GetPlayTick());
  return KeyImpliedAccidental(keySig != nullptr ? keySig->GetKeySigDetails().GetType() : KeySigType::CMajor,
                              note.GetPitch());
}

// The lines (pitches) of one chord, struck at one tick, on which a note the
// tie does not carry is written with an accidental of its own, and those on
// which such notes sound with different accidentals (a note written without
// one sounds as its key says: the step before spelled every other). The
// caller keeps the lines, and the scratch they are worked out in, from chord
// to chord.
struct AccidentalChordLines {
  std::bitset<kAccidentalPitches> spelled;
  std::bitset<kAccidentalPitches> clashing;
  // (pitch, sounds with), per note of the chord.
  std::vector<std::pair<NotePitch, Accidental>> notes;

  void Find(const std::vector<std::shared_ptr<Note>>& chord, std::size_t from, std::size_t to,
            const AccidentalStaveKeys& keys) {
    notes.clear();
    spelled.reset();
    clashing.reset();
    for (std::size_t at = from; at < to; ++at) {
      const Note& note = *chord[at];
      const NotePitch pitch = note.GetPitch();
      if (pitch < 0 || pitch >= kAccidentalPitches || CarriedByTie(note)) {
        continue;
      }
      const Accidental own = note.GetAccidental().accidental;
      if (own != Accidental::None) {
        spelled.set(static_cast<std::size_t>(pitch));
      }
      notes.emplace_back(pitch, own != Accidental::None ? own : UnsignedNoteSounds(keys, note));
    }
    std::sort(notes.begin(), notes.end());
    for (std::size_t at = 1; at < notes.size(); ++at) {
      if (notes[at].first == notes[at - 1].first && notes[at].second != notes[at - 1].second) {
        clashing.set(static_cast<std::size_t>(notes[at].first));
      }
    }
  }
};

// The accidental each step of a stave sounds with in the current bar, as
// the song is played and written to a file: an accidental written at a step
// holds for the notes of that step struck later in the bar on the stave. The
// notes of one chord do not take each other's: an A and an A sharp struck
// together are two keys, and the A plays what the bar gave it before.
class SoundingBarAccidentals {
 public:
  // What is in force at the step for a note struck at the tick in the bar:
  // the accidental an earlier onset of the bar wrote there, else the key's.
  Accidental InForce(NotePitch pitch, int bar, Tick tick, KeySigType key) const {
    const Entry& entry = m_entries[static_cast<std::size_t>(pitch)];
    if (entry.bar == bar) {
      if (entry.tick < tick) {
        return entry.accidental;
      }
      if (entry.tick == tick && entry.barBefore == bar) {
        return entry.accidentalBefore;
      }
    }
    return KeyImpliedAccidental(key, pitch);
  }
  void Remember(NotePitch pitch, int bar, Tick tick, Accidental accidental) {
    Entry& entry = m_entries[static_cast<std::size_t>(pitch)];
    if (entry.tick != tick || entry.bar != bar) {
      entry.barBefore = entry.bar;
      entry.accidentalBefore = entry.accidental;
    }
    entry.bar = bar;
    entry.tick = tick;
    entry.accidental = accidental;
  }

 private:
  struct Entry {
    int bar = -1;
    Tick tick = 0;
    Accidental accidental = Accidental::None;
    // What was in force before the chord at `tick`, for the chord's other
    // notes.
    int barBefore = -1;
    Accidental accidentalBefore = Accidental::None;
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
      sounds = found != sounding.end() ? found->second : state->second.written.InForce(pitch, bar, tick, key);
    } else if (own == Accidental::None) {
      sounds = state->second.written.InForce(pitch, bar, tick, key);
    } else {
      state->second.written.Remember(pitch, bar, tick, own);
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
      if (!m_options->autoAccident) {
        // The user keeps the signs as they are: the page shows none here.
        note->SetShowAccidental(false);
      }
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
  // Off, the step only spells the notes whose pitch the moves would change,
  // and shows no sign the page did not show before.
  const bool tidySigns = m_options->autoAccident;
  const std::shared_ptr<const NoteGroups> groups = SelectedNotesByStaveAndTrack(*song, "AutoAccidentals");
  AccidentalChordLines chord;
  for (const std::vector<std::shared_ptr<Note>>& notes : *groups) {
    // The accidentals written earlier in the bar, per pitch; where the bar
    // has none, the key signature in force at the bar's first note decides.
    BarAccidentals written;
    const auto* stave = dynamic_cast<const Stave*>(notes.front()->GetStave().get());
    const AccidentalStaveKeys keys(song->GetKeySigList(), stave);
    int currentBar = -1;
    KeySigType key = KeySigType::CMajor;
    // The notes from here to `chordEnd` are struck at one tick.
    std::size_t chordEnd = 0;
    for (std::size_t at = 0; at < notes.size(); ++at) {
      autolayout::FetchAheadOf(notes, at);
      const std::shared_ptr<Note>& note = notes[at];
      const int bar = bars.BarAt(note->GetTick());
      if (bar != currentBar) {
        currentBar = bar;
        const KeySig* keySig = keys.At(note->GetTick());
        key = keySig != nullptr ? keySig->GetKeySigDetails().GetType() : KeySigType::CMajor;
      }
      if (at == chordEnd) {
        chordEnd = at + 1;
        while (chordEnd < notes.size() && notes[chordEnd]->GetTick() == note->GetTick()) {
          ++chordEnd;
        }
        chord.Find(notes, at, chordEnd, keys);
      }
      const NotePitch pitch = note->GetPitch();
      if (pitch < 0 || pitch >= kAccidentalPitches) {
        continue;
      }
      const auto line = static_cast<std::size_t>(pitch);
      // Notes struck together on one line that sound differently each need
      // their own sign, whatever the bar gave the line: one sign there would
      // read as the sign of every head on the line. A later note on the line
      // in the bar cannot tell which of them holds, and shows its own.
      const bool clash = chord.clashing.test(line);
      const bool carried = CarriedByTie(*note);
      Accidental accidental = note->GetAccidental().accidental;
      const Accidental writtenBefore = accidental;
      const bool shownBefore = note->GetShowAccidental();
      if (carried && accidental == Accidental::None) {
        // Sounds as the note it is tied from, and needs no sign.
        if (clash) {
          written.Remember(0, pitch, bar, kUnsettledLine);
        }
        continue;
      }
      const BarAccidentals::Found found = written.Find(0, pitch);
      const Accidental inForce =
          found.bar == bar ? static_cast<Accidental>(found.accidental) : KeyImpliedAccidental(key, pitch);
      const bool ownSign = clash && !carried;
      if (accidental == Accidental::None) {
        // Written without an accidental, the note sounds as the key where it
        // plays says. Where the bar or the key on the page has changed that,
        // it needs its own sign, a natural included. Beside a note of its
        // line written with an accidental of its own it takes its own too:
        // played or written to a file, a note of a chord without one takes
        // its chord-mate's, or what the bar held before the chord, by the
        // order the two are kept in.
        const Accidental sounds = UnsignedNoteSounds(keys, *note);
        if (sounds != inForce || ownSign || chord.spelled.test(line)) {
          note->SetAccidental(sounds);
          accidental = note->GetAccidental().accidental;
          if (accidental != Accidental::None) {
            chord.spelled.set(line);
          }
        }
      }
      if (accidental != Accidental::None) {
        const bool show = tidySigns ? !carried && (accidental != inForce || ownSign)
                                    : shownBefore && writtenBefore != Accidental::None;
        if (note->GetShowAccidental() != show) {
          note->SetShowAccidental(show);
        }
        // One change for a note whose sign appeared, went or was replaced.
        if (note->GetShowAccidental() != shownBefore || accidental != writtenBefore) {
          ++m_stats.accidentalsShownOrHidden;
        }
        if (carried && !clash && (found.bar != bar || found.accidental == kUnsettledLine)) {
          // The tie carries the accidental into this bar for this note
          // alone: a later note at the pitch writes it again. Nor does it
          // tell which sign of a chord before it holds on the line.
          continue;
        }
      }
      // What the note sounds with stays in force for the rest of the bar.
      written.Remember(
          0, pitch, bar,
          clash ? kUnsettledLine : static_cast<std::int32_t>(accidental == Accidental::None ? inForce : accidental));
    }
  }
}

}  // namespace qv
