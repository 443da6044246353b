// The records the report tables are made of, as the sort pages and the
// writers see them: attributes, a preview and a sort text per key, and a
// per-variant collection that sorts its records by a key list.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/object.h"

namespace reports {

// An attribute's name and value.
struct CNameValue {
  std::string name;
  std::string value;
};

class CReportRecord : public CObject {
 public:
  std::vector<CNameValue> attributes;  // in host order, duplicates kept

  const CNameValue* GetAttribute(size_t i) const {
    return i < attributes.size() ? &attributes[i] : nullptr;
  }
  // The first (FindAttribute) or last attribute named exactly key.
  const CNameValue* FindAttribute(std::string_view key) const;
  const CNameValue* FindLastAttribute(std::string_view key) const;
  // The value of the first (sort and write) or last (preview) attribute
  // named key; empty when there is none.
  std::string_view FirstValue(std::string_view key) const {
    const CNameValue* a = FindAttribute(key);
    return a ? std::string_view(a->value) : std::string_view();
  }
  std::string LastValue(std::string_view key) const {
    const CNameValue* a = FindLastAttribute(key);
    return a ? a->value : std::string();
  }

  // The text the sort page shows for key, and the one it sorts by.
  virtual std::string PreviewText(const std::string& key) const = 0;
  virtual std::string_view SortText(const std::string& key) const = 0;
};

// Sorts records[0 .. n-1] with KTGen's quicksort: for each key in order the
// sort texts are compared ignoring case (the second against the first when
// descending); the first difference decides.
void SortRecords(std::vector<CObject*>& records, const std::vector<std::string>& keys,
                 bool descending);
// The comparison the sorts use, with the keys of the running sort.
int CompareRecords(const CObject* a, const CObject* b);

// One variant's table as the sort pages work on it.
class CRecordTable {
 public:
  virtual ~CRecordTable() = default;
  virtual const std::string& VariantName() const = 0;
  virtual std::vector<CObject*>& Records() = 0;
  void Sort(const std::vector<std::string>& keys, bool descending) {
    SortRecords(Records(), keys, descending);
  }
  const CReportRecord* Record(size_t i) {
    std::vector<CObject*>& r = Records();
    return i < r.size() ? static_cast<const CReportRecord*>(r[i]) : nullptr;
  }
};

// Owned records kept as CObject pointers, the form KTGen's sort takes.
template <class T>
class RecordList {
 public:
  RecordList() = default;
  ~RecordList() { RemoveAll(); }
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;
  T* Add(std::unique_ptr<T> r) {
    items.push_back(r.get());
    return r.release();
  }
  T* Get(size_t i) const { return i < items.size() ? static_cast<T*>(items[i]) : nullptr; }
  size_t size() const { return items.size(); }
  void RemoveAll() {
    for (CObject* o : items) delete o;
    items.clear();
  }
  std::vector<CObject*> items;
};

// Upper-cases ASCII letters.
std::string upper(std::string_view text);
// Compares ignoring the case of ASCII letters: <0, 0, >0.
int compare_nocase(std::string_view a, std::string_view b);

}  // namespace reports
