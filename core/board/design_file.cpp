// The design file's frame: field reader, loader, writer, save and clear.
#include "core/board/design_file.h"

#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/board/board_texts.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/copper_records.h"
#include "core/board/core_start.h"
#include "core/board/debug_log.h"
#include "core/board/design_params.h"
#include "core/board/groups.h"
#include "core/board/layers.h"
#include "core/board/net_extents.h"
#include "core/board/net_records.h"
#include "core/board/net_table.h"
#include "core/board/tech_record.h"
#include "core/board/shape_records.h"
#include "core/board/technology.h"
#include "core/copper/drc.h"
#include "core/copper/net_highlight.h"
#include "core/copper/pad_store.h"
#include "core/copper/poly_memo.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/records/file_open.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"

namespace {
constexpr int32_t kPathSize = 256;

struct DesignFile {
  char path[kPathSize] = "";            // the design path; empty: untitled
  char cmp_path[kPathSize] = "";        // component list of the last load or import
  char net_path[kPathSize] = "";        // net list of the last load or import
  std::string project_dir;              // project directory; empty: current
  int32_t last_letter = ' ';            // record letter whose progress text is shown
  int32_t loading = 0;                  // ddf_load is reading a file
  int32_t converted = 0;                // the last load converted old values
  DdfCompanionImport companion = nullptr;  // builds a design from its lists
  FILE* out = nullptr;                  // file the current save writes
  int32_t out_error = 0;                // a write to out failed
  int64_t out_bytes = 0;                // bytes written to out
  int64_t write_limit = -1;             // tests: writes beyond this many bytes fail
  FILE* gathered = nullptr;             // the file ddf_write writes: its text gathered in pending
  std::vector<char> pending;            // text for gathered not yet written: up to ddf_text_cursor.at
  bool direct = true;                   // writers may put their text into pending themselves
  size_t chunk = kDdfWriteChunk;        // bytes gathered before they are written
} g_ddf;

void copy_path(char* dst, const char* src) {
  std::snprintf(dst, kPathSize, "%s", src ? src : "");
}

// ---- the sections ----
int32_t read_tech(ScanStream* s, int32_t major, int32_t minor, int32_t, int32_t) {
  return tech_section_read(s, major, minor);
}

struct Section {
  char letter;       // record letter
  DdfReader read;    // null: read by the loader itself (P)
  DdfWriter write;   // null: nothing written for it yet
};

// In writing order.
int32_t read_shape(ScanStream* s, int32_t major, int32_t minor, int32_t ox, int32_t oy) {
  return shp_record_read(s, major, minor, ox, oy);
}

int32_t write_shapes(FILE* f, int32_t form) { return shp_section_write(f, form); }

const Section kSections[] = {
    {'P', nullptr, ddf_write_params},
    {'T', read_tech, tech_section_write},
    {'S', read_shape, write_shapes},
    {'N', net_record_read, net_section_write},
    {'C', cmp_record_read, cmp_section_write},
    {'L', trc_record_read, trc_section_write},
    {'V', via_record_read, via_section_write},
    {'X', txt_record_read, txt_section_write},
};

const Section* find_section(int32_t letter) {
  for (const Section& s : kSections)
    if (s.letter == letter) return &s;
  return nullptr;
}

// ---- paths ----
std::string unix_path(const char* p) {
  std::string s = p ? p : "";
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// The name a file exists under (its case-insensitive match), else as given.
std::string existing_name(const char* p) {
  std::string found;
  if (file_resolve(p, &found)) return found;
  return unix_path(p);
}

// The C locale of every design-file write: "%f" and "%g" always write a
// decimal point.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

void error_box(int32_t n, int32_t interactive) {
  if (interactive) err_box(n, 0, 0);
}

// ---- loading ----
// The offset that centres the board on ten grid steps; it moves the extents
// and the reference point. False when they would leave 32 bits.
bool load_offset(int32_t* ox, int32_t* oy) {
  int32_t xmin, ymin, xmax, ymax, rx, ry;
  brd_extents_get(&xmin, &ymin, &xmax, &ymax);
  brd_ref_point_get(&rx, &ry);
  int64_t step = 10 * static_cast<int64_t>(grid_get() < 1 ? 1 : grid_get());
  auto centre = [step](int32_t lo, int32_t hi) {
    int64_t c = -((static_cast<int64_t>(lo) + hi) >> 1);
    return static_cast<int32_t>(c - c % step);
  };
  *ox = centre(xmin, xmax);
  *oy = centre(ymin, ymax);
  bool ok = ddf_coord(xmin, 0, *ox, &xmin) && ddf_coord(xmax, 0, *ox, &xmax) && ddf_coord(ymin, 0, *oy, &ymin) &&
            ddf_coord(ymax, 0, *oy, &ymax) && ddf_coord(rx, 0, *ox, &rx) && ddf_coord(ry, 0, *oy, &ry);
  if (!ok) return false;
  brd_extents_set(xmin, ymin, xmax, ymax);
  brd_ref_point_set(rx, ry);
  return true;
}

int32_t read_records(ScanStream* s) {
  int32_t major = 0, minor = 0, ox = 0, oy = 0;
  ddf_len_overflow_take();
  for (;;) {
    int c;
    do c = scan_getc(s);
    while (c >= 0 && c != '*');
    if (c < 0) return 0;
    int letter = scan_getc(s);
    ddf_section_progress(letter);
    int32_t r;
    if (letter == 'P') {
      r = ddf_read_params(s, &major, &minor);
      if (r == 0 && major == -1) {
        err_box(30, 0, 0);
        return -4;
      }
      if (r == 0 && !load_offset(&ox, &oy)) r = DDF_SYNTAX;
    } else {
      const Section* sec = find_section(letter);
      r = sec && sec->read ? sec->read(s, major, minor, ox, oy) : DDF_SYNTAX;
    }
    // A length whose conversion from old units does not fit 32 bits.
    if (ddf_len_overflow_take() && r == 0) r = DDF_SYNTAX;
    if (r == DDF_SYNTAX) {
      char text[80];
      std::snprintf(text, sizeof text, "ERROR: Bad character(s) in DDF line %d",
                    static_cast<int>(scan_line_number(s)));
      err_report_text(text, 0, 0, 1);
      return DDF_SYNTAX;
    }
    if (r != 0) {
      err_box(62, 0, 0);
      return r;
    }
  }
}

// The design file is missing: build the design from its component and net
// lists in the parent of the project directory when they are there.
int32_t load_companions() {
  if (std::strpbrk(g_ddf.path, "*?")) {
    err_box(29, 0, 0);
    return -3;
  }
  char parent[kPathSize], plc[kPathSize];
  const char* dir = g_ddf.project_dir.empty() ? "." : g_ddf.project_dir.c_str();
  bool ok = path_join_resolve(parent, dir, "..") != nullptr;
  ok = ok && MakePath(plc, parent, path_file_name(g_ddf.path)) == PATH_OK &&
       path_set_ext(plc, ".plc") == PATH_OK;
  if (ok && g_ddf.companion && file_exists(plc)) {
    char net[kPathSize];
    copy_path(net, plc);
    path_set_ext(net, ".net");
    copy_path(g_ddf.cmp_path, plc);
    copy_path(g_ddf.net_path, net);
    if (g_ddf.companion(plc, net) == 0) {
      design_mark_modified(0xFFFF);
      return 0;
    }
  }
  g_ddf.cmp_path[0] = g_ddf.net_path[0] = '\0';
  err_box(29, 0, 0);
  return -3;
}

// Writes the design in the form to a temporary file beside target and
// returns its name, or an empty name (the temporary file removed) when it
// could not be created or a write failed; *created tells which.
std::string write_beside(const std::string& target, int32_t form, bool* created) {
  std::string tmp = target + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  *created = f != nullptr;
  if (!f) return std::string();
  int32_t r = ddf_write(f, form);
  if (std::fflush(f) != 0) r = -1;
  if (std::fclose(f) != 0) r = -1;
  g_ddf.out = nullptr;
  if (r != 0) {
    std::remove(tmp.c_str());
    return std::string();
  }
  return tmp;
}

std::string backup_name(const char* design) {
  char bak[kPathSize + 8];
  std::snprintf(bak, sizeof bak, "%s", design);
  if (path_set_ext(bak, sizeof bak, ".bak") != PATH_OK) return std::string();
  return existing_name(bak);
}
}  // namespace

bool ddf_coord_converted(int32_t v, int64_t offset, int32_t* out) {
  int64_t nm = v;
  g_ddf.converted = 1;
  int64_t d = 1200 * static_cast<int64_t>(ddf_old_divisor());
  int64_t p = nm * 25400000;
  nm = (p + (p >= 0 ? d / 2 : (1 - d) / 2)) / d;
  int64_t moved = nm + offset;
  if (moved < INT32_MIN || moved > INT32_MAX) return false;
  *out = static_cast<int32_t>(moved);
  return true;
}

// ---- writing ----
namespace {
// Writes text with CR LF line ends, as every text file of the program, in
// chunks of g_ddf.chunk bytes or a little more; the tests' write limit
// applies chunk by chunk.

size_t gathered_bytes() { return static_cast<size_t>(ddf_text_cursor.at - g_ddf.pending.data()); }

// The cursor over pending after it moved or was cleared; the direct path
// open to the file ddf_write writes while it is not in error.
void set_cursor(size_t used) {
  DdfTextCursor& c = ddf_text_cursor;
  c.file = g_ddf.direct && !(g_ddf.gathered == g_ddf.out && g_ddf.out_error) ? g_ddf.gathered : nullptr;
  c.at = g_ddf.pending.data() + used;
  c.end = g_ddf.pending.data() + g_ddf.pending.size();
  c.flush_at = g_ddf.pending.data() + g_ddf.chunk;
}

// Writes the gathered text as one chunk, as put_text writes its chunks.
void flush_gathered() {
  const size_t o = gathered_bytes();
  if (o == 0 || !g_ddf.gathered) return;
  bool ok = true;
  if (g_ddf.write_limit >= 0 && g_ddf.gathered == g_ddf.out && g_ddf.out_bytes + static_cast<int64_t>(o) > g_ddf.write_limit)
    ok = false;
  else if (std::fwrite(g_ddf.pending.data(), 1, o, g_ddf.gathered) != o)
    ok = false;
  g_ddf.out_bytes += static_cast<int64_t>(o);
  if (!ok && g_ddf.gathered == g_ddf.out) g_ddf.out_error = 1;
  set_cursor(0);
}

// Room for n more bytes of gathered text.
char* gather_room(size_t n) {
  std::vector<char>& b = g_ddf.pending;
  const size_t used = gathered_bytes();
  if (b.size() - used < n) {
    b.resize(std::max(2 * b.size(), used + n));
    set_cursor(used);
  }
  return ddf_text_cursor.at;
}

void gather_append(const char* p, size_t n) {
  std::memcpy(gather_room(n), p, n);
  ddf_text_cursor.at += n;
}

// put_text for the file ddf_write writes: the text with CR LF line ends
// gathered, written in large chunks.
int32_t gather_text(const char* text) {
  for (const char* p = text; *p;) {
    const char* nl = std::strchr(p, '\n');
    if (!nl) {
      gather_append(p, std::strlen(p));
      break;
    }
    gather_append(p, static_cast<size_t>(nl - p));
    gather_append("\r\n", 2);
    p = nl + 1;
  }
  if (gathered_bytes() >= g_ddf.chunk) flush_gathered();
  return g_ddf.out_error && g_ddf.gathered == g_ddf.out ? -1 : 0;
}

int32_t put_text(FILE* file, const char* text) {
  if (file == g_ddf.gathered) return gather_text(text);
  char out[2048];
  size_t o = 0;
  bool ok = true;
  auto flush = [&]() {
    if (g_ddf.write_limit >= 0 && file == g_ddf.out && g_ddf.out_bytes + static_cast<int64_t>(o) > g_ddf.write_limit)
      ok = false;
    else if (std::fwrite(out, 1, o, file) != o)
      ok = false;
    g_ddf.out_bytes += static_cast<int64_t>(o);
    o = 0;
  };
  // Line by line: the text between line ends is copied as it stands.
  for (const char* p = text; *p && ok;) {
    const char* nl = std::strchr(p, '\n');
    size_t n = nl ? static_cast<size_t>(nl - p) : std::strlen(p);
    while (n && ok) {
      const size_t take = n < sizeof out - 2 - o ? n : sizeof out - 2 - o;
      std::memcpy(out + o, p, take);
      o += take, p += take, n -= take;
      if (o >= sizeof out - 2) flush();
    }
    if (*p == '\n' && ok) {
      out[o++] = '\r';
      out[o++] = '\n';
      ++p;
      if (o >= sizeof out - 2) flush();
    }
  }
  if (o && ok) flush();
  if (!ok && file == g_ddf.out) g_ddf.out_error = 1;
  return ok ? 0 : -1;
}
}  // namespace

int32_t ddf_printf(FILE* file, const char* fmt, ...) {
  if (file == g_ddf.out && g_ddf.out_error) return -1;
  if (!std::strchr(fmt, '%')) return put_text(file, fmt);  // nothing to format
  locale_t old = uselocale(c_locale());
  char small[1024];
  va_list ap;
  va_start(ap, fmt);
  int len = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  std::string big;
  const char* text = small;
  if (len >= static_cast<int>(sizeof small)) {
    big.resize(static_cast<size_t>(len) + 1);
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    text = big.c_str();
  }
  uselocale(old);
  if (len < 0) return -1;
  return put_text(file, text);
}

int32_t ddf_put_text(FILE* file, const char* text) {
  if (file == g_ddf.out && g_ddf.out_error) return -1;
  return put_text(file, text);
}

char* ddf_format_int(char* p, int64_t value) {
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (value < 0) *p++ = '-';
  // Two digits a step, from the right.
  const char* const kPairs = ddf_digit_pairs;
  if (v > UINT32_MAX) {
    char digits[20];
    int n = 20;
    while (v >= 100) {
      const unsigned pair = static_cast<unsigned>(v % 100);
      v /= 100;
      digits[--n] = kPairs[2 * pair + 1];
      digits[--n] = kPairs[2 * pair];
    }
    if (v >= 10) {
      digits[--n] = kPairs[2 * v + 1];
      digits[--n] = kPairs[2 * v];
    } else {
      digits[--n] = static_cast<char>('0' + v);
    }
    std::memcpy(p, digits + n, static_cast<size_t>(20 - n));
    return p + (20 - n);
  }
  // Nearly every number fits 32 bits: its digits counted first, then
  // written in place from the right with 32-bit divisions.
  uint32_t w = static_cast<uint32_t>(v);
  const int len = w < 100000 ? (w < 100 ? (w < 10 ? 1 : 2) : w < 1000 ? 3 : w < 10000 ? 4 : 5)
                  : w < 10000000 ? (w < 1000000 ? 6 : 7)
                                 : w < 100000000 ? 8 : w < 1000000000 ? 9 : 10;
  char* const end = p + len;
  char* q = end;
  while (w >= 100) {
    const unsigned pair = w % 100;
    w /= 100;
    *--q = kPairs[2 * pair + 1];
    *--q = kPairs[2 * pair];
  }
  if (w >= 10) {
    *--q = kPairs[2 * w + 1];
    *--q = kPairs[2 * w];
  } else {
    *--q = static_cast<char>('0' + w);
  }
  return end;
}

char* ddf_format_hex(char* p, uint32_t v, int32_t width) {
  char digits[8];
  int n = 8;
  do {
    digits[--n] = "0123456789abcdef"[v & 15];
    v >>= 4;
  } while (v);
  for (int32_t pad = width - (8 - n); pad > 0; --pad) *p++ = '0';
  std::memcpy(p, digits + n, static_cast<size_t>(8 - n));
  return p + (8 - n);
}

int32_t ddf_format_real(char* out, int32_t size, double v) {
  // Whole numbers below 10^6 (not -0) are what "%g" writes as integers.
  if (v > -1e6 && v < 1e6 && v == static_cast<double>(static_cast<int32_t>(v)) && !(v == 0 && std::signbit(v)) &&
      size >= 8) {
    const int32_t n = static_cast<int32_t>(ddf_format_int(out, static_cast<int32_t>(v)) - out);
    out[n] = '\0';
    return n;
  }
  locale_t old = uselocale(c_locale());
  const int n = std::snprintf(out, static_cast<size_t>(size), "%g", v);
  uselocale(old);
  return n;
}

int32_t ddf_put_numbers(FILE* file, const int64_t* values, int32_t count) {
  if (file == g_ddf.out && g_ddf.out_error) return -1;
  char text[24 * 16];
  char* p = text;
  for (int32_t i = 0; i < count && i < 16; ++i) {
    if (i) *p++ = ' ';
    p = ddf_format_int(p, values[i]);
  }
  *p = '\0';
  return put_text(file, text);
}

DdfTextCursor ddf_text_cursor;

char* ddf_text_room_grown(FILE* file, size_t n) {
  if (!file || file != ddf_text_cursor.file) return nullptr;
  return gather_room(n);
}

void ddf_text_flush() { flush_gathered(); }

size_t ddf_write_chunk(size_t bytes) {
  const size_t old = g_ddf.chunk;
  g_ddf.chunk = bytes < 4096 ? 4096 : bytes;
  return old;
}

void ddf_direct_text_enable(bool on) {
  g_ddf.direct = on;
  if (g_ddf.gathered) set_cursor(gathered_bytes());
}

int32_t ddf_file_error(FILE* file) {
  if (file == g_ddf.gathered) flush_gathered();
  if (file == g_ddf.out && g_ddf.out_error) return 1;
  return std::ferror(file) ? 1 : 0;
}

int32_t ddf_write(FILE* file, int32_t form) {
  g_ddf.out = file;
  g_ddf.out_error = 0;
  g_ddf.out_bytes = 0;
  // The sections' texts go to the file in large chunks; every file error
  // check writes what was gathered first.
  g_ddf.gathered = file;
  if (g_ddf.pending.size() < g_ddf.chunk + 4096) g_ddf.pending.resize(g_ddf.chunk + 4096);
  set_cursor(0);
  // Section writers that print on their own write in the C locale too.
  locale_t old = uselocale(c_locale());
  int32_t r = 0;
  for (const Section& s : kSections) {
    if (s.write && (r = s.write(file, form)) != 0) break;
  }
  uselocale(old);
  flush_gathered();
  g_ddf.gathered = nullptr;
  set_cursor(0);
  return r != 0 ? r : ddf_file_error(file);
}

int32_t ddf_write_old(const char* path) {
  std::string target = existing_name(path);
  bool created;
  std::string tmp = write_beside(target, 0, &created);
  if (tmp.empty() || std::rename(tmp.c_str(), target.c_str()) != 0) {
    if (!tmp.empty()) std::remove(tmp.c_str());
    err_box(62, 0, 0);
    return 0;
  }
  return 1;
}

int32_t ddf_write_exchange(const char* path) {
  std::string target = existing_name(path);
  bool created;
  std::string tmp = write_beside(target, 0, &created);
  if (!created) return 0;  // no file: the caller's command just ends
  if (tmp.empty() || std::rename(tmp.c_str(), target.c_str()) != 0) {
    if (!tmp.empty()) std::remove(tmp.c_str());
    err_box(62, 0, 0);
    return 0;
  }
  return 1;
}

// ---- load and save ----
int32_t ddf_load_converted() { return g_ddf.converted; }

int32_t ddf_load() {
  stat_reset();
  g_ddf.loading = 1;
  ScanStream* s = scan_open_mode(g_ddf.path, 0);
  if (!s) {
    g_ddf.loading = 0;
    return load_companions();
  }
  g_ddf.converted = 0;
  debug_log_printf("\n\nLoading file '%s'", g_ddf.path);
  debug_log_stamp();
  ddf_section_progress('@');
  dsg_clear();
  tech_clear_for_load();
  disp_net_view_reset();
  design_mark_modified(0xFFFF);
  dsg_params_defaults();
  ddf_old_divisor_set(1);
  // The point trees are built once the read is over, from their indexes'
  // order, rather than grown one element at a time (a failed read too).
  trc_trees_defer(true);
  pad_tree_defer(true);
  int32_t result = read_records(s);
  trc_trees_defer(false);
  pad_tree_defer(false);
  debug_log_printf("\nFinished loading '%s'", path_file_name(g_ddf.path));
  debug_log_stamp();
  via_span_commit();
  shp_old_list_free();
  scan_close(s);
  g_ddf.loading = 0;
  stat_reset();
  net_extent_recalc();
  if (result == 0) {
    design_modified_set(0);
  } else {
    // What was read stays, but under no name: a save cannot overwrite the
    // file it came from with part of it.
    design_mark_modified(0xFFFF);
    g_ddf.path[0] = '\0';
    g_ddf.cmp_path[0] = g_ddf.net_path[0] = '\0';
  }
  return result;
}

void ddf_default_path() {
  char name[kPathSize];
  copy_path(name, path_file_name(g_ddf.path));
  if (char* dot = std::strchr(name, '.')) *dot = '\0';
  if (name[0] != '\0' && strcasecmp(name, "temp") != 0) return;
  copy_path(name, g_ddf.cmp_path[0] ? path_file_name(g_ddf.cmp_path) : "temp");
  if (char* dot = std::strchr(name, '.')) *dot = '\0';
  if (name[0] == '\0') copy_path(name, "temp");
  char path[kPathSize];
  if (MakePath(path, g_ddf.project_dir.c_str(), name) != PATH_OK) return;
  if (path_default_ext(path, ".ddf") != PATH_OK) return;
  copy_path(g_ddf.path, path);
}

int32_t ddf_save(int32_t interactive) {
  ddf_default_path();
  if (g_ddf.path[0] == '\0') {
    error_box(29, interactive);
    return 0;
  }
  std::string target = existing_name(g_ddf.path);
  if (interactive) {
    stat_reset();
    char text[400];
    string_format(text, msg_get_text(194), g_ddf.path);
    stat_text(text);
  }
  bool created;
  std::string tmp = write_beside(target, 1, &created);
  bool ok = !tmp.empty();
  std::string bak;
  bool backed_up = false;
  if (ok && file_exists(target.c_str())) {
    bak = backup_name(target.c_str());
    if (interactive) {
      char text[400];
      string_format(text, msg_get_text(657), bak.c_str());
      stat_text(text);
    }
    std::remove(bak.c_str());
    backed_up = !bak.empty() && std::rename(target.c_str(), bak.c_str()) == 0;
    ok = backed_up;
  }
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
    if (backed_up) std::rename(bak.c_str(), target.c_str());
    ok = false;
  }
  if (!ok && !tmp.empty()) std::remove(tmp.c_str());
  if (!ok) error_box(created ? 62 : 29, interactive);
  if (interactive) stat_reset();
  design_modified_set(ok ? 0 : 1);
  return ok ? 1 : 0;
}

void ddf_section_progress(int32_t letter) {
  if (letter == g_ddf.last_letter) return;
  g_ddf.last_letter = letter;
  static const char kOrder[] = "PTSCLVNX@0";
  const char* at = letter > 0 ? std::strchr(kOrder, letter) : nullptr;
  if (!at) {
    stat_reset();
    return;
  }
  int32_t pos = static_cast<int32_t>(at - kOrder);
  char name[200], text[300];
  string_format(name, "%s", msg_get_text(667 + pos));
  if (letter == '@' || letter == '0') string_format(text, ".. %-25s .. ", name);
  else string_format(text, msg_get_text(666), name);
  debug_log_newline();
  stat_print(0, text);
  scr_update();
  debug_log_printf("\n%s", text);
}

int32_t ddf_import_route_result(const char* path) {
  // The file is opened first: an unreadable result must not cost the board
  // its routing.
  ScanStream* s = scan_open_mode(path, 0);
  if (!s) return 1;
  int32_t xmin, ymin, xmax, ymax;
  brd_extents_get(&xmin, &ymin, &xmax, &ymax);
  auto centre = [](int32_t lo, int32_t hi) {
    int64_t c = -((static_cast<int64_t>(lo) + hi) >> 1);
    return static_cast<int32_t>(-(c - c % 2540000));
  };
  int32_t ox = centre(xmin, xmax), oy = centre(ymin, ymax);
  // the variable traces of every net, and the vias they leave unused
  trc_delete_filtered(SEL_ANY_NET, SEL_ANY, TRC_FLAG_VARIABLE, 0xFFFFFFFFu, SEL_NO_WINDOW, 0, 0, 0, 0);
  ddf_old_divisor_set(1);
  for (;;) {
    int c;
    do c = scan_getc(s);
    while (c >= 0 && c != '*');
    if (c < 0) break;
    int letter = std::toupper(scan_getc(s));
    ddf_section_progress(letter);
    int32_t r = 0;
    if (letter == 'L') r = trc_record_read_routed(s, 4, 80, ox, oy);
    else if (letter == 'V') r = via_record_read_routed(s, 4, 80, ox, oy);
    if (r != 0) {
      err_box(62, 0, 0);
      stat_reset();
      break;
    }
  }
  scan_close(s);
  view_zoom_full();
  return 0;
}

// ---- paths ----
const char* dsg_path() { return g_ddf.path; }
void dsg_set_path(const char* path) { copy_path(g_ddf.path, path); }
const char* ddf_cmp_list_path() { return g_ddf.cmp_path; }
void ddf_set_cmp_list_path(const char* path) { copy_path(g_ddf.cmp_path, path); }
const char* ddf_net_list_path() { return g_ddf.net_path; }
void ddf_set_net_list_path(const char* path) { copy_path(g_ddf.net_path, path); }
const char* dsg_project_dir() { return g_ddf.project_dir.c_str(); }
void dsg_set_project_dir(const char* dir) { g_ddf.project_dir = dir ? dir : ""; }
void ddf_set_companion_import(DdfCompanionImport fn) { g_ddf.companion = fn; }
int32_t ddf_loading() { return g_ddf.loading; }

// ---- clearing ----
void dsg_clear() {
  if (!tec_trace_table()) return;
  // A held group's components still point at their shapes: release it
  // before the shapes go.
  grp_free();
  trc_clear_all();
  trc_layer_clear(TRC_LAYER_OUTLINE);  // the outline goes with the BOARD shape
  poly_memo_forget();  // the refills' kept results belong to the old areas
  cmp_delete_all();
  pad_tree_clear();
  shp_delete_all();
  net_clear_all();
  tech_max_reset();
  txt_delete_all();
  drc_markers_clear();
}

int32_t dsg_delete_contents() {
  wait_cursor_begin();
  dsg_clear();
  tech_defaults_set();
  pad_default_layers_set(0xFFFFFFFFu);
  lay_count_assign(2);
  via_span_rebuild();
  via_span_commit();
  dsg_params_defaults();
  disp_set_active_layer1(1);
  disp_set_active_layer2(2);
  g_ddf.path[0] = g_ddf.cmp_path[0] = g_ddf.net_path[0] = '\0';
  design_mark_modified(0x1000);   // the ratsnest is stale
  design_modified_set(0);
  ddf_old_divisor_set(1);
  stat_reset();
  wait_cursor_end();
  return 1;
}

void ddf_test_write_limit(int64_t limit) { g_ddf.write_limit = limit; }

void ddf_reset() {
  g_ddf = DesignFile{};
  ddf_text_cursor = DdfTextCursor{};
}
