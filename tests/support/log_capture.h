#pragma once

// Captures every record logged through the default logger while it lives, so
// tests can assert logged texts, levels and functions. The previous default
// logger comes back when the capture is destroyed. To capture the debug
// logger too, install Logger() with logger::SetDebugLogger and put the old
// one back afterwards.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

namespace qv::test {

struct LogRecord {
  spdlog::level::level_enum level;
  std::string loggerName;
  std::string message;
  std::string function;
  std::string file;
};

class LogCapture {
 public:
  // Level of the capturing logger; trace catches everything.
  explicit LogCapture(spdlog::level::level_enum level = spdlog::level::trace);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> Records() const;
  // Records whose message contains the text (at the level, if given).
  std::vector<LogRecord> Find(std::string_view text) const;
  std::vector<LogRecord> Find(spdlog::level::level_enum level, std::string_view text) const;
  bool Contains(spdlog::level::level_enum level, std::string_view text) const { return !Find(level, text).empty(); }
  std::size_t Count() const { return Records().size(); }
  void Clear();

  // The capturing logger, e.g. to install as the debug logger.
  std::shared_ptr<spdlog::logger> Logger() const { return m_logger; }

 private:
  class Sink;
  std::shared_ptr<Sink> m_sink;
  std::shared_ptr<spdlog::logger> m_logger;
  std::shared_ptr<spdlog::logger> m_previousDefault;
};

}  // namespace qv::test
