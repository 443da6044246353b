/*
 * Sorts vectors with a recursive quicksort template and raw memory with a second quicksort that
 * keeps its own stack and swaps byte by byte; a hash set filters duplicates. Both sorts look only
 * at the sign of compare's result. Elements of raw memory are moved as plain bytes, so they must
 * not hold pointers into themselves.
 */
#include "shared/sorting.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace {

// The middle element is the pivot; smaller elements gather behind it.
template <class T, class Compare>
void array_qsort(std::vector<T>& a, int first, int last, Compare compare) {
  // An empty array gives last = -1, so the loop does not run; the same happens in the recursive
  // call when the pivot lands at 0.
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(a.size()) - 1);
  while (first < last) {
    std::swap(a[first], a[first + (last - first) / 2]);
    // During the scan first + 1 .. p are smaller than the pivot at first, and p + 1 .. i - 1 are
    // not; swapping first with p then puts the pivot in its final place.
    int p = first;
    for (int i = first + 1; i <= last; ++i)
      if (compare(a[i], a[first]) < 0) std::swap(a[++p], a[i]);
    std::swap(a[first], a[p]);
    array_qsort(a, first, p - 1, compare);
    first = p + 1;
  }
}

void swap_bytes(char* a, char* b, unsigned width) {
  if (a == b) return;
  for (unsigned i = 0; i < width; ++i) std::swap(a[i], b[i]);
}

// Small ranges: the largest element goes to the end, repeatedly.
void short_sort(char* lo, char* hi, unsigned width, int (*compare)(const void*, const void*)) {
  while (hi > lo) {
    char* max = lo;
    for (char* p = lo + width; p <= hi; p += width)
      if (compare(p, max) > 0) max = p;
    swap_bytes(max, hi, width);
    hi -= width;
  }
}

template <class T>
void remove_duplicates(std::vector<T>& a) {
  // Pointers count by address, so two objects with equal contents both stay.
  std::unordered_set<T> seen;
  size_t out = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (seen.insert(a[i]).second) {
      // Moving a string onto itself could lose its text, hence the test.
      if (out != i) a[out] = std::move(a[i]);
      ++out;
    }
  a.resize(out);
}

}  // namespace

void QSort(std::vector<CObject*>& array, int first, int last,
           int (*compare)(const CObject*, const CObject*)) {
  array_qsort(array, first, last, compare);
}

void QSort(std::vector<std::string>& array, int first, int last,
           int (*compare)(const std::string&, const std::string&)) {
  array_qsort(array, first, last, compare);
}

void QSort(void* base, unsigned count, unsigned width, int (*compare)(const void*, const void*)) {
  constexpr unsigned kCutoff = 8;
  if (count < 2 || width == 0) return;
  // Working on the smaller part first at least halves the range with each stacked entry, so a
  // 32-bit count never fills 30 entries.
  char* lo_stack[30];
  char* hi_stack[30];
  int depth = 0;
  char* lo = static_cast<char*>(base);
  char* hi = lo + size_t(width) * (count - 1);
  for (;;) {
    size_t size = size_t(hi - lo) / width + 1;
    if (size <= kCutoff) {
      short_sort(lo, hi, width, compare);
    } else {
      swap_bytes(lo + (size / 2) * width, lo, width);  // the partition value goes first
      char* left = lo;
      char* right = hi + width;
      for (;;) {
        // The bound is tested before compare, so nothing outside the range is compared. Both scans
        // pass over elements equal to the partition value.
        do left += width;
        while (left <= hi && compare(left, lo) <= 0);
        do right -= width;
        while (right > lo && compare(right, lo) >= 0);
        if (right < left) break;
        swap_bytes(left, right, width);
      }
      swap_bytes(lo, right, width);
      // lo .. right-1 are not greater, left .. hi not smaller: the smaller
      // part is sorted first, the larger waits on the stack.
      if (right - 1 - lo >= hi - left) {
        if (lo + width < right) {
          lo_stack[depth] = lo;
          hi_stack[depth++] = right - width;
        }
        if (left < hi) {
          lo = left;
          continue;
        }
      } else {
        if (left < hi) {
          lo_stack[depth] = left;
          hi_stack[depth++] = hi;
        }
        if (lo + width < right) {
          hi = right - width;
          continue;
        }
      }
    }
    // Reached once the current range is finished: the range stacked last is taken next, and none
    // waiting means done.
    if (--depth < 0) return;
    lo = lo_stack[depth];
    hi = hi_stack[depth];
  }
}

void RemoveDuplicates(std::vector<CObject*>& array) { remove_duplicates(array); }
void RemoveDuplicates(std::vector<void*>& array) { remove_duplicates(array); }
void RemoveDuplicates(std::vector<BYTE>& array) { remove_duplicates(array); }
void RemoveDuplicates(std::vector<WORD>& array) { remove_duplicates(array); }
void RemoveDuplicates(std::vector<DWORD>& array) { remove_duplicates(array); }
void RemoveDuplicates(std::vector<std::string>& array) { remove_duplicates(array); }
