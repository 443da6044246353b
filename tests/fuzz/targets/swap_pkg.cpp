// The package file of the pin and gate swap and its compiled form: any
// content read as "PKG.DAT" and as a compiled file; what the package file
// defines must read back the same from the compiled file built from it.
#include <cctype>
#include <string>
#include <vector>

#include "core/route/swap_data.h"
#include "libs/base/strings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Package records of the names: a few fixed ones and the first name of
// every line of the input.
SwapPackage* packages(const std::string& text) {
  std::vector<std::string> names{"7400", "74LS00", "A", "RNET"};
  size_t start = 0;
  while (start < text.size() && names.size() < 16) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line = line.substr(0, line.find_first_of(",:"));
    char name[SWAP_NAME_LEN + 1];
    string_copy(name, line.c_str(), sizeof name);
    string_normalize_name(name);
    if (name[0] && std::string(name).find_first_of(";()\r\n") == std::string::npos) names.push_back(name);
    start = end + 1;
  }
  SwapPackage* head = nullptr;
  SwapPackage** tail = &head;
  for (const std::string& n : names) {
    if (swap_package_find(head, n.c_str())) continue;
    *tail = swap_package_new(n.c_str(), 14);
    tail = &(*tail)->next;
  }
  return head;
}

std::string dump(const SwapPackage* list) {
  std::string s;
  for (const SwapPackage* p = list; p; p = p->next) {
    s += std::string(p->name) + ":";
    for (const SwapEntry* e = p->entries; e; e = e->next)
      s += " " + std::string(1, e->letter) + std::to_string(e->flags) + "," + std::to_string(e->swap_class) + "," +
           std::to_string(e->pin);
    s += "\n";
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_begin();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string pkg = fuzz_write("PKG.DAT", data, size);
  const std::string dvc = fuzz_path("board.dvc");
  std::remove(dvc.c_str());
  // The compiled form of whatever the package file defines.
  swap_load_list_set(packages(text));
  pkg_compile(dvc.c_str(), pkg.c_str());
  const std::string defined = dump(swap_load_list());
  swap_data_free(swap_load_list());
  swap_load_list_set(packages(text));
  if (dvc_read_file(dvc.c_str()) != 1) fuzz_fail("the compiled file does not read", fuzz_read(dvc));
  const std::string read = dump(swap_load_list());
  if (read != defined) fuzz_fail("the compiled file reads back otherwise", defined + "---\n" + read);
  swap_data_free(swap_load_list());
  // The same content as a compiled file.
  swap_load_list_set(packages(text));
  dvc_read_file(pkg.c_str());
  swap_data_free(swap_load_list());
  swap_load_list_set(nullptr);
  return 0;
}
