/*
 * Applies a net list to the design's pins and nets, and supplies the run steps the compare reuses.
 * net_import_read loops over the list: net_items_read turns text into marked and counted pins,
 * apply_net picks or creates a net and moves the pins to it, and finish_completed removes the nets
 * left unnamed. The steps share g_ni.run, which net_run_begin fills from the design and
 * net_run_end empties. Its listed pins and counts belong to one net at a time and must be cleared
 * before the next is read.
 */
#include "core/board/netlist_import.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/board/cmplist_import.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/edit_mode.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/board/tech_file.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/reports.h"
#include "core/copper/via_ops.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/numbers.h"
#include "libs/base/strings.h"
#include "libs/records/paths.h"
#include "libs/records/text_stream.h"

namespace {

constexpr int32_t kPathSize = 256;
constexpr const char* kLogName = "IMPORT.LOG";
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// One listed pin of the current net.
struct Listed {
  int32_t pin;             // index into NetRun::pins
  std::string refdes, name;
};

// What one run knows of the design.
struct NetRun {
  FILE* log = nullptr;                                   // unknown pins go here (null: reported)
  int32_t errors = 0;                                    // unknown components and pins
  std::unordered_map<std::string, CompRec*> comps;      // first component of a designator
  std::unordered_map<const CompRec*, int32_t> first_pin; // index of a component's pin 0 in pins
  std::vector<PadHandle> pins;                           // every pin by component (rec null where missing)
  std::vector<std::vector<int32_t>> by_net;              // pins of each net at the start of the run
  std::vector<Listed> listed;                            // pins of the current net
  // Listed pins per old net of the current net: (net, count). A few
  // entries per net, so a plain list; the core's node pool would cost a
  // walk over all its blocks for every node given back.
  std::vector<std::pair<uint32_t, int32_t>> counts;
};

struct NetImportState {
  char path[kPathSize] = {};   // list chosen in the file dialog
  char dir[kPathSize] = {};    // directory the dialog starts in
  NetRun run;                  // the run in progress
  int32_t export_mode = 0;     // set by the net-list export command
};

NetImportState g_ni;

// ---- pin count ----

void count_pin(uint32_t net) {
  for (auto& c : g_ni.run.counts)
    if (c.first == net) {
      ++c.second;
      return;
    }
  g_ni.run.counts.emplace_back(net, 1);
}

// ---- the run's indexes ----

void index_design(NetRun& r) {
  uint32_t nets = net_next_number();
  // A snapshot: it is not updated when pins move, so its users compare a pin's present net before
  // acting on it.
  r.by_net.assign(nets, {});
  for (CompRec* c = cmp_first(); c; c = c->next) {
    // emplace keeps the first entry, so with two components of one designator the list reaches
    // only the earlier one.
    r.comps.emplace(c->refdes, c);
    // Pins of all components lie end to end. If the first component has 3 pads and the second 2,
    // the second starts at 3 and its pin 1 is pins[4].
    r.first_pin.emplace(c, static_cast<int32_t>(r.pins.size()));
    int32_t count = c->shape ? c->shape->pad_count : 0;
    for (int32_t i = 0; i < count; ++i) {
      // A copy of the found handle: the point stays in the tree, so the
      // copy stays good for the run, and no pool handle is held.
      PadHandle found{};
      if (PadHandle* h = pad_of_pin(c, i)) {
        found = *h;
        pad_handle_free(h);
        // NET_NONE is above every net number, so unconnected pins fail this test and enter no
        // list.
        if (found.rec->net < nets) r.by_net[found.rec->net].push_back(static_cast<int32_t>(r.pins.size()));
      }
      // A pin without a point still takes a slot, or the offsets of all later pins would shift.
      // The vector does not grow after this loop, so pointers into it hold until the run ends.
      r.pins.push_back(found);
    }
  }
}

PadHandle* pin_of(const CompRec* c, int32_t i) {
  auto it = g_ni.run.first_pin.find(c);
  // Checking against the pad count keeps an index from running into the slots of the next
  // component.
  if (it == g_ni.run.first_pin.end() || i < 0 || !c->shape || i >= c->shape->pad_count) return nullptr;
  PadHandle& h = g_ni.run.pins[static_cast<size_t>(it->second + i)];
  return h.rec ? &h : nullptr;
}

// ---- items ----

void report_unknown(int32_t err, const char* refdes, const char* pin) {
  // The error is counted whether it is logged or reported at once, as finish_log and the compare
  // judge the run by this count.
  ++g_ni.run.errors;
  if (g_ni.run.log) {
    std::string line;
    report_puts(g_ni.run.log, string_format(line, "\ncomponent: %s pin: %s not found\n", refdes, pin).c_str());
    return;
  }
  char text[256];
  const char* fmt = err_get_text(err);
  string_format(text, fmt ? fmt : "%s %s", refdes, pin);
  err_report_text(text, 0, 0, 1);
}

void list_pin(const char* refdes, const char* pin) {
  auto it = g_ni.run.comps.find(refdes);
  if (it == g_ni.run.comps.end()) return report_unknown(83, refdes, pin);
  CompRec* c = it->second;
  int32_t index = c->shape ? shp_pin_index(c->shape, pin) : -1;
  // Error 83 means the designator is unknown; a component without a shape, an unknown pin name and
  // a pin without a point all end as error 84.
  PadHandle* h = index >= 0 ? pin_of(c, index) : nullptr;
  if (!h) return report_unknown(84, refdes, pin);
  // Counting a repeated pin again would give its old net extra weight in high_match.
  if (h->rec->shift & NETLIST_LISTED) return;   // listed twice in one net
  h->rec->shift |= NETLIST_LISTED;
  count_pin(h->rec->net);
  g_ni.run.listed.push_back({g_ni.run.first_pin[c] + index, refdes, pin});
}

// ---- applying one net ----

bool drilled(const PadRec* rec) { return tec_drill_table()[rec->code] != 0; }

// Pins of the reused net that this run has not given it go back to no net.
void release_unclaimed(uint16_t net) {
  NetRun& r = g_ni.run;
  if (net >= r.by_net.size()) return;
  for (int32_t i : r.by_net[net]) {
    PadHandle* h = &r.pins[static_cast<size_t>(i)];
    // Skips pins that have since moved elsewhere or were given this net by the run. Pins of the
    // net being read are released too, so give_listed has to follow and put them back.
    if (h->rec->net != net || (h->rec->shift & NETLIST_GIVEN)) continue;
    pad_set_net_raw(h, NET_NONE, drilled(h->rec) ? kAllLayers : h->rec->layers);
  }
}

void give_listed(uint16_t net) {
  NetRun& r = g_ni.run;
  for (const Listed& l : r.listed) {
    PadHandle* h = &r.pins[static_cast<size_t>(l.pin)];
    // The first claim wins: a pin given to net 4 and listed again under net 7 stays on 4, and
    // error 80 names net 4.
    if ((h->rec->shift & NETLIST_GIVEN) && h->rec->net != net) {
      NetRec* other = Fndnnet(static_cast<int32_t>(h->rec->net));
      char text[256];
      const char* fmt = err_get_text(80);
      string_format(text, fmt ? fmt : "%s %s %s", l.refdes.c_str(), l.name.c_str(), other ? other->name : "");
      err_report_text(text, 0, 0, 0);
      continue;
    }
    pad_set_net(h, net, kAllLayers);
    h->rec->shift |= NETLIST_GIVEN;
  }
}

void apply_net(const char* name, int32_t code, uint16_t found, bool defined, bool more) {
  uint16_t net = found;
  if (!defined) {
    net = high_match();
    // The temporary name lasts only until net_set_name below, which gives created and reused nets
    // their listed name alike. Pins are released only from a reused net, since a new one has none.
    if (net == NET_NONE) net = net_create("~TMP~", static_cast<uint8_t>(code));
    else release_unclaimed(net);
  } else {
    g_ni.run.counts.clear();
  }
  NetRec* rec = net != NET_NONE ? Fndnnet(net) : nullptr;
  if (rec) {
    give_listed(net);
    net_set_named(net, static_cast<uint8_t>(code));
    // Renaming goes through the table so that its name index follows; the next lookup in the loop
    // relies on that.
    net_set_name(rec, name);
  } else if (more) {
    err_box(16, 0, 0);
  }
  net_listed_clear();
}

// ---- the end of a completed import ----

struct RemoveCtx {
  int32_t col;
};

int remove_unnamed(NetRec* net, uint16_t number, void* ctx) {
  // Free records and nets the list named are left alone; what remains is dropped by emptying its
  // name, which keeps the number and frees the record for reuse.
  if (net->name[0] == '\0' || (net->net_class & NET_CLASS_IMPORTED)) return 0;
  stat_printf_at(0, static_cast<RemoveCtx*>(ctx)->col, "%-15s", net->name);
  net_set_name(net, "");
  NetRun& r = g_ni.run;
  if (number < r.by_net.size()) {
    for (int32_t i : r.by_net[number]) {
      PadHandle* h = &r.pins[static_cast<size_t>(i)];
      // The snapshot may still hold pins that this run moved to another net, and those must keep
      // it.
      if (h->rec->net != number) continue;
      CompRec* c = h->rec->comp;
      pad_set_net_raw(h, NET_NONE, shp_pad_layers_oriented(c->shape, h->rec->pin, c->rotation));
    }
  }
  via_delete_unused_net(number);
  design_mark_modified(0x40);
  return 0;
}

void finish_completed() {
  char head[128];
  string_format(head, "%s net : ", msg_get_text(333));
  stat_print(0, head);
  RemoveCtx ctx{32};
  // The walk tells named nets by their mark, so the marks are cleared only afterwards.
  net_walk(remove_unnamed, &ctx);
  net_named_clear();
  design_mark_modified(0x1000);
}

void finish_log(FILE* log) {
  if (!log) return;
  // Closed first, so that the file can be deleted or shown complete. A log without errors is not
  // kept.
  log_fclose(log, kLogName, nullptr);
  if (g_ni.run.errors == 0) {
    std::remove(kLogName);
    return;
  }
  char text[256];
  const char* err = err_get_text(121);
  string_format(text, "%s\n\nDo you want to view the error logfile ?", err ? err : "");
  if (mbox_yes_no(text, nullptr) == 6) proc_launch("Notepad", nullptr, nullptr, kLogName);
}

}  // namespace

// ---- the run ----

void net_run_begin(FILE* log) {
  // Ends a run still open, so its pin marks cannot make pins of the new run look already listed or
  // given.
  net_run_end();
  g_ni.run.log = log;
  index_design(g_ni.run);
}

void net_run_end() {
  NetRun& r = g_ni.run;
  // The marks sit in the pad records, not in the run, so they must be cleared while the handles to
  // reach them still exist.
  for (PadHandle& h : r.pins)
    if (h.rec) h.rec->shift &= static_cast<uint8_t>(~(NETLIST_LISTED | NETLIST_GIVEN));
  r = NetRun{};
}

int32_t net_header_read(ScanStream* s) {
  for (int c = scan_getc(s); c >= 0; c = scan_getc(s)) {
    if (c == '*') return 1;
    // Other header text is skipped. With "=2 *GND" the level becomes 2, the loop goes on to '*',
    // and the stream is left at the start of the name.
    if (c != '=') continue;
    char number[64];
    if (scan_get_token(s, number, " \n", sizeof number) != 0) return 0;
    const char* p = number;
    num_parse_reset();
    int32_t level = num_parse(&p, 10, 1);
    if (!num_parse_complete() || (num_parse_status() & NUM_NO_NUMBER)) return -1;
    dsg_swap_level_set(static_cast<uint32_t>(level));
  }
  return 0;
}

void net_name_read(ScanStream* s, char* name, int32_t* options, const char* ends) {
  name[0] = '\0';
  // The size includes the closing null, so name must hold 41 bytes.
  int r = scan_get_token(s, name, ends, NET_NAME_LEN + 1);
  if (r != 0) name[0] = '\0';
  string_upper(name);
  *options = r == 0 && scan_last_delim(s) == '(';
}

// Works through KEY=value pairs up to ')'. Unknown keys are ignored and the last readable WIDTH
// counts, but one malformed part makes the whole list fall back to default_class.
int32_t net_options_read(ScanStream* s, int32_t default_class) {
  int32_t code = default_class;
  bool bad = false, width = false;
  for (;;) {
    char key[64], value[64];
    if (scan_get_token(s, key, "=)\n", sizeof key) != 0) return default_class;
    if (scan_last_delim(s) != '=') {
      // An empty key before ')' is accepted, so "(WIDTH=10;)" reads like "(WIDTH=10)". Any other
      // key without '=' spoils the list.
      if (key[0] || scan_last_delim(s) != ')') bad = true;
      break;
    }
    if (scan_get_token(s, value, ";)\n", sizeof value) != 0) return default_class;
    int end = scan_last_delim(s);
    string_normalize_name(key);
    string_normalize_name(value);
    if (std::strcmp(key, "WIDTH") == 0) {
      int64_t v = coord_parse_mil(value);
      if (coord_parse_complete()) {
        code = net_width_code(static_cast<int32_t>(v & 0xFFFFFFFF));
        width = true;
      } else {
        // Reading goes on after a bad width so that the stream still ends up behind the option
        // list.
        bad = true;
      }
    }
    if (end == ')') break;
    if (end != ';') {
      bad = true;
      break;
    }
  }
  return bad || !width ? default_class : code;
}

int32_t net_items_read(ScanStream* s, char* next_name, int32_t* options, const char* name_ends) {
  char token[SCAN_TOKEN_KEEP];
  for (;;) {
    if (scan_get_token(s, token, "*(-\n", sizeof token) != 0) return 0;
    // Tested before the delimiter, so a '+' token ends the list whatever character follows it.
    if (token[0] == '+') return 0;
    int end = scan_last_delim(s);
    if (end == '*') {
      net_name_read(s, next_name, options, name_ends);
      return 1;
    }
    // Text that ends at '(' or a line end is no item and is dropped.
    if (end != '-') continue;
    char refdes[CMP_NAME_LEN + 1], pin[SHP_NAME_LEN];
    string_copy(refdes, token, sizeof refdes);
    string_upper(refdes);
    // '-' does not end a pin name: "u1-3," gives U1 and 3, while "U-1-3 " gives U and 1-3.
    if (scan_get_token(s, pin, " ,\n", sizeof pin) != 0) return 0;
    string_upper(pin);
    list_pin(refdes, pin);
  }
}

uint16_t high_match() {
  auto& counts = g_ni.run.counts;
  uint16_t result = NET_NONE;
  // Each pass removes the best entry, so the loop ends even if every candidate is already named.
  // With counts of 2 on net 5, 2 on net 3 and 4 on no net, net 3 is tried first, then net 5.
  while (!counts.empty()) {
    // The largest count, the lowest net among equal ones; pins without a net
    // do not count.
    size_t best = counts.size();
    for (size_t i = 0; i < counts.size(); ++i) {
      if (counts[i].first == NET_NONE) continue;
      if (best == counts.size() || counts[i].second > counts[best].second ||
          (counts[i].second == counts[best].second && counts[i].first < counts[best].first))
        best = i;
    }
    // Only pins without a net are left, so there is nothing to match.
    if (best == counts.size()) break;
    uint32_t net = counts[best].first;
    counts.erase(counts.begin() + static_cast<std::ptrdiff_t>(best));
    if (!Fndnnet(static_cast<int32_t>(net))) {
      err_report_text("Fndnnet() failed in high_match", 0, 0, 1);
      break;
    }
    if (!net_named(static_cast<uint16_t>(net))) {
      result = static_cast<uint16_t>(net);
      break;
    }
  }
  counts.clear();
  return result;
}

int32_t net_listed_count() { return static_cast<int32_t>(g_ni.run.listed.size()); }

// i must be below net_listed_count(). The text pointers refer to the run's own strings and hold
// only until the list changes.
NetListedPin net_listed_pin(int32_t i) {
  const Listed& l = g_ni.run.listed[static_cast<size_t>(i)];
  return {&g_ni.run.pins[static_cast<size_t>(l.pin)], l.refdes.c_str(), l.name.c_str()};
}

void net_listed_clear() {
  // The marks are found through the list, so they go before it is emptied; a mark left behind
  // would make list_pin ignore the pin in a later net.
  for (const Listed& l : g_ni.run.listed)
    g_ni.run.pins[static_cast<size_t>(l.pin)].rec->shift &= static_cast<uint8_t>(~NETLIST_LISTED);
  g_ni.run.listed.clear();
  g_ni.run.counts.clear();
}

int32_t net_run_errors() { return g_ni.run.errors; }

int32_t net_named(uint16_t net) {
  NetRec* rec = Fndnnet(net);
  return rec && (rec->net_class & NET_CLASS_IMPORTED) ? 1 : 0;
}

void net_set_named(uint16_t net, uint8_t trace_code) {
  // Replaces the whole class byte: trace code 5 becomes 0x85.
  if (NetRec* rec = Fndnnet(net)) rec->net_class = static_cast<uint8_t>((trace_code & NET_CLASS_CODE) | NET_CLASS_IMPORTED);
}

void net_named_clear() {
  net_walk([](NetRec* net, uint16_t, void*) {
    net->net_class &= static_cast<uint8_t>(~NET_CLASS_IMPORTED);
    return 0;
  });
}

int32_t net_width_code(int32_t width_nm) {
  int32_t best = 0;
  int64_t best_diff = -1;
  for (int32_t c = 0; c < TEC_TRACE_CODES; ++c) {
    // Widened to 64 bits so the difference cannot overflow.
    int64_t d = int64_t{tec_trace_width(c)} - width_nm;
    if (d < 0) d = -d;
    // The strict comparison keeps the lower code on a tie: for a wanted 15 between widths 10 and
    // 20 both differ by 5, and the first stays.
    if (best_diff < 0 || d < best_diff) best = c, best_diff = d;
  }
  return best;
}

// ---- the import ----

int32_t net_import_read(ScanStream* s, int32_t default_class) {
  if (net_header_read(s) != 1) return 0;
  char name[NET_NAME_LEN + 1];
  int32_t options = 0;
  net_name_read(s, name, &options);
  input_take_key();
  FILE* log = log_fopen(kLogName, "wb", "");
  // The import goes on without a log; unknown pins are then reported one by one.
  if (!log) err_box(29, 0, 0);
  net_run_begin(log);
  stat_reset();
  stat_print(0, "Net : ");
  bool more = true, interrupted = false;
  while (more) {
    stat_printf_at(0, 6, "%-15s", name);
    uint16_t found = net_number_by_name(name);
    bool defined = found != NET_NONE && net_named(found);
    // Options must be read right here, while the stream stands just behind the '(' that ended the
    // name.
    int32_t code = options ? net_options_read(s, default_class) : default_class;
    char next[NET_NAME_LEN + 1] = {};
    more = net_items_read(s, next, &options) == 1;
    // apply_net uses the old name, so the one already read for the next net replaces it only
    // afterwards.
    apply_net(name, code, found, defined, more);
    string_copy(name, next, sizeof name);
    if (more && user_break_peek()) {
      interrupted = true;
      break;
    }
  }
  // Needs the run's error count, so it comes before net_run_end on both paths.
  finish_log(log);
  // Nets applied so far stay changed, but no net is removed: those not yet read carry no mark and
  // would be taken for dropped ones.
  if (interrupted) {
    net_run_end();
    net_named_clear();
    stat_print(0, "== Interrupted ==");
    sys_beep();
    return 0;
  }
  finish_completed();
  net_run_end();
  return 1;
}

int32_t net_import_file(const char* path, int32_t default_class) {
  ScanStream* s = path && *path ? scan_open(path) : nullptr;
  if (!s) return 1;
  wait_cursor_begin();
  // The result is not passed on, so an interrupted import also returns 0.
  net_import_read(s, default_class);
  scan_close(s);
  wait_cursor_end();
  int32_t follow = netimport_followup();
  if (follow == 2 || follow == 3) disp_flags() |= 0x0200;
  return 0;
}

int32_t dsg_import_companions(const char* cmp_path, const char* net_path) {
  // Components come first, because net items are resolved against the designators present when the
  // run starts.
  cmp_list_import(cmp_path);
  if (net_path && file_exists(net_path)) net_import_file(net_path, 1);
  return 0;
}

int32_t net_import_cmd(int32_t dialog) {
  // Starts as 'N' so that without a remembered list the code goes straight to the file dialog.
  char answer = 'N';
  const char* remembered = ddf_net_list_path();
  if (remembered && *remembered) {
    stat_reset();
    char text[kPathSize + 64];
    string_format(text, msg_get_text(273), remembered);
    if (ask_yn(text, &answer) != 0) return 1;
    if (answer == 'Y') string_copy(g_ni.path, remembered, sizeof g_ni.path);
  }
  if (answer == 'N') {
    if (!dialog) return 1;
    if (!g_ni.dir[0]) dsg_project_parent(g_ni.dir, sizeof g_ni.dir);
    if (file_select(0, 98, g_ni.path, g_ni.dir, ".net|.ntl") != 0) return 1;
    ddf_set_net_list_path(g_ni.path);
  }
  if (file_exists(g_ni.path)) {
    int32_t code = 1;
    if (dlg_select_code(92, &code, 1) == 0) {
      if (net_import_file(g_ni.path, code) != 0) err_box(68, 0, 0);
      else design_log_add(7);
      disp_redraw();
    }
  } else {
    err_box(68, 0, 0);
  }
  stat_reset();
  return 1;
}

int32_t netlist_export_cmd() {
  g_ni.export_mode = 1;
  // The lambda captures nothing and reaches g_ni as a global, so it can be called long after this
  // function has returned.
  edit_mode_set_end([]() -> int32_t {
    g_ni.export_mode = 0;
    return 0;
  });
  return 1;
}

int32_t netlist_export_mode() { return g_ni.export_mode; }

void net_import_reset() {
  // Must precede the assignment, which would drop the handles and leave the marks set in the pad
  // records.
  net_run_end();
  g_ni = NetImportState{};
}
