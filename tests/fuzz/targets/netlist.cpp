// Net-list import into the demonstration board.
#include "core/board/netlist_import.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  fuzz_load_board("examples/demo_board.ddf");
  net_import_file(fuzz_write("in.net", data, size).c_str(), 1);
  return 0;
}
