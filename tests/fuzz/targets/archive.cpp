// Archives: an undo store (objects, their classes and its history) read
// from any bytes gives the store or an archive error, never a crash or a
// leak; a store that reads saves again.
#include <string>

#include "shared/undo.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
// A stored object with a value, as the editors' own objects are.
class FuzzItem : public CUndoableObject {
  SV_DECLARE_SERIAL(FuzzItem)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << value;
    else
      ar >> value;
  }
  int32_t value = 0;
};
SV_IMPLEMENT_SERIAL(FuzzItem, CUndoableObject, 1)
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string in(reinterpret_cast<const char*>(data), size);
  CUndoStorArray store;
  try {
    CArchive ar(&in, CArchive::load);
    store.Serialize(ar);
  } catch (const ArchiveError&) {
    return 0;
  }
  std::string out;
  CArchive save(&out, CArchive::store);
  store.Serialize(save);
  return 0;
}
