#pragma once

// The end-of-song mark: a jump mark at the tick where the song, or a part of
// it, ends, with four independent options. The song's searches take a mark
// whose treatAsEnd is set as the end of the song; the ruler construction ends
// a stretch of music at a mark with treatAsPart or treatAsEnd set and
// justifies the system that ends there when justify is set. That at most one
// of ignore, treatAsPart and treatAsEnd is set is the editor's rule, not the
// mark's.

#include <memory>
#include <string>

#include "qvcleancore/objects/jumpimpl.h"

namespace qv {

class EndOfSong final : public JumpImpl {
 public:
  static constexpr int kClassId = 277;

  // The options start as ignore false, treatAsPart false, treatAsEnd true,
  // justify true.
  EndOfSong(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
            Tick tick);
  EndOfSong(const EndOfSong& other) = default;

  bool GetIgnore() const { return m_ignore; }
  bool GetTreatAsPart() const { return m_treatAsPart; }
  bool GetTreatAsEnd() const { return m_treatAsEnd; }
  bool GetJustify() const { return m_justify; }
  // Guarded setters of one option each; none clears another.
  void SetIgnore(bool ignore);
  void SetTreatAsPart(bool treatAsPart);
  void SetTreatAsEnd(bool treatAsEnd);
  void SetJustify(bool justify);

  DisplayObjectType GetDisplayType() const override { return DisplayObjectType::EndOfSong; }
  DisplayObjectType GetExtraDisplayType() const override { return DisplayObjectType::EndOfSongExtra; }

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "EndOfSong"; }
  std::string GetDisplayName() const override { return "End of Song"; }
  int GetCategory() const override { return 4; }
  bool OccupiesSpace() const override { return true; }
  // The common entries and "ignore", "treatAsPart", "treatAsEnd", "justify".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the option is
  // still set).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base fields and the four options from another end-of-song
  // mark, then publishes the change; std::bad_cast (nothing copied, nothing
  // published) for any other object, other jump marks included.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;

 private:
  bool m_ignore = false;
  bool m_treatAsPart = false;
  bool m_treatAsEnd = true;
  bool m_justify = true;
};

}  // namespace qv
