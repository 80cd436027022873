#pragma once

// The Layout dialog: the stave size, the page width in percent, the ruler
// divisions used when notes are placed, the division factor and three
// division switches. Each scroll bar moves together with its number or
// label. User-interface thread only.

#include <string>

#include "qvcleancore/dialogdata/combo_items.h"
#include "qvcleancore/objects/model_values.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct LayoutArgs {
  int widthFactor = 100;
  bool useTriplets = false;
  bool divisionsMatchNote = false;
  bool adjustNoteLengths = false;
  ComboItems divisionFactors;
  // 0 to 8; the line gap is 50 + 25 x the step, in internal units.
  int staveSize = 0;
  Tick ticksPerDivision = 0;
  Tick crotchetDuration = 0;
  // Internal units per unit of the user's measuring unit, and its name.
  double unitsFactor = 1.0;
  std::string unitName;
};

// The division factors offered, a quarter to four: a semiquaver's to a
// bar's worth of crotchet divisions.
inline constexpr const char* kDivisionFactorTexts[] = {"0.25", "0.5", "1", "2", "4"};
inline constexpr double kDivisionFactors[] = {0.25, 0.5, 1.0, 2.0, 4.0};
// The range of the width factor (the space between notes) in percent.
inline constexpr int kNarrowestWidth = 50;
inline constexpr int kWidestWidth = 200;

// The value with that many decimals; "invalid precision" above 100.
std::string FormatFixedDecimals(double value, int decimals);

class LayoutDlg final : public Dialog<LayoutArgs> {
 public:
  static constexpr int kTemplateId = 4063;
  static constexpr int kSizeBar = 3890;
  static constexpr int kSizeEdit = 3891;
  static constexpr int kSizeText = 3892;
  static constexpr int kWidthBar = 3893;
  static constexpr int kWidthEdit = 3894;
  static constexpr int kDivisionBar = 3896;
  static constexpr int kDivisionText = 3898;
  static constexpr int kFactors = 3603;
  static constexpr int kTriplets = 3899;
  static constexpr int kMatchNote = 3900;
  static constexpr int kAdjustLengths = 3901;

  explicit LayoutDlg(LayoutArgs* args) : Dialog(args) {}

  void Initialise() override;
  void ExchangeArgs(bool save, LayoutArgs& args) override;
  void OnEditKillFocus(int controlId) override;
  // Holds the two numbers to their bars' ranges, as leaving them would.
  bool Validate() override;
  void OnScroll(int controlId, ScrollCode code, unsigned position) override;

 private:
  // The edit held to its bar's range; the bar follows it.
  void CheckEdit(int editId, int barId, int low, int high);
  void WriteSizeText(int step);
  void UpdateDivisions();
};

}  // namespace qv::dlg
