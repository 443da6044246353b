// Net-list compare against the demonstration board.
#include "core/board/netlist_compare.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  fuzz_load_board("examples/demo_board.ddf");
  // Nothing is compared afterwards: only a crash, an abort or a sanitizer report makes a finding
  // here.
  netlist_compare_file(fuzz_write("in.net", data, size).c_str());
  return 0;
}
