#pragma once

// A free symbol at a position of a stave, drawn from a definition of the
// context's symbol table: the object stores only the definition's name, and
// the text, font, size and offsets are looked up by that name (without regard
// to the case of A to Z) each time it is measured or drawn. A name without a
// definition is kept; such a symbol is not drawn and has the empty box. It
// lives in the song's note list and connectors can end on it.

#include <memory>
#include <string>

#include "qvcleancore/objects/tieablemark.h"

namespace qv {

class Symbol final : public TieableMark<Symbol> {
 public:
  static constexpr int kClassId = 331;

  // The reader's symbol; its links start empty.
  Symbol(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
         const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave, Tick tick, NotePitch pitch,
         const std::string& name, ObjectType objectType, int xAdjust);
  // A palette's template: no track or stave, tick 0, pitch 0.
  Symbol(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier, IUndoManager* undoManager,
         const std::string& name, ObjectType objectType);
  Symbol(const Symbol& other) = default;

  // The name changes only through undo and redo.
  std::string GetSymbolName() const { return m_symbolName; }

  // The size in page units at which a definition of that point size is drawn
  // for a line gap: lineGap * pointSize * 127 / 540, rounded half away from
  // zero.
  static int ScaledSize(int lineGap, int pointSize);

  int GetClassId() const override { return kClassId; }
  std::string GetTypeName() const override { return "Symbol"; }
  std::string GetDisplayName() const override { return "Symbol"; }
  int GetCategory() const override { return 2; }
  std::vector<int> GetEditFields() const override { return {1, 10, 16, 15}; }
  DisplayObjectType GetDisplayObjectType() const override { return DisplayObjectType::Symbol; }
  // The definition's text (UTF-8) measured in its font at the negative
  // scaled size s, with the measured (w, h) and the line gap g: left =
  // xAdjust + xOffset - w/2, top = yOffset + g - h, right = left + w + 2g,
  // bottom = yOffset + 3g. A name without a definition logs "unable to find
  // symbol named <name>." and gives (0, 0, 0, 0); so does an object without
  // a context or a measurer (without the message).
  geom::Rect<int> GetExtents() const override;
  // The common entries and "symbolName".
  PropertyMap GetProperties() const override;

  // Logs "attempting to lock song" when the song has gone (the change goes on).
  void BuildUndoObject() override;
  std::shared_ptr<IUndoable> Clone() const override;
  // std::bad_cast, with nothing changed, for an object of another class.
  IPersistable& CopyFrom(const IPersistable& other) override;
  using MusicObjectBase::CopyFrom;
  // Logs "unable to lock song." and restores nothing when the song has gone;
  // re-files the symbol when its track or list key changes back.
  void RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) override;

 private:
  std::string m_symbolName;
};

}  // namespace qv
