#pragma once

// A message dialog for tests: while it lives it is the installed message
// dialog (SetMessageDialog), so every ResourceInterface::ShowMessage reaches
// it. It records each call and answers from a queue, first in, first out. A
// call with no answer left fails the running test and answers 3, as a
// dialog closed without a button. Destroying it puts back the dialog that
// was installed before.

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "qvcleancore/resources/resource_platform.h"

namespace qv::test {

// The message service's answers.
constexpr int kAnswerOk = 0;
constexpr int kAnswerYes = 1;
constexpr int kAnswerNo = 2;
constexpr int kAnswerCancel = 3;

class ScriptedMessageBox {
 public:
  struct Call {
    IWindow* owner;
    std::string text;
    std::string caption;
    int buttons;
    int icon;
    friend bool operator==(const Call&, const Call&) = default;
  };

  explicit ScriptedMessageBox(std::initializer_list<int> answers = {});
  ~ScriptedMessageBox();
  ScriptedMessageBox(const ScriptedMessageBox&) = delete;
  ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

  void QueueAnswer(int answer);
  // Answers queued and not yet given.
  std::size_t PendingAnswers() const;
  const std::vector<Call>& Calls() const;

  // The dialog itself, for code that is handed a MessageDialogFunction.
  int Show(IWindow* owner, const std::string& text, const std::string& caption, int buttons, int icon);

 private:
  std::deque<int> m_answers;
  std::vector<Call> m_calls;
  MessageDialogFunction m_previous;
};

}  // namespace qv::test
