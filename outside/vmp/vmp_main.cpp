// Stand-ins for the outside gridless router, one program under two names
// (the name it was started by decides):
//   SvVmp.EXE EXCHANGE -W   copies the exchange design (".ddo") to ".rtf"
//   SvVmp.EXE EXCHANGE -R   copies ".rtf" back to the exchange design
//   Vmp.EXE ROUTER          routes ROUTER (an old-form design) with the
//                           built-in router and writes it back in that form
// Every start is logged (standin.h). $SV_STANDIN_RESULT spoils the router's
// result, $SV_STANDIN_CONVERT the converter's: "none" writes nothing,
// "empty" an empty file, "unchanged" leaves the file as it was.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "libs/records/paths.h"
#include "outside/standin/standin.h"

namespace {

std::string with_ext(const char* path, const char* ext) {
  char name[1024];
  std::snprintf(name, sizeof name, "%s", path);
  path_set_ext(name, ext);
  return name;
}

std::string mode(const char* variable) {
  const char* env = std::getenv(variable);
  return env ? env : "";
}

// Copies src to dst unless the switch says otherwise; false when src cannot
// be read.
bool convert(const std::string& src, const std::string& dst) {
  const std::string m = mode("SV_STANDIN_CONVERT");
  if (m == "none" || m == "unchanged") return true;
  if (m == "empty") {
    standin::touch(dst);
    return true;
  }
  std::ifstream in(src, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "SvVmp: cannot read %s\n", src.c_str());
    return false;
  }
  std::ofstream out(dst, std::ios::binary);
  out << in.rdbuf();
  return static_cast<bool>(out);
}

int route(const std::string& path) {
  const std::string m = standin::result_mode();
  if (m == "none" || m == "unchanged") return 0;
  if (m == "empty") {
    standin::touch(path);
    return 0;
  }
  standin::core_begin();
  int status = 1;
  if (standin::load(path, true)) {
    standin::route_all();
    status = standin::save(path, true) ? 0 : 1;
  }
  standin::core_end();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* slash = std::strrchr(argv[0], '/');
  const char* name = slash ? slash + 1 : argv[0];
  const bool converter = strncasecmp(name, "SvVmp", 5) == 0;
  standin::log_start(converter ? "SvVmp" : "Vmp", argc, argv);
  if (converter && argc == 3 && std::strcmp(argv[2], "-W") == 0)
    return convert(argv[1], with_ext(argv[1], ".rtf")) ? 0 : 1;
  if (converter && argc == 3 && std::strcmp(argv[2], "-R") == 0)
    return convert(with_ext(argv[1], ".rtf"), argv[1]) ? 0 : 1;
  if (!converter && argc == 2) return route(argv[1]);
  std::fprintf(stderr, "usage: SvVmp.EXE EXCHANGE -W|-R | Vmp.EXE ROUTER\n");
  return 2;
}
