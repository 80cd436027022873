/*
 * Edits a SysEx message as hexadecimal text, with buttons to load it, save it and append a
 * checksum. The buttons work on the text in the message control, not on the record, which receives
 * it when ExchangeArgs saves. Validate and SaveFile both parse that text through
 * io::ParseSysExText, while the checksum uses its own more lenient reader. File choosers come from
 * m_files, and a missing chooser makes its button do nothing.
 */
#include "qvcore/dlg/sysexdlg.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include <fmt/format.h>

#include "file/io/syx_file.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/settings/iconfig.h"
#include "qvcore/dlg/dialog_control.h"
#include "qvcore/editors/object_editor_support.h"

namespace qv::dlg {

namespace sysex_dlg {

constexpr int kDefaultSkip = 5;
constexpr const char* kBlanks = " \f\n\r\t\v";
constexpr const char* kNoBytes =
    "The message holds no byte: type its bytes in hexadecimal after the status byte F0, as 41 10 42 12.";

const std::vector<FileFilter>& SyxFilters() {
  static const std::vector<FileFilter> filters{{"SysEx(*.SYX)", "*.syx"}, {"All Files (*.*)", "*.*"}};
  return filters;
}

// A piece read as the C library reads a hexadecimal long: blanks, a sign,
// "0x", digits up to the first other character; held at the 32-bit limits.
std::int32_t HexPieceValue(std::string_view piece) {
  std::size_t at = piece.find_first_not_of(kBlanks);
  if (at == std::string_view::npos) return 0;
  bool negative = false;
  if (piece[at] == '+' || piece[at] == '-') {
    negative = piece[at] == '-';
    ++at;
  }
  if (at + 1 < piece.size() && piece[at] == '0' && (piece[at + 1] == 'x' || piece[at + 1] == 'X')) {
    at += 2;
  }
  std::int64_t value = 0;
  for (; at < piece.size(); ++at) {
    const char c = piece[at];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) break;
    // Capping at each digit keeps the 64-bit product from overflowing however long the piece is.
    // The cap is one above INT32_MAX so that a negative value can still reach INT32_MIN:
    // "80000000" ends as 2147483647 and "-80000000" as -2147483648.
    value = std::min<std::int64_t>(value * 16 + digit, std::int64_t{INT32_MAX} + 1);
  }
  value = negative ? -value : value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace sysex_dlg

// Sums the pieces after the first skip ones and returns the 7-bit value that brings the sum to a
// multiple of 128. With skip 5, "41 10 42 12 40 00 7F" sums 00 and 7F to 127 and gives 1.
int SysExTextChecksum(const std::string& text, int skip) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  const std::string_view view(text);
  while (true) {
    const std::size_t blank = view.find(' ', start);
    // Only single spaces separate pieces, so two spaces in a row produce an empty piece. It counts
    // towards skip and adds 0 to the sum.
    pieces.push_back(view.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
    if (blank == std::string_view::npos) break;
    start = blank + 1;
  }
  if (static_cast<int>(pieces.size()) <= skip) {
    return 0;
  }
  std::uint32_t sum = 0;
  // A negative skip is treated as 0, which keeps the index from wrapping to a huge unsigned value.
  for (std::size_t i = static_cast<std::size_t>(std::max(skip, 0)); i < pieces.size(); ++i) {
    sum += static_cast<std::uint32_t>(sysex_dlg::HexPieceValue(pieces[i]));
  }
  // Unsigned wrap-around does no harm, because 2^32 is a multiple of 128: a sum of 191 gives 65,
  // and 191 + 65 is 256. The mask also turns 128 into 0 when the sum is 0.
  return static_cast<int>((128u - sum) & 0x7Fu);
}

void SysExDlg::ExchangeArgs(bool save, SysExArgs& args) {
  ExchangeText(kBeat, args.beat, save);
  ExchangeText(kMessage, args.message, save);
  ExchangeCombo(kTrack, args.tracks, save);
}

void SysExDlg::OnButtonClicked(int id) {
  switch (id) {
    case kSave:
      SaveFile();
      break;
    case kLoad:
      OpenFile();
      break;
    case kChecksum:
      AppendChecksum();
      break;
    default:
      break;
  }
}

void SysExDlg::Tell(const std::string& text) {
  if (IDialogPeer* peer = GetPeer()) {
    peer->ShowMessage(text, kProgramTitle);
  }
}

// Checks the message before the position and stops at the first refusal, which shows its reason
// and moves the focus to the field concerned. Without a peer there is nothing to check and the
// answer is true.
bool SysExDlg::Validate() {
  IDialogPeer* peer = GetPeer();
  if (peer == nullptr) {
    return true;
  }
  const auto refuse = [&](int id, const std::string& text) {
    Tell(text);
    peer->FocusItem(id);
    return false;
  };
  const auto bytes = io::ParseSysExText(peer->GetItemText(kMessage));
  if (!bytes) {
    return refuse(kMessage, bytes.error().Message());
  }
  if (bytes->empty()) {
    return refuse(kMessage, sysex_dlg::kNoBytes);
  }
  // Reading front() relies on the empty message having been refused just above.
  if (bytes->front() == io::kSysExStatus) {
    return refuse(kMessage, "The message begins after its status byte F0, which is sent before it: leave the F0 out.");
  }
  if (const std::string refusal = PositionRefusal(peer->GetItemText(kBeat)); !refusal.empty()) {
    return refuse(kBeat, refusal);
  }
  return true;
}

void SysExDlg::OpenFile() {
  if (!m_files.chooseOpen) {
    return;
  }
  const auto path = m_files.chooseOpen("Open SysEx File", m_files.folder, sysex_dlg::SyxFilters());
  if (!path || path->empty()) {
    return;
  }
  const auto data = io::ReadSyxFile(*path);
  if (!data) {
    Tell(data.error().Message());
    return;
  }
  // Reached only after a successful read, so a cancelled choice or a failed file leaves the typed
  // message in place.
  DialogControl(*this, kMessage).SetText(io::SysExText(*data));
}

void SysExDlg::SaveFile() {
  if (!m_files.chooseSave) {
    return;
  }
  // The text is checked before a file is asked for, so that a refused text
  // never leaves an emptied file behind.
  const auto bytes = io::ParseSysExText(DialogControl(*this, kMessage).GetText());
  if (!bytes) {
    Tell(bytes.error().Message());
    return;
  }
  const auto path = m_files.chooseSave("Save SysEx File", m_files.folder, sysex_dlg::SyxFilters());
  if (!path || path->empty()) {
    return;
  }
  if (const auto written = io::WriteSyxFile(*path, *bytes); !written) {
    Tell(written.error().Message());
  }
}

// Sums either the selected text or the whole message without its leading pieces, then puts the
// result at the end of the whole message in both cases. The number of pieces to skip comes from
// the configuration, or is 5 without one.
void SysExDlg::AppendChecksum() {
  const DialogControl message(*this, kMessage);
  const std::string whole = message.GetText();
  int skip = sysex_dlg::kDefaultSkip;
  if (m_context != nullptr) {
    if (const std::shared_ptr<IConfig> config = m_context->GetConfig()) {
      skip = config->GetInt("SysEx.NumberToSkip", sysex_dlg::kDefaultSkip);
    }
  }
  std::string summed = whole;
  if (IDialogPeer* peer = GetPeer()) {
    int start = 0;
    int end = 0;
    peer->GetEditSelection(kMessage, start, end);
    // A selection names exactly the bytes to sum, so nothing is skipped. The bound on start
    // matters because substr throws for a position past the end; an end beyond the text is merely
    // cut.
    if (end > start && start >= 0 && static_cast<std::size_t>(start) < whole.size()) {
      summed = whole.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
      skip = 0;
    }
  }
  if (summed.empty()) {
    return;
  }
  const int checksum = SysExTextChecksum(summed, skip);
  const std::size_t first = whole.find_first_not_of(sysex_dlg::kBlanks);
  const std::size_t last = whole.find_last_not_of(sysex_dlg::kBlanks);
  // Trimming leaves exactly one space before the checksum. A text of blanks alone has no first
  // position, and substr would throw on npos.
  const std::string trimmed = first == std::string::npos ? std::string() : whole.substr(first, last - first + 1);
  // Two digits are written even for small values, so 5 becomes "05".
  message.SetText(fmt::format("{} {:02X}", trimmed, checksum));
}

}  // namespace qv::dlg
