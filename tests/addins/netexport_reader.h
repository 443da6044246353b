// A reader of the net list and component list that follows the layout
// program's import rules, for checking what netexport writes until the
// program's own importers exist. It reads what an importer reads and
// reports where the importer would stop.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace netexport_test {

struct ReadNet {
  std::string name;
  bool width_set = false;      // a complete WIDTH value was given
  int64_t width_nm = 0;        // that width in nanometres
  std::set<std::pair<std::string, std::string>> pins;  // (reference, pin)
};

struct ReadNetList {
  std::string error;           // empty when the list was read to its end
  int32_t swap_level = -1;     // -1 when the header sets none
  std::vector<ReadNet> nets;
};

struct ReadPart {
  std::string reference, value, shape;
  int64_t x = 0, y = 0;        // nanometres (or 1/1200 inch before 5.50)
  int32_t rotation = 0;        // 1/64 degree
};

struct ReadPartList {
  std::string error;           // empty when read to its end
  int32_t major = 3, minor = 0;
  std::vector<ReadPart> parts;
};

ReadNetList read_net_list(const std::string& bytes);
ReadPartList read_part_list(const std::string& bytes);

}  // namespace netexport_test
