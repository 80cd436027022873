/*
 * Parses typed MIDI data bytes and decides whether a dialog holding them may close with OK.
 * AcceptMidiFields reads each field's text from the peer and stops at the first refusal, bytes
 * before position.
 */
#include "qvcore/dlg/midieventdlgs.h"

#include <cctype>

#include "qvcleancore/constants.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace midi_event_dlgs {

constexpr int kHighestDataByte = 127;

// Starting from base makes an unrecognised character fail the final test, as does a digit too
// large for the base: '9' in base 8 gives -1.
int DigitIn(char c, int base) {
  int value = base;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

// The cast matters because isspace is undefined for negative char values.
bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace midi_event_dlgs

std::optional<int> ReadMidiDataByte(const std::string& text, bool hex) {
  using namespace midi_event_dlgs;
  std::size_t at = 0;
  while (at < text.size() && Blank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = hex ? 16 : 10;
  // The prefix is skipped only when a hex digit follows. A bare "0x" reads as 0, stops at the x
  // and is refused as trailing text.
  if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      DigitIn(at + 2 < text.size() ? text[at + 2] : ' ', 16) >= 0) {
    base = 16;
    at += 2;
  } else if (!hex && at + 1 < text.size() && text[at] == '0' && DigitIn(text[at + 1], 8) >= 0) {
    // "010" reads as 8. "08" stays decimal because 8 is no octal digit, while "018" turns octal
    // and is refused at the 8.
    base = 8;
  }
  const std::size_t first = at;
  long value = 0;
  for (; at < text.size() && DigitIn(text[at], base) >= 0; ++at) {
    value = value * base + DigitIn(text[at], base);
    // Leaving at once also keeps value small, at most 127 * 16 + 15, however many digits follow.
    if (value > kHighestDataByte) return std::nullopt;
  }
  if (at == first) return std::nullopt;
  while (at < text.size() && Blank(text[at])) ++at;
  // "-0" passes as 0, "-1" does not.
  if (at != text.size() || (negative && value != 0)) return std::nullopt;
  return static_cast<int>(value);
}

bool AcceptMidiFields(IDialog& dialog, int beatId, std::initializer_list<int> byteIds, bool hex) {
  IDialogPeer* peer = dialog.GetPeer();
  if (peer == nullptr) {
    return true;
  }
  const auto refuse = [peer](int id, const std::string& text) {
    peer->ShowMessage(text, kProgramTitle);
    peer->FocusItem(id);
    return false;
  };
  for (const int id : byteIds) {
    if (!ReadMidiDataByte(peer->GetItemText(id), hex)) {
      return refuse(id, hex ? "A data byte is a number from 0x00 to 0x7F." : "A data byte is a number from 0 to 127.");
    }
  }
  if (const std::string refusal = PositionRefusal(peer->GetItemText(beatId)); !refusal.empty()) {
    return refuse(beatId, refusal);
  }
  return true;
}

}  // namespace qv::dlg
