// Shape libraries, as design-file text or as ".L55" file: the shapes the
// dialogs list are read into the editor buffers and stored, and the design
// holding them saves into a file that loads again.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/design_file.h"
#include "core/board/shape_libraries.h"
#include "libs/records/libfile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr int32_t kShapes = 8;  // shapes tried per input

void load_names(const std::string& path, bool library) {
  char name[32];
  for (int32_t n = 0; n < kShapes; ++n) {
    std::memset(name, 0, sizeof name);
    if (library ? shp_src_lib_read(n, path.c_str(), name) != 0 : shp_src_ddf_read(n, path.c_str(), name) != 0) continue;
    shp_lib_load(path.c_str(), name);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  std::string path = fuzz_write("in.L55", data, size);
  bool library = false;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    if (LibFile* lib = lib_open(f, nullptr)) {
      library = true;
      lib_close(lib);
    } else {
      std::fclose(f);
    }
  }
  if (!library) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      int32_t major = 5, minor = 50;
      ddf_scan_shape_names(f, &major, &minor);
      std::fclose(f);
    }
  }
  load_names(path, library);
  shp_src_ddf_list_free();
  std::string saved = fuzz_path("shapes.ddf");
  std::remove(saved.c_str());
  dsg_set_path(saved.c_str());
  if (ddf_save(0) != 1) fuzz_fail("a design with loaded shapes does not save");
  dsg_delete_contents();
  dsg_set_path(saved.c_str());
  if (ddf_load() != 0) fuzz_fail("the design with loaded shapes does not load again", fuzz_read(saved));
  return 0;
}
