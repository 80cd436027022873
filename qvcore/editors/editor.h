#pragma once

// The editors of single score objects. An editor knows one model class: it
// fills the argument record of that class's dialog from the object, runs the
// dialog and writes the confirmed record back through the object's own
// setters. EditorBase carries the whole sequence of one edit, so that every
// editor behaves alike: nothing while the song plays, nothing on a locked
// track, nothing when the dialog is cancelled or confirmed without a change,
// and otherwise exactly one undo step named after the edit, opened before the
// first setter, followed by one change notice for the object (which the frame window turns into a refresh
// of that object's display objects). User-interface thread only; an editor
// keeps no state between the steps of an edit.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/notify/inotifier.h"
#include "qvcleancore/objects/imusicobjectbase.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/musicobjectbase.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/song/itrack.h"

namespace qv {

class IUndo;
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

// The undo step an edit opened, as it stood once the object had taken its
// undo copy. An edit whose step then holds nothing more and whose object
// reads as before changed nothing: the step is taken back, so that every
// undo step changes something.
class EditStep {
 public:
  static std::optional<EditStep> Opened(IQVCoreContext* context, const std::shared_ptr<ISong>& song,
                                        const IPersistable& object);
  // True when the step was taken back.
  bool TakeBackIfNothingChanged(const IPersistable& object) const;

 private:
  EditStep(std::shared_ptr<ISong> song, const IUndo* undo, std::uint64_t records, PropertyMap object)
      : m_song(std::move(song)), m_undo(undo), m_records(records), m_object(std::move(object)) {}

  std::shared_ptr<ISong> m_song;
  const IUndo* m_undo;
  std::uint64_t m_records;
  PropertyMap m_object;
};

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
    if (!ShowDialog(args, typed)) {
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
    std::optional<EditStep> step;
    if (typed.GetId() != 0 && ShouldRecordUndo(typed, args)) {
      const std::shared_ptr<ISong> song = m_context != nullptr ? m_context->GetSong() : nullptr;
      if (song != nullptr) {
        song->StartNewOperation(GetActionName(typed), 1);
      }
      typed.BuildUndoObject();
      step = EditStep::Opened(m_context, song, typed);
    }
    Apply(args, typed);
    // An OK that left everything as it was opens no undo step.
    if (step && step->TakeBackIfNothingChanged(typed)) {
      return false;
    }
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
