#include "file/native/qv2filereader.h"

#include <exception>
#include <fstream>
#include <utility>
#include <vector>

#include "common/file_text.h"
#include "common/log.h"
#include "common/os.h"
#include "file/native/header_record.h"
#include "file/native/link_lists.h"
#include "file/native/native_error.h"
#include "file/native/native_stream.h"
#include "file/native/object_record.h"
#include "file/native/song_records.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notes/pitch_limits.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/objectlistutils.h"
#include "qvcleancore/objects/tempo.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/song.h"
#include "qvcleancore/song/stave.h"
#include "qvcleancore/song/stavelist.h"
#include "qvcleancore/symbols/ascii_case.h"
#include "qvcleancore/symbols/filter.h"
#include "qvcleancore/song/track.h"
#include "qvcleancore/undo/undo_suspension.h"

namespace qv {

namespace {

constexpr int kLoadFileText = 454;
constexpr int kAllocatingClefsText = 217;

// Finds or makes one of the two staves that revision 24 files imply.
std::shared_ptr<Stave> DefaultStave(native::NativeReadContext& context, const std::string& name, ClefType clef) {
  if (auto existing = StaveList::FindByName(context.song->GetStaves(), name); existing != nullptr) {
    return existing;
  }
  const auto& defaults = context.context->GetAddStaveArgs();
  const ObjectCreator creator{context.context, context.song, context.notifier, context.undoManager};
  NewStaveObjects made;
  try {
    made = creator.CreateStave(clef, defaults.spaceAbove, defaults.spaceBelow, name, true, true, 0, 0, true, true,
                               false, false);
  } catch (const std::exception& error) {
    QV_LOG_ERROR("stave {} could not be made: {}", name, error.what());
    return {};
  }
  if (made.stave == nullptr) {
    return {};
  }
  StaveList::Add(context.song->GetStaves(), *context.notifier, made.stave);
  if (made.clef != nullptr) {
    bl::ListUtils::Add(context.song->GetKeySigList(), *context.notifier, *context.undoManager, made.clef,
                       bl::ListUtils::kMergeMode);
  }
  if (!name.empty()) {
    context.staveNames.insert(AsciiLowerCase(made.stave->GetStaveName()));
  }
  return made.stave;
}

// Reads the stave section. False when it holds a code that is neither a key
// signature, a clef nor an end mark (the file is then damaged).
bool ReadStaveSection(native::NativeInput& in, native::NativeReadContext& context) {
  std::uint16_t word = native::kEndMark;
  in.ReadU16(word);
  while (in.Good() && word != native::kEndMark) {
    std::uint16_t lookAhead = native::kEndMark;
    const auto stave = native::ReadStave(in, context, lookAhead);
    while (in.Good() && lookAhead != native::kEndMark) {
      if (lookAhead == native::kKeySigCode) {
        native::ReadKeySig(in, context, stave, lookAhead);
      } else if (lookAhead == native::kClefCode) {
        native::ReadClef(in, context, stave, lookAhead);
      } else {
        QV_LOG_ERROR("unknown code {} in the stave section", lookAhead);
        return false;
      }
    }
    in.ReadU16(word);
  }
  return true;
}

void ReadGlobalsSection(native::NativeInput& in, native::NativeReadContext& context) {
  std::uint16_t word = native::kEndMark;
  in.ReadU16(word);
  while (in.Good() && word != native::kEndMark) {
    word = native::GetWindowsTempoAndTimeSig(in, context, word);
  }
}

// Reads object records up to the end mark; false when the input failed first.
bool ReadObjectList(native::NativeInput& in, native::NativeReadContext& context, const std::shared_ptr<Track>& track,
                    const std::shared_ptr<IStave>& currentStave) {
  std::uint16_t word = native::kEndMark;
  in.ReadU16(word);
  while (in.Good() && word != native::kEndMark) {
    native::ProcessMusicObject(in, context, track, currentStave, word);
    in.ReadU16(word);
  }
  return in.Good();
}

}  // namespace

QV2FileReader::QV2FileReader(IQVContext* context, std::string title)
    : m_context(context), m_title(std::move(title)), m_signature(native::kSignature) {}

int QV2FileReader::Error(int kind, const std::string& first, const std::string& second) {
  return native::ReportFileError(m_context, kind == 0 ? native::ErrorKind::Loading : native::ErrorKind::Saving,
                                 first, second);
}

LoadResult QV2FileReader::LoadFile(const std::filesystem::path& path, Bar bar, Tick tickOffset, bool atBar,
                                   const Filter* filter) {
  m_notices.clear();
  {
    std::ifstream probe(path, std::ios::binary);
    if (!probe.is_open()) {
      return {nullptr, LoadCounts{}, false};
    }
  }
  // A file that opens can still fail to read (a network drop, a cloud file
  // whose contents cannot be fetched): that is a refused load, never an
  // exception out of the reader nor a shorter document.
  std::string bytes;
  try {
    bytes = ReadFileToString(path);
  } catch (const std::exception& error) {
    QV_LOG_ERROR("file is truncated or damaged: {} could not be read: {}", os::PathToNarrow(path), error.what());
    return {nullptr, LoadCounts{}, false};
  }
  return LoadBytes(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   path, bar, tickOffset, atBar, filter);
}

LoadResult QV2FileReader::LoadBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& path, Bar bar,
                                    Tick tickOffset, bool atBar, const Filter* filter) {
  LoadCounts counts;
  m_notices.clear();
  const std::string name = os::PathToNarrow(path);
  // The song being read is nobody's yet: its objects are announced by one
  // publication of the list signals when the load gives a song, never one
  // per object; and a load is no step of anyone's undo history.
  PublicationHold hold(m_context->GetNotifier());
  UndoSuspension noUndo(m_context->GetUndoManager());
  try {
    LoadResult result = LoadDocument(bytes, name, bar, tickOffset, atBar, filter, counts);
    hold.End(std::get<0>(result) != nullptr);
    return result;
  } catch (const std::exception& error) {
    // Bad input never throws out of the reader: the load is refused.
    QV_LOG_ERROR("file is truncated or damaged: {} could not be read: {}", name, error.what());
    return {nullptr, counts, false};
  }
}

LoadResult QV2FileReader::LoadDocument(std::span<const std::uint8_t> bytes, const std::string& name, Bar bar,
                                       Tick tickOffset, bool atBar, const Filter* filter, LoadCounts& counts) {
  std::shared_ptr<IConfig> config;
  try {
    config = m_context->GetConfig();
  } catch (const std::exception& error) {
    QV_LOG_ERROR("cannot read {}: {}", name, error.what());
    return {nullptr, counts, false};
  }

  LowestPitchLimit = config->GetInt("Limits.LowestPitch", 10);
  HighestPitchLimit = config->GetInt("Limits.HighestPitch", 75);
  m_tickOffset = tickOffset;

  native::NativeInput in(bytes);
  native::RecordBody signature;
  m_revision = 0;
  std::uint8_t revisionByte = 0;
  if (in.ReadBody(native::kSignatureFieldSize, signature) && native::SignatureMatches(signature) &&
      in.ReadU8(revisionByte)) {
    m_revision = revisionByte;
  } else {
    in.Rewind();
  }
  in.SetRevision(m_revision);
  QV_LOG_INFO("loading file with revision {}", m_revision);
  m_preferDrumHead = config->GetBool("BugFix.PreferDrumHead", true);
  QV_LOG_INFO("PreferDrumHead {}", m_preferDrumHead);
  if (m_revision < native::kOldestRevision) {
    QV_LOG_ERROR("attempting to load file with invalid revision {}", m_revision);
    return {nullptr, counts, false};
  }

  const Tick crotchet = m_context->GetCrotchetDuration();
  native::NativeReadContext context;
  context.context = m_context;
  context.notifier = m_context->GetNotifier();
  context.undoManager = m_context->GetUndoManager();
  context.filter = filter;
  context.division = 48;
  context.crotchet = crotchet;
  context.tickOffset = tickOffset;
  context.bar = bar;
  context.atBar = atBar;
  context.counts = &counts;
  context.fileNotesLater = true;
  context.reportError = [this](const std::string& first, const std::string& second) {
    return Error(0, first, second);
  };
  try {
    context.song = Song::Create(m_context, context.notifier, context.undoManager, *config, crotchet);
  } catch (const std::exception& error) {
    QV_LOG_ERROR("cannot read {}: {}", name, error.what());
    return {nullptr, counts, false};
  }

  std::shared_ptr<Stave> treble;
  std::shared_ptr<Stave> bass;
  if (m_revision == native::kOldestRevision) {
    treble = DefaultStave(context, config->GetString("String.TrebleClefTitle", "Treble Clef"), ClefType::Treble);
    bass = DefaultStave(context, config->GetString("String.BassClefTitle", "Bass Clef"), ClefType::Bass);
    if (treble == nullptr || bass == nullptr) {
      Error(0, native::ResourceText(m_context, kLoadFileText), native::ResourceText(m_context, kAllocatingClefsText));
      return {context.song, counts, false};
    }
    context.Count("Stave", 2);
  }

  const auto headerIncomplete = [&]() -> LoadResult {
    QV_LOG_ERROR("file is truncated or damaged: {} ends before its header is complete", name);
    return {nullptr, counts, false};
  };

  native::DocumentSettings settings;
  if (!native::ReadSongTexts(in, settings) ||
      !native::ReadHeaderRecord(in, *config, crotchet, settings, *context.song->GetSongProperties())) {
    return headerIncomplete();
  }
  if (m_revision > native::kOldestRevision) {
    std::uint16_t division = 0;
    if (!in.ReadU16(division)) {
      return headerIncomplete();
    }
    if (division == 0) {
      QV_LOG_ERROR("file is damaged: {} counts its ticks in a division of 0", name);
      return {nullptr, counts, false};
    }
    // Ticks are scaled by the exact ratio crotchet / division: an integer
    // quotient puts every tick of a finer document at 0, and of a coarser one
    // at the wrong place.
    context.division = division;
  }
  if (m_revision <= 25) {
    std::uint16_t tempo = 0;
    if (!in.ReadU16(tempo)) {
      return headerIncomplete();
    }
    bl::ListUtils::Add(context.song->GetGlobalsList(), *context.notifier, *context.undoManager,
                       std::make_shared<Tempo>(m_context, context.song, context.notifier, context.undoManager, 0,
                                               static_cast<int>(tempo)),
                       0);
  }

  if (m_revision == native::kOldestRevision) {
    std::uint16_t word = native::kEndMark;
    in.ReadU16(word);
    while (in.Good() && word != native::kEndMark) {
      word = native::ReadOldSongRecord(in, context, treble, bass, word);
    }
  } else {
    if (!native::ReadFontRecords(in, settings)) {
      return headerIncomplete();
    }
    if (!ReadStaveSection(in, context)) {
      QV_LOG_ERROR("file is truncated or damaged: {} ends before its header is complete", name);
      return {nullptr, counts, false};
    }
    ReadGlobalsSection(in, context);
  }
  if (!in.Good()) {
    return headerIncomplete();
  }

  // A file whose connector section breaks off is damaged: reading on would
  // give a song without its tracks that a later save writes over the file.
  if (m_revision > 67 && !ReadObjectList(in, context, nullptr, nullptr)) {
    QV_LOG_ERROR("file is truncated or damaged: {} ends in its connector section", name);
    return {nullptr, counts, false};
  }

  // Each note takes at least a fixed record: room for as many as the rest of
  // the file could hold, so the notes waiting to be filed are never moved
  // to a larger block (room left unused is never touched).
  context.notesToFile.reserve(in.Remaining() / native::FixedBodySize(m_revision));
  // Notes of revision 24 files carry no stave: they go on its first stave.
  const std::shared_ptr<IStave> currentStave = treble;
  const std::size_t headerSize = native::TrackHeaderSize(m_revision);
  while (in.Remaining() > 0) {
    native::RecordBody header;
    if (!in.ReadBody(headerSize, header)) {
      QV_LOG_ERROR("file is truncated or damaged: {} ends in the middle of a track", name);
      return {nullptr, counts, false};
    }
    const auto track = native::ReadTrack(context, m_revision, header);
    if (!ReadObjectList(in, context, track, currentStave)) {
      QV_LOG_ERROR("file is truncated or damaged: {} ends in the middle of a track", name);
      return {nullptr, counts, false};
    }
  }

  context.FileNotes();
  native::RepairConnectorsAfterLoad(context);
  native::AddNewDefinitions(context);

  const bool placed = tickOffset != 0 || atBar;
  native::ApplyDocumentSettings(*m_context, settings, context.FilterAllows(kFilterSongTexts),
                                m_applyDocumentSettings && !placed);
  m_notices = std::move(context.notices);
  return {context.song, counts, true};
}

}  // namespace qv
