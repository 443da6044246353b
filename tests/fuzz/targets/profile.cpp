// Profile (INI) files: values read from any text, and a write keeps every
// other value as it read.
#include <string>

#include "platform/sys/profile.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin(false);
  std::string path = fuzz_write("in.ini", data, size);
  std::string text(reinterpret_cast<const char*>(data), size);
  // Section and key names the file itself uses, and one it lacks.
  std::string section = "Fuzz", key = "Key";
  size_t open = text.find('['), close = text.find(']', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos) section = text.substr(open + 1, close - open - 1);
  size_t eq = text.find('=', close == std::string::npos ? 0 : close);
  if (eq != std::string::npos) {
    size_t line = text.rfind('\n', eq);
    key = text.substr(line == std::string::npos ? 0 : line + 1, eq - (line == std::string::npos ? 0 : line + 1));
  }
  std::string value = sys::profile_get_string(path, section, key, "none");
  sys::profile_get_int(path, section, key, -1);
  std::string other = sys::profile_get_string(path, section, "Other", "none");
  if (!sys::profile_write_string(path, "Probe", "Written", "42")) return 0;
  if (sys::profile_get_string(path, "Probe", "Written", "") != "42") fuzz_fail("a written value does not read back");
  if (section != "Probe" && sys::profile_get_string(path, section, key, "none") != value)
    fuzz_fail("a write changed another value", section + "/" + key);
  return 0;
}
