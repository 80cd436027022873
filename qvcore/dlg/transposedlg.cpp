/*
 * Keeps the typed interval, the target key, its accidental count and the sharp or flat choice in
 * step. Leaving the interval field or clicking sharp or flat goes through UpdateKey, which works
 * out the key from the interval; choosing a key goes through UpdateSemitones, which works out the
 * interval from the key. Both start from CurrentKey and end in FollowCount when a key is known.
 * The controls themselves hold the state between events, and the record is touched only in
 * ExchangeArgs.
 */
#include "qvcore/dlg/transposedlg.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qvcleancore/objects/keydetails.h"
#include "qvcleancore/values/accidental.h"
#include "qvcleancore/values/key_sig_names.h"
#include "qvcore/dlg/dialog_control.h"

namespace qv::dlg {

namespace {

// A whole number: digits, or one sign and digits, inside 32 bits.
std::optional<int> ReadWholeSemitones(const std::string& text) {
  // The sign is taken off by hand because from_chars does not accept a plus sign. A sign alone
  // leaves no digits and is refused.
  std::size_t start = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    start = 1;
  }
  if (start >= text.size()) {
    return std::nullopt;
  }
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
  }
  // Sixty-four bits are needed because the magnitude of -2147483648 is one more than a 32-bit int
  // can hold. Longer digit runs that overflow even this come back as an error from from_chars.
  std::int64_t magnitude = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, magnitude);
  if (error != std::errc{} || end != last) {
    return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

std::optional<KeySigType> TransposeTargetKey(KeySigType currentKey, const std::string& semitoneText, bool sharps) {
  const std::optional<int> semitones = ReadWholeSemitones(semitoneText);
  if (!semitones) {
    return std::nullopt;
  }
  // The interval above C of the new tonic. The table of intervals covers
  // less than every whole number, and the keys repeat every octave, so an
  // interval beyond it is read an octave at a time back inside it.
  std::int64_t interval = std::int64_t{*semitones} + TonicPitchClass(currentKey);
  // From D major, 2 semitones above C, a text of "5" gives 7, the tonic G. Should -13 lie outside
  // the table, -13 % 12 is -1 in C++, and adding 12 gives 11; the second % 12 keeps results that
  // were already positive below 12. The sum is 64-bit so that the largest int plus a tonic cannot
  // overflow.
  if (interval < KeySigDetails::kLowestTableSemitones || interval > KeySigDetails::kHighestTableSemitones) {
    interval = ((interval % 12) + 12) % 12;
  }
  const KeySigDetails target(static_cast<int>(interval), sharps ? Accidental::Sharp : Accidental::Flat,
                             KeySigMode::Major);
  // The comparison relies on the enumerators from CFlatMajor to CSharpMajor being contiguous and
  // holding just the keys this dialog offers.
  if (target.GetType() < KeySigType::CFlatMajor || target.GetType() > KeySigType::CSharpMajor) {
    return std::nullopt;
  }
  return target.GetType();
}

TransposeDlg::TransposeDlg(TransposeArgs* args, const KeySigType* currentKey)
    : Dialog(args), m_currentKey(currentKey) {}

KeySigType TransposeDlg::CurrentKey() const {
  return m_currentKey != nullptr ? *m_currentKey : KeySigType::CMajor;
}

void TransposeDlg::Initialise() {
  // The keys to choose from, and the entry for an interval that names none;
  // the current key is chosen, as no interval is typed yet.
  ComboItems keys;
  // The index is taken before the name is added, so it is the position the current key is about to
  // get.
  for (const KeySigType type : KeySigTypesSharpsFirst()) {
    if (type == CurrentKey()) {
      keys.selected = static_cast<int>(keys.items.size());
    }
    keys.items.push_back(KeySigTypeName(type));
  }
  keys.items.emplace_back(kUnknownKeyText);
  DialogControl(*this, kKeyBox).SetComboItems(keys);
}

void TransposeDlg::ExchangeArgs(bool save, TransposeArgs& args) {
  ExchangeNumber(kOctaves, args.octaves, save);
  ExchangeNumber(kSemitones, args.semitones, save);
  ExchangeRadio(kChromatic, args.mode, save);
  ExchangeRadio(kSharp, args.accidentals, save);
  if (save) {
    args.keyName = ComboBoxControl(*this, kKeyBox).GetSelectedText();
  }
  ExchangeCheck(kTransposeKeys, args.transposeKeySignatures, save);
  // This comes after the exchanges because UpdateMode reads the chromatic button that
  // ExchangeRadio has just set from the record.
  if (!save) {
    UpdateMode();
    // The key chosen at the start is the current one: its count shows
    // before any interval is typed.
    SetTextIfDifferent(kAccidentalCount, std::to_string(std::abs(KeySigSharpsCount(CurrentKey()))));
  }
}

void TransposeDlg::OnButtonClicked(int controlId) {
  if (controlId == kChromatic || controlId == kScalar) {
    UpdateMode();
  } else if (controlId == kSharp || controlId == kFlat) {
    UpdateKey();
  }
}

void TransposeDlg::OnEditKillFocus(int controlId) {
  if (controlId == kSemitones) {
    UpdateKey();
  }
}

void TransposeDlg::OnComboBoxSelChange(int controlId) {
  if (controlId == kKeyBox) {
    UpdateSemitones();
  }
}

// Writes only when the text differs, so a control that already shows the right value is left
// untouched.
void TransposeDlg::SetTextIfDifferent(int id, const std::string& text) {
  const DialogControl control(*this, id);
  if (control.GetText() != text) {
    control.SetText(text);
  }
}

// The key list is disabled in scalar mode, where the number counts scale steps and not semitones.
void TransposeDlg::UpdateMode() {
  const bool chromatic = DialogControl(*this, kChromatic).IsChecked();
  SetTextIfDifferent(kSemitoneLabel, chromatic ? "Semitones" : "Steps");
  DialogControl(*this, kKeyBox).Enable(chromatic);
}

void TransposeDlg::UpdateKey() {
  const std::string text = DialogControl(*this, kSemitones).GetText();
  // An unfinished entry such as "-" or an empty field leaves the key and the count as they were.
  // This is distinct from a whole number that names no key, which selects the unknown entry and
  // clears the count.
  if (!ReadWholeSemitones(text)) {
    return;
  }
  const bool sharps = DialogControl(*this, kSharp).IsChecked();
  const std::optional<KeySigType> target = TransposeTargetKey(CurrentKey(), text, sharps);
  if (!target) {
    SetTextIfDifferent(kAccidentalCount, "");
    if (GetComboText(kKeyBox) != kUnknownKeyText) {
      ComboBoxControl(*this, kKeyBox).SelectText(kUnknownKeyText);
    }
    return;
  }
  const int count = KeySigSharpsCount(*target);
  SetTextIfDifferent(kAccidentalCount, std::to_string(std::abs(count)));
  const std::string name = KeySigTypeName(*target);
  if (GetComboText(kKeyBox) != name) {
    ComboBoxControl(*this, kKeyBox).SelectText(name);
  }
  FollowCount(count);
}

// The reverse of UpdateKey. The unknown entry has no interval to show, so choosing it changes
// nothing; otherwise the semitone field is overwritten with the distance from the current key.
void TransposeDlg::UpdateSemitones() {
  const std::string text = GetComboText(kKeyBox);
  if (text == kUnknownKeyText) {
    return;
  }
  const KeySigType key = KeySigTypeFromName(text);
  const DeltaKeySig delta(CurrentKey(), key);
  const int count = KeySigSharpsCount(key);
  SetTextIfDifferent(kAccidentalCount, std::to_string(std::abs(count)));
  SetTextIfDifferent(kSemitones, std::to_string(delta.semitones));
  FollowCount(count);
}

// A negative count means flats, and zero or more means sharps: -3 moves the choice to flat, while
// 0 and 2 move it to sharp. Both buttons are set explicitly so that one of the pair stays checked.
void TransposeDlg::FollowCount(int signedCount) {
  const DialogControl sharp(*this, kSharp);
  const DialogControl flat(*this, kFlat);
  if (signedCount < 0) {
    if (sharp.IsChecked()) {
      flat.SetChecked(true);
      sharp.SetChecked(false);
    }
  } else if (!sharp.IsChecked()) {
    sharp.SetChecked(true);
    flat.SetChecked(false);
  }
}

}  // namespace qv::dlg
