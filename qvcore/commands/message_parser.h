#pragma once

// Text commands from the TCP listener, turned into commands and messages
// posted to the frame window. The listener calls this on its own thread; the
// posted work runs later on the user-interface thread.
//
// The listener thread must never reach the frame window object itself: the
// listener starts before the frame's native window exists and may still
// receive a text while (or after) the frame is destroyed. So texts go
// through a TextCommandPoster that the frame attaches to its peer once the
// native window exists and detaches before it goes; the listener's callback
// holds the poster (shared), never the frame. Texts that arrive while no
// peer is attached are logged and dropped.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class IWindowPeer;

// The frame window's commands and message that text commands can reach.
inline constexpr int kRefreshCommandId = 662;
inline constexpr int kFlipTickDisplayCommandId = 32911;
inline constexpr unsigned kSetPlayTickMessage = 1077;

// Where text commands are posted: the frame window's peer, once attached.
// Thread-safe: attaching and detaching on the user-interface thread, posting
// from any thread. A post holds the lock while it calls the peer, so once
// Detach has returned no post reaches the peer any more.
class TextCommandPoster {
 public:
  // Null detaches.
  void Attach(IWindowPeer* peer);
  void Detach() { Attach(nullptr); }
  bool IsAttached() const;
  // While a reason is set every text is refused with it (logged, nothing
  // posted); empty accepts texts again.
  void SetRefusal(std::string reason);
  std::string GetRefusal() const;

  // False when no peer is attached (nothing was posted).
  bool PostCommand(int commandId);
  bool PostWindowMessage(unsigned message, std::uint64_t wParam, std::int64_t lParam);

 private:
  mutable std::mutex m_mutex;
  IWindowPeer* m_peer = nullptr;
  std::string m_refusal;
};

// The whole text as an optional "-" and then only decimal digits, within the
// 32-bit signed range; empty otherwise ("+5", " 5", "-", "" are not numbers).
std::optional<std::int32_t> ReadTextCommandNumber(std::string_view text);

// Parses one received text (see ParseTextCommand) and posts what it names:
// "refresh" command 662, "fliptickdisplay" command 32911, "setplaytick:N"
// message 1077 with N (0 when N is not a number) and 0. Logs "listener
// received {}" at info for every post, and at error "error {} while parsing
// {}", "unrecognised action in {}", "command in {} carries no id to post" or
// "unrecognised command {}"; a text that names something while no peer is
// attached is logged at warning and dropped. The text, and the parser's
// message, go into the log as OutsideText: escaped and cut to 200 bytes.
// Throws nothing.
void ParseAndPostTextCommand(const std::string& text, TextCommandPoster& poster);

}  // namespace qv
