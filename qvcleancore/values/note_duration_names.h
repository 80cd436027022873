#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The 21 named note durations, from a sixty-fourth note to a double-dotted
// breve, with their lengths in ticks for one crotchet duration. Built once
// by the context; it does not follow later changes of the crotchet duration
// or the language.
class NoteDurationNames {
 public:
  struct Entry {
    std::string_view name;  // points into the program's fixed name lists
    std::int32_t ticks;
  };

  // American names when `language` is exactly "qvwusa", British otherwise.
  // A length beyond the 32-bit range (an absurd crotchet duration) is held
  // at the range's end.
  NoteDurationNames(std::int32_t crotchetDuration, std::string_view language);

  // Some entry has exactly that name (case-sensitive).
  bool Contains(std::string_view name) const;

  // Ticks of the first entry with exactly that name; 0 for an empty or unknown name.
  std::int32_t GetDuration(std::string_view name) const;

  // Name of the first entry with exactly those ticks (so the shorter duration
  // where two share a length); empty when none has them.
  std::string GetName(std::int32_t ticks) const;

  std::int32_t GetCrotchetDuration() const { return m_crotchetDuration; }

  // The entries in table order, shortest duration first.
  std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
  std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

 private:
  std::vector<Entry> m_entries;
  std::int32_t m_crotchetDuration;
};

}  // namespace qv
