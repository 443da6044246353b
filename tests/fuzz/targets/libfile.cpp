// ".L55" library files: the header, every directory entry, look-up by name
// and the entries' data.
#include <cstdio>
#include <string>

#include "libs/records/libfile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  std::string path = fuzz_write("in.L55", data, size);
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return 0;
  LibFile* lib = lib_open(f, nullptr);
  // A refused file is still ours to close; once lib_open succeeds, lib_close is the only closing
  // call.
  if (!lib) {
    std::fclose(f);
    return 0;
  }
  // The cap of 512 bounds the time one input can take, however many entries the library reports.
  for (int32_t n = 0; n < lib->entry_count && n < 512; ++n) {
    if (!lib_read_entry(lib, n)) continue;
    const char* name = lib_entry_name(lib, n);
    if (!name) continue;
    // Copied so that the look-ups below do not depend on the returned pointer outliving further
    // calls on lib.
    std::string copy = name;
    lib_find(lib, copy.c_str());
    if (FILE* e = lib_seek_entry(lib, n)) {
      char buf[64];
      (void)!std::fread(buf, 1, sizeof buf, e);
    }
    lib_open_entry(lib, copy.c_str());
  }
  lib_close(lib);
  return 0;
}
