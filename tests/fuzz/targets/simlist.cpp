// The simulator's list file: any bytes give the stand-in's net-list text,
// and every analysis line in them goes through the settings pages' reading;
// a frequency text the page writes reads back to the same text.
#include <cstdlib>
#include <string>

#include "addins/simlink/analysis_settings.h"
#include "outside/simulator/list_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = simulator::import_list_text(
      std::string_view(reinterpret_cast<const char*>(data), size));
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line.compare(0, 5, ".FREQ") == 0) {
      FrequencyFields f;
      f.Parse(line);
      f.Normalize();
      std::string written = f.Text();
      FrequencyFields again;
      again.Parse(written);
      again.Normalize();
      if (again.Text() != written || again.IsChanged()) std::abort();
    } else if (line.compare(0, 5, ".TIME") == 0) {
      TimeFields t;
      t.Parse(line);
      t.Normalize();
      TimeFields again;
      again.Parse(t.Text());
      again.Normalize();
    }
  }
  return 0;
}
