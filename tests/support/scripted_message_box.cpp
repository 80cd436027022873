/*
 * Swaps a dialog that forwards to Show in on construction and the former one back on destruction,
 * with Show logging each call before it takes an answer.
 */
#include "tests/support/scripted_message_box.h"

#include <gtest/gtest.h>

namespace qv::test {

ScriptedMessageBox::ScriptedMessageBox(std::initializer_list<int> answers) : m_answers(answers) {
  // The lambda holds this, so the object must outlive every call through the installed dialog.
  m_previous = SetMessageDialog([this](IWindow* owner, const std::string& text, const std::string& caption, int buttons,
                                       int icon) { return Show(owner, text, caption, buttons, icon); });
}

ScriptedMessageBox::~ScriptedMessageBox() { SetMessageDialog(std::move(m_previous)); }

void ScriptedMessageBox::QueueAnswer(int answer) { m_answers.push_back(answer); }

std::size_t ScriptedMessageBox::PendingAnswers() const { return m_answers.size(); }

const std::vector<ScriptedMessageBox::Call>& ScriptedMessageBox::Calls() const { return m_calls; }

int ScriptedMessageBox::Show(IWindow* owner, const std::string& text, const std::string& caption, int buttons,
                             int icon) {
  m_calls.push_back({owner, text, caption, buttons, icon});
  if (m_answers.empty()) {
    // ADD_FAILURE does not leave the function, so an answer must still be returned.
    ADD_FAILURE() << "message box without a scripted answer: '" << text << "' ('" << caption << "')";
    return 3;
  }
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

}  // namespace qv::test
