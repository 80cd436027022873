/*
 * Holds a staff's settings and carries each change through undo and notification. The setters
 * built on Change, and SetStaveNumber, compare first, then call BuildUndoObject, then store and
 * notify, so the undo copy holds the values from before the change. An undo hands that copy to
 * RestoreUndoData, which writes it back through CopyFrom and re-files the stave in the song if its
 * number differs. The last operation count links the two paths: it limits a stave to one copy per
 * operation and is wound back after a restore. The score-object queries give fixed, neutral
 * answers.
 */
#include "qvcleancore/song/stave.h"

#include <typeinfo>
#include <utility>

#include "common/debug.h"
#include "common/log.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundomanager.h"

namespace qv {

// A new stave has id 0 until SetId gives it one, and BuildUndoObject registers nothing for id 0,
// so changes made before then leave no undo copy.
Stave::Stave(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
             int /*initialClefKind*/, int spaceAbove, int spaceBelow, const std::string& name, bool joinToLast,
             bool braceToLast, int braceType, int staveNumber, bool isVisible, bool isPrintable, bool clefHidden,
             bool linesHidden)
    : m_context(context),
      m_song(std::move(song)),
      m_notifier(notifier),
      m_undoManager(undoManager),
      m_isVisible(isVisible),
      m_isPrintable(isPrintable),
      m_staveNumber(staveNumber),
      m_spaceAbove(spaceAbove),
      m_spaceBelow(spaceBelow),
      m_joinToLast(joinToLast),
      m_braceToLast(braceToLast),
      m_braceType(braceType),
      m_clefHidden(clefHidden),
      m_linesHidden(linesHidden),
      m_name(name) {
  if (debug::IsFlagSet("stave")) {
    QV_LOG_TRACE("adding stave {} number {} to song", m_name, m_staveNumber);
  }
}

// The sharing base is default-constructed, so the copy belongs to its own shared pointer and not
// to the original's. The id is copied too, which is why IsSameObject matches an undo copy with its
// live stave.
Stave::Stave(const Stave& other)
    : std::enable_shared_from_this<Stave>(),
      IMusicObjectBase(other),
      IPersistable(other),
      IStave(other),
      m_context(other.m_context),
      m_song(other.m_song),
      m_notifier(other.m_notifier),
      m_undoManager(other.m_undoManager),
      m_id(other.m_id),
      m_lastOpCount(other.m_lastOpCount),
      m_isVisible(other.m_isVisible),
      m_isPrintable(other.m_isPrintable),
      m_saveFlag(false),
      m_staveNumber(other.m_staveNumber),
      m_spaceAbove(other.m_spaceAbove),
      m_spaceBelow(other.m_spaceBelow),
      m_joinToLast(other.m_joinToLast),
      m_braceToLast(other.m_braceToLast),
      m_braceType(other.m_braceType),
      m_visible(other.m_visible),
      m_clefHidden(other.m_clefHidden),
      m_linesHidden(other.m_linesHidden),
      m_screenOffset(other.m_screenOffset),
      m_name(other.m_name) {
  QV_LOG_TRACE("adding stave {} number {} to song", m_name, m_staveNumber);
}

Stave::~Stave() = default;

std::uint64_t Stave::GetId() const { return m_id; }
ObjectType Stave::GetObjectType() const { return ObjectType::Stave; }
int Stave::GetClassId() const { return kClassId; }
void Stave::GatherEditValues(EditSelectedValues& /*values*/) const {}
bool Stave::IsGroupSelection() const { return false; }
// A negative tick keeps a stave out of the song's time shifts, which move only objects at tick 0
// or later.
Tick Stave::GetTick() const { return -1; }
Tick Stave::GetPlayTick() const { return -1; }
// With no stave to report, a selected stave is passed over by Song::Transpose before its pitch is
// asked for.
std::shared_ptr<IStave> Stave::GetStave() const { return nullptr; }
std::shared_ptr<ITrack> Stave::GetTrack() const { return nullptr; }
NotePitch Stave::GetPitch() const { return -1; }
int Stave::GetCategory() const { return 0; }
// Goes by m_isVisible, the field SetHidden writes; m_visible is a separate field that plays no
// part here.
bool Stave::IsHidden() const { return !m_isVisible; }
bool Stave::IsMidiObject() const { return false; }
bool Stave::IsNote() const { return false; }
bool Stave::IsTieable() const { return false; }
std::vector<int> Stave::GetEditFields() const { return MusicObjectBase::SharedEditFields(); }
IQVContext* Stave::GetContext() const { return m_context; }
std::weak_ptr<ISong> Stave::GetSong() const { return m_song; }
geom::Rect<int> Stave::GetExtents() const { return {}; }
DisplayObjectType Stave::GetDisplayObjectType() const { return DisplayObjectType::Stave; }
bool Stave::OccupiesSpace() const { return true; }
bool Stave::CanTie() const { return false; }
bool Stave::CanBeam() const { return false; }
bool Stave::IsText() const { return false; }
Stave::Link Stave::GetTieLeft() const { return nullptr; }
Stave::Link Stave::GetTieRight() const { return nullptr; }
Stave::Link Stave::GetSlurLeft() const { return nullptr; }
Stave::Link Stave::GetSlurRight() const { return nullptr; }
Stave::Link Stave::GetTripletLeft() const { return nullptr; }
Stave::Link Stave::GetTripletRight() const { return nullptr; }
Stave::Link Stave::GetBeam() const { return nullptr; }
void Stave::SetTieLeft(const Link& /*link*/) {}
void Stave::SetTieRight(const Link& /*link*/) {}
void Stave::SetSlurLeft(const Link& /*link*/) {}
void Stave::SetSlurRight(const Link& /*link*/) {}
void Stave::SetTripletLeft(const Link& /*link*/) {}
void Stave::SetTripletRight(const Link& /*link*/) {}
void Stave::SetBeam(const Link& /*link*/) {}

std::shared_ptr<IUndoable> Stave::Clone() const { return std::make_shared<Stave>(*this); }

// The cast to 32 bits stops a negative number from being sign-extended: -1 gives 4294967295. The
// hash follows the stave number, so it changes when the stave is renumbered, while the id does
// not.
std::uint64_t Stave::hashValue() const { return static_cast<std::uint32_t>(m_staveNumber); }

bool Stave::IsSameObject(const IPersistable& other) const { return other.GetId() == m_id; }

void Stave::SetId(std::uint64_t id) { m_id = id; }

std::int64_t Stave::GetLastOpCount() const { return m_lastOpCount; }

void Stave::NotifyRemoved() const {
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Remove, static_cast<const IPersistable*>(this));
  }
}

void Stave::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  // A null copy also ends here, since the cast of a null pointer gives null.
  const auto* saved = dynamic_cast<const Stave*>(copy.get());
  if (saved == nullptr) {
    return;
  }
  // The stave leaves the list under its old number and returns under the saved one. With 3 live
  // and 1 saved, it is detached as 3, overwritten, then added as 1. The local shared pointer keeps
  // it alive in between.
  if (saved->m_staveNumber != m_staveNumber) {
    const std::shared_ptr<Stave> self = shared_from_this();
    song->DetachFromList(self, ShouldDelete::Keep);
    CopyFrom(static_cast<const IPersistable&>(*saved));
    song->AddToList(self);
  } else {
    CopyFrom(static_cast<const IPersistable&>(*saved));
  }
  // Must follow CopyFrom, which overwrites the count with the saved one. In operation 8 this
  // stores 7, so IsLastOpCount(8) is false and the next change in that operation takes a fresh
  // copy.
  if (m_undoManager != nullptr) {
    m_lastOpCount = static_cast<std::int64_t>(m_undoManager->GetOperationNumber()) - 1;
  }
  if (m_notifier != nullptr) {
    m_notifier->Notify(SignalType::StavesChanged);
  }
}

bool Stave::IsLastOpCount(int operationNumber) const {
  return m_lastOpCount == static_cast<std::int64_t>(operationNumber);
}

// The reference cast throws before the first store, so a failed copy leaves the stave whole.
// Visibility, printability and screen offset are copied as well, so an undo also returns these to
// their state when the copy was taken, although their setters take none.
IPersistable& Stave::CopyFrom(const IPersistable& other) {
  const auto& stave = dynamic_cast<const Stave&>(other);
  m_id = other.GetId();
  m_lastOpCount = other.GetLastOpCount();
  m_isVisible = stave.m_isVisible;
  m_isPrintable = stave.m_isPrintable;
  m_context = stave.m_context;
  m_song = stave.m_song;
  m_notifier = stave.m_notifier;
  m_undoManager = stave.m_undoManager;
  m_staveNumber = stave.m_staveNumber;
  m_spaceAbove = stave.m_spaceAbove;
  m_spaceBelow = stave.m_spaceBelow;
  m_joinToLast = stave.m_joinToLast;
  m_braceToLast = stave.m_braceToLast;
  m_braceType = stave.m_braceType;
  m_clefHidden = stave.m_clefHidden;
  m_linesHidden = stave.m_linesHidden;
  m_screenOffset = stave.m_screenOffset;
  if (&stave != this) {
    m_name = stave.m_name;
  }
  return *this;
}

ListType Stave::GetListType() const { return ListType::Stave; }

std::string Stave::GetTypeName() const { return "Stave"; }

std::string Stave::GetDisplayName() const { return "Stave"; }

PropertyMap Stave::GetProperties() const {
  const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
  PropertyMap properties;
  properties["id"] = std::to_string(m_id);
  properties["lastOpCount"] = std::to_string(m_lastOpCount);
  properties["saveFlag"] = flag(m_saveFlag);
  properties["staveNumber"] = std::to_string(m_staveNumber);
  properties["spaceAbove"] = std::to_string(m_spaceAbove);
  properties["spaceBelow"] = std::to_string(m_spaceBelow);
  properties["joinToLast"] = flag(m_joinToLast);
  properties["braceToLast"] = flag(m_braceToLast);
  properties["braceType"] = m_braceType == 0 ? "Curly" : (m_braceType == 1 ? "Square" : "");
  properties["visible"] = flag(m_visible);
  properties["clefHidden"] = flag(m_clefHidden);
  properties["linesHidden"] = flag(m_linesHidden);
  properties["screenOffset"] = std::to_string(m_screenOffset);
  properties["name"] = m_name;
  return properties;
}

std::string Stave::GetStaveName() const { return m_name; }

// If space above goes from 10 to 20 and then to 30 within one operation, only the first call
// registers a copy, and undo returns to 10. When no copy can be taken, the value is still stored
// and the notice still sent.
template <typename T, typename U>
void Stave::Change(T& field, const U& value) {
  if (field == value) {
    return;
  }
  BuildUndoObject();
  field = value;
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, static_cast<const IPersistable*>(this));
  }
}

void Stave::SetSpaceAbove(int spaceAbove) { Change(m_spaceAbove, spaceAbove); }
void Stave::SetSpaceBelow(int spaceBelow) { Change(m_spaceBelow, spaceBelow); }
void Stave::SetJoinToLast(bool joinToLast) { Change(m_joinToLast, joinToLast); }
void Stave::SetBraceToLast(bool braceToLast) { Change(m_braceToLast, braceToLast); }
void Stave::SetBraceType(int braceType) { Change(m_braceType, braceType); }
void Stave::SetHideClef(bool clefHidden) { Change(m_clefHidden, clefHidden); }
void Stave::SetHideLines(bool linesHidden) { Change(m_linesHidden, linesHidden); }
void Stave::SetTitle(const std::string& name) { Change(m_name, name); }

// Follows the same order as Change, with a trace added. The method itself does not re-file the
// stave in the song's list.
void Stave::SetStaveNumber(int staveNumber) {
  if (staveNumber == m_staveNumber) {
    return;
  }
  BuildUndoObject();
  m_staveNumber = staveNumber;
  QV_LOG_TRACE("setting stave {} number {}", GetStaveName(), m_staveNumber);
  if (m_notifier != nullptr) {
    m_notifier->Notify(ActionType::Change, static_cast<const IPersistable*>(this));
  }
}

void Stave::SetHidden(bool hidden) { m_isVisible = !hidden; }

void Stave::SetScreenOffset(int screenOffset) { m_screenOffset = screenOffset; }

void Stave::SetPrintable(bool printable) { m_isPrintable = printable; }

// Screen and printer use independent flags: a stave that is hidden but printable is missing on
// screen and in a metafile, yet still prints.
bool Stave::IsShown(graphics::OutputDeviceType device) const {
  switch (device) {
    case graphics::OutputDeviceType::Screen:
    case graphics::OutputDeviceType::Metafile:
      return !IsHidden();
    case graphics::OutputDeviceType::Printer:
      return m_isPrintable;
  }
  return true;
}

void Stave::BuildUndoObject() {
  const std::shared_ptr<ISong> song = m_song.lock();
  if (!song) {
    QV_LOG_ERROR("unable to lock song.");
    return;
  }
  // These cases return without touching the count, so a later change in the same operation tries
  // again.
  if (m_undoManager == nullptr || !m_undoManager->IsUndoEnabled() || m_id == 0) {
    return;
  }
  const int operationNumber = m_undoManager->GetOperationNumber();
  IUndo* undo = m_undoManager->GetUndo();
  if (IsLastOpCount(operationNumber) || undo == nullptr) {
    return;
  }
  // The stave must already be owned by a shared pointer, or shared_from_this throws. The copy is
  // made before the count is updated, so it carries the earlier count.
  undo->Register(shared_from_this(), std::make_shared<Stave>(*this), "");
  m_lastOpCount = operationNumber;
}

}  // namespace qv
