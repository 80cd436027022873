#pragma once

// A tool the user has typed into without pressing Enter: entering the text
// opens an undo step, as the lyric and text tools' own entry does, so the
// song counts as changed once it is entered.

#include "qvcleancore/undo/iundomanager.h"
#include "qvcore/tools/imusictool.h"

namespace qv::test {

class TypingTool final : public IMusicTool {
 public:
  explicit TypingTool(IUndoManager& undo) : m_undo(undo) {}

  MusicToolType GetToolType() const override { return MusicToolType::Lyric; }
  bool IsEditing() const override { return typing; }
  void OnEnterKey() override {
    ++entered;
    typing = false;
    m_undo.IncrementOpCount();
  }

  bool typing = true;
  int entered = 0;

 private:
  IUndoManager& m_undo;
};

}  // namespace qv::test
