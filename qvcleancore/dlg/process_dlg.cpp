/*
 * Runs and paints a small progress window: a message of up to two lines, a block sliding along a
 * track and, while a cancel handler is installed, a Cancel button. Timer ticks move the block.
 * Once the window exists, a new text travels as a posted message that carries ownership of a heap
 * string, and the message handler puts it in place. While the owner holds the window, a user's
 * close only hides it and is remembered for LetGo. A press and release on the button start
 * cancelling, which is never undone.
 */
#include "qvcleancore/dlg/process_dlg.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "qvcleancore/graphics/irenderer.h"
#include "qvcleancore/values/words.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace qv::dlg {

namespace {

constexpr Colour kBackground{0xFFFAFAFAu};
constexpr Colour kBorder{0xFFC0C0C0u};
constexpr Colour kMessageColour{0xFF202020u};
constexpr Colour kTrackColour{0xFFE4E4E4u};
constexpr Colour kBlockColour{0xFF007ACCu};
constexpr Colour kButtonFace{0xFFEEEEEEu};
constexpr Colour kButtonFaceDown{0xFFD6D6D6u};
constexpr Colour kButtonBorder{0xFF, 140, 140, 140};
constexpr Colour kButtonBorderDown{0xFF, 90, 90, 90};
constexpr Colour kButtonText{0xFF000000u};

constexpr geom::Rect<int> kWindowRect{0, 0, ProcessDlg::kWidth, ProcessDlg::kHeight};
constexpr geom::Rect<int> kTrackRect{16, 64, 324, 74};
constexpr geom::Rect<int> kButtonRect{232, 76, 324, 104};
constexpr int kMessageLeft = 16;
constexpr int kMessageTop = 14;
constexpr int kMessageLineStep = 18;
constexpr int kMessageWidth = 308;
constexpr std::size_t kMessageLines = 2;
// The integer part of 308 x 0.28, and the distance the block travels.
constexpr int kBlockWidth = 86;
// The track is 308 wide and the block 86, which leaves 222 to travel. At progress 1 the block
// spans 238 to 324 and ends flush with the track, so these values must change together.
constexpr int kBlockTravel = 222;
constexpr double kProgressStep = 0.02;

graphics::FontSpec MessageFont() { return {.face = "Arial", .size = 13.0f}; }
graphics::FontSpec ButtonFont() { return {.face = "Arial", .size = 11.0f}; }

graphics::Pen OutlinePen(const Colour& colour) {
  graphics::Pen pen;
  pen.colour = colour;
  pen.width = 1.0f;
  return pen;
}

// At most two lines no wider than the message width; a word wider than that
// on its own stays whole, and whatever does not fit in two lines is not
// shown.
std::vector<std::string> BreakMessage(graphics::IRenderer& renderer, const std::string& text) {
  const graphics::FontSpec font = MessageFont();
  std::vector<std::string> lines;
  std::string current;
  for (const std::string_view word : SplitWords(text)) {
    if (current.empty()) {
      current = word;
      continue;
    }
    std::string joined = current + ' ';
    joined += word;
    if (renderer.MeasureText(joined, font).width <= kMessageWidth) {
      current = std::move(joined);
      continue;
    }
    lines.push_back(std::move(current));
    // The word in hand and those after it are dropped here, since the second line is already full.
    if (lines.size() == kMessageLines) {
      return lines;
    }
    current = word;
  }
  if (!current.empty()) {
    lines.push_back(std::move(current));
  }
  return lines;
}

}  // namespace

ProcessDlg::ProcessDlg(std::string title) : m_message(std::move(title)) {}

ProcessDlg::~ProcessDlg() = default;

ProcessDlg::Rect ProcessDlg::CentredRect(const Rect& parent) {
  // For a parent of 0, 0, 1000, 800 this gives left 330 and top 340 - 20 = 320. In a parent only
  // 200 wide the centred offset would be -70, and the maximum keeps the window at the parent's
  // left edge.
  const int left = std::max(parent.left, parent.left + (parent.right - parent.left - kWidth) / 2);
  const int top = std::max(parent.top, parent.top + (parent.bottom - parent.top - kHeight) / 2 - 20);
  return {left, top, left + kWidth, top + kHeight};
}

void ProcessDlg::SetCancelHandler(CancelHandler handler) { m_cancelHandler = std::move(handler); }

void ProcessDlg::SetMessage(const std::string& text) {
  IWindowPeer* peer = GetPeer();
  if (peer == nullptr) {
    m_message = text;
    return;
  }
  auto copy = std::make_unique<std::string>(text);
  // The handler may run on another thread and free the string before the release below. That does
  // no harm, because release only gives up the pointer and does not touch the string.
  peer->PostMessage(kSetMessageMessage, reinterpret_cast<std::uint64_t>(copy.get()), 0);
  // The window frees it when it handles the message.
  static_cast<void>(copy.release());
}

WindowParams ProcessDlg::GetWindowParams() const {
  WindowParams params;
  params.name = "Processing...";
  params.frameKind = 2;
  params.topmost = true;
  return params;
}

void ProcessDlg::Setup() {
  if (IWindowPeer* peer = GetPeer(); peer != nullptr) {
    peer->SetTimer(kAnimationTimer, kAnimationIntervalMs);
  }
}

bool ProcessDlg::OnUserMessage(unsigned message, std::uint64_t wParam, std::int64_t /*lParam*/) {
  if (message != kSetMessageMessage) {
    return false;
  }
  // Takes over the string that SetMessage let go of, so it is freed on every way out. A null
  // parameter keeps the old text and still repaints.
  const std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(wParam));
  if (text) {
    m_message = std::move(*text);
  }
  if (IWindowPeer* peer = GetPeer(); peer != nullptr) {
    peer->Invalidate({});
    peer->Update();
  }
  return true;
}

bool ProcessDlg::OnClose() {
  // With a cancel handler the user must use Cancel, so the owner learns of it.
  if (m_cancelHandler) {
    return false;
  }
  if (!m_held) {
    return true;
  }
  // Destroying the window would delete this object under the owner's
  // pointer (another thread may be posting a text through it): the window
  // only goes out of sight until the owner is done with it.
  m_closeRequested = true;
  if (IWindowPeer* peer = GetPeer(); peer != nullptr) {
    peer->Hide();
  }
  return false;
}

void ProcessDlg::LetGo() {
  // Cleared first, so that a later OnClose lets the window go instead of hiding it.
  m_held = false;
  if (m_closeRequested) {
    if (IWindowPeer* peer = GetPeer(); peer != nullptr) {
      // Destroying the window can delete this object, so no member may be used after this call.
      peer->Destroy();
    }
  }
}

bool ProcessDlg::InCancelButton(const Point& point) {
  // The right and bottom edges lie outside: x runs from 232 to 323 and y from 76 to 103.
  return point.x >= kButtonRect.left && point.x < kButtonRect.right && point.y >= kButtonRect.top &&
         point.y < kButtonRect.bottom;
}

void ProcessDlg::Repaint() {
  if (IWindowPeer* peer = GetPeer(); peer != nullptr) {
    peer->Invalidate({});
    peer->Update();
  }
}

void ProcessDlg::MouseDown(const Point& point, MouseModifier /*modifier*/) {
  // A press only arms the button; the handler waits for the release. Once cancelling has begun,
  // further presses are ignored, so the handler runs at most once.
  if (m_cancelHandler && !m_cancelling && InCancelButton(point)) {
    m_pressed = true;
    Repaint();
  }
}

void ProcessDlg::MouseUp(const Point& point, MouseModifier /*modifier*/) {
  if (!m_pressed) {
    return;
  }
  m_pressed = false;
  // Releasing outside the button calls the press off, and the repaint shows the button raised
  // again.
  if (m_cancelling || !InCancelButton(point)) {
    Repaint();
    return;
  }
  m_cancelling = true;
  // Shown before the handler runs, which may take a while.
  Repaint();
  // The handler may have been removed since the press, and calling an empty std::function throws.
  if (m_cancelHandler) {
    m_cancelHandler();
  }
}

void ProcessDlg::Paint(graphics::IRenderer& renderer, const Rect& updateRect) {
  renderer.FillRect(updateRect, kBackground);
  renderer.Rectangle(kWindowRect, OutlinePen(kBorder));

  const std::vector<std::string> lines = BreakMessage(renderer, m_message);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    renderer.DrawText(lines[i], {kMessageLeft, kMessageTop + kMessageLineStep * static_cast<int>(i)}, MessageFont(),
                      kMessageColour, graphics::TextAlign::TopLeft);
  }

  renderer.FillRect(kTrackRect, kTrackColour);
  // At progress 0.5 the block starts at 16 + 111 = 127 and ends at 213.
  const int blockLeft = kTrackRect.left + static_cast<int>(kBlockTravel * m_progress);
  renderer.FillRect({blockLeft, kTrackRect.top, blockLeft + kBlockWidth, kTrackRect.bottom}, kBlockColour);

  if (m_cancelHandler) {
    // The button stays drawn as pressed after the release, for as long as cancelling lasts.
    const bool down = m_pressed || m_cancelling;
    renderer.FillRect(kButtonRect, down ? kButtonFaceDown : kButtonFace);
    renderer.Rectangle(kButtonRect, OutlinePen(down ? kButtonBorderDown : kButtonBorder));
    const std::string text = m_cancelling ? "Cancelling..." : "Cancel";
    const graphics::FontSpec font = ButtonFont();
    const Size size = renderer.MeasureText(text, font);
    const int width = kButtonRect.right - kButtonRect.left;
    const int height = kButtonRect.bottom - kButtonRect.top;
    renderer.DrawText(text, {kButtonRect.left + (width - size.width) / 2, kButtonRect.top + (height - size.height) / 2},
                      font, kButtonText, graphics::TextAlign::TopLeft);
  }
}

void ProcessDlg::OnTimer(int timerId) {
  if (timerId != static_cast<int>(kAnimationTimer)) {
    return;
  }
  // A step of 0.02 every 80 ms takes the block across in about four seconds, after which it jumps
  // back to the left. DelayedProgress also calls this directly while no messages are dispatched.
  m_progress += kProgressStep;
  if (m_progress > 1.0) {
    m_progress = 0.0;
  }
  if (IWindowPeer* peer = GetPeer(); peer != nullptr) {
    // Only the track is invalidated, as the message and the button do not change with a tick.
    peer->Invalidate(kTrackRect);
  }
}

}  // namespace qv::dlg
