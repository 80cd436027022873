#pragma once

// One voice of the song for playback and display: MIDI channel, patch and
// velocity, pitch offset, colour, title and instrument name, and whether its
// objects are shown, printed and may be edited. Tracks take part in undo like
// score objects: one undo copy per operation before a change, and every
// change published on the bus.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "qvcleancore/graphics/colour.h"
#include "qvcleancore/graphics/output_device_type.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/objects/iundoable.h"
#include "qvcleancore/song/itrack.h"
#include "qvcleancore/values/accidental.h"

namespace qv {

class INotifier;
class IQVContext;
class ISong;
class IUndoManager;

struct TrackFlags {
  Accidental accidental = Accidental::None;
  bool isVisible = true;
  bool isPrintable = true;
  bool isEditable = true;
};

class Track final : public std::enable_shared_from_this<Track>,
                    public IUndoable,
                    public IPersistable,
                    public ISelectable,
                    public ITrack {
 public:
  static constexpr int kClassId = 341;
  // Opaque black, the colour of a new track.
  static constexpr Colour kDefaultColour{0xFF000000u};

  // velocity goes into both the velocity and the velocity to play.
  static std::shared_ptr<Track> Create(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier,
                                       IUndoManager* undoManager, const std::string& name, int channel, int patch,
                                       const std::string& instrumentName, Colour colour, std::uint8_t status,
                                       int velocity, TrackFlags flags, std::int16_t pitchOffset);
  Track(IQVContext* context, std::weak_ptr<ISong> song, INotifier* notifier, IUndoManager* undoManager,
        const std::string& name, int channel, int patch, const std::string& instrumentName, Colour colour,
        std::uint8_t status, int velocity, TrackFlags flags, std::int16_t pitchOffset);
  // Copies every field (not the self-reference).
  Track(const Track& other);
  Track& operator=(const Track&) = delete;
  ~Track() override;

  // IUndoable, IPersistable, ISelectable, ITrack.
  std::shared_ptr<IUndoable> Clone() const override;
  int GetClassId() const override;
  std::uint64_t hashValue() const override;  // 1
  bool IsSameObject(const IPersistable& other) const override;
  std::uint64_t GetId() const override;
  void SetId(std::uint64_t id) override;
  std::int64_t GetLastOpCount() const override;
  void NotifyRemoved() const override;
  // A copy that is a track is copied back and TracksChanged published; the
  // last-copy number becomes the operation number minus 1 in every case.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
  bool IsLastOpCount(int operationNumber) const override;
  // Copies the other track's fields (its name and instrument name only when
  // it is another track) and publishes the change; std::bad_cast for
  // anything but a track.
  IPersistable& CopyFrom(const IPersistable& other) override;
  ListType GetListType() const override;
  ObjectType GetObjectType() const override;
  std::string GetTypeName() const override;
  std::string GetDisplayName() const override;
  PropertyMap GetProperties() const override;
  void GatherEditValues(EditSelectedValues& values) const override;
  bool IsGroupSelection() const override;
  bool IsEditable() const override;
  std::string GetTrackName() const override;

  // Setters of the change protocol: nothing for an unchanged value, else the
  // undo copy, the store and a change notice. These do nothing on a track
  // that is not editable:
  void SetChannel(int channel);
  void SetPatch(int patch);
  void SetPitchOffset(std::int16_t pitchOffset);
  void SetColour(Colour colour);
  void SetVelocity(int velocity);
  void SetVelocityToPlay(int velocity);
  void SetTrackName(const std::string& name);
  void SetInstrumentName(const std::string& name);
  // ... and these work on any track.
  void SetEditable(bool editable);
  void SetPrintable(bool printable);
  void SetHidden(bool hidden);

  // Hands an undo copy to the undo list once per operation (not while undo
  // recording is off, nor while the track has no id). Logs "attempting to
  // lock song" when the song has gone.
  void BuildUndoObject();

  // Replaces the patch by its entry in the record patch table (indexed by
  // patch number), as SetPatch does: nothing on a locked track, an undo copy
  // and a notice when the patch changes. A patch outside the table keeps its
  // value.
  void ApplyPatchMap(std::span<const std::int32_t> recordPatchList);

  IQVContext* GetContext() const { return m_context; }
  std::weak_ptr<ISong> GetSong() const { return m_song; }
  Accidental GetAccidental() const { return m_accidental; }
  bool IsVisible() const { return m_isVisible; }
  bool IsHidden() const { return !m_isVisible; }
  bool IsPrintable() const { return m_isPrintable; }
  std::uint16_t GetUseFlag() const { return m_useFlag; }
  int GetChannel() const { return m_channel; }
  int GetPatch() const { return m_patch; }
  std::int16_t GetPitchOffset() const { return m_pitchOffset; }
  Colour GetColour() const { return m_colour; }
  // The colour to draw the track's objects with on the given device: opaque
  // black on printers and metafiles while "Print.AllColorsToBlack" is on
  // (a track without a context skips that check), else the stored colour
  // as the palette in force resolves it for the device.
  Colour GetColour(graphics::OutputDeviceType device) const;
  std::uint8_t GetStatus() const { return m_status; }
  int GetVelocity() const { return m_velocity; }
  int GetVelocityToPlay() const { return m_velocityToPlay; }
  std::string GetInstrumentName() const { return m_instrumentName; }
  std::uint8_t GetIsExtendedMidi() const { return m_isExtendedMidi; }
  // Written only by the song's save-flag operations.
  bool GetSaveFlag() const { return m_saveFlag; }
  void SetSaveFlag(bool saveFlag) { m_saveFlag = saveFlag; }

 private:
  template <typename T, typename U>
  void Change(T& field, const U& value, bool needsEditable);

  IQVContext* m_context;
  std::weak_ptr<ISong> m_song;
  INotifier* m_notifier;
  IUndoManager* m_undoManager;
  std::uint64_t m_id = 0;
  std::int64_t m_lastOpCount = -1;
  Accidental m_accidental;
  bool m_isVisible;
  bool m_isPrintable;
  bool m_isEditable;
  std::uint16_t m_useFlag = 0;
  int m_channel;
  int m_patch;
  std::int16_t m_pitchOffset;
  Colour m_colour;
  std::uint8_t m_status;
  int m_velocity;
  int m_velocityToPlay;
  std::string m_name;
  std::string m_instrumentName;
  std::uint8_t m_isExtendedMidi = 0;
  bool m_saveFlag = false;
};

}  // namespace qv
