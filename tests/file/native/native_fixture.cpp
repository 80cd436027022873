/*
 * Makes small songs in memory, turns them into native document bytes and reads such bytes back.
 * The constructor joins one context to the fixture's notifier and undo manager and swaps in fixed
 * message texts; songs, staves and tracks made later take their collaborators from there. Save and
 * Load each build a fresh writer or reader over that same context, so a round trip hands on the
 * byte vector while both ends share the context's settings. DocumentBytes appends fields in call
 * order for documents built by hand, and U16At and I32At pick little-endian values out of the
 * bytes.
 */
#include "tests/file/native/native_fixture.h"

#include <algorithm>
#include <fstream>
#include <map>

#include <fmt/format.h>

#include "common/os.h"
#include "file/native/qv2filereader.h"
#include "file/native/qv2filewriter.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/undo.h"

namespace qv::test {

namespace {

const std::map<int, std::string>& ProgramTexts() {
  static const std::map<int, std::string> texts{
      {216, "Allocating Track."},   {217, "Allocating Clefs."}, {222, "Invalid Event."},
      {256, "Duplicate Tie."},      {257, "Note Tie Left Not Stored."},
      {296, "Duplicate Beam."},     {326, "Note out of range."}, {437, "Error {} {} {}"},
      {453, "Quillotone Solivane 5"}, {454, "Load File"},
  };
  return texts;
}

}  // namespace

NativeFixture::NativeFixture()
    : m_undoManager([](IUndoManager* manager) { return std::make_unique<::Undo>(nullptr, manager); }) {
  // The context keeps plain addresses of these two members. They are declared before it in the
  // class, so they are destroyed after it and the pointers hold for the context's whole life.
  m_context.notifier = &m_notifier;
  m_context.undoManager = &m_undoManager;
  m_context.crotchetDuration = 240;
  m_context.ticksPerDivision = 60;
  // The layout values of a new document: the documents saved here are
  // opened by the program too (seed corpus, end-to-end tests).
  m_context.lineGap = 100;
  m_context.widthFactor = 100;
  // The loader captures nothing and answers an unlisted id with an empty string. The loader it
  // replaces is kept so that the destructor can put it back for later tests.
  m_previousLoader = SetResourceStringLoader([](int id) {
    const auto found = ProgramTexts().find(id);
    return found != ProgramTexts().end() ? found->second : std::string();
  });
}

NativeFixture::~NativeFixture() { SetResourceStringLoader(m_previousLoader); }

std::shared_ptr<Song> NativeFixture::NewSong() {
  return Song::Create(&m_context, &m_notifier, &m_undoManager, *m_context.config, m_context.crotchetDuration);
}

std::shared_ptr<Stave> NativeFixture::AddStave(Song& song, const std::string& name, ClefType clef) {
  const ObjectCreator creator{&m_context, song.shared_from_this(), &m_notifier, &m_undoManager};
  // The index handed over is the number of staves already in the song: 0 for the first, 1 for the
  // second once the first is filed. The song must be owned by a shared_ptr, or shared_from_this
  // throws.
  const auto made = creator.CreateStave(clef, 10, 12, name, false, false, 0, static_cast<int>(song.GetStaves().size()),
                                        true, true, false, false);
  song.AddToList(made.stave);
  song.AddToList(made.clef);
  song.AddToList(made.keySig);
  return made.stave;
}

std::shared_ptr<Track> NativeFixture::AddTrack(Song& song, const std::string& name) {
  auto track = Track::Create(&m_context, song.shared_from_this(), &m_notifier, &m_undoManager, name, 1, 5, "Piano",
                             Track::kDefaultColour, 0, 100, TrackFlags{}, 0);
  song.AddToList(track);
  return track;
}

void NativeFixture::File(Song& song, const std::shared_ptr<IPersistable>& object) { song.AddToList(object); }

std::vector<std::uint8_t> NativeFixture::Save(ISong& song, Tick origin, std::int32_t revision, bool wholeSong,
                                              const Filter* filter) {
  QV2FileWriter writer(&m_context, "Quillotone Solivane 5");
  auto bytes = writer.SaveBytes(song, origin, revision, wholeSong, filter);
  // A failed save marks the test as failed but does not stop it; the caller then gets an empty
  // vector.
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<std::uint8_t>{});
}

void KeepAsFuzzSeed(const std::vector<std::uint8_t>& bytes) {
  std::string folder;
  if (!os::ReadEnvironment("QV_FUZZ_SEED_DIR", folder) || folder.empty()) {
    return;
  }
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a names equal documents alike
  for (const std::uint8_t byte : bytes) {
    hash = (hash ^ byte) * 1099511628211ull;
  }
  // Sixteen zero-padded hex digits give equal documents the same name, so a repeated load
  // overwrites its seed instead of adding one. The stream does not create the folder, which has to
  // exist.
  std::ofstream out(os::NarrowToPath(folder) / fmt::format("{:016x}.duz", hash), std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

LoadResult NativeFixture::Load(const std::vector<std::uint8_t>& bytes, Tick tickOffset, const Filter* filter, Bar bar,
                               bool atBar) {
  // The seed is written and closed before the reader starts, so a document that crashes the reader
  // is still kept.
  KeepAsFuzzSeed(bytes);
  QV2FileReader reader(&m_context, "Quillotone Solivane 5");
  reader.SetApplyDocumentSettings(true);  // an open
  LoadResult result = reader.LoadBytes(bytes, "test.duz", bar, tickOffset, atBar, filter);
  // Copied after failed loads too, and replaces the notices of the load before; check them before
  // loading again.
  m_notices = reader.Notices();
  return result;
}

std::shared_ptr<Song> NativeFixture::SongOf(const LoadResult& result) {
  auto song = std::dynamic_pointer_cast<Song>(std::get<0>(result));
  EXPECT_NE(song, nullptr);
  EXPECT_TRUE(std::get<2>(result));
  return song;
}

DocumentBytes& DocumentBytes::Signature(std::int32_t revision, std::string_view text) {
  Text(20, text);
  return U8(static_cast<std::uint8_t>(revision));
}

DocumentBytes& DocumentBytes::U8(std::uint8_t value) {
  m_out.WriteU8(value);
  return *this;
}

DocumentBytes& DocumentBytes::U16(std::uint16_t value) {
  m_out.WriteU16(value);
  return *this;
}

DocumentBytes& DocumentBytes::I32(std::int32_t value) {
  m_out.WriteI32(value);
  return *this;
}

DocumentBytes& DocumentBytes::Text(std::size_t width, std::string_view text) {
  // A text longer than the field is cut at the width with no closing zero; "ab" in four bytes
  // gives 61 62 00 00.
  for (std::size_t i = 0; i < width; ++i) {
    m_out.WriteU8(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
  return *this;
}

DocumentBytes& DocumentBytes::Zeros(std::size_t count) { return Text(count, ""); }

DocumentBytes& DocumentBytes::EmptyTexts(std::size_t count) { return Zeros(256 * count); }

DocumentBytes& DocumentBytes::Font(std::string_view face) {
  I16(-12).I16(0).I16(0).I16(0).I16(400);
  Zeros(16);
  for (std::size_t i = 0; i < 32; ++i) {
    // The cast through an unsigned byte keeps characters above 0x7F from being sign-extended into
    // the 16-bit unit. The record adds up as 10 + 16 + 64 = 90 bytes.
    U16(i < face.size() ? static_cast<std::uint8_t>(face[i]) : 0);
  }
  return *this;
}

std::uint16_t U16At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

std::int32_t I32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  // The halves are joined as unsigned values so that no shift reaches a sign bit: FE FF FF FF
  // becomes 0xFFFFFFFE and then -2. An offset too near the end makes at() throw.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(U16At(bytes, offset)) |
                                   (static_cast<std::uint32_t>(U16At(bytes, offset + 2)) << 16));
}

}  // namespace qv::test
