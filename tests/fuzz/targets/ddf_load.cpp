// Design file load: any bytes give a design or an error.
#include "core/board/design_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  dsg_set_path(fuzz_write("in.ddf", data, size).c_str());
  ddf_load();
  return 0;
}
