// The package data file: every look-up over any content, for the devices
// the content names and for one it lacks.
#include <cctype>
#include <string>

#include "addins/oldsheetin/model/package_data.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPackageData pkg;
  pkg.content.assign(reinterpret_cast<const char*>(data), size);
  for (char& c : pkg.content) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Each record's device: the first word of each line, and one no file has.
  std::vector<std::string> devices{"NOSUCHDEVICE", ""};
  for (size_t start = 0; start < pkg.content.size() && devices.size() < 40;) {
    size_t end = pkg.content.find('\n', start);
    if (end == std::string::npos) end = pkg.content.size();
    devices.push_back(CPackageData::GetToken(pkg.content.substr(start, end - start), 0));
    start = end + 1;
  }
  for (const std::string& d : devices) {
    pkg.GetValue(d);
    pkg.GetGateFlag(d);
    pkg.LoadRecord(d);
    for (const auto& item : pkg.items) pkg.GetSwapValue(item->name);
    pkg.GetSwapValue("1");
    pkg.ClearItems();
  }
  return 0;
}
