/*
 * Reads a net list with the run steps it shares with the import and writes the differences to a
 * ".dif" file, leaving pins and net names as they were. netlist_compare_file opens both files;
 * compare then takes one net per pass: look up the name, read its pins, judge them in compare_net.
 * A matched net carries the imported bit of its class byte until the end, which is how
 * report_vanished tells the nets the list covered from the others. The counters in g_cmpr collect
 * the findings and outlast the run for netlist_compare_identical.
 */
#include "core/board/netlist_compare.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/board/design_file.h"
#include "core/board/net_table.h"
#include "core/board/netlist_import.h"
#include "core/board/tech_file.h"
#include "core/copper/pad_store.h"
#include "core/copper/reports.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "libs/records/file_open.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"

namespace {

constexpr int32_t kPathSize = 256;
constexpr const char* kNameEnds = " \n";   // the compare's net names end at a blank

struct CompareState {
  char list[kPathSize] = {};     // list chosen in the file dialog
  char dir[kPathSize] = {};      // directory the dialog starts in
  char result[kPathSize] = {};   // result file of the last compare
  int32_t interrupted = 0;       // the last compare was broken off
  int32_t missing = 0;           // unknown components or pins
  int32_t moved = 0;             // pins found on another net
  int32_t differences = 0;       // renamed and vanished nets
};

CompareState g_cmpr;

// Result lines go out with CR LF line ends.
template <typename... A>
void put(FILE* out, const char* fmt, const A&... a) {
  std::string line;
  report_puts(out, string_format(line, fmt, a...).c_str());
}

const char* net_name_of(uint32_t net) {
  NetRec* rec = Fndnnet(static_cast<int32_t>(net));
  return rec ? rec->name : nullptr;
}

// One net of the list against the design.
void compare_net(FILE* out, const char* name, uint16_t found, bool named, bool more) {
  // A net already marked in this run is taken by its name. Otherwise high_match decides by the
  // pins, even if the design has a net of that name: when two of three listed pins lie on unmarked
  // net A and the list says B, A is the match and B is reported as its new name.
  uint16_t net = found;
  if (!named) {
    net = high_match();
    if (net == NET_NONE) {
      // Nothing is marked when no net matches, and the box appears only while another net follows,
      // so the last block of a list ends quietly.
      if (more) err_box(16, 0, 0);
      net_listed_clear();
      return;
    }
    const char* old = net_name_of(net);
    if (std::strcmp(old, name) != 0) {
      put(out, "\nNew net name '%-10s' matches old net '%s'", name, old);
      ++g_cmpr.differences;
    }
  }
  const char* matched = net_name_of(net);
  for (int32_t i = 0; i < net_listed_count(); ++i) {
    NetListedPin p = net_listed_pin(i);
    uint32_t on = p.pin->rec->net;
    if (on == net) continue;
    // A pin on NET_NONE has no record and so no name; it gets the other wording but counts as
    // moved all the same.
    if (const char* other = net_name_of(on))
      put(out, "\n%s-%s in net %s is in new net %s", p.refdes, p.name, other, matched);
    else
      put(out, "\nNot connected pin %s-%s is in new net %s", p.refdes, p.name, matched);
    ++g_cmpr.moved;
  }
  net_listed_clear();
  // high_match passes over marked nets, so a later block cannot match this net by its pins again.
  // The net's own trace code is handed back in because net_set_named rewrites the whole class
  // byte.
  net_set_named(net, static_cast<uint8_t>(Fndnnet(net)->net_class & NET_CLASS_CODE));
}

int report_vanished(NetRec* net, uint16_t, void* ctx) {
  // A record with an empty name is a free slot, not a net the list could have dropped.
  if (net->name[0] == '\0' || (net->net_class & NET_CLASS_IMPORTED)) return 0;
  put(static_cast<FILE*>(ctx), "\nOld netname %s not present in new netlist.", net->name);
  ++g_cmpr.differences;
  return 0;
}

// The design's named nets keep their trace codes: the named mark is taken
// off again whatever the compare found.
void compare(ScanStream* s, FILE* out) {
  // The header is skipped by hand, since net_header_read would set the design's swap level.
  int c = scan_getc(s);
  while (c >= 0 && c != '*') c = scan_getc(s);
  if (c < 0) return;
  char name[NET_NAME_LEN + 1];
  int32_t options = 0;
  net_name_read(s, name, &options, kNameEnds);
  net_run_begin(out);
  for (bool more = true; more;) {
    char status[80];
    string_format(status, "Net : %10s", name);
    stat_print(0, status);
    uint16_t found = net_number_by_name(name);
    bool named = found != NET_NONE && net_named(found);
    char next[NET_NAME_LEN + 1] = {};
    more = net_items_read(s, next, &options, kNameEnds) == 1;
    compare_net(out, name, found, named, more);
    // net_items_read has already consumed the next '*' and its name, so that name waits in next
    // until compare_net is done with the current one.
    string_copy(name, next, sizeof name);
    if (more && user_break_peek()) {
      g_cmpr.interrupted = 1;
      break;
    }
  }
  // The order matters: net_run_end resets the error count and net_named_clear wipes the marks the
  // walk depends on. After an interruption the walk is left out, because nets not yet read would
  // be reported as vanished.
  g_cmpr.missing = net_run_errors() > 0;
  if (!g_cmpr.interrupted) net_walk(report_vanished, out);
  net_named_clear();
  net_run_end();
}

bool found_nothing() { return !g_cmpr.missing && g_cmpr.moved == 0 && g_cmpr.differences == 0; }

}  // namespace

int32_t netlist_compare_file(const char* path) {
  g_cmpr.interrupted = g_cmpr.missing = g_cmpr.moved = g_cmpr.differences = 0;
  ScanStream* s = path && *path ? scan_open(path) : nullptr;
  if (!s) {
    err_box(68, 0, 0);
    return -1;
  }
  string_copy(g_cmpr.result, path, sizeof g_cmpr.result);
  FILE* out = nullptr;
  // If the extension cannot be set, no file is opened and out stays null, so both failures end in
  // error 73 with the stream closed.
  if (path_set_ext(g_cmpr.result, ".dif") == PATH_OK) out = file_open(g_cmpr.result, "wb");
  if (!out) {
    scan_close(s);
    err_box(73, 0, 0);
    return -1;
  }
  put(out, "Result of netlist comparison of %s against design %s\n\n", path, dsg_path());
  stat_clear_left();
  wait_cursor_begin();
  compare(s, out);
  wait_cursor_end();
  scan_close(s);
  if (!g_cmpr.interrupted && found_nothing()) {
    put(out, "\n\n Netlists are identical");
    stat_text(msg_get_text(281));
  } else {
    if (!found_nothing()) {
      char text[kPathSize + 80];
      string_format(text, msg_get_text(280), g_cmpr.result);
      stat_text(text);
    }
    put(out, "\n");
    if (g_cmpr.moved) put(out, "\n %d Nets renamed.\n", g_cmpr.moved);
    if (g_cmpr.differences) put(out, "\n %d differences found.\n", g_cmpr.differences);
    if (g_cmpr.missing) put(out, "\n Missing components.\n");
    if (g_cmpr.interrupted) put(out, "\n == Interrupted ==");
  }
  // Buffered text may reach the disk only here, so a failed close is reported, though the return
  // value stays 0.
  if (std::fclose(out) != 0) err_box(62, 0, 0);
  return 0;
}

int32_t netlist_compare_cmd() {
  g_cmpr.interrupted = g_cmpr.missing = g_cmpr.moved = g_cmpr.differences = 0;
  // The chosen list and directory survive between calls; the remembered path and the project's
  // parent directory only fill them while they are empty.
  if (!g_cmpr.list[0]) string_copy(g_cmpr.list, ddf_net_list_path(), sizeof g_cmpr.list);
  if (!g_cmpr.dir[0]) dsg_project_parent(g_cmpr.dir, sizeof g_cmpr.dir);
  if (file_select(0, 284, g_cmpr.list, g_cmpr.dir, ".net") != 0) return 1;
  return netlist_compare_file(g_cmpr.list);
}

const char* netlist_compare_result_path() { return g_cmpr.result; }

int32_t netlist_compare_identical() { return !g_cmpr.interrupted && found_nothing() ? 1 : 0; }

void netlist_compare_reset() { g_cmpr = CompareState{}; }
