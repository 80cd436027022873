#pragma once

// The TCP listener: another program on this machine connects to the port
// named on the command line and sends short texts. Every chunk received is
// echoed back to its sender at once. The text is handed to the callback, on
// the listener's own thread, when a chunk ends with a line break, or once
// the peer has sent nothing more for 30 ms: a command sent on its own
// arrives whole, with or without a line break, and commands sent together
// arrive together. One read returns at most 1024 bytes.
//
// The listener accepts connections on the loopback address only: the texts
// drive the editor, and nothing on another machine may do that. It bounds
// what one peer can cost: at most `maxSessions` connections are served at
// once (further ones are closed as soon as they are accepted), and at most
// `burstChunks` chunks, refilled at `chunksPerSecond`, are read and handed
// over; beyond that the listener stops reading until the budget refills, so
// a flooding peer is slowed by its own connection's flow control and loses
// nothing. Each connection holds one 1024-byte buffer and at most one line
// of text. A connection that has sent no command (a line that holds more
// than spaces, tabs and its line break) for `idleTimeout` since it began or
// since its last one is closed (time spent waiting for the budget does not
// count), so peers that send nothing, a byte now and then, or empty lines,
// cannot hold every place for ever.
//
// No command is as long as a chunk: a line of 1024 bytes or more before its
// line break, however it arrives, is echoed but none of it is handed over,
// up to and including its line break (or the connection's end), and it is
// logged once at warning with its length, "listener ignored a text of {}
// bytes". Whatever follows its line break is handed over as usual.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace qv {

// Receives one chunk on the listener thread. What it throws is caught and
// logged there; the listener goes on serving.
using ListenerCallback = std::function<void(std::string text)>;

struct ListenerLimits {
  int maxSessions = 16;
  int chunksPerSecond = 200;
  int burstChunks = 200;
  std::chrono::milliseconds idleTimeout{30000};
};

class IServer {
 public:
  virtual ~IServer() = default;
  // Stops the listener thread's work; its run returns once the handler in
  // progress, if any, has finished. Any thread may call it, more than once.
  virtual void Stop() = 0;
  // Waits for the listener thread to end; nothing when it has ended and was
  // joined already. Never call it on the listener thread (a callback).
  virtual void Join() = 0;
};

// Opens the listener on 127.0.0.1 and the port's low 16 bits (so -1 is
// 65535) and starts its thread. Throws std::exception (a system error from
// the network library naming what failed) when the port cannot be opened,
// bound or listened on, or the thread cannot start; std::invalid_argument
// for an empty callback, limits below 1 or an idle time that is not
// positive.
std::unique_ptr<IServer> MakeServer(int port, ListenerCallback callback, const ListenerLimits& limits = {});

// The context's side. StartServer makes the listener, puts it in `slot`
// (destroying the one there before) and logs "listener started on port {}";
// when making it fails it logs "{} attempting to start listener on port {}"
// with the failure's text and the port, leaves `slot` as it was, and
// returns: the program goes on without a new listener. Throws nothing.
void StartServer(std::unique_ptr<IServer>& slot, int port, ListenerCallback callback,
                 const ListenerLimits& limits = {});

// Stops and joins the listener in `slot`, logs "listener stopped" (or "error
// {} attempting to stop listener") and destroys it; nothing when `slot` is
// empty. Once it returns, no callback runs any more and every connection is
// closed. Throws nothing.
void StopServer(std::unique_ptr<IServer>& slot);

}  // namespace qv
