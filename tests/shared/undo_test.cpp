// The undo store: steps, the ring, ownership and the saved state.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "shared/undo.h"

namespace {

// An object with a value; a change entry restores the value of its copy.
class Item : public CUndoableObject {
  SV_DECLARE_SERIAL(Item)
 public:
  Item() { ++alive; }
  explicit Item(int v) : value(v) { ++alive; }
  ~Item() override { --alive; }
  void UndoAction(BYTE action, std::vector<void*>* changed, CObject*, CUndoableObject* other) override {
    if (action == 3) std::swap(value, static_cast<Item*>(other)->value);
    if (changed) changed->push_back(this);
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << value;
    else
      ar >> value;
  }
  int32_t value = 0;
  static int alive;
};
int Item::alive = 0;
SV_IMPLEMENT_SERIAL(Item, CUndoableObject, 1)

class Doc : public CDocument {
 public:
  void SetModifiedFlag(int modified) override { flags.push_back(modified); }
  std::vector<int> flags;
};

std::vector<int> values(const CUndoStorArray& s) {
  std::vector<int> v;
  for (int i = 0; i < s.GetObjectCount(); ++i) v.push_back(static_cast<Item*>(s.GetObjectA(i))->value);
  return v;
}

class Undo : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(Item::alive, 0); }
};

TEST_F(Undo, StepsGroupEntriesAndUndoInReverse) {
  CUndoStorArray s;
  s.SetUndoBufSize(10);
  Item *a = new Item(1), *b = new Item(2), *c = new Item(3);
  EXPECT_EQ(s.Add(a, 7), 7);
  s.Add(b, 7);
  s.Add(c, 7);
  EXPECT_EQ(s.Add(a, 9), 9);  // already listed: nothing recorded
  std::vector<void*> changed;
  ASSERT_TRUE(s.CanUndo());
  s.Undo(&changed, TRUE);
  EXPECT_EQ(s.GetObjectCount(), 0);
  EXPECT_EQ(changed, (std::vector<void*>{c, b, a}));
  EXPECT_FALSE(s.CanUndo());
  ASSERT_TRUE(s.CanRedo());
  s.Redo(nullptr);
  EXPECT_EQ(values(s), (std::vector<int>{1, 2, 3}));

  // Remove, change and insert with numbers the store chooses.
  int nr = s.Remove(b, -2);
  EXPECT_EQ(nr, 0);  // 7 is in use, 0 is not
  Item* old_c = new Item(3);
  c->value = 30;
  s.Change(c, old_c, -2);
  s.InsertAt(new Item(0), -2, -2);
  EXPECT_EQ(values(s), (std::vector<int>{0, 1, 30}));
  EXPECT_EQ(s.UndoObj()->GetAction(), 1);
  s.Undo(nullptr, TRUE);
  s.Undo(nullptr, TRUE);
  EXPECT_EQ(values(s), (std::vector<int>{1, 3}));
  s.Undo(nullptr, TRUE);
  EXPECT_EQ(values(s), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(s.RedoObj()->GetAction(), 2);
  s.Redo(nullptr);
  s.Redo(nullptr);
  EXPECT_EQ(values(s), (std::vector<int>{1, 30}));
  // A new entry drops the undone insert; keepRedo 0 drops at once.
  s.Add(new Item(5), 40);
  EXPECT_FALSE(s.CanRedo());
  s.Undo(nullptr, FALSE);
  EXPECT_FALSE(s.CanRedo());
  // -1 records nothing; the removed object stays the caller's.
  s.Remove(a, -1);
  EXPECT_EQ(values(s), (std::vector<int>{30}));
  delete a;
}

TEST_F(Undo, TheRingForgetsItsOldestStep) {
  CUndoStorArray s;
  s.SetUndoBufSize(2);
  for (int i = 0; i < 3; ++i) s.Add(new Item(i), i);
  s.Undo(nullptr, TRUE);
  s.Undo(nullptr, TRUE);
  EXPECT_FALSE(s.CanUndo());
  s.Undo(nullptr, TRUE);  // the third does nothing
  EXPECT_EQ(values(s), (std::vector<int>{0}));
  s.Redo(nullptr);
  s.Redo(nullptr);
  EXPECT_EQ(values(s), (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(s.CanRedo());

  // Shrinking keeps the newest steps, growing keeps them all.
  s.SetUndoBufSize(5);
  s.Add(new Item(3), 3);
  s.SetUndoBufSize(1);
  s.Undo(nullptr, TRUE);
  EXPECT_FALSE(s.CanUndo());
  EXPECT_EQ(values(s), (std::vector<int>{0, 1, 2}));
  // Removed objects die with the entries that own them.
  s.Remove(s.GetObjectA(0), 8);
  s.Remove(s.GetObjectA(0), 9);
  EXPECT_EQ(Item::alive, 2);  // one removal still undoable
  s.ClearUndoRedoBuffer();
  EXPECT_EQ(Item::alive, 1);  // the removal can no longer be undone
  EXPECT_FALSE(s.CanUndo());
}

TEST_F(Undo, TheSavedStateIsAStep) {
  struct Case {
    const char* script;  // a: record a step, s: SetSaved, u: Undo keeping redo, r: Redo
    std::vector<int> modified;
  } cases[] = {
      {"sau", {1, 0}},
      {"saua", {1, 0, 1}},
      {"asua", {1, 1}},  // the saved step dropped by the new one: modified
      {"asur", {1, 0}},
      {"aasuua", {1, 1, 1}},
      {"sauar", {1, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    CUndoStorArray s;
    s.SetUndoBufSize(4);
    Doc doc;
    s.SetUndoDocument(&doc);
    std::vector<int> seen;  // after each step that follows the save
    int nr = 0;
    bool saved = false;
    for (const char* p = c.script; *p; ++p) {
      if (*p == 'a') s.Add(new Item(nr), nr), ++nr;
      if (*p == 'u') s.Undo(nullptr, TRUE);
      if (*p == 'r') s.Redo(nullptr);
      if (saved) seen.push_back(s.IsModified());
      if (*p == 's') s.SetSaved(), saved = true;
    }
    EXPECT_EQ(seen, c.modified) << c.script;
    EXPECT_EQ(doc.flags.back(), s.IsModified());
  }
  // A ring that overflowed past the saved state stays modified.
  CUndoStorArray s;
  s.SetUndoBufSize(2);
  s.SetSaved();
  for (int i = 0; i < 4; ++i) s.Add(new Item(i), i);
  s.Undo(nullptr, TRUE);
  s.Undo(nullptr, TRUE);
  EXPECT_TRUE(s.IsModified());
}

TEST_F(Undo, SavedWithItsHistoryUndoesAsBefore) {
  std::string with, without;
  {
    CUndoStorArray s;
    s.SetUndoBufSize(5);
    Item* a = new Item(1);
    s.Add(a, 1);
    s.Add(new Item(2), 1);
    Item* old = new Item(1);
    a->value = 10;
    s.Change(a, old, 2);
    s.Remove(s.GetObjectA(1), 3);
    s.Undo(nullptr, TRUE);  // one step to redo
    CArchive out(&with, CArchive::store);
    s.Serialize(out);
    s.SetSerializeUndo(FALSE);
    CArchive out2(&without, CArchive::store);
    s.Serialize(out2);
  }
  EXPECT_EQ(Item::alive, 0);
  CUndoStorArray s;
  CArchive in(&with, CArchive::load);
  s.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(s.IsModified());
  EXPECT_EQ(values(s), (std::vector<int>{10, 2}));
  s.Redo(nullptr);
  EXPECT_EQ(values(s), (std::vector<int>{10}));
  s.Undo(nullptr, TRUE);
  s.Undo(nullptr, TRUE);
  EXPECT_EQ(values(s), (std::vector<int>{1, 2}));
  s.Undo(nullptr, TRUE);
  EXPECT_EQ(values(s), (std::vector<int>{}));
  EXPECT_FALSE(s.CanUndo());
  s.Redo(nullptr);
  s.Redo(nullptr);
  s.Redo(nullptr);
  EXPECT_EQ(values(s), (std::vector<int>{10}));
  EXPECT_TRUE(s.IsModified());

  CUndoStorArray plain;
  CArchive in2(&without, CArchive::load);
  plain.Serialize(in2);
  EXPECT_EQ(values(plain), (std::vector<int>{10, 2}));
  EXPECT_FALSE(plain.CanUndo());
  EXPECT_FALSE(plain.CanRedo());

  // Not allowed: only the flag.
  CUndoStorArray off;
  off.SetAllowSerialize(FALSE);
  std::string nothing;
  CArchive out(&nothing, CArchive::store);
  off.Serialize(out);
  EXPECT_EQ(nothing, std::string(4, '\0'));
}

// A store whose members a test sets by hand, to save states the store never
// makes itself; it forgets them before it goes.
class Forged : public CUndoStorArray {
 public:
  using CUndoStorArray::m_arrBuffer;
  using CUndoStorArray::m_arrObjects;
  using CUndoStorArray::m_bCanUndo;
  using CUndoStorArray::m_nBufIndex;
  using CUndoStorArray::m_nTopIndex;
  using CUndoStorArray::m_pCurAction;
  using CUndoStorArray::m_pUndoOwner;
  static CActionArray* Step(std::vector<std::pair<BYTE, CUndoableObject*>> entries) {
    auto* step = new CActionArray;
    for (auto [action, object] : entries) {
      auto* info = new CUndoInfo;
      info->SetInfo(object, 0, action, nullptr);
      step->m_arr.push_back(info);
    }
    return step;
  }
  std::string Saved() {
    std::string out;
    CArchive ar(&out, CArchive::store);
    Serialize(ar);
    std::set<CObject*> all(m_arrObjects.begin(), m_arrObjects.end());
    all.insert(m_pCurAction);
    all.insert(m_pUndoOwner);
    for (CActionArray* step : m_arrBuffer) {
      all.insert(step);
      for (size_t i = 0; step && i < step->GetSize(); ++i) {
        all.insert(step->GetAt(i));
        all.insert(step->GetAt(i)->GetObjectA());
        all.insert(step->GetAt(i)->GetOldObject());
      }
    }
    for (CObject* o : all) delete o;
    m_arrObjects.clear();
    m_arrBuffer.assign(1, nullptr);
    m_pCurAction = nullptr;
    m_pUndoOwner = nullptr;
    m_nTopIndex = m_nBufIndex = m_bCanUndo = 0;
    return out;
  }
};

std::string read_fixture(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// Loading gives "bad undo history" and leaves an empty store; the fixture
// and the leak checker see that no object stays.
void expect_bad_history(std::string bytes, const std::string& what) {
  CUndoStorArray s;
  CArchive in(&bytes, CArchive::load);
  try {
    s.Serialize(in);
    ADD_FAILURE() << what << ": loaded";
  } catch (const ArchiveError& e) {
    EXPECT_STREQ(e.what(), "bad undo history") << what;
  }
  EXPECT_EQ(s.GetObjectCount(), 0) << what;
  EXPECT_FALSE(s.CanUndo()) << what;
  EXPECT_FALSE(s.CanRedo()) << what;
}

TEST_F(Undo, ArchiveWhoseObjectsAreNotEachOwnedOnceIsBadHistory) {
  // Found by fuzzing: a step being filled that is no step of the ring.
  expect_bad_history(read_fixture(SV_SOURCE_DIR "/tests/fuzz/regress/archive/step_being_filled_outside_the_ring"),
                     "fixture");
  struct Case {
    const char* what;
    std::function<void(Forged&, Item*, Item*)> forge;
  };
  const Case cases[] = {
      {"an object listed twice", [](Forged& f, Item* a, Item* b) { f.m_arrObjects = {a, a, b}; }},
      {"the owner read with the store",
       [](Forged& f, Item* a, Item* b) { f.m_arrObjects = {a}, f.m_pUndoOwner = b; }},
      {"the step being filled outside the ring",
       [](Forged& f, Item* a, Item* b) { f.m_arrObjects = {a, b}, f.m_pCurAction = Forged::Step({}); }},
      {"an added object out of the list",
       [](Forged& f, Item* a, Item* b) {
         f.m_arrObjects = {a};
         f.m_arrBuffer = {Forged::Step({{1, a}, {1, b}})};
         f.m_bCanUndo = 1;
       }},
      {"a removed object still listed",
       [](Forged& f, Item* a, Item* b) {
         f.m_arrObjects = {a, b};
         f.m_arrBuffer = {Forged::Step({{2, a}})};
         f.m_bCanUndo = 1;
       }},
      {"one object removed twice",
       [](Forged& f, Item* a, Item* b) {
         f.m_arrObjects = {b};
         f.m_arrBuffer = {Forged::Step({{2, a}}), Forged::Step({{1, a}}), Forged::Step({{2, a}})};
         f.m_nTopIndex = f.m_nBufIndex = 2;
         f.m_bCanUndo = 1;
       }},
      {"a step neither undo nor redo reaches",
       [](Forged& f, Item* a, Item* b) {
         f.m_arrObjects = {a, b};
         f.m_arrBuffer = {nullptr, Forged::Step({{3, a}})};
       }},
      {"redo through an empty slot",
       [](Forged& f, Item* a, Item* b) {
         f.m_arrObjects = {a, b};
         f.m_arrBuffer = {nullptr, nullptr, Forged::Step({{3, a}})};
         f.m_nTopIndex = 2;
       }},
      {"an entry of no action", [](Forged& f, Item* a, Item* b) {
         f.m_arrObjects = {a, b};
         f.m_arrBuffer = {Forged::Step({{7, a}})};
         f.m_bCanUndo = 1;
       }},
  };
  for (const Case& c : cases) {
    Forged f;
    c.forge(f, new Item(1), new Item(2));
    expect_bad_history(f.Saved(), c.what);
  }
}

// Every state the store makes, with a small ring that wraps, reads back
// and then undoes and redoes to its ends.
TEST_F(Undo, EveryStoreTheStoreMakesReadsBack) {
  CUndoStorArray s;
  s.SetUndoBufSize(3);
  const char* script = "aacrauuRaarcuuuRRRauaaauuuucuR";
  int nr = 0;
  for (const char* p = script; *p; ++p) {
    if (*p == 'a') s.Add(new Item(nr), nr), ++nr;
    if (*p == 'r' && s.GetObjectCount()) s.Remove(s.GetObjectA(0), nr++);
    if (*p == 'c' && s.GetObjectCount()) s.Change(s.GetObjectA(0), new Item(-1), nr++);
    if (*p == 'u') s.Undo(nullptr, TRUE);
    if (*p == 'R') s.Redo(nullptr);
    std::string saved;
    CArchive out(&saved, CArchive::store);
    s.Serialize(out);
    CUndoStorArray back;
    CArchive in(&saved, CArchive::load);
    ASSERT_NO_THROW(back.Serialize(in)) << (p - script);
    EXPECT_EQ(values(back), values(s)) << (p - script);
    while (back.CanUndo()) back.Undo(nullptr, TRUE);
    while (back.CanRedo()) back.Redo(nullptr);
  }
}

TEST_F(Undo, CutArchiveIsAnErrorAndLeavesNoObject) {
  std::string saved;
  {
    CUndoStorArray s;
    s.SetUndoBufSize(5);
    Item* a = new Item(1);
    s.Add(a, 1);
    s.Add(new Item(2), 1);
    a->value = 10;
    s.Change(a, new Item(1), 2);
    s.Remove(s.GetObjectA(1), 3);
    CArchive out(&saved, CArchive::store);
    s.Serialize(out);
  }
  // Every cut: an archive error, and the objects read before it are gone
  // (the fixture checks none stays alive).
  for (size_t n = sizeof(int32_t); n < saved.size(); ++n) {
    std::string cut = saved.substr(0, n);
    CUndoStorArray s;
    CArchive in(&cut, CArchive::load);
    EXPECT_THROW(s.Serialize(in), ArchiveError) << n;
    EXPECT_EQ(s.GetObjectCount(), 0) << n;
    EXPECT_FALSE(s.CanUndo()) << n;
  }
}

}  // namespace
