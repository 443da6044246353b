/*
 * Turns batch router passes into text and back: setup lines, the cells of the settings and results
 * lists, and the command script. The order of BatchPass::field ties these together, since setup
 * lines, kColumns and row cells 1 to 15 all follow it. Passes are loaded from a setup file,
 * batch_script writes one numbered block for each, and batch_results_rows later matches result
 * lines and routed designs to passes by that same number, counted from 1 over the valid lines. The
 * remaining functions build the project paths and copy, test or delete files.
 */
#include "core/route/batch_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "core/services.h"
#include "libs/records/paths.h"

namespace {
constexpr const char* kLinePattern =
    "%d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d, %d";
constexpr int kLineChars = 100;  // at most 99 characters a line

// The list texts of a field; an empty list means "%d".
struct Column {
  // The position of a text is the field value it stands for. The settings texts are also matched
  // when a row is read back, so they must stay distinct within a column.
  std::vector<const char*> settings, results;
};
// One entry per field in the order of BatchPass::field. In the settings lists the last text has a
// second role: batch_pass_from_row falls back to its value for unknown text.
const Column kColumns[15] = {
    {{}, {}},
    {{"no", "yes"}, {"no", "yes"}},
    {{"no", "yes"}, {"no", "yes"}},
    {{"no", "yes"}, {"no", "yes"}},
    {{"no smd", "smd", "2 pin smd"}, {"no_smd", "smd", "2_pin_smd"}},
    {{"0-90", "0-270", "0", "90", "0 xor 90"}, {"0-90", "0-270", "0", "90", "0_xor_90"}},
    {{}, {}},
    {{"standard", "half grid"}, {"standard", "half grid"}},
    {{"gridbased", "gridless"}, {"gridbased", "gridless"}},
    {{"off grid", "on grid"}, {"off grid", "on grid"}},
    {{"lock pin corners", "use pin corners"}, {"lock pin corners", "use pin corners"}},
    {{"cleanup off", "cleanup standard", "cleanup net"},
     {"cleanup off", "cleanup standard", "cleanup net"}},
    {{"cleanup off", "cleanup standard", "cleanup net"},
     {"cleanup off", "cleanup standard", "cleanup net"}},
    {{"off", "on"}, {"off", "on"}},
    {{}, {}},
};

// With an empty list no index is in range, so the number itself is shown. For the mirroring
// column, 2 gives "2 pin smd" and 7 gives "7".
std::string cell(const std::vector<const char*>& texts, int32_t v) {
  if (v >= 0 && v < static_cast<int32_t>(texts.size())) return texts[v];
  return std::to_string(v);
}

// A format with a single %d is allowed: the surplus argument b is then ignored, as the vias cell
// relies on.
std::string number(const char* fmt, int32_t a, int32_t b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// The pass's 15 field cells in the column texts of one list.
void field_cells(std::vector<std::string>& row, const BatchPass& p, bool results) {
  for (int i = 0; i < 15; ++i) row.push_back(cell(results ? kColumns[i].results : kColumns[i].settings, p.field(i)));
}

FILE* open_text(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// The format must take the string first and the number second. The formatted piece, directory
// included, is limited to 599 characters.
void put(std::string& out, const char* fmt, const std::string& s, int32_t n) {
  char buf[600];
  std::snprintf(buf, sizeof buf, fmt, s.c_str(), n);
  out += buf;
}

void putn(std::string& out, const char* fmt, int32_t n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, n);
  out += buf;
}
}  // namespace

// The table of member addresses is built for this object at each call, so the reference writes
// straight into the pass. The index is not checked and must be 0 to 14. Changing the order here
// changes the file format and requires the same change in kColumns.
int32_t& BatchPass::field(int i) {
  int32_t* f[15] = {&cls,    &autoplace, &route,       &optimize,       &mirroring,
                    &rotation, &expansion, &subgrid,   &gridless,       &ongrid,
                    &pin_corners, &router_cleanup, &optimizer_cleanup, &smd_via, &passes};
  return *f[i];
}

// Casting const away does no harm because the value is returned as a copy and nothing is written
// through the reference.
int32_t BatchPass::field(int i) const { return const_cast<BatchPass*>(this)->field(i); }

BatchPass& batch_current() {
  static BatchPass p;
  return p;
}

BatchPass& batch_shown() {
  static BatchPass p;
  return p;
}

// A pass with the initial values gives "3, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 3" and a
// newline, which batch_parse_line reads back to an equal pass.
std::string batch_format_line(const BatchPass& p) {
  std::string s;
  for (int i = 0; i < 15; ++i) {
    s += std::to_string(p.field(i));
    s += i < 14 ? ", " : "\n";
  }
  return s;
}

// The numbers go to a local array first, so p is unchanged when fewer than 15 are found. Value
// ranges are not checked, and text after the last number is ignored.
bool batch_parse_line(const char* line, BatchPass& p) {
  int32_t v[15];
  if (std::sscanf(line, kLinePattern, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                  &v[9], &v[10], &v[11], &v[12], &v[13], &v[14]) != 15)
    return false;
  for (int i = 0; i < 15; ++i) p.field(i) = v[i];
  return true;
}

std::vector<BatchPass> batch_setup_load(const std::string& path) {
  std::vector<BatchPass> passes;
  FILE* f = open_text(path, "r");
  if (!f) return passes;
  char line[kLineChars];
  // One object can serve for all lines because a successful parse sets all 15 fields, leaving
  // nothing over from the line before.
  BatchPass p;
  while (std::fgets(line, sizeof line, f))
    if (batch_parse_line(line, p)) passes.push_back(p);
  std::fclose(f);
  return passes;
}

bool batch_setup_save(const std::string& path, const std::vector<BatchPass>& passes) {
  FILE* f = open_text(path, "w");
  if (!f) return false;
  for (const BatchPass& p : passes) std::fputs(batch_format_line(p).c_str(), f);
  // The error state has to be read before fclose ends the stream. The fclose call stands first in
  // the next condition so that it runs even after a write error, and its own result counts because
  // buffered text may be written only then.
  bool ok = std::ferror(f) == 0;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

// An empty directory stays empty, so the file names become relative to the working directory
// instead of pointing at the root. "work" becomes "work/", while "work/" is kept.
std::string batch_dir(const std::string& dir) {
  if (dir.empty() || dir.back() == '/' || dir.back() == '\\') return dir;
  return dir + '/';
}

std::string batch_setup_path(const std::string& d) { return batch_dir(d) + "QPsetup.dat"; }
std::string batch_route_copy_path(const std::string& d) { return batch_dir(d) + "QProute.dat"; }
std::string batch_script_path(const std::string& d) { return batch_dir(d) + "QPscript.dat"; }
std::string batch_result_path(const std::string& d) { return batch_dir(d) + "QPresult.dat"; }
std::string batch_routed_path(const std::string& d, int32_t n) {
  return batch_dir(d) + "QProut" + std::to_string(n) + ".bae";
}
std::string batch_class_path(const std::string& d, int32_t cls) {
  return batch_dir(d) + "QPClass" + std::to_string(cls) + ".ddf";
}

std::vector<std::string> batch_settings_row(int32_t n, const BatchPass& p) {
  std::vector<std::string> row{std::to_string(n + 1)};
  field_cells(row, p, false);
  return row;
}

// Field i comes from cell i + 1, as cell 0 holds the pass number. A missing cell counts as empty
// text, which gives class 6, 0 in a numeric column and the last value in a list column.
BatchPass batch_pass_from_row(const std::vector<std::string>& cells) {
  BatchPass p;
  for (int i = 0; i < 15; ++i) {
    const std::string text = i + 1 < static_cast<int>(cells.size()) ? cells[i + 1] : "";
    const std::vector<const char*>& list = kColumns[i].settings;
    int32_t v = 0;
    if (i == 0) {
      v = text == "3" ? 3 : text == "4" ? 4 : text == "5" ? 5 : 6;
    } else if (list.empty()) {
      if (std::sscanf(text.c_str(), "%d", &v) != 1) v = 0;
    } else {
      // the last listed value stands for every other text
      v = static_cast<int32_t>(list.size()) - 1;
      // The last text needs no comparison, since v already holds its index. For mirroring, "smd"
      // gives 1 and an unmatched text gives 2.
      for (size_t k = 0; k + 1 < list.size(); ++k)
        if (text == list[k]) {
          v = static_cast<int32_t>(k);
          break;
        }
    }
    p.field(i) = v;
  }
  return p;
}

// Within a block the order matters: the class design is loaded, the options are set, the placing
// and routing commands follow, and then the design is saved and its result logged under the same
// number n.
std::string batch_script(const std::vector<BatchPass>& passes, const std::string& project_dir) {
  const std::string dir = batch_dir(project_dir);
  static const char* kCleanup[3] = {" cleanup_off\n", " cleanup_standard\n", " cleanup_net\n"};
  auto cleanup = [](int32_t v) { return kCleanup[v == 0 ? 0 : v == 1 ? 1 : 2]; };
  std::string s;
  int32_t n = 0;
  for (const BatchPass& p : passes) {
    ++n;
    putn(s, "// Start routing design number %d\n", n);
    put(s, "file_load %sQPClass%d\n", dir, p.cls);
    if (p.autoplace == 1) {
      s += "preplace_mirroring_mode";
      s += p.mirroring == 1 ? " smd\n" : p.mirroring == 2 ? " 2_pin_smd\n" : " no_smd\n";
      s += "preplace_rotation_mode";
      // The last branch takes the value 1 and also every value outside 0 to 4.
      s += p.rotation == 0   ? " 0-90\n"
           : p.rotation == 2 ? " 0\n"
           : p.rotation == 3 ? " 90\n"
           : p.rotation == 4 ? " 0_xor_90\n"
                             : " 0-270\n";
      putn(s, "preplace_part_expansion %d\n", p.expansion);
    }
    if (p.route == 1) {
      s += "option_routing_subgrid";
      s += p.subgrid == 0 ? " standard\n" : " half_grid\n";
      s += "option_gridless_routing";
      s += p.gridless == 0 ? " gridbased\n" : " gridless\n";
      s += "option_traces_ongrid";
      s += p.ongrid == 0 ? " off_grid\n" : " on_grid\n";
      s += "option_pin_contact_mode";
      s += p.pin_corners == 0 ? " lock_pin_corners\n" : " use_pin_corners\n";
      s += "control_smd_via_preplace";
      s += p.smd_via == 0 ? " off\n" : " on\n";
      s += "control_router_cleanup";
      s += cleanup(p.router_cleanup);
      // Optimiser options are written only inside the routing branch, matching the later condition
      // that asks for both optimize and route.
      if (p.optimize == 1) {
        s += "control_optimizer_cleanup";
        s += cleanup(p.optimizer_cleanup);
        putn(s, "control_optimizer_passes %d\n", p.passes);
      }
    }
    if (p.autoplace == 1) s += "preplace_full_autoplace\n";
    if (p.route == 1) s += "autoroute_full\n";
    if (p.optimize == 1 && p.route == 1) s += "if100 autoroute_optimize\n";
    // The name is given without an extension; batch_routed_path looks for the same name with
    // ".bae".
    put(s, "file_save_as %sQProut%d\n", dir, n);
    char buf[700];
    // The first pass overwrites the log, so results of an earlier run do not mix with those
    // appended by the later passes.
    std::snprintf(buf, sizeof buf, "write_log %s %sQPresult.dat ResultNr%d\n", n == 1 ? "overwrite" : "append",
                  dir.c_str(), n);
    s += buf;
  }
  s += "// End script file\n";
  s += "file_exit\n";
  return s;
}

bool batch_script_write(const std::string& script_path, const std::string& setup_path,
                        const std::string& project_dir) {
  // Opening for writing empties an existing script even if the setup file then proves unreadable.
  // The setup file is opened here just to test that it can be read; batch_setup_load opens it
  // again by path.
  FILE* script = open_text(script_path, "w");
  FILE* setup = open_text(setup_path, "r");
  if (!script || !setup) {
    if (script) std::fclose(script);
    if (setup) std::fclose(setup);
    mbox_message("Error reading QProute.dat.", nullptr);
    return false;
  }
  std::fclose(setup);
  std::fputs(batch_script(batch_setup_load(setup_path), project_dir).c_str(), script);
  return std::fclose(script) == 0;
}

std::vector<std::vector<std::string>> batch_results_rows(const std::string& project_dir) {
  std::vector<std::vector<std::string>> rows;
  std::vector<BatchPass> passes = batch_setup_load(batch_route_copy_path(project_dir));
  // every line of the result file, read once
  std::vector<std::vector<int32_t>> results;
  if (FILE* f = open_text(batch_result_path(project_dir), "r")) {
    char line[kLineChars];
    int32_t v[6];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "ResultNr%d, %d.%d, %d, %d.%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 6)
        results.emplace_back(v, v + 6);
    std::fclose(f);
  }
  int32_t i = 0;
  for (const BatchPass& p : passes) {
    ++i;
    // This is set before the check for the routed design, so after the call batch_shown() holds
    // the last valid pass even if that pass got no row.
    batch_shown() = p;
    std::string placement = "n/a", routing = "n/a", vias = "n/a";
    for (const std::vector<int32_t>& r : results) {
      // The six numbers are pass, routing per cent in two parts, vias, and placement per cent in
      // two parts. "ResultNr2, 98.5, 12, 100.0" gives pass 2 the cells "100.0 %", "98.5 %" and "12
      // vias".
      if (r[0] != i) continue;
      placement = number("%d.%d %%", r[4], r[5]);
      routing = number("%d.%d %%", r[1], r[2]);
      vias = r[3] == 0 ? "No vias" : number("%d vias", r[3], 0);
    }
    // Skipped passes still use up their number, so a row's position can differ from its pass;
    // batch_row_pass takes the number from the first cell.
    if (!file_exists(batch_routed_path(project_dir, i).c_str())) continue;
    std::vector<std::string> row{std::to_string(i), placement, routing, vias};
    field_cells(row, p, true);
    rows.push_back(std::move(row));
  }
  return rows;
}

int32_t batch_row_pass(const std::vector<std::string>& row) {
  int32_t n = 0;
  if (row.empty() || std::sscanf(row[0].c_str(), "%d", &n) != 1) return 0;
  return n;
}

// The source is opened first, so an unreadable source leaves an existing destination untouched.
// Lines longer than the buffer pass through in pieces, and fputs adds no newline between them.
int32_t file_copy_text(const char* dst, const char* src) {
  char text[600];
  FILE* in = std::fopen(src, "r");
  if (!in) {
    std::snprintf(text, sizeof text, "ERROR: Unable to open %s", src);
    mbox_message(text, nullptr);
    return 1;
  }
  FILE* out = std::fopen(dst, "w");
  if (!out) {
    std::fclose(in);
    std::snprintf(text, sizeof text, "ERROR: Unable to open %s", dst);
    mbox_message(text, nullptr);
    return 2;
  }
  char line[1024];
  while (std::fgets(line, sizeof line, in)) std::fputs(line, out);
  std::fclose(in);
  std::fclose(out);
  return 0;
}

void class_design_delete(const char* path) {
  static const char* kExts[7] = {".DDF", ".DD1", ".DD2", ".DD3", ".DDB", ".DBB", ".BAE"};
  for (const char* ext : kExts) {
    char name[512];
    std::snprintf(name, sizeof name, "%s", path);
    if (path_set_ext(name, ext) != 0) continue;
    std::remove(name);
    // names here are case-sensitive: the class designs are written in lower case
    char* dot = std::strrchr(name, '.');
    // Setting bit 0x20 lowers the letters and leaves the dot and digits alone, as they already
    // have it: ".DD1" becomes ".dd1".
    for (char* c = dot; c && *c; ++c) *c = static_cast<char>(*c | 0x20);
    std::remove(name);
  }
}

void batch_results_clear(const std::string& project_dir) {
  std::remove(batch_result_path(project_dir).c_str());
  // The scan ends at the first missing number: with designs 1, 2 and 4 present, 4 stays.
  for (int32_t n = 1;; ++n) {
    const std::string p = batch_routed_path(project_dir, n);
    if (!file_exists(p.c_str())) break;
    std::remove(p.c_str());
  }
}

// A null ext is treated like an empty one, and an extension that cannot be set counts as not
// existing.
int32_t file_exists_ext(const char* path, const char* ext) {
  char name[512];
  std::snprintf(name, sizeof name, "%s", path);
  if (ext && *ext && path_set_ext(name, ext) != 0) return 0;
  struct stat st;
  return stat(name, &st) == 0 ? 1 : 0;
}
