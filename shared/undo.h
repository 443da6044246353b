// Undo and redo for a document's objects. The document keeps its objects
// in a CUndoStorArray; every addition, removal and change goes through the
// store, which records it. Consecutive entries with the same action number
// form one step; steps live in a ring whose size is the undo depth.
//
// Action numbers: a caller's number groups entries into one step; -2 asks
// for a number no step in the ring uses; -1 records nothing (then a removed
// object and an old copy stay with the caller).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/win_types.h"

class CUndoableObject : public CObject {
  SV_DECLARE_SERIAL(CUndoableObject)
 public:
  CUndoableObject() = default;
  // Deletes the object (nothing for null).
  virtual void Destroy();
  // An entry for this object is undone or redone: action 1 add, 2 remove,
  // 3 change (other is the copy saved with it). A derived class restores
  // its state and may add itself to changed.
  virtual void UndoAction(BYTE action, std::vector<void*>* changed, CObject* owner,
                          CUndoableObject* other);
  void Serialize(CArchive& ar) override;
};

class CUndoInfo : public CObject {
  SV_DECLARE_SERIAL(CUndoInfo)
 public:
  CUndoInfo() = default;
  void SetInfo(CUndoableObject* object, uint32_t index, BYTE action, CUndoableObject* oldObject);
  void GetInfo(CUndoableObject*& object, uint32_t& index, BYTE& action,
               CUndoableObject*& oldObject) const;
  BYTE GetAction() const { return m_nAction; }
  uint32_t GetIndex() const { return m_nIndex; }
  CUndoableObject* GetObjectA() const { return m_pObject; }
  CUndoableObject* GetOldObject() const { return m_pOldObject; }
  void Serialize(CArchive& ar) override;

 protected:
  BYTE m_nAction = 0;
  uint32_t m_nIndex = 0;
  CUndoableObject* m_pObject = nullptr;
  CUndoableObject* m_pOldObject = nullptr;
};

// One undo step: its entries (CUndoInfo) in recording order.
class CActionArray : public CObArray {
  SV_DECLARE_SERIAL(CActionArray)
 public:
  CActionArray() = default;
  void SetActionNr(int nr) { m_nActionNr = nr; }
  int GetActionNr() const { return m_nActionNr; }
  size_t GetSize() const { return m_arr.size(); }
  CUndoInfo* GetAt(size_t i) const { return static_cast<CUndoInfo*>(m_arr[i]); }
  void Serialize(CArchive& ar) override;

 protected:
  int32_t m_nActionNr = 0;
};

class CUndoStorArray : public CObject {
  SV_DECLARE_SERIAL(CUndoStorArray)
 public:
  CUndoStorArray();
  ~CUndoStorArray() override;
  CUndoStorArray(const CUndoStorArray&) = delete;
  CUndoStorArray& operator=(const CUndoStorArray&) = delete;

  // Each returns the action number recorded with (Add of an object already
  // listed: actionNr, nothing recorded).
  int Add(CUndoableObject* object, int actionNr);
  // index -2 the front, -1 the end.
  int InsertAt(CUndoableObject* object, int index, int actionNr);
  // The removed object belongs to its entry from now on.
  int Remove(CUndoableObject* object, int actionNr);
  // oldCopy (the object's state before the change) belongs to the entry.
  int Change(CUndoableObject* object, CUndoableObject* oldCopy, int actionNr);
  // keepRedo 0 drops what could be redone.
  int Undo(std::vector<void*>* changed, int keepRedo);
  int Redo(std::vector<void*>* changed);
  int CanUndo() const;
  int CanRedo() const;
  CUndoInfo* UndoObj() const;
  CUndoInfo* RedoObj() const;
  void SetUndoBufSize(int size);
  int GetUndoBufSize() const { return static_cast<int>(m_arrBuffer.size()); }
  void ClearUndoRedoBuffer();
  // Drops every step and deletes every object.
  void RemoveAll();
  CUndoableObject* GetObjectA(int index) const;
  int GetObjectIndex(CUndoableObject* object) const { return Find(object); }
  int GetObjectCount() const { return static_cast<int>(m_arrObjects.size()); }
  // The present state becomes the saved one.
  void SetSaved();
  // TRUE unless the objects are in the state of the last SetSaved.
  int IsModified() const;
  void SetUndoDocument(CDocument* doc) { m_pUndoDocument = doc; }
  void SetUndoOwner(CObject* owner) { m_pUndoOwner = owner; }
  void SetAllowSerialize(int allow) { m_bAllowSerialize = allow; }
  void SetSerializeUndo(int withUndo) { m_bSerializeUndo = withUndo; }
  void Serialize(CArchive& ar) override;

 protected:
  virtual void ObjectVirtualRemoved(CUndoableObject*) {}
  void AddAction(CUndoableObject* object, uint32_t index, BYTE action, int actionNr,
                 CUndoableObject* oldObject);
  void UndoAction(CUndoInfo* info, BYTE action, std::vector<void*>* changed);
  void RemoveUndoElement(int slot, bool isRedo);
  void ResetRedo();
  void ForceUndoToIndex(int size);
  static BYTE FromRedoToUndo(BYTE action) { return action == 1 ? 2 : action == 2 ? 1 : action; }
  int GetFirstNewActionNr() const;
  int Find(CUndoableObject* object) const;
  void CheckModified();
  int IncreaseBufIndex(int slot) const;
  int DecreaseBufIndex(int slot) const;

  int32_t m_nActionNr = 0;
  int32_t m_nBufIndex = 0;
  int32_t m_nTopIndex = 0;
  std::vector<CUndoableObject*> m_arrObjects;
  std::vector<CActionArray*> m_arrBuffer;
  CActionArray* m_pCurAction = nullptr;
  CDocument* m_pUndoDocument = nullptr;
  CObject* m_pUndoOwner = nullptr;
  int32_t m_bCanUndo = 0;
  int32_t m_bAllowSerialize = 1;
  int32_t m_bSerializeUndo = 1;

 private:
  CActionArray* CurrentStep() const;
  // The saved state is the step that was current at SetSaved (null: before
  // the oldest step in the ring), or lost once that step was dropped.
  CActionArray* m_pSavedStep = nullptr;
  bool m_bSavedLost = false;
};
