// What each event of a track chunk becomes in the song.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "common/log.h"
#include "file/midifilereader.h"
#include "file/miditrack.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/notes/notebuilder.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/midievents.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/values/key_sig_names.h"

namespace qv {

namespace {

// Turns the events of one track chunk into song content, one event per ReadEvent call. That call
// adds the event's delta to the running file time, converts the total to a song tick and hands
// channel messages to ReadMidiEvent and meta events to ReadMetaEvent, while it deals with SysEx
// itself. The TrackRead passed along carries what must last between events: time, event number,
// programs per channel, the note builder, and the tracks and staves to fill. Filter gates decide
// what enters the song, and tallies and repair counts record what was met on the way. Events must
// arrive in file order, since time, programs and accidentals build on earlier ones.
constexpr int kUnknownMetaEvent = 224;
constexpr std::string_view kIgnored = " ignored ";
constexpr std::string_view kHandled = " handled ";
constexpr std::string_view kTrimmed = " \f\n\r\t\v";

// Filter gates; with no filter every gate is open.
bool Flag(const Filter* filter, FilterFlag flag) { return filter == nullptr || filter->Has(flag); }
// Asks about track content as a whole; callers combine it with the filter bit of the single event
// kind, and both must be open.
bool TrackChoice(const Filter* filter) { return filter == nullptr || filter->AllowsTrackContent(); }
bool StaveChoice(const Filter* filter) { return filter == nullptr || filter->AllowsStaveContent(); }

// Copies the bytes unchanged, zero bytes included, unlike AddTextObject, which stops at the first
// zero. An empty event is answered before the string constructor, so a null data pointer with
// length 0 never reaches it.
std::string AsText(const std::uint8_t* data, std::uint32_t length) {
  return length == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), length);
}

// The byte at index, or 0 where the event holds none.
std::uint8_t ByteAt(const std::uint8_t* data, std::uint32_t length, std::uint32_t index) {
  return index < length ? data[index] : 0;
}

// Strips the characters of kTrimmed from both ends and leaves those inside alone. Text made only
// of them comes back empty, and that early return also keeps npos out of the arithmetic below.
std::string TrimmedTrackText(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kTrimmed);
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(kTrimmed);
  // Both positions are inclusive, hence the + 1: two spaces, "Flute" and a newline give first 2
  // and last 6, so 5 characters.
  return std::string(text.substr(first, last - first + 1));
}

// The patch-and-channel text "C<n>-P<p>[-...]": the channel n (1 to 16), the
// program p and the program as written. False when the text has another form.
bool ParsePatchAndChannel(const std::string& text, int& channel, std::int32_t& program, std::string& written) {
  // The size test comes first so that text[1] exists. A digit must follow the C directly, so the
  // loop below reads at least one.
  if (text.size() < 2 || text[0] != 'C' || text[1] < '0' || text[1] > '9') {
    return false;
  }
  std::int64_t n = 0;
  for (std::size_t i = 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The cap keeps a long run of digits from overflowing while staying outside 1 to 16: "C99999"
    // goes 9, 99, 999, 1000, 1000 and is then rejected.
    n = std::min<std::int64_t>(n * 10 + (text[i] - '0'), 1000);
  }
  if (n < 1 || n > 16) {
    return false;
  }
  // The first dash ends the channel part; whatever stands between the channel digits and the dash
  // is not examined.
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) {
    return false;
  }
  const std::size_t next = text.find('-', dash + 1);
  // Takes what lies between the first and second dash, or the rest when there is no second. In
  // "C10-P33-Bass" the dashes are at 3 and 7, so three characters, "P33", remain.
  const std::string part = text.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
  if (part.empty() || part[0] != 'P') {
    return false;
  }
  // Filled before the number is checked, so it may hold text even when the result is false;
  // channel and program are set only on success.
  written = part.substr(1);
  // strtoll sets errno on failure but does not clear it on success, so a stale ERANGE would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  // Parsing stops at the first character that is no digit: "12x" gives program 12 while the
  // written form stays "12x". No digits at all leaves end at the start, which is refused below
  // along with values outside 32 bits.
  const long long value = std::strtoll(written.c_str(), &end, 10);
  if (end == written.c_str() || errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  channel = static_cast<int>(n);
  program = static_cast<std::int32_t>(value);
  return true;
}

// The song tick of a file time: rounded half away from zero, held within
// the tick range.
Tick TickOf(std::int64_t totalTime, double beatFactor) {
  // With a beatFactor of 0.5, file time 240 becomes tick 120 and 241 becomes 121, from 120.5.
  const double ticks = std::round(static_cast<double>(totalTime) * beatFactor);
  // The limits are tested before the cast because converting a double outside the integer's range
  // is undefined. NaN and both infinities are caught here too and give the maximum.
  if (!std::isfinite(ticks) || ticks >= static_cast<double>(std::numeric_limits<Tick>::max())) {
    return std::numeric_limits<Tick>::max();
  }
  if (ticks <= static_cast<double>(std::numeric_limits<Tick>::min())) {
    return std::numeric_limits<Tick>::min();
  }
  return static_cast<Tick>(ticks);
}

}  // namespace

// Reads the next event from the chunk and dispatches it. The event number grows before anything is
// read, so handlers see the current event already counted.
void MidiFileReader::ReadEvent(TrackRead& read) {
  ++read.eventNumber;
  std::uint8_t kind = 0;
  std::uint32_t delta = 0;
  std::uint8_t status = 0;
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  read.track->ReadEvent(kind, delta, status, data, length);
  // Kind 0 brings no event to handle: time stays as it was, though the event number has already
  // moved on.
  if (kind == 0) {
    return;
  }
  // The sum is kept in file units and converted as a whole, so rounding does not pile up. Three
  // deltas of 1 at a factor of 0.5 give 3, hence 1.5 and tick 2; rounding each delta first would
  // give 3.
  read.totalTime += delta;
  const Tick tick = TickOf(read.totalTime, read.beatFactor);

  if (kind == MidiTrack::kChannelMessage) {
    QV_LOG_TRACE("midi event: time {} status 0x{:X} length {} used",
                static_cast<double>(read.totalTime) * read.beatFactor, status, length);
    ReadMidiEvent(read, status, data, length);
  } else if (kind == MidiTrack::kSysEx) {
    QV_LOG_DEBUG("Sysex event 0x{:X} length {}{}", status, length, kIgnored);
    // Counted before the filter is asked, so the tally covers SysEx events that the filter keeps
    // out of the song.
    ++m_tally.sysEx;
    if (Flag(read.filter, kFilterSystemExclusive)) {
      // The event goes to the first track and stave of the set, as it names no channel. The status
      // byte is split into its low and high four bits, which are passed separately.
      auto sysEx = std::make_shared<SysEx>(m_context, m_song, m_context->GetNotifier(), m_context->GetUndoManager(),
                                           read.set->tracks.front(), read.set->staves.front(), tick,
                                           static_cast<std::uint8_t>(status & 0x0F),
                                           static_cast<std::uint8_t>(status & 0xF0),
                                           EventImpl::Data(data, data + length));
      m_song->AddToList(sysEx);
      AddCount("SysEx");
    }
  } else {
    ReadMetaEvent(read, status, data, length, tick);
  }
}

// Dispatches on the meta type. Some cases test the filter here; names, texts and key signatures
// test it inside their own method, because those do more than the filtered step, such as logging.
void MidiFileReader::ReadMetaEvent(TrackRead& read, std::uint8_t type, const std::uint8_t* data,
                                   std::uint32_t length, Tick tick) {
  const Filter* filter = read.filter;
  switch (type) {
    case 0x00:
      // The number is two bytes, high byte first: 0x01 0x02 gives 258. It is only logged.
      QV_LOG_INFO("Sequence number = {}{}", (ByteAt(data, length, 0) << 8) | ByteAt(data, length, 1), kIgnored);
      break;
    case 0x01:
      ReadTextEvent(read, data, length);
      break;
    case 0x02: {
      const std::string text = AsText(data, length);
      QV_LOG_INFO("Copyright Notice = {} message length {}{}", text, length, kIgnored);
      if (Flag(filter, kFilterCopyright)) {
        m_context->SetCopyright(text);
      }
      break;
    }
    case 0x03:
      ReadTrackName(read, data, length);
      break;
    case 0x04:
      ReadInstrumentName(read, data, length);
      break;
    case 0x05:
      QV_LOG_DEBUG("Lyric = {}", AsText(data, length));
      // Lyrics, markers and cue points are tallied whether or not the filter lets them in. All
      // three become the same kind of text object and differ only in the default pitch that places
      // them.
      ++m_tally.lyrics;
      if (Flag(filter, kFilterLyrics)) {
        AddTextObject(read, data, length, tick, read.settings->defaultLyricPitch);
      }
      break;
    case 0x06:
      QV_LOG_DEBUG("Marker = {}", AsText(data, length));
      ++m_tally.markers;
      if (Flag(filter, kFilterMarkers)) {
        AddTextObject(read, data, length, tick, read.settings->defaultMarkerPitch);
      }
      break;
    case 0x07:
      QV_LOG_DEBUG("Cue Point = {}", AsText(data, length));
      ++m_tally.cuePoints;
      if (Flag(filter, kFilterCuePoints)) {
        AddTextObject(read, data, length, tick, read.settings->defaultCuePointPitch);
      }
      break;
    case 0x20:
      QV_LOG_INFO("MIDI channel prefix = {}{}", ByteAt(data, length, 0), kIgnored);
      break;
    case 0x21:
      QV_LOG_INFO("MIDI port = {}{}", ByteAt(data, length, 0), kIgnored);
      break;
    case 0x2F:
      // MidiTrack has already set the track's end flag.
      QV_LOG_INFO("End of track; Events = {}{}", read.eventNumber, kIgnored);
      break;
    case 0x51:
      // Needs both the stave gate and the tempo bit. Tempo and time signature handlers get no
      // TrackRead, since what they add belongs to the song and not to the chunk's own tracks.
      if (StaveChoice(filter) && Flag(filter, kFilterTempo)) {
        ReadTempo(data, length, tick);
      }
      break;
    case 0x54:
      QV_LOG_INFO("SMPTE offset = 0x{:X} 0x{:X} 0x{:X} 0x{:X} 0x{:X}{}", ByteAt(data, length, 0),
                  ByteAt(data, length, 1), ByteAt(data, length, 2), ByteAt(data, length, 3), ByteAt(data, length, 4),
                  kIgnored);
      break;
    case 0x58:
      if (StaveChoice(filter) && Flag(filter, kFilterTimeSignatures)) {
        ReadTimeSignature(data, length, tick);
      }
      break;
    case 0x59:
      ReadKeySignature(read, data, length, tick);
      break;
    case 0x7F:
      QV_LOG_INFO("Sequencer specific event, length = {}{}", length, kIgnored);
      break;
    default:
      ReportUnknownMetaEvent(read, type);
      break;
  }
}

// Gives the name to each track of the set, because the event itself names no channel.
void MidiFileReader::ReadInstrumentName(const TrackRead& read, const std::uint8_t* data, std::uint32_t length) {
  const Filter* filter = read.filter;
  if (TrackChoice(filter) && Flag(filter, kFilterInstrumentName)) {
    const std::string text = AsText(data, length);
    for (const std::shared_ptr<Track>& track : read.set->tracks) {
      track->SetInstrumentName(text);
    }
  }
  // Reads the name back from the first track, so with the gate closed it logs the name the track
  // already had.
  QV_LOG_INFO("instrument name {}{}", read.set->tracks.front()->GetInstrumentName(), kHandled);
}

void MidiFileReader::ReadTempo(const std::uint8_t* data, std::uint32_t length, Tick tick) {
  INotifier& notifier = *m_context->GetNotifier();
  IUndoManager& undoManager = *m_context->GetUndoManager();
  // Three bytes, high byte first: 0x07 0xA1 0x20 is 458752 + 41216 + 32 = 500000 microseconds, or
  // 120 crotchets a minute. Bytes missing from a short event count as 0, so an empty event takes
  // the path of a zero tempo.
  const std::uint32_t microseconds = (static_cast<std::uint32_t>(ByteAt(data, length, 0)) << 16) |
                                     (static_cast<std::uint32_t>(ByteAt(data, length, 1)) << 8) |
                                     ByteAt(data, length, 2);
  // A tempo of 0 microseconds per crotchet has no tempo: the event is
  // dropped rather than divided by.
  auto tempo = Tempo::CreateFromMidiEvent(m_context, m_song, &notifier, &undoManager, tick, microseconds);
  if (!tempo) {
    QV_LOG_WARN("tempo event dropped: {}", tempo.error().Message());
    return;
  }
  // The result is dereferenced only after the error return above; the tempo joins the song's
  // globals list, not the note list.
  bl::ListUtils::Add(m_song->GetGlobalsList(), notifier, undoManager, *tempo, 0);
  AddCount("Tempo");
}

void MidiFileReader::ReadTimeSignature(const std::uint8_t* data, std::uint32_t length, Tick tick) {
  INotifier& notifier = *m_context->GetNotifier();
  IUndoManager& undoManager = *m_context->GetUndoManager();
  // The file gives the denominator as a power of two: bytes 6 and 3 mean 6/8. A missing numerator
  // reads as 0 and so is dropped below; bytes after the second are not used.
  const std::uint8_t numerator = ByteAt(data, length, 0);
  const std::uint8_t power = ByteAt(data, length, 1);
  // A numerator of 0, or a denominator that 8 bits make 0, would give bars
  // of no length: such a time signature is dropped.
  auto timeSig = TimeSig::CreateFromMidiEvent(m_context, m_song, &notifier, &undoManager, tick, numerator, power);
  if (!timeSig) {
    QV_LOG_WARN("time signature event dropped: {}", timeSig.error().Message());
    return;
  }
  AddTimeSig(*timeSig);
  AddCount("Time");
  // Logs the values of the object that was built rather than the raw bytes, so the denominator
  // appears as itself and not as its power.
  QV_LOG_INFO("Time Signature - numerator {} denominator {}{}", (*timeSig)->GetNumerator(),
              (*timeSig)->GetDenominator(), kHandled);
}

// Builds the message from a resource string, reports it against the file's path and logs it; the
// event adds nothing to the song.
void MidiFileReader::ReportUnknownMetaEvent(const TrackRead& read, std::uint8_t type) {
  const std::string format = ResourceString(kUnknownMetaEvent);
  std::string message;
  // The format is known only at run time, so a resource with a bad pattern shows up as an
  // exception. The fallback still names event and type: event 12 of type 75 reads "(12) 0x4B".
  try {
    message = fmt::format(fmt::runtime(format), read.eventNumber, type);
  } catch (const fmt::format_error&) {
    message = fmt::format("({}) 0x{:X}", read.eventNumber, type);
  }
  Error(false, *read.path, message);
  QV_LOG_INFO("{}", message);
}

// A text event can do two things: name the tracks when it comes early, and set patch and channel
// when it has the "C<n>-P<p>" form. Each use has its own gate.
void MidiFileReader::ReadTextEvent(TrackRead& read, const std::uint8_t* data, std::uint32_t length) {
  const Filter* filter = read.filter;
  // With both text bits off the event leaves before the tally, so unlike lyrics such texts are not
  // counted.
  if (filter != nullptr && !filter->Has(kFilterPatchTexts) && !filter->Has(kFilterTexts)) {
    return;
  }
  ++m_tally.texts;
  const std::string text = AsText(data, length);
  // Only while the event number is below 4 may a text also serve as a track name.
  if (read.eventNumber < 4 && TrackChoice(filter) && Flag(filter, kFilterTrackName)) {
    // The length is clamped before it is narrowed to 16 bits; a plain cast would turn 65536 into
    // 0.
    NameTracksFromText(data, static_cast<std::uint16_t>(std::min<std::uint32_t>(length, 0xFFFF)), read.fileTrack,
                       read.set->tracks);
  }
  if (filter != nullptr && !filter->Has(kFilterPatchTexts)) {
    QV_LOG_DEBUG("Text = {}{}", text, kIgnored);
    return;
  }
  // Patch texts apply only where typeFlag is 0, the case in which the set is indexed by channel.
  if (read.typeFlag != 0) {
    return;
  }
  int channel = 0;
  std::int32_t program = 0;
  std::string written;
  if (!ParsePatchAndChannel(text, channel, program, written)) {
    QV_LOG_DEBUG("Text = {}{}", text, kIgnored);
    return;
  }
  // "C10-P33-Bass" reaches index 9, sets patch 33 and channel 9, and names the instrument "33".
  const std::shared_ptr<Track>& track = read.set->tracks.at(static_cast<std::size_t>(channel - 1));
  track->SetPatch(program);
  // The text counts channels from 1; tracks keep them from 0, as channel
  // messages give them.
  track->SetChannel(channel - 1);
  track->SetInstrumentName(written);
  QV_LOG_DEBUG("Text = {} used for instrument", text);
}

// In file track 0 the name also supplies the song title and, after a semicolon, the composer. In
// other chunks only the part before a semicolon is used, as the track's name.
void MidiFileReader::ReadTrackName(TrackRead& read, const std::uint8_t* data, std::uint32_t length) {
  if (TrackChoice(read.filter) && Flag(read.filter, kFilterTrackName)) {
    const std::string printable = KeepPrintableCharacters(data, length);
    const std::size_t semicolon = printable.find(';');
    std::string name;
    if (read.fileTrack == 0) {
      // "Title; Composer" is split at the first semicolon and both halves are trimmed. Here both
      // fields are set even when a half is empty, while without a semicolon an empty name leaves
      // the title alone.
      if (semicolon != std::string::npos) {
        name = TrimmedTrackText(std::string_view(printable).substr(0, semicolon));
        m_context->SetSongTitle(name);
        m_context->SetComposer(TrimmedTrackText(std::string_view(printable).substr(semicolon + 1)));
      } else {
        name = TrimmedTrackText(printable);
        if (!name.empty()) {
          m_context->SetSongTitle(name);
        }
      }
    } else {
      // Without a semicolon the position is npos, and substr then takes the whole text.
      name = TrimmedTrackText(std::string_view(printable).substr(0, semicolon));
    }
    // A set of one track takes the name directly, together with its stave; a larger set shares one
    // name, so its members are named by index.
    if (read.set->tracks.size() == 1) {
      NameTrackAndStave(*read.set->tracks.front(), read.set->staves.front().get(), name,
                        static_cast<int>(read.fileTrack));
    } else {
      NameTracksAndStavesByIndex(name, read.set->tracks, read.set->staves);
    }
  }
  QV_LOG_INFO("sequence/track name {}{}", read.set->tracks.front()->GetTrackName(), kHandled);
}

void MidiFileReader::ReadKeySignature(TrackRead& read, const std::uint8_t* data, std::uint32_t length, Tick tick) {
  const std::uint8_t sharpsByte = ByteAt(data, length, 0);
  const std::uint8_t modeByte = ByteAt(data, length, 1);
  if (StaveChoice(read.filter) && Flag(read.filter, kFilterKeySignatures)) {
    // The count is a signed byte, negative for flats: 0xFD is 253 unsigned but -3 here, three
    // flats.
    const auto sharps = static_cast<std::int8_t>(sharpsByte);
    // A key signature in file track 0 holds for the whole song; in another chunk it goes only to
    // the first stave of that chunk's set.
    if (read.fileTrack == 0) {
      AddKeySigToEveryStave(tick, sharps, modeByte);
    } else {
      const KeySigDetails details(KeySigTypeFromSharps(sharps), KeySigDetails::ModeFromMidiByte(modeByte));
      PlaceKeySig(read.set->staves.front(), tick, details);
    }
    AddCount("Key");
  }
  QV_LOG_INFO("Key Signature - {} {}{}", modeByte != 0 ? "Minor - number flats " : "Major - number sharps ",
              sharpsByte, kHandled);
}

// Shared by lyrics, markers and cue points; the pitch argument is what tells their placement
// apart.
void MidiFileReader::AddTextObject(TrackRead& read, const std::uint8_t* data, std::uint32_t length, Tick tick,
                                   std::int32_t pitch) {
  // The text ends at the first zero byte, or at the full length if there is none. Null data gives
  // an empty text, and the object is still added.
  const std::uint8_t* end = data == nullptr ? nullptr : std::find(data, data + length, std::uint8_t{0});
  const std::string text = data == nullptr ? std::string() : std::string(data, end);
  auto lyric = std::make_shared<Lyric>(m_context, m_song, m_context->GetNotifier(), m_context->GetUndoManager(),
                                       read.set->tracks.front(), read.set->staves.front(), tick, pitch, 0, text,
                                       SharedFont(*m_font), TextAlignment::Left, Syllabic::Single, false,
                                       LyricKind::Lyric, 0);
  bl::ListUtils::Add(m_song->GetNoteList(), *m_context->GetNotifier(), *m_context->GetUndoManager(), lyric, 0);
  AddCount("Text");
}

// Sorts a channel message to its handler. False means the status is no channel message; true says
// only that it was recognised, not that the filter let it in.
bool MidiFileReader::ReadMidiEvent(TrackRead& read, std::uint8_t status, const std::uint8_t* data,
                                   std::uint32_t length) {
  const std::uint8_t kind = status & 0xF0;
  if (kind < 0x80 || kind > 0xE0) {
    return false;
  }
  const Filter* filter = read.filter;
  const auto channel = static_cast<std::uint8_t>(status & 0x0F);
  // With typeFlag 0 the channel picks the track, so channel 9 goes to index 9; otherwise the chunk
  // has its one track at index 0.
  const int trackIndex = read.typeFlag == 0 ? channel : 0;
  // When staves are not made per track, the message is attached to stave 0 whatever its track.
  const int staveIndex = read.settings->createStavePerTrack ? trackIndex : 0;
  const ChannelMessage message{channel,
                               TickOf(read.totalTime, read.beatFactor),
                               ByteAt(data, length, 0),
                               ByteAt(data, length, 1),
                               read.set->tracks.at(static_cast<std::size_t>(trackIndex)),
                               read.set->staves.at(static_cast<std::size_t>(staveIndex))};
  // Channel events need both the track and the stave gate. Control changes do not consult it:
  // their handler filters by controller number instead.
  const bool channelGate = TrackChoice(filter) && StaveChoice(filter);
  INotifier* notifier = m_context->GetNotifier();
  IUndoManager* undoManager = m_context->GetUndoManager();

  switch (kind) {
    // Aftertouch shares the note path, and so the note filter bit, because it needs the same pitch
    // spelling and is given to the same note builder.
    case 0x80:
    case 0x90:
    case 0xA0:
      if (channelGate && Flag(filter, kFilterNoteOnOff)) {
        ReadNoteEvent(read, status, message.first, message.second, message.tick, trackIndex);
      }
      break;
    case 0xB0:
      ReadControlChange(read, message);
      break;
    case 0xC0:
      if (channelGate && Flag(filter, kFilterPatch)) {
        ReadProgramChange(read, message);
      }
      break;
    case 0xD0:
      if (channelGate && Flag(filter, kFilterChannelPressure)) {
        AddChannelEvent(read, message,
                        std::make_shared<ChannelPressure>(m_context, m_song, notifier, undoManager, message.track,
                                                          message.stave, message.tick, channel, std::uint8_t{0xD0},
                                                          EventImpl::Data{message.first}),
                        "ChannelPressure");
      }
      break;
    case 0xE0:
      if (channelGate && Flag(filter, kFilterPitchBend)) {
        AddChannelEvent(read, message,
                        std::make_shared<PitchWheel>(m_context, m_song, notifier, undoManager, message.track,
                                                     message.stave, message.tick, channel, std::uint8_t{0xE0},
                                                     EventImpl::Data{message.first, message.second}),
                        "PitchWheel");
      }
      break;
    default:
      break;
  }
  return true;
}

// The first message to get here gives an unassigned track its channel; later ones find it assigned
// and change nothing. With typeFlag 0 nothing is claimed, as the channel chose the track.
void MidiFileReader::ClaimChannel(const TrackRead& read, const ChannelMessage& message) {
  if (read.typeFlag != 0 && message.track->GetChannel() == UnassignedChannel) {
    message.track->SetChannel(message.channel);
  }
}

// Ask this after ClaimChannel: a track still unassigned would not match the message, and the
// chunk's first volume or program would miss it.
bool MidiFileReader::OwnChannel(const TrackRead& read, const ChannelMessage& message) {
  return read.typeFlag == 0 || message.track->GetChannel() == message.channel;
}

void MidiFileReader::AddChannelEvent(const TrackRead& read, const ChannelMessage& message,
                                     std::shared_ptr<EventImpl> event, const char* count) {
  bl::ListUtils::Add(m_song->GetNoteList(), *m_context->GetNotifier(), *m_context->GetUndoManager(), event, 0);
  // Control changes have claimed the channel already, so for them this second call has no effect.
  ClaimChannel(read, message);
  AddCount(count);
}

void MidiFileReader::ReadControlChange(const TrackRead& read, const ChannelMessage& message) {
  // A malformed file may carry a controller number of 128 or more, which no
  // filter bit stands for: only an absent filter lets it through.
  const Filter* filter = read.filter;
  if (filter != nullptr && (message.first >= 128 || !filter->GetControlChanges().test(message.first))) {
    return;
  }
  // Must come before the OwnChannel test below, so that the message that first settles the track's
  // channel can also set its volume.
  ClaimChannel(read, message);
  // The track's volume is the volume of its own channel; another channel's
  // stays an event of its own.
  if (message.first == 7 && read.totalTime == 0 && OwnChannel(read, message)) {
    message.track->SetVelocity(message.second);
    AddCount("ControlChange");
    return;
  }
  AddChannelEvent(read, message,
                  std::make_shared<Event>(m_context, m_song, m_context->GetNotifier(), m_context->GetUndoManager(),
                                          message.track, message.stave, message.tick, message.channel,
                                          std::uint8_t{0xB0}, EventImpl::Data{message.first, message.second}),
                  "ControlChange");
}

void MidiFileReader::ReadProgramChange(TrackRead& read, const ChannelMessage& message) {
  // Programs are kept per channel: a chunk that carries strings on one
  // channel and a flute on another plays each with its own.
  read.channelPrograms[message.channel] = message.first;
  ClaimChannel(read, message);
  // The first program on a track's own channel becomes the track's patch. m_patchSet belongs to
  // the reader, not the chunk, so later programs for that channel change only channelPrograms,
  // which notes read as they are built.
  if (!m_patchSet[message.channel] && OwnChannel(read, message)) {
    message.track->SetPatch(message.first);
    m_patchSet[message.channel] = true;
  }
}

// Handles note-on, note-off and aftertouch. The pitch is spelled by the key signature in force,
// adjusted by the bar's accidentals, and handed to the note builder; a note enters the song when
// the builder returns one.
void MidiFileReader::ReadNoteEvent(TrackRead& read, std::uint8_t status, std::uint8_t key, std::uint8_t value,
                                   Tick tick, int trackIndex) {
  const auto index = static_cast<std::size_t>(trackIndex);
  const std::uint8_t kind = status & 0xF0;
  const auto channel = static_cast<std::uint8_t>(status & 0x0F);
  const ControlFlags& flags = m_context->GetControlFlags();
  const std::shared_ptr<Stave>& stave = read.set->staves.at(index);

  // The default key serves when there is no stave, or when no key signature is found at this tick.
  KeySigDetails details(flags.defaultKeySig, KeySigMode::Major);
  if (stave) {
    // Comes before the lookup, so that KeySigAt sees whatever key signatures this puts on the
    // stave.
    CopyFirstStaveKeySigs(stave);
    if (const std::shared_ptr<KeySig> keySig = KeySigAt(stave.get(), tick)) {
      details = keySig->GetKeySigDetails();
    }
  }
  const SpelledPitch spelled = details.GetNotePitch(key);
  // A note-on of velocity 0 is a note-off: it sounds nothing and leaves no
  // accidental in the bar.
  const bool sounding = kind == 0x90 && value != 0;
  // Each track index has its own accidental memory. Note-offs and pitches outside the limits read
  // it without changing it.
  const std::int32_t accidental =
      AccidentalFor(m_pitchAccidentals[index], sounding && IsWithinPitchLimits(spelled.step), key,
                    static_cast<std::int32_t>(spelled.accidental), BarAt(tick), tick, details);

  if (kind == 0xA0) {
    read.noteBuilder->AddAfterTouch(m_context, tick, key, spelled.step, channel, value);
    AddCount("AfterTouch");
    return;
  }
  QV_LOG_TRACE("Note: totalTime={}, beatFactor={}, adjustedTime={}", read.totalTime, read.beatFactor, tick);
  const NoteBuildResult result =
      read.noteBuilder->AddNote(tick, key, spelled.step, value, read.channelPrograms[channel], channel, kind,
                                trackIndex, accidental, CountOf("Note"),
                                m_context->GetDisplayIni().allowDoubleDottedNotes == 1, 0, 0);
  switch (result.status) {
    case NoteBuildStatus::PitchOutOfRange:
      // Only the sounding note-on is counted; its note-off fails the same limit and would
      // otherwise count the note twice.
      if (sounding) {
        ++m_repairs.outsidePitchLimits;
      }
      break;
    case NoteBuildStatus::NoMatchingStart:
      ++m_repairs.strayNoteOffs;
      break;
    case NoteBuildStatus::Done:
      // Done does not promise a note: without one there is nothing to add to the song.
      if (result.note) {
        if (result.note->GetDuration() == 0) {
          ++m_repairs.zeroLengthNotes;
        }
        m_song->AddToList(result.note);
        const std::shared_ptr<Track>& track = read.set->tracks.at(index);
        // Here a finished note settles an unassigned channel whatever typeFlag is, unlike
        // ClaimChannel.
        if (track->GetChannel() == UnassignedChannel) {
          track->SetChannel(channel);
        }
      }
      break;
  }
}

// Returns the accidental for the key and, for a sounding note, records what it leaves for the rest
// of the bar. Besides the key itself it marks the neighbour that shares its staff position, since
// an accidental there changes how that neighbour must be written.
std::int32_t MidiFileReader::AccidentalFor(AccidentalMemory& memory, bool sounding, int key, std::int32_t spelled,
                                           std::int32_t bar, Tick tick, const KeySigDetails& details) {
  const auto remember = [&](int note, std::int32_t accidental) {
    // Neighbours outside the table (below note 0, or beyond it for a
    // malformed data byte) are neither spelled nor changed.
    if (note >= 0 && note < static_cast<int>(memory.size())) {
      PitchAccidental& record = memory[static_cast<std::size_t>(note)];
      // The first write at a new tick saves the older state; further writes at the same tick leave
      // it alone, so the notes of a chord can still see what preceded them. The copy must come
      // before the three assignments below.
      if (record.tick != tick || record.bar != bar) {
        record.barBefore = record.bar;
        record.accidentalBefore = record.accidental;
      }
      record.bar = bar;
      record.accidental = accidental;
      record.tick = tick;
    }
  };
  const PitchAccidental& held = memory[static_cast<std::size_t>(key)];
  // The notes of one chord do not respell each other: each takes what the
  // earlier notes of the bar left, as the song is written and read.
  std::int32_t used = spelled;
  // Say a key was recorded in this bar at tick 100 as 1, and a chord note at tick 200 marks it 4.
  // Another note on that key at 200 takes accidentalBefore, 1; one at 300 takes 4. A record from
  // another bar is ignored and the key signature's spelling stands.
  if (held.bar == bar && held.tick < tick) {
    used = held.accidental;
  } else if (held.bar == bar && held.tick == tick && held.barBefore == bar) {
    used = held.accidentalBefore;
  }
  if (!sounding) {
    return used;
  }
  switch (static_cast<Accidental>(used)) {
    case Accidental::Flat:
      remember(key, 1);
      // A flat is written on the position of the key above: after 61 as D flat, key 62 is D again
      // and needs a new sign. A sharp does the same to the key below, as 66 does to 65, and double
      // signs reach two keys away.
      remember(key + 1, 4);
      break;
    case Accidental::Sharp:
      remember(key, 1);
      remember(key - 1, 4);
      break;
    case Accidental::Natural:
      remember(key, 1);
      // Note 0 has no lower neighbour, and without one there is no telling
      // which neighbour shares its position: nothing more is marked.
      if (key > 0) {
        // The key signature decides which neighbour is affected. If 70 and 71 fall on the same
        // step, a natural on 71 marks 70; otherwise it marks 72.
        if (details.GetNotePitch(key - 1).step == details.GetNotePitch(key).step) {
          remember(key - 1, 2);
        } else {
          remember(key + 1, 3);
        }
      }
      break;
    case Accidental::DoubleFlat:
      remember(key, 1);
      remember(key + 2, 4);
      break;
    case Accidental::DoubleSharp:
      remember(key, 1);
      remember(key - 2, 4);
      break;
    default:
      break;
  }
  return used;
}

}  // namespace qv
