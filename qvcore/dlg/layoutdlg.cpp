/*
 * Ties two number boxes and three scroll bars together. A scroll writes the new position into the
 * matching box; leaving a box, or confirming, clamps its number and moves the bar. The division
 * bar has no box and drives a label instead. The stave size and the ticks per division are written
 * into the args while the dialog is open, as the bars move, so they do not wait for the save.
 */
#include "qvcore/dlg/layoutdlg.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

namespace {

constexpr int kMaxPrecision = 100;
constexpr int kSmallestStep = 0;
constexpr int kLargestStep = 8;
constexpr int kNarrowest = kNarrowestWidth;
constexpr int kWidest = kWidestWidth;
constexpr int kLastDivision = 4;
constexpr int kBaseLineGap = 50;
constexpr int kLineGapStep = 25;

struct LayoutBar {
  int id;
  int low;
  int high;
};
constexpr LayoutBar kLayoutBars[] = {{LayoutDlg::kSizeBar, kSmallestStep, kLargestStep},
                                     {LayoutDlg::kWidthBar, kNarrowest, kWidest},
                                     {LayoutDlg::kDivisionBar, 0, kLastDivision}};

// The number in an edit: an integer, or nothing for any other text.
std::optional<long long> ReadLayoutNumber(const std::string& text) {
  if (text.empty()) {
    return std::nullopt;
  }
  // Skips one leading sign; a sign with no digits after it is not a number.
  std::size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (at == text.size()) {
    return std::nullopt;
  }
  long long value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') {
      return std::nullopt;
    }
    // Beyond any bar's range already: the digits that follow cannot bring
    // it back.
    value = std::min<long long>(value * 10 + (text[at] - '0'), 1'000'000'000LL);
  }
  return text[0] == '-' ? -value : value;
}

// Doublings of the smallest division, crotchet / 8, that reach the ticks.
int DivisionPosition(Tick crotchet, Tick ticks) {
  // For a crotchet of 480 and 200 ticks the division goes 60, 120, 240 and the position is 2, so a
  // value between two steps is rounded up. The limit on the position also ends the loop when the
  // ticks are out of reach, or when a crotchet below 8 makes the division 0.
  Tick division = crotchet / 8;
  int position = 0;
  while (position < kLastDivision && division < ticks) {
    division *= 2;
    ++position;
  }
  return position;
}

}  // namespace

std::string FormatFixedDecimals(double value, int decimals) {
  if (decimals > kMaxPrecision) {
    return "invalid precision";
  }
  // A negative count of decimals is treated as 0.
  return fmt::format("{:.{}f}", value, std::max(0, decimals));
}

void LayoutDlg::Initialise() {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  for (const LayoutBar& bar : kLayoutBars) {
    peer->SetScrollBarRange(bar.id, bar.low, bar.high);
  }
  if (const LayoutArgs* args = GetArgs()) {
    // The bar must be placed before UpdateDivisions runs, because that method overwrites the ticks
    // per division with what the bar says.
    peer->SetScrollBarPos(kDivisionBar, DivisionPosition(args->crotchetDuration, args->ticksPerDivision));
  }
  UpdateDivisions();
}

void LayoutDlg::ExchangeArgs(bool save, LayoutArgs& args) {
  ExchangeNumber(kWidthEdit, args.widthFactor, save);
  ExchangeNumber(kSizeEdit, args.staveSize, save);
  ExchangeCheck(kTriplets, args.useTriplets, save);
  ExchangeCheck(kMatchNote, args.divisionsMatchNote, save);
  ExchangeCheck(kAdjustLengths, args.adjustNoteLengths, save);
  ExchangeCombo(kFactors, args.divisionFactors, save);
  if (save) {
    return;
  }
  // The boxes have just been filled from the args; these calls bring the bars to the same numbers
  // and clamp any that lie outside the bars' ranges.
  CheckEdit(kSizeEdit, kSizeBar, kSmallestStep, kLargestStep);
  CheckEdit(kWidthEdit, kWidthBar, kNarrowest, kWidest);
  WriteSizeText(args.staveSize);
  UpdateDivisions();
}

void LayoutDlg::OnEditKillFocus(int controlId) {
  if (controlId == kSizeEdit) {
    CheckEdit(kSizeEdit, kSizeBar, kSmallestStep, kLargestStep);
  } else if (controlId == kWidthEdit) {
    CheckEdit(kWidthEdit, kWidthBar, kNarrowest, kWidest);
  }
}

bool LayoutDlg::Validate() {
  // A number confirmed with Enter never left its box: the bar has not
  // followed it yet.
  OnEditKillFocus(kSizeEdit);
  OnEditKillFocus(kWidthEdit);
  return true;
}

// Brings a box and its bar into agreement. An empty box gets the bar's number back; a text that is
// not a number is left as typed and the bar stays put. A 12 in the size box becomes 8 and moves
// the bar to 8.
void LayoutDlg::CheckEdit(int editId, int barId, int low, int high) {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return;
  }
  const DialogControl edit(*this, editId);
  const int position = peer->GetScrollBarPos(barId);
  const std::string text = edit.GetText();
  if (text.empty()) {
    edit.SetText(std::to_string(position));
    return;
  }
  const std::optional<long long> number = ReadLayoutNumber(text);
  if (!number) {
    return;
  }
  // Clamped while still a long long, so the narrowing to int cannot change the value.
  const int value = static_cast<int>(std::clamp<long long>(*number, low, high));
  if (value != *number) {
    edit.SetText(std::to_string(value));
  }
  if (value != position) {
    peer->SetScrollBarPos(barId, value);
    if (barId == kSizeBar) {
      WriteSizeText(value);
    }
  }
}

// Stores the step and shows the gap it stands for: step 2 gives 50 + 25 * 2 = 100, which with a
// units factor of 4 is shown as "25.00" and the unit's name. A factor of 0 counts as 1, which
// avoids a division by zero.
void LayoutDlg::WriteSizeText(int step) {
  LayoutArgs* args = GetArgs();
  if (args == nullptr) {
    return;
  }
  args->staveSize = step;
  const double gap = kBaseLineGap + kLineGapStep * step;
  const double factor = args->unitsFactor != 0.0 ? args->unitsFactor : 1.0;
  DialogControl(*this, kSizeText).SetText(FormatFixedDecimals(gap / factor, 2) + args->unitName);
}

void LayoutDlg::UpdateDivisions() {
  IDialogPeer* peer = GetPeer();
  LayoutArgs* args = GetArgs();
  if (peer == nullptr || args == nullptr) {
    return;
  }
  const int position = std::clamp(peer->GetScrollBarPos(kDivisionBar), 0, kLastDivision);
  // Each position doubles the division: with a crotchet of 480, position 0 gives 60 ticks and
  // position 3 gives 480. The clamp above keeps both the shift and the table index in range.
  args->ticksPerDivision = (args->crotchetDuration / 8) * (Tick{1} << position);
  // The label names the note the division is: a demisemiquaver's worth at
  // position 0, a crotchet's at 4.
  constexpr int kDivisors[] = {16, 8, 4, 2, 1};
  DialogControl(*this, kDivisionText).SetText(std::to_string(args->crotchetDuration / kDivisors[position]));
}

void LayoutDlg::OnScroll(int controlId, ScrollCode code, unsigned position) {
  IDialogPeer* peer = GetPeer();
  const LayoutBar* bar = nullptr;
  for (const LayoutBar& each : kLayoutBars) {
    if (each.id == controlId) {
      bar = &each;
    }
  }
  if (peer == nullptr || bar == nullptr) {
    return;
  }
  const int old = peer->GetScrollBarPos(controlId);
  int now = old;
  switch (code) {
    case ScrollCode::LineUp:
    // A page moves by one step, the same as a line.
    case ScrollCode::PageUp:
      now = old - 1;
      break;
    case ScrollCode::LineDown:
    case ScrollCode::PageDown:
      now = old + 1;
      break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
      // Limited while still unsigned, since a very large position could turn negative as an int
      // and end up at the low end.
      now = static_cast<int>(std::min<unsigned>(position, static_cast<unsigned>(bar->high)));
      break;
    case ScrollCode::Top:
      now = bar->low;
      break;
    case ScrollCode::Bottom:
      now = bar->high;
      break;
    case ScrollCode::EndScroll:
      break;
  }
  // Stepping past either end stays at that end.
  now = std::clamp(now, bar->low, bar->high);
  peer->SetScrollBarPos(controlId, now);
  if (controlId == kDivisionBar) {
    UpdateDivisions();
    return;
  }
  const int editId = controlId == kSizeBar ? kSizeEdit : kWidthEdit;
  const DialogControl edit(*this, editId);
  // The size text is rewritten only along with the box, so a scroll that changes nothing leaves
  // both alone.
  if (edit.GetText() != std::to_string(now)) {
    edit.SetText(std::to_string(now));
    if (controlId == kSizeBar) {
      WriteSizeText(now);
    }
  }
}

}  // namespace qv::dlg
