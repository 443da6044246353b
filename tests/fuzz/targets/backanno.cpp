// Back-annotation logs: a damaged log reads to an error, keeping the whole
// entries before the damage, never a crash or a leak.
#include <vector>

#include "shared/backanno_log.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  fuzz_write("fz.log", data, size);
  CBackAnnotationManager pending(fuzz_path("fz.ddf"), 2);  // reads the main log
  pending.Read();
  CBackAnnotationRecord record;
  for (int i = 0; i < pending.GetLogEntryCount(); ++i) pending.GetLogEntry(i, record);
  return 0;
}
