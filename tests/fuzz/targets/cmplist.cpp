// Component-list import into the demonstration board, with and without
// shape updates.
#include "core/board/cmplist_import.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  fuzz_load_board("examples/demo_board.ddf");
  cmp_import_set_update_shapes(size > 0 && (data[0] & 1));
  cmp_list_import(fuzz_write("in.plc", data, size).c_str());
  cmp_import_set_update_shapes(0);
  return 0;
}
