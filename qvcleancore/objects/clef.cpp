/*
 * Implements a score object with two values of its own, a clef type and a scale percentage, on top
 * of the shared frame that takes the song, stave, tick and undo manager. Names and middle-C
 * offsets come from two tables indexed by the type. Setters, undo and restore go through the
 * frame's helpers, while CopyFrom assigns the fields directly and publishes once at the end.
 */
#include "qvcleancore/objects/clef.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "common/log.h"

namespace qv {
namespace {

// Both tables follow the numeric order of ClefType. A new clef needs an entry in each, because
// IsKnownClef takes its limit from the names alone and also guards the offsets.
constexpr std::array<std::string_view, 7> kClefNames = {"Treble", "Bass",      "Alto",   "Tenor",
                                                        "Drum",   "Treble8vb", "Bass8va"};
constexpr std::array<int, 7> kMidCOffsets = {6, -6, 0, -2, 0, -1, 1};

// ClefType can hold any 32-bit value, so both ends are checked before a cast to an index: -1 and 7
// are rejected.
bool IsKnownClef(ClefType clef) {
  const auto value = static_cast<std::int32_t>(clef);
  return value >= 0 && value < static_cast<std::int32_t>(kClefNames.size());
}

}  // namespace

std::string ClefTypeName(ClefType clef) {
  return IsKnownClef(clef) ? std::string(kClefNames[static_cast<std::size_t>(clef)]) : std::string();
}

int ClefMidCOffset(ClefType clef) { return IsKnownClef(clef) ? kMidCOffsets[static_cast<std::size_t>(clef)] : 0; }

Clef::Clef(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
           const std::shared_ptr<IStave>& stave, Tick tick, ClefType clef, int scalePercent)
    : ScoreObjectFrame<Clef>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(), stave, tick, -1,
                             ObjectType::Clef, ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_clef(clef),
      m_scalePercent(scalePercent) {}

void Clef::SetClef(ClefType clef) { AssignField(m_clef, clef); }

void Clef::SetScalePercent(int percent) { SetField(m_scalePercent, percent); }

// A line gap of 8 gives (0, -32, 32, 32).
geom::Rect<int> Clef::ExtentsForLineGap(int lineGap) { return {0, -4 * lineGap, 4 * lineGap, 4 * lineGap}; }

geom::Rect<int> Clef::GetExtents() const { return ExtentsForLineGap(FrameLineGap(GetContext())); }

PropertyMap Clef::GetProperties() const {
  PropertyMap own;
  own["clef"] = ClefTypeName(m_clef);
  own["scalePercent"] = std::to_string(m_scalePercent);
  return MergeClassProperties(GetBaseProperties(), own);
}

void Clef::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> Clef::Clone() const { return std::make_shared<Clef>(*this); }

IPersistable& Clef::CopyFrom(const IPersistable& other) {
  // The reference cast throws before any field is touched, so a failed copy leaves this clef as it
  // was.
  const auto& source = dynamic_cast<const Clef&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  m_clef = source.m_clef;
  m_scalePercent = source.m_scalePercent;
  // Comes last, so that handlers see the new type and scale together.
  NotifyChanged();
  return *this;
}

void Clef::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
