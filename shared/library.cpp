/*
 * Holds the library's string table and small helpers for arrays, points and object copies. One
 * static table serves every use: a static object links it into the program's chain at load,
 * AttachKTDLL links the same table into the current module state, and KTLoadString reads it
 * directly without going through either chain. The array functions all rest on one backward
 * search, and the distance functions on one squared distance.
 */
#include "shared/library.h"

#include <cmath>

#include "shared/serial.h"

namespace {

// The library's string table.
const sys::ResourceTable& library_table() {
  // Being local to the function, the table is built on first use, so it is ready when
  // attach_at_load asks for it during static initialisation. Its address stays the same
  // afterwards, which the links and the handle from GetLibraryInstance rely on.
  static const sys::ResourceTable table{
      "KTGen6",
      {
          {1, "Load schematic design"},
          {2, "Save schematic design"},
          {3, "Load PCB design"},
          {4, "Save PCB design"},
          {5, "Forward annotation"},
          {6, "Back annotation"},
          {7, "Import net & plc"},
          {8, "Export net & plc"},
          {9, "Schematic documentation"},
          {10, "PCB documentation"},
          {11, "Electrical rule check"},
          {12, "Design rule check"},
          {13, "Connectivity check"},
          {14, "Generate schematic plot file"},
          {15, "Generate PCB plot file"},
          {16, "Print schematic design"},
          {17, "Print PCB design"},
          {18, "Generate Gerber data"},
          {19, "Generate drill data"},
          {20, "Pin and Gate swap"},
          {21, "Component renumber"},
          {22, "Rename file"},
          {23, "Modify PCB Design"},
          {50, "An empty %s is not allowed. Please enter a valid %s."},
          {51, "Currently unsupported action '%d'."},
          {52, "Wrong number of parameters with action '%d'."},
          {53, "Error removing file '%s'."},
          {54, "An empty project name has been specified."},
          {55, "Failed to load the requested AddIn file %s"},
      }};
  return table;
}

// Loading the library puts its resources into the program's chain.
struct AttachAtLoad {
  AttachAtLoad() { sys::app_module_state().link(&library_table()); }
} attach_at_load;

template <class T>
int find_last(const T& value, const std::vector<T>& array) {
  // The test compares i before lowering it, so the unsigned index does not wrap and an empty array
  // ends at once. Searching for 5 in {5, 7, 5} returns 2.
  for (size_t i = array.size(); i-- > 0;)
    if (array[i] == value) return static_cast<int>(i);
  return -1;
}

}  // namespace

HINSTANCE GetLibraryInstance() { return &library_table(); }

std::string KTLoadString(uint32_t id) {
  auto it = library_table().strings.find(id);
  // An unknown id, such as 24, gives an empty string and not an error. Placeholders like %s come
  // back unfilled.
  return it == library_table().strings.end() ? std::string() : it->second;
}

void AttachKTDLL() { sys::current_module_state().link(&library_table()); }

double sqr(double x) { return x * x; }

double sqrDistance(const CPoint& a, const CPoint& b) {
  // The first operand is widened before subtracting, so coordinates far apart cannot overflow an
  // integer. For (0,0) and (3,4) this gives 25, and Distance gives 5.
  return sqr(static_cast<double>(a.x) - b.x) + sqr(static_cast<double>(a.y) - b.y);
}

double Distance(const CPoint& a, const CPoint& b) { return std::sqrt(sqrDistance(a, b)); }

int ElementInArray(BYTE value, const std::vector<BYTE>& array) { return find_last(value, array) >= 0; }
int ElementInArray(WORD value, const std::vector<WORD>& array) { return find_last(value, array) >= 0; }
int ElementInArray(DWORD value, const std::vector<DWORD>& array) { return find_last(value, array) >= 0; }
// Pointers are compared by address, so an equal but separate object does not match.
int ElementInArray(CObject* value, const std::vector<CObject*>& array) {
  return find_last(value, array) >= 0;
}
int ElementInArray(void* value, const std::vector<void*>& array) { return find_last(value, array) >= 0; }
int ElementInArray(const std::string& value, const std::vector<std::string>& array) {
  return find_last(value, array) >= 0;
}

int FindElementInArray(CObject* value, const std::vector<CObject*>& array) {
  return find_last(value, array);
}
int FindElementInArray(void* value, const std::vector<void*>& array) { return find_last(value, array); }
int FindElementInArray(BYTE value, const std::vector<BYTE>& array) { return find_last(value, array); }
int FindElementInArray(const std::string& value, const std::vector<std::string>& array) {
  return find_last(value, array);
}

CObject* CloneObject(CObject* object) { return CObjectEx::CloneThroughArchive(object); }
