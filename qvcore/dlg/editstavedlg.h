#pragma once

// The Edit Stave dialog over the stave record (which is also the context's
// record of defaults for new staves): the title, the clef at the start, the
// visibility and printing switches, hidden clefs and bar lines, join and
// brace with the brace style, the stave's own selection and that of its
// notes, and the space above and below. A title is required and must not
// name another stave; the spaces are refused outside their range.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dialogdata/add_stave_args.h"
#include "qvcore/dlg/dialog.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv {
class Stave;
namespace dlg {

// A title in, the stave of that name (any case) out; empty when none.
using StaveLookup = std::function<std::shared_ptr<Stave>(const std::string&)>;

// The resource string with its "{}" replaced by the value.
std::string ResourceTextWith(int stringId, const std::string& value);

class AddStaveDlg final : public Dialog<data::AddStaveArgs> {
 public:
  static constexpr int kTemplateId = 4011;
  static constexpr int kTitle = 3707;
  static constexpr int kFirstClef = 3691;
  static constexpr int kVisible = 3717;
  static constexpr int kPrintable = 3718;
  static constexpr int kHideClef = 3721;
  static constexpr int kHideLines = 3722;
  static constexpr int kJoin = 3708;
  static constexpr int kBrace = 3709;
  static constexpr int kCurlyBrace = 3711;
  static constexpr int kSquareBracket = 3712;
  static constexpr int kSelected = 3710;
  static constexpr int kSelectNotes = 3713;
  static constexpr int kSpaceAbove = 3705;
  static constexpr int kSpaceBelow = 3706;
  static constexpr int kNotes = 3714;
  static constexpr int kTitles = 3719;
  // The clef pictures, in the order of the clef radios.
  static constexpr int kClefIcons[7] = {2267, 2015, 2012, 2255, 3007, 2318, 2319};
  // The spaces a stave may have above and below it, in line gaps.
  static constexpr int kMaxSpace = 50;

  // `editTitles` runs the stave-title editor on the stave (the "Titles..."
  // button); it may be empty.
  AddStaveDlg(data::AddStaveArgs* args, IQVCoreContext* context, std::shared_ptr<Stave> stave, StaveLookup lookup,
              std::function<void()> editTitles = {});

  void OnButtonClicked(int controlId) override;
  bool Validate() override;
  void Initialise() override;
  void ExchangeArgs(bool save, data::AddStaveArgs& args) override;

 private:
  IQVCoreContext* m_context;
  std::shared_ptr<Stave> m_stave;
  StaveLookup m_lookup;
  std::function<void()> m_editTitles;
  DialogControl m_title{*this, kTitle};
};

// The three-state box of an optional choice: 2 (indeterminate) for none,
// else 1 or 0; and back, where any state but 0 and 1 is none.
int CheckStateOf(const std::optional<bool>& value);
std::optional<bool> ChoiceOfCheckState(int state);
// Reads the three-state box `id` into the choice (save) or shows the choice
// in it.
void ExchangeOptionalCheck(IDialog& dialog, int id, std::optional<bool>& value, bool save);

}  // namespace dlg
}  // namespace qv
