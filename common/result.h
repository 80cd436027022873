/*
 * Holds either a value or an error in one return type. A function returns a plain value for
 * success or MakeUnexpected(...) for failure, and both convert to Result implicitly; the caller
 * tests has_value() before it reads value() or error().
 */
#pragma once

// Value-or-error results. GCC 12 has no std::expected; this is the small form
// the program needs: a value (or nothing, for Result<void, E>) or an error.

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

namespace qv {

// Declared only so that it can be the default error type; code that uses Result<T> needs its
// definition.
class Error;

template <typename E>
class Unexpected {
 public:
  explicit Unexpected(E error) : m_error(std::move(error)) {}
  E& error() & { return m_error; }
  E&& error() && { return std::move(m_error); }

 private:
  E m_error;
};

template <typename E>
Unexpected<std::decay_t<E>> MakeUnexpected(E&& error) {
  return Unexpected<std::decay_t<E>>(std::forward<E>(error));
}

template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  // Chosen by index, so T and E may be the same type.
  Result(T value) : m_data(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  // G may differ from E as long as E can be built from it.
  template <typename G>
  Result(Unexpected<G> error) : m_data(std::in_place_index<1>, std::move(error).error()) {}  // NOLINT

  bool has_value() const { return m_data.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { assert(has_value()); return std::get<0>(m_data); }
  const T& value() const& { assert(has_value()); return std::get<0>(m_data); }
  T&& value() && { assert(has_value()); return std::get<0>(std::move(m_data)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & { assert(!has_value()); return std::get<1>(m_data); }
  const E& error() const& { assert(!has_value()); return std::get<1>(m_data); }

 private:
  std::variant<T, E> m_data;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  template <typename G>
  Result(Unexpected<G> error) : m_error(std::move(error).error()) {}  // NOLINT

  bool has_value() const { return !m_error.has_value(); }
  explicit operator bool() const { return has_value(); }
  // Call this only after a failure: dereferencing the optional is undefined when it is empty and
  // the assert is compiled out.
  const E& error() const { assert(m_error.has_value()); return *m_error; }

 private:
  std::optional<E> m_error;
};

}  // namespace qv
