#pragma once

// One syllable of sung text (or, with kind 1, a staff text) under the notes
// of a stave at a tick. Its pitch is the verse line it belongs to: all
// syllables of one line of a stave carry the same pitch value, a greater
// value being a higher line. It lives in the song's note list.

#include <memory>
#include <string>

#include "qvcleancore/objects/textobject.h"

namespace qv {

class Lyric final : public LyricImpl {
 public:
  static constexpr int kClassId = 290;

  Lyric(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
        const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick, NotePitch verseLine,
        int xAdjust, const std::string& text, const SharedFont& font, TextAlignment alignment, Syllabic syllabic,
        bool extend, LyricKind kind, int extendCount);
  Lyric(const Lyric& other) = default;

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Lyric"; }
  std::string GetDisplayName() const override { return "Lyric"; }
  int GetCategory() const override { return 2; }
  std::vector<int> GetEditFields() const override { return {1, 10, 15}; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Lyric; }
  // The text rectangle grown by one line gap on every side; the empty box
  // without a context.
  geom::Rect<int> GetExtents() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // Copies the base, text and syllable fields; std::bad_cast, with nothing
  // changed, for an object of another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Logs "unable to lock song." and restores nothing when the song has gone;
  // re-files the lyric when its track or list key changes back.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;
};

}  // namespace qv
