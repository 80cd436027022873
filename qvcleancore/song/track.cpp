/*
 * Holds one track's settings and makes edits to them undoable and announced. The setters go
 * through Change, which calls BuildUndoObject to register a copy of the old state, stores the
 * value and then notifies. m_lastOpCount remembers the operation that last registered a copy, so
 * several edits in one operation share the first one. Undo hands such a copy to RestoreUndoData,
 * which writes it back through CopyFrom and rewinds that count. The notifier and undo manager are
 * plain pointers that may be null, and the song is held weakly.
 */
#include "qvcleancore/song/track.h"

#include <typeinfo>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/theme/theme.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/values/accidental_names.h"

namespace qv {

// A track that is to be edited with undo must be owned by a shared pointer, as it is here, because
// BuildUndoObject calls shared_from_this.
std::shared_ptr<Track> Track::Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                     IUndoManager* undoManager, const std::string& name, int channel, int patch,
                                     const std::string& instrumentName, Colour colour, std::uint8_t status,
                                     int velocity, TrackFlags flags, std::int16_t pitchOffset) {
  return std::make_shared<Track>(context, std::move(song), notifier, undoManager, name, channel, patch, instrumentName,
                                 colour, status, velocity, flags, pitchOffset);
}

Track::Track(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
             const std::string& name, int channel, int patch, const std::string& instrumentName, Colour colour,
             std::uint8_t status, int velocity, TrackFlags flags, std::int16_t pitchOffset)
    : m_context(context),
      m_song(std::move(song)),
      m_notifier(notifier),
      m_undoManager(undoManager),
      m_accidental(flags.accidental),
      m_isVisible(flags.isVisible),
      m_isPrintable(flags.isPrintable),
      m_isEditable(flags.isEditable),
      m_channel(channel),
      m_patch(patch),
      m_pitchOffset(pitchOffset),
      m_colour(colour),
      m_status(status),
      m_velocity(velocity),
      m_velocityToPlay(velocity),
      m_name(name),
      m_instrumentName(instrumentName) {}

// The self-reference is not copied (std::enable_shared_from_this starts
// empty in a copy): the copy gets its own when a shared pointer takes it.
Track::Track(const Track& other) = default;

Track::~Track() = default;

// The clone keeps the id, the operation count and the pointers to the context, notifier and undo
// manager, so IsSameObject holds between it and its source.
std::shared_ptr<IUndoable> Track::Clone() const { return std::make_shared<Track>(*this); }

int Track::GetClassId() const { return kClassId; }

// One constant for every track: the hash cannot go stale when SetId or CopyFrom changes the id,
// but a hashed container has to tell tracks apart by equality alone.
std::uint64_t Track::hashValue() const { return 1; }

bool Track::IsSameObject(const IPersistable& other) const { return other.GetId() == m_id; }

std::uint64_t Track::GetId() const { return m_id; }

// Stores the id without undo or notice. While it is 0, BuildUndoObject registers nothing.
void Track::SetId(std::uint64_t id) { m_id = id; }

std::int64_t Track::GetLastOpCount() const { return m_lastOpCount; }

// Only announces the removal; the track itself is left unchanged.
void Track::NotifyRemoved() const {
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Remove, static_cast<const IPersistable*>(this));
  }
}

// Listeners hear Change from CopyFrom first and TracksChanged after it. An object that is not a
// Track, or a null one, restores nothing, yet the operation count below is still rewound.
void Track::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  if (const auto* saved = dynamic_cast<const Track*>(copy.get()); saved != nullptr) {
    CopyFrom(static_cast<const IPersistable&>(*saved));
    if (m_notifier != nullptr) {
      m_notifier->Notify(SignalType::TracksChanged);
    }
  }
  if (m_undoManager != nullptr) {
    // Has to follow CopyFrom, which overwrites m_lastOpCount. One less than the current number
    // makes the next edit register a fresh copy: in operation 7 the count becomes 6, so
    // IsLastOpCount(7) is false.
    m_lastOpCount = static_cast<std::int64_t>(m_undoManager->GetOperationNumber()) - 1;
  }
}

bool Track::IsLastOpCount(int operationNumber) const {
  return m_lastOpCount == static_cast<std::int64_t>(operationNumber);
}

// Takes over the other track's state, id and pointers without registering undo or checking
// m_isEditable, so a locked track can be restored too. m_useFlag, m_isExtendedMidi and m_saveFlag
// keep their present values.
IPersistable& Track::CopyFrom(const IPersistable& other) {
  // The reference cast throws std::bad_cast for another type, before any field has changed.
  const auto& track = dynamic_cast<const Track&>(other);
  m_id = other.GetId();
  m_lastOpCount = other.GetLastOpCount();
  m_accidental = track.m_accidental;
  m_isVisible = track.m_isVisible;
  m_isPrintable = track.m_isPrintable;
  m_isEditable = track.m_isEditable;
  m_context = track.m_context;
  m_song = track.m_song;
  m_notifier = track.m_notifier;
  m_undoManager = track.m_undoManager;
  m_channel = track.m_channel;
  m_patch = track.m_patch;
  m_pitchOffset = track.m_pitchOffset;
  m_colour = track.m_colour;
  m_status = track.m_status;
  m_velocity = track.m_velocity;
  m_velocityToPlay = track.m_velocityToPlay;
  if (&track != this) {
    m_name = track.m_name;
    m_instrumentName = track.m_instrumentName;
  }
  // The notifier was replaced above, so the notice goes out through the one taken from the other
  // track.
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, static_cast<const IPersistable*>(this));
  }
  return *this;
}

ListType Track::GetListType() const { return ListType::Track; }

ObjectType Track::GetObjectType() const { return ObjectType::Track; }

std::string Track::GetTypeName() const { return "track"; }

std::string Track::GetDisplayName() const { return "Track"; }

PropertyMap Track::GetProperties() const {
  const auto flag = [](bool value) { return std::string(value ? "true" : "false"); };
  PropertyMap properties;
  properties["id"] = std::to_string(m_id);
  properties["lastOpCount"] = std::to_string(m_lastOpCount);
  properties["accidental"] = AccidentalName(m_accidental);
  properties["isVisible"] = flag(m_isVisible);
  properties["isPrintable"] = flag(m_isPrintable);
  properties["isEditable"] = flag(m_isEditable);
  properties["useFlag"] = std::to_string(m_useFlag);
  properties["channel"] = std::to_string(m_channel);
  properties["patch"] = std::to_string(m_patch);
  properties["pitchOffset"] = std::to_string(m_pitchOffset);
  // Written as a signed 32-bit number: opaque black, 0xFF000000, appears as -16777216.
  properties["colour"] = std::to_string(static_cast<std::int32_t>(m_colour.GetArgb()));
  properties["status"] = std::to_string(m_status);
  properties["velocity"] = std::to_string(m_velocity);
  properties["velocityToPlay"] = std::to_string(m_velocityToPlay);
  properties["name"] = m_name;
  properties["instrumentName"] = m_instrumentName;
  properties["isExtendedMidi"] = std::to_string(m_isExtendedMidi);
  properties["saveFlag"] = flag(m_saveFlag);
  return properties;
}

void Track::GatherEditValues(EditSelectedValues& /*values*/) const {}

bool Track::IsGroupSelection() const { return false; }

bool Track::IsEditable() const { return m_isEditable; }

std::string Track::GetTrackName() const { return m_name; }

// The undo copy must be made before the store, or it would hold the new value. Setting patch 5 to
// 5 does nothing at all; setting it to 9 registers a copy with 5, stores 9 and sends Change. The
// store and the notice also happen when BuildUndoObject registers nothing.
template <typename T, typename U>
void Track::Change(T& field, const U& value, bool needsEditable) {
  if ((needsEditable && !IsEditable()) || field == value) {
    return;
  }
  BuildUndoObject();
  field = value;
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, static_cast<const IPersistable*>(this));
  }
}

void Track::SetChannel(int channel) { Change(m_channel, channel, true); }
void Track::SetPatch(int patch) { Change(m_patch, patch, true); }
void Track::SetPitchOffset(std::int16_t pitchOffset) { Change(m_pitchOffset, pitchOffset, true); }
void Track::SetColour(Colour colour) { Change(m_colour, colour, true); }
void Track::SetVelocity(int velocity) { Change(m_velocity, velocity, true); }
void Track::SetVelocityToPlay(int velocity) { Change(m_velocityToPlay, velocity, true); }
void Track::SetTrackName(const std::string& name) { Change(m_name, name, true); }
void Track::SetInstrumentName(const std::string& name) { Change(m_instrumentName, name, true); }
// The three flag setters pass false, so they work on a locked track; otherwise SetEditable(true)
// could never unlock one.
void Track::SetEditable(bool editable) { Change(m_isEditable, editable, false); }
void Track::SetPrintable(bool printable) { Change(m_isPrintable, printable, false); }
// The field holds the opposite sense: hiding stores false in m_isVisible.
void Track::SetHidden(bool hidden) { Change(m_isVisible, !hidden, false); }

void Track::BuildUndoObject() {
  // Serves as a check that the song still exists, and keeps it alive until the copy is registered.
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("attempting to lock song");
    return;
  }
  if (m_undoManager == nullptr || !m_undoManager->IsUndoEnabled() || m_id == 0) {
    return;
  }
  const int operationNumber = m_undoManager->GetOperationNumber();
  IUndo* undo = m_undoManager->GetUndo();
  // A second edit in the same operation registers nothing, since the first copy already holds the
  // state from before the operation.
  if (IsLastOpCount(operationNumber) || undo == nullptr) {
    return;
  }
  // The copy is made before m_lastOpCount moves on, so it carries the earlier count.
  // shared_from_this throws std::bad_weak_ptr when no shared pointer owns the track.
  undo->Register(shared_from_this(), std::make_shared<Track>(*this), "");
  m_lastOpCount = operationNumber;
}

void Track::ApplyPatchMap(std::span<const std::int32_t> recordPatchList) {
  // The patch comes from a document or the user: only an index inside the
  // table is looked up.
  // It goes through the setters' protocol: a locked track keeps its patch,
  // and the change is undone with the operation that made it.
  if (m_patch >= 0 && static_cast<std::size_t>(m_patch) < recordPatchList.size()) {
    // Each call maps the present patch again: with the table {2, 0, 1}, patch 0 becomes 2 on the
    // first call and 1 on the second.
    SetPatch(recordPatchList[static_cast<std::size_t>(m_patch)]);
  }
}

// Printer and metafile both count as paper. With allColoursToBlack set, these get opaque black
// while m_colour stays as it is; without a context the setting is ignored and the stored colour is
// resolved for the device.
Colour Track::GetColour(graphics::OutputDeviceType device) const {
  const bool onPaper = device == graphics::OutputDeviceType::Printer || device == graphics::OutputDeviceType::Metafile;
  if (onPaper && m_context != nullptr && m_context->GetControlFlags().allColoursToBlack) {
    return Colour{0xFF000000u};
  }
  return ResolveDocumentColour(m_colour, device);
}

}  // namespace qv
