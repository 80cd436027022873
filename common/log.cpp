#include "common/log.h"

#include "common/logger.h"

namespace qv::log {

std::string QualifiedFunctionName(std::string_view pretty) {
  // GCC appends template arguments as " [with T = ...]"; they are not part of
  // the name.
  if (const auto with = pretty.find(" [with "); with != std::string_view::npos) {
    pretty = pretty.substr(0, with);
  }
  const auto close = pretty.rfind(')');
  if (close == std::string_view::npos) {
    return std::string(pretty);
  }
  // Walk back to the '(' that opens the parameter list.
  int depth = 0;
  std::size_t open = std::string_view::npos;
  for (std::size_t i = close + 1; i-- > 0;) {
    if (pretty[i] == ')') {
      ++depth;
    } else if (pretty[i] == '(' && --depth == 0) {
      open = i;
      break;
    }
  }
  if (open == std::string_view::npos || open == 0) {
    return std::string(pretty);
  }
  // The name starts after the last blank outside template brackets (the blank
  // that ends the return type); "operator()" and friends keep their brackets.
  std::size_t start = 0;
  int angle = 0;
  for (std::size_t i = open; i-- > 0;) {
    const char c = pretty[i];
    if (c == '>') {
      ++angle;
    } else if (c == '<') {
      --angle;
    } else if (c == ' ' && angle <= 0) {
      const auto before = pretty.substr(0, i);
      // "operator new" and conversion operators contain a blank of their own.
      if (before.ends_with("operator")) {
        continue;
      }
      start = i + 1;
      break;
    }
  }
  return std::string(pretty.substr(start, open - start));
}

std::shared_ptr<spdlog::logger> DebugLoggerForMacros() { return ::logger::GetDebugLogger(); }

}  // namespace qv::log
