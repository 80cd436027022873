#pragma once

// Sets or unsets an environment variable for the life of the object and puts
// the previous state back afterwards.

#include <optional>
#include <string>

namespace qv::test {

class ScopedEnv {
 public:
  // value empty optional: the variable is unset.
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  static void Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

}  // namespace qv::test
