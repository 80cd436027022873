/*
 * Draws a key signature's accidentals, after cancelling naturals where these are wanted, and moves
 * the key signature by dragging. Draw first settles the clef, because the clef decides the stave
 * step of each accidental, and then lays out one or two rows of glyphs. Drag only paints a box as
 * feedback; the key signature itself changes in FinishDrag, after StartDrag has begun the move
 * operation.
 */
#include "qvcore/display/displaykeysig.h"

#include <vector>

#include <fmt/format.h>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/keysigutils.h"
#include "qvcleancore/song/stave.h"
#include "qvcore/display/markdisplayhelpers.h"
#include "qvcore/layout/scorepos.h"
#include "qvcore/layout/layout.h"

namespace qv {
namespace display_keysig_detail {

constexpr int kSharp = 109;
constexpr int kFlat = 110;
constexpr int kNatural = 111;

// The clef in force on the stave at the tick, else the stave's first clef,
// else the treble clef.
ClefType ClefTypeInForce(Layout* layout, const ISong& song, Tick tick, const Stave* stave) {
  if (stave == nullptr) return ClefType::Treble;
  Expected<std::shared_ptr<Clef>> clef = ClefInForce(layout, song, tick, *stave);
  if (!clef) clef = ClefInForce(layout, song, 0, *stave);
  return clef ? (*clef)->GetClef() : ClefType::Treble;
}

}  // namespace display_keysig_detail

using namespace display_keysig_detail;

void DisplayKeySig::Draw(graphics::IRenderer& renderer, geom::Point<int> position, Tick tick) const {
  if (!m_object) return;
  const std::shared_ptr<ISong> song = m_object->GetSong().lock();
  if (!song) return;
  // The key signature's own context comes first and m_context stands in for it. The layout below
  // is taken from m_context alone and may be null, which is handed on to the clef and key lookups.
  const IQVContext* context = m_object->GetContext() != nullptr ? m_object->GetContext() : m_context;
  if (context == nullptr) return;
  const int gap = context->GetLineGap();
  const MusicSymbolFonts fonts = MusicSymbolFontsOf(*context);
  const graphics::Pen pen = GlyphPen(qv::TrackColourOrInk(renderer, m_object->GetTrack()));
  const auto stave = std::dynamic_pointer_cast<Stave>(m_object->GetStave());
  Layout* layout = m_context != nullptr ? m_context->GetLayout() : nullptr;
  const ClefType clef = ClefTypeInForce(layout, *song, tick == -1 ? m_object->GetTick() : tick, stave.get());

  geom::Point<int> start = position;
  const auto drawRow = [&](int glyph, const std::vector<int>& steps) {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      // Steps count downwards in half gaps, with step -1 at start.y itself: with a gap of 8, the
      // third glyph (k = 2) at step 3 lands 16 to the right of start and 16 below it.
      renderer.DrawGlyph(glyph, {start.x + static_cast<int>(k) * gap, start.y + (gap / 2) * (steps[k] + 1)},
                         fonts.music, fonts.fallback, pen);
    }
  };

  // The drawn counts (0 to 7): a key type a document got wrong draws as a
  // full row rather than reaching past the tables.
  const Accidental type = m_object->GetAccidentalType();
  const int count = m_object->GetDrawnAccidentalCount();
  if (GetType() == DisplayObjectType::KeySig && context->GetDisplayIni().cancelKeySignatures != 0 && stave) {
    // Looked up one tick earlier, since a lookup at the key signature's own tick could find this
    // very object and leave nothing to cancel.
    if (const std::shared_ptr<KeySig> previous =
            KeySigInForce(layout, *song, m_object->GetTick() - 1, *stave)) {
      const std::vector<int> naturals = KeySig::GetNewAccidentalSteps(
          previous->GetAccidentalType(), previous->GetDrawnAccidentalCount(), type, count, clef);
      drawRow(kNatural, naturals);
      // Three naturals at a gap of 8 move the new accidentals 24 to the right. The lambda holds
      // start by reference, so the next drawRow call sees the shift.
      start.x += static_cast<int>(naturals.size()) * gap;
    }
  }
  drawRow(type == Accidental::Sharp ? kSharp : kFlat, KeySig::GetAccidentalSteps(type, count, clef));
}

void DisplayKeySig::Drag(graphics::IRenderer& renderer, int /*unused*/, CursorPos& cursor, int /*dragType*/) {
  if (!m_object || m_context == nullptr || m_context->GetLayout() == nullptr || !cursor.scorePos.IsValid()) return;
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (stave == nullptr) return;
  // Snapped to the stave under the pointer, whatever its height there.
  const int gap = m_context->GetLineGap();
  // The middle line lies two gaps below the top line: 3 gaps of space above and a gap of 8 put it
  // 40 below the stave's offset. The extents are applied relative to that line, so a negative top
  // reaches above it.
  const int midY = m_context->GetLayout()->GetRulerTopOfTick(cursor.scorePos.GetTick()) + stave->GetScreenOffset() +
                   (stave->GetSpaceAbove() + 2) * gap;
  const geom::Rect<int> e = bl::KeySigUtils::GetDisplayExtents(*m_object);
  const int x = cursor.pt.x;
  DrawFeedbackRect(renderer, {x + e.left, midY + e.top, x + e.right, midY + e.bottom},
                   Colour::FromColorRef(m_context->GetHighlightColour()));
}

void DisplayKeySig::StartDrag(geom::Point<int> /*mouseDown*/, DisplayObjectType /*dragType*/) {
  if (m_object) StartMoveOperation(*m_object);
}

void DisplayKeySig::FinishDrag(graphics::OutputDeviceType /*device*/, const CursorPos& cursor, NotePitch /*pitch*/,
                               const std::shared_ptr<IDisplayable>& /*self*/) {
  if (!m_object) return;
  // A drop off the staves has no place to move to.
  const std::shared_ptr<Stave> stave = cursor.scorePos.GetStave();
  if (!cursor.scorePos.IsValid() || stave == nullptr) return;
  // The undo state is taken before either setter runs, and the refresh comes last so that the page
  // is refreshed with the new tick and stave already in place.
  m_object->BuildUndoObject();
  m_object->SetTick(cursor.scorePos.GetTick());
  m_object->SetStave(stave);
  RefreshOnPage(m_context, m_object->GetId());
}

}  // namespace qv
