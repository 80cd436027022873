#include "qvcore/commands/command_registry.h"

#include <exception>
#include <string>
#include <utility>

#include "common/log.h"
#include "qvcleancore/constants.h"
#include "qvcleancore/resources/message_box_flags.h"
#include "qvcleancore/resources/resourceinterface.h"
#include "qvcleancore/window/icommand_enabler.h"

namespace qv {

void CommandRegistry::Register(int commandId, Action action, Enabler enabler) {
  m_entries[commandId] = Entry{std::move(action), std::move(enabler)};
}

bool CommandRegistry::Contains(int commandId) const { return m_entries.contains(commandId); }

bool CommandRegistry::Run(int commandId) const {
  const auto found = m_entries.find(commandId);
  if (found == m_entries.end() || !found->second.action) {
    return false;
  }
  // A copy: the action may replace its own entry while it runs.
  const Action action = found->second.action;
  action();
  return true;
}

bool CommandRegistry::Update(int commandId, ICommandEnabler& enabler) const {
  const auto found = m_entries.find(commandId);
  if (found == m_entries.end() || !found->second.enabler) {
    return false;
  }
  const Enabler update = found->second.enabler;
  update(enabler);
  return true;
}

bool RunCommandReportingFailure(const CommandRegistry& registry, int commandId, IWindow* owner) {
  std::string failure;
  try {
    if (!registry.Run(commandId)) {
      QV_LOG_DEBUG("command {} is not registered", commandId);
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    failure = error.what() != nullptr ? error.what() : "an unknown error";
  } catch (...) {
    failure = "an unknown error";
  }
  QV_LOG_ERROR("command {} failed: {}", commandId, failure);
  // Shown outside the handler, so a message box that runs its own message
  // loop does not do so while an exception is in flight.
  ResourceInterface().ShowMessage(owner, failure, kProgramTitleStringId, message_box::kButtonsOk,
                                  message_box::kIconError);
  return true;
}

}  // namespace qv
