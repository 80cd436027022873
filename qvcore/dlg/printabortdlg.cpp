/*
 * Paints a fixed two-line notice and names its window. GetWindowParams is a plain query, and Paint
 * redraws from the stored text without changing any state.
 */
#include "qvcore/dlg/printabortdlg.h"

#include "qvcleancore/constants.h"
#include "qvcleancore/graphics/irenderer.h"

namespace qv::dlg {

namespace {

constexpr int kPopupWithDialogFrame = 2;
constexpr const char* kCopyingText = "Copying to Clipboard";
// With centred text, x 95 is the middle of the 190-wide initial box, so both points move if that
// width changes.
constexpr geom::Point<int> kFirstLineAt{95, 16};
constexpr geom::Point<int> kSecondLineAt{95, 36};
constexpr Colour kBoxBackground(0xFFF0F0F0u);
constexpr Colour kBoxText(0xFF000000u);

}  // namespace

WindowParams PrintAbortDlg::GetWindowParams() const {
  WindowParams params;
  params.name = m_title.empty() ? std::string(kProgramTitle) : m_title;
  params.frameKind = kPopupWithDialogFrame;
  return params;
}

void PrintAbortDlg::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  // Only the invalid area is refilled, while both lines are drawn whole each time.
  renderer.FillRect(updateRect, kBoxBackground);
  graphics::FontSpec font;
  font.face = "Arial";
  font.size = 12.0f;
  renderer.DrawText(kCopyingText, kFirstLineAt, font, kBoxText, graphics::TextAlign::TopCentre);
  renderer.DrawText(m_text, kSecondLineAt, font, kBoxText, graphics::TextAlign::TopCentre);
}

}  // namespace qv::dlg
