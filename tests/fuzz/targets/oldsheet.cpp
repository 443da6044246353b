// Old-format schematic files: any file reads to an error or a sheet, never
// a crash, and the document it leaves is cleared cleanly.
#include "addins/oldsheetin/model/sch_file_reader.h"
#include "outside/host/host_app.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  static host::HostApp* app = host::host_app_create();
  fuzz_write("in.sch", data, size);
  CSchDocument doc;
  CSchFileReader reader(doc, app);
  reader.directory = fuzz_path(".");
  reader.Read("in.sch", doc.sheet);
  doc.Clear();
  return 0;
}
