#pragma once

// Where the notes of each stave and track will be written by a visual
// quantise of the selection, and for how long, worked out before any note is
// replaced: each note can end its written length where the next note of its
// part starts instead of standing beside it, and the notes of a chord that
// stop together are written with one value.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/quantise_options.h"

namespace qv {

class ISong;
class IStave;
class ITrack;
class Note;

class WrittenOnsets {
 public:
  // A note of a part: where it is written, and where it starts to sound.
  struct Onset {
    std::int64_t written = 0;
    std::int64_t sounding = 0;
  };

  // Every note of the song's note list: a selected note on an editable
  // track at the start the visual quantise with these options gives it,
  // any other where it stands. A crotchet of 0 or less means the song's.
  static WrittenOnsets Of(const ISong& song, const SmartQuantiseOptions& options, Tick crotchet);

  // Where the visual quantise writes the note's start; none for a note that
  // was not among those worked out.
  std::optional<std::int64_t> StartOf(const Note& note) const;
  // How long the visual quantise writes the note: its own written length, or
  // for a note of a chord (its part's notes written at its start) whose
  // sounds end within the finest grid step of each other, the longest of
  // theirs. None for a note that was not among those worked out.
  std::optional<std::int64_t> LengthOf(const Note& note) const;

  // The notes of the stave and track written after `written`, by written
  // start and then sounding start; empty when the part has none.
  std::span<const Onset> After(const IStave* stave, const ITrack* track, std::int64_t written) const;

 private:
  using Part = std::pair<const IStave*, const ITrack*>;
  std::map<Part, std::vector<Onset>> m_parts;
  std::unordered_map<const Note*, std::int64_t> m_starts;
  std::unordered_map<const Note*, std::int64_t> m_lengths;
};

}  // namespace qv
