/*
 * Implements a mark that is drawn as one glyph. Its only state beyond the base classes is the
 * symbol code, from which the rest test, the property text and the measured box are derived. Undo
 * copies and restores are handed to the base classes.
 */
#include "qvcleancore/objects/ornament.h"

#include <cmath>

#include "common/log.h"
#include "qvcleancore/context/iqvcontext.h"
#include "qvcleancore/fonts/font_symbol_map.h"
#include "qvcleancore/graphics/itextmeasurer.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/symbols/symbol_names.h"

namespace qv {
namespace {

constexpr SymbolIndex kUndefinedSymbol = 0;
// Only the codes below this have a property name.
constexpr SymbolIndex kFirstUnnamedCode = 127;

// A percentage of a measured length, rounded half away from zero.
int PercentOf(int percent, int length) {
  // The product is formed in 64 bits, so it cannot overflow: 15 percent of 30 is 4.5 and gives 5,
  // -15 percent gives -5.
  return static_cast<int>(std::llround(static_cast<double>(static_cast<std::int64_t>(percent) * length) / 100.0));
}

}  // namespace

bool IsRestSymbol(SymbolIndex code) { return (code >= 113 && code <= 126) || (code >= 220 && code <= 226); }

std::string SymbolIndexPropertyName(SymbolIndex code) {
  // Answered before the checks below, so that a symbol id of 0 cannot turn this code into an empty
  // text.
  if (code == kUndefinedSymbol) {
    return SymbolUpperName(kUndefinedSymbol);
  }
  // The rest codes 220 to 226 lie above the limit, so those rests have an empty property text.
  if (code < 0 || code >= kFirstUnnamedCode || SymbolIdFromCode(code) == 0) {
    return std::string();
  }
  return SymbolUpperName(code);
}

Ornament::Ornament(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                   IUndoManager* undoManager, const std::shared_ptr<ITrack>& track,
                   const std::shared_ptr<IStave>& stave, Tick tick, NotePitch pitch, SymbolIndex charCode, int xAdjust,
                   const Links& links, ObjectType objectType)
    : TieableMark<Ornament>(context, song, notifier, undoManager, track, stave, tick, pitch, objectType,
                            ObjectAttributes{}, 0, 0, 0, 0, xAdjust, false),
      m_charCode(charCode) {
  // The base constructor is not given the links, so they are stored once it has finished.
  SetLinksField(links);
}

Ornament::Ornament(IQVContext* context, const std::shared_ptr<ISong>& song, INotifier* notifier,
                   IUndoManager* undoManager, SymbolIndex charCode, ObjectType objectType)
    : Ornament(context, song, notifier, undoManager, nullptr, nullptr, 0, 0, charCode, 0, Links(), objectType) {}

void Ornament::SetCharCode(SymbolIndex code) { SetField(m_charCode, code); }

geom::Rect<int> Ornament::GetExtents() const {
  const IQVContext* context = MusicObjectBase::GetContext();
  if (context == nullptr || context->GetTextMeasurer() == nullptr) {
    return {};
  }
  const int gap = context->GetLineGap();
  const int half = static_cast<int>(std::lround(gap * 0.5));
  const ControlFlags& flags = context->GetControlFlags();
  graphics::FontSpec music;
  music.face = flags.musicFontName;
  music.size = static_cast<float>(4 * gap);
  graphics::FontSpec fallback;
  fallback.face = flags.symbolFontName;
  fallback.size = music.size;
  const geom::Size<int> glyph = context->GetTextMeasurer()->MeasureGlyph(m_charCode, music, fallback);
  // The offsets are percentages of the measured glyph, so they follow the font size.
  const auto [percentX, percentY] = FontSymbolMap::GetOffset(m_charCode);
  const int dx = PercentOf(percentX, glyph.width);
  const int dy = PercentOf(percentY, glyph.height);
  // The glyph's height enters only through dy; the box itself is always five gaps and two halves
  // high. With a gap of 10, a 20 by 40 glyph and offsets of 10 and -25 percent, dx is 2 and dy is
  // -10, giving (-3, -60, 27, 0).
  return {dx - half, dy - 4 * gap - 2 * half, dx + glyph.width + half, dy + gap};
}

PropertyMap Ornament::GetProperties() const {
  PropertyMap own;
  own["charCode"] = SymbolIndexPropertyName(m_charCode);
  return MergeClassProperties(GetBaseProperties(), own);
}

void Ornament::BuildUndoObject() { TakeUndoCopy(); }

// The copy constructor takes over every field, whereas CopyFrom names them one by one and must be
// extended for a new one.
std::shared_ptr<IUndoable> Ornament::Clone() const { return std::make_shared<Ornament>(*this); }

IPersistable& Ornament::CopyFrom(const IPersistable& other) {
  // The cast throws on a wrong class, so it has to precede the first assignment.
  const auto& source = dynamic_cast<const Ornament&>(other);
  MusicObjectBase::CopyFrom(static_cast<const MusicObjectBase&>(source));
  m_charCode = source.m_charCode;
  // Sent last, when both the base part and the code are in place.
  MusicObjectBase::NotifyChanged();
  return *this;
}

void Ornament::RestoreUndoData(const std::shared_ptr<const IUndoable>& copy) { RestoreFromCopy(copy); }

}  // namespace qv
