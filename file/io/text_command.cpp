#include "file/io/text_command.h"

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

namespace qv {
namespace {

constexpr std::string_view kCommandBlanks = " \f\n\r\t\v";
constexpr std::string_view kRefresh = "refresh";
constexpr std::string_view kFlipTickDisplay = "fliptickdisplay";
constexpr std::string_view kSetPlayTick = "setplaytick:";

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kCommandBlanks);
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(kCommandBlanks);
  return text.substr(first, last - first + 1);
}

// Whether `value` is an object whose member "command" is the string
// "WM_COMMAND" (a number or any other string is not).
bool IsWindowCommand(const nlohmann::json& value) {
  if (!value.is_object()) {
    return false;
  }
  const auto member = value.find("command");
  return member != value.end() && member->is_string() &&
         member->get_ref<const nlohmann::json::string_t&>() == "WM_COMMAND";
}

}  // namespace

TextCommand ParseTextCommand(std::string_view text, const TextCommandErrorCallback& onError) {
  const std::string_view trimmed = Trim(text);
  if (trimmed == kRefresh) {
    return TextCommand{kTextCommandPostCommand, kTextActionRefresh, {}};
  }
  if (trimmed == kFlipTickDisplay) {
    return TextCommand{kTextCommandPostCommand, kTextActionFlipTickDisplay, {}};
  }
  if (trimmed.size() > kSetPlayTick.size() && trimmed.starts_with(kSetPlayTick)) {
    return TextCommand{kTextCommandSetPlayTick, std::nullopt, std::string(trimmed.substr(kSetPlayTick.size()))};
  }

  // The message is kept and handed over after the catch, so that nothing
  // the callback does happens inside the parser's exception handling.
  std::string failure;
  bool failed = false;
  bool command = false;
  try {
    const nlohmann::json value = nlohmann::json::parse(trimmed.begin(), trimmed.end(), nullptr,
                                                       /*allow_exceptions=*/true, /*ignore_comments=*/false);
    command = IsWindowCommand(value);
  } catch (const nlohmann::json::exception& error) {
    // Syntax errors are parse_error; a number beyond a double (1e999) is
    // out_of_range: both are a text that is not a command.
    failed = true;
    failure = error.what();
  } catch (const std::exception& error) {
    // A text too large to hold as a value (bad_alloc) is not JSON we can
    // act on either.
    failed = true;
    failure = error.what();
  }
  if (failed) {
    if (onError) {
      onError(failure);
    }
    return {};
  }
  if (command) {
    return TextCommand{kTextCommandPostCommand, std::nullopt, {}};
  }
  return {};
}

}  // namespace qv
