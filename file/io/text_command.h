#pragma once
// The short texts another process sends over the TCP listener, turned into
// what the frame window should post. Only "refresh", "fliptickdisplay",
// "setplaytick:" followed by a tick, and a JSON object whose member
// "command" is "WM_COMMAND" mean anything; a plain command id does not.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Values of TextCommand::kind.
inline constexpr std::int32_t kTextCommandPostCommand = 0;  // post a command to the frame window
inline constexpr std::int32_t kTextCommandSetPlayTick = 1;  // post the frame window's message 1077

// Values of TextCommand::action.
inline constexpr std::int32_t kTextActionRefresh = 0;
inline constexpr std::int32_t kTextActionFlipTickDisplay = 1;

struct TextCommand {
  // Absent when the text was not recognised: there is nothing to do.
  std::optional<std::int32_t> kind;
  // Present only for the two keyword texts.
  std::optional<std::int32_t> action;
  // Empty unless the text was "setplaytick:" with something after the
  // colon: then that rest, exactly as sent (not trimmed, not checked).
  std::string argument;

  bool operator==(const TextCommand&) const = default;
};

// Receives the JSON parser's message for a text that is not JSON.
using TextCommandErrorCallback = std::function<void(const std::string& message)>;

// Parses one received text. Blanks (" \f\n\r\t\v") are trimmed from both
// ends first; the keywords are case-sensitive. A text that is no keyword is
// read as one strict JSON value (no comments, nothing after the value):
//   - "refresh" / "fliptickdisplay": kind 0, action 0 / 1, empty argument;
//   - "setplaytick:" and at least one more character: kind 1, no action,
//     the rest as argument ("setplaytick:" alone is read as JSON and fails);
//   - a JSON object whose member "command" is the string "WM_COMMAND":
//     kind 0, no action, empty argument;
//   - any other JSON value: an empty result, `onError` not called;
//   - not JSON (syntax error, end of input, which is what an empty or blank
//     text gives, a number beyond a double like 1e999, invalid UTF-8): an
//     empty result after exactly one call of `onError` with the parser's
//     message.
// Keeps no state, logs nothing and may run on any thread. No exception of
// its own leaves it; one thrown by `onError` passes through. An empty
// `onError` is allowed: failures are then silent.
TextCommand ParseTextCommand(std::string_view text, const TextCommandErrorCallback& onError);

}  // namespace qv
