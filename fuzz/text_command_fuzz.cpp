// libFuzzer target for the texts of the TCP listener: the input is one
// received text. Whatever it holds, the parser must return without an
// exception, call the error callback at most once (and only for a result
// that says there is nothing to do), and give only the shapes of result
// that its callers know: a keyword action, a play tick with a non-empty
// argument, the JSON window command, or nothing.
//
// Built by scripts/fuzz.sh; run with
//   build/fuzz/fuzz/text_command_fuzz -max_len=65536 corpus/

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "file/io/text_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  int reports = 0;
  qv::TextCommand command;
  try {
    command = qv::ParseTextCommand(text, [&](const std::string& message) {
      if (message.empty()) {
        std::abort();
      }
      ++reports;
    });
  } catch (...) {
    std::abort();  // nothing may escape the parser
  }
  if (reports > 1 || (reports == 1 && command != qv::TextCommand{})) {
    std::abort();
  }
  if (!command.kind) {
    if (command.action || !command.argument.empty()) {
      std::abort();
    }
    return 0;
  }
  if (*command.kind == qv::kTextCommandSetPlayTick) {
    // The argument is what follows the prefix in the text.
    if (command.action || command.argument.empty() ||
        text.find("setplaytick:" + command.argument) == std::string::npos) {
      std::abort();
    }
  } else if (*command.kind == qv::kTextCommandPostCommand) {
    if (!command.argument.empty()) {
      std::abort();
    }
    if (command.action && *command.action != qv::kTextActionRefresh &&
        *command.action != qv::kTextActionFlipTickDisplay) {
      std::abort();
    }
  } else {
    std::abort();
  }
  // The parser keeps no state: the same text gives the same result.
  if (qv::ParseTextCommand(text, nullptr) != command) {
    std::abort();
  }
  return 0;
}
