#pragma once

// Two small dialogs about marks of notes: Edit Accidental (the horizontal
// offset of a note's accidental in the active unit and whether it is drawn)
// and Tuplet (the number shown on a tuplet bracket, its span and whether the
// bracket is drawn).

#include <string>

#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct AccidentArgs {
  std::string offset;
  bool showAccidental = true;
  std::string unitName;
  bool operator==(const AccidentArgs&) const = default;
};

struct TupletArgs {
  std::string noOfNotes;
  std::string span;
  bool visible = true;
  bool operator==(const TupletArgs&) const = default;
};

class AccidentDlg final : public Dialog<AccidentArgs> {
 public:
  static constexpr int kTemplateId = 4055;
  static constexpr int kOffset = 3140;
  static constexpr int kUnit = 3141;
  static constexpr int kShow = 3142;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, AccidentArgs& args) override {
    ExchangeText(kOffset, args.offset, save);
    ExchangeCheck(kShow, args.showAccidental, save);
    ExchangeText(kUnit, args.unitName, save);
  }
};

class TupletDlg final : public Dialog<TupletArgs> {
 public:
  static constexpr int kTemplateId = 4082;
  static constexpr int kNoOfNotes = 3390;
  static constexpr int kSpan = 3391;
  static constexpr int kVisible = 32905;
  using Dialog::Dialog;
  void ExchangeArgs(bool save, TupletArgs& args) override {
    ExchangeText(kNoOfNotes, args.noOfNotes, save);
    ExchangeText(kSpan, args.span, save);
    ExchangeCheck(kVisible, args.visible, save);
  }
};

}  // namespace qv::dlg
