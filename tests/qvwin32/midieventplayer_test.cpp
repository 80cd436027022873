// The event sinks: the device sink on scripted devices, the text trace byte
// for byte, the composite's order, and where the trace may be written.

#include "qvwin32/midi/midieventplayer.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qvwin32/midi/mididevicemanager.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_winmm.h"
#include "tests/support/temp_folder.h"

namespace qv::play {
namespace {

using ::testing::ElementsAre;
using test::ScriptedWinmm;
using test::TempFolder;

// One call of the publisher. The defaulted comparison covers all three members, so ElementsAre can
// match a whole event, type and both arguments, in one step.
struct PublishedEvent {
  EventType type;
  int first;
  int second;
  friend bool operator==(const PublishedEvent&, const PublishedEvent&) = default;
};

// The returned publisher keeps a reference to the list, not a copy, so the list must outlive the
// sink that holds the publisher. The tests declare the list before the sink for that reason.
MidiEventPublisher RecordInto(std::vector<PublishedEvent>& published) {
  return [&published](EventType type, int first, int second) { published.push_back({type, first, second}); };
}

// The expected lists below rely on this order and these arguments. The two numbers of a call
// differ, and one is negative, so that swapped, zeroed or unsigned arguments would show.
void PublishEveryKind(IMidiEventPlayer& sink) {
  sink.PublishRecordStart();
  sink.PublishStatus(11, 7);
  sink.PublishTick(480, -3);
  sink.PublishEvent4();
}

// Runs the given calls on a fresh trace sink without a publisher and returns the file's text. The
// inner block destroys the sink before the file is read, so the text also holds whatever the sink
// writes or flushes at its end.
std::string TraceOf(const std::function<void(IMidiEventPlayer&)>& write) {
  TempFolder folder;
  const auto file = folder / "trace.txt";
  {
    auto sink = MakeFileMidiEventPlayer({}, file);
    write(*sink);
  }
  return TempFolder::ReadFile(file);
}

// The message is split from its low end: 0x643C90 gives the status 0x90 (144), then 0x3C (60),
// then 0x64 (100). The last column takes everything above the second byte, so 0xFFFF7FE0 shows
// 0xffff (65535) there and not a single byte. A zero is filled with zeros and has no 0x, as with
// printf's # flag. Time is padded to eight places, and a longer one such as 123456789 pushes the
// columns on instead of being cut.
TEST(MidiEventTraceTest, EachShortMessageIsOneLineInTheTracesColumns) {
  struct Case {
    int time;
    std::uint32_t message;
    std::string label;
    std::string line;
  };
  // The words at the end depend on the high half of the status alone: 0x90 and 0x95 are both "note
  // on", even with velocity 0, 0x80 is "note off", and the other statuses here get no words. A
  // label goes between the last number and those words, after one more space.
  const Case cases[] = {
      {480, 0x643C90, "", "time      480 data 0x90  144 0x3c   60 0x0064    100 note on\n"},
      {0, 0x403C90, "", "time        0 data 0x90  144 0x3c   60 0x0040     64 note on\n"},
      {7, 0x003C95, "", "time        7 data 0x95  149 0x3c   60 000000      0 note on\n"},  // velocity 0
      {1234567, 0x003C80, "Piano", "time  1234567 data 0x80  128 0x3c   60 000000      0  Piano note off\n"},
      {12, 0x0500B0, "", "time       12 data 0xb0  176 0000    0 0x0005      5\n"},
      {-5, 0x2AC3, "Organ", "time       -5 data 0xc3  195 0x2a   42 000000      0  Organ\n"},
      {123456789, 0xFFFF7FE0, "", "time 123456789 data 0xe0  224 0x7f  127 0xffff  65535\n"},
      {3, 0x0, "", "time        3 data 0000    0 0000    0 000000      0\n"},
  };
  std::string expected;
  const std::string trace = TraceOf([&](IMidiEventPlayer& sink) {
    for (const Case& c : cases) {
      // A null device and a message of 0 are both accepted: the trace sink writes what it is given
      // and, unlike the device sink, refuses no status.
      EXPECT_EQ(sink.SendShortMessage(c.time, nullptr, c.message, c.label), MMSYSERR_NOERROR);
    }
  });
  for (const Case& c : cases) {
    expected += c.line;
  }
  // Comparing the whole text at once also catches a stray header, a blank line or a line out of
  // order.
  EXPECT_EQ(trace, expected);
}

// Twelve bytes make the smallest block here that shows every kind of row: the first byte alone, a
// full row of ten, and a short row with the one byte left (1 + 10 + 1). In this layout a space
// follows a byte that does not fill its row, so the short last row ends in a space and the full
// one does not.
TEST(MidiEventTraceTest, ASystemExclusiveBlockIsAHeadLineThenTenBytesALineAfterTheFirst) {
  // The 0 in the middle pins how a zero byte is written: 0000, without the 0x.
  std::vector<std::uint8_t> bytes{0xF0, 1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 0xF7};
  MIDIHDR header{};
  // The trace sink prepares no header of its own, as the null result below shows, so the test
  // fills one in by hand with the data pointer and the length.
  header.lpData = reinterpret_cast<LPSTR>(bytes.data());
  header.dwBufferLength = static_cast<DWORD>(bytes.size());
  const std::string trace = TraceOf([&](IMidiEventPlayer& sink) {
    EXPECT_EQ(sink.PrepareLongMessage(nullptr, bytes.data(), 12), nullptr);
    sink.SendLongMessage(100, nullptr, &header);
    sink.SendLongMessage(200, nullptr, nullptr);  // writes nothing
    // The sink never handed out this header. Taking it back must leave no mark in the trace, which
    // the comparison of the whole text checks.
    sink.UnprepareLongMessage(nullptr, &header);
  });
  EXPECT_EQ(trace,
            "time      100 data length12 sysex\n"
            "0xf0    240\n"
            "0x01    1 0x02    2 0x03    3 0x04    4 0000    0 0x06    6 0x07    7 0x08    8 0x09    9 0x0a    10\n"
            "0xf7    247 \n");
}

// A trace that cannot be opened must not disturb playing: the reports still go to the publisher
// and a short message still returns MMSYSERR_NOERROR. PublishEvent4 publishes nothing here, while
// the device sink passes it on.
TEST(MidiEventTraceTest, TheTraceSinkPublishesAllButTheFourthReportAndSurvivesAFileItCannotOpen) {
  std::vector<PublishedEvent> published;
  TempFolder folder;
  auto sink = MakeFileMidiEventPlayer(RecordInto(published), folder / "no such folder" / "trace.txt");
  PublishEveryKind(*sink);
  EXPECT_EQ(sink->SendShortMessage(0, nullptr, 0x403C90, "x"), MMSYSERR_NOERROR);
  EXPECT_THAT(published,
              ElementsAre(PublishedEvent{EventType::RecordStart, 0, 0}, PublishedEvent{EventType::PlayFinished, 11, 7},
                          PublishedEvent{EventType::PlayTick, 480, -3}));
  // The sink does not create the folder its path asks for.
  EXPECT_FALSE(std::filesystem::exists(folder / "no such folder"));
  // Without a publisher nothing is published, and nothing fails.
  PublishEveryKind(*MakeFileMidiEventPlayer({}, folder / "t.txt"));
  // The device sink likewise has to check for an empty publisher, since calling an empty
  // std::function throws.
  PublishEveryKind(*MakeWindowsMidiEventPlayer({}));
}

// Gives each test a scripted winmm with two output ports and the first of them open. Members are
// destroyed in reverse order, so m_out is let go while the scripted winmm is still there; swapping
// the two declarations would break that.
class WindowsSinkTest : public ::testing::Test {
 protected:
  WindowsSinkTest() : m_winmm({{"Port A"}, {"Port B"}}) {
    m_out = MidiDeviceManager::OpenOutputDevice(0);
    // Forgets the call that opened the port, so the lists the tests compare hold only what the
    // sink itself causes.
    m_winmm.ClearCalls();
  }
  // The open handle as the plain number under which the recorded calls list their arguments.
  std::uint64_t Raw() const { return reinterpret_cast<std::uintptr_t>(m_out->Get()); }

  ScriptedWinmm m_winmm;
  std::shared_ptr<SharedMidiOutHandle> m_out;
};

TEST_F(WindowsSinkTest, ShortMessagesGoToTheDeviceWithSevenBitDataAndNonStatusBytesAreRefused) {
  std::vector<PublishedEvent> published;
  auto sink = MakeWindowsMidiEventPlayer(RecordInto(published));
  test::LogCapture log;
  EXPECT_EQ(sink->SendShortMessage(5, m_out->Get(), 0x7F3C90, "label"), MMSYSERR_NOERROR);
  // Each data byte loses its top bit and the fourth byte is dropped: 0xBC becomes 0x3C, 0x80
  // becomes 0x00 and 0xFF goes, so 0xFF80BC91 reaches the device as 0x003C91.
  EXPECT_EQ(sink->SendShortMessage(5, m_out->Get(), 0xFF80BC91, ""), MMSYSERR_NOERROR);  // data bytes of a file
  EXPECT_EQ(sink->SendShortMessage(5, m_out->Get(), 0xF8, ""), MMSYSERR_NOERROR);       // a clock
  // The first three have a low byte under 0x80, which is data and not a status: 0x403C ends in
  // 0x3C. 0xF0 and 0xF7 are statuses, but they frame system exclusive data, which goes out as a
  // long message.
  for (const std::uint32_t refused : {0x00u, 0x403Cu, 0x7Fu, 0xF0u, 0xF7u}) {
    EXPECT_EQ(sink->SendShortMessage(5, m_out->Get(), refused, ""), MMSYSERR_INVALPARAM) << refused;
  }
  // Only the three accepted messages are here, so a refused one is stopped before winmm is called.
  EXPECT_THAT(m_winmm.ShortMessages(), ElementsAre(0x7F3C90u, 0x003C91u, 0xF8u));
  EXPECT_EQ(log.Find(spdlog::level::warn, "not a status byte").size(), 1u);  // once, not per message
  // With the device scripted to fail, its own error code must come back to the caller unchanged.
  m_winmm.Fail("midiOutShortMsg", MIDIERR_NOTREADY);
  EXPECT_EQ(sink->SendShortMessage(5, m_out->Get(), 0x90, ""), static_cast<int>(MIDIERR_NOTREADY));

  PublishEveryKind(*sink);
  // The fourth report arrives as the bare event value 4 with two zeros. The short messages sent
  // above publish nothing, so the four reports are the whole list.
  EXPECT_THAT(
      published,
      ElementsAre(PublishedEvent{EventType::RecordStart, 0, 0}, PublishedEvent{EventType::PlayFinished, 11, 7},
                  PublishedEvent{EventType::PlayTick, 480, -3}, PublishedEvent{static_cast<EventType>(4), 0, 0}));
}

TEST_F(WindowsSinkTest, ABlockIsPreparedSentAndUnpreparedFromTheSinksOwnCopy) {
  auto sink = MakeWindowsMidiEventPlayer({});
  std::vector<std::uint8_t> bytes(1024, 0x11);
  bytes.front() = 0xF0;
  bytes.back() = 0xF7;
  // Kept before the caller's bytes are wiped, for comparison with what the device received.
  const std::vector<std::uint8_t> sent = bytes;
  MIDIHDR* header = sink->PrepareLongMessage(m_out->Get(), bytes.data(), 1024);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->dwBufferLength, 1024u);
  std::fill(bytes.begin(), bytes.end(), 0);  // the caller's bytes may change or go
  EXPECT_EQ(sink->SendLongMessage(10, m_out->Get(), header), MMSYSERR_NOERROR);
  EXPECT_EQ(sink->SendLongMessage(20, m_out->Get(), header), MMSYSERR_NOERROR);
  sink->UnprepareLongMessage(m_out->Get(), header);
  // The header has been given back by now, so its address is used only as a number to compare and
  // is not followed.
  const auto address = reinterpret_cast<std::uintptr_t>(header);
  // One prepare serves both sends: the device had finished with the block before the second, so
  // the same header goes out again. The arguments are the device, the header's address and the
  // header's size.
  EXPECT_EQ(m_winmm.Calls(), (std::vector<test::WinmmCall>{
                                 {"midiOutPrepareHeader", {Raw(), address, sizeof(MIDIHDR)}},
                                 {"midiOutLongMsg", {Raw(), address, sizeof(MIDIHDR)}},
                                 {"midiOutLongMsg", {Raw(), address, sizeof(MIDIHDR)}},
                                 {"midiOutUnprepareHeader", {Raw(), address, sizeof(MIDIHDR)}},
                             }));
  EXPECT_EQ(m_winmm.LongMessages(), (std::vector<std::vector<std::uint8_t>>{sent, sent}));

  // Null headers: unpreparing does nothing, sending is winmm's to refuse.
  m_winmm.ClearCalls();
  sink->UnprepareLongMessage(m_out->Get(), nullptr);
  // The error is the one winmm returns: the call does reach it, as the list of names below shows.
  EXPECT_EQ(sink->SendLongMessage(0, m_out->Get(), nullptr), MMSYSERR_INVALPARAM);
  EXPECT_EQ(m_winmm.CallNames(), std::vector<std::string>{"midiOutLongMsg"});
}

TEST_F(WindowsSinkTest, ABlockTheDeviceStillHoldsGoesOutAgainAsACopyAndEveryBlockIsTakenBackByAResetWhenLetGo) {
  // A negative delay makes the scripted device keep each long message until midiOutReset, so the
  // block is still in its hands at the second send.
  m_winmm.SetLongMessageDelay(std::chrono::milliseconds(-1));  // held until a reset
  auto sink = MakeWindowsMidiEventPlayer({});
  const std::uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
  MIDIHDR* header = sink->PrepareLongMessage(m_out->Get(), bytes, 3);
  EXPECT_EQ(sink->SendLongMessage(0, m_out->Get(), header), MMSYSERR_NOERROR);
  // Sent again at once, without waiting for the device, from a copy.
  EXPECT_EQ(sink->SendLongMessage(1, m_out->Get(), header), MMSYSERR_NOERROR);
  const auto sent = m_winmm.CallsOf("midiOutLongMsg");
  // Stops the test here if a send is missing, since both entries are indexed next.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].args[1], reinterpret_cast<std::uintptr_t>(header));
  const std::uint64_t copy = sent[1].args[1];
  EXPECT_NE(copy, sent[0].args[1]);
  // The copy has a header of its own, and the latest prepare is for that one: a header the device
  // still holds must not be queued a second time.
  EXPECT_EQ(m_winmm.CallsOf("midiOutPrepareHeader").back().args[1], copy);
  EXPECT_EQ(m_winmm.LongMessages(), (std::vector<std::vector<std::uint8_t>>(2, {0xF0, 0x7E, 0xF7})));

  // Letting the block go resets the device, which gives both back; the copy
  // goes with the sink.
  sink->UnprepareLongMessage(m_out->Get(), header);
  // The order matters: winmm will not unprepare a header that is still queued, so the reset has to
  // come first.
  EXPECT_EQ(m_winmm.CallNames({"midiOutUnprepareHeader", "midiOutReset"}),
            (std::vector<std::string>{"midiOutReset", "midiOutUnprepareHeader"}));
  sink.reset();
  EXPECT_EQ(m_winmm.CallsOf("midiOutUnprepareHeader").back().args[1], copy);
  // Still one reset in all: the first gave back the copy too, so the sink could unprepare it at
  // its end without another.
  EXPECT_EQ(m_winmm.Count("midiOutReset"), 1);

  // A block the device is done with goes out as it is and is unprepared
  // without a reset.
  m_winmm.SetLongMessageDelay(std::chrono::milliseconds(0));
  sink = MakeWindowsMidiEventPlayer({});
  header = sink->PrepareLongMessage(m_out->Get(), bytes, 3);
  // Cleared after the prepare, so that a midiOutPrepareHeader in the list below could only mean
  // that the sink had made a copy it did not need.
  m_winmm.ClearCalls();
  sink->SendLongMessage(0, m_out->Get(), header);
  sink->UnprepareLongMessage(m_out->Get(), header);
  EXPECT_EQ(m_winmm.CallNames({"midiOutPrepareHeader", "midiOutUnprepareHeader", "midiOutReset"}),
            std::vector<std::string>{"midiOutUnprepareHeader"});
}

TEST_F(WindowsSinkTest, ADeviceThatKeepsABlockIsResetAndTheBlockThenUnprepared) {
  m_winmm.SetLongMessageDelay(std::chrono::milliseconds(-1));
  auto sink = MakeWindowsMidiEventPlayer({});
  const std::uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
  MIDIHDR* header = sink->PrepareLongMessage(m_out->Get(), bytes, 3);
  sink->SendLongMessage(0, m_out->Get(), header);
  const auto start = std::chrono::steady_clock::now();
  sink->UnprepareLongMessage(m_out->Get(), header);
  // The device would keep the block for ever, so the sink may not simply wait for it. The bound is
  // loose, leaving room for a short wait before the reset.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(m_winmm.CallNames({"midiOutLongMsg", "midiOutReset", "midiOutUnprepareHeader"}),
            (std::vector<std::string>{"midiOutLongMsg", "midiOutReset", "midiOutUnprepareHeader"}));
}

// The sink has to remember the device of each block, because a header must be unprepared on the
// handle it was prepared for. Both handles are still held here when the sink goes.
TEST_F(WindowsSinkTest, TheSinkUnpreparesWhatIsLeftEachOnItsOwnDeviceWhenItGoes) {
  auto other = MidiDeviceManager::OpenOutputDevice(1);
  const auto rawOther = reinterpret_cast<std::uintptr_t>(other->Get());
  auto sink = MakeWindowsMidiEventPlayer({});
  const std::uint8_t bytes[] = {0xF0, 0xF7};
  const auto first = reinterpret_cast<std::uintptr_t>(sink->PrepareLongMessage(m_out->Get(), bytes, 2));
  const auto second = reinterpret_cast<std::uintptr_t>(sink->PrepareLongMessage(other->Get(), bytes, 2));
  m_winmm.ClearCalls();
  sink.reset();
  // Blocks that were never sent need no reset, and they are unprepared in the order in which they
  // were prepared.
  EXPECT_EQ(m_winmm.Calls(), (std::vector<test::WinmmCall>{
                                 {"midiOutUnprepareHeader", {Raw(), first, sizeof(MIDIHDR)}},
                                 {"midiOutUnprepareHeader", {rawOther, second, sizeof(MIDIHDR)}},
                             }));
}

// Records the calls of both sinks of a composite into one list.
class RecordingSink final : public IMidiEventPlayer {
 public:
  // The list is shared by reference, so one order covers both sinks, and it must outlive them. The
  // header and the result are fixed answers by which a test can tell the sinks apart.
  RecordingSink(std::string name, std::vector<std::string>& calls, MIDIHDR* header, int result)
      : m_name(std::move(name)), m_calls(calls), m_header(header), m_result(result) {}
  void PublishRecordStart() override { Note("record start"); }
  void PublishStatus(int, int) override { Note("status"); }
  int SendShortMessage(int, HMIDIOUT, std::uint32_t, const std::string&) override {
    Note("short");
    return m_result;
  }
  int SendLongMessage(int, HMIDIOUT, MIDIHDR*) override {
    Note("long");
    return m_result;
  }
  MIDIHDR* PrepareLongMessage(HMIDIOUT, const std::uint8_t*, std::uint32_t) override {
    Note("prepare");
    return m_header;
  }
  void UnprepareLongMessage(HMIDIOUT, MIDIHDR* header) override {
    // Tells whether a sink is given the header it handed out itself or one that came from its
    // partner.
    Note(header == m_header ? "unprepare own" : "unprepare other");
  }
  void PublishTick(int, int) override { Note("tick"); }
  void PublishEvent4() override { Note("event 4"); }

 private:
  void Note(const std::string& what) { m_calls.push_back(m_name + " " + what); }
  std::string m_name;
  std::vector<std::string>& m_calls;
  MIDIHDR* m_header;
  int m_result;
};

TEST(CompositeSinkTest, EveryCallReachesTheFirstSinkThenTheSecondAndTheCallerHoldsOneHeader) {
  MIDIHDR firstHeader{};
  MIDIHDR secondHeader{};
  std::vector<std::string> calls;
  auto composite = MakeCompositeMidiEventPlayer(std::make_shared<RecordingSink>("A", calls, &firstHeader, 1),
                                                std::make_shared<RecordingSink>("B", calls, &secondHeader, 2));
  PublishEveryKind(*composite);
  // The sinks answer 1 and 2, and the caller gets the 2 of the second.
  EXPECT_EQ(composite->SendShortMessage(0, nullptr, 0x90, ""), 2);
  composite->SendLongMessage(0, nullptr, &firstHeader);
  // Both sinks hand out a header but the caller can hold only one, so the composite keeps the
  // first's and gives the second's straight back: "A prepare", "B prepare", "B unprepare own". The
  // null arguments do no harm, as RecordingSink ignores them.
  EXPECT_EQ(composite->PrepareLongMessage(nullptr, nullptr, 0), &firstHeader);
  // The header goes to both sinks, so the second gets one it did not make ("B unprepare other"). A
  // sink used in a composite has to bear that.
  composite->UnprepareLongMessage(nullptr, &firstHeader);
  EXPECT_EQ(calls, (std::vector<std::string>{"A record start", "B record start", "A status", "B status", "A tick",
                                             "B tick", "A event 4", "B event 4", "A short", "B short", "A long",
                                             "B long", "A prepare", "B prepare", "B unprepare own",
                                             "A unprepare own", "B unprepare other"}));

  // A first sink that prepares nothing leaves the second's header.
  calls.clear();
  auto second = MakeCompositeMidiEventPlayer(std::make_shared<RecordingSink>("A", calls, nullptr, 0),
                                             std::make_shared<RecordingSink>("B", calls, &secondHeader, 0));
  // Here the second's header is the one handed out, so it must not be unprepared at once; the list
  // below ends after the two prepares.
  EXPECT_EQ(second->PrepareLongMessage(nullptr, nullptr, 0), &secondHeader);
  EXPECT_EQ(calls, (std::vector<std::string>{"A prepare", "B prepare"}));
}

// The trace sink prepares nothing, so the header is the device sink's own, and the trace reads its
// bytes from that same header. This works only while the header is still prepared, hence the
// unprepare after the last send.
TEST_F(WindowsSinkTest, TheDeviceAndTraceCompositeHandsOutTheDevicesHeaderAndTracesWhatItSends) {
  TempFolder folder;
  auto composite = MakeCompositeMidiEventPlayer(MakeWindowsMidiEventPlayer({}),
                                                MakeFileMidiEventPlayer({}, folder / "trace.txt"));
  const std::uint8_t bytes[] = {0xF0, 0xF7};
  MIDIHDR* header = composite->PrepareLongMessage(m_out->Get(), bytes, 2);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(m_winmm.CallsOf("midiOutPrepareHeader")[0].args[1], reinterpret_cast<std::uintptr_t>(header));
  composite->SendShortMessage(0, m_out->Get(), 0x403C90, "");
  composite->SendLongMessage(1, m_out->Get(), header);
  // Each message is in the trace as soon as it is sent.
  EXPECT_EQ(TempFolder::ReadFile(folder / "trace.txt"),
            "time        0 data 0x90  144 0x3c   60 0x0040     64 note on\n"
            "time        1 data length2 sysex\n0xf0    240\n0xf7    247 \n");
  composite->SendShortMessage(2, m_out->Get(), 0x3C80, "");
  composite->UnprepareLongMessage(m_out->Get(), header);
  composite.reset();
  EXPECT_THAT(m_winmm.ShortMessages(), ElementsAre(0x403C90u, 0x3C80u));
  EXPECT_EQ(m_winmm.LongMessages().size(), 1u);
  // Compared with the first reading only the note off is new: unpreparing the block and destroying
  // the composite add nothing.
  EXPECT_EQ(TempFolder::ReadFile(folder / "trace.txt"),
            "time        0 data 0x90  144 0x3c   60 0x0040     64 note on\n"
            "time        1 data length2 sysex\n0xf0    240\n0xf7    247 \n"
            "time        2 data 0x80  128 0x3c   60 000000      0 note off\n");
}

// Joining folder and name is not enough, because the path operator / drops the folder when the
// name has a drive or a root of its own, and ".." climbs out of it. Such names, an empty one and
// one that ends in a separator fall back to playerlog.txt; a subfolder is allowed.
TEST(PlayerTraceFileTest, TheTraceIsANameInsideTheLogFolderOrTheDefaultName) {
  const std::filesystem::path folder = "C:\\logs";
  struct Case {
    std::string name;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"playerlog.txt", folder / "playerlog.txt"},
      {"run 2.txt", folder / "run 2.txt"},
      {"traces\\run.txt", folder / "traces" / "run.txt"},
      {"", folder / "playerlog.txt"},
      {"C:\\Windows\\win.ini", folder / "playerlog.txt"},
      {"C:win.ini", folder / "playerlog.txt"},
      {"\\autoexec.bat", folder / "playerlog.txt"},
      {"/etc/passwd", folder / "playerlog.txt"},
      {"\\\\server\\share\\x.txt", folder / "playerlog.txt"},
      {"..\\settings.toml", folder / "playerlog.txt"},
      {"traces/../../settings.toml", folder / "playerlog.txt"},
      {"traces\\", folder / "playerlog.txt"},
  };
  for (const Case& c : cases) {
    // A new capture for each name, so the count below belongs to this name alone.
    test::LogCapture log;
    EXPECT_EQ(PlayerTraceFilePath(c.name, folder), c.expected) << c.name;
    // A name counts as refused when the default came back although something else was asked for.
    // So the empty name must warn once, while "playerlog.txt" itself and "run 2.txt" must not
    // warn.
    const bool refused = c.expected == folder / "playerlog.txt" && c.name != "playerlog.txt";
    EXPECT_EQ(log.Find(spdlog::level::warn, "is not a name inside the log folder").size(), refused ? 1u : 0u)
        << c.name;
  }
}

}  // namespace
}  // namespace qv::play
