#include "core/board/shape_libraries.h"

#include <cstring>

#include "libs/base/strings.h"
#include "libs/records/paths.h"

namespace {

struct ShapeLibraries {
  char slots[SHP_LIB_SLOTS][SHP_LIB_NAME_LEN + 1] = {};  // library names, "" for an empty slot
  char dir[SHP_LIB_PATH_LEN + 1] = "SVLIB";              // directory of plain names
  char path[SHP_LIB_PATH_LEN + 1] = "";                  // result of shp_lib_path
} g_lib;

}  // namespace

void shp_lib_slot_set(int32_t n, const char* name) {
  if (n < 0 || n >= SHP_LIB_SLOTS) return;
  string_copy(g_lib.slots[n], name ? name : "", sizeof g_lib.slots[n]);
}

const char* shp_lib_slot(int32_t n) { return n >= 0 && n < SHP_LIB_SLOTS ? g_lib.slots[n] : ""; }

void shp_lib_dir_set(const char* dir) { string_copy(g_lib.dir, dir ? dir : "", sizeof g_lib.dir); }

const char* shp_lib_dir() { return g_lib.dir; }

const char* shp_lib_path(int32_t n) {
  if (n < 0 || n >= SHP_LIB_SLOTS || !g_lib.slots[n][0]) return nullptr;
  if (path_resolve(g_lib.path, g_lib.slots[n], g_lib.dir, sizeof g_lib.path) != PATH_OK) return nullptr;
  return g_lib.path;
}

// Loading shapes from libraries is not built yet: every library reports the
// shape as not found.
int32_t shp_lib_load(const char*, char*) { return -2; }

void shp_lib_reset() {
  std::memset(g_lib.slots, 0, sizeof g_lib.slots);
  string_copy(g_lib.dir, "SVLIB", sizeof g_lib.dir);
  g_lib.path[0] = '\0';
}
