/*
 * Turns plain numbers into a message dialog's layout and icon, and its end code into an answer,
 * through three switches that keep no state.
 */
#include "qvcleancore/resources/message_dialog_rules.h"

namespace qv {

MessageDialogButtonSet MessageDialogButtonsFor(std::int32_t buttons) {
  using B = MessageDialogButton;
  switch (buttons) {
    case 0:
      return {std::vector<MessageDialogButtonPlace>{{B::Ok, 71}}, B::Ok, std::nullopt};
    case 1:
      // In sets 1 to 3 the left edges step by 56 units, a 50-unit button and a gap of 6: 20, 76,
      // 132. The default button therefore stays at 132.
      return {std::vector<MessageDialogButtonPlace>{{B::Cancel, 76}, {B::Ok, 132}}, B::Ok, B::Cancel};
    case 2:
      return {std::vector<MessageDialogButtonPlace>{{B::No, 76}, {B::Yes, 132}}, B::Yes, B::No};
    case 3:
      return {std::vector<MessageDialogButtonPlace>{{B::Cancel, 20}, {B::No, 76}, {B::Yes, 132}}, B::Yes, B::Cancel};
    default:
      return {std::nullopt, B::Ok, B::Cancel};
  }
}

MessageDialogIcon MessageDialogIconFor(std::int32_t icon) {
  switch (icon) {
    case 1:
      return MessageDialogIcon::Information;
    case 2:
      return MessageDialogIcon::Warning;
    case 3:
      return MessageDialogIcon::Error;
    default:
      return MessageDialogIcon::None;
  }
}

std::int32_t MessageDialogResult(std::int32_t endCode) {
  switch (endCode) {
    case static_cast<std::int32_t>(MessageDialogButton::Ok):
      return 0;
    case static_cast<std::int32_t>(MessageDialogButton::Yes):
      return 1;
    case static_cast<std::int32_t>(MessageDialogButton::No):
      return 2;
    // Cancel, code 2, lands here and gives 3, while No, code 7, gives 2.
    default:
      return 3;
  }
}

}  // namespace qv
