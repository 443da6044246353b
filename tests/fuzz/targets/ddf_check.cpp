// Design file load, then the design rule check and the connectivity check
// of the whole board, and every component and text drawn.
#include <cstdint>

#include "core/board/component_draw.h"
#include "core/board/design_file.h"
#include "core/copper/drc.h"
#include "core/copper/reports.h"
#include "core/copper/spatial_search.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  dsg_set_path(fuzz_write("in.ddf", data, size).c_str());
  if (ddf_load() != 0) return 0;
  drc_run_all();
  conn_check_report();
  cmp_draw_all(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  txt_draw_window(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  return 0;
}
