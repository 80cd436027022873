#include "qvcleancore/undo/undo.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "common/log.h"
#include "qvcleancore/context/iqvcorecontext.h"
#include "qvcleancore/dlg/delayed_progress.h"
#include "qvcleancore/dlg/process_dlg.h"
#include "qvcleancore/objects/ipersistable.h"
#include "qvcleancore/objects/iselectable.h"
#include "qvcleancore/objects/iundoable.h"
#include "qvcleancore/objects/music_object_cast.h"
#include "qvcleancore/settings/controlflags.h"
#include "qvcleancore/song/iselectlist.h"
#include "qvcleancore/song/listutils.h"
#include "qvcleancore/song/isong.h"
#include "qvcleancore/undo/iundomanager.h"
#include "qvcleancore/window/iwindow.h"
#include "qvcleancore/window/iwindow_factory.h"
#include "qvcleancore/window/iwindow_peer.h"

namespace {

// The progress window shown over the frame window while old records leave,
// when the user asked for it. The native window owns the window object; a
// user who closes it (it has no Cancel) only hides it while this holds it,
// and a failed creation deletes it, so it is reached only while its lifetime
// holds. It is destroyed however trimming ends.
class TrimProgress {
 public:
  explicit TrimProgress(qv::IQVCoreContext* context) {
    if (context == nullptr || !context->GetControlFlags().showUndoTrim) {
      return;
    }
    qv::IWindow* frame = context->GetFrameWindow();
    qv::IWindowFactory* factory = context->GetWindowFactory();
    if (frame == nullptr || frame->GetPeer() == nullptr || factory == nullptr) {
      return;
    }
    m_framePeer = frame->GetPeer();
    auto window = std::make_unique<qv::dlg::ProcessDlg>("Please wait...");
    const qv::dlg::ProcessDlg::Rect rect = qv::dlg::ProcessDlg::CentredRect(m_framePeer->GetWindowRect());
    m_lifetime = window->Lifetime();
    // The native window owns it once made; a failed creation leaves it ours.
    if (!factory->CreateTopLevelWindow(*window, rect)) {
      return;
    }
    m_window = window.release();
    m_window->SetMessage("Trimming undo list...");
  }

  ~TrimProgress() {
    if (qv::dlg::ProcessDlg* window = Window(); window != nullptr) {
      window->GetPeer()->Destroy();
    }
  }

  TrimProgress(const TrimProgress&) = delete;
  TrimProgress& operator=(const TrimProgress&) = delete;

  // Lets the frame window's peer dispatch the progress window's messages.
  void Pump() {
    if (qv::dlg::ProcessDlg* window = Window(); window != nullptr) {
      m_framePeer->PumpMessagesFor(window);
    }
  }

 private:
  qv::dlg::ProcessDlg* Window() const { return m_lifetime.expired() ? nullptr : m_window; }

  qv::IWindowPeer* m_framePeer = nullptr;
  qv::dlg::ProcessDlg* m_window = nullptr;
  std::weak_ptr<const void> m_lifetime;
};

}  // namespace

void Undo::RecordList::PushBack(UndoObject record) {
  if (record.IsMarker()) {
    ++m_markers;
  }
  m_records.push_back(std::move(record));
}

UndoObject Undo::RecordList::TakeBack() {
  UndoObject record = std::move(m_records.back());
  m_records.pop_back();
  if (record.IsMarker()) {
    --m_markers;
  }
  return record;
}

void Undo::RecordList::PopFront() {
  if (m_records.front().IsMarker()) {
    --m_markers;
  }
  m_records.pop_front();
}

void Undo::RecordList::Clear() {
  // Swapped out first, so that code run by the release of an object sees the
  // list already empty.
  std::deque<UndoObject> old;
  old.swap(m_records);
  m_markers = 0;
}

Undo::Undo(qv::IQVCoreContext* context, qv::IUndoManager* undoManager)
    : m_context(context), m_undoManager(undoManager) {}

Undo::~Undo() = default;

void Undo::Register(const std::shared_ptr<const qv::IUndoable>& object,
                    const std::shared_ptr<const qv::IUndoable>& savedCopy, const std::string& name) {
  if (m_undoManager == nullptr || !m_undoManager->IsUndoEnabled()) {
    return;
  }
  if (object && savedCopy) {
    m_undoList.PushBack(UndoObject::MakeChanged(object, savedCopy));
  } else if (object) {
    m_undoList.PushBack(UndoObject::MakeAdded(object));
  } else if (savedCopy) {
    m_undoList.PushBack(UndoObject::MakeRemoved(savedCopy));
  } else {
    CloseOpenOperation(m_undoList);
    m_undoList.PushBack(UndoObject::MakeMarker(name));
  }
  Trim();
}

void Undo::RegisterActions(Action undoAction, Action redoAction, const std::string& name) {
  if (m_undoManager == nullptr || !m_undoManager->IsUndoEnabled()) {
    return;
  }
  m_undoList.PushBack(UndoObject::MakeAction(std::move(undoAction), std::move(redoAction), name));
}

void Undo::CloseOpenOperation(RecordList& list) {
  if (list.Empty() || list.Back().IsMarker() || list.MarkerCount() == 0) {
    return;
  }
  const std::string name = NewestMarkerName(list);
  list.PushBack(UndoObject::MakeMarker(name));
}

std::string Undo::NewestMarkerName(const RecordList& list) {
  if (list.MarkerCount() == 0) {
    return {};
  }
  const auto& records = list.Records();
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (it->IsMarker()) {
      return it->GetName();
    }
  }
  return {};
}

void Undo::Trim() {
  if (m_limit < 0 || m_undoList.MarkerCount() <= kMarkersKeptUntrimmed) {
    return;
  }
  std::int64_t excess = static_cast<std::int64_t>(m_undoList.Size()) - m_limit;
  if (excess <= 0) {
    return;
  }
  TrimProgress progress(m_context);
  // At least the excess leaves, and then up to the next marker, so that the
  // list starts at an operation boundary again.
  while (!m_undoList.Empty() && !(excess <= 0 && m_undoList.Front().IsMarker())) {
    m_undoList.PopFront();
    --excess;
    progress.Pump();
  }
}

void Undo::DumpUndoList() const {
  Dump("undo", m_undoList);
  Dump("redo", m_redoList);
}

void Undo::Dump(const char* title, const RecordList& list) {
  QV_LOG_DEBUG("{} list: {} records, {} markers", title, list.Size(), list.MarkerCount());
  std::size_t index = 0;
  for (const UndoObject& record : list.Records()) {
    const auto* persistable = dynamic_cast<const qv::IPersistable*>(record.GetObject().get());
    QV_LOG_DEBUG("{} [{}] kind {} name \"{}\" object id {}", title, index++, static_cast<int>(record.GetKind()),
                 record.GetName(), persistable != nullptr ? persistable->GetId() : 0);
  }
}

void Undo::Reset() { ClearUndoList(true); }

void Undo::PerformUndo(const std::shared_ptr<qv::ISong>& song) { MoveOperation(m_undoList, m_redoList, song); }

void Undo::PerformRedo(const std::shared_ptr<qv::ISong>& song) { MoveOperation(m_redoList, m_undoList, song); }

void Undo::MoveOperation(RecordList& from, RecordList& to, const std::shared_ptr<qv::ISong>& song) {
  if (from.Size() < 2) {
    return;
  }
  CloseOpenOperation(from);
  // The opening marker of the newest operation: the newest marker before the
  // newest record.
  const auto& records = from.Records();
  std::size_t count = 0;
  bool found = false;
  for (std::size_t i = records.size() - 1; i > 0; --i) {
    if (records[i - 1].IsMarker()) {
      count = records.size() - (i - 1);
      found = true;
      break;
    }
  }
  if (!found) {
    return;
  }
  // Newest first: the closing marker leaves first and the opening marker
  // last, so the operation arrives with the same shape and its records in the
  // order in which they must be applied again.
  qv::dlg::DelayedProgress progress(m_context);
  for (std::size_t i = 0; i < count && !from.Empty(); ++i) {
    progress.Step();
    UndoObject record = from.TakeBack();
    Apply(record, to, song);
  }
}

namespace {

// The record's object as the song files it; an undo of a large edit applies
// a record for each object, and the cast is kept per class.
std::shared_ptr<const qv::IPersistable> PersistableOfRecord(const UndoObject::ObjectPtr& object) {
  if (const qv::MusicObjectBase* music = qv::MusicObjectOfUndoable(object.get())) {
    return std::shared_ptr<const qv::IPersistable>(object, static_cast<const qv::IPersistable*>(music));
  }
  return std::dynamic_pointer_cast<const qv::IPersistable>(object);
}

}  // namespace

void Undo::Apply(UndoObject& record, RecordList& to, const std::shared_ptr<qv::ISong>& song) {
  const UndoObject::ObjectPtr& object = record.GetObject();
  switch (record.GetKind()) {
    case UndoObject::Kind::Marker:
      to.PushBack(record);
      return;
    case UndoObject::Kind::Added: {
      if (!object) {
        return;
      }
      if (const auto persistable = PersistableOfRecord(object); persistable && song) {
        song->DetachFromList(persistable, qv::ShouldDelete::Keep);
      }
      to.PushBack(UndoObject::MakeRemoved(object));
      break;
    }
    case UndoObject::Kind::Removed: {
      if (!object) {
        return;
      }
      // The record holds the song's own object; the const only keeps the
      // record from changing it.
      if (const auto persistable = std::const_pointer_cast<qv::IPersistable>(PersistableOfRecord(object));
          persistable && song) {
        // The very object that was taken out goes back in. Filing it in
        // merge mode would fold a key signature, clef or global into an
        // equivalent one that the same operation also brings back (two
        // merged clefs landing on one stave and tick), and that one would
        // be lost.
        song->AddToList(persistable, qv::bl::ListUtils::kInsertMode);
      }
      to.PushBack(UndoObject::MakeAdded(object));
      break;
    }
    case UndoObject::Kind::Changed: {
      if (!object) {
        return;
      }
      std::shared_ptr<const qv::IUndoable> fresh = object->Clone();
      std::const_pointer_cast<qv::IUndoable>(object)->RestoreUndoData(record.GetSavedCopy());
      to.PushBack(UndoObject::MakeChanged(object, std::move(fresh)));
      if (song) {
        if (qv::ISelectList* selection = song->GetSelectList(); selection != nullptr) {
          const qv::MusicObjectBase* music = qv::MusicObjectOfUndoable(object.get());
          selection->RemoveObject(music != nullptr ? static_cast<const qv::ISelectable*>(music)
                                                   : dynamic_cast<const qv::ISelectable*>(object.get()));
        }
      }
      break;
    }
    case UndoObject::Kind::Action:
      if (record.GetUndoAction()) {
        record.GetUndoAction()();
      }
      to.PushBack(UndoObject::MakeAction(record.GetRedoAction(), record.GetUndoAction(), record.GetName()));
      return;
  }
  record.ReleaseData();
}

std::string Undo::UndoName() const { return NewestMarkerName(m_undoList); }

std::string Undo::RedoName() const { return NewestMarkerName(m_redoList); }

void Undo::EndOperation() {}

void Undo::ClearUndoList(bool /*flag*/) { m_undoList.Clear(); }

void Undo::ClearUndoList() { m_undoList.Clear(); }

void Undo::ClearRedoList(bool /*flag*/) { m_redoList.Clear(); }

std::uint64_t Undo::GetUndoCount() const { return m_undoList.Size(); }

std::uint64_t Undo::GetRedoCount() const { return m_redoList.Size(); }

bool Undo::CanUndo() const { return m_undoList.Size() > 1; }

bool Undo::IsUndoListEmpty() const { return m_undoList.Empty(); }

bool Undo::IsRedoListEmpty() const { return m_redoList.Empty(); }

void Undo::SetLimit(int limit) { m_limit = limit; }

int Undo::GetLimit() const { return m_limit; }
