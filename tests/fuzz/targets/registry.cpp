// Registry store hives: a hive file as found is read (or refused); one that
// reads takes a change and reads back with everything it held.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/registry.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  std::filesystem::create_directories(fuzz_path("registry"));
  // The store keeps a hive while its file's stamp stays the same; a stamp
  // of its own per input makes it read every input.
  static int64_t inputs = 0;
  std::string hive = fuzz_write("registry/current_user.reg", data, size);
  std::filesystem::last_write_time(hive, std::filesystem::file_time_type(std::chrono::seconds(++inputs)));
  std::string before = sys::reg_dump(HKEY_CURRENT_USER);
  std::string text;
  if (sys::reg_read_string(HKEY_CURRENT_USER, "Software\\Fuzz", "Probe", &text) == sys::REG_IO_ERROR) return 0;
  if (sys::reg_write_string(HKEY_CURRENT_USER, "Software\\Fuzz", "Probe", "written") != sys::REG_OK)
    fuzz_fail("a hive that reads takes no change", before);
  std::string after = sys::reg_dump(HKEY_CURRENT_USER);
  if (sys::reg_read_string(HKEY_CURRENT_USER, "Software\\Fuzz", "Probe", &text) != sys::REG_OK || text != "written")
    fuzz_fail("a change does not read back", after);
  // Every key and value line of before is still there (the probe only adds).
  size_t at = 0;
  while (at < before.size()) {
    size_t end = before.find('\n', at);
    std::string line = before.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && after.find(line) == std::string::npos) fuzz_fail("a change lost a line of the hive", before + "\n----\n" + after);
    at = end == std::string::npos ? before.size() : end + 1;
  }
  return 0;
}
