#pragma once

// Texts, lyric syllables, symbols, ornaments, play markers and guitar tabs.

#include <memory>

#include "qvcleancore/objects/lyric.h"
#include "qvcleancore/objects/ornament.h"
#include "qvcleancore/objects/playmarker.h"
#include "qvcleancore/objects/symbol.h"
#include "qvcleancore/objects/text.h"
#include "qvcore/display/displayobject.h"
#include "qvcore/display/typeddisplayobject.h"

namespace qv {

class DisplayText : public TypedDisplayObject<Text> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

class DisplaySymbol : public TypedDisplayObject<Symbol> {
 public:
  using TypedDisplayObject::TypedDisplayObject;
};

// Set by the lyric layout after construction; all 0 or false until then.
class DisplayLyric : public TypedDisplayObject<Lyric> {
 public:
  using TypedDisplayObject::TypedDisplayObject;

  // Above 0, this number stands before the syllable.
  int m_verseNumber = 0;
  // The page x the extender line runs to; 0 for none.
  int m_extenderEnd = 0;
  // Leaves out the hyphen after a begin or middle syllable (the next
  // syllable lies in another system).
  bool m_noTrailingHyphen = false;
  // A hyphen before the syllable (it continues a word from the system
  // before).
  bool m_leadingHyphen = false;
};

// Keeps the ornament's symbol as it was when the display object was made.
class DisplayOrnament : public TypedDisplayObject<Ornament> {
 public:
  DisplayOrnament(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                  std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type, std::shared_ptr<Ruler> ruler,
                  int index)
      : TypedDisplayObject(context, position, rect, std::move(musicObject), type, std::move(ruler), index),
        m_charCode(m_object ? m_object->GetCharCode() : SymbolIndex{}) {}
  SymbolIndex GetCharCode() const { return m_charCode; }

 private:
  SymbolIndex m_charCode;
};

class DisplayPlayMarker : public TypedDisplayObject<PlayMarker> {
 public:
  DisplayPlayMarker(IQVCoreContext* context, const geom::Point<int>& position, const geom::Rect<int>& rect,
                    std::shared_ptr<IMusicObjectBase> musicObject, DisplayObjectType type,
                    std::shared_ptr<Ruler> ruler, int index)
      : TypedDisplayObject(context, position, rect, std::move(musicObject), type, std::move(ruler), index),
        m_charCode(m_object ? m_object->GetCharCode() : 0) {}
  int GetCharCode() const { return m_charCode; }

 private:
  int m_charCode;
};

// The diagram (GuitarTab) and, apart from it, the name (GuitarTabName).
class DisplayGuitarTab : public DisplayObject {
 public:
  using DisplayObject::DisplayObject;
  void Show(graphics::IRenderer& renderer) override { ShowUnlessHidden(renderer); }
};

}  // namespace qv
