#pragma once

// The editors of single score objects. An editor knows one model class: it
// fills the argument record of that class's dialog from the object, runs the
// dialog and writes the confirmed record back through the object's own
// setters. EditorBase carries the whole sequence of one edit, so that every
// editor behaves alike: nothing while the song plays, nothing on a locked
// track, nothing when the dialog is cancelled or confirmed unchanged, and
// otherwise exactly one undo step named after the edit, opened before the
// first setter, followed by one change notice for the object (which the
// frame window turns into a refresh of that object's display objects).
// User-interface thread only; an editor keeps no state between the steps of
// an edit.

#include <functional>
#include <memory>
#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"

namespace qv {

class IWindowFactory;

namespace dlg {

class IEditor {
 public:
  virtual ~IEditor() = default;
  // Edits the object; true when a change was applied.
  virtual bool Edit(IMusicObjectBase& object) = 0;
};

// Shows a refusal of an editor to the user: the program's message box with
// the program's title, OK and the warning icon, owned by the frame window.
void ReportEditRefusal(IQVCoreContext* context, const std::string& text);

// Runs an object's own edit with the context's edit mode Current, and Null
// again after it, also when the edit throws; without a context the edit
// alone.
void RunInCurrentEditMode(IQVCoreContext* context, const std::function<void()>& edit);

// The refusal for an object on a locked track; empty when its track may be
// edited (an object whose track has gone may).
std::string LockedTrackRefusal(const IMusicObjectBase& object);

template <class T, class Args>
class EditorBase : public IEditor {
 public:
  EditorBase(IQVCoreContext* context, INotifier* notifier, IWindowFactory* windowFactory)
      : m_context(context), m_notifier(notifier), m_windowFactory(windowFactory) {}

  // The edit sequence; no editor replaces it. A mismatching object type
  // throws std::bad_cast. What a step throws leaves through here; an undo
  // step already opened stays open.
  bool Edit(IMusicObjectBase& object) final {
    T& typed = dynamic_cast<T&>(object);
    if (m_context != nullptr && m_context->GetPlayerStatus() == PlayerStatus::Playing) {
      return false;
    }
    if (const std::string refusal = CheckEditable(typed); !refusal.empty()) {
      ReportEditRefusal(m_context, refusal);
      return false;
    }
    BeforeEdit(typed);
    Args args = GetArgs(typed);
    const Args loaded = args;
    if (!ShowDialog(args, typed)) {
      return false;
    }
    // OK on the record as it was loaded changes nothing, so it is no step
    // and no change. A tool's new object (not in the song yet) is placed
    // all the same: confirming is what places it.
    if (typed.GetId() != 0 && IsUnchanged(loaded, args, typed)) {
      return false;
    }
    // Everything the user asked for is checked before the first setter: a
    // refused edit leaves the object exactly as it was.
    if (const std::string refusal = CheckArgs(args, typed); !refusal.empty()) {
      ReportEditRefusal(m_context, refusal);
      return false;
    }
    // An object the song does not hold yet (a tool's new object, shown for
    // its settings before it is added) has nothing to undo: the tool's own
    // step adds it.
    if (typed.GetId() != 0 && ShouldRecordUndo(typed, args)) {
      const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
      if (song != nullptr) {
        song->StartNewOperation(GetActionName(typed), 1);
      }
      typed.BuildUndoObject();
    }
    Apply(args, typed);
    AfterApply(typed);
    if (m_notifier != nullptr) {
      m_notifier->Notify(ActionType::Change, &typed);
    }
    return true;
  }

 protected:
  // Why the object cannot be edited now; empty when it can. By default an
  // object on a locked track cannot.
  virtual std::string CheckEditable(T& object) const { return LockedTrackRefusal(object); }
  virtual void BeforeEdit(T& /*object*/) const {}
  virtual void AfterApply(T& /*object*/) const {}
  virtual bool ShouldRecordUndo(T& /*object*/, const Args& /*args*/) const { return true; }
  // Whether the confirmed record asks for nothing the loaded one did not. A
  // record whose dialog shows a value rounded compares it as shown; one that
  // offers the object a value it lacks counts the offer as a change.
  virtual bool IsUnchanged(const Args& loaded, const Args& confirmed, const T& /*object*/) const {
    return loaded == confirmed;
  }
  // Why the confirmed record cannot be applied; empty when it can.
  virtual std::string CheckArgs(const Args& /*args*/, T& /*object*/) const { return {}; }
  virtual Args GetArgs(T& object) const = 0;
  // True when the user confirmed the dialog.
  virtual bool ShowDialog(Args& args, T& object) const = 0;
  virtual std::string GetActionName(T& object) const = 0;
  virtual void Apply(const Args& args, T& object) const = 0;

  IQVCoreContext* m_context;
  INotifier* m_notifier;
  IWindowFactory* m_windowFactory;
};

}  // namespace dlg
}  // namespace qv
