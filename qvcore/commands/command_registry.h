#pragma once

// The frame window's commands: every menu item, accelerator, posted command
// and text command ends as a command id looked up here. Each id has an
// action and, optionally, an enabler that sets the menu item's state when
// its menu opens. User-interface thread only.

#include <functional>
#include <map>

namespace qv {

class ICommandEnabler;
class IWindow;

class CommandRegistry {
 public:
  using Action = std::function<void()>;
  using Enabler = std::function<void(ICommandEnabler&)>;

  // Stores the action and enabler of the id, replacing what the id had. An
  // empty enabler leaves the item's state as it is whenever the menu opens.
  void Register(int commandId, Action action, Enabler enabler = {});

  bool Contains(int commandId) const;

  // Runs the id's action; false when the id is not registered or has an
  // empty action. What the action throws passes through. The action may
  // register or replace commands, its own id included.
  bool Run(int commandId) const;

  // Runs the id's enabler on the item; false when the id is not registered
  // or has no enabler (the item is left as it is).
  bool Update(int commandId, ICommandEnabler& enabler) const;

 private:
  struct Entry {
    Action action;
    Enabler enabler;
  };
  std::map<int, Entry> m_entries;
};

// Runs a command the way the frame window does: an unknown id is logged at
// debug level and does nothing; an action that throws is logged as
// "command {} failed: {}" with the id and the exception's text and reported
// in the program's message box (that text, the program's title as caption,
// OK, the error icon, owned by `owner`), and the program goes on. Returns
// whether the id was registered.
bool RunCommandReportingFailure(const CommandRegistry& registry, int commandId, IWindow* owner);

}  // namespace qv
