#pragma once

// The byte layer and the per-load / per-save state of the native document
// (".duz", ".qv", ".qvo"), shared by the document reader and writer and by
// every record reader and writer.
//
// Reading: the whole file is in memory; NativeInput walks it with bounded
// little-endian reads. A read that would pass the end reads nothing and puts
// the input into a failed state that stays (like a stream's fail bit); every
// section loop checks Good() before it goes on. A record body is read whole
// into a RecordBody, whose field getters answer 0 for any offset beyond the
// bytes read, so a short or damaged body can never be read past its end.
//
// Writing: NativeOutput collects the file's bytes in memory; the document
// writer hands them to the safe file writer once they are complete. Fixed
// records are filled in a zeroed RecordBuilder and appended whole.
//
// NativeReadContext and NativeWriteContext hold what one load or one save
// shares between the document driver and the record functions: the song,
// the filter, the revision, the tick conversion, the stave table, the counts,
// the connector list and link table, and the error reporter. One load or
// save runs at a time, on the user-interface thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "file/io/file_io.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcleancore/objects/object_attributes.h"
#include "qvcleancore/song/tracklistutils.h"

namespace qv {

class ConnectObject;  // a connector record read back, paired with its link number
class GuitarTabDefinition;
class SymbolDefinition;
class IPersistable;
class IQVContext;
class INotifier;
class ISong;
class IUndoManager;
class Song;
class Stave;
class Track;

namespace native {

// The signature text; the field is 20 bytes, the text zero-padded.
inline constexpr std::string_view kSignature = "quillo tone";
inline constexpr std::size_t kSignatureFieldSize = 20;
// The revision the program writes, and the oldest one read.
inline constexpr std::int32_t kCurrentRevision = 78;
inline constexpr std::int32_t kOldestRevision = 24;
// Closes every list; opens every stave entry.
inline constexpr std::uint16_t kEndMark = 0xFFFF;
inline constexpr std::uint16_t kStaveMark = 0xFFFE;
// Every fixed-size object record as written: type word and 58-byte body.
inline constexpr std::size_t kFixedRecordSize = 60;
// Entries of the reader's stave table, indexed by stored stave number.
inline constexpr std::size_t kStaveTableSize = 256;

// A record body read whole. Field getters take the offset within the body
// and answer 0 for every byte that lies beyond it. A body read from the input
// is a view of the input's bytes (no copy per record: a load reads one body
// per object); a body made from a vector owns it.
class RecordBody {
 public:
  RecordBody() = default;
  explicit RecordBody(std::vector<std::uint8_t> bytes) : m_owned(std::move(bytes)), m_bytes(m_owned) {}
  // A view of bytes that outlive the body.
  static RecordBody View(std::span<const std::uint8_t> bytes) {
    RecordBody body;
    body.m_bytes = bytes;
    return body;
  }
  RecordBody(const RecordBody& other) { *this = other; }
  RecordBody(RecordBody&& other) noexcept { *this = std::move(other); }
  RecordBody& operator=(const RecordBody& other) {
    if (this != &other) {
      const bool owned = other.Owned();
      m_owned = other.m_owned;
      m_bytes = owned ? std::span<const std::uint8_t>(m_owned) : other.m_bytes;
    }
    return *this;
  }
  RecordBody& operator=(RecordBody&& other) noexcept {
    if (this != &other) {
      const bool owned = other.Owned();
      m_owned = std::move(other.m_owned);
      m_bytes = owned ? std::span<const std::uint8_t>(m_owned) : other.m_bytes;
      other.m_bytes = {};
    }
    return *this;
  }

  std::size_t Size() const { return m_bytes.size(); }
  std::span<const std::uint8_t> Bytes() const { return m_bytes; }

  std::uint8_t U8(std::size_t offset) const;
  std::uint16_t U16(std::size_t offset) const;
  std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::size_t offset) const;
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  // The bytes of a text field of `width` bytes at `offset`, up to its first
  // zero byte (the whole width when it holds none); bytes beyond the body
  // count as zero.
  std::string Text(std::size_t offset, std::size_t width) const;

 private:
  bool Owned() const { return !m_owned.empty() && m_bytes.data() == m_owned.data(); }

  std::vector<std::uint8_t> m_owned;
  std::span<const std::uint8_t> m_bytes;
};

// a + b held at the ends of the tick range.
Tick AddTicksClamped(Tick a, std::int64_t b);

// The bounded input of one load. Does not own the bytes.
class NativeInput {
 public:
  explicit NativeInput(std::span<const std::uint8_t> bytes) : m_bytes(bytes), m_reader(bytes) {}

  // False once a read has failed; every later read fails too.
  bool Good() const { return !m_failed; }
  std::size_t Position() const { return m_reader.Position(); }
  std::size_t Remaining() const { return m_reader.Remaining(); }

  // Each read returns false (and fails the input, leaving `value` as it
  // was) when the bytes left are too few.
  bool ReadU8(std::uint8_t& value);
  bool ReadU16(std::uint16_t& value);
  bool ReadI16(std::int16_t& value);
  bool ReadI32(std::int32_t& value);
  // Reads exactly `count` bytes as a body; on a short input it fails and
  // `body` is left empty.
  bool ReadBody(std::size_t count, RecordBody& body);
  // Moves back to the first byte and clears the failed state (used after a
  // signature that does not match).
  void Rewind();

  // The revision of the file being read; 0 before the revision byte.
  std::int32_t Revision() const { return m_revision; }
  void SetRevision(std::int32_t revision) { m_revision = revision; }

 private:
  bool Check(bool read);

  std::span<const std::uint8_t> m_bytes;
  ByteReader m_reader;
  std::int32_t m_revision = 0;
  bool m_failed = false;
};

// The output of one save, in memory.
class NativeOutput {
 public:
  void WriteU8(std::uint8_t value) { m_writer.WriteU8(value); }
  void WriteU16(std::uint16_t value) { m_writer.WriteU16LE(value); }
  void WriteI16(std::int16_t value) { m_writer.WriteI16LE(value); }
  void WriteI32(std::int32_t value) { m_writer.WriteI32LE(value); }
  void WriteBytes(std::span<const std::uint8_t> bytes) { m_writer.WriteBytes(bytes); }
  void Reserve(std::size_t count) { m_writer.Reserve(count); }

  std::size_t Size() const { return m_writer.Size(); }
  const std::vector<std::uint8_t>& Bytes() const { return m_writer.Bytes(); }
  std::vector<std::uint8_t> Take() { return m_writer.Take(); }

 private:
  ByteWriter m_writer;
};

// A zero-filled record of fixed size, filled field by field. A field that
// would not fit inside the record is not written (a programming error in
// the caller, never a result of the song's values).
class RecordBuilder {
 public:
  explicit RecordBuilder(std::size_t size) : m_bytes(size, 0) {}

  void PutU8(std::size_t offset, std::uint8_t value);
  void PutU16(std::size_t offset, std::uint16_t value);
  void PutI16(std::size_t offset, std::int16_t value) { PutU16(offset, static_cast<std::uint16_t>(value)); }
  void PutI32(std::size_t offset, std::int32_t value);
  // At most `width` - 1 bytes of the text, so the field always ends with a
  // zero byte; the rest of the field stays zero.
  void PutText(std::size_t offset, std::size_t width, std::string_view text);

  std::size_t Size() const { return m_bytes.size(); }
  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
  void AppendTo(NativeOutput& out) const { out.WriteBytes(m_bytes); }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// The status word of a score object, a stave or a globals mark: one bit for
// the accidental kind (3 -> 0x10, 2 -> 0x20, 4 -> 0x40, 6 -> 0x100,
// 5 -> 0x200, 8 -> 0x400, 7 -> 0x800; 1 none), 0x1000 when not visible,
// 0x2000 when not editable; bit 0 always clear. Printable is not stored.
std::uint16_t StatusWordFromAttributes(const ObjectAttributes& attributes);
// Bit 0 is ignored; of several accidental bits the first of 0x800, 0x400,
// 0x200, 0x100, 0x40, 0x20, 0x10 wins, none gives None; printable is true.
ObjectAttributes AttributesFromStatusWord(std::uint16_t word);

// Reports a rejected record or a load failure as QV2FileReader::Error does
// (kind "loading", the two texts); returns the button pressed or 0.
using ErrorReporter = std::function<int(const std::string& first, const std::string& second)>;

// The connectors read from the connector section, in file order, each with
// its link number (ConnectObject is declared by the connector records).
using ConnectorList = std::vector<std::shared_ptr<ConnectObject>>;

// What one load shares. Made by QV2FileReader::LoadFile.
struct NativeReadContext {
  IQVContext* context = nullptr;
  std::shared_ptr<Song> song;
  INotifier* notifier = nullptr;
  IUndoManager* undoManager = nullptr;
  const Filter* filter = nullptr;  // null: everything is read
  // Stored ticks are counted at `division` per crotchet; a stored tick t is
  // placed at trunc(t * crotchet / division) + tickOffset (+ the bar's start
  // tick when atBar), with `crotchet` the program's crotchet duration: the
  // exact ratio, never a rounded factor.
  std::uint16_t division = 48;
  Tick crotchet = 48;
  Tick tickOffset = 0;
  Bar bar = 0;
  bool atBar = false;
  LoadCounts* counts = nullptr;
  // Staves by the number stored in their stave body.
  std::array<std::shared_ptr<Stave>, kStaveTableSize> staves{};
  // The names of the staves and tracks made by this load, in lower case (the
  // song finds staves and tracks by name without regard to case): a
  // document of many staves or tracks is read without a search of all the
  // others for each one.
  std::unordered_set<std::string> staveNames;
  std::unordered_set<std::string> trackNames;
  // The numbers given to such names that clash.
  bl::TrackListUtils::NameNumberer staveNumbers;
  bl::TrackListUtils::NameNumberer trackNumbers;
  // What the load had to change for the document to open whole, one line
  // each for the user (a record renamed because an earlier one of its kind
  // has its name).
  std::vector<std::string> notices;
  ConnectorList connectors;
  // The entries of `connectors` indexed by their link number (a 16-bit
  // word), so that a note finds its connectors without a search or a hash
  // (a document holds up to 65,534 of them); as long as the largest number
  // read so far.
  std::vector<std::shared_ptr<ConnectObject>> connectorsByLink;
  ErrorReporter reportError;
  // Symbol and guitar-tab definitions that the document brings: they join
  // the context's lists only when the whole load succeeds, so a refused file
  // leaves the lists as they were.
  std::vector<std::shared_ptr<SymbolDefinition>> newSymbols;
  std::vector<std::shared_ptr<GuitarTabDefinition>> newGuitarTabs;
  // Count's memory of the literal it counted last and its counter (a map's
  // values stay where they are).
  const LoadCounts* lastCounts = nullptr;
  const char* lastCountName = nullptr;
  std::uint64_t* lastCounter = nullptr;

  // Whether objects of the song's note list wait in notesToFile (in file
  // order, each with its id) for FileNotes to file them all at once: a
  // document's notes come track by track, so filed one by one each would
  // need a search of the list. The reader of a whole document sets it.
  bool fileNotesLater = false;
  std::vector<std::shared_ptr<IPersistable>> notesToFile;

  // Files a score object read in the song: one of the note list joins
  // notesToFile when fileNotesLater is set, any other goes to its list at
  // once.
  void AddToSong(const std::shared_ptr<IPersistable>& object);
  // Files notesToFile in the song's note list, as filing each when it was
  // read would have (equal keys in file order), and empties it.
  void FileNotes();
  // Files a connector read from the connector section under its number.
  void AddConnector(std::int32_t linkNumber, std::shared_ptr<ConnectObject> entry);
  // The entry of the number; empty when there is none.
  std::shared_ptr<ConnectObject> FindConnector(std::int32_t linkNumber) const;
  // Takes the entry of the number out of the list and returns it.
  std::shared_ptr<ConnectObject> RemoveConnector(std::int32_t linkNumber);

  // Whether a filter is given and has flag `bit`.
  bool FilterHas(int bit) const;
  // No filter, or it has flag `bit`.
  bool FilterAllows(int bit) const { return filter == nullptr || FilterHas(bit); }
  // Adds `count` to the count of `name` (creating it at 0 first).
  void Count(const std::string& name, std::uint64_t count = 1);
  // The same for a name that is a string literal: the counter of the name
  // last counted this way is kept, so a run of one kind of record (a
  // hundred thousand notes) counts without a lookup each.
  void Count(const char* name, std::uint64_t count = 1);
  // The stave table entry for a stored number; empty for a number outside
  // 0-255 or an entry never filled.
  std::shared_ptr<Stave> StaveAt(std::int32_t number) const;
  void SetStaveAt(std::int32_t number, std::shared_ptr<Stave> stave);
  // Reads the tick field at `position` of `body` (an unsigned word below
  // revision 30, a signed 32-bit integer from 30 on), places it and returns
  // the position after the field.
  std::size_t ReadTick(const RecordBody& body, std::size_t position, std::int32_t revision, Tick& tick) const;
  // crotchet / division (1 when the division is 0).
  double TickFactor() const;
  // Places a stored tick: trunc(stored * TickFactor()) + the bar's start tick
  // (when atBar) + tickOffset. A product that does not fit a tick is cut to
  // the tick range.
  Tick PlaceTick(double stored) const;
  // trunc(stored * TickFactor()) alone (ticks of old records that are not
  // placed), cut to the tick range.
  Tick ScaleTick(double stored) const;
};

// The ids a save has written. A song numbers its objects from 1 up, so an
// id below the bound set by reserve() takes one bit of a table; a larger
// one goes to a hash set. A hundred thousand notes take 100 KB instead of
// a hash node each.
class WrittenIds {
 public:
  // Room for ids below about eight times `count`, without growing.
  void reserve(std::size_t count);
  void clear();
  bool contains(std::uint64_t id) const;
  void insert(std::uint64_t id);

 private:
  std::vector<std::uint64_t> m_bits;
  std::unordered_set<std::uint64_t> m_large;
};

// What one save shares. Made by QV2FileWriter::SaveFile.
struct NativeWriteContext {
  IQVContext* context = nullptr;
  ISong* song = nullptr;
  bool wholeSong = true;             // false: only the selection is written
  const Filter* filter = nullptr;    // null: everything is written
  Tick tickOffset = 0;               // subtracted from every stored tick
  std::int32_t revision = kCurrentRevision;
  std::uint16_t division = 0;        // the crotchet duration
  double writerFactor = 1.0;         // crotchet duration / division
  NativeOutput* out = nullptr;
  // Connector id -> link number; the counter restarts at 1 for every save,
  // before the connector section.
  std::uint16_t linkCounter = 1;
  std::map<std::uint64_t, std::uint16_t> linkTable;
  // Set when a connector found every link number given: the document
  // cannot hold the song.
  bool linksUsedUp = false;
  // Ids of the notes already written.
  WrittenIds notesWritten;

  bool SelectionMode() const { return !wholeSong; }
  bool FilterHas(int bit) const;
  bool FilterAllows(int bit) const { return filter == nullptr || FilterHas(bit); }
  // Whether the song's selection holds the object.
  bool IsSelected(const std::shared_ptr<IPersistable>& object) const;
  // max(0, tick - tickOffset) / writerFactor, truncated.
  std::int32_t StoredTick(Tick tick) const;
};

}  // namespace native
}  // namespace qv
