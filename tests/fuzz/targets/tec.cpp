// Technology file: drills, trace sizes, grid and pad rows, in full and
// restricted (class file) form.
#include "core/board/tech_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  std::string path = fuzz_write("in.tec", data, size);
  tec_load_file(path.c_str());
  tec_load_class(path.c_str());
  return 0;
}
