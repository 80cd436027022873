// Shared device handles and the device service, on scripted devices, and the
// production path once on the system's MIDI mapper.

#include "qvwin32/midi/mididevicemanager.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "qvwin32/winmm_midi_functions.h"
#include "tests/support/log_capture.h"
#include "tests/support/scripted_winmm.h"

namespace qv::play {
namespace {

using test::ScriptedWinmm;

// The instance value is the address of the counter to raise. Messages other than MIM_DATA are
// ignored before it is used, so tests that deliver no data may pass 0; a data message would then
// count through a null pointer.
void CALLBACK CountingCallback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
  if (message == MIM_DATA) {
    ++*reinterpret_cast<std::atomic<int>*>(instance);
  }
}

// Handles are shared by device number: a second open returns the first one's handle, and the
// device closes when the last shared pointer to it goes.
TEST(MidiDeviceManagerTest, AnOutputIsOpenedOnceWhileHeldAndClosedWithItsLastHolder) {
  ScriptedWinmm winmm({{"Port A"}, {"Synth"}});
  auto first = MidiDeviceManager::OpenOutputDevice(1);
  auto second = MidiDeviceManager::OpenOutputDevice(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // Stops the test here on failure, because the next check indexes the list of recorded calls.
  ASSERT_EQ(winmm.Count("midiOutOpen"), 1);
  // Device 1, no callback.
  EXPECT_EQ(winmm.CallsOf("midiOutOpen")[0].args, (std::vector<std::uint64_t>{1, 0, 0, CALLBACK_NULL}));
  auto mapper = MidiDeviceManager::OpenOutputDevice(-1);
  ASSERT_NE(mapper, nullptr);
  // The id -1 reaches winmm as the unsigned 32-bit MIDI_MAPPER, 4294967295, and gets a handle of
  // its own.
  EXPECT_EQ(winmm.CallsOf("midiOutOpen")[1].args[0], MIDI_MAPPER);
  EXPECT_NE(mapper->Get(), first->Get());

  first.reset();
  EXPECT_EQ(winmm.Count("midiOutClose"), 0);
  // Kept as a number before the release, since the handle object is gone by the time the close is
  // checked.
  const auto raw = reinterpret_cast<std::uintptr_t>(second->Get());
  second.reset();
  ASSERT_EQ(winmm.Count("midiOutClose"), 1);
  EXPECT_EQ(winmm.CallsOf("midiOutClose")[0].args[0], raw);
  mapper.reset();
  EXPECT_EQ(winmm.OpenOutputs(), 0);

  auto again = MidiDeviceManager::OpenOutputDevice(1);
  ASSERT_NE(again, nullptr);
  // Device 1, the mapper and device 1 again make three opens: after the last holder left, the
  // device had to be opened anew.
  EXPECT_EQ(winmm.Count("midiOutOpen"), 3);
}

TEST(MidiDeviceManagerTest, ADeviceThatCannotBeOpenedGivesNothingAndOneLogLineWithTheSystemsText) {
  struct Case {
    const char* label;
    bool output;
    std::int32_t id;
    const char* failing;  // the call made to fail, or null
    MMRESULT code;
    std::string logged;
  };
  // The rows without a failing call use a device number beyond the one scripted device, so the
  // refusal comes from the number itself. MMSYSERR_NODRIVER shows the substitute text used when
  // the system supplies none.
  const Case cases[] = {
      {"no such output", true, 5, nullptr, 0,
       "error The specified device identifier is out of range. opening MIDI output"},
      {"output taken", true, 0, "midiOutOpen", MMSYSERR_ALLOCATED,
       "error The specified resource is already allocated. opening MIDI output"},
      {"output without text", true, 0, "midiOutOpen", MMSYSERR_NODRIVER, "error Unknown MIDI error opening MIDI output"},
      {"no such input", false, 3, nullptr, 0,
       "error The specified device identifier is out of range. opening MIDI input"},
      {"input short of memory", false, 0, "midiInOpen", MMSYSERR_NOMEM,
       "error Unable to allocate or lock memory. opening MIDI input"},
  };
  for (const Case& c : cases) {
    ScriptedWinmm winmm({{"Port A"}}, {{"Keys"}});
    if (c.failing != nullptr) {
      // The last argument limits the failure to one call, which lets the retry below succeed.
      winmm.Fail(c.failing, c.code, 1);
    }
    test::LogCapture log;
    // The handle is a temporary that ends with this statement, so even an unexpected success would
    // leave no device open for the retry.
    const bool opened = c.output ? MidiDeviceManager::OpenOutputDevice(c.id) != nullptr
                                 : MidiDeviceManager::OpenInputDevice(c.id, &CountingCallback, 0) != nullptr;
    EXPECT_FALSE(opened) << c.label;
    ASSERT_EQ(log.Count(), 1u) << c.label;
    EXPECT_EQ(log.Records()[0].level, spdlog::level::err) << c.label;
    EXPECT_EQ(log.Records()[0].message, c.logged) << c.label;
    EXPECT_EQ(winmm.OpenOutputs() + winmm.OpenInputs(), 0) << c.label;
    // Nothing live was kept: the next open tries the device again.
    if (c.failing != nullptr) {
      const bool retried = c.output ? MidiDeviceManager::OpenOutputDevice(c.id) != nullptr
                                    : MidiDeviceManager::OpenInputDevice(c.id, &CountingCallback, 0) != nullptr;
      EXPECT_TRUE(retried) << c.label;
    }
  }
}

TEST(MidiDeviceManagerTest, AnInputAlreadyOpenKeepsReportingToItsFirstOpener) {
  ScriptedWinmm winmm({}, {{"Keys"}});
  std::atomic<int> first{0};
  std::atomic<int> second{0};
  auto handle = MidiDeviceManager::OpenInputDevice(0, &CountingCallback, reinterpret_cast<DWORD_PTR>(&first));
  ASSERT_NE(handle, nullptr);
  // The callback and the counter's address must arrive unchanged, as winmm hands that address back
  // with each message.
  EXPECT_EQ(winmm.CallsOf("midiInOpen")[0].args,
            (std::vector<std::uint64_t>{0, reinterpret_cast<std::uintptr_t>(&CountingCallback),
                                        reinterpret_cast<std::uintptr_t>(&first), CALLBACK_FUNCTION}));
  // The second opener's counter is dropped without an error: it receives the shared handle, but
  // the device still reports to the first counter.
  auto again = MidiDeviceManager::OpenInputDevice(0, &CountingCallback, reinterpret_cast<DWORD_PTR>(&second));
  EXPECT_EQ(again, handle);
  EXPECT_EQ(winmm.Count("midiInOpen"), 1);
  // A note-on packed with its first byte lowest: status 0x90, note 0x3C, velocity 0x40. One
  // delivery must raise only the first counter.
  winmm.DeliverInput(0, MIM_DATA, 0x403C90, 5);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  handle.reset();
  again.reset();
  EXPECT_EQ(winmm.Count("midiInClose"), 1);
}

TEST(MidiDeviceManagerTest, ThreadsOpeningOneDeviceAtOnceShareOneOpen) {
  ScriptedWinmm winmm({{"Port A"}});
  // Sized beforehand, so each thread writes its own slot and nothing moves meanwhile. The slots
  // also keep the device held: were a handle dropped early, a late thread could rightly cause a
  // second open.
  std::vector<std::shared_ptr<SharedMidiOutHandle>> handles(8);
  std::vector<std::thread> threads;
  for (auto& handle : handles) {
    threads.emplace_back([&handle] { handle = MidiDeviceManager::OpenOutputDevice(0); });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(winmm.Count("midiOutOpen"), 1);
  for (const auto& handle : handles) {
    EXPECT_EQ(handle, handles.front());
  }
  // Drops all eight holders, which must add up to one close.
  handles.clear();
  EXPECT_EQ(winmm.Count("midiOutClose"), 1);
}

TEST(MidiDeviceManagerTest, TheServicePassesEachCallToWinmmAndReturnsItsResult) {
  ScriptedWinmm winmm({{"Port A"}}, {{"Keys"}});
  auto service = CreateMidiDeviceManager();
  auto out = service->OpenOutputDevice(0);
  auto in = MidiDeviceManager::OpenInputDevice(0, &CountingCallback, 0);
  ASSERT_NE(out, nullptr);
  ASSERT_NE(in, nullptr);
  const auto rawOut = reinterpret_cast<std::uintptr_t>(out->Get());
  const auto rawIn = reinterpret_cast<std::uintptr_t>(in->Get());
  // One distinct word is enough to recognise the table in the recorded calls, where 0x0201 is
  // expected as the third argument.
  PatchCacheTable table{};
  table[0] = 0x0201;
  // Forgets the two opens, so that the whole call list can be compared with the service's calls
  // alone.
  winmm.ClearCalls();

  EXPECT_EQ(service->SendShortMessage(out, 0x7F3C90), MMSYSERR_NOERROR);
  EXPECT_EQ(service->ResetOutput(out), MMSYSERR_NOERROR);
  EXPECT_EQ(service->ResetInput(in), MMSYSERR_NOERROR);
  // The flag selects the caching mode: true is expected to arrive as MIDI_CACHE_BESTFIT, and
  // false, in the drum call below, as 0.
  EXPECT_EQ(service->CachePatches(out, 3, table, true), MMSYSERR_NOERROR);
  EXPECT_EQ(service->CacheDrumPatches(out, 9, table, false), MMSYSERR_NOERROR);
  // The refused message is still recorded, which is why the expected list ends with a second
  // midiOutShortMsg.
  winmm.Fail("midiOutShortMsg", MIDIERR_NOTREADY);
  EXPECT_EQ(service->SendShortMessage(out, 0x90), static_cast<int>(MIDIERR_NOTREADY));
  const std::vector<test::WinmmCall> expected{
      {"midiOutShortMsg", {rawOut, 0x7F3C90}},
      {"midiOutReset", {rawOut}},
      {"midiInReset", {rawIn}},
      {"midiOutCachePatches", {rawOut, 3, 0x0201, MIDI_CACHE_BESTFIT}},
      {"midiOutCacheDrumPatches", {rawOut, 9, 0x0201, 0}},
      {"midiOutShortMsg", {rawOut, 0x90}},
  };
  EXPECT_EQ(winmm.Calls(), expected);

  EXPECT_EQ(service->GetErrorText(MMSYSERR_BADDEVICEID), "The specified device identifier is out of range.");
  // A code without a system text gives the substitute text rather than an empty string.
  EXPECT_EQ(service->GetErrorText(12345), "Unknown MIDI error");
  // One table of texts serves input and output codes.
  EXPECT_EQ(winmm.Count("midiInGetErrorTextA"), 2);
  EXPECT_EQ(winmm.Count("midiOutGetErrorTextA"), 0);
}

// The production path: the system's winmm opens and closes its MIDI mapper.
TEST(MidiDeviceManagerTest, TheRealWinmmOpensAndClosesTheMidiMapper) {
  test::LogCapture log;
  std::shared_ptr<SharedMidiOutHandle> mapper = MidiDeviceManager::OpenOutputDevice(-1);
  // A machine without a usable mapper skips the test and shows the last logged message as the
  // reason.
  if (mapper == nullptr) {
    const auto records = log.Records();
    GTEST_SKIP() << "the system's MIDI mapper cannot be opened here: "
                 << (records.empty() ? std::string("(nothing logged)") : records.back().message);
  }
  EXPECT_NE(mapper->Get(), nullptr);
  // This second holder lasts only for the statement, so the reset that follows releases the last
  // one.
  EXPECT_EQ(MidiDeviceManager::OpenOutputDevice(-1), mapper);
  mapper.reset();
  // Closed: a new open gives a new handle that closes as well.
  mapper = MidiDeviceManager::OpenOutputDevice(-1);
  EXPECT_NE(mapper, nullptr);
  EXPECT_EQ(log.Find(spdlog::level::err, "opening MIDI output").size(), 0u);
}

}  // namespace
}  // namespace qv::play
