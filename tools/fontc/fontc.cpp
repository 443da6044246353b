// Compiles the readable stroke-font source into the font file.
//
//   fontc <source> <output>
//
// The output is written to a temporary file and renamed into place, so a
// failed run leaves no half-written file.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/fontc/font_source.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fontc <source> <output>\n";
    return 2;
  }
  const std::string source = argv[1], output = argv[2];
  std::ifstream in(source);
  if (!in) {
    std::cerr << source << ": cannot be read\n";
    return 1;
  }
  FontGlyphs glyphs;
  std::vector<uint8_t> file;
  std::string error;
  if (!font_source_parse(in, glyphs, error) || !font_source_compile(glyphs, file, error)) {
    std::cerr << source << ": " << error << "\n";
    return 1;
  }
  const std::string tmp = output + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
      std::cerr << tmp << ": cannot be written\n";
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot be replaced\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
