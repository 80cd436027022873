/*
 * Builds the program's loggers from a set of options and holds the state they share: the record
 * filter, the log file path and the debug logger. InitLogger opens the file sink, drops the old
 * loggers, registers the new ones and then reads the filter from the environment. From then on a
 * logger hands a record to a FilterSink, which asks PassesLogFilter before the wrapped sink writes
 * it. The order within InitLogger matters, because a logger name must be free before it is
 * registered and the macros log through whatever logger is installed at that moment.
 */
#include "common/logger.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#ifdef _WIN32
#include <spdlog/sinks/msvc_sink.h>
#else
#include <spdlog/sinks/null_sink.h>
#endif

#include "common/log.h"
#include "common/os.h"

namespace logger {
namespace {

// Held while the filter itself runs, so a filter must not log through a filtered sink or call
// SetLogFilter: the mutex is not recursive.
std::mutex g_filterMutex;
LogFilter g_filter;

std::mutex g_pathMutex;
std::string g_logFilePath;

// Read and replaced atomically, so a thread logging through the debug logger
// keeps it alive while set-up replaces it.
std::shared_ptr<spdlog::logger> g_debugLogger;

bool Contains(std::string_view haystack, const std::string& word) {
  return haystack.find(word) != std::string_view::npos;
}

}  // namespace

std::string ToLower(std::string text) {
  for (char& c : text) {
    // std::tolower is undefined for negative values, which bytes above 0x7F are where char is
    // signed.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The name "none" is not in the table and would give err, so InitLogger compares with it
// separately where it means that no logger is made.
spdlog::level::level_enum ParseLevel(std::string_view name) {
  static const std::unordered_map<std::string_view, spdlog::level::level_enum> table = {
      {"trace", spdlog::level::trace},    {"debug", spdlog::level::debug},
      {"info", spdlog::level::info},      {"warn", spdlog::level::warn},
      {"warning", spdlog::level::warn},   {"err", spdlog::level::err},
      {"error", spdlog::level::err},      {"critical", spdlog::level::critical},
      {"fatal", spdlog::level::critical}, {"off", spdlog::level::off},
  };
  const auto it = table.find(name);
  return it == table.end() ? spdlog::level::err : it->second;
}

std::string GetLogFilePath() {
  std::lock_guard lock(g_pathMutex);
  return g_logFilePath;
}

void SetLogFilePath(std::string path) {
  std::lock_guard lock(g_pathMutex);
  g_logFilePath = std::move(path);
}

void SetLogFilter(LogFilter filter) {
  std::lock_guard lock(g_filterMutex);
  g_filter = std::move(filter);
}

bool PassesLogFilter(const spdlog::details::log_msg& msg) {
  std::lock_guard lock(g_filterMutex);
  return !g_filter || g_filter(msg);
}

std::shared_ptr<spdlog::logger> GetDebugLogger() { return std::atomic_load(&g_debugLogger); }

void SetDebugLogger(std::shared_ptr<spdlog::logger> debugLogger) {
  std::atomic_store(&g_debugLogger, std::move(debugLogger));
}

// Blanks are trimmed around a word but kept inside it, and empty words are dropped: "a b , ,c"
// gives "a b" and "c".
std::vector<std::string> SplitFilterWords(std::string_view value) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos <= value.size()) {
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) {
      ++pos;
    }
    const auto comma = value.find(',', pos);
    const auto end = comma == std::string_view::npos ? value.size() : comma;
    auto word = value.substr(pos, end - pos);
    while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) {
      word.remove_suffix(1);
    }
    if (!word.empty()) {
      words.emplace_back(word);
    }
    if (comma == std::string_view::npos) {
      break;
    }
    pos = comma + 1;
  }
  return words;
}

void ApplyLogFilterFromEnv() {
  std::string value;
  if (!qv::os::ReadEnvironment("qv_log_filter", value) || value.empty() || value == "*") {
    SetLogFilter({});
    return;
  }
  auto words = SplitFilterWords(value);
  // A value such as " , " has no words; a filter built from it would reject every record instead
  // of passing them.
  if (words.empty()) {
    SetLogFilter({});
    return;
  }
  // The lambda owns the words, because value is gone by the time records arrive. One matching word
  // is enough, and "*" among other words is matched as plain text.
  SetLogFilter([words = std::move(words)](const spdlog::details::log_msg& msg) {
    // A record logged without a source location has null names, from which a string_view must not
    // be built. As empty text they match no word, so such a record is dropped.
    const std::string_view file = msg.source.filename != nullptr ? msg.source.filename : "";
    const std::string_view function = msg.source.funcname != nullptr ? msg.source.funcname : "";
    for (const auto& word : words) {
      if (Contains(file, word) || Contains(function, word)) {
        return true;
      }
    }
    return false;
  });
}

std::shared_ptr<spdlog::sinks::sink> MakeFilterSink(std::shared_ptr<spdlog::sinks::sink> wrapped) {
  return std::make_shared<FilterSink>(std::move(wrapped));
}

std::shared_ptr<spdlog::sinks::sink> MakeFileSink(const LoggerOptions& options) {
  // The last argument, false, means that an existing file is continued and not rotated when it is
  // opened.
  auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
      options.fileName, static_cast<std::size_t>(options.maxFileSize), static_cast<std::size_t>(options.maxFiles),
      false);
  file->set_level(spdlog::level::trace);
  return MakeFilterSink(std::move(file));
}

std::vector<spdlog::sink_ptr> MakeConsoleSinks() {
  auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
  return {MakeFilterSink(std::move(console))};
}

std::shared_ptr<spdlog::sinks::sink> MakeDebuggerSink() {
#ifdef _WIN32
  return MakeFilterSink(std::make_shared<spdlog::sinks::msvc_sink_mt>());
#else
  // No debugger output channel off Windows.
  return MakeFilterSink(std::make_shared<spdlog::sinks::null_sink_mt>());
#endif
}

// Registering throws when the name is taken, so the caller drops the old logger first. The pattern
// is set on the sinks, through FilterSink to the wrapped one, so loggers that share a sink share
// its pattern.
std::shared_ptr<spdlog::logger> MakeLogger(const std::string& name, std::vector<spdlog::sink_ptr> sinks,
                                           spdlog::level::level_enum level, bool autoFlush) {
  auto made = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
  made->set_level(level);
  made->set_pattern(kLogPattern, spdlog::pattern_time_type::local);
  made->flush_on(autoFlush ? spdlog::level::trace : spdlog::level::warn);
  spdlog::register_logger(made);
  return made;
}

namespace {

// Every log call in the program goes through the library's default logger
// without checking it. When there is none (nothing was set up yet and the
// log file cannot be opened), a console logger takes over.
void KeepAConsoleDefault() {
  if (spdlog::default_logger_raw() != nullptr) {
    return;
  }
  auto console = spdlog::stdout_color_mt("console");
  console->set_pattern(kLogPattern, spdlog::pattern_time_type::local);
  spdlog::set_default_logger(std::move(console));
}

// Level "none" makes no main logger, but dropping "app" or "console" has
// cleared the default: it becomes a logger that writes nothing. Putting the
// previous one back would keep it writing the previous log file while the
// log file path names the new one.
void KeepASilentDefault() {
  if (spdlog::default_logger_raw() != nullptr) {
    return;
  }
  // The name "app" lets the next InitLogger drop this logger like a real one.
  auto silent = std::make_shared<spdlog::logger>("app");
  silent->set_level(spdlog::level::off);
  spdlog::set_default_logger(std::move(silent));
}

}  // namespace

void InitLogger(const LoggerOptions& options) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);

  // The file comes first: a run that cannot open it changes nothing at all,
  // neither the loggers nor the log file path.
  std::shared_ptr<spdlog::sinks::sink> fileSink;
  if (!options.console) {
    try {
      fileSink = MakeFileSink(options);
    } catch (const spdlog::spdlog_ex&) {
      KeepAConsoleDefault();
      return;
    }
  }

  spdlog::drop("app");
  spdlog::drop("console");
  spdlog::drop("debug");
  // The registry and g_debugLogger each hold a reference, so both must let go. Until a new one is
  // set, QV_DEBUG_LOG does nothing.
  SetDebugLogger(nullptr);

  const std::string level = ToLower(options.level);
  const std::string debugLevel = ToLower(options.debugLevel);

  if (options.console) {
    auto sinks = MakeConsoleSinks();
    SetLogFilePath({});
    auto main = MakeLogger("console", sinks, ParseLevel(level), options.autoFlush);
    spdlog::set_default_logger(main);
    main->flush();
    QV_LOG_INFO("console logging initialised");
    if (debugLevel != "none") {
      auto debug = MakeLogger("debug", sinks, ParseLevel(debugLevel), options.autoFlush);
      SetDebugLogger(debug);
      QV_DEBUG_LOG(spdlog::level::info, "debug logging initialised, writing to the console (marked [debug])");
      debug->flush();
    }
  } else {
    SetLogFilePath(options.fileName);
    if (level != "none") {
      std::vector<spdlog::sink_ptr> sinks{fileSink};
      if (options.logEverythingToVS) {
        sinks.push_back(MakeDebuggerSink());
      }
      std::shared_ptr<spdlog::logger> main;
      if (!options.fileName.empty()) {
        main = MakeLogger("app", sinks, ParseLevel(level), options.autoFlush);
      } else {
        main = spdlog::stdout_color_mt("console", spdlog::color_mode::automatic);
        main->set_level(ParseLevel(level));
        main->set_pattern(kLogPattern, spdlog::pattern_time_type::local);
        main->flush_on(options.autoFlush ? spdlog::level::trace : spdlog::level::warn);
      }
      main->flush();
      spdlog::set_default_logger(main);
      QV_LOG_INFO("logging initialised");
    }
    if (debugLevel != "none") {
      // The debug logger shares the main logger's file sink: two rotating sinks on one file would
      // each keep their own size count and rename the file under the other. It gets the debugger
      // sink whatever logEverythingToVS says.
      auto debug = MakeLogger("debug", {fileSink, MakeDebuggerSink()}, ParseLevel(debugLevel), options.autoFlush);
      SetDebugLogger(debug);
      QV_DEBUG_LOG(spdlog::level::info, "debug logging initialised, writing to {} (marked [debug])", options.fileName);
      debug->flush();
    }
  }
  KeepASilentDefault();
  // Last, so the messages above are still judged by the filter in force before this call.
  ApplyLogFilterFromEnv();
}

}  // namespace logger
