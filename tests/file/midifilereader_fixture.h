#pragma once

// A context, a string table and byte builders for the MIDI reader's tests.
// Events are built as raw bytes (delta time first) and put into track
// chunks with the byte-layer helpers of midi_test_bytes.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file/midifilereader.h"
#include "file/midinumbers.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/undo.h"
#include "qvcleancore/undo/undomanager.h"
#include "tests/file/midi_test_bytes.h"
#include "tests/support/fake_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/run_paths.h"

namespace qv::test {

// The MIDI corpus: real files musicians have, and hand-made odd and broken
// ones.
inline std::filesystem::path MidiCorpusFolder() {
  return std::filesystem::path(SourceDir()) / "tests" / "file" / "corpus" / "midi";
}

// Every .mid file below the corpus folder, in name order.
inline std::vector<std::filesystem::path> MidiCorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(MidiCorpusFolder())) {
    if (entry.is_regular_file() && entry.path().extension() == ".mid") {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A delta time as a variable-length number.
inline MidiBytes Delta(std::uint32_t delta) {
  std::uint8_t bytes[kMaxVarLenBytes];
  return MidiBytes(bytes, WriteVarLen(bytes, delta));
}

// A meta event at delta 0 with a one-byte length (data below 128 bytes).
inline MidiBytes Meta(std::uint8_t type, const MidiBytes& data) {
  MidiBytes event{0x00, 0xFF, type, static_cast<std::uint8_t>(data.size())};
  event.insert(event.end(), data.begin(), data.end());
  return event;
}

inline MidiBytes MetaText(std::uint8_t type, const std::string& text) { return Meta(type, AsBytes(text)); }

inline MidiBytes EndOfTrack() { return {0x00, 0xFF, 0x2F, 0x00}; }

// A channel message with its status byte.
inline MidiBytes Message(std::uint32_t delta, std::uint8_t status, std::uint8_t first, std::uint8_t second) {
  return Concat({Delta(delta), {status, first, second}});
}

// Note-on and its note-off (as a note-on of velocity 0) a crotchet later
// at division 96.
inline MidiBytes NoteEvents(std::uint8_t channel, std::uint8_t key, std::uint8_t delta = 0) {
  return Concat({Message(delta, static_cast<std::uint8_t>(0x90 | channel), key, 100),
                 Message(96, static_cast<std::uint8_t>(0x90 | channel), key, 0)});
}

inline MidiBytes TrackChunk(const std::vector<MidiBytes>& events, bool withEnd = true) {
  MidiBytes data;
  for (const MidiBytes& event : events) {
    data.insert(data.end(), event.begin(), event.end());
  }
  if (withEnd) {
    const MidiBytes end = EndOfTrack();
    data.insert(data.end(), end.begin(), end.end());
  }
  return MidiChunk("MTrk", data);
}

inline MidiBytes SmfBytes(std::uint16_t format, const std::vector<MidiBytes>& tracks, std::uint16_t division = 96) {
  MidiBytes file = MidiHeader(format, static_cast<std::uint16_t>(tracks.size()), division);
  for (const MidiBytes& track : tracks) {
    file.insert(file.end(), track.begin(), track.end());
  }
  return file;
}

class MidiReaderTest : public ::testing::Test {
 protected:
  MidiReaderTest()
      : m_undoManager([](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }),
        m_previousLoader(SetResourceStringLoader([](int id) {
          static const std::map<int, std::string> texts = {
              {224, "({}) unknown meta event 0x{:X}"}, {225, "Unable to open track for writing"},
              {233, "Unable to open file"},           {437, "Error {} {} {}"},
              {453, "Quillotone Solivane 5"}};
          const auto found = texts.find(id);
          return found == texts.end() ? std::string() : found->second;
        })) {
    m_context.notifier = &m_notifier;
    m_context.undoManager = &m_undoManager;
    m_context.crotchetDuration = 96;
  }
  ~MidiReaderTest() override { SetResourceStringLoader(std::move(m_previousLoader)); }

  LoadResult Load(const MidiBytes& bytes, const Filter* filter = nullptr, Tick tickOffset = 0) {
    MidiFileReader reader(&m_context, "Quillotone Solivane 5");
    return reader.LoadBytes(bytes, "song.mid", tickOffset, filter);
  }

  void Set(const std::string& key, bool value) { m_context.config->SetBool(key, value); }

  static std::shared_ptr<ISong> SongOf(const LoadResult& result) { return std::get<0>(result); }
  static bool Succeeded(const LoadResult& result) { return std::get<2>(result); }
  static std::uint64_t Count(const LoadResult& result, const std::string& kind) {
    const LoadCounts& counts = std::get<1>(result);
    const auto found = counts.find(kind);
    return found == counts.end() ? 0 : found->second;
  }

  // The objects of a kind in the song's note list, in list order.
  template <typename T>
  static std::vector<std::shared_ptr<T>> ObjectsOf(const ObjectList& list) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& entry : list) {
      if (auto object = std::dynamic_pointer_cast<T>(entry.second)) {
        found.push_back(std::move(object));
      }
    }
    return found;
  }

  static std::vector<std::string> StaveNames(const ISong& song) {
    std::vector<std::string> names;
    for (const std::shared_ptr<Stave>& stave : song.GetStaves()) {
      names.push_back(stave->GetStaveName());
    }
    return names;
  }

  static std::vector<std::string> TrackNames(const ISong& song) {
    std::vector<std::string> names;
    for (const std::shared_ptr<qv::Track>& track : song.GetTracks()) {
      names.push_back(track->GetTrackName());
    }
    return names;
  }

  Notifier m_notifier;
  UndoManager m_undoManager;
  FakeContext m_context;
  LogCapture m_log;

 private:
  ResourceStringLoader m_previousLoader;
};

}  // namespace qv::test
