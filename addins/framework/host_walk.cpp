/*
 * Finds the sub-shape that holds a given section, unpacks host point arrays and writes text files.
 * The three functions are independent and share no state.
 */
#include "addins/framework/host_walk.h"

#include <algorithm>
#include <cstdio>

ComPtr<IHostSubShape> SubShapeOfSection(IHostShape* shape, LONG section, LONG* index) {
  LONG n = 0, status = 0;
  shape->GetSubShapeCount(&n);
  for (LONG i = 0; i < n && section >= 0; ++i) {
    shape->SelectSubShape(i, &status);
    ComPtr<IHostSubShape> sub;
    shape->GetSubShape(sub.out());
    if (!sub) continue;
    LONG copies = 1;
    sub->GetCopyCount(&copies);
    if (section < std::max<LONG>(copies, 1)) {
      *index = i;
      return sub;
    }
    // Makes section relative to the next sub-shape. With copy counts 4 and 2, section 5 becomes 1
    // here, and 1 < 2 then gives index 1. A count of 0 is taken as 1.
    section -= std::max<LONG>(copies, 1);
  }
  return {};
}

std::vector<CPoint> ReadHostPoints(const VARIANT& list) {
  std::vector<CPoint> points;
  if (!(list.vt & VT_ARRAY) || !list.parray || list.parray->cbElements != sizeof(LONG)) return points;
  const LONG* data = static_cast<const LONG*>(list.parray->pvData);
  uint32_t n = list.parray->rgsabound[0].cElements;
  for (uint32_t i = 0; i + 1 < n; i += 2) points.push_back(CPoint{data[i], data[i + 1]});
  return points;
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 4);
  for (char c : text) {
    // Callers must pass bare LF line ends, as CR LF would come out as CR CR LF.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}
