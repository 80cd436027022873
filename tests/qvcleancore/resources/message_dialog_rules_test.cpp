#include "qvcleancore/resources/message_dialog_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using qv::MessageDialogButton;
using qv::MessageDialogButtonPlace;
using qv::MessageDialogButtonSet;
using qv::MessageDialogIcon;
using B = MessageDialogButton;
using Row = std::vector<MessageDialogButtonPlace>;

TEST(MessageDialogRulesTest, EachButtonSetHasItsRowDefaultAndClosingAnswer) {
  struct Case {
    int buttons;
    MessageDialogButtonSet expected;
  };
  const Case cases[] = {
      {0, {Row{{B::Ok, 71}}, B::Ok, std::nullopt}},
      {1, {Row{{B::Cancel, 76}, {B::Ok, 132}}, B::Ok, B::Cancel}},
      {2, {Row{{B::No, 76}, {B::Yes, 132}}, B::Yes, B::No}},
      {3, {Row{{B::Cancel, 20}, {B::No, 76}, {B::Yes, 132}}, B::Yes, B::Cancel}},
      // Other values keep the template's buttons, OK as default, closing as Cancel.
      {4, {std::nullopt, B::Ok, B::Cancel}},
      {-1, {std::nullopt, B::Ok, B::Cancel}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::MessageDialogButtonsFor(c.buttons), c.expected) << "buttons " << c.buttons;
  }
}

TEST(MessageDialogRulesTest, ClosingWithoutAButtonAnswersPerButtonSet) {
  // The answer a box gives when closed with Escape or its close box: none
  // (it stays open) for OK only, No for Yes/No, Cancel otherwise.
  const std::optional<int> expected[] = {std::nullopt, 3, 2, 3};
  for (int buttons = 0; buttons <= 3; ++buttons) {
    const auto end = qv::MessageDialogButtonsFor(buttons).endWhenClosed;
    const std::optional<int> answer =
        end ? std::optional<int>(qv::MessageDialogResult(static_cast<int>(*end))) : std::nullopt;
    EXPECT_EQ(answer, expected[buttons]) << "buttons " << buttons;
  }
}

TEST(MessageDialogRulesTest, IconValuesAndEndCodesMapToIconsAndAnswers) {
  const std::pair<int, MessageDialogIcon> icons[] = {
      {0, MessageDialogIcon::None},  {1, MessageDialogIcon::Information}, {2, MessageDialogIcon::Warning},
      {3, MessageDialogIcon::Error}, {4, MessageDialogIcon::None},        {-1, MessageDialogIcon::None},
  };
  for (const auto& [value, icon] : icons) {
    EXPECT_EQ(qv::MessageDialogIconFor(value), icon) << "icon " << value;
  }
  // End codes: IDOK 1, IDCANCEL 2, IDABORT 3, IDYES 6, IDNO 7; 0 and -1 are
  // what the system gives for a dialog it could not show.
  const std::pair<int, int> results[] = {{1, 0}, {6, 1}, {7, 2}, {2, 3}, {3, 3}, {0, 3}, {-1, 3}};
  for (const auto& [endCode, result] : results) {
    EXPECT_EQ(qv::MessageDialogResult(endCode), result) << "end code " << endCode;
  }
}

}  // namespace
