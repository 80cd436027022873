/*
 * Judges the text of dialog fields at two strengths: Validate decides whether finished text is an
 * acceptable value, and ValidatePartial is looser, so that text on its way to a value can still be
 * typed. Number parsing goes through helpers that return nothing on failure instead of throwing.
 * CompositeValidator joins other validators and remembers each one's last Validate result, which
 * its GetErrorString then reads, so the message is meaningful only after Validate has run.
 */
#include "qvcore/dlg/validators.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "qvcleancore/constants.h"

namespace qv::dlg {

namespace validators {

// A plain comparison does not depend on the locale and, unlike std::isdigit, is defined for
// negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole text as a RangeValidator takes it: one optional "+", an optional
// "-", then one or more digits and nothing else; nothing when the text is not
// such a number or the number leaves 32 bits.
std::optional<int> ReadWholeInt(std::string_view text) {
  // from_chars does not accept a plus sign, so it is removed first.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  // The minus is left out only for the digit check; the conversion below still sees it, which lets
  // -2147483648 through although its magnitude does not fit an int.
  const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) {
    return std::nullopt;
  }
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// The text as a double; nothing when it does not convert or the number
// cannot be represented. A leading "+" is allowed.
std::optional<double> ReadDouble(std::string_view text) {
  // After a plus, a minus is refused here, so "+-1.5" is no number, whereas ReadWholeInt reads
  // "+-1" as -1.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') {
      return std::nullopt;
    }
  }
  double value = 0.0;
  // The end of the conversion is not compared with the end of the text, so callers must first pass
  // the text through IsDecimalText. The finite check is there because from_chars also reads words
  // such as "inf" and "nan".
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || !std::isfinite(value)) {
    return std::nullopt;
  }
  static_cast<void>(end);
  return value;
}

// An optional sign, then digits with at most one point; `digitLast` asks
// for a digit at the end.
bool IsDecimalText(std::string_view text, bool digitLast) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    ++pos;
  }
  bool point = false;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '.') {
      if (point) {
        return false;
      }
      point = true;
    } else if (!IsDigit(text[pos])) {
      return false;
    }
  }
  // With digitLast, "5." and "-" are refused and ".5" passes; without it, all three pass, as does
  // an empty text.
  return !digitLast || (!text.empty() && IsDigit(text.back()));
}

std::string RangeMessage(const std::string& custom, const std::string& min, const std::string& max) {
  return !custom.empty() ? custom : "value must be in range " + min + " to " + max;
}

}  // namespace validators

bool RangeValidator::Validate(const std::string& text) {
  const std::optional<int> value = validators::ReadWholeInt(text);
  return value && *value >= m_min && *value <= m_max;
}

// Looks only at which characters occur, not at their order or the value: a range of 10 to 20 must
// let "1" be typed first. A minus is allowed only if the range reaches below zero, a plus only if
// it reaches above.
bool RangeValidator::ValidatePartial(const std::string& text) {
  for (const char c : text) {
    const bool allowed = validators::IsDigit(c) || (c == '-' && m_min < 0) || (c == '+' && m_max > 0);
    if (!allowed) {
      return false;
    }
  }
  return true;
}

std::string RangeValidator::GetErrorString() {
  return validators::RangeMessage(m_error, std::to_string(m_min), std::to_string(m_max));
}

RegexValidator::RegexValidator(std::string fullPattern, std::string partialPattern, std::string error)
    : m_full(Compile(std::move(fullPattern))), m_partial(Compile(std::move(partialPattern))), m_error(std::move(error)) {}

// A pattern that does not compile is kept as text without a regex. It then matches nothing, and
// GetErrorString can still show it.
RegexValidator::Pattern RegexValidator::Compile(std::string text) {
  Pattern pattern{std::move(text), std::nullopt};
  try {
    pattern.compiled.emplace(pattern.text, std::regex::ECMAScript);
  } catch (const std::regex_error&) {
    pattern.compiled.reset();
  }
  return pattern;
}

bool RegexValidator::Matches(const Pattern& pattern, const std::string& text) {
  // The length limit bounds the work and recursion of std::regex_match, which may also throw on a
  // costly match; that counts as no match.
  if (!pattern.compiled || text.size() > kLongestFieldText) {
    return false;
  }
  try {
    return std::regex_match(text, *pattern.compiled);
  } catch (const std::exception&) {
    return false;
  }
}

bool RegexValidator::Validate(const std::string& text) { return Matches(m_full, text); }

bool RegexValidator::ValidatePartial(const std::string& text) { return Matches(m_partial, text); }

std::string RegexValidator::GetErrorString() {
  return !m_error.empty() ? m_error : "value does not match expression " + m_full.text;
}

bool NumberFieldValidator::Validate(const std::string& text) { return Scan(text, false); }

bool NumberFieldValidator::ValidatePartial(const std::string& text) { return Scan(text, true); }

// One pass over the text, no backtracking: each character is looked at once.
bool NumberFieldValidator::Scan(std::string_view text, bool partial) const {
  // The value is kept in 64 bits and checked after each digit, so 2147483648 is refused at its
  // last digit before the sum can overflow.
  constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
  if (text.size() > kLongestFieldText) {
    return false;
  }
  if (text.empty()) {
    return partial || m_shape.emptyIsValue;
  }
  if (m_shape.placeholder && text.front() == '[') {
    if (!partial) {
      return text == kMultiplePlaceholder;
    }
    // While typing, "[", "[ab" and "[ab]" all pass: the bracket, lower-case letters and at most
    // one closing bracket at the very end. Finished text must equal the placeholder exactly.
    std::size_t letters = 1;
    while (letters < text.size() && text[letters] >= 'a' && text[letters] <= 'z') {
      ++letters;
    }
    return letters == text.size() || (letters + 1 == text.size() && text.back() == ']');
  }
  std::size_t pos = 0;
  if (m_shape.prefixes.find(text.front()) != std::string_view::npos) {
    ++pos;
  }
  // Numbers may be fewer than the shape's parts. With three parts, "12:3" reads 12, steps over the
  // colon, reads 3 and ends there as valid. "12:" is only partially valid, because its second
  // number has no digits.
  for (int part = 0; part < m_shape.parts; ++part) {
    if (m_shape.signs && pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      ++pos;
    }
    std::size_t digits = 0;
    std::int64_t value = 0;
    for (; pos < text.size() && validators::IsDigit(text[pos]); ++pos, ++digits) {
      value = value * 10 + (text[pos] - '0');
      if (value > kLargest) {
        return false;
      }
    }
    bool pointWithoutDigits = false;
    // Fraction digits are stepped over without being added to the value, so the size limit applies
    // to the whole part alone.
    if (m_shape.fraction && digits > 0 && pos < text.size() && text[pos] == '.') {
      ++pos;
      const std::size_t point = pos;
      while (pos < text.size() && validators::IsDigit(text[pos])) {
        ++pos;
      }
      pointWithoutDigits = pos == point;
    }
    // A whole value needs every number complete; while typing, only a
    // first number that a colon follows must have its digits.
    const bool atEnd = pos == text.size();
    if (!partial && (digits == 0 || pointWithoutDigits)) {
      return false;
    }
    if (atEnd) {
      return true;
    }
    // Anything left over must be a colon with another part to follow.
    if (text[pos] != ':' || part + 1 == m_shape.parts || (part == 0 && digits == 0)) {
      return false;
    }
    ++pos;
  }
  // Reached only if the shape allows no parts, since the last part returns from inside the loop.
  return false;
}

// The comparison is exact, including case, and an empty list accepts nothing.
bool StringLookupValidator::Validate(const std::string& text) {
  for (const std::string& allowed : m_allowed) {
    if (allowed == text) {
      return true;
    }
  }
  return false;
}

bool StringLookupValidator::ValidatePartial(const std::string& /*text*/) { return true; }

std::string StringLookupValidator::GetErrorString() {
  return !m_error.empty() ? m_error : "value must be selected from dropdown";
}

// Results start as false, so before the first Validate every member counts as failed in the
// message.
CompositeValidator::CompositeValidator(std::vector<std::shared_ptr<IValidator>> members, int mode) : m_mode(mode) {
  for (std::shared_ptr<IValidator>& member : members) {
    m_entries.push_back({false, std::move(member)});
  }
}

// With no members, kAll accepts and the other mode refuses.
bool CompositeValidator::Combine(const std::vector<bool>& results) const {
  if (m_mode == kAll) {
    for (const bool result : results) {
      if (!result) {
        return false;
      }
    }
    return true;
  }
  for (const bool result : results) {
    if (result) {
      return true;
    }
  }
  return false;
}

bool CompositeValidator::Validate(const std::string& text) {
  std::vector<bool> results;
  // Every member is run even when the outcome is already settled, because GetErrorString needs a
  // fresh result from each. A null member counts as failed.
  for (Entry& entry : m_entries) {
    entry.lastResult = entry.validator != nullptr && entry.validator->Validate(text);
    results.push_back(entry.lastResult);
  }
  return Combine(results);
}

bool CompositeValidator::ValidatePartial(const std::string& text) {
  std::vector<bool> results;
  // The stored results are left alone, so typing does not alter what GetErrorString reports about
  // the last full check.
  for (const Entry& entry : m_entries) {
    results.push_back(entry.validator != nullptr && entry.validator->ValidatePartial(text));
  }
  return Combine(results);
}

std::string CompositeValidator::GetErrorString() {
  const char* joint = m_mode == kAll ? " and\n" : " or\n";
  std::string message;
  for (const Entry& entry : m_entries) {
    if (entry.lastResult || entry.validator == nullptr) {
      continue;
    }
    // A member's IHasErrorString text takes precedence over its plain validator text. Two failures
    // under kAll read as the first text, " and", a line break and the second.
    auto* named = dynamic_cast<IHasErrorString*>(entry.validator.get());
    const std::string text = named != nullptr ? named->GetErrorString() : entry.validator->GetErrorString();
    if (!message.empty()) {
      message += joint;
    }
    message += text;
  }
  return message;
}

// Limits given in the wrong order are swapped, so the range is not empty by accident.
DoubleRangeValidator::DoubleRangeValidator(double min, double max)
    : m_min(std::min(min, max)), m_max(std::max(min, max)) {}

bool DoubleRangeValidator::Validate(const std::string& text) {
  if (text.empty() || !validators::IsDecimalText(text, true)) {
    return false;
  }
  const std::optional<double> value = validators::ReadDouble(text);
  return value && *value >= m_min && *value <= m_max;
}

bool DoubleRangeValidator::ValidatePartial(const std::string& text) {
  if (text.empty()) {
    return true;
  }
  // A sign that cannot lead into the range is refused at once: with a minimum of 0, no minus can
  // be typed.
  if ((text.front() == '-' && m_min >= 0.0) || (text.front() == '+' && m_max <= 0.0)) {
    return false;
  }
  // These beginnings hold no number yet, so the conversion below would refuse them.
  if (text == "." || text == "-" || text == "+") {
    return true;
  }
  // The range is not checked here, because a number may pass through values outside it while being
  // typed.
  return validators::IsDecimalText(text, false) && validators::ReadDouble(text).has_value();
}

std::string DoubleRangeValidator::GetErrorString() {
  return validators::RangeMessage(m_error, fmt::format("{:.6f}", m_min), fmt::format("{:.6f}", m_max));
}

}  // namespace qv::dlg
