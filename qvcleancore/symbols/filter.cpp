/*
 * Builds the default event filter and converts filters to and from one line of text. ToText writes
 * a summary digit and both bit strings, and FromText splits that line at its first two spaces,
 * checks the lengths and lets the digit override the control-change bits.
 */
#include "qvcleancore/symbols/filter.h"

#include <utility>

#include <fmt/format.h>

namespace qv {
namespace {

// Bits 0 and 1 are off, yet track and stave content still pass through flags 2 and 3.
constexpr unsigned long kDefaultFlags = 0x3FFFFFFCul;

}  // namespace

Filter::Filter() : m_flags(kDefaultFlags) { m_controlChanges.set(); }

Filter::Filter(Flags flags, ControlChanges controlChanges) : m_flags(flags), m_controlChanges(controlChanges) {}

void Filter::Assign(const Filter& other) { *this = other; }

void Filter::Swap(Filter& other) {
  std::swap(m_flags, other.m_flags);
  std::swap(m_controlChanges, other.m_controlChanges);
}

std::string Filter::ToText(bool debug) const {
  if (debug) {
    return fmt::format("m_flags {} m_controlChanges {}", m_flags.to_string(), m_controlChanges.to_string());
  }
  const int state = m_controlChanges.all() ? 1 : (m_controlChanges.none() ? 0 : 2);
  return fmt::format("{} {} {}", state, m_flags.to_string(), m_controlChanges.to_string());
}

Result<Filter, std::string> Filter::FromText(std::string_view text) {
  constexpr char kDelimiter = ' ';
  const std::size_t first = text.find(kDelimiter);
  if (first == std::string_view::npos) {
    return MakeUnexpected(fmt::format("Missing first delimiter '{}'", kDelimiter));
  }
  const std::size_t second = text.find(kDelimiter, first + 1);
  if (second == std::string_view::npos) {
    return MakeUnexpected(fmt::format("Missing second delimiter '{}'", kDelimiter));
  }
  const std::string_view state = text.substr(0, first);
  const std::string_view flags = text.substr(first + 1, second - first - 1);
  // Takes everything left, so a further space ends up here and fails the length check.
  const std::string_view controlChanges = text.substr(second + 1);
  // The lengths are checked first because a bitset would pad a short string with zeros and ignore
  // extra characters.
  if (flags.size() != Flags().size()) {
    return MakeUnexpected(std::string("Flags bitset size mismatch"));
  }
  if (controlChanges.size() != ControlChanges().size()) {
    return MakeUnexpected(std::string("ControlChanges bitset size mismatch"));
  }
  Filter filter{Flags(flags.data(), flags.size()), ControlChanges(controlChanges.data(), controlChanges.size())};
  // The bits are parsed before this override, so an invalid character throws even when the digit
  // decides.
  if (state == "1") {
    filter.m_controlChanges.set();
  } else if (state == "0") {
    filter.m_controlChanges.reset();
  }
  return filter;
}

}  // namespace qv
