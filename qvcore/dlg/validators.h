#pragma once

// The validators dialogs put on their text fields. The dialog peer asks the
// partial check after every change of the text (a refused change is undone
// with a beep) and the whole check on OK (a refused text stops OK with a box
// showing the validator's message). A validator handed to the peer belongs
// to it; members of a composite are shared, so one validator may sit in
// several composites of a dialog. User-interface thread only.

#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qvcleancore/window/idialog.h"

namespace qv::dlg {

// The face through which a composite asks a member for its message.
class IHasErrorString {
 public:
  virtual ~IHasErrorString() = default;
  virtual std::string GetErrorString() = 0;
};

// The longest text a checked field takes: far more than any number it holds
// needs. Longer texts are refused before they are looked at, so a pasted
// block of text costs nothing.
inline constexpr std::size_t kLongestFieldText = 64;

// A whole number within min and max, both included: one optional "+", then
// an optional "-", then only digits; a number beyond 32 bits is refused, not
// wrapped. While typing, digits and the signs the range allows pass in any
// order.
class RangeValidator : public IHasErrorString, public IValidator {
 public:
  RangeValidator(int min, int max) : m_min(min), m_max(max) {}
  bool Validate(const std::string& text) override;
  bool ValidatePartial(const std::string& text) override;
  // "value must be in range MIN to MAX" unless replaced.
  std::string GetErrorString() override;
  void SetErrorString(std::string text) { m_error = std::move(text); }

 private:
  int m_min;
  int m_max;
  std::string m_error;
};

// The whole text matches a regular expression (ECMAScript, case-sensitive):
// the full pattern on OK, the partial one while typing. A pattern that does
// not compile refuses everything, and so does a text longer than
// kLongestFieldText (the matcher's depth grows with the text).
class RegexValidator : public IValidator {
 public:
  RegexValidator(std::string fullPattern, std::string partialPattern, std::string error = {});
  bool Validate(const std::string& text) override;
  bool ValidatePartial(const std::string& text) override;
  // "value does not match expression FULL" unless given or replaced.
  std::string GetErrorString() override;
  void SetErrorString(std::string text) { m_error = std::move(text); }

 private:
  struct Pattern {
    std::string text;
    std::optional<std::regex> compiled;
  };
  static Pattern Compile(std::string text);
  static bool Matches(const Pattern& pattern, const std::string& text);

  Pattern m_full;
  Pattern m_partial;
  std::string m_error;
};

// The forms of number field the dialogs check by a plain scan of the text:
// a number or up to three numbers joined by colons (a bar:beat:tick
// position), each within the 32-bit range.
struct NumberFieldShape {
  // Letters that may stand first, one of them at most ("pb" for Go To).
  std::string_view prefixes;
  // Each number may carry a "+" or "-".
  bool signs = false;
  // Numbers joined by ":", 1 to 3.
  int parts = 1;
  // The number may have a point and digits after it.
  bool fraction = false;
  // The empty text is a whole value (otherwise it passes only while typing).
  bool emptyIsValue = false;
  // "[multiple]" is a value; while typing, "[" with lower-case letters and
  // an optional closing "]" passes.
  bool placeholder = false;
};

// A field checked against a NumberFieldShape: the whole text on OK; while
// typing, every beginning of such a text (empty parts after a colon, a sign
// or a point waiting for its digits). A number beyond the 32-bit range and a
// text longer than kLongestFieldText are refused in both.
class NumberFieldValidator : public IValidator {
 public:
  NumberFieldValidator(NumberFieldShape shape, std::string error) : m_shape(shape), m_error(std::move(error)) {}
  bool Validate(const std::string& text) override;
  bool ValidatePartial(const std::string& text) override;
  std::string GetErrorString() override { return m_error; }

 private:
  bool Scan(std::string_view text, bool partial) const;

  NumberFieldShape m_shape;
  std::string m_error;
};

// The Go To dialog's field: a number, optionally after a lower-case "p"
// (page) or "b" (bar), or nothing.
class GotoValueValidator final : public NumberFieldValidator {
 public:
  GotoValueValidator()
      : NumberFieldValidator(NumberFieldShape{"pb", false, 1, false, true, false}, "Invalid goto value") {}
};

// One of a list of texts, exactly; typing is never refused.
class StringLookupValidator : public IHasErrorString, public IValidator {
 public:
  explicit StringLookupValidator(std::vector<std::string> allowed) : m_allowed(std::move(allowed)) {}
  bool Validate(const std::string& text) override;
  bool ValidatePartial(const std::string& text) override;
  // "value must be selected from dropdown" unless replaced.
  std::string GetErrorString() override;
  void SetErrorString(std::string text) { m_error = std::move(text); }

 private:
  std::vector<std::string> m_allowed;
  std::string m_error;
};

// Several validators over one text: in mode kAll every member must accept,
// in any other mode one accepting member is enough. Every member is asked,
// and the message names the members that refused the last whole check.
class CompositeValidator final : public IValidator {
 public:
  static constexpr int kAll = 0;
  static constexpr int kAny = 1;

  CompositeValidator(std::vector<std::shared_ptr<IValidator>> members, int mode);
  bool Validate(const std::string& text) override;
  bool ValidatePartial(const std::string& text) override;
  // The refusing members' messages joined by " and" (mode all) or " or"
  // (mode any) and a line break; before any whole check every member counts
  // as refusing.
  std::string GetErrorString() override;

 private:
  struct Entry {
    bool lastResult = false;
    std::shared_ptr<IValidator> validator;
  };
  bool Combine(const std::vector<bool>& results) const;

  std::vector<Entry> m_entries;
  int m_mode;
};

// A decimal number (an optional sign, digits with at most one point, a digit
// last; no exponent) within min and max, both included.
class DoubleRangeValidator : public IHasErrorString, public IValidator {
 public:
  // The limits are put in order when given the other way round.
  DoubleRangeValidator(double min, double max);
  explicit DoubleRangeValidator(std::pair<double, double> range) : DoubleRangeValidator(range.first, range.second) {}
  bool Validate(const std::string& text) override;
  bool ValidatePartial(const std::string& text) override;
  // "value must be in range MIN to MAX" with six decimals, unless replaced.
  std::string GetErrorString() override;
  void SetErrorString(std::string text) { m_error = std::move(text); }

 private:
  double m_min;
  double m_max;
  std::string m_error;
};

}  // namespace qv::dlg
