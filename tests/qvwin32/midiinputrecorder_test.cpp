// The input recorder on a scripted input device: its buffers, the messages
// it hands on from the device's own thread, and what a failure leaves.

#include "qvwin32/midi/midiinputrecorder.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/log_capture.h"
#include "tests/support/scripted_winmm.h"

namespace qv::play {
namespace {

using ::testing::ElementsAre;
using test::ScriptedWinmm;

// One call of the handler. The bytes are copied during the call, because the buffer they lie in is
// freed when the recorder closes.
struct Heard {
  MidiInputMessage kind;
  std::uint64_t first;
  std::uint64_t second;
  std::thread::id thread;
  std::string bytes;  // of a returned buffer
};

class RecorderTest : public ::testing::Test {
 protected:
  // One input device exists, so index 0 opens and index 1 does not.
  RecorderTest() : m_winmm({{"Synth", MOD_SYNTH}}, {{"Keys"}}) {}

  std::unique_ptr<IMidiInputRecorder> MakeRecorder(std::int32_t device = 0, std::uint32_t buffers = 2,
                                                   std::uint64_t size = 10240) {
    // The handler keeps a pointer to the fixture, so a recorder must not outlive its test. The
    // tests hold it in a local variable, which goes before the fixture does.
    return CreateMidiInputRecorder(device, buffers, size, [this](MidiInputMessage kind, std::uint64_t first,
                                                                 std::uint64_t second) {
      Heard heard{kind, first, second, std::this_thread::get_id(), {}};
      // Only for LongData is the first value the address of a header; for the other kinds it is a
      // plain number and must not be followed.
      if (kind == MidiInputMessage::LongData) {
        const auto* header = reinterpret_cast<const MIDIHDR*>(first);
        heard.bytes.assign(header->lpData, header->dwBytesRecorded);
      }
      // The device's thread appends here while the test's thread may be reading, so m_heard is
      // touched under the lock.
      const std::lock_guard lock(m_mutex);
      m_heard.push_back(heard);
    });
  }
  // Returns a copy made under the lock, so a test can walk through it while messages still arrive.
  std::vector<Heard> HeardSoFar() {
    const std::lock_guard lock(m_mutex);
    return m_heard;
  }
  std::vector<MidiInputMessage> Kinds() {
    std::vector<MidiInputMessage> kinds;
    for (const Heard& heard : HeardSoFar()) kinds.push_back(heard.kind);
    return kinds;
  }

  ScriptedWinmm m_winmm;
  std::mutex m_mutex;
  std::vector<Heard> m_heard;
};

TEST_F(RecorderTest, OpeningQueuesTheBuffersOfTheSettingsOnTheDevice) {
  auto recorder = MakeRecorder(0, 2, 10240);
  ASSERT_TRUE(recorder->Open());
  EXPECT_EQ(m_winmm.QueuedBuffers(0), 2);
  // Each buffer goes through all four steps before the next is allocated, so a failure at the
  // second leaves the first already queued.
  EXPECT_THAT(m_winmm.CallNames(),
              ElementsAre("midiInOpen", "GlobalAlloc", "GlobalLock", "midiInPrepareHeader", "midiInAddBuffer",
                          "GlobalAlloc", "GlobalLock", "midiInPrepareHeader", "midiInAddBuffer"));
  for (const test::WinmmCall& call : m_winmm.CallsOf("GlobalAlloc")) {
    EXPECT_EQ(call.args, (std::vector<std::uint64_t>{GMEM_MOVEABLE | GMEM_DDESHARE, 10240}));
  }
  for (const test::WinmmCall& call : m_winmm.CallsOf("midiInPrepareHeader")) {
    EXPECT_EQ(call.args[2], sizeof(MIDIHDR));
    EXPECT_EQ(call.args[3], 10240u);  // the header's buffer length
  }
  // Asking the manager for device 0 again gives the handle the recorder holds, so the device is
  // shared and not opened twice.
  EXPECT_EQ(recorder->GetInputHandle(), MidiDeviceManager::OpenInputDevice(0, nullptr, 0));
  EXPECT_TRUE(recorder->GetErrorText().empty());

  // Opened again, it takes its first buffers back before it queues new ones.
  ASSERT_TRUE(recorder->Open());
  EXPECT_EQ(m_winmm.QueuedBuffers(0), 2);
  // Two blocks for each open make four allocations, and the first two blocks are freed.
  EXPECT_EQ(m_winmm.Count("GlobalAlloc"), 4);
  EXPECT_EQ(m_winmm.Count("GlobalFree"), 2);
}

TEST_F(RecorderTest, EveryMessageOfTheDeviceReachesTheHandlerOnTheDevicesThreadUnchanged) {
  auto recorder = MakeRecorder();
  ASSERT_TRUE(recorder->Open());
  EXPECT_EQ(recorder->Start(), MMSYSERR_NOERROR);
  std::vector<ScriptedWinmm::InputReport> reports;
  for (int i = 0; i < 200; ++i) {
    // The status alternates between 0x90 and 0xA0 (0x403C90 and 0x403CA0), and the second value
    // counts up, so a lost, doubled or reordered message shows at its index.
    reports.push_back({MIM_DATA, 0x403C90 + static_cast<DWORD_PTR>(i % 2) * 0x10, static_cast<DWORD_PTR>(i)});
  }
  reports.push_back({MIM_MOREDATA, 0x7F3C90, 201});
  reports.push_back({MIM_ERROR, 0x123456, 202});
  reports.push_back({MIM_LONGERROR, 0, 203});
  reports.push_back({0x3D0, 1, 2});  // not a MIDI-in message: reaches nothing
  m_winmm.DeliverInput(0, reports);
  ASSERT_TRUE(m_winmm.ReturnBuffer(0, {0xF0, 0x43, 0x10, 0xF7}));
  EXPECT_EQ(recorder->Stop(), MMSYSERR_NOERROR);

  const std::vector<Heard> heard = HeardSoFar();
  // One Open, the 200 data messages, then MoreData, Error, LongError and the returned buffer; the
  // report of kind 0x3D0 is not among them. The test stops here on a wrong count, as the checks
  // below index the list.
  ASSERT_EQ(heard.size(), 1u + 200u + 4u);
  EXPECT_EQ(heard[0].kind, MidiInputMessage::Open);  // reported from inside the open
  for (int i = 0; i < 200; ++i) {
    const Heard& data = heard[1 + i];
    EXPECT_EQ(data.kind, MidiInputMessage::Data);
    EXPECT_EQ(data.first, 0x403C90u + static_cast<unsigned>(i % 2) * 0x10u);
    EXPECT_EQ(data.second, static_cast<std::uint64_t>(i));
    // The handler runs on the device's thread and not on the one that opened the recorder, so a
    // handler has to guard what it shares.
    EXPECT_NE(data.thread, std::this_thread::get_id());
  }
  EXPECT_EQ(heard[201].kind, MidiInputMessage::MoreData);
  EXPECT_EQ(heard[201].first, 0x7F3C90u);
  EXPECT_EQ(heard[202].kind, MidiInputMessage::Error);
  EXPECT_EQ(heard[203].kind, MidiInputMessage::LongError);
  EXPECT_EQ(heard[204].kind, MidiInputMessage::LongData);
  EXPECT_EQ(heard[204].bytes, std::string("\xF0\x43\x10\xF7", 4));
  // A returned buffer is the handler's to deal with: not queued again.
  EXPECT_EQ(m_winmm.QueuedBuffers(0), 1);
  // Both calls date from the open: of two queued buffers one came back, and none was added.
  EXPECT_EQ(m_winmm.Count("midiInAddBuffer"), 2);
}

TEST_F(RecorderTest, ClosingTakesEveryBufferBackFromTheDeviceAndFreesItButLeavesTheDeviceOpen) {
  auto recorder = MakeRecorder();
  ASSERT_TRUE(recorder->Open());
  m_winmm.ClearCalls();
  recorder->Close();
  EXPECT_EQ(m_winmm.QueuedBuffers(0), 0);
  EXPECT_EQ(m_winmm.Count("midiInReset"), 1);
  EXPECT_EQ(m_winmm.Count("GlobalUnlock"), 2);
  EXPECT_EQ(m_winmm.Count("GlobalFree"), 2);
  // Both buffers came back through the handler, before their memory went.
  EXPECT_THAT(Kinds(), ElementsAre(MidiInputMessage::Open, MidiInputMessage::LongData, MidiInputMessage::LongData));
  const std::vector<std::string> names = m_winmm.CallNames({"midiInUnprepareHeader", "midiInReset", "GlobalFree"});
  // The first unprepare is tried while the device still holds the buffers. The reset then makes it
  // give them up, and each buffer is unprepared before its memory is freed, since the device may
  // write to a buffer that is still prepared.
  EXPECT_THAT(names, ElementsAre("midiInUnprepareHeader", "midiInReset", "midiInUnprepareHeader", "GlobalFree",
                                 "midiInUnprepareHeader", "GlobalFree"));
  EXPECT_EQ(m_winmm.OpenInputs(), 1);
  EXPECT_EQ(m_winmm.Count("midiInClose"), 0);

  // A second Close finds no buffers, so the count of frees stays at two.
  recorder->Close();  // nothing left
  EXPECT_EQ(m_winmm.Count("GlobalFree"), 2);
  recorder.reset();  // the last holder: the device closes and says so
  EXPECT_EQ(m_winmm.OpenInputs(), 0);
  // Close drops only the buffers. The device's own Close message comes when the recorder goes, so
  // the handler must stay usable until then.
  EXPECT_EQ(Kinds().back(), MidiInputMessage::Close);
}

// Before an open the recorder answers MMSYSERR_ERROR by itself, and the empty call list shows that
// winmm is not asked. After an open the caller gets winmm's code unchanged.
TEST_F(RecorderTest, StartAndStopBeforeOpenAreErrorsAndAfterItWinmmsResults) {
  auto recorder = MakeRecorder();
  EXPECT_EQ(recorder->Start(), MMSYSERR_ERROR);
  EXPECT_EQ(recorder->Stop(), MMSYSERR_ERROR);
  EXPECT_EQ(recorder->GetInputHandle(), nullptr);
  EXPECT_TRUE(m_winmm.Calls().empty());
  ASSERT_TRUE(recorder->Open());
  m_winmm.Fail("midiInStart", MMSYSERR_NOMEM);
  EXPECT_EQ(recorder->Start(), static_cast<int>(MMSYSERR_NOMEM));
}

TEST_F(RecorderTest, AnOpenThatFailsReportsWhyLogsOnceAndFreesEverythingItTook) {
  // The occurrence counts from 1 and picks which call of that name fails. A failure at the second
  // buffer's GlobalLock or midiInAddBuffer therefore comes with one buffer already queued.
  struct Case {
    const char* call;  // null: the device cannot be opened
    int occurrence;
    std::string error;
    int queuedBeforeFailure;
  };
  const std::string preparing = "Error preparing record buffers.\nEither reduce number of size of buffers.";
  const Case cases[] = {
      {nullptr, 0, "Unable to open the MIDI input device", 0},
      {"GlobalAlloc", 1, "Insufficient memory for record buffers.\nEither reduce number of size of buffers.", 0},
      {"GlobalLock", 2, "Error locking memory for record buffers.\nEither reduce number of size of buffers.", 1},
      {"midiInPrepareHeader", 1, preparing, 0},
      {"midiInAddBuffer", 2, preparing, 1},
  };
  for (const Case& c : cases) {
    // Each case has its own scripted winmm, and the counts below are read from it and not from the
    // fixture's. It is declared before the recorder so that it is still there when the recorder
    // goes.
    ScriptedWinmm winmm({}, {{"Keys"}});
    if (c.call != nullptr) {
      winmm.Fail(c.call, MMSYSERR_NOMEM, c.occurrence);
    }
    test::LogCapture log;
    // Index 1 is past the only input device, which makes the open itself fail.
    auto recorder = MakeRecorder(c.call == nullptr ? 1 : 0);
    EXPECT_FALSE(recorder->Open()) << c.error;
    EXPECT_EQ(recorder->GetErrorText(), c.error);
    // The empty text matches any message, so this counts all errors logged: exactly one for each
    // failed open.
    EXPECT_EQ(log.Find(spdlog::level::err, "").size(), 1u) << c.error;
    EXPECT_EQ(winmm.QueuedBuffers(0), 0) << c.error;
    // Every block allocated is freed; every header prepared is unprepared.
    const int allocated = winmm.Count("GlobalAlloc") - (c.call != nullptr && std::string(c.call) == "GlobalAlloc");
    EXPECT_EQ(winmm.Count("GlobalFree"), allocated) << c.error;
    // Each reset goes with one extra unprepare, tried before it, so the resets are taken off. With
    // midiInAddBuffer failing the second time there are 2 prepares, 3 unprepares and 1 reset: 3 -
    // 1 = 2. A prepare that failed needs no unprepare and is taken off on the other side.
    EXPECT_EQ(winmm.Count("midiInUnprepareHeader") - winmm.Count("midiInReset"),
              winmm.Count("midiInPrepareHeader") - (std::string(c.call ? c.call : "") == "midiInPrepareHeader"))
        << c.error;
    // A reset is needed only if the device already held a buffer.
    EXPECT_EQ(winmm.Count("midiInReset"), c.queuedBeforeFailure > 0 ? 1 : 0) << c.error;
    if (c.call == nullptr) {
      EXPECT_EQ(winmm.Count("GlobalAlloc"), 0);
    }
    m_heard.clear();
  }
}

// Too large a number of buffers is cut to kMaxRecordBuffers, here from 100000 to 256, and the open
// still succeeds with one warning. The size of 16 bytes is within its limits and stays.
TEST_F(RecorderTest, BuffersBeyondTheLimitsAreNotAskedFor) {
  test::LogCapture log;
  auto recorder = MakeRecorder(0, 100000, 16);
  ASSERT_TRUE(recorder->Open());
  EXPECT_EQ(m_winmm.Count("GlobalAlloc"), static_cast<int>(kMaxRecordBuffers));
  EXPECT_EQ(log.Find(spdlog::level::warn, "record buffers: 100000 of 16 bytes asked for, 256 of 16 bytes used").size(),
            1u);
}

}  // namespace
}  // namespace qv::play
