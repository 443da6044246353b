// The host stand-in's schematic file: any text parses or gives an error,
// and what parses formats into text that parses to the same text again.
#include <string>

#include "outside/host/host_model.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  host::Design design;
  std::string error;
  if (!host::parse_design(std::string(reinterpret_cast<const char*>(data), size), &design, &error)) return 0;
  std::string first = host::format_design(design);
  host::Design again;
  if (!host::parse_design(first, &again, &error)) fuzz_fail("a formatted schematic does not parse", error + "\n" + first);
  if (host::format_design(again) != first) fuzz_fail("a schematic formats differently after a parse", first);
  return 0;
}
