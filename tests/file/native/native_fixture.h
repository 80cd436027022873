#pragma once

// What the native document tests share: a fake context with a notifier, an
// undo manager and the program's texts for the reader's messages; songs made
// through it; saving to bytes and loading from bytes; and a builder for
// hand-made documents of any revision.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file/io/file_io.h"
#include "file/native/native_stream.h"
#include "qvcleancore/notify/notifier.h"
#include "qvcleancore/objects/clef.h"
#include "qvcleancore/resources/resource_platform.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/undo/undomanager.h"
#include "tests/support/fake_context.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_folder.h"

namespace qv::test {

// The objects of one class in a list, in list order.
template <typename T>
std::vector<std::shared_ptr<T>> All(const ObjectList& list) {
  std::vector<std::shared_ptr<T>> found;
  for (const auto& [key, object] : list) {
    if (auto typed = std::dynamic_pointer_cast<T>(object)) {
      found.push_back(typed);
    }
  }
  return found;
}

class NativeFixture : public ::testing::Test {
 protected:
  NativeFixture();
  ~NativeFixture() override;

  // A new song of the context (crotchet 240), not installed anywhere.
  std::shared_ptr<Song> NewSong();
  // A stave with its first clef and key signature, filed in the song.
  std::shared_ptr<Stave> AddStave(Song& song, const std::string& name, ClefType clef = ClefType::Treble);
  // A track with the usual values, filed in the song.
  std::shared_ptr<Track> AddTrack(Song& song, const std::string& name);
  // Files a score object in its list of the song.
  void File(Song& song, const std::shared_ptr<IPersistable>& object);

  std::vector<std::uint8_t> Save(ISong& song, Tick origin = 0, std::int32_t revision = 78, bool wholeSong = true,
                                 const Filter* filter = nullptr);
  // Keeps the reader's notices in m_notices.
  LoadResult Load(const std::vector<std::uint8_t>& bytes, Tick tickOffset = 0, const Filter* filter = nullptr,
                  Bar bar = 0, bool atBar = false);
  // The loaded song as a Song; fails the test when there is none.
  static std::shared_ptr<Song> SongOf(const LoadResult& result);

  Notifier m_notifier;
  UndoManager m_undoManager;
  FakeContext m_context;
  TempFolder m_temp;
  std::vector<std::string> m_notices;

 private:
  ResourceStringLoader m_previousLoader;
};

// With QV_FUZZ_SEED_DIR set, the document is also written there (named by
// its hash): the documents the tests load become the seed corpus of the
// reader's fuzz target. NativeFixture::Load does it for every load.
void KeepAsFuzzSeed(const std::vector<std::uint8_t>& bytes);

// Writes a document byte by byte.
class DocumentBytes {
 public:
  // Signature field ("quillo tone" unless given) and the revision byte.
  DocumentBytes& Signature(std::int32_t revision, std::string_view text = "quillo tone");
  DocumentBytes& U8(std::uint8_t value);
  DocumentBytes& U16(std::uint16_t value);
  DocumentBytes& I16(std::int16_t value) { return U16(static_cast<std::uint16_t>(value)); }
  DocumentBytes& I32(std::int32_t value);
  // A zero-padded field of `width` bytes.
  DocumentBytes& Text(std::size_t width, std::string_view text);
  DocumentBytes& Zeros(std::size_t count);
  // `count` song-text fields of 256 bytes, all empty.
  DocumentBytes& EmptyTexts(std::size_t count);
  // A 90-byte font record whose face name is `face`.
  DocumentBytes& Font(std::string_view face);

  std::size_t Size() const { return m_out.Size(); }
  std::vector<std::uint8_t> Bytes() const { return m_out.Bytes(); }

 private:
  native::NativeOutput m_out;
};

std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
std::int32_t I32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);

}  // namespace qv::test
