/*
 * Records log output in memory by making a logger with its own sink spdlog's default for the
 * lifetime of a LogCapture. Log calls end up in the sink, and the query methods work on copies of
 * its records, so logging can go on while a test inspects them.
 */
#include "tests/support/log_capture.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace qv::test {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<LogRecord> Records() {
    // The same mutex base_sink holds while it calls sink_it_, so a copy never overlaps a write.
    std::lock_guard lock(mutex_);
    return m_records;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    m_records.clear();
  }

 protected:
  // Runs with the mutex already held and must not lock it again. The message only views its name
  // and text, so both are copied into strings.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    m_records.push_back(LogRecord{msg.level, std::string(msg.logger_name.data(), msg.logger_name.size()),
                                  std::string(msg.payload.data(), msg.payload.size()),
                                  msg.source.funcname != nullptr ? msg.source.funcname : "",
                                  msg.source.filename != nullptr ? msg.source.filename : ""});
  }
  void flush_() override {}

 private:
  std::vector<LogRecord> m_records;
};

LogCapture::LogCapture(spdlog::level::level_enum level)
    : m_sink(std::make_shared<Sink>()), m_previousDefault(spdlog::default_logger()) {
  m_logger = std::make_shared<spdlog::logger>("capture", m_sink);
  // Messages below this level never reach the sink.
  m_logger->set_level(level);
  spdlog::set_default_logger(m_logger);
}

LogCapture::~LogCapture() {
  // If another logger has become the default meanwhile, it is left in place and only the
  // registered name is dropped.
  if (spdlog::default_logger_raw() == m_logger.get()) {
    if (m_previousDefault) {
      spdlog::set_default_logger(m_previousDefault);
    } else {
      spdlog::drop("capture");
    }
  } else {
    spdlog::drop("capture");
  }
}

std::vector<LogRecord> LogCapture::Records() const { return m_sink->Records(); }

std::vector<LogRecord> LogCapture::Find(std::string_view text) const {
  std::vector<LogRecord> found;
  for (auto& record : Records()) {
    if (record.message.find(text) != std::string::npos) {
      // Moving is fine because Records returned a copy; the sink keeps its own.
      found.push_back(std::move(record));
    }
  }
  return found;
}

std::vector<LogRecord> LogCapture::Find(spdlog::level::level_enum level, std::string_view text) const {
  std::vector<LogRecord> found;
  for (auto& record : Records()) {
    // Matches this exact level, not more severe ones.
    if (record.level == level && record.message.find(text) != std::string::npos) {
      found.push_back(std::move(record));
    }
  }
  return found;
}

void LogCapture::Clear() { m_sink->Clear(); }

}  // namespace qv::test
