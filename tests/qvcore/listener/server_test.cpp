// The TCP listener on the loopback address. Every wait is bounded: a client
// operation that does not finish within its time counts as failed.

#include "qvcore/listener/server.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gtest/gtest.h>

#include "qvcleancore/window/iwindow.h"
#include "qvcore/commands/message_parser.h"
#include "tests/support/fake_window.h"
#include "tests/support/log_capture.h"

namespace qv {
namespace {

using boost::asio::ip::tcp;
using namespace std::chrono_literals;

constexpr auto kWait = 10s;

// A port that was free a moment ago on the loopback address.
int FreePort() {
  boost::asio::io_context io;
  tcp::acceptor probe(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
  return probe.local_endpoint().port();
}

// The texts the listener handed over, in order, from its thread.
class Received {
 public:
  ListenerCallback Callback() {
    return [this](std::string text) {
      const std::lock_guard lock(m_mutex);
      m_texts.push_back(std::move(text));
      m_changed.notify_all();
    };
  }

  // Waits until the handed-over texts add up to `bytes` bytes.
  std::vector<std::string> WaitForBytes(std::size_t bytes) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, kWait, [&] { return Total() >= bytes; });
    return m_texts;
  }

  std::vector<std::string> Texts() {
    const std::lock_guard lock(m_mutex);
    return m_texts;
  }

 private:
  std::size_t Total() const {
    std::size_t total = 0;
    for (const std::string& text : m_texts) {
      total += text.size();
    }
    return total;
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_texts;
};

// A client whose every operation runs its own I/O context for at most kWait.
class Client {
 public:
  explicit Client(int port) : m_socket(m_io) {
    bool done = false;
    m_socket.async_connect(tcp::endpoint(boost::asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(port)),
                           [&](const boost::system::error_code& error) {
                             m_error = error;
                             done = true;
                           });
    Run(done);
    if (!done || m_error) {
      throw std::runtime_error("cannot connect to the listener: " + m_error.message());
    }
  }

  void Send(const std::string& text) {
    bool done = false;
    boost::asio::async_write(m_socket, boost::asio::buffer(text),
                             [&](const boost::system::error_code& error, std::size_t) {
                               m_error = error;
                               done = true;
                             });
    Run(done);
  }

  // Reads exactly `bytes` bytes; what arrived when the wait ran out or the
  // connection ended.
  std::string Read(std::size_t bytes) {
    std::string data(bytes, '\0');
    std::size_t got = 0;
    bool done = false;
    boost::asio::async_read(m_socket, boost::asio::buffer(data), [&](const boost::system::error_code& error,
                                                                       std::size_t length) {
      m_error = error;
      got = length;
      done = true;
    });
    Run(done);
    data.resize(got);
    return data;
  }

  // True when the listener closed the connection (a read ends without data).
  bool WasClosed() {
    char byte = 0;
    bool done = false;
    m_socket.async_read_some(boost::asio::buffer(&byte, 1), [&](const boost::system::error_code& error, std::size_t) {
      m_error = error;
      done = true;
    });
    Run(done);
    return done && m_error;
  }

  // True when the last operation found the connection closed by the
  // listener.
  bool Ended() const {
    return m_error == boost::asio::error::eof || m_error == boost::asio::error::connection_reset ||
           m_error == boost::asio::error::broken_pipe || m_error == boost::asio::error::connection_aborted;
  }

  std::string SendAndEcho(const std::string& text) {
    Send(text);
    return Read(text.size());
  }

 private:
  void Run(bool& done) {
    m_io.restart();
    m_io.run_for(kWait);
    if (!done) {
      boost::system::error_code ignored;
      m_socket.cancel(ignored);
      m_io.restart();
      m_io.run_for(1s);
    }
  }

  boost::asio::io_context m_io;
  tcp::socket m_socket;
  boost::system::error_code m_error;
};

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) {
    joined += text;
  }
  return joined;
}

class ListenerTest : public ::testing::Test {
 protected:
  void Start(const ListenerLimits& limits = {}) {
    m_port = FreePort();
    StartServer(m_server, m_port, m_received.Callback(), limits);
    ASSERT_TRUE(m_server) << "the listener did not start on port " << m_port;
  }
  void TearDown() override { StopServer(m_server); }
  // One place, closed after 300 ms without a line break.
  void StartWithOneShortLivedPlace() {
    ListenerLimits limits;
    limits.maxSessions = 1;
    limits.idleTimeout = 300ms;
    Start(limits);
  }

  test::LogCapture m_log;
  Received m_received;
  std::unique_ptr<IServer> m_server;
  int m_port = 0;
};

TEST_F(ListenerTest, ATextIsEchoedAndHandedOver) {
  Start();
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "listener started on port " + std::to_string(m_port)));
  Client client(m_port);
  EXPECT_EQ(client.SendAndEcho("refresh"), "refresh");
  EXPECT_EQ(m_received.WaitForBytes(7), std::vector<std::string>{"refresh"});

  // Two commands sent together come back together.
  const std::string both = "refresh\nfliptickdisplay\n";
  EXPECT_EQ(client.SendAndEcho(both), both);
  EXPECT_EQ(Joined(m_received.WaitForBytes(7 + both.size())), "refresh" + both);
}

TEST_F(ListenerTest, ATextLongerThanAChunkIsEchoedWholeLoggedOnceWithItsLengthAndNotHandedOver) {
  Start();
  std::string text(3000, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>('a' + i % 26);
  }
  // What follows its line break in the same chunk is a text of its own.
  const std::string sent = text + "\nrefresh";
  Client client(m_port);
  EXPECT_EQ(client.SendAndEcho(sent), sent);
  EXPECT_EQ(m_received.WaitForBytes(7), std::vector<std::string>{"refresh"});
  EXPECT_EQ(m_log.Find(spdlog::level::warn, "listener ignored a text").size(), 1U);
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "listener ignored a text of 3001 bytes"));

  // A long text that the peer's close ends is logged too.
  const std::string again(2048, 'z');
  EXPECT_EQ(client.SendAndEcho(again), again);
  StopServer(m_server);
  EXPECT_EQ(m_received.Texts(), std::vector<std::string>{"refresh"});
}

TEST_F(ListenerTest, PeerTextIsLoggedEscapedAndCutSoItCannotForgeLogLines) {
  const auto poster = std::make_shared<TextCommandPoster>();
  m_port = FreePort();
  StartServer(m_server, m_port, [poster, record = m_received.Callback()](std::string text) {
    ParseAndPostTextCommand(text, *poster);
    record(text);
  });
  ASSERT_TRUE(m_server);
  const std::string forged = "nonsense\n[2026-12-15 10:00:00.000] [info] forged\r\x1b[2J" + std::string(500, 'x');
  Client client(m_port);
  EXPECT_EQ(client.SendAndEcho(forged), forged);
  m_received.WaitForBytes(forged.size());
  StopServer(m_server);
  const auto records = m_log.Find("forged");
  ASSERT_FALSE(records.empty());
  for (const auto& record : records) {
    EXPECT_EQ(record.message.find_first_of("\n\r\x1b"), std::string::npos) << record.message;
    EXPECT_NE(record.message.find("nonsense\\n[2026-12-15"), std::string::npos) << record.message;
    EXPECT_NE(record.message.find("(" + std::to_string(forged.size()) + " bytes)"), std::string::npos)
        << record.message;
    EXPECT_LT(record.message.size(), 600U);
  }
}

TEST_F(ListenerTest, AnIdleConnectionIsClosedAndFreesItsPlace) {
  StartWithOneShortLivedPlace();
  Client idle(m_port);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(idle.WasClosed());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms);
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "listener closed a connection idle for 300 ms"));

  // Its place is free again, and a peer that goes on sending lines keeps it
  // past the idle time.
  std::unique_ptr<Client> talking;
  std::string echo;
  for (int attempt = 0; attempt < 50 && echo != "t\n"; ++attempt) {
    talking = std::make_unique<Client>(m_port);
    echo = talking->SendAndEcho("t\n");
  }
  ASSERT_EQ(echo, "t\n");
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(talking->SendAndEcho("t\n"), "t\n");
  }
}

TEST_F(ListenerTest, APeerThatTricklesBytesWithoutALineBreakIsClosedAtTheIdleTime) {
  StartWithOneShortLivedPlace();
  Client trickling(m_port);
  const auto started = std::chrono::steady_clock::now();
  std::string echoed;
  // Until a byte is not echoed: the connection has ended then, and a read
  // or write after that would only wait out the client's time.
  bool ended = false;
  for (int i = 0; i < 20 && !ended && std::chrono::steady_clock::now() - started < 1s; ++i) {
    trickling.Send("x");
    const std::string echo = trickling.Read(1);
    echoed += echo;
    ended = echo.empty();
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(ended && trickling.Ended());
  EXPECT_LT(echoed.size(), 10U);
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "listener closed a connection idle for 300 ms"));
}

TEST_F(ListenerTest, PeersThatSendOnlyEmptyLinesLoseTheirPlacesAtTheIdleTime) {
  ListenerLimits limits;
  limits.idleTimeout = 300ms;
  Start(limits);
  // Every place taken by a peer that sends bare line breaks, also with
  // blanks, more often than the idle time.
  const char* const breaks[] = {"\n", "\r\n", " \t\r\n"};
  std::vector<std::unique_ptr<Client>> blank;
  for (int i = 0; i < limits.maxSessions; ++i) {
    blank.push_back(std::make_unique<Client>(m_port));
    ASSERT_EQ(blank.back()->SendAndEcho("\n"), "\n");
  }
  const auto started = std::chrono::steady_clock::now();
  std::string echo;
  for (int round = 0; echo != "refresh\n" && std::chrono::steady_clock::now() - started < 3s; ++round) {
    for (const auto& peer : blank) {
      peer->Send(breaks[round % 3]);
    }
    std::this_thread::sleep_for(50ms);
    Client newcomer(m_port);
    echo = newcomer.SendAndEcho("refresh\n");
  }
  // Served while the blank peers still send, ten idle times at the most.
  EXPECT_EQ(echo, "refresh\n");
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "listener closed a connection idle for 300 ms"));
}

TEST_F(ListenerTest, ALongLineSentInSmallPiecesIsDroppedWhole) {
  Start();
  Client client(m_port);
  std::string line;
  for (int i = 0; i < 300; ++i) {
    line += "setplaytick:" + std::string(488, '7');  // 500 bytes
  }
  // Written in pieces of 500 bytes, each after the echo of the one before,
  // then the line break and a command of its own.
  for (std::size_t at = 0; at < line.size(); at += 500) {
    const std::string piece = line.substr(at, 500);
    ASSERT_EQ(client.SendAndEcho(piece), piece);
  }
  EXPECT_EQ(client.SendAndEcho("\nrefresh\n"), "\nrefresh\n");
  EXPECT_EQ(m_received.WaitForBytes(8), std::vector<std::string>{"refresh\n"});
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "listener ignored a text of " + std::to_string(line.size() + 1) + " bytes"));
}

TEST_F(ListenerTest, ConnectionsThatSendNothingLeaveNoTraceAndOthersAreServed) {
  Start();
  { Client silent(m_port); }
  Client first(m_port);
  Client second(m_port);
  EXPECT_EQ(second.SendAndEcho("two"), "two");
  EXPECT_EQ(first.SendAndEcho("one"), "one");
  EXPECT_EQ(Joined(m_received.WaitForBytes(6)), "twoone");
}

TEST_F(ListenerTest, ACallbackThatThrowsIsLoggedAndTheConnectionGoesOn) {
  m_port = FreePort();
  StartServer(m_server, m_port, [record = m_received.Callback()](std::string text) {
    record(text);
    if (text == "bad\n") {
      throw std::runtime_error("boom");
    }
  });
  ASSERT_TRUE(m_server);
  Client client(m_port);
  EXPECT_EQ(client.SendAndEcho("bad\n"), "bad\n");
  EXPECT_EQ(client.SendAndEcho("good\n"), "good\n");
  EXPECT_EQ(m_received.WaitForBytes(9), (std::vector<std::string>{"bad\n", "good\n"}));
  EXPECT_TRUE(m_log.Contains(spdlog::level::err, "listener callback failed: boom"));
}

TEST_F(ListenerTest, StoppingClosesConnectedClientsAndNoCallbackRunsAfterwards) {
  Start();
  Client client(m_port);
  EXPECT_EQ(client.SendAndEcho("refresh"), "refresh");
  m_received.WaitForBytes(7);
  StopServer(m_server);
  EXPECT_FALSE(m_server);
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "listener stopped"));
  EXPECT_TRUE(client.WasClosed());
  EXPECT_EQ(m_received.Texts(), std::vector<std::string>{"refresh"});
  // A second stop does nothing.
  StopServer(m_server);
}

TEST_F(ListenerTest, APortInUseIsLoggedAndTheProgramGoesOnWithoutAListener) {
  boost::asio::io_context io;
  tcp::acceptor blocker(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0), false);
  const int port = blocker.local_endpoint().port();
  StartServer(m_server, port, m_received.Callback());
  EXPECT_FALSE(m_server);
  EXPECT_TRUE(m_log.Contains(spdlog::level::err, "attempting to start listener on port " + std::to_string(port)));

  // An empty callback is refused the same way.
  StartServer(m_server, FreePort(), ListenerCallback{});
  EXPECT_FALSE(m_server);
  EXPECT_EQ(m_log.Find(spdlog::level::err, "attempting to start listener").size(), 2U);
}

TEST_F(ListenerTest, ConnectionsBeyondTheLimitAreClosedAtOnce) {
  ListenerLimits limits;
  limits.maxSessions = 2;
  Start(limits);
  auto first = std::make_unique<Client>(m_port);
  Client second(m_port);
  EXPECT_EQ(first->SendAndEcho("1"), "1");
  EXPECT_EQ(second.SendAndEcho("2"), "2");

  Client third(m_port);
  EXPECT_TRUE(third.WasClosed());
  EXPECT_TRUE(m_log.Contains(spdlog::level::warn, "listener refused a connection"));

  // A closed connection frees its place.
  first.reset();
  std::optional<std::string> echo;
  for (int attempt = 0; attempt < 50 && echo != "4"; ++attempt) {
    Client fourth(m_port);
    echo = fourth.SendAndEcho("4");
  }
  EXPECT_EQ(echo, "4");
}

TEST_F(ListenerTest, AFloodingPeerIsSlowedDownAndLosesNothing) {
  ListenerLimits limits;
  limits.chunksPerSecond = 20;
  limits.burstChunks = 2;
  Start(limits);
  Client client(m_port);
  const auto started = std::chrono::steady_clock::now();
  std::string sent;
  for (int i = 0; i < 8; ++i) {
    const std::string text = "setplaytick:" + std::to_string(i);
    EXPECT_EQ(client.SendAndEcho(text), text);
    sent += text;
  }
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(Joined(m_received.WaitForBytes(sent.size())), sent);
  // Six chunks beyond the burst, at twenty a second.
  EXPECT_GE(elapsed, 250ms);
}

// The listener feeding the frame's text-command parser: the command reaches
// the frame window's peer.

TEST_F(ListenerTest, RefreshReachesTheFrameWindowAsItsCommand) {
  test::FakeWindowFactory factory;
  factory.CreateTopLevelWindow(*new test::PlainWindow, {0, 0, 100, 100});
  const auto poster = std::make_shared<TextCommandPoster>();
  poster->Attach(factory.peers.front().get());
  m_port = FreePort();
  StartServer(m_server, m_port, [poster, record = m_received.Callback()](std::string text) {
    ParseAndPostTextCommand(text, *poster);
    record(text);
  });
  ASSERT_TRUE(m_server);
  Client client(m_port);
  EXPECT_EQ(client.SendAndEcho("refresh\n"), "refresh\n");
  m_received.WaitForBytes(8);
  // Stopping joins the listener thread, so its posts are all visible here.
  StopServer(m_server);
  ASSERT_EQ(factory.queue.size(), 1U);
  EXPECT_EQ(factory.queue.front().message, test::FakeWindowPeer::kCommandMessage);
  EXPECT_EQ(factory.queue.front().wParam, static_cast<std::uint64_t>(kRefreshCommandId));
  EXPECT_TRUE(m_log.Contains(spdlog::level::info, "listener received refresh"));
}

}  // namespace
}  // namespace qv
