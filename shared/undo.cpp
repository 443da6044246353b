#include "shared/undo.h"

#include <algorithm>
#include <unordered_set>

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

namespace {
// A store as read from an archive, before the store takes it.
struct ReadStore {
  const std::vector<CUndoableObject*>& objects;
  const std::vector<CActionArray*>& ring;  // empty without the history
  int top, buf;
  bool can_undo;
  const CActionArray* current;  // the step being filled
  const CObject* owner;
};

// Whether what was read can be taken: the steps are walked as the store
// walks them (redo forward from the current step to the top, undo back from
// it), each add and remove fits the list as it was at its step, and every
// object read (loaded) has exactly one owner: the list, the ring (steps), a
// step (entries), an entry whose object is out of the list at that point (a
// remove to undo, an add to redo), or a change entry (its old copy). The
// count of an object's owners then stays the same through any undo or redo,
// so nothing leaks and nothing is destroyed twice.
bool read_store_holds(const ReadStore& r, const std::vector<CObject*>& loaded) {
  const std::unordered_set<const CObject*> fresh(loaded.begin(), loaded.end());
  std::unordered_set<const CObject*> owned;
  auto own = [&](const CObject* o) { return fresh.count(o) && owned.insert(o).second; };
  if (r.owner && fresh.count(r.owner)) return false;  // the owner is a reference, owned elsewhere
  for (const CUndoableObject* o : r.objects)
    if (!o || !own(o)) return false;

  const int n = static_cast<int>(r.ring.size());
  std::vector<int> redo, undo;
  std::vector<char> walked(n, 0);
  if (n && r.ring[r.top] && !(r.top == r.buf && r.can_undo)) {
    for (int slot = r.buf;;) {
      slot = slot + 1 == n ? 0 : slot + 1;
      if (!r.ring[slot]) return false;  // redo would step into an empty slot
      redo.push_back(slot);
      walked[slot] = 1;
      if (slot == r.top) break;
    }
  }
  if (n && r.can_undo)
    for (int slot = r.buf; r.ring[slot] && !walked[slot]; slot = slot == 0 ? n - 1 : slot - 1) {
      undo.push_back(slot);
      walked[slot] = 1;
    }
  for (int slot = 0; slot < n; ++slot)
    if (r.ring[slot] && !walked[slot]) return false;  // a step neither walk reaches
  if (r.current && (!n || r.current != r.ring[r.top])) return false;

  // One side of the history from the present list: undone (back) or redone.
  auto side = [&](const std::vector<int>& slots, bool undoing) {
    std::unordered_set<const CUndoableObject*> list(r.objects.begin(), r.objects.end());
    for (int slot : slots) {
      const CActionArray* step = r.ring[slot];
      if (!own(step)) return false;
      const size_t count = step->GetSize();
      for (size_t k = 0; k < count; ++k) {
        const CUndoInfo* info = step->GetAt(undoing ? count - 1 - k : k);
        if (!info || !own(info)) return false;
        const CUndoableObject* object = info->GetObjectA();
        const BYTE action = info->GetAction();
        if (!object || action < 1 || action > 3) return false;
        const bool present = list.count(object) != 0;
        if (action == 3) {
          if (!present || (info->GetOldObject() && !own(info->GetOldObject()))) return false;
        } else if ((action == 1) == undoing) {  // leaves the list: undoing an add, redoing a remove
          if (!present) return false;
          list.erase(object);
        } else {  // comes back: the entry owns the object while it is out
          if (present || !own(object)) return false;
          list.insert(object);
        }
      }
    }
    return true;
  };
  return side(undo, true) && side(redo, false) && owned.size() == fresh.size();
}
}  // namespace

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
  // archive, or one whose objects are not each owned once (the objects read
  // here own no other objects), the store drops them and every object read
  // here is deleted once.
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
    std::vector<CActionArray*> ring;
    if (m_bSerializeUndo) {
      ar.ReadObjectArray(ring, &CActionArray::classCActionArray);
      if (ring.empty() || top < 0 || buf < 0 || top >= static_cast<int>(ring.size()) ||
          buf >= static_cast<int>(ring.size()))
        throw ArchiveError("bad undo history");  // no history rather than a broken one
    }
    if (!read_store_holds({m_arrObjects, ring, top, buf, can_undo != 0, m_pCurAction, m_pUndoOwner},
                          ar.LoadedSince(mark)))
      throw ArchiveError("bad undo history");
    if (m_bSerializeUndo) {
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
