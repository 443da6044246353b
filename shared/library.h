// KTGen6, the general shared library: how it attaches to the modules that
// use it, its resources, and the array and distance utilities.
//
// Loading the library links its resources into the program's resource chain.
// An add-in, whose module state is its own, calls AttachKTDLL once while its
// state is current; only then are the library's strings found from its code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/object.h"
#include "platform/sys/resources.h"
#include "platform/sys/win_types.h"

using HINSTANCE = const sys::ResourceTable*;

// The library's own resources; every string of the library comes from here.
HINSTANCE GetLibraryInstance();
// The library's string id as text; empty when it has none.
std::string KTLoadString(uint32_t id);

// Links the library's resources into the current module state.
void AttachKTDLL();

double sqr(double x);
double Distance(const CPoint& a, const CPoint& b);
double sqrDistance(const CPoint& a, const CPoint& b);

// TRUE when array holds value (searched from the last element to the first).
int ElementInArray(BYTE value, const std::vector<BYTE>& array);
int ElementInArray(WORD value, const std::vector<WORD>& array);
int ElementInArray(DWORD value, const std::vector<DWORD>& array);
int ElementInArray(CObject* value, const std::vector<CObject*>& array);
int ElementInArray(void* value, const std::vector<void*>& array);
int ElementInArray(const std::string& value, const std::vector<std::string>& array);
// Index of the last element equal to value, -1 when none.
int FindElementInArray(CObject* value, const std::vector<CObject*>& array);
int FindElementInArray(void* value, const std::vector<void*>& array);
int FindElementInArray(BYTE value, const std::vector<BYTE>& array);
int FindElementInArray(const std::string& value, const std::vector<std::string>& array);

// A new object of object's class with the same serialised contents; the
// caller owns it. Null when the class cannot be created or read back.
CObject* CloneObject(CObject* object);
