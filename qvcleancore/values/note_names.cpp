/*
 * Translates between note names and their table positions. Lookups by name give -1 when nothing
 * matches, while lookups by index reduce the index to the table size, so they always return an
 * entry.
 */
#include "qvcleancore/values/note_names.h"

#include <cstdint>

namespace qv {

namespace {

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& table, std::string_view name) {
  if (name.empty()) {
    return -1;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

template <std::size_t N>
std::string EntryModulo(const std::array<std::string_view, N>& table, int index) {
  const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(index));
  return std::string(table[wide % N]);
}

}  // namespace

int NoteLetterNameToIndex(const std::string& name) { return IndexOf(NoteLetterNames, name); }

// The view covers just the parameter's single character and is used only during this call.
int NoteLetterToIndex(char letter) { return IndexOf(NoteLetterNames, std::string_view(&letter, 1)); }

int ChromaticNameToIndex(const std::string& name) { return IndexOf(ChromaticNames, name); }

std::string NoteLetterName(int index) { return EntryModulo(NoteLetterNames, index); }

std::string ChromaticName(int index) { return EntryModulo(ChromaticNames, index); }

std::string StepName(int step) {
  // Rounds down for negative steps too, keeping the letter index in 0 to 6: step -1 gives octaves
  // -1, letter index 6 and the suffix "-2".
  const int octaves = step >= 0 ? step / 7 : -((-step + 6) / 7);
  return NoteLetterName(step - octaves * 7) + std::to_string(octaves - 1);
}

}  // namespace qv
