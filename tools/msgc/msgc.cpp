// Compiles a readable message source into a message file of fixed-size
// records: record 0 a header, message n in record n + 1, every text ended
// by a NUL and padded with NULs. Numbers the source skips are empty texts.
//
//   msgc <source> <output> [record size, default 60]
//
// The output is written to a temporary file and renamed into place, so a
// failed run leaves no half-written file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/msgc/msg_source.h"

namespace {

int usage() {
  std::cerr << "usage: msgc <source> <output> [record size]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  const std::string source = argv[1];
  const std::string output = argv[2];
  long record_size = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 60;
  if (record_size < 2 || record_size > 1024) return usage();

  std::ifstream in(source);
  if (!in) {
    std::cerr << source << ": cannot be read\n";
    return 1;
  }
  std::vector<MsgSourceLine> lines;
  std::string error;
  if (!msg_source_parse(in, static_cast<size_t>(record_size - 1), lines, error)) {
    std::cerr << source << ": " << error << "\n";
    return 1;
  }
  if (lines.empty()) {
    std::cerr << source << ": holds no message\n";
    return 1;
  }
  int32_t last = 0;
  for (const MsgSourceLine& m : lines) last = std::max(last, m.number);
  std::vector<std::string> texts(static_cast<size_t>(last) + 1);
  for (const MsgSourceLine& m : lines) texts[static_cast<size_t>(m.number)] = m.text;

  std::string bytes = "Stravelin message file";
  bytes.resize(static_cast<size_t>(record_size), '\0');
  for (const std::string& t : texts) {
    std::string rec = t;
    rec.resize(static_cast<size_t>(record_size), '\0');
    bytes += rec;
  }

  const std::string temp = output + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::cerr << temp << ": cannot be written\n";
      std::remove(temp.c_str());
      return 1;
    }
  }
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    std::cerr << output << ": cannot be replaced\n";
    std::remove(temp.c_str());
    return 1;
  }
  return 0;
}
