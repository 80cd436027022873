#pragma once

// The button sets and icons of ResourceInterface::ShowMessage, and the
// answers of its OK, Yes and No buttons.

namespace qv::message_box {

inline constexpr int kButtonsOk = 0;
inline constexpr int kButtonsOkCancel = 1;
inline constexpr int kButtonsYesNo = 2;
inline constexpr int kButtonsYesNoCancel = 3;

inline constexpr int kIconNone = 0;
inline constexpr int kIconInformation = 1;
inline constexpr int kIconWarning = 2;
inline constexpr int kIconError = 3;

inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerYes = 1;
inline constexpr int kAnswerNo = 2;

}  // namespace qv::message_box
