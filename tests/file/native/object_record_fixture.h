#pragma once

// Saving and loading object records the way the document driver does, on a
// song with one track and one stave: the source song of NoteFixture is
// written (connector records, an end mark, note records, an end mark), and
// the bytes are read into a second song that has a track and a stave of its
// own (stave number 0). The reader's error reports are recorded; the string
// texts the records report are installed for the test; the pitch limits are
// those of a document load (10 to 75) and are put back afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file/native/connector_records.h"
#include "file/native/link_lists.h"
#include "file/native/native_stream.h"
#include "file/native/object_record.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/symbols/filter.h"
#include "tests/qvcleancore/notes/note_fixture.h"

namespace qv::test {

class ObjectRecordFixture : public NoteFixture {
 protected:
  ObjectRecordFixture() {
    m_previousLoader = SetResourceStringLoader([](int id) -> std::string {
      static const std::map<int, std::string> kTexts = {{454, "Load File"},
                                                        {326, "Note out of range."},
                                                        {296, "Duplicate Beam."},
                                                        {256, "Duplicate Tie."},
                                                        {257, "Note Tie Left Not Stored."}};
      const auto found = kTexts.find(id);
      return found != kTexts.end() ? found->second : std::string();
    });
    m_lowest = LowestPitchLimit.load();
    m_highest = HighestPitchLimit.load();
    LowestPitchLimit = 10;
    HighestPitchLimit = 75;

    m_loadContext.song = m_loaded.song;
    m_loadContext.notifier = &m_loaded.notifier;
    m_loadContext.undoManager = &m_loaded.undoManager;
    m_loadContext.crotchetDuration = m_loaded.song->GetCrotchetDuration();
    m_loadTrack = m_loaded.AddTrack("Piano");
    m_loadStave = m_loaded.AddStave("Upper");
  }
  ~ObjectRecordFixture() override {
    SetResourceStringLoader(m_previousLoader);
    LowestPitchLimit = m_lowest;
    HighestPitchLimit = m_highest;
  }

  // The write context of one save of the source song.
  native::NativeWriteContext WriteContext(native::NativeOutput& out) {
    native::NativeWriteContext context;
    context.context = &m_context;
    context.song = m_env.song.get();
    context.out = &out;
    context.division = static_cast<std::uint16_t>(m_context.crotchetDuration);
    context.writerFactor = 1.0;
    context.linkCounter = 1;
    return context;
  }

  // Connector records, end mark, note records, end mark.
  std::vector<std::uint8_t> Save(native::NativeWriteContext& context) {
    for (const auto& [key, object] : m_env.song->GetExtrasList()) {
      native::SaveNote(context, object);
    }
    context.out->WriteU16(native::kEndMark);
    for (const auto& [key, object] : m_env.song->GetNoteList()) {
      native::SaveNote(context, object);
    }
    context.out->WriteU16(native::kEndMark);
    return context.out->Bytes();
  }
  std::vector<std::uint8_t> Save(const Filter* filter = nullptr) {
    native::NativeOutput out;
    native::NativeWriteContext context = WriteContext(out);
    context.filter = filter;
    return Save(context);
  }

  // The read context of one load into the second song.
  native::NativeReadContext ReadContext() {
    native::NativeReadContext context;
    context.context = &m_loadContext;
    context.song = m_loaded.song;
    context.notifier = &m_loaded.notifier;
    context.undoManager = &m_loaded.undoManager;
    context.division = static_cast<std::uint16_t>(m_loadContext.crotchetDuration);
    context.crotchet = m_loadContext.crotchetDuration;
    context.counts = &m_counts;
    context.SetStaveAt(0, m_loadStave);
    context.reportError = [this](const std::string& first, const std::string& second) {
      m_errors.emplace_back(first, second);
      return 0;
    };
    return context;
  }

  // Reads one list of records up to its end mark; the connector section has
  // no track.
  static void ReadList(native::NativeInput& in, native::NativeReadContext& context,
                       const std::shared_ptr<Track>& track) {
    std::uint16_t word = 0;
    if (!in.ReadU16(word)) {
      return;
    }
    while (in.Good() && word != native::kEndMark) {
      native::ProcessMusicObject(in, context, track, nullptr, word);
      if (!in.ReadU16(word)) {
        return;
      }
    }
  }

  // Reads what Save wrote (or any bytes of that shape) at the revision,
  // then runs the repairs after the last track. Returns whether the input
  // stayed good.
  bool Load(const std::vector<std::uint8_t>& bytes, std::int32_t revision = native::kCurrentRevision) {
    native::NativeInput in(bytes);
    in.SetRevision(revision);
    native::NativeReadContext context = ReadContext();
    ReadList(in, context, nullptr);
    ReadList(in, context, m_loadTrack);
    const bool good = in.Good();
    native::RepairConnectorsAfterLoad(context);
    native::AddNewDefinitions(context);
    return good;
  }

  // The objects of a loaded list of one class, in list order.
  template <typename T>
  static std::vector<std::shared_ptr<T>> ObjectsOf(const ObjectList& list) {
    std::vector<std::shared_ptr<T>> objects;
    for (const auto& [key, object] : list) {
      if (auto typed = std::dynamic_pointer_cast<T>(object)) {
        objects.push_back(typed);
      }
    }
    return objects;
  }
  std::vector<std::shared_ptr<Note>> LoadedNotes() const { return ObjectsOf<Note>(m_loaded.song->GetNoteList()); }

  int CountErrors(const std::string& second) const {
    int count = 0;
    for (const auto& error : m_errors) {
      count += error.second == second ? 1 : 0;
    }
    return count;
  }

  TestSongEnvironment m_loaded;
  FakeContext m_loadContext;
  std::shared_ptr<Track> m_loadTrack;
  std::shared_ptr<Stave> m_loadStave;
  LoadCounts m_counts;
  std::vector<std::pair<std::string, std::string>> m_errors;

 private:
  ResourceStringLoader m_previousLoader;
  std::int32_t m_lowest = 0;
  std::int32_t m_highest = 0;
};

// A little-endian record built field by field, for hand-made inputs.
class Bytes {
 public:
  Bytes& U16(std::uint16_t value) {
    m_bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    return *this;
  }
  Bytes& I32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    U16(static_cast<std::uint16_t>(bits & 0xFFFF));
    return U16(static_cast<std::uint16_t>(bits >> 16));
  }
  Bytes& Zeros(std::size_t count) {
    m_bytes.insert(m_bytes.end(), count, 0);
    return *this;
  }
  // Pads with zeros to `size` bytes.
  Bytes& PadTo(std::size_t size) {
    if (m_bytes.size() < size) {
      Zeros(size - m_bytes.size());
    }
    return *this;
  }
  Bytes& Append(const std::vector<std::uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  const std::vector<std::uint8_t>& Get() const { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// The fields of a revision 78 note record that the hand-made tests vary.
struct NoteFields {
  std::int32_t tick = 0;
  std::uint16_t pitch = 40;
  std::uint16_t duration = 240;
  std::uint16_t stave = 0;
  std::vector<std::uint16_t> links = std::vector<std::uint16_t>(7, 255);
  std::uint16_t afterTouchCount = 0;
};

// A 60-byte revision 78 note record (type word 15 included).
inline std::vector<std::uint8_t> NoteRecord(const NoteFields& fields) {
  Bytes bytes;
  bytes.U16(15).I32(fields.tick).U16(0).U16(0).U16(0).U16(fields.pitch).U16(fields.duration).U16(100).U16(0xFFFF);
  bytes.U16(255).U16(0).U16(static_cast<std::uint16_t>(fields.stave << 8));
  for (std::uint16_t link : fields.links) {
    bytes.U16(link);
  }
  bytes.PadTo(58).U16(fields.afterTouchCount);
  return bytes.Get();
}

// A 60-byte connector record of the type with the link number and the words
// that follow it.
inline std::vector<std::uint8_t> ConnectorRecord(std::uint16_t type, std::uint16_t link,
                                                 const std::vector<std::uint16_t>& words = {}) {
  Bytes bytes;
  bytes.U16(type).U16(link);
  for (std::uint16_t word : words) {
    bytes.U16(word);
  }
  return bytes.PadTo(60).Get();
}

}  // namespace qv::test
