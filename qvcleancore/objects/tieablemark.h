#pragma once

// The frame of the marks that connectors can end on although they are not
// notes (ornaments, rests and symbols): a score object with the ITieable
// face. Unlike the other score objects it keeps and returns all seven links;
// it can be tied but not beamed, has no duration, stem or tail, and answers
// the ITieable operations that MusicObjectBase already has with the same
// values.

#include <cmath>
#include <memory>

#include "qvcleancore/objects/itieable.h"
#include "qvcleancore/objects/scoreobjectframe.h"

namespace qv {

template <typename Self>
class TieableMark : public ScoreObjectFrame<Self>, public ITieable {
  using Base = ScoreObjectFrame<Self>;

 public:
  using Link = MusicObjectBase::Link;

  std::uint64_t GetId() const override { return MusicObjectBase::GetId(); }
  Tick GetTick() const override { return MusicObjectBase::GetTick(); }
  NotePitch GetPitch() const override { return MusicObjectBase::GetPitch(); }
  std::shared_ptr<IStave> GetStave() const override { return MusicObjectBase::GetStave(); }
  std::shared_ptr<ITrack> GetTrack() const override { return MusicObjectBase::GetTrack(); }
  IQVContext* GetContext() const override { return MusicObjectBase::GetContext(); }
  std::weak_ptr<ISong> GetSong() const override { return MusicObjectBase::GetSong(); }
  INotifier* GetNotifier() const override { return MusicObjectBase::GetNotifier(); }
  IUndoManager* GetUndoManager() const override { return MusicObjectBase::GetUndoManager(); }
  int GetXAdjust() const override { return MusicObjectBase::GetXAdjust(); }
  int GetGraceType() const override { return MusicObjectBase::GetGraceType(); }
  bool IsTailHidden() const override { return MusicObjectBase::IsTailHidden(); }
  ObjectAttributes GetAccidental() const override { return MusicObjectBase::GetAccidental(); }
  void NotifyChanged() const override { MusicObjectBase::NotifyChanged(); }
  int GetSpace() const override { return 1; }
  int GetOrientation() const override { return 0; }

  bool IsTieable() const override { return true; }
  bool CanTie() const override { return true; }
  bool CanBeam() const override { return false; }
  bool IsText() const override { return false; }

  // No written length.
  Tick GetDuration() const override { return 0; }
  int GetStemOrientation() const override { return 1; }
  bool IsHeadFlipped() const override { return false; }
  int GetTailCount() const override { return 0; }
  // The duration plus the play-duration offset when that is not 0; else two
  // thirds of the duration (doubled, rounded, divided by 3
  // and truncated) for a triplet; else the duration.
  Tick GetPlayDuration() const override {
    const Tick duration = GetDuration();
    if (this->GetPlayDurationTickOffset() != 0) {
      return duration + this->GetPlayDurationTickOffset();
    }
    if (this->GetTripletFlag() != 0) {
      return static_cast<Tick>(std::lround(duration * 2.0) / 3);
    }
    return duration;
  }

  // The stored links, all seven.
  Link GetTieLeft() const override { return MusicObjectBase::GetTieLeft(); }
  Link GetTieRight() const override { return MusicObjectBase::GetTieRight(); }
  Link GetSlurLeft() const override { return MusicObjectBase::GetSlurLeft(); }
  Link GetSlurRight() const override { return MusicObjectBase::GetSlurRight(); }
  Link GetTripletLeft() const override { return MusicObjectBase::GetTripletLeft(); }
  Link GetTripletRight() const override { return MusicObjectBase::GetTripletRight(); }
  Link GetBeam() const override { return MusicObjectBase::GetBeam(); }
  void SetTieLeft(const Link& link) override { MusicObjectBase::SetTieLeft(link); }
  void SetTieRight(const Link& link) override { MusicObjectBase::SetTieRight(link); }
  void SetSlurLeft(const Link& link) override { MusicObjectBase::SetSlurLeft(link); }
  void SetSlurRight(const Link& link) override { MusicObjectBase::SetSlurRight(link); }
  void SetTripletLeft(const Link& link) override { MusicObjectBase::SetTripletLeft(link); }
  void SetTripletRight(const Link& link) override { MusicObjectBase::SetTripletRight(link); }
  void SetBeam(const Link& link) override { MusicObjectBase::SetBeam(link); }
  void SetStave(const std::shared_ptr<IStave>& stave) override { MusicObjectBase::SetStave(stave); }
  void SetTrack(const std::shared_ptr<ITrack>& track) override { MusicObjectBase::SetTrack(track); }

 protected:
  using Base::Base;
  TieableMark(const TieableMark& other) = default;
};

}  // namespace qv
