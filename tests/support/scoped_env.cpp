#include "tests/support/scoped_env.h"

#include <cstdlib>

#include "common/os.h"
#ifdef _WIN32
#include <windows.h>
#endif

namespace qv::test {

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
  // The process environment (what the program reads through
  // qv::os::ReadEnvironment) can hold an empty value; the C runtime's
  // copy cannot, so it is kept in step only for unset and non-empty values.
  ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
  if (!value || !value->empty()) {
    _putenv_s(name.c_str(), value ? value->c_str() : "");
  }
#else
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
#endif
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
  if (std::string previous; os::ReadEnvironment(m_name.c_str(), previous)) {
    m_previous = std::move(previous);
  }
  Set(m_name, value);
}

ScopedEnv::~ScopedEnv() { Set(m_name, m_previous); }

}  // namespace qv::test
