#include "qvwin32/midi/midieventplayer.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/log.h"
#include "common/os.h"
#include "common/outside_text.h"
#include "qvwin32/winmm_midi_functions.h"

namespace qv::play {

namespace {

constexpr UINT kMidiHeaderSize = sizeof(MIDIHDR);

// The driver sets MHDR_DONE and clears MHDR_INQUEUE on its own thread.
bool HeldByDevice(MIDIHDR& header) {
  return (std::atomic_ref<DWORD>(header.dwFlags).load() & MHDR_INQUEUE) != 0;
}

// Waits until the device has given the header back; false when it still
// holds it at the end of the bound.
bool WaitUntilDeviceLetsGo(MIDIHDR& header, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (HeldByDevice(header)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool IsSendableStatus(std::uint32_t status) { return status >= 0x80 && status != 0xF0 && status != 0xF7; }

class WindowsMidiEventPlayer final : public IMidiEventPlayer {
 public:
  explicit WindowsMidiEventPlayer(MidiEventPublisher publisher) : m_publisher(std::move(publisher)) {}

  ~WindowsMidiEventPlayer() override {
    for (std::vector<PreparedBlock>* blocks : {&m_blocks, &m_copies}) {
      ReleaseAll(*blocks);
    }
    ::OutputDebugStringA("WindowsMidiEventPlayer destructor");
  }

  void PublishRecordStart() override { Publish(EventType::RecordStart, 0, 0); }
  void PublishStatus(int status, int value) override { Publish(EventType::PlayFinished, status, value); }
  void PublishTick(int first, int second) override { Publish(EventType::PlayTick, first, second); }
  void PublishEvent4() override { Publish(static_cast<EventType>(4), 0, 0); }

  int SendShortMessage(int /*time*/, HMIDIOUT out, std::uint32_t message, const std::string& /*label*/) override {
    const std::uint32_t status = message & 0xFFu;
    if (!IsSendableStatus(status)) {
      if (!m_refusalLogged) {
        m_refusalLogged = true;
        QV_LOG_WARN("MIDI message 0x{:08x} not sent: 0x{:02x} is not a status byte of a short message", message,
                    status);
      }
      return MMSYSERR_INVALPARAM;
    }
    // A data byte with its top bit set would be taken for a status.
    const DWORD sent = status | (message & 0x7F00u) | (message & 0x7F0000u);
    return static_cast<int>(win::Winmm().outShortMsg(out, sent));
  }

  int SendLongMessage(int /*time*/, HMIDIOUT out, MIDIHDR* header) override {
    FreeCopiesDone();
    if (header != nullptr && HeldByDevice(*header)) {
      // The device still sends the block from the last time, which may take
      // seconds: a copy goes out instead, so that the caller (the play
      // tick) never waits for the device.
      header = Prepare(m_copies, out, reinterpret_cast<const std::uint8_t*>(header->lpData), header->dwBufferLength);
    }
    return static_cast<int>(win::Winmm().outLongMsg(out, header, kMidiHeaderSize));
  }

  MIDIHDR* PrepareLongMessage(HMIDIOUT out, const std::uint8_t* data, std::uint32_t length) override {
    return Prepare(m_blocks, out, data, length);
  }

  void UnprepareLongMessage(HMIDIOUT out, MIDIHDR* header) override {
    if (header == nullptr) {
      return;
    }
    for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
      if (it->header.get() == header) {
        it->out = out;
        if (Release(*it)) {
          m_blocks.erase(it);
        }
        return;
      }
    }
    // Not one of ours: unprepare it, but its memory is not ours to free.
    win::Winmm().outUnprepareHeader(out, header, kMidiHeaderSize);
  }

 private:
  struct PreparedBlock {
    HMIDIOUT out = nullptr;
    std::unique_ptr<MIDIHDR> header;
    std::unique_ptr<std::uint8_t[]> bytes;
  };

  MIDIHDR* Prepare(std::vector<PreparedBlock>& blocks, HMIDIOUT out, const std::uint8_t* data, std::uint32_t length) {
    PreparedBlock block;
    block.out = out;
    // The sink's own copy: the caller's bytes may go before the device has
    // finished with them.
    block.bytes = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
    if (length > 0 && data != nullptr) {
      std::copy(data, data + length, block.bytes.get());
    }
    block.header = std::make_unique<MIDIHDR>();
    block.header->lpData = reinterpret_cast<LPSTR>(block.bytes.get());
    block.header->dwBufferLength = length;
    MIDIHDR* header = block.header.get();
    blocks.push_back(std::move(block));
    win::Winmm().outPrepareHeader(out, header, kMidiHeaderSize);
    return header;
  }

  // The copies the device has given back are of no more use.
  void FreeCopiesDone() {
    std::erase_if(m_copies, [](PreparedBlock& copy) { return !HeldByDevice(*copy.header) && Release(copy); });
  }

  static void ReleaseAll(std::vector<PreparedBlock>& blocks) {
    for (PreparedBlock& block : blocks) {
      if (!Release(block)) {
        // The device still writes from them: leaving them is the only safe
        // thing left.
        (void)block.header.release();
        (void)block.bytes.release();
      }
    }
    blocks.clear();
  }

  void Publish(EventType type, int first, int second) const {
    if (m_publisher) {
      m_publisher(type, first, second);
    }
  }

  // Unprepares the block; false when the device still holds it, so it must
  // not be freed. A block let go of is not wanted any more: a device still
  // sending it is reset, which hands every header back at once, rather than
  // waited for (a long block takes seconds, and playback stops meanwhile).
  static bool Release(PreparedBlock& block) {
    const auto& winmm = win::Winmm();
    if (HeldByDevice(*block.header)) {
      winmm.outReset(block.out);
      WaitUntilDeviceLetsGo(*block.header, std::chrono::milliseconds(500));
    }
    if (winmm.outUnprepareHeader(block.out, block.header.get(), kMidiHeaderSize) == MIDIERR_STILLPLAYING) {
      QV_LOG_ERROR("a system-exclusive block of {} bytes is still held by the MIDI device; it is kept",
                   block.header->dwBufferLength);
      return false;
    }
    return true;
  }

  MidiEventPublisher m_publisher;
  // The callers' blocks, and the copies sent while the device still held
  // the block they copy.
  std::vector<PreparedBlock> m_blocks;
  std::vector<PreparedBlock> m_copies;
  bool m_refusalLogged = false;
};

// "0x" and lowercase digits, zero-padded to the width in all; 0 is written
// as zeros alone.
void AppendHex(std::string& out, unsigned value, int width) {
  if (value == 0) {
    out.append(static_cast<std::size_t>(width), '0');
  } else {
    fmt::format_to(std::back_inserter(out), "{:#0{}x}", value, width);
  }
}

class FileMidiEventPlayer final : public IMidiEventPlayer {
 public:
  FileMidiEventPlayer(MidiEventPublisher publisher, const std::filesystem::path& file)
      : m_publisher(std::move(publisher)), m_file(file, std::ios::binary | std::ios::trunc) {}

  void PublishRecordStart() override { Publish(EventType::RecordStart, 0, 0); }
  void PublishStatus(int status, int value) override { Publish(EventType::PlayFinished, status, value); }
  void PublishTick(int first, int second) override { Publish(EventType::PlayTick, first, second); }
  void PublishEvent4() override {}

  int SendShortMessage(int time, HMIDIOUT /*out*/, std::uint32_t message, const std::string& label) override {
    if (!m_file) {
      return MMSYSERR_NOERROR;
    }
    const unsigned status = message & 0xFFu;
    const unsigned data1 = (message >> 8) & 0xFFu;
    const unsigned rest = (message >> 16) & 0xFFFFu;
    fmt::format_to(std::back_inserter(m_line), "time {:>8} data ", time);
    AppendHex(m_line, status, 4);
    fmt::format_to(std::back_inserter(m_line), " {:>4} ", status);
    AppendHex(m_line, data1, 4);
    fmt::format_to(std::back_inserter(m_line), " {:>4} ", data1);
    AppendHex(m_line, rest, 6);
    fmt::format_to(std::back_inserter(m_line), " {:>6}", rest);
    if (!label.empty()) {
      m_line += "  ";
      m_line += label;
    }
    if ((status & 0xF0u) == 0x80u) {
      m_line += " note off";
    } else if ((status & 0xF0u) == 0x90u) {
      m_line += " note on";
    }
    m_line += '\n';
    WriteLines();
    return MMSYSERR_NOERROR;
  }

  int SendLongMessage(int time, HMIDIOUT /*out*/, MIDIHDR* header) override {
    if (header == nullptr || !m_file) {
      return MMSYSERR_NOERROR;
    }
    fmt::format_to(std::back_inserter(m_line), "time {:>8} data length{} sysex\n", time, header->dwBufferLength);
    WriteLines();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header->lpData);
    for (DWORD i = 0; bytes != nullptr && i < header->dwBufferLength; ++i) {
      AppendHex(m_line, bytes[i], 4);
      fmt::format_to(std::back_inserter(m_line), "    {}", bytes[i]);
      m_line += i % 10 == 0 ? '\n' : ' ';
    }
    m_line += '\n';
    WriteLines();
    return MMSYSERR_NOERROR;
  }

  MIDIHDR* PrepareLongMessage(HMIDIOUT /*out*/, const std::uint8_t* /*data*/, std::uint32_t /*length*/) override {
    return nullptr;
  }
  void UnprepareLongMessage(HMIDIOUT /*out*/, MIDIHDR* /*header*/) override {}

 private:
  // Each message's lines reach the file at once, flushed, so a trace shows
  // what was sent even when the program ends during playback.
  void WriteLines() {
    m_file.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    m_file.flush();
    m_line.clear();
  }

  void Publish(EventType type, int first, int second) const {
    if (m_publisher) {
      m_publisher(type, first, second);
    }
  }

  MidiEventPublisher m_publisher;
  std::ofstream m_file;
  std::string m_line;  // kept, so a line costs no allocation
};

class CompositeMidiEventPlayer final : public IMidiEventPlayer {
 public:
  CompositeMidiEventPlayer(std::shared_ptr<IMidiEventPlayer> first, std::shared_ptr<IMidiEventPlayer> second)
      : m_first(std::move(first)), m_second(std::move(second)) {}

  void PublishRecordStart() override {
    m_first->PublishRecordStart();
    m_second->PublishRecordStart();
  }
  void PublishStatus(int status, int value) override {
    m_first->PublishStatus(status, value);
    m_second->PublishStatus(status, value);
  }
  int SendShortMessage(int time, HMIDIOUT out, std::uint32_t message, const std::string& label) override {
    m_first->SendShortMessage(time, out, message, label);
    return m_second->SendShortMessage(time, out, message, label);
  }
  int SendLongMessage(int time, HMIDIOUT out, MIDIHDR* header) override {
    m_first->SendLongMessage(time, out, header);
    return m_second->SendLongMessage(time, out, header);
  }
  MIDIHDR* PrepareLongMessage(HMIDIOUT out, const std::uint8_t* data, std::uint32_t length) override {
    MIDIHDR* first = m_first->PrepareLongMessage(out, data, length);
    MIDIHDR* second = m_second->PrepareLongMessage(out, data, length);
    if (first == nullptr) {
      return second;
    }
    // The caller holds one header: the first sink's.
    if (second != nullptr && second != first) {
      m_second->UnprepareLongMessage(out, second);
    }
    return first;
  }
  void UnprepareLongMessage(HMIDIOUT out, MIDIHDR* header) override {
    m_first->UnprepareLongMessage(out, header);
    m_second->UnprepareLongMessage(out, header);
  }
  void PublishTick(int first, int second) override {
    m_first->PublishTick(first, second);
    m_second->PublishTick(first, second);
  }
  void PublishEvent4() override {
    m_first->PublishEvent4();
    m_second->PublishEvent4();
  }

 private:
  std::shared_ptr<IMidiEventPlayer> m_first;
  std::shared_ptr<IMidiEventPlayer> m_second;
};

}  // namespace

std::shared_ptr<IMidiEventPlayer> MakeWindowsMidiEventPlayer(MidiEventPublisher publisher) {
  return std::make_shared<WindowsMidiEventPlayer>(std::move(publisher));
}

std::shared_ptr<IMidiEventPlayer> MakeFileMidiEventPlayer(MidiEventPublisher publisher,
                                                          const std::filesystem::path& file) {
  return std::make_shared<FileMidiEventPlayer>(std::move(publisher), file);
}

std::shared_ptr<IMidiEventPlayer> MakeCompositeMidiEventPlayer(std::shared_ptr<IMidiEventPlayer> first,
                                                               std::shared_ptr<IMidiEventPlayer> second) {
  return std::make_shared<CompositeMidiEventPlayer>(std::move(first), std::move(second));
}

std::filesystem::path PlayerTraceFilePath(const std::string& name, const std::filesystem::path& logFolder) {
  const std::filesystem::path relative = os::Utf8ToPath(name);
  bool inside = !name.empty() && !relative.has_root_name() && !relative.has_root_directory();
  for (const std::filesystem::path& part : relative) {
    if (part == ".." || part == ".") {
      inside = false;
    }
  }
  if (!inside || !relative.has_filename()) {
    QV_LOG_WARN("the player trace file \"{}\" is not a name inside the log folder; \"{}\" is written instead",
                OutsideText(name), kDefaultPlayerTraceName);
    return logFolder / kDefaultPlayerTraceName;
  }
  return logFolder / relative;
}

}  // namespace qv::play
