#pragma once

// Opens the MIDI input for recording, gives the device its buffers for
// system-exclusive data, starts and stops the input, and hands every message
// the device reports to a handler. The handler runs on the system's MIDI
// callback thread: it may only copy the data or queue it for the
// user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qvwin32/midi/mididevicemanager.h"

namespace qv::play {

// The kind of a reported message, from the winmm message of the same name.
enum class MidiInputMessage : int {
  Open = 0,       // MIM_OPEN
  Close = 1,      // MIM_CLOSE
  Data = 2,       // MIM_DATA: packed short message, milliseconds since Start
  LongData = 3,   // MIM_LONGDATA: the returned MIDIHDR's address, milliseconds
  Error = 4,      // MIM_ERROR
  LongError = 5,  // MIM_LONGERROR
  MoreData = 6,   // MIM_MOREDATA
};

// (kind, first, second): the callback's two message values unchanged.
using MidiInputHandler = std::function<void(MidiInputMessage, std::uint64_t, std::uint64_t)>;

class IMidiInputRecorder {
 public:
  virtual ~IMidiInputRecorder() = default;
  // Opens the device and queues the buffers; false with the reason in
  // GetErrorText when it cannot, having freed whatever it took.
  virtual bool Open() = 0;
  // midiInStart / midiInStop; 1 (MMSYSERR_ERROR) when not open.
  virtual int Start() = 0;
  virtual int Stop() = 0;
  // Takes the buffers back from the device and frees them; the device stays
  // open while anybody holds its handle.
  virtual void Close() = 0;
  // Empty when not open.
  virtual std::shared_ptr<SharedMidiInHandle> GetInputHandle() = 0;
  virtual const std::string& GetErrorText() = 0;
};

// At most this many buffers and bytes a buffer, whatever the settings say.
inline constexpr std::uint32_t kMaxRecordBuffers = 256;
inline constexpr std::uint64_t kMaxRecordBufferSize = 1 << 20;

// A recorder of the input device with the number and size of buffers of the
// settings Record.NumberOfBuffers and Record.SizeOfBuffers.
std::unique_ptr<IMidiInputRecorder> CreateMidiInputRecorder(std::int32_t deviceId, std::uint32_t buffers,
                                                            std::uint64_t bufferSize, MidiInputHandler handler);

}  // namespace qv::play
