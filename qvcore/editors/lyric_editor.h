#pragma once

// The editor of one lyric syllable, or, with "Apply to entire line", of the
// placement, alignment and font of every lyric on the syllable's line of its
// stave. An emptied text removes the syllable (or the line). Values left as
// shown keep the lyric's own exactly; a stave list without a choice keeps
// the lyric's stave, since a lyric always has one.

#include <string>

#include "qvcleancore/objects/lyric.h"
#include "qvcore/dlg/lyricdlg.h"
#include "qvcore/editors/editor.h"

namespace qv::dlg {

class LyricEditor final : public EditorBase<Lyric, LyricArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  LyricArgs GetArgs(Lyric& lyric) const override;
  bool ShowDialog(LyricArgs& args, Lyric& lyric) const override;
  std::string GetActionName(Lyric& /*lyric*/) const override { return "Edit Lyric"; }
  std::string CheckArgs(const LyricArgs& args, Lyric& lyric) const override;
  void Apply(const LyricArgs& args, Lyric& lyric) const override;

 private:
  void ApplyToSyllable(const LyricArgs& args, Lyric& lyric) const;
  void ApplyToLine(const LyricArgs& args, Lyric& lyric) const;
  void Remove(const std::shared_ptr<MusicObjectBase>& lyric) const;
};

}  // namespace qv::dlg
