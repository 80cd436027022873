// The note half of the MIDI writer: program changes and note-ons now,
// note-offs and after-touch as pending messages, ties joined into one
// sounding note, accidentals carried through the bar.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "common/log.h"
#include "file/midifilewriter.h"
#include "file/miditrack.h"
#include "file/pendingnoteends.h"
#include "qvcleancore/connectors/tieimpl.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"

namespace qv {

namespace {

// Offsets and tied lengths are summed in 64 bits and brought back here, so a sum beyond the range
// of Tick sticks at the nearest limit instead of wrapping.
Tick ClampToTick(std::int64_t value) {
  return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                    std::numeric_limits<Tick>::max()));
}

// Forces a channel into 0 to 15, so that it fits the low nibble of a status byte and can index
// currentPatch: -3 becomes 0 and 20 becomes 15.
std::uint8_t HighestChannel(std::int64_t channel) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(channel, 0, 15));
}

}  // namespace

// Returns the accidental the note sounds with. One slot per pitch position remembers the last
// written accidental with its bar and tick, plus what held before that tick. A sharp written at
// tick 0 thus applies to a plain note on the same position at tick 96 of the same bar, but not in
// the next bar. This relies on notes arriving in tick order.
std::int32_t MidiFileWriter::AccidentalInBar(const Note& note, std::int32_t ownAccidental) {
  std::int32_t accidental = ownAccidental;
  const NotePitch position = note.GetPitch();
  if (position < 0 || static_cast<std::size_t>(position) >= kAccidentalMemorySize) {
    return accidental;
  }
  AccidentalMemoryEntry& entry = m_accidentals[static_cast<std::size_t>(position)];
  const auto barOfNote = [&]() { return BarAt(note.GetTick()); };
  if (accidental == static_cast<std::int32_t>(Accidental::None)) {
    // A bar of -1 marks an empty slot; a slot left over from another bar is emptied when a plain
    // note meets it.
    if (entry.bar != -1) {
      if (barOfNote() != entry.bar) {
        entry.bar = -1;
      } else if (entry.tick < note.GetTick()) {
        // Not from a note of the same chord: a D and a D sharp struck
        // together are two keys.
        accidental = entry.accidental;
      } else if (entry.tick == note.GetTick() && entry.barBefore == entry.bar) {
        // A chord-mate at this position wrote its own accidental; this note
        // keeps what the earlier notes of the bar left.
        accidental = entry.accidentalBefore;
      }
    }
    return accidental;
  }
  const std::int32_t bar = barOfNote();
  // The earlier state is saved only for the first accidental at this tick. A second one in the
  // same chord, say a flat beside a sharp, would otherwise store its chord-mate's sharp as the
  // earlier state.
  if (entry.tick != note.GetTick() || entry.bar != bar) {
    entry.barBefore = entry.bar;
    entry.accidentalBefore = entry.accidental;
  }
  entry.bar = bar;
  entry.accidental = accidental;
  entry.tick = note.GetTick();
  return accidental;
}

// Adds up the play lengths along the chain of right-hand ties and marks each joined note as
// consumed, so that WriteMidiNote later strikes no key for it. Since every step adds a new id, a
// chain that loops back ends too.
std::int64_t MidiFileWriter::TiedPlayLength(const Note& note) {
  std::int64_t length = note.GetPlayDuration();
  const Tick tolerance = m_context->GetControlFlags().tieTolerance;
  std::shared_ptr<const Note> current;
  const Note* at = &note;
  while (true) {
    const auto tie = std::dynamic_pointer_cast<TieImpl>(at->GetTieRight());
    const std::shared_ptr<ITieable> end = tie != nullptr ? tie->GetTieTo() : nullptr;
    if (end == nullptr || end->GetClassId() != Note::kClassId) {
      break;
    }
    const auto next = std::dynamic_pointer_cast<const Note>(end);
    if (next == nullptr || m_consumedNotes.contains(next->GetId()) || next->GetPitch() != at->GetPitch()) {
      break;
    }
    // Positive for a silence between the two notes, negative for an overlap. A note at 100 lasting
    // 90, followed by one at 195, gives 5 and is joined when the tolerance is at least 5. The gap
    // itself is not added to the length.
    const std::int64_t gap = static_cast<std::int64_t>(next->GetPlayTick()) -
                             (static_cast<std::int64_t>(at->GetPlayTick()) + at->GetPlayDuration());
    if (gap < -static_cast<std::int64_t>(tolerance) || gap > tolerance) {
      break;
    }
    length += next->GetPlayDuration();
    m_consumedNotes.insert(next->GetId());
    current = next;
    at = current.get();
  }
  return length;
}

void MidiFileWriter::WriteMidiNote(const Note& note, MidiWriteState& state) {
  const Track* track = state.currentTrack.get();
  if (track == nullptr) {
    return;  // notes belong to track chunks only
  }
  // A note without a stave takes the key of the first stave.
  std::shared_ptr<const Stave> stave = std::dynamic_pointer_cast<const Stave>(note.GetStave());
  if (stave == nullptr && !m_song->GetStaves().empty()) {
    stave = m_song->GetStaves().front();
  }

  const std::int32_t patch = note.GetPatch() == Note::kTrackPatch ? (track->GetPatch() & 0xFFFF) : note.GetPatch();
  const Tick time = SongTimeOf(note);
  const std::uint8_t channel =
      HighestChannel(note.GetChannel() == BaseNoteImpl::kTrackChannel ? (track->GetChannel() & 0xFF)
                                                                       : note.GetChannel());
  const bool noteOn = (note.GetStatus() & 0xF0) == 0x90;

  std::int32_t& currentPatch = state.currentPatch[channel];
  // The program change goes out ahead of the note-on that needs it, and only when the channel's
  // patch differs. The new patch is recorded even if the filter holds the message back.
  if (patch != currentPatch && noteOn) {
    if (AllowsTrackAndStave(state.filter, kFilterPatch)) {
      const std::uint8_t program[] = {static_cast<std::uint8_t>(0xC0 | channel),
                                      static_cast<std::uint8_t>(patch & 0x7F)};
      WriteTimedChannelMessage(state, time, program, 2);
    }
    currentPatch = patch;
  }

  KeySigDetails key(m_context->GetControlFlags().defaultKeySig, KeySigMode::Major);
  if (stave != nullptr) {
    if (const KeySig* keySig = KeySigAt(stave.get(), time)) {
      key = keySig->GetKeySigDetails();
    }
  }

  // Leaving before AccidentalInBar also keeps a joined note's accidental out of the bar's memory.
  if (!noteOn || m_consumedNotes.contains(note.GetId())) {
    // Already sounding as part of the tie chain that joined it.
    return;
  }

  const auto ownAccidental = static_cast<std::int32_t>(note.GetAccidental().accidental);
  const std::int32_t accidental = AccidentalInBar(note, ownAccidental);
  std::int64_t midiKey = static_cast<std::int64_t>(key.GetMidiPitch(SpelledPitch{
                             note.GetPitch(), static_cast<Accidental>(accidental)})) +
                         track->GetPitchOffset();
  // The clamped key also goes into the after-touch and the note-off, so that all of them address
  // the same key: 125 with an offset of 5 gives 130 and sounds as 127.
  if (midiKey < 0 || midiKey > 127) {
    QV_LOG_WARN("Note pitch out of MIDI range: {}, clamping to 0-127", midiKey);
    midiKey = std::clamp<std::int64_t>(midiKey, 0, 127);
  }
  std::int32_t velocity = note.GetVelocity();
  if (velocity > 127) {
    QV_LOG_WARN("Note velocity out of MIDI range: {}, clamping to 0-127", velocity);
    velocity = 127;
  }
  const std::uint8_t noteOnBytes[] = {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(midiKey),
                                      static_cast<std::uint8_t>(velocity)};
  WriteTimedChannelMessage(state, time, noteOnBytes, 3);

  if (AllowsTrackAndStave(state.filter, kFilterAfterTouch)) {
    for (const AfterTouch& sample : note.GetAfterTouch()) {
      PendingEndNote::Values values;
      values.time = ClampToTick(static_cast<std::int64_t>(note.GetPlayTick()) + sample.GetTick());
      values.pitch = static_cast<std::int32_t>(midiKey);
      values.channel = channel;
      values.accidental = ownAccidental;
      state.pendingEvents.emplace(
          std::make_pair(values.time, values.pitch),
          std::make_shared<TempAfterTouch>(values, static_cast<std::uint8_t>(sample.GetPressure() & 0xFF)));
    }
  }

  PendingEndNote::Values values;
  // TiedPlayLength consumes the joined notes as a side effect, so it is called once, after this
  // note has passed the consumed check above.
  values.time = ClampToTick(static_cast<std::int64_t>(note.GetPlayTick()) + TiedPlayLength(note));
  values.pitch = static_cast<std::int32_t>(midiKey);
  values.channel = channel;
  values.accidental = ownAccidental;
  values.velocity = note.GetVelocity();
  values.staveNumber = stave != nullptr ? stave->GetStaveNumber() : 0;
  state.pendingEvents.emplace(std::make_pair(values.time, values.pitch), std::make_shared<NoteEnd>(values));

  m_consumedNotes.insert(note.GetId());
}

// Writes the pending messages due up to and including the given time, each stamped with its own
// time, then drops them. The loop stops at the first later event, which works because time is the
// leading part of the key.
void MidiFileWriter::WriteNoteEnds(Tick time, MidiWriteState& state) {
  const Tick limit = std::max<Tick>(time, 0);
  auto& pending = state.pendingEvents;
  auto due = pending.begin();
  for (; due != pending.end() && due->second->GetTime() <= limit; ++due) {
    const PendingEndNote& event = *due->second;
    const std::uint8_t channel = HighestChannel(event.GetChannel());
    const auto key = static_cast<std::uint8_t>(event.GetPitch() & 0x7F);
    if (const auto* afterTouch = dynamic_cast<const TempAfterTouch*>(&event)) {
      const std::uint8_t bytes[] = {static_cast<std::uint8_t>(0xA0 | channel), key,
                                    static_cast<std::uint8_t>(afterTouch->GetPressure() & 0x7F)};
      WriteTimedChannelMessage(state, event.GetTime(), bytes, 3);
    } else {
      // The release velocity is kept within 1 to 127, so a stored 0 goes out as 1.
      const std::uint8_t bytes[] = {static_cast<std::uint8_t>(0x80 | channel), key,
                                    static_cast<std::uint8_t>(std::clamp(event.GetVelocity(), 1, 127))};
      WriteTimedChannelMessage(state, event.GetTime(), bytes, 3);
    }
  }
  pending.erase(pending.begin(), due);
}

}  // namespace qv
