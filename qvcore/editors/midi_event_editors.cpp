/*
 * Turns the data bytes, position and track of channel pressure, control change and pitch wheel
 * events into dialog fields and writes the confirmed fields back. The editors share one path:
 * GetArgs formats, CheckArgs returns a refusal text or an empty string, and Apply stores. Apply
 * dereferences the parsed bytes without testing them, so it must run only after CheckArgs has
 * passed the same texts under the same hex setting. Placement goes through EventPlacementRefusal
 * and ApplyEventPlacement, bytes through ByteText, ByteRefusal and SetByte.
 */
#include "qvcore/editors/midi_event_editors.h"

#include <fmt/format.h>

#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/tracklistutils.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace midi_event_editors {

constexpr int kControllers = 128;

// A byte the message lacks is shown as 0. SetByte is the counterpart: it does not add a missing
// byte for a 0, so a one-byte message shown with 0 at index 1 still has one byte after OK.
std::string ByteText(const IQVCoreContext* context, const EventImpl& event, std::size_t index) {
  const EventImpl::Data& data = event.GetData();
  return EventImpl::FormatByte(UseHexForMidiEvents(context), index < data.size() ? data[index] : 0);
}

// Stops at the first text that does not parse. The texts are read with the same hex setting that
// ByteText wrote them with; with different settings a shown "40" would be read as another number.
std::string ByteRefusal(const IQVCoreContext* context, std::initializer_list<const std::string*> texts) {
  for (const std::string* text : texts) {
    if (!ReadMidiDataByte(*text, UseHexForMidiEvents(context))) {
      return "A data byte is a number from 0 to 127.";
    }
  }
  return {};
}

// Sets one byte; a byte the message lacks is added only for a value other
// than 0, so that an unchanged dialog keeps the message's length.
void SetByte(EventImpl::Data& data, std::size_t index, int value) {
  if (index < data.size()) {
    data[index] = static_cast<std::uint8_t>(value);
  } else if (value != 0) {
    // The gap before the new byte is filled with zeros: an empty message given 5 at index 1
    // becomes 0, 5.
    data.resize(index + 1, 0);
    data[index] = static_cast<std::uint8_t>(value);
  }
}

// The event holds its song weakly, so the song may be gone; the choice is then empty and
// ApplyEventPlacement does nothing.
ComboItems EventTracks(const EventImpl& event) {
  const std::shared_ptr<ISong> song = event.GetSong().lock();
  return song != nullptr ? TrackChoice(*song, event) : ComboItems{};
}

std::string EventPosition(const IQVCoreContext* context, const EventImpl& event) {
  const std::shared_ptr<ISong> song = event.GetSong().lock();
  return song != nullptr ? PositionText(context, *song, event.GetTick()) : std::string();
}

}  // namespace midi_event_editors

// Without a context the bytes are shown and read as decimal.
bool UseHexForMidiEvents(const IQVCoreContext* context) {
  return context != nullptr && context->GetControlFlags().useHexForMidiEvents;
}

std::string EventPlacementRefusal(const IQVCoreContext* context, const std::string& beat, const ComboItems& tracks,
                                  const EventImpl& event) {
  // The position is judged first, so when both position and track are unacceptable the user sees
  // only the position's message.
  if (std::string refusal = ObjectPositionRefusal(context, event, beat); !refusal.empty()) {
    return refusal;
  }
  const std::shared_ptr<ISong> song = event.GetSong().lock();
  return song != nullptr ? LockedTrackChoiceRefusal(*song, SelectedItemText(tracks), event) : std::string();
}

void ApplyEventPlacement(const IQVCoreContext* context, const std::string& beat, const ComboItems& tracks,
                         EventImpl& event) {
  const std::shared_ptr<ISong> song = event.GetSong().lock();
  if (song == nullptr) {
    return;
  }
  // The event's present tick is the starting point for a relative position text. SetTick is called
  // only when the result differs, so an unchanged position does not touch the event.
  const Tick tick = TickOfPositionText(context, *song, beat, event.GetTick());
  if (tick != event.GetTick()) {
    event.SetTick(tick);
  }
  const std::string name = SelectedItemText(tracks);
  const std::shared_ptr<ITrack> own = event.GetTrack();
  // Tracks are compared by name. An event already on a track of the chosen name stays on it, even
  // if another track has that name too; an event without a track takes whichever name is chosen.
  if (!name.empty() && (own == nullptr || own->GetTrackName() != name)) {
    event.SetTrack(bl::TrackListUtils::GetTrack(song->GetTracks(), name));
  }
}

ChannelPressureArgs ChannelPressureEditor::GetArgs(ChannelPressure& event) const {
  using namespace midi_event_editors;
  return ChannelPressureArgs{EventPosition(m_context, event), ByteText(m_context, event, 0), EventTracks(event)};
}

bool ChannelPressureEditor::ShowDialog(ChannelPressureArgs& args, ChannelPressure& /*event*/) const {
  ChannelPressureDlg dialog(&args, UseHexForMidiEvents(m_context));
  return RunEditorDialog(m_context, m_windowFactory, dialog, ChannelPressureDlg::kTemplateId);
}

std::string ChannelPressureEditor::CheckArgs(const ChannelPressureArgs& args, ChannelPressure& event) const {
  const std::string refusal = midi_event_editors::ByteRefusal(m_context, {&args.pressure});
  return refusal.empty() ? EventPlacementRefusal(m_context, args.beat, args.tracks, event) : refusal;
}

void ChannelPressureEditor::Apply(const ChannelPressureArgs& args, ChannelPressure& event) const {
  ApplyEventPlacement(m_context, args.beat, args.tracks, event);
  // Works on a copy of the whole message and replaces byte 0 only, so further bytes go back
  // unchanged with SetData.
  EventImpl::Data data = event.GetData();
  midi_event_editors::SetByte(data, 0, *ReadMidiDataByte(args.pressure, UseHexForMidiEvents(m_context)));
  event.SetData(data);
}

// Comparing the args alone would miss the offered track: GetArgs has already selected it in the
// loaded args, so loaded and confirmed are equal when the user just presses OK.
bool EventEditor::IsUnchanged(const MidiEventArgs& loaded, const MidiEventArgs& confirmed, const Event& event) const {
  const bool offeredATrack = event.GetTrack() == nullptr && !SelectedItemText(loaded.tracks).empty();
  return !offeredATrack && loaded == confirmed;
}

MidiEventArgs EventEditor::GetArgs(Event& event) const {
  using namespace midi_event_editors;
  MidiEventArgs args;
  args.beat = EventPosition(m_context, event);
  args.tracks = EventTracks(event);
  // A control change that belongs to no track is offered the current one.
  if (const std::shared_ptr<ISong> song = event.GetSong().lock(); song != nullptr && event.GetTrack() == nullptr) {
    if (const std::shared_ptr<Track> current = bl::TrackListUtils::GetCurrentTrack(*song)) {
      // Replaces the list from EventTracks, which has nothing selected for an event without a
      // track. If the song has no current track either, that unselected list stays and Apply
      // leaves the event without one.
      args.tracks = NamesChoice(TrackNames(*song), current->GetTrackName());
    }
  }
  std::vector<std::string> names = m_context != nullptr ? m_context->GetControlList() : std::vector<std::string>{};
  // Pads or cuts the names to exactly 128 entries so that the list index can serve as the
  // controller number. A context with 120 names gives 8 blank entries at the end, numbers 120 to
  // 127, which can still be selected.
  names.resize(kControllers);
  args.events.items = std::move(names);
  const EventImpl::Data& data = event.GetData();
  // A missing first byte, or one of 128 and more, selects nothing, and Apply then leaves byte 0 as
  // it is.
  args.events.selected = !data.empty() && data[0] < kControllers ? data[0] : -1;
  args.value = ByteText(m_context, event, 1);
  return args;
}

bool EventEditor::ShowDialog(MidiEventArgs& args, Event& /*event*/) const {
  MidiEventDlg dialog(&args, UseHexForMidiEvents(m_context));
  return RunEditorDialog(m_context, m_windowFactory, dialog, MidiEventDlg::kTemplateId);
}

std::string EventEditor::GetActionName(Event& event) const { return fmt::format("Move {}", event.GetDisplayName()); }

std::string EventEditor::CheckArgs(const MidiEventArgs& args, Event& event) const {
  const std::string refusal = midi_event_editors::ByteRefusal(m_context, {&args.value});
  return refusal.empty() ? EventPlacementRefusal(m_context, args.beat, args.tracks, event) : refusal;
}

void EventEditor::Apply(const MidiEventArgs& args, Event& event) const {
  ApplyEventPlacement(m_context, args.beat, args.tracks, event);
  EventImpl::Data data = event.GetData();
  // The list's index is the controller number; no choice keeps it.
  if (args.events.selected >= 0 && args.events.selected < midi_event_editors::kControllers) {
    midi_event_editors::SetByte(data, 0, args.events.selected);
  }
  // With no controller chosen, an empty message and a value of 64, SetByte fills byte 0 with zero
  // and the message becomes 0, 64.
  midi_event_editors::SetByte(data, 1, *ReadMidiDataByte(args.value, UseHexForMidiEvents(m_context)));
  event.SetData(data);
}

PitchWheelArgs PitchWheelEditor::GetArgs(PitchWheel& event) const {
  using namespace midi_event_editors;
  // The two data bytes are edited as separate numbers from 0 to 127; they are not joined into one
  // bend value.
  return PitchWheelArgs{EventPosition(m_context, event), ByteText(m_context, event, 0), ByteText(m_context, event, 1),
                        EventTracks(event)};
}

bool PitchWheelEditor::ShowDialog(PitchWheelArgs& args, PitchWheel& /*event*/) const {
  PitchWheelDlg dialog(&args, UseHexForMidiEvents(m_context));
  return RunEditorDialog(m_context, m_windowFactory, dialog, PitchWheelDlg::kTemplateId);
}

std::string PitchWheelEditor::CheckArgs(const PitchWheelArgs& args, PitchWheel& event) const {
  const std::string refusal = midi_event_editors::ByteRefusal(m_context, {&args.data1, &args.data2});
  return refusal.empty() ? EventPlacementRefusal(m_context, args.beat, args.tracks, event) : refusal;
}

void PitchWheelEditor::Apply(const PitchWheelArgs& args, PitchWheel& event) const {
  ApplyEventPlacement(m_context, args.beat, args.tracks, event);
  const bool hex = UseHexForMidiEvents(m_context);
  EventImpl::Data data = event.GetData();
  midi_event_editors::SetByte(data, 0, *ReadMidiDataByte(args.data1, hex));
  midi_event_editors::SetByte(data, 1, *ReadMidiDataByte(args.data2, hex));
  // Both bytes are set in the copy first, so the event receives them in one SetData call.
  event.SetData(data);
}

}  // namespace qv::dlg
