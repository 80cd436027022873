#pragma once

// One playback of the song. At start the player builds every MIDI message
// of the range, in play order and bound to its output, so that the play
// tick (playtick.h) only walks a vector on the timer thread; it keeps the
// play clock, the tick counter and the positions the tick checks, and
// silences what sounds when playback pauses or ends. All times are
// milliseconds of play time from the range's start tick.

#include <windows.h>
// After windows.h, which it needs.
#include <mmsystem.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/midi/midi_event_record.h"
#include "qvcleancore/objects/model_values.h"

namespace qv {
class EventProxyFactory;
class Filter;
class IEventGrabber;
class IMetronome;
class IQVCoreContext;
class TimeBeatConverter;
}  // namespace qv

namespace qv::play {

class IMidiEventPlayer;
class SharedMidiOutHandle;

// The bytes of a message that is not a packed short message.
using MidiSysExType = std::vector<std::uint8_t>;

// One message ready to send.
struct PlayEventRecord {
  // Status (with channel) in the low byte, then the data bytes; valid when
  // there are no long-message bytes.
  std::uint32_t shortMessage = 0;
  // The bytes of a system-exclusive block; absent for short messages.
  std::shared_ptr<MidiSysExType> longMessage;
  std::int32_t time = 0;
  HMIDIOUT out = nullptr;
  // The sink's prepared header of a system-exclusive block, or null.
  MIDIHDR* header = nullptr;
};

// The records in send order and the first one not yet sent. Only the play
// tick moves the cursor.
struct PlayEventBuffer {
  std::vector<PlayEventRecord> records;
  std::size_t cursor = 0;
};

// Packs a MIDI message (status byte first) into a short message. Its length
// comes from the status byte: missing data bytes count as 0 and bytes past
// its end (a short record's padding) are dropped. A first byte that is not a
// status, or that starts a system-exclusive block, is not a short message:
// false.
bool PackShortMessage(const MidiBytes& bytes, std::uint32_t& packed);

class IPlayer {
 public:
  // Plays start..end (an end of 0: to the song's end) on the two outputs.
  // Nothing when already started.
  virtual void Start(IQVCoreContext* context, std::shared_ptr<IEventGrabber> grabber,
                     std::shared_ptr<SharedMidiOutHandle> playOut, std::shared_ptr<SharedMidiOutHandle> metronomeOut,
                     int msPerTick, Tick startTick, Tick endTick, const Filter* filter, bool sendEvents,
                     bool recordMode, IMetronome* metronome) = 0;
  // Records without playing: nothing is built or sent.
  virtual void StartIdle(IQVCoreContext* context) = 0;
  // Starts again from a tick with the last end tick, the last grabber and
  // outputs, and no filter.
  virtual void Restart(IQVCoreContext* context, Tick startTick) = 0;
  // Silences what sounds, frees the records and detaches. Always true.
  virtual bool Shutdown() = 0;
  // Pause: silences what sounds; the records and their cursor stay. Always
  // true.
  virtual bool Stop() = 0;
  virtual int IncrementTickCount() = 0;
  virtual int GetUpdateInterval() const = 0;
  // Values below 1 count as 1.
  virtual void SetUpdateInterval(int interval) = 0;
  virtual int GetTime() const = 0;
  virtual int AddTime(int ms) = 0;
  virtual Tick GetStartTick() const = 0;
  virtual int GetOption1() const = 0;
  virtual void SetOption1(int value) = 0;
  // 0 or less: no stop time.
  virtual int GetStopTick() const = 0;
  virtual void SetStopTick(int ms) = 0;
  virtual int GetRecordStart() const = 0;
  virtual void SetRecordStart(int ms) = 0;
  virtual int GetRecordEnd() const = 0;
  virtual void SetRecordEnd(int ms) = 0;
  virtual bool IsRecordingStarted() const = 0;
  virtual void SetRecordingStarted(bool started) = 0;
  // The model met a MIDI input error while recording.
  virtual bool GetOption2() const = 0;
  virtual void SetOption2(bool value) = 0;
  // The player sends events.
  virtual bool GetStartFlag1() const = 0;
  virtual bool IsRecordMode() const = 0;
  // Play milliseconds per tick.
  virtual int GetStartValue() const = 0;
  virtual void SetStartValue(int ms) = 0;
  virtual bool IsFinished() const = 0;
  virtual void SetFinished(bool finished) = 0;
  // Null when there is none.
  virtual PlayEventBuffer* GetEventBuffer() = 0;
  // The next Start builds only the messages of the range's first `ms` of
  // play time (every object that starts in them, whole), so that the timer
  // can send the first of them at once; BuildRest then adds the rest. 0
  // (what every Start leaves): the next Start builds the whole range.
  virtual void SetFirstPart(int ms) = 0;
  // After a Start of a first part: builds the rest of the range and hands it
  // to the play ticks, which keep what they have sent and go on in play
  // order (anything of the rest already due goes out at the next tick).
  // Nothing otherwise.
  virtual void BuildRest() = 0;
  // The rest of the range is still to come: the ticks do not end the
  // playback meanwhile, whatever they have sent.
  virtual bool IsBuildingRest() const = 0;
  virtual int GetMinUpdateTime() const = 0;
  virtual int GetMaxUpdateTime() const = 0;
  virtual Tick GetMinUpdateBeat() const = 0;
  virtual Tick GetMaxUpdateBeat() const = 0;

 protected:
  // Owned through shared references made for the Player itself.
  ~IPlayer() = default;
};

class Player final : public IPlayer {
 public:
  explicit Player(std::shared_ptr<IMidiEventPlayer> sink);
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  void Start(IQVCoreContext* context, std::shared_ptr<IEventGrabber> grabber,
             std::shared_ptr<SharedMidiOutHandle> playOut, std::shared_ptr<SharedMidiOutHandle> metronomeOut,
             int msPerTick, Tick startTick, Tick endTick, const Filter* filter, bool sendEvents, bool recordMode,
             IMetronome* metronome) override;
  void StartIdle(IQVCoreContext* context) override;
  void Restart(IQVCoreContext* context, Tick startTick) override;
  bool Shutdown() override;
  bool Stop() override;

  // Fills the fresh buffer of a start: the tracks' opening messages, then
  // the range's messages in play order. A range with no playable object
  // (or one that ends before it starts) gives no record at all.
  void WriteBlock(const Filter* filter);

  int IncrementTickCount() override { return ++m_tickCount; }
  int GetUpdateInterval() const override { return m_updateInterval; }
  void SetUpdateInterval(int interval) override { m_updateInterval = interval < 1 ? 1 : interval; }
  int GetTime() const override { return m_time.load(std::memory_order_relaxed); }
  // Only the tick moves the clock; the user interface reads it meanwhile.
  int AddTime(int ms) override { return m_time.fetch_add(ms, std::memory_order_relaxed) + ms; }
  Tick GetStartTick() const override { return m_startTick; }
  int GetOption1() const override { return m_option1; }
  void SetOption1(int value) override { m_option1 = value; }
  int GetStopTick() const override { return m_stopTime; }
  void SetStopTick(int ms) override { m_stopTime = ms; }
  int GetRecordStart() const override { return m_recordStart; }
  void SetRecordStart(int ms) override { m_recordStart = ms; }
  int GetRecordEnd() const override { return m_recordEnd; }
  void SetRecordEnd(int ms) override { m_recordEnd = ms; }
  bool IsRecordingStarted() const override { return m_recordingStarted; }
  void SetRecordingStarted(bool started) override { m_recordingStarted = started; }
  bool GetOption2() const override { return m_inputError; }
  void SetOption2(bool value) override { m_inputError = value; }
  bool GetStartFlag1() const override { return m_sendEvents; }
  bool IsRecordMode() const override { return m_recordMode; }
  int GetStartValue() const override { return m_msPerTick; }
  void SetStartValue(int ms) override { m_msPerTick = ms; }
  bool IsFinished() const override { return m_finished; }
  void SetFinished(bool finished) override { m_finished = finished; }
  PlayEventBuffer* GetEventBuffer() override { return m_buffer.get(); }
  void SetFirstPart(int ms) override { m_firstPartMs = ms < 0 ? 0 : ms; }
  void BuildRest() override;
  bool IsBuildingRest() const override { return m_buildingRest.load(std::memory_order_acquire); }
  int GetMinUpdateTime() const override { return m_minUpdateTime; }
  int GetMaxUpdateTime() const override { return m_maxUpdateTime; }
  Tick GetMinUpdateBeat() const override { return m_minUpdateBeat; }
  Tick GetMaxUpdateBeat() const override { return m_maxUpdateBeat; }

 private:
  // Sends a note-off for every note the sent records left sounding, then
  // lifts every pedal they left holding notes on.
  void SilenceSoundingNotes(const std::string& label);
  // Unprepares and drops every long message, then the buffer.
  void FreeBuffer();
  // What Start and Restart both reset: the context, the clock, the tick
  // count, the finished and recording flags, the start tick.
  void BeginRun(IQVCoreContext* context, Tick startTick);
  // A new buffer, converter and factory for the range kept in the members.
  void BuildRange(const Filter* filter);
  // The range's messages in play order from where the grabber and the
  // metronome stand, up to the first object or click at or after `limit`
  // (which stays for the next call).
  std::vector<MidiEventRecord> MakeRangeEvents(const Filter* filter, TimeBeatConverter& converter, Tick limit);
  // Appends the messages as records bound to their outputs; a message that
  // cannot be played is left out.
  void AppendRecords(std::vector<MidiEventRecord>& events, std::vector<PlayEventRecord>& records);
  bool IsStarted() const { return m_context != nullptr; }

  IQVCoreContext* m_context = nullptr;
  IMetronome* m_metronome = nullptr;
  std::shared_ptr<IEventGrabber> m_grabber;
  bool m_sendEvents = false;
  bool m_recordMode = false;
  std::unique_ptr<PlayEventBuffer> m_buffer;
  std::int32_t m_msPerTick = 0;
  // The play clock: the tick writes it on the timer thread while the model
  // reads it on the user-interface thread.
  std::atomic<std::int32_t> m_time = 0;
  std::shared_ptr<SharedMidiOutHandle> m_playOut;
  std::shared_ptr<SharedMidiOutHandle> m_metronomeOut;
  Tick m_startTick = 0;
  Tick m_endTick = 0;
  // Written by the model on the user-interface thread while the tick reads
  // them on the timer thread.
  std::atomic<std::int32_t> m_option1 = 0;
  std::atomic<std::int32_t> m_stopTime = 0;
  std::atomic<std::int32_t> m_recordStart = 0;
  std::atomic<std::int32_t> m_recordEnd = 0;
  std::atomic<bool> m_recordingStarted = false;
  std::atomic<bool> m_inputError = false;
  std::int32_t m_tickCount = 0;
  std::int32_t m_updateInterval = 10;
  std::int32_t m_minUpdateTime = 0;
  std::int32_t m_maxUpdateTime = 0;
  Tick m_minUpdateBeat = 0;
  Tick m_maxUpdateBeat = 0;
  bool m_rangedStart = false;
  std::atomic<bool> m_finished = false;
  std::unique_ptr<TimeBeatConverter> m_converter;
  std::int32_t m_startTime = 0;
  std::shared_ptr<IMidiEventPlayer> m_sink;
  std::unique_ptr<EventProxyFactory> m_factory;
  // What the next Start builds first (0: all of it), and, after a first
  // part, what BuildRest needs: the filter, and the tracks' opening
  // messages when the first part held no message of the range.
  std::int32_t m_firstPartMs = 0;
  std::atomic<bool> m_buildingRest = false;
  const Filter* m_restFilter = nullptr;
  std::vector<MidiEventRecord> m_heldOpening;
};

// A player owned as the Player it is.
std::shared_ptr<IPlayer> MakePlayer(std::shared_ptr<IMidiEventPlayer> sink);

}  // namespace qv::play
