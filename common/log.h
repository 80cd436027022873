#pragma once

// The program's log calls. Every record carries its source location: the file
// and line, and the calling function's qualified name (such as
// "qv::Notifier::Notify"), which the log pattern prints and the log filter
// matches against.
//
// QV_LOG_INFO("opened {}", path) logs through the default logger; nothing is
// written (and nothing crashes) when no default logger exists.
// QV_DEBUG_LOG(spdlog::level::info, ...) logs through the debug logger, and
// does nothing when there is none.

#include <string>

#include <spdlog/spdlog.h>

namespace qv::log {

// Reduces a compiler function signature ("void qv::A::B(int) const") to the
// qualified name ("qv::A::B"). Returns the input unchanged when it has no
// parameter list.
std::string QualifiedFunctionName(std::string_view prettyFunction);

// The debug logger (see logger::GetDebugLogger), as a raw pointer kept alive
// by the caller's copy.
std::shared_ptr<spdlog::logger> DebugLoggerForMacros();

}  // namespace qv::log

#define QV_LOG_AT_(loggerPtr, lvl, ...)                                                                   \
  do {                                                                                                    \
    if (::spdlog::logger* qvLogger_ = (loggerPtr); qvLogger_ != nullptr && qvLogger_->should_log(lvl)) { \
      static const std::string qvFunction_ = ::qv::log::QualifiedFunctionName(__PRETTY_FUNCTION__);     \
      qvLogger_->log(::spdlog::source_loc{__FILE__, __LINE__, qvFunction_.c_str()}, lvl, __VA_ARGS__);    \
    }                                                                                                     \
  } while (false)

#define QV_LOG(lvl, ...) QV_LOG_AT_(::spdlog::default_logger_raw(), lvl, __VA_ARGS__)
#define QV_LOG_TRACE(...) QV_LOG(::spdlog::level::trace, __VA_ARGS__)
#define QV_LOG_DEBUG(...) QV_LOG(::spdlog::level::debug, __VA_ARGS__)
#define QV_LOG_INFO(...) QV_LOG(::spdlog::level::info, __VA_ARGS__)
#define QV_LOG_WARN(...) QV_LOG(::spdlog::level::warn, __VA_ARGS__)
#define QV_LOG_ERROR(...) QV_LOG(::spdlog::level::err, __VA_ARGS__)
#define QV_LOG_CRITICAL(...) QV_LOG(::spdlog::level::critical, __VA_ARGS__)

#define QV_DEBUG_LOG(lvl, ...)                                                          \
  do {                                                                                  \
    if (const auto qvDebugLogger_ = ::qv::log::DebugLoggerForMacros(); qvDebugLogger_) { \
      QV_LOG_AT_(qvDebugLogger_.get(), lvl, __VA_ARGS__);                               \
    }                                                                                   \
  } while (false)
