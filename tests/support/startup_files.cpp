/*
 * Builds message files of fixed-size records and sets up a temporary home as the core's data
 * directory.
 */
#include "tests/support/startup_files.h"

#include <fstream>
#include <iterator>

#include "core/board/core_start.h"

std::string message_file_bytes(const std::vector<std::string>& texts) {
  // The title has 13 characters, so 47 NULs fill the header record to 60 bytes.
  std::string out = std::string("test messages").append(60 - 13, '\0');
  for (const std::string& t : texts) {
    // The cut at 59 leaves room for at least one NUL; an empty text becomes 60 NULs.
    std::string r = t.substr(0, 59);
    out += r;
    out.append(60 - r.size(), '\0');
  }
  return out;
}

void write_startup_files(const TempHome& home, const std::vector<std::string>& msg_texts,
                         const std::vector<std::string>& err_texts) {
  home.write("sv_msg.msg", message_file_bytes(msg_texts));
  home.write("sv_err.msg", message_file_bytes(err_texts));
  // The font as the build compiled it into the program directory.
  std::ifstream font(std::string(SV_BIN_DIR) + "/ibm.fnt", std::ios::binary);
  home.write("ibm.fnt", std::string(std::istreambuf_iterator<char>(font), {}));
  core_set_data_dir(home.path().c_str());
}
