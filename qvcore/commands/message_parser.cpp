/*
 * Turns one received text into at most one post to the window peer. The text passes the refusal
 * check first, then the parser, then a dispatch that looks at the parsed action before the kind,
 * and the poster makes the final decision by reporting whether a peer was there to take the post.
 * The poster's peer and refusal reason share one mutex, and each method locks it for its whole
 * body. Failures along the way end in a log line rather than a return value.
 */
#include "qvcore/commands/message_parser.h"

#include <exception>
#include <limits>
#include <utility>

#include "common/log.h"
#include "common/outside_text.h"
#include "file/io/text_command.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv {

void TextCommandPoster::Attach(IWindowPeer* peer) {
  const std::lock_guard lock(m_mutex);
  m_peer = peer;
}

bool TextCommandPoster::IsAttached() const {
  const std::lock_guard lock(m_mutex);
  return m_peer != nullptr;
}

void TextCommandPoster::SetRefusal(std::string reason) {
  const std::lock_guard lock(m_mutex);
  m_refusal = std::move(reason);
}

std::string TextCommandPoster::GetRefusal() const {
  const std::lock_guard lock(m_mutex);
  return m_refusal;
}

// The peer is called with the mutex held, and the mutex is not recursive, so the peer's
// PostCommand must not call back into this poster on the same thread.
bool TextCommandPoster::PostCommand(int commandId) {
  const std::lock_guard lock(m_mutex);
  if (m_peer == nullptr) {
    return false;
  }
  m_peer->PostCommand(commandId);
  return true;
}

bool TextCommandPoster::PostWindowMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam) {
  const std::lock_guard lock(m_mutex);
  if (m_peer == nullptr) {
    return false;
  }
  m_peer->PostMessage(message, wParam, lParam);
  return true;
}

std::optional<std::int32_t> ReadTextCommandNumber(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  // Without this check "" and "-" would skip the loop and read as 0.
  if (digits.empty()) {
    return std::nullopt;
  }
  // Accumulated as a negative number, whose range holds the smallest int32.
  std::int64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    // For "-12" the value goes 0, -1, -12; "12" takes the same path and is negated after the loop.
    value = value * 10 - (c - '0');
    // Checked after each digit, so a long run of digits stops here well before the 64-bit value
    // could overflow.
    if (value < std::numeric_limits<std::int32_t>::min()) {
      return std::nullopt;
    }
  }
  if (!negative) {
    value = -value;
    // "2147483648" passes the loop as -2147483648, which is in range, but its positive form is one
    // too large and is refused here.
    if (value > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
  }
  return static_cast<std::int32_t>(value);
}

namespace message_parser_detail {

void LogPosted(const std::string& text, bool posted) {
  if (posted) {
    QV_LOG_INFO("listener received {}", OutsideText(text));
  } else {
    QV_LOG_WARN("listener dropped {}: the main window is not ready", OutsideText(text));
  }
}

void PostParsed(const std::string& text, const TextCommand& command, TextCommandPoster& poster) {
  if (!command.kind) {
    return;
  }
  // An action settles the matter: the kind and argument are not looked at, even when the action is
  // unknown.
  if (command.action) {
    if (*command.action == kTextActionRefresh) {
      LogPosted(text, poster.PostCommand(kRefreshCommandId));
    } else if (*command.action == kTextActionFlipTickDisplay) {
      LogPosted(text, poster.PostCommand(kFlipTickDisplayCommandId));
    } else {
      QV_LOG_ERROR("unrecognised action in {}", OutsideText(text));
    }
    return;
  }
  if (*command.kind == kTextCommandPostCommand) {
    if (const std::optional<std::int32_t> id = ReadTextCommandNumber(command.argument)) {
      LogPosted(text, poster.PostCommand(*id));
    } else {
      QV_LOG_ERROR("command in {} carries no id to post", OutsideText(text));
    }
  } else if (*command.kind == kTextCommandSetPlayTick) {
    // Only a whole number moves the play position: anything else would
    // send it to the start.
    const std::optional<std::int32_t> tick = ReadTextCommandNumber(command.argument);
    if (!tick) {
      QV_LOG_ERROR("{} carries no tick", OutsideText(text));
      return;
    }
    // A negative tick travels sign-extended, as a window message's first
    // parameter does.
    const auto wParam = static_cast<std::uint64_t>(static_cast<std::int64_t>(*tick));
    LogPosted(text, poster.PostWindowMessage(kSetPlayTickMessage, wParam, 0));
  } else {
    QV_LOG_ERROR("unrecognised command {}", OutsideText(text));
  }
}

}  // namespace message_parser_detail

void ParseAndPostTextCommand(const std::string& text, TextCommandPoster& poster) {
  try {
    // GetRefusal returns a copy, so the mutex is free again while the refusal is logged.
    if (const std::string refusal = poster.GetRefusal(); !refusal.empty()) {
      QV_LOG_WARN("text command {} refused: {}", OutsideText(text), refusal);
      return;
    }
    const TextCommand command = ParseTextCommand(
        text, [&text](const std::string& message) { QV_LOG_ERROR("error {} while parsing {}", OutsideText(message), OutsideText(text)); });
    message_parser_detail::PostParsed(text, command, poster);
  } catch (const std::exception& error) {
    // Only a failing log sink or an exhausted heap gets here; the listener
    // thread must go on serving.
    QV_LOG_ERROR("text command {} failed: {}", OutsideText(text), error.what());
  } catch (...) {
    QV_LOG_ERROR("text command {} failed: an unknown error", OutsideText(text));
  }
}

}  // namespace qv
