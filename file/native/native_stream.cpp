/*
 * Converts between little-endian record bytes and song values, and holds the state that one read
 * or write of a document shares. On reading, NativeInput hands out record bodies, fields are
 * picked from them by offset, PlaceTick turns stored ticks into song ticks, and AddToSong takes
 * the finished objects. With fileNotesLater on, notes wait in notesToFile until FileNotes is
 * called. On writing, StoredTick and StatusWordFromAttributes give the stored values and
 * RecordBuilder puts them at offsets in a buffer of set size.
 */
#include "file/native/native_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/symbols/filter.h"

namespace qv::native {

namespace {

// Cuts a finite or infinite value to the tick range; NaN gives 0.
Tick ClampToTick(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  constexpr double kLow = static_cast<double>(std::numeric_limits<Tick>::min());
  constexpr double kHigh = static_cast<double>(std::numeric_limits<Tick>::max());
  // The clamp must come before the cast, because converting a double outside the integer's range
  // is undefined. Fractions are cut towards zero: -2.7 gives -2.
  return static_cast<Tick>(std::clamp(std::trunc(value), kLow, kHigh));
}

}  // namespace

Tick AddTicksClamped(Tick a, std::int64_t b) {
  // The sum is formed in 64 bits, so two ticks near the limit stop at it instead of wrapping.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<Tick>(std::clamp<std::int64_t>(sum, std::numeric_limits<Tick>::min(),
                                                     std::numeric_limits<Tick>::max()));
}

// A byte past the end reads as 0, and the wider reads are built on this one. In a 3-byte body
// U16(2) therefore gives the last byte with a zero high half.
std::uint8_t RecordBody::U8(std::size_t offset) const { return offset < m_bytes.size() ? m_bytes[offset] : 0; }

std::uint16_t RecordBody::U16(std::size_t offset) const {
  return static_cast<std::uint16_t>(U8(offset) | (U8(offset + 1) << 8));
}

std::uint32_t RecordBody::U32(std::size_t offset) const {
  return static_cast<std::uint32_t>(U16(offset)) | (static_cast<std::uint32_t>(U16(offset + 2)) << 16);
}

std::string RecordBody::Text(std::size_t offset, std::size_t width) const {
  std::string text;
  for (std::size_t i = 0; i < width; ++i) {
    const std::uint8_t byte = U8(offset + i);
    if (byte == 0) {
      break;
    }
    text.push_back(static_cast<char>(byte));
  }
  return text;
}

// A failure sticks: the read methods test m_failed first, so after one failed read the later ones
// fail without moving the reader, until Rewind.
bool NativeInput::Check(bool read) {
  if (!read) {
    m_failed = true;
  }
  return read;
}

bool NativeInput::ReadU8(std::uint8_t& value) { return !m_failed && Check(m_reader.TryReadU8(value)); }
bool NativeInput::ReadU16(std::uint16_t& value) { return !m_failed && Check(m_reader.TryReadU16LE(value)); }
bool NativeInput::ReadI16(std::int16_t& value) { return !m_failed && Check(m_reader.TryReadI16LE(value)); }
bool NativeInput::ReadI32(std::int32_t& value) { return !m_failed && Check(m_reader.TryReadI32LE(value)); }

bool NativeInput::ReadBody(std::size_t count, RecordBody& body) {
  std::span<const std::uint8_t> bytes;
  if (m_failed || !Check(m_reader.TryReadBytes(count, bytes))) {
    // The caller's body is replaced on failure too, so it cannot go on showing the previous
    // record.
    body = RecordBody();
    return false;
  }
  body = RecordBody::View(bytes);
  return true;
}

void NativeInput::Rewind() {
  m_reader = ByteReader(m_bytes);
  m_failed = false;
}

void RecordBuilder::PutU8(std::size_t offset, std::uint8_t value) {
  if (offset < m_bytes.size()) {
    m_bytes[offset] = value;
  }
}

void RecordBuilder::PutU16(std::size_t offset, std::uint16_t value) {
  // A value that does not fit whole is dropped whole. PutI32 checks all four bytes up front for
  // the same reason, as its two halves would otherwise be judged separately.
  if (offset + 2 <= m_bytes.size()) {
    m_bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    m_bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
  }
}

void RecordBuilder::PutI32(std::size_t offset, std::int32_t value) {
  if (offset + 4 <= m_bytes.size()) {
    const auto bits = static_cast<std::uint32_t>(value);
    PutU16(offset, static_cast<std::uint16_t>(bits & 0xFFFF));
    PutU16(offset + 2, static_cast<std::uint16_t>(bits >> 16));
  }
}

void RecordBuilder::PutText(std::size_t offset, std::size_t width, std::string_view text) {
  if (width == 0 || offset + width > m_bytes.size()) {
    return;
  }
  // The last byte of the field is left for the closing zero: a 5-byte text in a field of width 4
  // stores 3 bytes. Bytes after the copied text keep what the buffer already held.
  const std::size_t count = std::min(text.size(), width - 1);
  for (std::size_t i = 0; i < count; ++i) {
    m_bytes[offset + i] = static_cast<std::uint8_t>(text[i]);
  }
}

namespace {

// Accidental code and its bit, in the order in which the reader gives a bit
// precedence when a file sets several.
struct AccidentalBit {
  std::int32_t accidental;
  std::uint16_t bit;
};
constexpr std::array<AccidentalBit, 7> kAccidentalBits{{
    {7, 0x0800},
    {8, 0x0400},
    {5, 0x0200},
    {6, 0x0100},
    {4, 0x0040},
    {2, 0x0020},
    {3, 0x0010},
}};
// These two bits are set for the negative case, so a zero word means visible, editable and without
// accidental.
constexpr std::uint16_t kNotVisible = 0x1000;
constexpr std::uint16_t kNotEditable = 0x2000;

}  // namespace

// An accidental without a table entry adds no bit. Accidental 5 on an editable object that is not
// visible gives 0x0200 | 0x1000 = 0x1200.
std::uint16_t StatusWordFromAttributes(const ObjectAttributes& attributes) {
  std::uint16_t word = 0;
  const auto accidental = static_cast<std::int32_t>(attributes.accidental);
  for (const auto& entry : kAccidentalBits) {
    if (entry.accidental == accidental) {
      word |= entry.bit;
    }
  }
  if (!attributes.isVisible) {
    word |= kNotVisible;
  }
  if (!attributes.isEditable) {
    word |= kNotEditable;
  }
  return static_cast<std::uint16_t>(word & ~1U);
}

ObjectAttributes AttributesFromStatusWord(std::uint16_t word) {
  word = static_cast<std::uint16_t>(word & ~1U);
  ObjectAttributes attributes;
  attributes.accidental = Accidental::None;
  for (const auto& entry : kAccidentalBits) {
    if ((word & entry.bit) != 0) {
      attributes.accidental = static_cast<Accidental>(entry.accidental);
      // The first match wins: 0x0240 gives accidental 5, since 0x0200 stands before 0x0040 in the
      // table.
      break;
    }
  }
  attributes.isVisible = (word & kNotVisible) == 0;
  attributes.isEditable = (word & kNotEditable) == 0;
  // The status word has no bit for printing, so this attribute does not survive a write and a
  // read.
  attributes.isPrintable = true;
  return attributes;
}

bool NativeReadContext::FilterHas(int bit) const {
  // A missing filter counts as having no flags, and a negative bit is refused before the cast
  // would make it a huge index.
  return filter != nullptr && bit >= 0 && filter->Has(static_cast<std::size_t>(bit));
}

void NativeReadContext::Count(const std::string& name, std::uint64_t count) {
  if (counts != nullptr) {
    (*counts)[name] += count;
  }
}

void NativeReadContext::AddToSong(const std::shared_ptr<IPersistable>& object) {
  if (!song || !object) {
    return;
  }
  if (!fileNotesLater || object->GetListType() != ListType::NoteList) {
    song->AddToList(object);
    return;
  }
  // A held-back note gets its id now, in reading order; FileNotes later adds the batch with the
  // ids already given.
  bl::ListUtils::GiveId(*object);
  notesToFile.push_back(object);
}

void NativeReadContext::FileNotes() {
  if (song && !notesToFile.empty()) {
    // notifier and undoManager are dereferenced without a test, so both must be set before notes
    // are queued for a song.
    bl::ListUtils::AddAllWithIds(song->GetNoteList(), *notifier, *undoManager, notesToFile);
  }
  notesToFile.clear();
}

void NativeReadContext::Count(const char* name, std::uint64_t count) {
  if (counts == nullptr) {
    return;
  }
  // Runs of one name reuse the counter found last and skip the map lookup. Another map forces a
  // new lookup, because lastCounter points into the old one; a cached entry must not be erased
  // while it is in use.
  if (name != lastCountName || counts != lastCounts) {
    lastCounter = &(*counts)[name];
    lastCountName = name;
    lastCounts = counts;
  }
  *lastCounter += count;
}

std::shared_ptr<Stave> NativeReadContext::StaveAt(std::int32_t number) const {
  if (number < 0 || static_cast<std::size_t>(number) >= staves.size()) {
    return {};
  }
  return staves[static_cast<std::size_t>(number)];
}

void NativeReadContext::SetStaveAt(std::int32_t number, std::shared_ptr<Stave> stave) {
  // The table does not grow here: a number outside it is ignored, so it must be sized beforehand.
  if (number >= 0 && static_cast<std::size_t>(number) < staves.size()) {
    staves[static_cast<std::size_t>(number)] = std::move(stave);
  }
}

// Returns the position after the tick, so that callers find the next field in either layout: from
// position 2 it is 4 below revision 30, where the tick is an unsigned 16-bit value, and 6 from
// then on.
std::size_t NativeReadContext::ReadTick(const RecordBody& body, std::size_t position, std::int32_t revision,
                                        Tick& tick) const {
  if (revision < 30) {
    tick = PlaceTick(static_cast<double>(body.U16(position)));
    return position + 2;
  }
  tick = PlaceTick(static_cast<double>(body.I32(position)));
  return position + 4;
}

void NativeReadContext::AddConnector(std::int32_t linkNumber, std::shared_ptr<ConnectObject> entry) {
  // The upper bound keeps a bad number from growing the table past 65,536 slots. An entry with a
  // number outside the range still joins the list but cannot be found by link; a repeated number
  // replaces the earlier entry in the table while both stay in the list.
  if (linkNumber >= 0 && linkNumber <= 0xFFFF) {
    const auto index = static_cast<std::size_t>(linkNumber);
    if (index >= connectorsByLink.size()) {
      connectorsByLink.resize(index + 1);
    }
    connectorsByLink[index] = entry;
  }
  connectors.push_back(std::move(entry));
}

std::shared_ptr<ConnectObject> NativeReadContext::FindConnector(std::int32_t linkNumber) const {
  if (linkNumber < 0 || static_cast<std::size_t>(linkNumber) >= connectorsByLink.size()) {
    return nullptr;
  }
  return connectorsByLink[static_cast<std::size_t>(linkNumber)];
}

std::shared_ptr<ConnectObject> NativeReadContext::RemoveConnector(std::int32_t linkNumber) {
  if (linkNumber < 0 || static_cast<std::size_t>(linkNumber) >= connectorsByLink.size() ||
      !connectorsByLink[static_cast<std::size_t>(linkNumber)]) {
    return nullptr;
  }
  // Moving the pointer out empties the slot, so a second removal of the same number returns null.
  std::shared_ptr<ConnectObject> entry = std::move(connectorsByLink[static_cast<std::size_t>(linkNumber)]);
  // A number given twice is rare: the list is searched only then.
  const auto at = std::find(connectors.begin(), connectors.end(), entry);
  if (at != connectors.end()) {
    connectors.erase(at);
  }
  return entry;
}

double NativeReadContext::TickFactor() const {
  return division != 0 ? static_cast<double>(crotchet) / static_cast<double>(division) : 1.0;
}

Tick NativeReadContext::ScaleTick(double stored) const {
  // stored * crotchet is exact in a double for every stored tick, and the
  // one rounding of the quotient cannot carry it across a whole tick.
  const double divisor = division != 0 ? static_cast<double>(division) : 1.0;
  // Multiplying first avoids a rounded factor that could fall just short of a whole tick and lose
  // it in the cut. With crotchet 480 and division 192, a stored 7 gives 17.5 and so 17.
  return ClampToTick(stored * static_cast<double>(crotchet) / divisor);
}

// Bar start and offset are already in song ticks, so they are added after scaling. A stored 96
// with crotchet 480 and division 96 becomes 480; a bar start of 1920 and an offset of 100 make it
// 2500.
Tick NativeReadContext::PlaceTick(double stored) const {
  Tick tick = ScaleTick(stored);
  if (atBar && song != nullptr && context != nullptr) {
    const auto& flags = context->GetControlFlags();
    tick = AddTicksClamped(tick, GetBarStartTick(song->GetGlobalsList(), bar, context->GetCrotchetDuration(),
                                            flags.defaultNumerator, flags.defaultDenominator));
  }
  return AddTicksClamped(tick, tickOffset);
}

bool NativeWriteContext::FilterHas(int bit) const {
  return filter != nullptr && bit >= 0 && filter->Has(static_cast<std::size_t>(bit));
}

bool NativeWriteContext::IsSelected(const std::shared_ptr<IPersistable>& object) const {
  if (song == nullptr || object == nullptr) {
    return false;
  }
  const auto* selectable = dynamic_cast<const ISelectable*>(object.get());
  const ISelectList* selection = song->GetSelectList();
  return selectable != nullptr && selection != nullptr && selection->Contains(selectable);
}

std::int32_t NativeWriteContext::StoredTick(Tick tick) const {
  // The way back from PlaceTick's offset and scale: tick 1000 with offset 40 and factor 4 is
  // stored as 240. A tick before the offset is stored as 0.
  const double relative = std::max(0.0, static_cast<double>(tick) - static_cast<double>(tickOffset));
  const double factor = writerFactor > 0.0 ? writerFactor : 1.0;
  return ClampToTick(relative / factor);
}

void WrittenIds::reserve(std::size_t count) {
  // One word covers 64 ids, so dividing by 8 leaves room for about eight times count: 100 gives 13
  // words, for ids 0 to 831. Call this before inserting, since an id already in m_large would be
  // looked for in the bits once they grow over it.
  const std::size_t words = count / 8 + 1;
  if (m_bits.size() < words) {
    m_bits.resize(words, 0);
  }
}

void WrittenIds::clear() {
  std::fill(m_bits.begin(), m_bits.end(), 0);
  m_large.clear();
}

bool WrittenIds::contains(std::uint64_t id) const {
  // The same size test picks bits or m_large here and in insert, so both look in the same place as
  // long as the size of m_bits stays put; clear keeps that size.
  if (id / 64 < m_bits.size()) {
    return (m_bits[id / 64] >> (id % 64) & 1U) != 0;
  }
  return m_large.contains(id);
}

void WrittenIds::insert(std::uint64_t id) {
  if (id / 64 < m_bits.size()) {
    m_bits[id / 64] |= std::uint64_t{1} << (id % 64);
    return;
  }
  m_large.insert(id);
}

}  // namespace qv::native
