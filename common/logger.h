#pragma once

// The program's loggers: a main logger ("app" on the rotating log file, or
// "console") that becomes the default logger, and a debug logger ("debug")
// for code switched on by debug flags. Every sink is wrapped in a
// filter_sink that drops the records the process-wide log filter (from the
// environment variable qv_log_filter) rejects.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <spdlog/details/log_msg.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>

namespace logger {

struct LoggerOptions {
  std::string fileName;
  std::string level;
  std::string debugLevel;
  bool autoFlush = false;
  std::uint64_t maxFileSize = 8388608;  // 8 MiB
  std::uint64_t maxFiles = 3;
  bool console = false;
  bool logEverythingToVS = false;
};

using LogFilter = std::function<bool(const spdlog::details::log_msg&)>;

// Builds the loggers and sinks. Never reports failure: when the log file
// cannot be opened the run stops before it changes anything (the previous
// loggers and log file path stay; a console logger when there was no default
// logger at all). With level "none" a main logger that was there is replaced
// by one that writes nothing, so nothing goes on writing an old file.
void InitLogger(const LoggerOptions& options);

// Installs the filter named by qv_log_filter (a comma-separated list of words
// matched case-sensitively against the record's source file and function), or
// clears it when the variable is unset, empty, "*" or has no words.
void ApplyLogFilterFromEnv();

// Level by name, looked up exactly (callers lower-case first); unknown names
// give err.
spdlog::level::level_enum ParseLevel(std::string_view name);

// The words of a qv_log_filter value; empty when every record passes.
std::vector<std::string> SplitFilterWords(std::string_view value);

// The log file in use; empty for console logging or when no file sink was made.
std::string GetLogFilePath();
void SetLogFilePath(std::string path);

void SetLogFilter(LogFilter filter);  // an empty filter clears it
bool PassesLogFilter(const spdlog::details::log_msg& msg);

std::shared_ptr<spdlog::logger> GetDebugLogger();  // may be empty
void SetDebugLogger(std::shared_ptr<spdlog::logger> debugLogger);

std::string ToLower(std::string text);

// A sink that passes a record to the wrapped sink only when the log filter
// accepts it. It never formats: pattern and formatter belong to the wrapped
// sink. Lock order: this sink, then the filter; this sink, then the wrapped
// sink; the filter and the wrapped sink are never held together.
template <typename Mutex>
class filter_sink final : public spdlog::sinks::base_sink<Mutex> {
 public:
  explicit filter_sink(std::shared_ptr<spdlog::sinks::sink>&& wrapped) : m_wrapped(std::move(wrapped)) {}
  ~filter_sink() override = default;

  const std::shared_ptr<spdlog::sinks::sink>& wrapped() const { return m_wrapped; }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (!PassesLogFilter(msg)) {
      return;
    }
    m_wrapped->log(msg);
  }
  void flush_() override { m_wrapped->flush(); }
  void set_pattern_(const std::string& pattern) override { m_wrapped->set_pattern(pattern); }
  void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override {
    m_wrapped->set_formatter(std::move(formatter));
  }

 private:
  std::shared_ptr<spdlog::sinks::sink> m_wrapped;
};

using FilterSink = filter_sink<std::mutex>;

// The line pattern of every logger.
inline constexpr const char* kLogPattern = "%@:[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] [%n] [%!] %v";

std::shared_ptr<spdlog::sinks::sink> MakeFilterSink(std::shared_ptr<spdlog::sinks::sink> wrapped);
std::shared_ptr<spdlog::sinks::sink> MakeFileSink(const LoggerOptions& options);  // throws spdlog_ex
std::vector<spdlog::sink_ptr> MakeConsoleSinks();
std::shared_ptr<spdlog::sinks::sink> MakeDebuggerSink();
std::shared_ptr<spdlog::logger> MakeLogger(const std::string& name, std::vector<spdlog::sink_ptr> sinks,
                                           spdlog::level::level_enum level, bool autoFlush);

}  // namespace logger
