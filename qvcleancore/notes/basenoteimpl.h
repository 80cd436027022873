#pragma once

// The base of the note-like score objects: notes and the MIDI events. It
// adds to MusicObjectBase the MIDI status and channel, the list key of
// note-like objects (tick * 200 + pitch + 300), the play duration, the
// common half of the note edit dialog and of the edit-selected dialog,
// setting the pitch from texts, moving by bars, and the test whether
// everything joined to a note is selected. It presents the ITieable face by
// forwarding to the MusicObjectBase fields.
//
// Made only as a shared object (the self-reference gives GetSharedThis).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qvcleancore/objects/itieable.h"
#include "qvcleancore/objects/musicobjectbase.h"

namespace qv {

struct NoteEditValues;
namespace dlg {
struct EditSelectedValues;
}

class BaseNoteImpl : public std::enable_shared_from_this<BaseNoteImpl>, public MusicObjectBase, public ITieable {
 public:
  using Link = MusicObjectBase::Link;

  static constexpr std::uint8_t kNoteOnStatus = 0x90;
  // The channel of an object that plays on its track's channel.
  static constexpr std::uint8_t kTrackChannel = 255;

  // Runs the MusicObjectBase constructor, stores status and channel, gives
  // id 0 and last-copy number -1 and copies the links.
  BaseNoteImpl(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
               std::weak_ptr<ITrack> track, std::weak_ptr<IStave> stave, Tick tick, NotePitch pitch,
               std::uint8_t channel, ObjectType objectType, std::uint8_t status, ObjectAttributes attributes,
               int tripletFlag, int graceType, int playTickOffset, int playDurationTickOffset, int xAdjust,
               const Links& links, bool isTailHidden);
  // The base copy plus status and channel; the self-reference is not copied.
  BaseNoteImpl(const BaseNoteImpl& other);
  // Takes the object out of its song's selection when the song still exists
  // (logs "attempting to lock song" at debug level when it has gone).
  ~BaseNoteImpl() override;

  // ---- IPersistable
  // pitch + tick * 200 + 300 in unsigned 64-bit arithmetic (ScoreObjectKey).
  std::uint64_t hashValue() const override;
  // Publishes ActionType::Remove with the object.
  void NotifyRemoved() const override;
  // Exactly the 18 common entries.
  PropertyMap GetProperties() const override;

  // ---- IUndoable
  // Takes id and last-copy number from the other object, then the common
  // fields, status and channel, and publishes the change. std::bad_cast when
  // the other object is no BaseNoteImpl.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Only logs "warning: Undefined RestoreUndoData called for object type
  // m_objectType."; the concrete classes restore.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

  // ---- IMusicObjectBase answers of note-like objects (the concrete classes
  // override some).
  int GetCategory() const override;  // 0
  std::vector<int> GetEditFields() const override;  // {10, ..., 17}
  // -g, -g, g, g with g the context's line gap (0 without a context).
  geom::Rect<int> GetExtents() const override;
  DisplayObjectType GetDisplayObjectType() const override;  // Stave (0)

  // ---- ITieable, forwarded to the MusicObjectBase fields.
  std::uint64_t GetId() const override { return MusicObjectBase::GetId(); }
  Tick GetTick() const override { return MusicObjectBase::GetTick(); }
  NotePitch GetPitch() const override { return MusicObjectBase::GetPitch(); }
  Tick GetDuration() const override;  // 0
  int GetXAdjust() const override { return MusicObjectBase::GetXAdjust(); }
  int GetStemOrientation() const override;  // 1
  int GetGraceType() const override { return MusicObjectBase::GetGraceType(); }
  bool IsHeadFlipped() const override;  // false
  int GetTailCount() const override;    // 0
  bool IsTailHidden() const override { return MusicObjectBase::IsTailHidden(); }
  std::shared_ptr<IStave> GetStave() const override { return MusicObjectBase::GetStave(); }
  std::shared_ptr<ITrack> GetTrack() const override { return MusicObjectBase::GetTrack(); }
  IQVContext* GetContext() const override { return MusicObjectBase::GetContext(); }
  Link GetTieLeft() const override { return MusicObjectBase::GetTieLeft(); }
  Link GetTieRight() const override { return MusicObjectBase::GetTieRight(); }
  Link GetSlurLeft() const override { return MusicObjectBase::GetSlurLeft(); }
  Link GetSlurRight() const override { return MusicObjectBase::GetSlurRight(); }
  Link GetTripletLeft() const override { return MusicObjectBase::GetTripletLeft(); }
  Link GetTripletRight() const override { return MusicObjectBase::GetTripletRight(); }
  Link GetBeam() const override { return MusicObjectBase::GetBeam(); }
  bool CanTie() const override { return MusicObjectBase::CanTie(); }
  bool CanBeam() const override { return MusicObjectBase::CanBeam(); }
  bool IsText() const override { return MusicObjectBase::IsText(); }
  int GetSpace() const override { return MusicObjectBase::GetSpace(); }
  void SetStave(const std::shared_ptr<IStave>& stave) override { MusicObjectBase::SetStave(stave); }
  void SetTrack(const std::shared_ptr<ITrack>& track) override { MusicObjectBase::SetTrack(track); }
  void SetTieLeft(const Link& link) override { MusicObjectBase::SetTieLeft(link); }
  void SetTieRight(const Link& link) override { MusicObjectBase::SetTieRight(link); }
  void SetSlurLeft(const Link& link) override { MusicObjectBase::SetSlurLeft(link); }
  void SetSlurRight(const Link& link) override { MusicObjectBase::SetSlurRight(link); }
  void SetTripletLeft(const Link& link) override { MusicObjectBase::SetTripletLeft(link); }
  void SetTripletRight(const Link& link) override { MusicObjectBase::SetTripletRight(link); }
  void SetBeam(const Link& link) override { MusicObjectBase::SetBeam(link); }
  std::weak_ptr<ISong> GetSong() const override { return MusicObjectBase::GetSong(); }
  INotifier* GetNotifier() const override { return MusicObjectBase::GetNotifier(); }
  IUndoManager* GetUndoManager() const override { return MusicObjectBase::GetUndoManager(); }
  // The offset replaces the tuplet shortening: duration + offset when the
  // offset is not 0; two thirds of the duration (truncated) for a tuplet
  // note; else the duration.
  Tick GetPlayDuration() const override;
  int GetOrientation() const override;  // 0
  ObjectAttributes GetAccidental() const override { return MusicObjectBase::GetAccidental(); }
  // Publishes ActionType::Change with the object.
  void NotifyChanged() const override;

  // ---- MusicObjectBase operations.
  void SetPitchAndAccidental(NotePitch pitch, Accidental accidental) override;
  // Calls NotifyLinkedObjects (after a tick or pitch change).
  void LinksChanged() override;
  // std::bad_weak_ptr when no shared pointer owns the object.
  std::shared_ptr<MusicObjectBase> GetSharedThis() override;

  // ---- Operations of note-like objects.
  // Moves by whole bars, beats of the time signature in force at the tick and
  // ticks, keeping the offset inside the bar; the result goes to
  // SetBeatAndFixTiesAndBeams unclamped, and a negative tick then becomes 0.
  // Logs "attempting to lock song" when the song has gone.
  void Shift(int bars, int beats, Tick ticks) override;
  using MusicObjectBase::Shift;
  // The note edit dialog's apply: time, play offsets, horizontal offset,
  // channel, track and stave, then EditNote_. Logs "attempting to lock song"
  // when the song has gone.
  void EditNote(const NoteEditValues& values, int allowDoubleDots) override;
  // The edit-selected dialog's apply: the base's time, track and stave
  // (unless "[multiple]"), the channel, then EditSelected_. Logs "attempting
  // to lock song" when the song has gone.
  void EditSelected(const dlg::EditSelectedValues& values, int allowDoubleDots) override;
  // The tick of a beat: -1 here (a note answers its argument).
  virtual Tick GetTickForBeat(Tick beat) const;
  // Whether everything joined to this note by ties, slurs, tuplet brackets
  // and its beam is selected; with withConnectors the connectors too. True
  // for a note joined to nothing; false when the song has gone.
  virtual bool CheckIfAllNotesSelected(bool withConnectors);
  // SetTick here; a note also repairs its ties and beam.
  virtual void SetBeatAndFixTiesAndBeams(Tick tick);
  // The note-specific halves of the two dialogs: nothing here.
  virtual void EditSelected_(const dlg::EditSelectedValues& values, int allowDoubleDots);
  virtual void EditNote_(const NoteEditValues& values, int allowDoubleDots);

  // Guarded byte setters.
  void SetStatus(std::uint8_t status);
  void SetChannel(std::uint8_t channel);
  // The decimal number in the text (optional "+", optional "-", digits; 0
  // when there are none), one less with one-based channels, plus the current
  // channel when the text starts with "+" or "-"; truncated to a byte.
  void SetChannelFromText(const std::string& text);
  // Absolute (octave text and note letter "C".."B": pitch octave * 7 + letter
  // + 7, then the accidental) or, when either text starts with "+" or "-",
  // relative (octaves and semitones transposed in the key in force). An
  // octave text beyond the integer range throws std::out_of_range.
  void SetPitch(const std::string& octaveText, const std::string& stepText, Accidental accidental);
  using MusicObjectBase::SetPitch;
  // Stores the accidental code without check, undo copy or notice.
  void SetAccidentalValue(int accidental);

  std::uint8_t GetStatus() const { return m_status; }
  std::uint8_t GetChannel() const { return m_channel; }

 protected:
  BaseNoteImpl& operator=(const BaseNoteImpl& other) = default;

 private:
  std::uint8_t m_status = kNoteOnStatus;
  std::uint8_t m_channel = kTrackChannel;
};

}  // namespace qv
