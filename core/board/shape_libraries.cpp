/*
 * Keeps the library settings in g_lib and moves shapes between library or design files, the
 * shape-editor buffers and the shape list in memory. shp_lib_load opens a path, finds the named
 * shape and stores it; shp_lib_reload wraps that load in two walks over the components. The dialog
 * readers only fill the buffers, from entry n of a library or from node n of a sorted list that a
 * scan of the design file builds and the read frees again. Browsing works on indexes into the
 * shape list. All of them share g_lib, so two scans or two browses must not overlap.
 */
#include "core/board/shape_libraries.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/ddf_fields.h"
#include "core/board/design_params.h"
#include "core/board/shape_build.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "libs/records/file_open.h"
#include "libs/records/libfile.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"

namespace {

// A shape found by the scan. The position lies after the name, so whoever seeks to it must take
// the name from this node and hand it to the reader.
struct DdfShapeNode {
  std::string name;     // at most 20 characters
  int32_t position;     // file position of the line after the S line
};

// src_lib is borrowed: it is set and dropped here, but the library is not closed through it.
struct ShapeLibraries {
  char slots[SHP_LIB_SLOTS][SHP_LIB_NAME_LEN + 1] = {};  // library names, "" for an empty slot
  char dir[SHP_LIB_PATH_LEN + 1] = "SVLIB";              // directory of plain names
  char path[SHP_LIB_PATH_LEN + 1] = "";                  // result of shp_lib_path
  LibFile* src_lib = nullptr;                            // library of the dialog lists
  std::vector<DdfShapeNode> ddf_list;                    // shapes of a design file, by name
  // Resolved by walking the list from its head, so the indexes hold only while no shape is added
  // or removed.
  std::vector<int32_t> browse;                           // indexes into the shape list
} g_lib;

constexpr int32_t kLineMax = 254;

// Unsigned byte order; an empty name sorts last.
bool name_before(const std::string& a, const std::string& b) {
  // Testing the first name before the second makes two empty names equal, so the order stays
  // strict.
  if (a.empty()) return false;
  if (b.empty()) return true;
  return std::strcmp(a.c_str(), b.c_str()) < 0;
}

// lib is null for a plain text source; then only the stream is closed.
void close_lib(ScanStream* stream, LibFile* lib) {
  if (lib) lib_close(lib);
  if (stream) scan_close(stream);
}

ShapeRec* shape_at(int32_t index) {
  ShapeRec* s = shp_first();
  for (int32_t i = 0; s && i < index; ++i) s = s->next;
  return s;
}

// One line of at most kLineMax characters (the rest of a longer line is
// read and dropped), leading CRs and the line end removed. False at the end.
bool read_line(FILE* f, std::string& line) {
  line.clear();
  int c = std::fgetc(f);
  // Only an end before the first character counts as the end of the file: a last line without a
  // line end is still returned, and the call after it gives false.
  if (c == EOF) return false;
  while (c == '\r') c = std::fgetc(f);
  for (; c != EOF && c != '\n'; c = std::fgetc(f))
    if (static_cast<int32_t>(line.size()) < kLineMax) line += static_cast<char>(c);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return true;
}

// Two numbers at the start of line; false unless both fit 32 bits.
bool two_ints(const std::string& line, int32_t* a, int32_t* b) {
  const char* p = line.c_str();
  char* end;
  // Read as 64 bits so that the range test below can see values beyond 32 bits. "5 50" gives 5 and
  // 50, text after the second number is ignored, and a single number fails because end stays at p.
  long long x = std::strtoll(p, &end, 10);
  if (end == p) return false;
  p = end;
  long long y = std::strtoll(p, &end, 10);
  if (end == p || x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
  *a = static_cast<int32_t>(x);
  *b = static_cast<int32_t>(y);
  return true;
}

int32_t give_enter(int32_t) { return 13; }
int32_t preview_key(int32_t) { return 0; }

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

// ---- loading ----

int32_t shp_text_next_shape(ScanStream* s, int32_t* major, int32_t* minor) {
  for (int c = scan_getc(s); c >= 0; c = scan_getc(s)) {
    if (c != '*') continue;
    int letter = scan_getc(s);
    if (letter == 'S') return 1;
    if (letter != 'P') continue;
    char name[SHP_NAME_LEN + 1];
    int32_t M = 0, m = 0;
    // The field after the letter is read only to get past it to the version.
    if (ddf_read_field(s, name, " \n", DDF_TEXT, sizeof name) != DDF_OK) return 0;
    if (ddf_read_version(s, &M, &m) != 0 || M == -1) return 0;
    *major = M;
    *minor = m;
  }
  return 0;
}

int32_t shp_text_find(ScanStream* s, const char* name, int32_t* major, int32_t* minor) {
  char wanted[SHP_NAME_LEN + 1];
  // A copy is normalised, so the caller's name stays as it was.
  string_copy(wanted, name, sizeof wanted);
  string_normalize_name(wanted);
  *major = 5;
  *minor = 50;
  while (shp_text_next_shape(s, major, minor)) {
    char found[SHP_NAME_LEN + 1];
    int r = ddf_read_field(s, found, " \n", DDF_TEXT, sizeof found);
    if (r != DDF_OK) return r;
    string_normalize_name(found);
    if (std::strcmp(found, wanted) == 0) return 0;
  }
  return -2;
}

int32_t shp_lib_load(const char* path, char* name) {
  shp_old_list_free();
  ScanStream* stream;
  LibFile* lib;
  lib_open_any(path, &stream, &lib);
  if (!stream) return -2;
  // Ends the name within 20 characters before it is normalised; the terminator may land in the
  // 21st.
  name[strnlen(name, SHP_NAME_LEN)] = '\0';
  string_normalize_name(name);
  int32_t major = 5, minor = 50;
  int32_t r;
  // A library file finds the shape through its directory and is read as version 5.50. A text file
  // is searched record by record, and its P records may change the version.
  if (lib) r = lib_open_entry(lib, name) ? 0 : -2;
  else r = shp_text_find(stream, name, &major, &minor);
  if (r == 0) r = shp_read_and_store(stream, name, major, minor, 0, 0);
  close_lib(stream, lib);
  return r;
}

// A name that a reload may store its copy under: never the reloaded name
// itself (a 20-character name cut back to 16 plus ".BAK" can be that very
// name) and never a shape in memory, so no shape in use is ever deleted.
void shp_backup_name(const char* name, char* out) {
  std::string base(name, strnlen(name, SHP_NAME_LEN));
  for (int32_t n = 0;; ++n) {
    std::string suffix = n == 0 ? ".BAK" : ".BAK" + std::to_string(n);
    // The suffix keeps its full length and the name gives way. For the 20-character
    // ABCDEFGHIJKLMNOP.BAK the first candidate is that name itself and is skipped; the next keeps
    // 15 characters and gives ABCDEFGHIJKLMNO.BAK1.
    std::string cand = base.substr(0, static_cast<size_t>(SHP_NAME_LEN) - suffix.size()) + suffix;
    if (cand == base) continue;
    ShapeRec* old = shp_find(cand.c_str());
    // A backup that no component uses any more is the stale copy of an
    // earlier reload: it makes room for the new one.
    if (old && !shp_is_used(old)) {
      shp_delete(old);
      old = nullptr;
    }
    if (!old) {
      string_copy(out, cand.c_str(), SHP_NAME_LEN + 1);
      return;
    }
  }
}

// The order matters: store the backup, move the components to it, delete the old record, read the
// shape, move the components on. source_name and name in the buffers say which shape is replaced
// by which, so they are set before each walk.
ShapeRec* shp_lib_reload(const char* path, const char* name_in) {
  char name[SHP_NAME_LEN + 1], backup[SHP_NAME_LEN + 1];
  // A local copy, because shp_lib_load normalises its argument in place and the caller's text may
  // lie in the record deleted below.
  string_copy(name, name_in, sizeof name);
  ShapeRec* current = shp_get(name);
  // With no such shape in memory there are no components to move, and a plain load is enough.
  if (!current) return shp_lib_load(path, name) == 0 ? shp_find(name) : nullptr;
  shp_backup_name(name, backup);
  shp_edit_load(current);
  shp_edit_store(backup);
  ShapeEditBuffers& b = shp_edit_buffers();
  b.shift_x = b.shift_y = 0;
  string_copy(b.source_name, name, sizeof b.source_name);
  string_copy(b.name, backup, sizeof b.name);
  cmp_walk(cmp_shape_replace_cb);
  // Deleted only after the walk has moved the components off it, and before the load, so that the
  // name is free for the new record.
  shp_delete(shp_find(name));
  // Any failure leaves the components on the backup: a read error stores
  // nothing, so there is no record to move them to.
  if (shp_lib_load(path, name) != 0) return nullptr;
  // The load went through the buffers, so both names are set again, now in the opposite direction.
  // The second flag lets the walk take every component without asking.
  shp_edit_flags_set(0, 1);
  string_copy(b.source_name, backup, sizeof b.source_name);
  string_copy(b.name, name, sizeof b.name);
  cmp_walk(cmp_shape_replace_cb);
  return shp_find(name);
}

// ---- shape sources ----

void shp_src_set_lib(LibFile* lib) { g_lib.src_lib = lib; }

int32_t shp_src_lib_entry_name(int32_t n, char* name, int32_t size) {
  if (!g_lib.src_lib || size < 1) return -1;
  const char* entry = lib_entry_name(g_lib.src_lib, n);
  if (!entry || !entry[0]) return -1;
  string_copy(name, entry, size);
  return 0;
}

void shp_src_ddf_add(const char* name, int32_t position) {
  DdfShapeNode node{std::string(name, strnlen(name, SHP_NAME_LEN)), position};
  // Finds the first node that the new name sorts before. Equal names are passed over, so shapes of
  // one name keep their order in the file.
  auto at = g_lib.ddf_list.begin();
  while (at != g_lib.ddf_list.end() && !name_before(node.name, at->name)) ++at;
  g_lib.ddf_list.insert(at, node);
}

int32_t shp_src_ddf_count() { return static_cast<int32_t>(g_lib.ddf_list.size()); }

int32_t shp_src_ddf_shape_name(int32_t n, char* name, int32_t size) {
  if (n < 0 || n >= shp_src_ddf_count() || size < 1) return -1;
  string_copy(name, g_lib.ddf_list[static_cast<size_t>(n)].name.c_str(), size);
  return 0;
}

int32_t shp_src_ddf_seek(ScanStream* stream, int32_t n) {
  if (n < 0 || n >= shp_src_ddf_count()) return -1;
  return scan_seek(stream, g_lib.ddf_list[static_cast<size_t>(n)].position, 0) == 0 ? 0 : -1;
}

void shp_src_ddf_list_free() { g_lib.ddf_list.clear(); }

// Adds to the list as it stands and leaves major and minor alone when it meets no version, so the
// caller starts with an empty list and sets the default version.
int32_t ddf_scan_shape_names(FILE* f, int32_t* major, int32_t* minor) {
  std::string line;
  bool want_version = false;
  while (read_line(f, line)) {
    if (!line.empty() && line[0] == '*') {
      char letter = line.size() > 1 ? line[1] : '\0';
      want_version = false;
      // strchr also matches the terminator: without the test of letter, a line holding only '*'
      // would be skipped as a known record instead of ending the scan with error 62.
      if (std::strchr("CLNTVX", letter) && letter) continue;
      if (letter == 'P') {
        want_version = true;
        continue;
      }
      if (letter != 'S') {
        err_box(62, 0, 0);
        stat_reset();
        return -1;
      }
      std::string name = line.substr(2, SHP_NAME_LEN);
      if (name != SHP_BOARD) shp_src_ddf_add(name.c_str(), static_cast<int32_t>(std::ftell(f)));
      continue;
    }
    // Lines after a P record are tried until one starts with two numbers, so other text may stand
    // in between; the next record ends the wait.
    if (want_version && two_ints(line, major, minor)) {
      want_version = false;
      // Numbers that form no version end the scan as a wrong record does.
      if (!ddf_version_valid(*major, *minor)) {
        err_box(62, 0, 0);
        stat_reset();
        return -1;
      }
    }
  }
  return g_lib.ddf_list.empty() ? -1 : 0;
}

// Scans the file anew, so n must be an index into the same sorted order of the same file. f serves
// the scan and a second stream the reading.
int32_t shp_src_ddf_read(int32_t n, const char* path, char* name) {
  FILE* f = file_open(path, "rb");
  if (!f) {
    err_box(29, 0, 0);
    return -1;
  }
  int32_t major = 5, minor = 50;
  int32_t result = -1;
  if (ddf_scan_shape_names(f, &major, &minor) != 0) {
    err_box(62, 0, 0);
  } else if (ScanStream* s = scan_open(path)) {
    if (shp_src_ddf_shape_name(n, name, SHP_NAME_LEN + 1) == 0 && shp_src_ddf_seek(s, n) == 0) {
      if (shp_edit_read(s, name, major, minor, 0, 0) == DDF_OK) result = 0;
      else err_box(62, 0, 0);
    }
    scan_close(s);
  } else {
    std::string text;
    string_format(text, msg_get_text(199), "DDF", path);
    err_report_text(text.c_str(), 0, 0, 1);
  }
  // Reached after a failed scan too, whose names found so far would otherwise mix into the next
  // list.
  shp_src_ddf_list_free();
  std::fclose(f);
  return result;
}

int32_t shp_src_lib_read(int32_t n, const char* path, char* name) {
  ScanStream* stream;
  LibFile* lib;
  lib_open_any(path, &stream, &lib);
  if (!stream) {
    err_box(29, 0, 0);
    return -1;
  }
  int32_t result = -1;
  // A stream without a library is a file that opened but has no directory to take entry n from.
  if (!lib) {
    std::string text;
    string_format(text, err_get_text(97) ? err_get_text(97) : "%s", path);
    err_report_text(text.c_str(), 0, 0, 1);
  } else {
    shp_src_set_lib(lib);
    const char* entry = lib_entry_name(lib, n);
    string_copy(name, entry ? entry : "", SHP_NAME_LEN + 1);
    // The tests stop at the first failure, so an absent entry is never sought; name is already
    // empty then.
    if (entry && lib_seek_entry(lib, n) && shp_edit_read(stream, name, 5, 50, 0, 0) == DDF_OK) result = 0;
    else err_box(62, 0, 0);
    // Cleared before the close, so that src_lib is not left pointing to a closed library.
    shp_src_set_lib(nullptr);
  }
  close_lib(stream, lib);
  return result;
}

int32_t shp_edit_load_by_name(const char* name) {
  ShapeRec* s = shp_find(name);
  if (!s) {
    err_box(3, 0, 0);
    return -1;
  }
  shp_edit_load(s);
  return 0;
}

// ---- browsing ----

int32_t shp_browse_item_name(int32_t i, char* name, int32_t size) {
  if (i < 0 || i >= static_cast<int32_t>(g_lib.browse.size()) || size < 1) return -1;
  ShapeRec* s = shape_at(g_lib.browse[static_cast<size_t>(i)]);
  string_copy(name, s ? s->name : "", size);
  return 0;
}

int32_t shp_browse(char* name, int32_t all) {
  g_lib.browse.clear();
  if (shp_first()) {
    stat_text(msg_get_text(74));
    int32_t i = 0;
    // i also counts the shapes not offered, because the entries are positions in the whole list:
    // if the first and third of three shapes qualify, browse holds 0 and 2.
    for (ShapeRec* s = shp_first(); s; s = s->next, ++i)
      if (all || (!shp_is_used(s) && std::strcmp(s->name, SHP_BOARD) != 0)) g_lib.browse.push_back(i);
  }
  if (!g_lib.browse.empty()) {
    // Both former handlers are kept and put back before the function returns.
    KeyHandler left = key_bind(513, give_enter);
    KeyHandler f2 = key_bind(514, preview_key);
    // The list chooser of the edit bar: its answer is the chosen row + 1.
    int32_t chosen = stub_zero();
    key_bind(513, left);
    key_bind(514, f2);
    int32_t result = -1;
    if (chosen > 0) result = shp_browse_item_name(chosen - 1, name, SHP_NAME_LEN + 1);
    g_lib.browse.clear();
    return result;
  }
  stat_reset();
  stat_text(msg_get_text(76));
  return -1;
}

// The choice comes back as a name, so the record is looked up again.
ShapeRec* shp_browse_find(int32_t all) {
  char name[SHP_NAME_LEN + 1] = "";
  if (shp_browse(name, all) != 0) return nullptr;
  return shp_find(name);
}

void shp_lib_reset() {
  std::memset(g_lib.slots, 0, sizeof g_lib.slots);
  string_copy(g_lib.dir, "SVLIB", sizeof g_lib.dir);
  g_lib.path[0] = '\0';
  // Only forgotten, not closed: the library belongs to the caller.
  g_lib.src_lib = nullptr;
  g_lib.ddf_list.clear();
  g_lib.browse.clear();
}
