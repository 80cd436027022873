#include "qvcore/listener/server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "common/log.h"

// The network side keeps the names it has always had, outside the program's
// namespace: Server (the IServer), server (the acceptor) and session (one
// connection).
namespace qvlistener {

using boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kChunkSize = 1024;
// After an accept error (out of descriptors, for one) the next accept waits
// this long, so a lasting error does not spin the listener thread.
constexpr auto kAcceptRetryDelay = std::chrono::milliseconds(100);
// Text without a line break is handed over once the peer has sent nothing
// more for this long.
constexpr auto kQuietTime = std::chrono::milliseconds(30);

// What the acceptor and its sessions share. Sessions can outlive the
// acceptor (they die with the I/O context), so they hold it shared. Touched
// on the listener thread only.
struct SharedState {
  explicit SharedState(const qv::ListenerLimits& limits)
      : limits(limits), tokens(static_cast<double>(limits.burstChunks)), refilled(Clock::now()) {}

  // Takes one chunk from the budget; otherwise returns how long to wait
  // until there is one again.
  Clock::duration TakeChunk() {
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - refilled).count();
    refilled = now;
    tokens = std::min(static_cast<double>(limits.burstChunks), tokens + elapsed * limits.chunksPerSecond);
    if (tokens >= 1.0) {
      tokens -= 1.0;
      return Clock::duration::zero();
    }
    const double seconds = (1.0 - tokens) / limits.chunksPerSecond;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)) +
           Clock::duration(1);
  }

  qv::ListenerLimits limits;
  double tokens;
  Clock::time_point refilled;
  int sessions = 0;
  bool refusing = false;
};

class session : public std::enable_shared_from_this<session> {
 public:
  session(tcp::socket socket, std::shared_ptr<SharedState> state)
      : m_socket(std::move(socket)),
        m_wait(m_socket.get_executor()),
        m_idle(m_socket.get_executor()),
        m_state(std::move(state)),
        m_deadline(Clock::now() + m_state->limits.idleTimeout),
        m_quiet(m_socket.get_executor()) {
    ++m_state->sessions;
  }
  ~session() { --m_state->sessions; }
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  void do_read(const qv::ListenerCallback& callback) {
    if (const Clock::duration wait = m_state->TakeChunk(); wait > Clock::duration::zero()) {
      // Waiting for the budget is the listener's doing, not the peer's: the
      // peer's time runs on after it.
      m_idle.cancel();
      m_deadline += wait;
      m_wait.expires_after(wait);
      m_wait.async_wait([self = shared_from_this(), callback](const boost::system::error_code& error) {
        if (!error) {
          self->do_read(callback);
        }
      });
      return;
    }
    arm_idle();
    m_socket.async_read_some(boost::asio::buffer(m_data),
                             [self = shared_from_this(), callback](const boost::system::error_code& error,
                                                                   std::size_t length) {
                               // A failed read, the peer's close included, ends the session: nothing
                               // refers to it any more, so it goes and its socket closes.
                               if (!error) {
                                 self->do_write(length, callback);
                               } else {
                                 self->end_connection(callback);
                               }
                             });
  }

  void do_write(std::size_t length, const qv::ListenerCallback& callback) {
    arm_idle();
    boost::asio::async_write(m_socket, boost::asio::buffer(m_data.data(), length),
                             [self = shared_from_this(), length, callback](const boost::system::error_code& error,
                                                                           std::size_t /*written*/) {
                               // The chunk is handed over whether or not its echo went out.
                               self->hand_over(length, callback);
                               if (!error) {
                                 self->do_read(callback);
                               } else {
                                 self->end_connection(callback);
                               }
                             });
  }

 private:
  // Closes the connection when its time runs out: the idle time after its
  // start or its last command (a line with more than blanks). Reads of
  // anything else do not extend it, so a peer that trickles bytes or sends
  // empty lines cannot hold its place for ever. The wait holds no reference:
  // a session that ends otherwise goes at once.
  void arm_idle() {
    m_idle.expires_at(m_deadline);
    m_idle.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
      if (error) {
        return;  // armed again, or the session is going
      }
      if (const std::shared_ptr<session> self = weak.lock()) {
        QV_LOG_INFO("listener closed a connection idle for {} ms", self->m_state->limits.idleTimeout.count());
        boost::system::error_code ignored;
        self->m_socket.close(ignored);
      }
    });
  }

  // The chunk's text joins the text held from the chunks before it, which
  // is handed over when a chunk ends with a line break, or once the peer has
  // sent nothing more for a moment: a command sent with or without a line
  // break arrives whole, and commands sent together arrive together. A line
  // that reaches a chunk's size before its line break is no command: all of
  // it is dropped, however the peer cut it up.
  void hand_over(std::size_t length, const qv::ListenerCallback& callback) {
    std::string_view chunk(m_data.data(), length);
    while (!chunk.empty()) {
      const std::size_t lineEnd = chunk.find('\n');
      const bool ended = lineEnd != std::string_view::npos;
      const std::string_view piece = ended ? chunk.substr(0, lineEnd + 1) : chunk;
      chunk.remove_prefix(piece.size());
      const std::size_t lineSoFar = m_held.size() - m_lineStart;
      if (m_longText == 0 && lineSoFar + piece.size() - (ended ? 1 : 0) >= kChunkSize) {
        m_longText = lineSoFar;
        m_held.resize(m_lineStart);
      }
      if (m_longText > 0) {
        m_longText += piece.size();
        if (ended) {
          end_long_text();
        }
        continue;
      }
      if (ended && HoldsCommand(m_held, m_lineStart, piece)) {
        m_deadline = Clock::now() + m_state->limits.idleTimeout;
      }
      m_held.append(piece);
      if (ended) {
        m_lineStart = m_held.size();
      }
    }
    if (!m_held.empty() && m_lineStart == m_held.size()) {
      m_quiet.cancel();
      call(callback, take_held(m_held.size()));
    } else if (m_lineStart >= kChunkSize) {
      // Many lines without a pause: the whole ones go on, so that what is
      // held stays within a few chunks.
      call(callback, take_held(m_lineStart));
    }
    if (!m_held.empty()) {
      m_quiet.expires_after(kQuietTime);
      m_quiet.async_wait([weak = weak_from_this(), callback](const boost::system::error_code& error) {
        const std::shared_ptr<session> self = weak.lock();
        if (!error && self != nullptr && !self->m_held.empty()) {
          call(callback, self->take_held(self->m_held.size()));
        }
      });
    }
  }

  // Whether the line that the piece ends (its start held from `lineStart`)
  // holds more than blanks and its line break: only a command keeps the
  // connection's place, so that peers sending empty lines cannot keep every
  // other client out.
  static bool HoldsCommand(const std::string& held, std::size_t lineStart, std::string_view piece) {
    constexpr std::string_view kBlank = " \t\r\n";
    return std::string_view(held).substr(lineStart).find_first_not_of(kBlank) != std::string_view::npos ||
           piece.find_first_not_of(kBlank) != std::string_view::npos;
  }

  // The first `count` bytes of the held text, which are taken from it.
  std::string take_held(std::size_t count) {
    std::string text = m_held.substr(0, count);
    m_held.erase(0, count);
    m_lineStart = m_lineStart > count ? m_lineStart - count : 0;
    return text;
  }

  // The peer is gone: what it sent last is handed over.
  void end_connection(const qv::ListenerCallback& callback) {
    end_long_text();
    m_quiet.cancel();
    if (!m_held.empty()) {
      call(callback, take_held(m_held.size()));
    }
  }

  static void call(const qv::ListenerCallback& callback, std::string text) {
    try {
      callback(std::move(text));
    } catch (const std::exception& error) {
      QV_LOG_ERROR("listener callback failed: {}", error.what());
    } catch (...) {
      QV_LOG_ERROR("listener callback failed: an unknown error");
    }
  }

  void end_long_text() {
    if (m_longText > 0) {
      QV_LOG_WARN("listener ignored a text of {} bytes", m_longText);
      m_longText = 0;
    }
  }

  tcp::socket m_socket;
  std::array<char, kChunkSize> m_data{};
  boost::asio::steady_timer m_wait;
  boost::asio::steady_timer m_idle;
  std::shared_ptr<SharedState> m_state;
  // When the connection is closed unless a command arrives first.
  Clock::time_point m_deadline;
  boost::asio::steady_timer m_quiet;
  // Text received and not handed over yet: whole lines, then the start of
  // one (from m_lineStart), which is shorter than a chunk.
  std::string m_held;
  std::size_t m_lineStart = 0;
  // The bytes so far of a text too long to be a command; 0 outside one.
  std::size_t m_longText = 0;
};

class server {
 public:
  server(boost::asio::io_context& io, int port, const qv::ListenerLimits& limits, const qv::ListenerCallback& callback)
      : m_acceptor(io), m_retry(io), m_state(std::make_shared<SharedState>(limits)) {
    const tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(),
                                 static_cast<std::uint16_t>(static_cast<unsigned>(port) & 0xFFFFU));
    m_acceptor.open(endpoint.protocol());
#ifdef _WIN32
    // Windows' address reuse would let another socket bind the same port and
    // take connections meant for us; exclusive use is its safe form.
    boost::system::error_code ignored;
    m_acceptor.set_option(boost::asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true),
                          ignored);
#else
    // Rebinding at once after a restart, while old connections linger.
    m_acceptor.set_option(tcp::acceptor::reuse_address(true));
#endif
    m_acceptor.bind(endpoint);
    m_acceptor.listen(boost::asio::socket_base::max_listen_connections);
    do_accept(callback);
  }

  void do_accept(const qv::ListenerCallback& callback) {
    m_acceptor.async_accept([this, callback](const boost::system::error_code& error, tcp::socket socket) {
      if (error == boost::asio::error::operation_aborted) {
        return;  // the acceptor is closing
      }
      if (!error) {
        accepted(std::move(socket), callback);
        do_accept(callback);
        return;
      }
      m_retry.expires_after(kAcceptRetryDelay);
      m_retry.async_wait([this, callback](const boost::system::error_code& waitError) {
        if (!waitError) {
          do_accept(callback);
        }
      });
    });
  }

 private:
  void accepted(tcp::socket socket, const qv::ListenerCallback& callback) {
    if (m_state->sessions >= m_state->limits.maxSessions) {
      if (!m_state->refusing) {
        QV_LOG_WARN("listener refused a connection: {} connections are open already", m_state->sessions);
        m_state->refusing = true;
      }
      boost::system::error_code ignored;
      socket.close(ignored);
      return;
    }
    m_state->refusing = false;
    std::make_shared<session>(std::move(socket), m_state)->do_read(callback);
  }

  tcp::acceptor m_acceptor;
  boost::asio::steady_timer m_retry;
  std::shared_ptr<SharedState> m_state;
};

class Server final : public qv::IServer {
 public:
  Server(int port, const qv::ListenerCallback& callback, const qv::ListenerLimits& limits)
      : m_server(std::make_unique<server>(m_io, port, limits, callback)) {
    m_thread = std::thread([this] { Run(); });
  }

  ~Server() override {
    Stop();
    if (m_thread.joinable()) {
      if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
      } else {
        m_thread.join();
      }
    }
    // The acceptor closes first; destroying the I/O context then drops the
    // pending operations, and with them the sessions and their sockets.
    m_server.reset();
  }

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void Stop() override { m_io.stop(); }

  void Join() override {
    if (!m_thread.joinable()) {
      return;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
      QV_LOG_ERROR("the listener cannot wait for itself");
      return;
    }
    m_thread.join();
  }

 private:
  void Run() {
    // A handler that throws would end run(); the listener serves on.
    for (;;) {
      try {
        m_io.run();
        return;
      } catch (const std::exception& error) {
        QV_LOG_ERROR("listener handler failed: {}", error.what());
      } catch (...) {
        QV_LOG_ERROR("listener handler failed: an unknown error");
      }
    }
  }

  boost::asio::io_context m_io;
  std::thread m_thread;
  std::unique_ptr<server> m_server;
};

}  // namespace qvlistener

namespace qv {

std::unique_ptr<IServer> MakeServer(int port, ListenerCallback callback, const ListenerLimits& limits) {
  if (!callback) {
    throw std::invalid_argument("the listener needs a callback");
  }
  if (limits.maxSessions < 1 || limits.chunksPerSecond < 1 || limits.burstChunks < 1 ||
      limits.idleTimeout <= std::chrono::milliseconds::zero()) {
    throw std::invalid_argument("the listener's limits must be at least 1");
  }
  return std::make_unique<qvlistener::Server>(port, callback, limits);
}

void StartServer(std::unique_ptr<IServer>& slot, int port, ListenerCallback callback, const ListenerLimits& limits) {
  try {
    std::unique_ptr<IServer> made = MakeServer(port, std::move(callback), limits);
    slot = std::move(made);
    QV_LOG_INFO("listener started on port {}", port);
  } catch (const std::exception& error) {
    QV_LOG_ERROR("{} attempting to start listener on port {}", error.what(), port);
  }
}

void StopServer(std::unique_ptr<IServer>& slot) {
  if (!slot) {
    return;
  }
  try {
    slot->Stop();
    slot->Join();
    QV_LOG_INFO("listener stopped");
  } catch (const std::exception& error) {
    QV_LOG_ERROR("error {} attempting to stop listener", error.what());
  }
  slot.reset();
}

}  // namespace qv
