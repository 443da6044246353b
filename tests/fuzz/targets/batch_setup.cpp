// The batch router's pass list "QPsetup.dat" and its result lines: any
// content read as the setup file, its script written, and read as the
// result file beside the same passes. What loads must save back: the passes
// saved and loaded again are the same passes.
#include <string>
#include <vector>

#include "core/route/batch_files.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  const std::string dir = batch_dir(fuzz_path("."));
  const std::string setup = fuzz_write("QPsetup.dat", data, size);
  const std::vector<BatchPass> passes = batch_setup_load(setup);
  if (!batch_setup_save(fuzz_path("saved.dat"), passes)) fuzz_fail("the passes do not save");
  if (batch_setup_load(fuzz_path("saved.dat")) != passes) fuzz_fail("saved passes read back otherwise", fuzz_read(setup));
  // Values outside a column's list show as numbers and read back as its
  // last entry, so the rows are only shown and read, not compared.
  for (size_t i = 0; i < passes.size(); ++i)
    batch_pass_from_row(batch_settings_row(static_cast<int32_t>(i), passes[i]));
  batch_script_write(batch_script_path(dir), setup, dir);
  // The same bytes as the result file, beside the input's passes.
  fuzz_write("QProute.dat", data, size);
  fuzz_write("QPresult.dat", data, size);
  batch_results_rows(dir);
  return 0;
}
