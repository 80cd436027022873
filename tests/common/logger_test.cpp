#include "common/logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <spdlog/spdlog.h>

#include "common/log.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using qv::test::LogCapture;
using qv::test::ScopedEnv;
using qv::test::TempFolder;

struct QualifiedNameCase {
  const char* pretty;
  const char* expected;
};

TEST(LogCallTest, FunctionSignaturesReduceToTheirQualifiedNames) {
  const QualifiedNameCase cases[] = {
      {"void qv::Notifier::Notify(qv::PropertyId, const std::string&)", "qv::Notifier::Notify"},
      {"int main()", "main"},
      {"qv::Notifier::Notifier()", "qv::Notifier::Notifier"},
      {"bool qv::A<int>::Get(std::map<int, int>) const", "qv::A<int>::Get"},
      {"void qv::f(T) [with T = int]", "qv::f"},
      {"std::vector<int> qv::Make(std::function<void(int)>)", "qv::Make"},
      {"void qv::X::operator()(int)", "qv::X::operator()"},
      {"noparens", "noparens"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::log::QualifiedFunctionName(c.pretty), c.expected) << c.pretty;
  }
}

TEST(LogCallTest, RecordsCarryFileLineAndQualifiedFunction) {
  LogCapture capture;
  QV_LOG_WARN("hello {}", 42);
  const auto records = capture.Find(spdlog::level::warn, "hello 42");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].file.find("logger_test.cpp"), std::string::npos);
  EXPECT_NE(records[0].function.find("RecordsCarryFileLineAndQualifiedFunction"), std::string::npos);
  EXPECT_EQ(records[0].function.find('('), std::string::npos);
}

TEST(LogCallTest, LoggingWithoutADefaultLoggerDoesNothing) {
  const auto previous = spdlog::default_logger();
  spdlog::set_default_logger(nullptr);
  QV_LOG_ERROR("nobody hears this");
  spdlog::set_default_logger(previous);
}

}  // namespace
