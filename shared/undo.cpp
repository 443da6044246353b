#include "shared/undo.h"

#include <algorithm>

SV_IMPLEMENT_SERIAL(CUndoableObject, CObject, VERSIONABLE_SCHEMA | 100)
SV_IMPLEMENT_SERIAL(CUndoInfo, CObject, VERSIONABLE_SCHEMA | 100)
SV_IMPLEMENT_SERIAL(CActionArray, CObArray, VERSIONABLE_SCHEMA | 100)
SV_IMPLEMENT_SERIAL(CUndoStorArray, CObject, VERSIONABLE_SCHEMA | 100)

void CUndoableObject::Destroy() { delete this; }

void CUndoableObject::UndoAction(BYTE, std::vector<void*>*, CObject*, CUndoableObject*) {}

void CUndoableObject::Serialize(CArchive&) {}

void CUndoInfo::SetInfo(CUndoableObject* object, uint32_t index, BYTE action,
                        CUndoableObject* oldObject) {
  m_pObject = object;
  m_nIndex = index;
  m_nAction = action;
  m_pOldObject = oldObject;
}

void CUndoInfo::GetInfo(CUndoableObject*& object, uint32_t& index, BYTE& action,
                        CUndoableObject*& oldObject) const {
  object = m_pObject;
  index = m_nIndex;
  action = m_nAction;
  oldObject = m_pOldObject;
}

void CUndoInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nAction;
    ar.WriteObject(m_pObject);
    ar.WriteObject(m_pOldObject);
    ar << m_nIndex;
  } else {
    ar >> m_nAction;
    m_pObject = static_cast<CUndoableObject*>(ar.ReadObject(&CUndoableObject::classCUndoableObject));
    m_pOldObject = static_cast<CUndoableObject*>(ar.ReadObject(&CUndoableObject::classCUndoableObject));
    ar >> m_nIndex;
  }
}

void CActionArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nActionNr;
    ar.WriteClass(&CObArray::classCObArray);
    ar.WriteObjectArray(m_arr);
  } else {
    ar >> m_nActionNr;
    ar.ReadClass(&CObArray::classCObArray);
    m_arr.clear();
    ar.ReadObjectArray(m_arr, &CUndoInfo::classCUndoInfo);
  }
}

CUndoStorArray::CUndoStorArray() : m_arrBuffer(1, nullptr) {}

CUndoStorArray::~CUndoStorArray() { RemoveAll(); }

int CUndoStorArray::IncreaseBufIndex(int slot) const {
  return slot + 1 >= static_cast<int>(m_arrBuffer.size()) ? 0 : slot + 1;
}

int CUndoStorArray::DecreaseBufIndex(int slot) const {
  return slot == 0 ? static_cast<int>(m_arrBuffer.size()) - 1 : slot - 1;
}

int CUndoStorArray::Find(CUndoableObject* object) const {
  auto it = std::find(m_arrObjects.begin(), m_arrObjects.end(), object);
  return it == m_arrObjects.end() ? -1 : static_cast<int>(it - m_arrObjects.begin());
}

CUndoableObject* CUndoStorArray::GetObjectA(int index) const {
  return index < 0 || index >= GetObjectCount() ? nullptr : m_arrObjects[index];
}

int CUndoStorArray::CanUndo() const { return m_arrBuffer[m_nBufIndex] && m_bCanUndo; }

int CUndoStorArray::CanRedo() const {
  return m_arrBuffer[m_nTopIndex] && !(m_nTopIndex == m_nBufIndex && m_bCanUndo);
}

CUndoInfo* CUndoStorArray::UndoObj() const {
  CActionArray* step = m_arrBuffer[m_nBufIndex];
  return step && step->GetSize() ? step->GetAt(step->GetSize() - 1) : nullptr;
}

CUndoInfo* CUndoStorArray::RedoObj() const {
  CActionArray* step = m_arrBuffer[IncreaseBufIndex(m_nBufIndex)];
  return step && step->GetSize() ? step->GetAt(step->GetSize() - 1) : nullptr;
}

CActionArray* CUndoStorArray::CurrentStep() const { return CanUndo() ? m_arrBuffer[m_nBufIndex] : nullptr; }

void CUndoStorArray::SetSaved() {
  m_pSavedStep = CurrentStep();
  m_bSavedLost = false;
}

int CUndoStorArray::IsModified() const { return m_bSavedLost || CurrentStep() != m_pSavedStep; }

void CUndoStorArray::CheckModified() {
  if (m_pUndoDocument) m_pUndoDocument->SetModifiedFlag(IsModified());
}

int CUndoStorArray::GetFirstNewActionNr() const {
  for (int nr = 0;; ++nr) {
    bool used = false;
    for (CActionArray* step : m_arrBuffer) used = used || (step && step->GetActionNr() == nr);
    if (!used) return nr;
  }
}

void CUndoStorArray::RemoveUndoElement(int slot, bool isRedo) {
  CActionArray* step = m_arrBuffer[slot];
  if (!step) return;
  if (isRedo && step == m_pSavedStep) m_bSavedLost = true;
  for (size_t i = 0; i < step->GetSize(); ++i) {
    CUndoInfo* info = step->GetAt(i);
    BYTE action = isRedo ? FromRedoToUndo(info->GetAction()) : info->GetAction();
    if (action == 2 && info->GetObjectA()) info->GetObjectA()->Destroy();  // out of the list
    if (action == 3) delete info->GetOldObject();
    delete info;
  }
  if (m_pCurAction == step) m_pCurAction = nullptr;
  delete step;
  m_arrBuffer[slot] = nullptr;
}

// The oldest step leaves the ring: the state before it is gone for good.
static void forget_oldest(CActionArray* step, CActionArray*& saved, bool& lost) {
  if (lost) return;
  if (saved == step)
    saved = nullptr;
  else if (!saved)
    lost = true;
}

void CUndoStorArray::ResetRedo() {
  int slot = m_nBufIndex;
  while (CanRedo()) {
    slot = IncreaseBufIndex(slot);
    RemoveUndoElement(slot, true);
  }
  m_nTopIndex = m_nBufIndex;
}

void CUndoStorArray::AddAction(CUndoableObject* object, uint32_t index, BYTE action, int actionNr,
                               CUndoableObject* oldObject) {
  if (actionNr == -2) {
    m_nActionNr = GetFirstNewActionNr();
  } else {
    m_nActionNr = actionNr;
    if (actionNr == -1) {
      CheckModified();
      return;
    }
  }
  auto* info = new CUndoInfo;
  info->SetInfo(object, index, action, oldObject);
  ResetRedo();
  if (!m_pCurAction || m_pCurAction->GetActionNr() != m_nActionNr) {
    auto* step = new CActionArray;
    step->SetActionNr(m_nActionNr);
    m_nBufIndex = IncreaseBufIndex(m_nBufIndex);
    m_bCanUndo = 1;
    if (m_arrBuffer[m_nBufIndex]) {
      forget_oldest(m_arrBuffer[m_nBufIndex], m_pSavedStep, m_bSavedLost);
      RemoveUndoElement(m_nBufIndex, false);
    }
    m_arrBuffer[m_nBufIndex] = step;
    m_nTopIndex = m_nBufIndex;
    m_pCurAction = step;
  }
  m_pCurAction->m_arr.push_back(info);
  CheckModified();
}

int CUndoStorArray::Add(CUndoableObject* object, int actionNr) { return InsertAt(object, -1, actionNr); }

int CUndoStorArray::InsertAt(CUndoableObject* object, int index, int actionNr) {
  if (!object || Find(object) >= 0) return actionNr;
  ObjectVirtualRemoved(object);
  int count = GetObjectCount();
  if (index == -2) index = 0;
  if (index < 0 || index > count) index = count;
  AddAction(object, static_cast<uint32_t>(index), 1, actionNr, nullptr);
  m_arrObjects.insert(m_arrObjects.begin() + index, object);
  return m_nActionNr;
}

int CUndoStorArray::Remove(CUndoableObject* object, int actionNr) {
  int i = Find(object);
  if (i >= 0) {
    AddAction(object, static_cast<uint32_t>(i), 2, actionNr, nullptr);
    m_arrObjects.erase(m_arrObjects.begin() + i);
  }
  return m_nActionNr;
}

int CUndoStorArray::Change(CUndoableObject* object, CUndoableObject* oldCopy, int actionNr) {
  int i = Find(object);
  if (i >= 0) AddAction(object, static_cast<uint32_t>(i), 3, actionNr, oldCopy);
  return m_nActionNr;
}

void CUndoStorArray::UndoAction(CUndoInfo* info, BYTE action, std::vector<void*>* changed) {
  CUndoableObject* object = info->GetObjectA();
  size_t index = info->GetIndex();
  if (action == 1) {
    int i = index < m_arrObjects.size() && m_arrObjects[index] == object ? static_cast<int>(index) : Find(object);
    if (i >= 0) m_arrObjects.erase(m_arrObjects.begin() + i);
  } else if (action == 2) {
    m_arrObjects.insert(m_arrObjects.begin() + std::min(index, m_arrObjects.size()), object);
  }
  if (object) object->UndoAction(action, changed, m_pUndoOwner, info->GetOldObject());
}

int CUndoStorArray::Undo(std::vector<void*>* changed, int keepRedo) {
  if (!CanUndo()) return 0;
  CActionArray* step = m_arrBuffer[m_nBufIndex];
  for (size_t i = step->GetSize(); i-- > 0;) UndoAction(step->GetAt(i), step->GetAt(i)->GetAction(), changed);
  m_nBufIndex = DecreaseBufIndex(m_nBufIndex);
  if (m_nBufIndex == m_nTopIndex) m_bCanUndo = 0;
  if (!keepRedo) ResetRedo();
  CheckModified();
  return 0;
}

int CUndoStorArray::Redo(std::vector<void*>* changed) {
  if (!CanRedo()) return 0;
  m_nBufIndex = IncreaseBufIndex(m_nBufIndex);
  m_bCanUndo = 1;
  CActionArray* step = m_arrBuffer[m_nBufIndex];
  for (size_t i = 0; i < step->GetSize(); ++i)
    UndoAction(step->GetAt(i), FromRedoToUndo(step->GetAt(i)->GetAction()), changed);
  CheckModified();
  return 0;
}

// Lays the undoable steps out oldest to newest ending in slot size - 1 of
// a ring of size slots, releasing the oldest ones that do not fit.
void CUndoStorArray::ForceUndoToIndex(int size) {
  std::vector<CActionArray*> steps;  // newest first
  bool any = CanUndo();
  for (int slot = m_nBufIndex, n = 0; any && n < GetUndoBufSize() && m_arrBuffer[slot];
       ++n, slot = DecreaseBufIndex(slot)) {
    steps.push_back(m_arrBuffer[slot]);
    m_arrBuffer[slot] = nullptr;
  }
  while (static_cast<int>(steps.size()) > size) {
    int slot = 0;
    m_arrBuffer[slot] = steps.back();
    steps.pop_back();
    forget_oldest(m_arrBuffer[slot], m_pSavedStep, m_bSavedLost);
    RemoveUndoElement(slot, false);
  }
  m_arrBuffer.assign(size, nullptr);
  for (size_t i = 0; i < steps.size(); ++i) m_arrBuffer[size - 1 - i] = steps[i];
  m_nBufIndex = m_nTopIndex = size - 1;
  m_bCanUndo = !steps.empty();
}

void CUndoStorArray::SetUndoBufSize(int size) {
  if (size < 1) size = 1;
  if (size == GetUndoBufSize()) return;
  ResetRedo();
  ForceUndoToIndex(size);
}

void CUndoStorArray::ClearUndoRedoBuffer() {
  bool modified = IsModified();
  ResetRedo();
  while (CanUndo()) {
    RemoveUndoElement(m_nBufIndex, false);
    m_nBufIndex = DecreaseBufIndex(m_nBufIndex);
  }
  m_nTopIndex = m_nBufIndex;
  m_bCanUndo = 0;
  m_pCurAction = nullptr;
  m_pSavedStep = nullptr;
  m_bSavedLost = modified;
}

void CUndoStorArray::RemoveAll() {
  ClearUndoRedoBuffer();
  for (CUndoableObject* o : m_arrObjects)
    if (o) o->Destroy();
  m_arrObjects.clear();
}

void CUndoStorArray::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_bAllowSerialize;
    if (!m_bAllowSerialize) return;
    ar.WriteObject(m_pUndoOwner);
    ar << m_bSerializeUndo;
    if (m_bSerializeUndo) {
      ar << m_nTopIndex << m_nBufIndex << m_bCanUndo << m_nActionNr;
      ar.WriteObject(m_pCurAction);
    }
    ar.WriteObjectArray(m_arrObjects);
    if (m_bSerializeUndo) ar.WriteObjectArray(m_arrBuffer);
    return;
  }
  ar >> m_bAllowSerialize;
  if (!m_bAllowSerialize) return;
  RemoveAll();
  // The store, its steps and their entries hold plain pointers: on a damaged
  // archive the store drops them and every object read here is deleted once.
  size_t mark = ar.LoadMark();
  try {
    m_pUndoOwner = ar.ReadObject(nullptr);
    ar >> m_bSerializeUndo;
    int32_t top = 0, buf = 0, can_undo = 0;
    if (m_bSerializeUndo) {
      ar >> top >> buf >> can_undo >> m_nActionNr;
      m_pCurAction = static_cast<CActionArray*>(ar.ReadObject(&CActionArray::classCActionArray));
    }
    ar.ReadObjectArray(m_arrObjects, &CUndoableObject::classCUndoableObject);
    if (m_bSerializeUndo) {
      std::vector<CActionArray*> ring;
      ar.ReadObjectArray(ring, &CActionArray::classCActionArray);
      if (ring.empty() || top < 0 || buf < 0 || top >= static_cast<int>(ring.size()) ||
          buf >= static_cast<int>(ring.size()))
        throw ArchiveError("bad undo history");  // no history rather than a broken one
      m_arrBuffer = std::move(ring);
      m_nTopIndex = top;
      m_nBufIndex = buf;
      m_bCanUndo = can_undo;
    }
  } catch (const ArchiveError&) {
    m_pUndoOwner = nullptr;
    m_pCurAction = nullptr;
    m_arrObjects.clear();
    ar.DeleteLoadedSince(mark);
    throw;
  }
  SetSaved();  // what was just read is the saved state
}
