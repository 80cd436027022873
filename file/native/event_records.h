#pragma once

// The MIDI event records (control change 6, channel pressure 18, pitch wheel
// 19, system exclusive 21) and the guitar tab record (17) of the native
// document, written in revision 78 and read in every revision that has them.
//
// Event record, 60 bytes (offsets from the type word, unused bytes zero): 2
// tick (i32), 6 stave number, 8 channel, 10 first data byte (system
// exclusive: the number of data bytes), 12 second data byte (control change
// and pitch wheel). A system-exclusive record is followed directly by its
// data bytes.
//
// Guitar tab record, d bytes with d = (B + 17) rounded down to even, B the
// length of the definition's blob: 0 type word, 2 length word d - 2, 4 tick
// (i32), 8 pitch, 10 stave number, 12 showName, 14 showMatrix, 16 the blob,
// then one zero byte when B is odd. Below revision 64 the two show words are
// absent and the blob starts at 12. Below revision 30 the tick takes two
// bytes and every later field moves up by two.

#include <cstddef>
#include <memory>

#include "file/native/native_stream.h"
#include "qvcleancore/objects/guitartab.h"
#include "qvcleancore/objects/midievents.h"

namespace qv {

class Track;

namespace native {

// A system-exclusive message longer than this cannot have its length stored.
inline constexpr std::size_t kMaxSysExLength = 0xFFFF;

// The event writers. Each writes one record, or nothing when: the event has
// no data bytes (control change, pitch wheel, channel pressure); the filter
// refuses it (control change: its controller number is not in the filter's
// control-change set; channel pressure: the track and stave choices and bit
// 29; pitch wheel: the track and stave choices and bit 27; system exclusive:
// bit 13); or a selection is saved that does not hold it. A control change
// or pitch wheel with a single data byte stores 0 for the second. The stave
// number is the event's own stave's (0 for an event without a stave).
void SaveControlChange(NativeWriteContext& context, const std::shared_ptr<Event>& event);
void SaveChannelPressure(NativeWriteContext& context, const std::shared_ptr<ChannelPressure>& event);
void SavePitchWheel(NativeWriteContext& context, const std::shared_ptr<PitchWheel>& event);
// Writes the record and then the data bytes. A message without data bytes
// still writes its record (length 0) and logs "found zero length sysex while
// writing file" (error); one longer than kMaxSysExLength writes nothing and
// logs an error, since a cut message would be another message.
void SaveSysEx(NativeWriteContext& context, const std::shared_ptr<SysEx>& event);

// Writes nothing when the filter lacks bit 14, when the tab has no stave
// ("cannot save guitar tab with no stave", info) or when a selection is saved
// that does not hold it. The blob is that of the context's definition whose
// listing title is the tab's name; without one, a name-only definition
// holding only the name is stored, so the tab keeps its name in the file.
void SaveGuitarTab(NativeWriteContext& context, const std::shared_ptr<GuitarTab>& tab);

// The event readers take the record's body (after the type word); `track`
// may be empty. A record that the filter refuses is dropped silently; one
// whose stave cannot be found (a stave number the document does not have, or
// no current stave when the filter asks for it) is dropped with an error
// log. The events made are counted under "ControlChange", "ChannelPressure",
// "PitchWheel" and "SysExe".
void ProcessEvent(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                  const RecordBody& body);
void ProcessChannelPressure(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                            const RecordBody& body);
void ProcessPitchWheel(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                       const RecordBody& body);
// Reads the data bytes that follow the record from `in`; when the file ends
// before them, the input fails and nothing is made. The message carries the
// system-exclusive status 0xF0. A length of 0 logs "found zero length sysex
// while reading file" (error) and makes a message without data.
void ProcessSysEx(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                  const RecordBody& body);

// Reads a guitar tab record's body (after the length word). The embedded
// definition joins the context's guitar tabs when none has its listing title
// (and the signal GuitarTabsChanged is then published); a name-only
// definition (the name alone) never joins them. A blob that does not fit
// inside the record drops the record with an error log. Below revision 71
// the pitch is corrected by the middle-C offset of the clef at the tick
// (the treble clef's, with the lookup's error logged, when there is none).
// Tabs are not counted.
void ProcessGuitarTab(NativeInput& in, NativeReadContext& context, const std::shared_ptr<Track>& track,
                      const RecordBody& body);

}  // namespace native
}  // namespace qv
