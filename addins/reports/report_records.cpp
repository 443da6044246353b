/*
 * Finds attributes by exact name and sorts record pointers by a key list, ignoring ASCII case.
 * SortRecords leaves the keys and direction in file-level variables, and CompareRecords, called
 * back by QSort, reads them and asks both records for their sort texts. Those variables are
 * shared, so one sort must end before another begins.
 */
#include "addins/reports/report_records.h"

#include "shared/sorting.h"

namespace reports {

const CNameValue* CReportRecord::FindAttribute(std::string_view key) const {
  for (const CNameValue& a : attributes)
    if (a.name == key) return &a;
  return nullptr;
}

const CNameValue* CReportRecord::FindLastAttribute(std::string_view key) const {
  for (size_t i = attributes.size(); i-- > 0;)
    if (attributes[i].name == key) return &attributes[i];
  return nullptr;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int compare_nocase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared unsigned, so those above 127 sort after ASCII.
    int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return x - y;
  }
  // With an equal beginning the shorter text comes first: "R1" before "R10". Digits compare as
  // characters, so "R10" comes before "R2".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

namespace {

// The keys and direction of the sort that runs (the comparison takes none).
const std::vector<std::string>* sort_keys = nullptr;
bool sort_descending = false;

}  // namespace

int CompareRecords(const CObject* a, const CObject* b) {
  if (!sort_keys) return 0;
  const auto* x = static_cast<const CReportRecord*>(a);
  const auto* y = static_cast<const CReportRecord*>(b);
  for (const std::string& key : *sort_keys) {
    // Descending swaps the operands for every key, so a key list cannot mix directions.
    int r = sort_descending ? compare_nocase(y->SortText(key), x->SortText(key))
                            : compare_nocase(x->SortText(key), y->SortText(key));
    if (r) return r;
  }
  return 0;
}

void SortRecords(std::vector<CObject*>& records, const std::vector<std::string>& keys,
                 bool descending) {
  // The upper bound passed below is inclusive and would be -1 for an empty list.
  if (records.empty()) return;
  sort_keys = &keys;
  sort_descending = descending;
  QSort(records, 0, static_cast<int>(records.size()) - 1, CompareRecords);
  sort_keys = nullptr;
}

}  // namespace reports
