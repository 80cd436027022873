/*
 * Measures, lists, copies and restores a symbol that stores just the name of its definition.
 * GetExtents looks the name up through the context, converts the point size with ScaledSize and
 * lets the context's measurer size the text, so a missing context, definition or measurer ends in
 * the empty box. CopyFrom replaces the name along with the base fields and then sends a change
 * notice.
 */
#include "qvcleancore/objects/symbol.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/symbols/unicode_text.h"

namespace qv {
namespace {

// Point size to font size in page units at one line gap.
constexpr double kPointSizeScale = 127.0 / 540.0;

}  // namespace

Symbol::Symbol(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
               IUndoManager* undoManager, const std::shared_ptr<ITrack>& track, const std::shared_ptr<IStave>& stave,
               Tick tick, NotePitch pitch, const std::string& name, ObjectType objectType, int xAdjust)
    : TieableMark<Symbol>(context, song, notifier, undoManager, track, stave, tick, pitch, objectType,
                          ObjectAttributes{}, 0, 0, 0, 0, xAdjust, false),
      m_symbolName(name) {}

Symbol::Symbol(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
               IUndoManager* undoManager, const std::string& name, ObjectType objectType)
    : Symbol(context, song, notifier, undoManager, nullptr, nullptr, 0, 0, name, objectType, 0) {}

// At line gap 20, point size 24 gives 20 * 24 * 127 / 540 = 112.89, so 113.
int Symbol::ScaledSize(int lineGap, int pointSize) {
  // The product of two 32-bit numbers and the factor stays finite; it is
  // held inside the int range before it is converted.
  const double size = std::round(lineGap * (pointSize * kPointSizeScale));
  // The bounds are symmetric, so the smallest int is never returned and the result can be negated
  // without overflow.
  constexpr double kLimit = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(size, -kLimit, kLimit));
}

geom::Rect<int> Symbol::GetExtents() const {
  const IQVContext* context = MusicObjectBase::GetContext();
  if (context == nullptr) {
    return {};
  }
  const std::optional<SymbolDefinition> definition = context->FindSymbol(m_symbolName);
  if (!definition) {
    QV_LOG_ERROR("unable to find symbol named {}.", m_symbolName);
    return {};
  }
  const graphics::ITextMeasurer* measurer = context->GetTextMeasurer();
  if (measurer == nullptr) {
    return {};
  }
  const int gap = context->GetLineGap();
  graphics::FontSpec font;
  font.face = definition->GetFont();
  font.size = -static_cast<float>(ScaledSize(gap, definition->GetPointSize()));
  font.sizeUnit = 0;
  std::string text;
  // The definition's text is UTF-16, while the measurer is handed UTF-8.
  Utf16ToUtf8(definition->GetSymbol(), text);
  const geom::Size<int> size = measurer->MeasureText(text, font);
  const SymbolDefinition::Offset offset = definition->GetOffset();
  // The offset anchors the middle of the text, with the half width truncated. With no adjustment
  // or offset, text 31 by 40 and gap 20, left is -15, top is -20, right is 56 and bottom is 60.
  const int left = GetXAdjust() + offset.x - size.width / 2;
  return {left, offset.y + gap - size.height, left + size.width + 2 * gap, offset.y + 3 * gap};
}

PropertyMap Symbol::GetProperties() const {
  PropertyMap own;
  own["symbolName"] = m_symbolName;
  return MergeClassProperties(GetBaseProperties(), own);
}

void Symbol::BuildUndoObject() { TakeUndoCopy(); }

std::shared_ptr<IUndoable> Symbol::Clone() const { return std::make_shared<Symbol>(*this); }

// The cast comes first because it throws on a wrong class, before any field is written. The notice
// below follows the name, so its receivers find the new one.
IPersistable& Symbol::CopyFrom(const IPersistable& other) {
  const auto& source = dynamic_cast<const Symbol&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  m_symbolName = source.m_symbolName;
  MusicObjectBase::NotifyChanged();
  return *this;
}

void Symbol::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
