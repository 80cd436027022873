#pragma once

// The editors of ornaments (rests among them) and of free symbols: stave,
// track and horizontal offset in one dialog. A stave, track or offset left
// as shown keeps the object's own exactly.

#include <string>

#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcore/dlg/ornamentdlg.h"
#include "qvcore/editors/editor.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

// The steps both editors share.
OrnamentArgs PlacedSymbolArgs(const IQVCoreContext* context, MusicObjectBase& object);
std::string PlacedSymbolRefusal(const IQVCoreContext* context, const OrnamentArgs& args, MusicObjectBase& object);
void ApplyPlacedSymbol(const IQVCoreContext* context, const OrnamentArgs& args, MusicObjectBase& object);

class OrnamentEditor final : public EditorBase<Ornament, OrnamentArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  OrnamentArgs GetArgs(Ornament& ornament) const override { return PlacedSymbolArgs(m_context, ornament); }
  // "Edit Rest" for a rest, "Edit Ornament" otherwise.
  bool ShowDialog(OrnamentArgs& args, Ornament& ornament) const override;
  std::string GetActionName(Ornament& ornament) const override;
  std::string CheckArgs(const OrnamentArgs& args, Ornament& ornament) const override {
    return PlacedSymbolRefusal(m_context, args, ornament);
  }
  void Apply(const OrnamentArgs& args, Ornament& ornament) const override {
    ApplyPlacedSymbol(m_context, args, ornament);
  }
};

class SymbolEditor final : public EditorBase<Symbol, OrnamentArgs> {
 public:
  using EditorBase::EditorBase;

 protected:
  OrnamentArgs GetArgs(Symbol& symbol) const override { return PlacedSymbolArgs(m_context, symbol); }
  bool ShowDialog(OrnamentArgs& args, Symbol& symbol) const override;
  std::string GetActionName(Symbol& symbol) const override;
  std::string CheckArgs(const OrnamentArgs& args, Symbol& symbol) const override {
    return PlacedSymbolRefusal(m_context, args, symbol);
  }
  void Apply(const OrnamentArgs& args, Symbol& symbol) const override { ApplyPlacedSymbol(m_context, args, symbol); }
};

}  // namespace qv::dlg
