// Message files: both modes, every record the file can hold and numbers
// outside it.
#include <string>

#include "libs/records/msgfile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  std::string path = fuzz_write("in.msg", data, size);
  uint16_t record = size > 0 && (data[0] & 1) ? 60 : 80;
  for (int keep_open = 0; keep_open < 2; ++keep_open) {
    MsgFile* m = msg_open(path.c_str(), keep_open, record);
    if (!m) continue;
    int32_t last = (int32_t)(size / record) + 2;
    for (int32_t n = -2; n <= last && n < 300; ++n) msg_text(m, n);
    msg_text(m, 1 << 30);
    msg_close(m);
  }
  return 0;
}
