/*
 * Saves a song as a format 1 MIDI file: SaveFile fixes the time scale, writes a conductor chunk
 * and then the visible tracks' chunks into a temporary file, and moves that over the target. A
 * MidiWriteState goes through the writing steps and carries the current chunk, its last written
 * time, the filter and the messages still pending. Timed messages get their delta from DeltaTime,
 * which divides by the process-wide g_beatFactor, so FixTimeScale has to run first. Lookups by
 * track, stave and bar are built from m_song on first use and last until ClearIndexes runs at the
 * start of the next save.
 */
#include "file/midifilewriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "common/log.h"
#include "common/os.h"
#include "file/midifile.h"
#include "file/miditrack.h"
#include "file/pendingnoteends.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/note.h"
#include "qvcleancore/objects/keysig.h"
#include "qvcleancore/objects/midieventimpl.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/objects/textobject.h"
#include "qvcleancore/objects/timesig.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/barbeat.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/playable_types.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/values/conversions.h"
#include "qvcleancore/values/key_sig_names.h"

namespace qv {

namespace {

// Fixed at the start of every save; read by every timed message.
std::int32_t g_division = 240;
// Song ticks per file tick; DeltaTime divides by it, so it must never be zero.
double g_beatFactor = 1.0;

// String-table ids; callers pass an English text along with each one for when the table has no
// entry.
constexpr int kStringUnableToCreateTrackBlock = 218;
constexpr int kStringUnableToOpenTrackBlock = 219;
constexpr int kStringUnableToCreateMidiFile = 221;
constexpr int kStringErrorFormat = 437;

// Meta event type bytes as the Standard MIDI File format defines them.
constexpr std::uint8_t kMetaCopyright = 0x02;
constexpr std::uint8_t kMetaTrackName = 0x03;
constexpr std::uint8_t kMetaInstrumentName = 0x04;
constexpr std::uint8_t kMetaLyric = 0x05;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaTimeSignature = 0x58;
constexpr std::uint8_t kMetaKeySignature = 0x59;

// The largest division that does not read as a SMPTE time code.
constexpr std::int32_t kLargestDivision = 32767;
// Names are copied into a 255-byte buffer that keeps its last byte zero.
constexpr std::size_t kLongestName = 254;

// No filter, or flag alone.
bool Allows(const Filter* filter, std::size_t flag) {
  return filter == nullptr || filter->Has(flag);
}

// No filter, or track content and flag.
bool AllowsTrack(const Filter* filter, std::size_t flag) {
  return filter == nullptr || (filter->AllowsTrackContent() && filter->Has(flag));
}

// No filter, or stave content and flag.
bool AllowsStave(const Filter* filter, std::size_t flag) {
  return filter == nullptr || (filter->AllowsStaveContent() && filter->Has(flag));
}

// A controller number beyond the size of the filter's set is refused, and the size check comes
// first so that test is never asked for a position outside the set.
bool AllowsController(const Filter* filter, std::uint8_t controller) {
  if (filter == nullptr) {
    return true;
  }
  const Filter::ControlChanges& controls = filter->GetControlChanges();
  return controller < controls.size() && controls.test(controller);
}

// A channel message's data byte can never pass for a status byte.
std::uint8_t DataByte(std::int64_t value) {
  // Keeps the low seven bits, so 200 becomes 72 rather than being limited to 127.
  return static_cast<std::uint8_t>(value & 0x7F);
}

std::uint8_t LowChannel(std::int64_t channel) {
  // Wraps rather than limits: channel 17 becomes 1.
  return static_cast<std::uint8_t>(channel & 0x0F);
}

// The name as the 255-byte zeroed buffer holds it: at most 254 bytes, up to
// the first zero byte.
std::string NameForChunk(const std::string& name) {
  // The length limit is applied before the search for a zero byte, so a zero beyond byte 254 plays
  // no part.
  std::string cut = name.substr(0, std::min(name.size(), kLongestName));
  if (const auto zero = cut.find('\0'); zero != std::string::npos) {
    cut.resize(zero);
  }
  return cut;
}

// The text of a string-table entry filled with the arguments; the built-in
// form when the table has no usable text for it.
template <typename... Args>
std::string FormatResource(const std::string& tableText, const char* fallback, const Args&... args) {
  // An empty table text would format without error into an empty message, so it goes straight to
  // the built-in form.
  if (!tableText.empty()) {
    try {
      // The text is known only at run time, so a malformed placeholder shows up as a format_error
      // here and not when building.
      return fmt::format(fmt::runtime(tableText), args...);
    } catch (const fmt::format_error&) {
      // A damaged table entry must not lose the message.
    }
  }
  // Nothing catches an error from this call, so the fallback's placeholders must match the
  // arguments.
  return fmt::format(fmt::runtime(fallback), args...);
}

// A folder of the temporary file's name is somebody else's; only a file is
// ours to remove.
void RemoveTemporaryFile(const std::filesystem::path& temporary) {
  // The error_code overloads report failures without throwing, so clearing up cannot hide the
  // failure being reported; a file that does not exist is no error either.
  std::error_code ignored;
  if (!std::filesystem::is_directory(temporary, ignored)) {
    std::filesystem::remove(temporary, ignored);
  }
}

std::string ResourceText(IQVContext* context, int id, const char* fallback) {
  ResourceInterface* resources = context->GetResourceInterface();
  // Serves the lookup when the context has no resource interface, so callers need no null check of
  // their own.
  ResourceInterface own;
  const std::string text = (resources != nullptr ? resources : &own)->GetString(id);
  return text.empty() ? std::string(fallback) : text;
}

// The division written for a crotchet duration, and the song ticks per file
// tick that go with it.
void FixTimeScale(Tick crotchet) {
  // Example: a crotchet of 40,000 gives steps = 72,766 / 32,767 = 2, a division of 20,000 and a
  // beat factor of 2.0. A crotchet of 480 passes unchanged with a factor of 1.0.
  std::int32_t division = crotchet;
  if (division > kLargestDivision) {
    // Division rounded up: the smallest whole number of parts that brings the crotchet within the
    // limit.
    const std::int32_t steps = (division + kLargestDivision - 1) / kLargestDivision;
    division = static_cast<std::int32_t>(std::lround(static_cast<double>(crotchet) / steps));
    division = std::min(division, kLargestDivision);
  }
  // A crotchet duration of zero or below still needs a usable division in the file header.
  if (division < 1) {
    division = 1;
  }
  g_division = division;
  // Taken from the division after rounding, not from steps, so that one file crotchet still equals
  // one song crotchet: 40,001 gives a division of 20,001 and a factor just under 2.
  g_beatFactor = crotchet > 0 ? static_cast<double>(crotchet) / static_cast<double>(division) : 1.0;
}

}  // namespace

bool MidiFileWriter::AllowsTrackAndStave(const Filter* filter, std::size_t flag) {
  return filter == nullptr || (filter->AllowsTrackContent() && filter->AllowsStaveContent() && filter->Has(flag));
}

MidiFileWriter::MidiFileWriter(IQVContext* context, const std::string& title) : m_context(context), m_title(title) {
  ResetAccidentalMemory();
}

// Defined here and not in the header, where BarLookup is only declared: unique_ptr needs the
// complete type to delete it.
MidiFileWriter::~MidiFileWriter() = default;

// The maps hold raw pointers into the last song, so they must be emptied before a lookup for
// another save. The flags go with them: an empty map still marked as built would read as a song
// without objects.
void MidiFileWriter::ClearIndexes() {
  m_trackObjects.clear();
  m_trackObjectsBuilt = false;
  m_staveKeys.clear();
  m_staveKeysBuilt = false;
  m_bars.reset();
}

const MidiFileWriter::TrackObjects& MidiFileWriter::ObjectsOf(const ITrack* track) {
  // A flag of its own, because a song without objects leaves the map empty and would otherwise be
  // scanned again for every track.
  if (!m_trackObjectsBuilt) {
    m_trackObjectsBuilt = true;
    for (const auto& entry : m_song->GetNoteList()) {
      // Both base pointers are kept, so later steps can ask for the play tick through one and the
      // object type through the other without another cast.
      if (const auto* object = dynamic_cast<const IMusicObjectBase*>(entry.second.get())) {
        m_trackObjects[object->GetTrack().get()].emplace_back(object, entry.second.get());
      }
    }
  }
  // Lets a track without objects get a valid reference too, without adding an entry to the map.
  static const TrackObjects none;
  const auto found = m_trackObjects.find(track);
  return found == m_trackObjects.end() ? none : found->second;
}

const KeySig* MidiFileWriter::KeySigAt(const IStave* stave, Tick tick) {
  if (!m_staveKeysBuilt) {
    m_staveKeysBuilt = true;
    for (const auto& entry : m_song->GetKeySigList()) {
      if (const auto* keySig = dynamic_cast<const KeySig*>(entry.second.get())) {
        m_staveKeys[keySig->GetStave().get()].push_back(keySig);
      }
    }
  }
  // As bl::KeySigUtils::KeySigForTick: the stave's last one at or before the
  // tick, in list order.
  const auto found = m_staveKeys.find(stave);
  if (found == m_staveKeys.end()) {
    return nullptr;
  }
  const std::vector<const KeySig*>& keys = found->second;
  // The binary search relies on the keys being in ascending tick order. With keys at 0, 960 and
  // 960, tick 500 finds the first and tick 960 the last, because upper_bound steps past equal
  // ticks; a tick before the first key gives null.
  const auto after = std::upper_bound(keys.begin(), keys.end(), tick,
                                      [](Tick wanted, const KeySig* keySig) { return wanted < keySig->GetTick(); });
  return after == keys.begin() ? nullptr : *(after - 1);
}

std::int32_t MidiFileWriter::BarAt(Tick tick) {
  // The pointer is its own built flag; once ClearIndexes resets it, the next save picks up changed
  // time signatures, defaults and crotchet duration.
  if (!m_bars) {
    const ControlFlags& flags = m_context->GetControlFlags();
    m_bars = std::make_unique<BarLookup>(m_context->GetCrotchetDuration(), flags.defaultNumerator,
                                         flags.defaultDenominator);
    m_bars->Reset(m_song->GetGlobalsList());
  }
  return m_bars->BarAt(tick);
}

void MidiFileWriter::ResetAccidentalMemory() {
  m_accidentals.fill(AccidentalMemoryEntry{});
}

std::uint32_t MidiFileWriter::DeltaTime(Tick lastTime, Tick songTime) {
  // Subtracting as doubles keeps ticks far apart from overflowing the integer type. Example with a
  // factor of 2.0: from 100 to 205 is 52.5, which rounds away from zero to 53.
  const double ticks = std::round((static_cast<double>(songTime) - static_cast<double>(lastTime)) / g_beatFactor);
  // Written as a negation so that a value that is not a number gives 0 as well.
  if (!(ticks > 0.0)) {
    return 0;
  }
  // Limits the delta to 31 bits before the conversion to an integer.
  if (ticks >= 2147483647.0) {
    return 2147483647u;
  }
  return static_cast<std::uint32_t>(ticks);
}

Tick MidiFileWriter::SongTimeOf(const IMusicObjectBase& object) {
  return std::max<Tick>(object.GetPlayTick(), 0);
}

void MidiFileWriter::WriteTimedChannelMessage(MidiWriteState& state, Tick songTime, const std::uint8_t* bytes,
                                              std::uint16_t count) {
  state.track->WriteChannelMessage(DeltaTime(state.lastTime, songTime), bytes, count);
  // The delta above needs the old time, so this comes second. Example: after 480, a message at 400
  // gets delta 0 and the time stays 480; one at 600 then gets 120 song ticks, not 200.
  state.lastTime = std::max(state.lastTime, songTime);
}

void MidiFileWriter::WriteTimedMetaEvent(MidiWriteState& state, Tick songTime, std::uint8_t type,
                                         const std::string& data) {
  // The string is used as a plain byte buffer with its length from size(), so zero bytes inside
  // the data, as in a key signature of C major, are written too.
  state.track->WriteMetaEvent(type, DeltaTime(state.lastTime, songTime),
                              reinterpret_cast<const std::uint8_t*>(data.data()),
                              static_cast<std::uint32_t>(data.size()));
  state.lastTime = std::max(state.lastTime, songTime);
}

std::int32_t MidiFileWriter::Error(bool saving, const std::filesystem::path& path, const std::string& message) {
  const bool show = m_context->GetConfig()->GetBool("Debug.ShowError", false);
  // The fallback is given twice on purpose: ResourceText uses it for an empty table entry,
  // FormatResource for one that cannot be formatted.
  const std::string text = FormatResource(ResourceText(m_context, kStringErrorFormat, "Error {} {} {}"),
                                          "Error {} {} {}", saving ? "saving" : "loading", os::PathToNarrow(path),
                                          message);
  QV_LOG_ERROR("{}", text);
  if (!show) {
    return 0;
  }
  ResourceInterface* resources = m_context->GetResourceInterface();
  ResourceInterface own;
  return (resources != nullptr ? resources : &own)->ShowMessage(nullptr, text, kProgramTitleStringId,
                                                                message_box::kButtonsOk, message_box::kIconInformation);
}

bool MidiFileWriter::SaveFile(ISong& song, const std::filesystem::path& path, Tick /*origin*/,
                              std::int32_t /*revision*/, bool /*wholeSong*/, const Filter* filter) {
  // Every lookup reads m_song, so it is set, and the old indexes dropped, before anything is
  // written.
  m_song = &song;
  ClearIndexes();
  MidiFile file;

  const ISong::StaveVector& staves = song.GetStaves();
  const std::shared_ptr<Stave> firstStave = staves.empty() ? nullptr : staves.front();

  // The header holds the chunk count and is written before the chunks, so the tracks are counted
  // ahead with the same visibility test that WriteMidiTrack uses. Three visible tracks give four
  // chunks, the conductor included.
  const auto visibleTracks = std::count_if(song.GetTracks().begin(), song.GetTracks().end(),
                                           [](const std::shared_ptr<Track>& track) { return track->IsVisible(); });
  const auto chunkCount = static_cast<std::uint16_t>(std::min<std::int64_t>(visibleTracks + 1, 0xFFFF));

  const Tick crotchet = m_context->GetCrotchetDuration();
  // Must come before Create, which takes the division for the file header.
  FixTimeScale(crotchet);
  QV_LOG_INFO("MIDI write: context crotchet duration={}, beatFactor={}", crotchet, g_beatFactor);

  // Appending to the whole name (song.mid becomes song.mid.tmp) keeps the temporary file in the
  // target's folder, so the final move does not cross folders.
  std::filesystem::path temporary = path;
  temporary += ".tmp";

  if (file.Create(temporary, 1, chunkCount, static_cast<std::uint16_t>(g_division & 0xFFFF)) < 1) {
    RemoveTemporaryFile(temporary);
    Error(true, path, ResourceText(m_context, kStringUnableToCreateMidiFile, "Unable to create midi file"));
    return false;
  }

  {
    MidiTrack conductor;
    if (conductor.BeginWrite(file) < 1) {
      // Closed before removal, because Windows does not normally delete a file that is still open.
      file.Close();
      RemoveTemporaryFile(temporary);
      Error(true, path, ResourceText(m_context, kStringUnableToOpenTrackBlock, "Unable to open track block"));
      return false;
    }
    if (Allows(filter, kFilterCopyright)) {
      std::string copyright = m_context->GetCopyright();
      copyright.push_back('\0');
      conductor.WriteMetaEvent(kMetaCopyright, 0, reinterpret_cast<const std::uint8_t*>(copyright.data()),
                               static_cast<std::uint32_t>(copyright.size()));
    }
    if (AllowsTrack(filter, kFilterTrackName)) {
      std::string title = m_context->GetSongTitle() + " ; " + m_context->GetComposer();
      title.push_back('\0');
      conductor.WriteMetaEvent(kMetaTrackName, 0, reinterpret_cast<const std::uint8_t*>(title.data()),
                               static_cast<std::uint32_t>(title.size()));
    }
    // The conductor has a state of its own, so its last time cannot shift the deltas of the track
    // chunks.
    MidiWriteState state;
    state.context = m_context;
    state.writer = this;
    state.file = &file;
    state.track = &conductor;
    state.path = path;
    state.filter = filter;
    WriteMidiTimeTrack(firstStave.get(), state);
    // The format requires this event to be the last of every chunk.
    conductor.WriteMetaEvent(kMetaEndOfTrack, 0, nullptr, 0);
    conductor.EndWrite();
  }

  // One state serves all tracks; WriteMidiTrack sets the fields that belong to a single chunk anew
  // each time.
  MidiWriteState state;
  state.context = m_context;
  state.writer = this;
  state.file = &file;
  state.path = path;
  state.filter = filter;
  for (const std::shared_ptr<Track>& track : song.GetTracks()) {
    WriteMidiTrack(track, state);
  }

  // The result of Close decides whether the file is complete, so it is checked before the target
  // is touched.
  if (file.Close() < 1) {
    RemoveTemporaryFile(temporary);
    Error(true, path, "the file could not be written completely - the disk may be full or read-only");
    return false;
  }
  // On this failure the temporary file is left alone, as it holds the finished copy of the song.
  if (const std::error_code moved = os::MoveFileReplacing(temporary, path); moved) {
    Error(true, path,
          fmt::format("the new file was written but could not replace the old one; it is kept at {} ({})",
                      os::PathToNarrow(temporary), os::SystemErrorMessage(moved)));
    return false;
  }
  return true;
}

// Merges two lists that must each be in tick order. Example: globals at 0 and 960 with keys at 0
// and 480 come out as key 0, global 0, key 480, global 960.
void MidiFileWriter::WriteMidiTimeTrack(const Stave* firstStave, MidiWriteState& state) {
  const ObjectList& globals = m_song->GetGlobalsList();
  const ObjectList& keys = m_song->GetKeySigList();
  const IStave* first = firstStave;

  // Both test and cast: null for anything but a key signature of the first stave, and for every
  // entry when there is no stave.
  const auto firstStaveKey = [first](const ObjectList::value_type& entry) -> const KeySig* {
    if (first == nullptr || entry.second->GetObjectType() != ObjectType::KeySig) {
      return nullptr;
    }
    const auto* keySig = dynamic_cast<const KeySig*>(entry.second.get());
    if (keySig == nullptr || keySig->GetStave().get() != first) {
      return nullptr;
    }
    return keySig;
  };
  const auto tickOf = [](const ObjectList::value_type& entry) -> Tick {
    const auto* object = dynamic_cast<const IMusicObjectBase*>(entry.second.get());
    return object != nullptr ? object->GetTick() : 0;
  };

  auto global = globals.begin();
  auto key = keys.begin();
  while (global != globals.end() && key != keys.end()) {
    // Other staves' entries are skipped before the comparison, so that their ticks do not affect
    // the merge and the dereference below never meets null.
    while (key != keys.end() && firstStaveKey(*key) == nullptr) {
      ++key;
    }
    if (key == keys.end()) {
      break;
    }
    // Strictly less, so that at equal ticks the key signature is written first.
    if (tickOf(*global) < tickOf(*key)) {
      WriteMidiTimeSigOrTempo(*global->second, state);
      ++global;
    } else {
      WriteMidiKeySig(*firstStaveKey(*key), state);
      ++key;
    }
  }
  for (; global != globals.end(); ++global) {
    WriteMidiTimeSigOrTempo(*global->second, state);
  }
  // The rest of the key list can still hold other staves' entries, so the test is needed here as
  // well.
  for (; key != keys.end(); ++key) {
    if (const KeySig* keySig = firstStaveKey(*key)) {
      WriteMidiKeySig(*keySig, state);
    }
  }
}

void MidiFileWriter::WriteMidiKeySig(const KeySig& keySig, MidiWriteState& state) {
  if (!AllowsStave(state.filter, kFilterKeySignatures)) {
    return;
  }
  const KeySigDetails& details = keySig.GetKeySigDetails();
  const int type = static_cast<int>(details.GetType());
  // A type outside the fifteen keys reads as C major everywhere else too.
  const int sharps = (type >= 1 && type <= 15) ? SharpsInKeySig(details.GetType()) : 0;
  // The format stores the count as a signed byte, negative for flats: -3 becomes 0xFD. The second
  // byte is 1 for minor and 0 for major.
  const std::string data = {static_cast<char>(static_cast<std::int8_t>(sharps)),
                            static_cast<char>(KeySigDetails::IsMinorMode(details.GetMode()) ? 1 : 0)};
  WriteTimedMetaEvent(state, SongTimeOf(keySig), kMetaKeySignature, data);
}

void MidiFileWriter::WriteMidiTimeSigOrTempo(const IPersistable& object, MidiWriteState& state) {
  if (object.GetObjectType() == ObjectType::TimeSig) {
    const auto* timeSig = dynamic_cast<const TimeSig*>(&object);
    if (timeSig == nullptr || !AllowsStave(state.filter, kFilterTimeSignatures)) {
      return;
    }
    const MidiTimeSigBytes bytes = TimeSigToMidi(timeSig->GetNumerator(), timeSig->GetDenominator());
    const ControlFlags& flags = m_context->GetControlFlags();
    // The format defines the last two bytes as MIDI clocks per metronome click and 32nd notes per
    // MIDI crotchet; both come from the control flags, cut to their low eight bits.
    const std::string data = {static_cast<char>(bytes.nn), static_cast<char>(bytes.dd),
                              static_cast<char>(flags.writeMidiTime1 & 0xFF),
                              static_cast<char>(flags.writeMidiTime2 & 0xFF)};
    WriteTimedMetaEvent(state, SongTimeOf(*timeSig), kMetaTimeSignature, data);
  } else if (object.GetObjectType() == ObjectType::Tempo) {
    const auto* tempo = dynamic_cast<const Tempo*>(&object);
    // Refusing a tempo of zero or below also protects the division further down.
    if (tempo == nullptr || !AllowsStave(state.filter, kFilterTempo) || tempo->GetTempo() <= 0) {
      return;
    }
    // Rounded to the nearest microsecond, so that the reader's rounding gives
    // the same tempo back.
    const auto perMinute = static_cast<std::uint32_t>(tempo->GetTempo());
    // Adding half the divisor rounds to nearest: 120 per minute gives 500,000 and 7 gives
    // 8,571,429. A tempo of 3 would need 20,000,000, more than three bytes hold, and is limited to
    // 16,777,215.
    const std::uint32_t microseconds = std::min<std::uint32_t>((60000000u + perMinute / 2) / perMinute, 0xFFFFFFu);
    // Most significant byte first, as the format asks: 500,000 is written as 07 A1 20.
    const std::string data = {static_cast<char>((microseconds >> 16) & 0xFF),
                              static_cast<char>((microseconds >> 8) & 0xFF), static_cast<char>(microseconds & 0xFF)};
    WriteTimedMetaEvent(state, SongTimeOf(*tempo), kMetaTempo, data);
  }
}

void MidiFileWriter::WriteMidiTrack(const std::shared_ptr<Track>& track, MidiWriteState& state) {
  // Has to agree with the count in SaveFile, or the header would announce a different number of
  // chunks.
  if (!track->IsVisible()) {
    return;
  }
  // Accidentals and the last time belong to one chunk; carried over, they would alter the notes
  // and the first delta of the next track.
  ResetAccidentalMemory();
  state.lastTime = 0;
  MidiTrack chunk;
  state.track = &chunk;
  if (chunk.BeginWrite(*state.file) < 1) {
    Error(true, state.path,
          ResourceText(m_context, kStringUnableToCreateTrackBlock, "Unable to create track block"));
  }
  const Filter* filter = state.filter;
  if (AllowsTrack(filter, kFilterTrackName)) {
    // Unlike the conductor's texts, these names are written without a closing zero.
    const std::string name = NameForChunk(track->GetTrackName());
    chunk.WriteMetaEvent(kMetaTrackName, 0, reinterpret_cast<const std::uint8_t*>(name.data()),
                         static_cast<std::uint32_t>(name.size()));
  }
  if (AllowsTrack(filter, kFilterInstrumentName)) {
    const std::string name = NameForChunk(track->GetInstrumentName());
    chunk.WriteMetaEvent(kMetaInstrumentName, 0, reinterpret_cast<const std::uint8_t*>(name.data()),
                         static_cast<std::uint32_t>(name.size()));
  }

  // Messages still pending belong to the chunk they were made for, so each chunk starts with none.
  state.pendingEvents.clear();
  state.currentTrack = track;
  state.currentPatch.fill(-1);

  const std::uint8_t channel = LowChannel(track->GetChannel());
  // Written at delta 0 ahead of all timed messages, and not entered in currentPatch, which stays
  // at -1.
  if (AllowsTrackAndStave(filter, kFilterPatch)) {
    const std::uint8_t program[] = {static_cast<std::uint8_t>(0xC0 | channel), DataByte(track->GetPatch())};
    chunk.WriteChannelMessage(0, program, 2);
  }
  // What Song::CountPlayableObjects counts (notes, their after-touch, MIDI
  // events), from the objects gathered once for all tracks.
  const TrackObjects& objects = ObjectsOf(track.get());
  const bool hasPlayable = std::any_of(objects.begin(), objects.end(),
                                       [](const auto& entry) { return IsPlayableType(entry.second->GetObjectType()); });
  // Controller 7 is the channel volume and takes its value from the track's velocity. A track with
  // nothing playable gets it only when playEmptyTracks is set.
  if (AllowsController(filter, 7) && (hasPlayable || m_context->GetControlFlags().playEmptyTracks)) {
    const std::uint8_t volume[] = {static_cast<std::uint8_t>(0xB0 | channel), 7, DataByte(track->GetVelocity())};
    chunk.WriteChannelMessage(0, volume, 3);
  }

  // This flag governs the whole loop: without it, controllers, lyrics and system-exclusive
  // messages are not written either, whatever their own flags say.
  if (AllowsTrackAndStave(filter, kFilterNoteOnOff)) {
    m_consumedNotes.clear();
    // Sorts a copy, since objects refers to the list cached for the whole save.
    TrackObjects ordered = objects;
    // Deltas cannot be negative, so messages must come in play order, which can differ from list
    // order. The stable sort keeps objects of the same tick in list order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first->GetPlayTick() < b.first->GetPlayTick(); });
    for (const auto& [object, persistable] : ordered) {
      // Pending messages due by this tick go out first. When a note ends at 480 and the same key
      // starts again at 480, the note-off precedes the note-on; the other way round it would cut
      // the new note short.
      WriteNoteEnds(object->GetPlayTick(), state);
      switch (persistable->GetObjectType()) {
        case ObjectType::Note:
          if (const auto* note = dynamic_cast<const Note*>(persistable)) {
            WriteMidiNote(*note, state);
          }
          break;
        case ObjectType::Event:
        case ObjectType::ChannelPressure:
        case ObjectType::PitchWheel:
          if (const auto* event = dynamic_cast<const EventImpl*>(persistable)) {
            WriteMidiEvent(*event, state);
          }
          break;
        case ObjectType::Lyric:
          WriteMidiText(*persistable, state);
          break;
        case ObjectType::SysEx:
          if (const auto* event = dynamic_cast<const EventImpl*>(persistable)) {
            WriteSysEx(*event, state);
          }
          break;
        default:
          break;
      }
    }
    // Writes the note-offs that fall after the last object, which must happen before the
    // end-of-track event.
    WriteNoteEnds(kEndOfChunkTime, state);
  }

  chunk.WriteMetaEvent(kMetaEndOfTrack, 0, nullptr, 0);
  chunk.EndWrite();
  // The chunk is local to this call, so the state must not keep pointing to it.
  state.track = nullptr;
}

void MidiFileWriter::WriteMidiEvent(const EventImpl& event, MidiWriteState& state) {
  const Filter* filter = state.filter;
  const EventImpl::Data& data = event.GetData();
  // Missing data bytes count as 0, so a short event still yields a message of full length.
  const std::uint8_t first = data.empty() ? 0 : data[0];
  const std::uint8_t second = data.size() < 2 ? 0 : data[1];
  // An event marked kTrackChannel follows its track's channel; any other value is the event's own.
  // Without a current track the marker itself goes on to LowChannel.
  const std::int64_t ownChannel = event.GetChannel() == BaseNoteImpl::kTrackChannel && state.currentTrack
                                      ? state.currentTrack->GetChannel()
                                      : event.GetChannel();
  const std::uint8_t channel = LowChannel(ownChannel);
  const Tick time = SongTimeOf(event);
  // Only the upper four bits name the kind of message, so 0xB3 is handled as 0xB0; the channel
  // written comes from above, not from the status.
  switch (event.GetStatus() & 0xF0) {
    case 0xB0: {
      if (!AllowsController(filter, first)) {
        return;
      }
      const std::uint8_t bytes[] = {static_cast<std::uint8_t>(0xB0 | channel), DataByte(first), DataByte(second)};
      WriteTimedChannelMessage(state, time, bytes, 3);
      break;
    }
    case 0xD0: {
      if (!AllowsTrackAndStave(filter, kFilterChannelPressure)) {
        return;
      }
      const std::uint8_t bytes[] = {static_cast<std::uint8_t>(0xD0 | channel), DataByte(first)};
      WriteTimedChannelMessage(state, time, bytes, 2);
      break;
    }
    case 0xE0: {
      if (!AllowsTrackAndStave(filter, kFilterPitchBend)) {
        return;
      }
      const std::uint8_t bytes[] = {static_cast<std::uint8_t>(0xE0 | channel), DataByte(first), DataByte(second)};
      WriteTimedChannelMessage(state, time, bytes, 3);
      break;
    }
    // Any other status is left out of the file and leaves the last time as it was.
    default:
      break;
  }
}

void MidiFileWriter::WriteMidiText(const IPersistable& object, MidiWriteState& state) {
  const auto* lyric = dynamic_cast<const LyricImpl*>(&object);
  if (lyric == nullptr || !Allows(state.filter, kFilterLyrics)) {
    return;
  }
  std::string text = lyric->GetText();
  // The length includes this zero, so an empty lyric is still written, as one byte.
  text.push_back('\0');
  WriteTimedMetaEvent(state, SongTimeOf(*lyric), kMetaLyric, text);
}

void MidiFileWriter::WriteSysEx(const EventImpl& event, MidiWriteState& state) {
  // The check for empty data also makes the call of back() below valid.
  if (!Allows(state.filter, kFilterSystemExclusive) || event.GetData().empty()) {
    return;
  }
  // A copy, so that the added end byte does not change the song's own event.
  EventImpl::Data data = event.GetData();
  // A system-exclusive message has to end in 0xF7; it is added only when missing, so 7E 7F becomes
  // 7E 7F F7 and data that already ends in it stays the same.
  if (data.back() != 0xF7) {
    data.push_back(0xF7);
  }
  const Tick time = SongTimeOf(event);
  // Does by hand what the timed helpers do, in the same order: the delta from the old last time,
  // then the new last time.
  state.track->WriteSysExEvent(0xF0, DeltaTime(state.lastTime, time), data.data(),
                               static_cast<std::uint32_t>(data.size()));
  state.lastTime = std::max(state.lastTime, time);
}

}  // namespace qv
