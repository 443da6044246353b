// Quicksorts of object arrays, string arrays and plain memory, and removal
// of duplicates. None of the sorts is stable.
#pragma once
#include <string>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/win_types.h"

// Sorts array[first .. last] (both included; clamped to the array) so that
// compare never finds an element smaller (< 0) than its predecessor.
void QSort(std::vector<CObject*>& array, int first, int last,
           int (*compare)(const CObject*, const CObject*));
void QSort(std::vector<std::string>& array, int first, int last,
           int (*compare)(const std::string&, const std::string&));
// count elements of width bytes, ascending by compare.
void QSort(void* base, unsigned count, unsigned width, int (*compare)(const void*, const void*));

// Keeps the first occurrence of every value, in order.
void RemoveDuplicates(std::vector<CObject*>& array);
void RemoveDuplicates(std::vector<void*>& array);
void RemoveDuplicates(std::vector<BYTE>& array);
void RemoveDuplicates(std::vector<WORD>& array);
void RemoveDuplicates(std::vector<DWORD>& array);
void RemoveDuplicates(std::vector<std::string>& array);
