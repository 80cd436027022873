#pragma once

// One glyph of the music font at a position of a stave: an ornament sign, a
// dynamic mark or a rest. The glyph is one symbol code (charCode); a rest is
// an ornament whose code is one of the 21 rest codes (IsRest), there is no
// rest class. Every ornament reports object type 14, rests included. It
// lives in the song's note list and connectors can end on it.

#include <cstdint>
#include <memory>
#include <string>

#include "qvcleancore/objects/links.h"
#include "qvcleancore/objects/tieablemark.h"

namespace qv {

// A symbol code of the music font (see symbol_names.h); any value is stored.
using SymbolIndex = std::int32_t;

// Whether the code is one of the rest codes: 113 to 126 (plain and dotted
// rests) and 220 to 226 (double-dotted rests).
bool IsRestSymbol(SymbolIndex code);

// The property text of a code: "Undefined" for 0, the symbol's upper-case
// name for the other named codes below 127, empty for everything else.
std::string SymbolIndexPropertyName(SymbolIndex code);

class Ornament final : public TieableMark<Ornament> {
 public:
  static constexpr int kClassId = 304;

  // The reader's and the layout's ornament, with its links.
  Ornament(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
           const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick, NotePitch pitch,
           SymbolIndex charCode, int xAdjust, const Links& links, ObjectType objectType);
  // A palette's template: no track or stave, tick 0, pitch 0.
  Ornament(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
           SymbolIndex charCode, ObjectType objectType);
  Ornament(const Ornament& other) = default;

  SymbolIndex GetCharCode() const { return m_charCode; }
  bool IsRest() const { return IsRestSymbol(m_charCode); }
  // Guarded setter with a change notice; no range check.
  void SetCharCode(SymbolIndex code);

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Ornament"; }
  std::string GetDisplayName() const override { return "Ornament"; }
  int GetCategory() const override { return 2; }
  std::vector<int> GetEditFields() const override { return {1, 10, 16, 15}; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Ornament; }
  // The glyph's box, measured in the music font with the symbol font as
  // fallback, both at four line gaps: with h half a line gap (rounded) and
  // the glyph's map offset (dx, dy) in page units, from (dx - h, dy - 4g - 2h)
  // to (dx + w + h, dy + g). xAdjust does not enter. The empty box without a
  // context or a measurer.
  geom::Rect<int> GetExtents() const override;
  // The common entries and "charCode" (SymbolIndexPropertyName).
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // std::bad_cast, with nothing changed, for an object of another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Logs "unable to lock song." and restores nothing when the song has gone;
  // re-files the ornament when its track or list key changes back.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  SymbolIndex m_charCode;
};

}  // namespace qv
