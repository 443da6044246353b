// Design file load, save, load, save: what loads saves into a file that
// loads again, and the two saves are the same bytes.
#include <cstdio>
#include <string>

#include "core/board/design_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
std::string save_as(const char* name) {
  std::string path = fuzz_path(name);
  std::remove(path.c_str());
  dsg_set_path(path.c_str());
  if (ddf_save(0) != 1) fuzz_fail("a loaded design does not save");
  return fuzz_read(path);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  dsg_set_path(fuzz_write("in.ddf", data, size).c_str());
  if (ddf_load() != 0) return 0;
  std::string first = save_as("first.ddf");
  dsg_delete_contents();
  dsg_set_path(fuzz_path("first.ddf").c_str());
  if (ddf_load() != 0) fuzz_fail("the saved design does not load", first);
  std::string second = save_as("second.ddf");
  if (first != second) fuzz_fail("the second save differs from the first", first + "\n----\n" + second);
  return 0;
}
