/*
 * Implements a spacing object that holds a factor, a relative flag and a reach, on top of the
 * shared score-object frame. The setters pass through SetField, which handles the unchanged check,
 * the undo copy and the notice; CopyFrom bypasses it and sends one notice for the whole copy. The
 * reach is kept as a plain integer and turned into a name only for the property map.
 */
#include "qvcleancore/objects/customspace.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/log.h"

namespace qv {
namespace {

// Indexed by the values of AppliesTo, so the order must match that enum.
constexpr std::array<std::string_view, 3> kAppliesToNames = {"EndOfBar", "EndOfLine", "EndOfSong"};

}  // namespace

CustomSpace::CustomSpace(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                         IUndoManager* undoManager, const std::shared_ptr<IStave>& stave, Tick tick, int factor,
                         bool isRelative, int appliesTo, ObjectType objectType)
    : ScoreObjectFrame<CustomSpace>(context, song, notifier, undoManager, std::weak_ptr<ITrack>(), stave, tick, -1,
                                    objectType, ObjectAttributes{}, 0, 0, 0, 0, 0, false),
      m_factor(factor),
      m_isRelative(isRelative),
      m_appliesTo(appliesTo) {}

std::string CustomSpace::AppliesToName(int appliesTo) {
  // Any integer can be stored as the reach, so both ends are checked: -1 and 3 give an empty name.
  if (appliesTo < 0 || appliesTo >= static_cast<int>(kAppliesToNames.size())) {
    return {};
  }
  return std::string(kAppliesToNames[static_cast<std::size_t>(appliesTo)]);
}

geom::Rect<int> CustomSpace::ExtentsForLineGap(int lineGap) {
  // With a line gap of 7, the half is 3 and left is -3, which gives (-3, -7, 25, 7). The right
  // edge is taken from the rounded left, so the width stays exactly 4 gaps.
  const int left = -(lineGap / 2);
  return {left, -lineGap, left + 4 * lineGap, lineGap};
}

// A request of -5 on a factor of 20 stores 0; on a factor of 0 it equals the stored value and is
// ignored.
void CustomSpace::SetFactor(int value) {
  // Held first, so that a negative request on a factor of 0 changes nothing.
  SetField(m_factor, std::max(value, 0));
}

void CustomSpace::SetIsRelative(bool isRelative) { SetField(m_isRelative, isRelative); }

void CustomSpace::SetAppliesTo(int appliesTo) { SetField(m_appliesTo, appliesTo); }

void CustomSpace::SetTrack(const std::shared_ptr<ITrack>& /*track*/) {}

void CustomSpace::SetPitchAndAccidental(NotePitch /*pitch*/, Accidental /*accidental*/) {}

geom::Rect<int> CustomSpace::GetExtents() const { return ExtentsForLineGap(FrameLineGap(GetContext())); }

PropertyMap CustomSpace::GetProperties() const {
  PropertyMap own;
  own["factor"] = std::to_string(m_factor);
  own["isRelative"] = FlagText(m_isRelative);
  // A reach without a name appears as empty text here, although the object still keeps its number.
  own["appliesTo"] = AppliesToName(m_appliesTo);
  return MergeClassProperties(GetBaseProperties(), own);
}

void CustomSpace::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> CustomSpace::Clone() const { return std::make_shared<CustomSpace>(*this); }

IPersistable& CustomSpace::CopyFrom(const IPersistable& other) {
  const auto& source = dynamic_cast<const CustomSpace&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  // Assigned directly, without SetFactor's lower limit, so a negative factor given to the source's
  // constructor is carried over.
  m_factor = source.m_factor;
  m_isRelative = source.m_isRelative;
  m_appliesTo = source.m_appliesTo;
  NotifyChanged();
  return *this;
}

void CustomSpace::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
