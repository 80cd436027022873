#pragma once

// The Transpose dialog: how far to move the selected music (octaves and
// semitones, or scale steps in scalar mode), whether key signatures move too
// and whether the new key is spelt with sharps or flats. While the user
// types it keeps the semitone count, the target key and that key's number of
// accidentals in step, computed from the key in effect for the selection.
// User-interface thread only.

#include <optional>
#include <string>

#include "qvcleancore/values/key_sig_type.h"
#include "qvcore/dlg/dialog.h"

namespace qv::dlg {

struct TransposeArgs {
  int octaves = 0;
  // Semitones (chromatic) or scale steps (scalar) besides the octaves.
  int semitones = 0;
  // 0 chromatic, 1 scalar.
  int mode = 0;
  // The chosen target key's name; written on OK only, empty when none.
  std::string keyName;
  bool transposeKeySignatures = false;
  // 0 sharps, 1 flats.
  int accidentals = 0;
};

// The list entry for an interval that names no key.
inline constexpr const char* kUnknownKeyText = "[unknown]";

// The key that `currentKey` reaches when its major tonic moves by the
// semitone text, spelt with sharps or flats; empty when the text is not a
// whole number (digits, or a sign and digits, inside 32 bits) or the
// interval names no key on that side. Any whole number is safe: the keys
// repeat every octave.
std::optional<KeySigType> TransposeTargetKey(KeySigType currentKey, const std::string& semitoneText, bool sharps);

class TransposeDlg final : public Dialog<TransposeArgs> {
 public:
  static constexpr int kTemplateId = 4018;
  static constexpr int kScalar = 3405;
  static constexpr int kChromatic = 3406;
  static constexpr int kKeyLabel = 3403;
  static constexpr int kKeyBox = 3404;
  static constexpr int kTransposeKeys = 3408;
  static constexpr int kOctaves = 3400;
  static constexpr int kSemitones = 3401;
  static constexpr int kSemitoneLabel = 3402;
  static constexpr int kSharp = 3410;
  static constexpr int kFlat = 3411;
  static constexpr int kAccidentalCount = 3413;

  // The current key is not owned; null reads as C major.
  TransposeDlg(TransposeArgs* args, const KeySigType* currentKey);

  void Initialise() override;
  void ExchangeArgs(bool save, TransposeArgs& args) override;
  void OnButtonClicked(int controlId) override;
  void OnEditKillFocus(int controlId) override;
  void OnComboBoxSelChange(int controlId) override;

 private:
  KeySigType CurrentKey() const;
  void UpdateMode();
  void UpdateKey();
  void UpdateSemitones();
  void FollowCount(int signedCount);
  void SetTextIfDifferent(int id, const std::string& text);

  const KeySigType* m_currentKey;
};

}  // namespace qv::dlg
