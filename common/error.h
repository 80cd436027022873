#pragma once

// The error side of every value-or-error result: a code, a second number, the
// message and where the error was made.

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <utility>

#include "common/result.h"

namespace qv {

class Error {
 public:
  static constexpr std::int32_t kGeneralCode = 14;
  static constexpr std::int32_t kGeneralDetail = 1;

  // General error: code 14, detail 1.
  explicit Error(std::string message, std::source_location location = std::source_location::current())
      : m_code(kGeneralCode), m_detail(kGeneralDetail), m_message(std::move(message)), m_location(location) {}

  // Coded error; its detail is 0.
  Error(std::int32_t code, std::string message, std::source_location location = std::source_location::current())
      : m_code(code), m_detail(0), m_message(std::move(message)), m_location(location) {}

  // An error that records no place of making (its text form is the message
  // alone).
  static Error WithoutLocation(std::string message) {
    Error error(std::move(message));
    error.m_location.reset();
    return error;
  }

  std::int32_t Code() const { return m_code; }
  std::int32_t Detail() const { return m_detail; }
  const std::string& Message() const { return m_message; }
  const std::optional<std::source_location>& Location() const { return m_location; }

 private:
  std::int32_t m_code;
  std::int32_t m_detail;
  std::string m_message;
  std::optional<std::source_location> m_location;
};

// An expected value: the value or an Error.
template <typename T>
using Expected = Result<T, Error>;

// Makes the error side of a Result:
//   return Fail(Error(fmt::format("No keysig found for tick {}", tick)));
inline Unexpected<Error> Fail(Error error) { return Unexpected<Error>(std::move(error)); }

}  // namespace qv
