#pragma once

// The undo and redo lists of the program (one per undo manager, for the whole
// run). See IUndo for the shape of the lists.
//
// Each list keeps a count of its markers beside its records, so that the
// trimming after every Register does not rescan the whole list: a long
// history of small operations would otherwise cost time in proportion to its
// length on every edit.

#include <cstddef>
#include <deque>

#include "qvcleancore/undo/iundo.h"
#include "qvcleancore/undo/undoobject.h"

namespace qv {
class IQVCoreContext;
class IUndoManager;
}  // namespace qv

class Undo final : public qv::IUndo {
 public:
  static constexpr int kDefaultLimit = 50000;
  // Trimming only starts once the undo list holds more markers than this.
  static constexpr std::size_t kMarkersKeptUntrimmed = 10;

  // The context may be null. The undo manager decides whether recording is on.
  Undo(qv::IQVCoreContext* context, qv::IUndoManager* undoManager);
  ~Undo() override;
  Undo(const Undo&) = delete;
  Undo& operator=(const Undo&) = delete;

  void Register(const std::shared_ptr<const qv::IUndoable>& object,
                const std::shared_ptr<const qv::IUndoable>& savedCopy, const std::string& name) override;
  void RegisterActions(Action undoAction, Action redoAction, const std::string& name) override;
  void DumpUndoList() const override;
  void Reset() override;
  void PerformUndo(const std::shared_ptr<qv::ISong>& song) override;
  void PerformRedo(const std::shared_ptr<qv::ISong>& song) override;
  std::string UndoName() const override;
  std::string RedoName() const override;
  void EndOperation() override;
  void ClearUndoList(bool flag) override;
  void ClearUndoList() override;
  void ClearRedoList(bool flag) override;
  std::uint64_t GetUndoCount() const override;
  std::uint64_t GetRedoCount() const override;
  bool CanUndo() const override;
  bool IsUndoListEmpty() const override;
  bool IsRedoListEmpty() const override;
  void SetLimit(int limit) override;
  int GetLimit() const override;

  // The records, oldest first, for inspection.
  const std::deque<UndoObject>& UndoRecords() const { return m_undoList.Records(); }
  const std::deque<UndoObject>& RedoRecords() const { return m_redoList.Records(); }

 private:
  // Records oldest first, with the number of markers among them.
  class RecordList {
   public:
    void PushBack(UndoObject record);
    UndoObject TakeBack();
    void PopFront();
    void Clear();
    bool Empty() const { return m_records.empty(); }
    std::size_t Size() const { return m_records.size(); }
    std::size_t MarkerCount() const { return m_markers; }
    const UndoObject& Front() const { return m_records.front(); }
    const UndoObject& Back() const { return m_records.back(); }
    const std::deque<UndoObject>& Records() const { return m_records; }

   private:
    std::deque<UndoObject> m_records;
    std::size_t m_markers = 0;
  };

  // Appends a closing marker when the newest record is not a marker.
  static void CloseOpenOperation(RecordList& list);
  static std::string NewestMarkerName(const RecordList& list);
  void Trim();
  void MoveOperation(RecordList& from, RecordList& to, const std::shared_ptr<qv::ISong>& song);
  static void Apply(UndoObject& record, RecordList& to, const std::shared_ptr<qv::ISong>& song);
  static void Dump(const char* title, const RecordList& list);

  qv::IQVCoreContext* m_context;
  qv::IUndoManager* m_undoManager;
  RecordList m_undoList;
  RecordList m_redoList;
  int m_limit = kDefaultLimit;
};
