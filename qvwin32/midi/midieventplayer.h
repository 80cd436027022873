#pragma once

// The event sinks of playback: every MIDI message and every report to the
// user interface goes through one IMidiEventPlayer. The Windows sink sends to
// the devices, the file sink writes a text trace of the same traffic, and
// the composite passes every call to two sinks. The sinks take no locks: one
// sink is called from one thread at a time.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "qvcleancore/notify/notification_types.h"

namespace qv::play {

// Carries a report (event type, two values) towards the user interface. The
// play window's publisher only posts a window message, so it may be called
// from the play timer's thread. May be empty: the reports go nowhere then.
using MidiEventPublisher = std::function<void(EventType, int, int)>;

class IMidiEventPlayer {
 public:
  virtual ~IMidiEventPlayer() = default;
  // Publishes (2, 0, 0): the start of the record range has been reached.
  virtual void PublishRecordStart() = 0;
  // Publishes (3, status, value).
  virtual void PublishStatus(int status, int value) = 0;
  // The packed message holds the status in its low byte and the data bytes
  // above it; the time (play milliseconds) and label are for the trace.
  virtual int SendShortMessage(int time, HMIDIOUT out, std::uint32_t message, const std::string& label) = 0;
  // Sends a header made by PrepareLongMessage on the same device.
  virtual int SendLongMessage(int time, HMIDIOUT out, MIDIHDR* header) = 0;
  // Prepares a header for a system-exclusive block, to be sent as often as
  // needed and unprepared when no longer needed; null when the sink sends
  // nothing.
  virtual MIDIHDR* PrepareLongMessage(HMIDIOUT out, const std::uint8_t* data, std::uint32_t length) = 0;
  // A null header does nothing.
  virtual void UnprepareLongMessage(HMIDIOUT out, MIDIHDR* header) = 0;
  // Publishes (1, first, second): the play position.
  virtual void PublishTick(int first, int second) = 0;
  // Publishes (4, 0, 0).
  virtual void PublishEvent4() = 0;
};

// Sends to the devices through winmm. A short message whose status byte is
// not a status (below 0x80) or starts or ends a system-exclusive block (0xF0,
// 0xF7) is refused with MMSYSERR_INVALPARAM and not sent; data bytes are sent
// with their top bit clear. The sink keeps its own copy of each prepared
// block, and neither frees nor reuses a header while the device still holds
// it: unpreparing (and the sink's end) resets a device that is still
// sending the block, so that it gives the header back at once. A block sent
// again while the device still sends it the last time goes out as a copy of
// the sink's own (freed once the device is done with it): the caller never
// waits for the device.
std::shared_ptr<IMidiEventPlayer> MakeWindowsMidiEventPlayer(MidiEventPublisher publisher);
// Writes the trace to the file (truncating it); writes nothing when the file
// cannot be opened.
std::shared_ptr<IMidiEventPlayer> MakeFileMidiEventPlayer(MidiEventPublisher publisher,
                                                          const std::filesystem::path& file);
std::shared_ptr<IMidiEventPlayer> MakeCompositeMidiEventPlayer(std::shared_ptr<IMidiEventPlayer> first,
                                                               std::shared_ptr<IMidiEventPlayer> second);

// The trace file's name when the settings give none.
inline constexpr const char* kDefaultPlayerTraceName = "playerlog.txt";

// Where the trace named by the setting Debug.SavePlayerToFileName (UTF-8) is
// written: inside the log folder. A name that is empty, absolute, has a
// drive or root, or climbs out with ".." is refused with a warning and the
// default name used, so a settings file cannot make playback overwrite a
// file elsewhere.
std::filesystem::path PlayerTraceFilePath(const std::string& name, const std::filesystem::path& logFolder);

}  // namespace qv::play
