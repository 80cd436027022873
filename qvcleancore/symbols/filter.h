#pragma once

// The event filter applied when files are read or written, and when the song
// is merged, pasted, played and recorded: thirty event-kind flags (their
// meanings belong to the filter's users) and one bit per MIDI control change.

#include <bitset>
#include <string>
#include <string_view>

#include "common/result.h"

namespace qv {

class Filter {
 public:
  using Flags = std::bitset<30>;
  using ControlChanges = std::bitset<128>;

  // Flags 2 to 29 set, 0 and 1 clear; every control change set.
  Filter();
  Filter(const Filter& other) = default;
  Filter(Flags flags, ControlChanges controlChanges);
  Filter& operator=(const Filter& other) = default;

  void Assign(const Filter& other);
  void Swap(Filter& other);

  const Flags& GetFlags() const { return m_flags; }
  const ControlChanges& GetControlChanges() const { return m_controlChanges; }

  bool operator==(const Filter&) const = default;

  // Not debug: "{} {} {}": the state of the control changes (1 all set, 0 none
  // set, 2 otherwise), the 30 flags and the 128 control changes, each as "0"
  // and "1" with the highest bit first.
  // Debug: "m_flags {} m_controlChanges {}" with the two bit strings.
  std::string ToText(bool debug) const;

  // Reads the non-debug text form. A first part of exactly "1" sets every
  // control change and exactly "0" clears them; anything else keeps the 128
  // bits read. Errors: "Missing first delimiter ' '", "Missing second
  // delimiter ' '", "Flags bitset size mismatch", "ControlChanges bitset size
  // mismatch". A bit string holding another character than "0" or "1" throws
  // std::invalid_argument.
  static Result<Filter, std::string> FromText(std::string_view text);

 private:
  Flags m_flags;
  ControlChanges m_controlChanges;
};

}  // namespace qv
