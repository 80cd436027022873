#pragma once

// The editors of MIDI events in the score: channel pressure, control change
// and pitch wheel. Each moves the event to the typed position and track and
// stores its data bytes; bytes the dialog does not show are kept, and a
// control change without a track is offered the song's current track, which
// it takes only when the dialog is confirmed.

#include <string>

#include "qvcleancore/objects/midievents.h"
#include "qvcore/dlg/midieventdlgs.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

// The steps every event editor shares.
bool UseHexForMidiEvents(const IQVCoreContext* context);
// A position that cannot be read, or a locked track chosen, refuses.
std::string EventPlacementRefusal(const IQVCoreContext* context, const std::string& beat, const ComboItems& tracks,
                                  const EventImpl& event);
// Moves the event to the position and to the chosen track (nothing chosen,
// or its own track, keeps it).
void ApplyEventPlacement(const IQVCoreContext* context, const std::string& beat, const ComboItems& tracks,
                         EventImpl& event);

class ChannelPressureEditor final : public EditorBase<ChannelPressure, ChannelPressureArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  ChannelPressureArgs GetArgs(ChannelPressure& event) const override;
  bool ShowDialog(ChannelPressureArgs& args, ChannelPressure& event) const override;
  std::string GetActionName(ChannelPressure& /*event*/) const override { return "Edit Channel Pressure"; }
  std::string CheckArgs(const ChannelPressureArgs& args, ChannelPressure& event) const override;
  void Apply(const ChannelPressureArgs& args, ChannelPressure& event) const override;
};

class EventEditor final : public EditorBase<Event, MidiEventArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  MidiEventArgs GetArgs(Event& event) const override;
  bool ShowDialog(MidiEventArgs& args, Event& event) const override;
  std::string GetActionName(Event& event) const override;
  std::string CheckArgs(const MidiEventArgs& args, Event& event) const override;
  void Apply(const MidiEventArgs& args, Event& event) const override;
  // A control change without a track is offered the current one, which OK
  // gives it: that is a change even with nothing else altered.
  bool IsUnchanged(const MidiEventArgs& loaded, const MidiEventArgs& confirmed, const Event& event) const override;
};

class PitchWheelEditor final : public EditorBase<PitchWheel, PitchWheelArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  PitchWheelArgs GetArgs(PitchWheel& event) const override;
  bool ShowDialog(PitchWheelArgs& args, PitchWheel& event) const override;
  std::string GetActionName(PitchWheel& /*event*/) const override { return "Edit Pitch Wheel"; }
  std::string CheckArgs(const PitchWheelArgs& args, PitchWheel& event) const override;
  void Apply(const PitchWheelArgs& args, PitchWheel& event) const override;
};

}  // namespace qv::dlg
