/*
 * Exchanges the nets of equivalent gates and pins between or within components to shorten the
 * connections, either automatically or by picking. The package list from swap_load says which pins
 * form a gate and which pins share a swap class; GateList and PinGroups turn it into instances on
 * the board with a target point each. The automatic run estimates a gain from these targets, makes
 * the best exchange through swap_gates or swap_pins, and measures the outcome with
 * net_extent_total. The manual methods use the same primitives and lists, kept in g_man, for the
 * pins the user picks. Nets change while pins stay in place, so after an exchange the nearest pins
 * and targets must be refreshed before the next estimate.
 */
#include "core/route/swap.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/density_bars.h"
#include "core/board/design_params.h"
#include "core/board/edit_mode.h"
#include "core/board/force_vectors.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "core/route/swap_data.h"
#include "core/services.h"
#include "libs/base/format.h"
#include "libs/base/strings.h"
#include "libs/graph/crosshair.h"

namespace {

// Marks a coordinate as not computed or not drawn; it still fits in 32 bits.
constexpr int32_t kUnset = -2000000001;

// Target of a gate: 0 the mean of its nets' centres, 1 the mean of (nearest
// same-net pin + net centre) / 2, 2 the mean of the nearest same-net pins.
enum TargetMode { kNetCentre = 0, kCentreAndNearest = 1, kNearest = 2 };

struct Pt {
  int32_t x, y;
};

// Each difference is formed in 64 bits, so two far-apart 32-bit coordinates cannot overflow. From
// (0,0) to (3,-4) the result is 3 + 4 = 7.
int64_t manhattan(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return (ax > bx ? int64_t(ax) - bx : int64_t(bx) - ax) + (ay > by ? int64_t(ay) - by : int64_t(by) - ay);
}

// ---- the pins of every net, for the nearest same-net pin ----

struct NetPins {
  std::unordered_map<uint32_t, std::vector<Pt>> by_net;
  // The callback given to pad_walk captures nothing, so rebuild passes its object through this
  // static; two rebuilds must not run at the same time.
  static NetPins* filling;
  void rebuild() {
    by_net.clear();
    filling = this;
    pad_walk([](PadHandle* h) {
      if (h->rec->comp && h->rec->net != PAD_NET_NONE) filling->by_net[h->rec->net].push_back({h->x, h->y});
      return 0;
    });
    filling = nullptr;
  }
  // The nearest other pin of the net; the point itself when there is none.
  Pt nearest(uint32_t net, int32_t x, int32_t y) const {
    Pt best{x, y};
    auto it = by_net.find(net);
    if (net == PAD_NET_NONE || it == by_net.end()) return best;
    int64_t d = -1;
    for (const Pt& p : it->second) {
      // The pin itself is recognised by its position, so another pin of the net at the very same
      // point is passed over too. Among equal distances the first one found stays.
      if (p.x == x && p.y == y) continue;
      int64_t m = manhattan(x, y, p.x, p.y);
      if (d < 0 || m < d) {
        d = m;
        best = p;
      }
    }
    return best;
  }
};
NetPins* NetPins::filling = nullptr;

// Falls back to the given point when there is no net or the net has no pins, which also avoids a
// division by zero. The pin's own position counts in the mean if the net's sums include it.
Pt net_centre(uint32_t net, int32_t x, int32_t y) {
  const NetRec* n = net == PAD_NET_NONE ? nullptr : Fndnnet(static_cast<int32_t>(net));
  if (!n || n->pin_count == 0) return {x, y};
  return {static_cast<int32_t>(n->sum_x / n->pin_count), static_cast<int32_t>(n->sum_y / n->pin_count)};
}

// ---- packages and gates ----

void value_key(const CompRec* c, char* out) {
  string_copy(out, c->value, CMP_NAME_LEN + 1);
  string_normalize_name(out);
}

// Only the component's value is normalised here, so pkg->name has to be in normalised form
// already.
bool has_value(const CompRec* c, const SwapPackage* pkg) {
  char v[CMP_NAME_LEN + 1];
  value_key(c, v);
  return std::strcmp(v, pkg->name) == 0;
}

SwapPackage* package_of(const CompRec* c) {
  char v[CMP_NAME_LEN + 1];
  value_key(c, v);
  return v[0] ? swap_package_find(swap_mode_data(), v) : nullptr;
}

// Entry pins count from 1 while pad records count from 0: callers pass rec->pin + 1 here, and
// pad_of_pin gets e->pin - 1.
const SwapEntry* entry_of_pin(const SwapPackage* pkg, int32_t number) {
  for (const SwapEntry* e = pkg->entries; e; e = e->next)
    if (e->pin == number) return e;
  return nullptr;
}

// The first entry of the gate (run of one letter) that holds e.
const SwapEntry* gate_first(const SwapPackage* pkg, const SwapEntry* e) {
  const SwapEntry* start = nullptr;
  // A change of letter starts a new gate, so the entries of one gate must stand next to each other
  // in the list. e is compared by address and has to come from this package; otherwise the result
  // is null.
  for (const SwapEntry* p = pkg->entries, *prev = nullptr; p; prev = p, p = p->next) {
    if (!prev || prev->letter != p->letter) start = p;
    if (p == e) return start;
  }
  return nullptr;
}

// The first entry's flag decides for the whole package.
bool first_gate_internal(const SwapPackage* pkg) { return pkg->entries && (pkg->entries->flags & SWAP_INTERNAL); }

// ---- the swap primitives ----

struct SwapState {
  int32_t gate_iter = 10;
  int32_t pin_iter = 10;
  bool loaded = false;       // the package list was loaded in this mode
  bool rats_shown = false;   // the manual gate mode's ratsnest display
  TargetMode centre_mode = kCentreAndNearest;
} g_sw;

// Gives each pin the other's net and brings the extents, force vectors and history display up to
// date. Calling it again with the same pins restores the nets, which gate_try relies on to take an
// exchange back.
void nets_exchange(PadHandle* a, PadHandle* b) {
  const uint32_t na = a->rec->net, nb = b->rec->net;
  // Redrawing is needed only when exactly one of the pins has a net: net 5 against none redraws,
  // net 5 against net 7 does not. The erase comes before the nets change, while the pads still
  // look as drawn.
  const bool redraw = (na == PAD_NET_NONE) != (nb == PAD_NET_NONE);
  if (redraw) {
    draw_pad_erase(a);
    draw_pad_erase(b);
  }
  // Both pins are without a net while their points leave the old extents, and carry the new nets
  // before the points are added; keep this order.
  a->rec->net = b->rec->net = PAD_NET_NONE;
  net_extent_remove(na, a->x, a->y);
  net_extent_remove(nb, b->x, b->y);
  a->rec->net = nb;
  b->rec->net = na;
  if (redraw) {
    draw_pad(a);
    draw_pad(b);
  }
  net_extent_add(nb, a->x, a->y);
  net_extent_add(na, b->x, b->y);
  net_extent_update();
  cmp_force_vectors_update();
  hist_update();
}

void gate_text(char letter, char* out) {
  out[0] = letter;
  out[1] = '\0';
}

}  // namespace

// Both entries must be the first of their gates, because the pins are paired by walking the two
// runs in step. Returns 1 when the nets were exchanged, and 0 after reporting the reason.
int32_t swap_gates(CompRec* comp_a, const SwapEntry* a, CompRec* comp_b, const SwapEntry* b) {
  if ((a->flags & SWAP_INTERNAL) && comp_a != comp_b) {
    stat_alert("illegal external swap");
    return 0;
  }
  // Every pin pair first: a gate is exchanged whole or not at all.
  std::vector<std::pair<PadHandle*, PadHandle*>> pairs;
  bool missing = false;
  for (const SwapEntry *ea = a, *eb = b; ea && ea->letter == a->letter; ea = ea->next, eb = eb->next) {
    if (!eb || eb->letter != b->letter) {
      missing = true;
      break;
    }
    PadHandle* pa = pad_of_pin(comp_a, ea->pin - 1);
    PadHandle* pb = pad_of_pin(comp_b, eb->pin - 1);
    // The pair is stored before the test, so the clean-up below also frees a handle whose partner
    // was not found.
    pairs.emplace_back(pa, pb);
    if (!pa || !pb) {
      missing = true;
      break;
    }
  }
  if (missing) {
    for (auto& [pa, pb] : pairs) {
      if (pa) pad_handle_free(pa);
      if (pb) pad_handle_free(pb);
    }
    err_box(46, 0, 0);
    swap_dvc_delete();
    return 0;
  }
  // From here on nothing can fail, so all pairs are exchanged and their handles released one after
  // another.
  for (auto& [pa, pb] : pairs) {
    nets_exchange(pa, pb);
    pad_handle_free(pa);
    pad_handle_free(pb);
  }
  char la[2], lb[2];
  gate_text(a->letter, la);
  gate_text(b->letter, lb);
  backanno_log_add(12, comp_a->refdes, la, comp_b->refdes, lb, nullptr);
  return 1;
}

// The caller keeps both handles and frees them. Both pads must belong to a component, since the
// log entry reads its refdes; a pin without a name is logged as an empty string.
int32_t swap_pins(PadHandle* pa, PadHandle* pb, const SwapEntry* a, const SwapEntry* b) {
  if (a->swap_class != b->swap_class) {
    err_box(40, 0, 0);
    return 0;
  }
  nets_exchange(pa, pb);
  const char* name_a = pad_pin_name(pa);
  const char* name_b = pad_pin_name(pb);
  backanno_log_add(13, pa->rec->comp->refdes, name_a ? name_a : "", pb->rec->comp->refdes, name_b ? name_b : "",
                   nullptr);
  return 1;
}

// Writes the gain as a percentage of the reference, cut to two decimals. A gain of 1234 on 10000
// gives 12 and 34, so "12.34%" after padding. With a reference of 0 the text is empty, as there is
// nothing to divide by.
void swap_gain_text(int64_t gain, int64_t reference, char* out, int32_t size) {
  if (size < 1) return;
  out[0] = '\0';
  if (reference == 0) return;
  const int64_t whole = gain * 100 / reference;
  int64_t hundredths = gain * 10000 / reference % 100;
  // The remainder of a negative gain is negative too, and the sign is already in the whole part:
  // -1234 on 10000 gives -12 and 34.
  if (hundredths < 0) hundredths = -hundredths;
  std::snprintf(out, static_cast<size_t>(size), "%5ld.%02ld%% ", static_cast<long>(whole),
                static_cast<long>(hundredths));
}

// The level is kept behind dsg_swap_level and not in g_sw, so swap_state_reset sets the iteration
// counts back to 10 but does not touch the level.
int32_t swap_level_get() { return static_cast<int32_t>(dsg_swap_level()); }
void swap_level_set(int32_t level) { dsg_swap_level_set(static_cast<uint32_t>(level)); }
int32_t swap_gate_iter_get() { return g_sw.gate_iter; }
void swap_gate_iter_set(int32_t n) { g_sw.gate_iter = n; }
int32_t swap_pin_iter_get() { return g_sw.pin_iter; }
void swap_pin_iter_set(int32_t n) { g_sw.pin_iter = n; }

int32_t swap_mode_begin() {
  // The previous mode is ended before the package list is freed and before this mode's own end
  // function is installed.
  edit_mode_end();
  swap_data_free(swap_mode_data());
  swap_mode_data_set(nullptr);
  // Clearing this makes the next swap_load read the package list again; the iteration counts
  // survive a change of mode.
  g_sw.loaded = false;
  g_sw.rats_shown = false;
  g_sw.centre_mode = kCentreAndNearest;
  edit_mode_set_end(swap_mode_end);
  return 1;
}

void swap_state_reset() {
  swap_data_free(swap_mode_data());
  swap_mode_data_set(nullptr);
  g_sw = SwapState{};
}

namespace {

// Loads the package list once per mode; 0 when the user declines to go on
// after load problems.
int32_t swap_load() {
  if (g_sw.loaded) return 1;
  swap_mode_data_set(swap_data_load());
  g_sw.loaded = true;
  return swap_ask_continue();
}

// ---- gate instances ----

struct GateNode {
  PadRec* rec;       // the pin (its net is read live)
  int32_t x, y;
};

struct GateInst {
  CompRec* comp;
  const SwapEntry* entry;  // the gate's first entry
  // An index and a count into GateList::nodes rather than a pointer, because that vector grows
  // while the instances are being built.
  size_t first, count;     // its nodes
  int32_t cx = kUnset, cy = kUnset;   // centre
  int32_t tx = kUnset, ty = kUnset;   // target
  int32_t dtx = kUnset, dty = kUnset; // target as drawn
};

// All gates of one package found on the board, with their pins. build collects them, compute sets
// centres and targets, and draw_vectors shows the targets; the gain functions need compute to have
// run.
struct GateList {
  SwapPackage* pkg = nullptr;
  CompRec* only = nullptr;       // an internal package's one component
  std::vector<GateNode> nodes;
  std::vector<GateInst> inst;
  NetPins pins;

  void clear() {
    // This must come first, since the drawn vectors are known only from the instances cleared
    // below.
    erase_vectors();
    pkg = nullptr;
    only = nullptr;
    nodes.clear();
    inst.clear();
  }
  void build(SwapPackage* p, CompRec* one) {
    clear();
    pkg = p;
    only = one;
    for (CompRec* c = cmp_first(); c; c = c->next) {
      // A given component restricts the list to that one, as needed for internal packages, whose
      // gates may not leave their component.
      if ((one && c != one) || !has_value(c, p)) continue;
      for (const SwapEntry* e = p->entries; e;) {
        GateInst g{c, e, nodes.size(), 0};
        const char letter = e->letter;
        for (; e && e->letter == letter; e = e->next) {
          PadHandle* h = pad_of_pin(c, e->pin - 1);
          if (!h) continue;
          nodes.push_back({h->rec, h->x, h->y});
          pad_handle_free(h);
        }
        g.count = nodes.size() - g.first;
        // Pins missing on the board are skipped, and a gate with none left is dropped; so count is
        // never 0, which connected and compute depend on.
        if (g.count) inst.push_back(g);
      }
    }
    pins.rebuild();
  }
  // The gate's first node alone answers for the whole gate.
  bool connected(const GateInst& g) const { return nodes[g.first].rec->net != PAD_NET_NONE; }
  // The centre is the mean of all pins, the target the mean over the pins that have a net. A gate
  // without nets gets its own centre as target, hence distance 0. The drawn target is left alone,
  // so that draw_vectors can still take the old vector away.
  void compute(TargetMode mode) {
    for (GateInst& g : inst) {
      int64_t sx = 0, sy = 0, tx = 0, ty = 0, n = 0;
      for (size_t i = g.first; i < g.first + g.count; ++i) {
        const GateNode& nd = nodes[i];
        sx += nd.x;
        sy += nd.y;
        const uint32_t net = nd.rec->net;
        if (net == PAD_NET_NONE) continue;
        Pt c = net_centre(net, nd.x, nd.y), p = c;
        if (mode != kNetCentre) {
          Pt near = pins.nearest(net, nd.x, nd.y);
          // In the middle mode a nearest pin at x = 100 and a net centre at x = 300 give 200; the
          // sum is formed in 64 bits before it is halved.
          p = mode == kNearest ? near : Pt{static_cast<int32_t>((int64_t(near.x) + c.x) / 2),
                                           static_cast<int32_t>((int64_t(near.y) + c.y) / 2)};
        }
        tx += p.x;
        ty += p.y;
        ++n;
      }
      const int64_t k = static_cast<int64_t>(g.count);
      g.cx = static_cast<int32_t>(sx / k);
      g.cy = static_cast<int32_t>(sy / k);
      g.tx = n ? static_cast<int32_t>(tx / n) : g.cx;
      g.ty = n ? static_cast<int32_t>(ty / n) : g.cy;
    }
  }
  void draw_vectors() {
    for (GateInst& g : inst) {
      if (g.dtx == g.tx && g.dty == g.ty) continue;
      // The old vector is taken away with the coordinates it was drawn with before the new one is
      // drawn; instances whose target did not move are skipped above.
      if (g.dtx != kUnset) cmp_draw_force_vector(g.cx, g.cy, g.dtx, g.dty, g.comp->rotation, 3);
      cmp_draw_force_vector(g.cx, g.cy, g.tx, g.ty, g.comp->rotation, 1);
      g.dtx = g.tx;
      g.dty = g.ty;
    }
  }
  void erase_vectors() {
    for (GateInst& g : inst) {
      if (g.dtx != kUnset) cmp_draw_force_vector(g.cx, g.cy, g.dtx, g.dty, g.comp->rotation, 3);
      g.dtx = g.dty = kUnset;
    }
  }
  // After an exchange: new nets, new nearest pins and targets.
  void refresh(TargetMode mode) {
    // The pins are regrouped by net first, because compute asks them for the nearest pin.
    pins.rebuild();
    compute(mode);
    draw_vectors();
  }
  // Lines from each connected pin to its nearest same-net pin, each once.
  std::vector<std::array<int32_t, 4>> rats_lines() const {
    std::set<std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>> seen;
    std::vector<std::array<int32_t, 4>> lines;
    for (const GateNode& nd : nodes) {
      if (nd.rec->net == PAD_NET_NONE) continue;
      Pt p = pins.nearest(nd.rec->net, nd.x, nd.y);
      if (p.x == nd.x && p.y == nd.y) continue;
      auto a = std::make_pair(nd.x, nd.y), b = std::make_pair(p.x, p.y);
      // The smaller end goes first in the key, so a line from A to B and one from B to A count as
      // the same line and only the first is kept.
      if (seen.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a)).second)
        lines.push_back({nd.x, nd.y, p.x, p.y});
    }
    return lines;
  }
  int find(CompRec* c, char letter) const {
    for (size_t i = 0; i < inst.size(); ++i)
      if (inst[i].comp == c && inst[i].entry->letter == letter) return static_cast<int>(i);
    return -1;
  }
};

// The gain of exchanging instance x with instance y.
int64_t gate_gain(const GateList& gl, const GateInst& x, const GateInst& y) {
  int64_t g = 0;
  if (gl.connected(x))
    g += manhattan(x.cx, x.cy, x.tx, x.ty) + manhattan(y.cx, y.cy, y.tx, y.ty) - manhattan(y.cx, y.cy, x.tx, x.ty);
  if (gl.connected(y)) g -= manhattan(x.cx, x.cy, y.tx, y.ty);
  return g;
}

// Tries the best exchange for instance i; the decrease of the total net
// extent it made (0 when none was made or it was taken back).
int64_t gate_try(GateList& gl, size_t i, TargetMode mode) {
  const GateInst x = gl.inst[i];
  const bool internal = first_gate_internal(gl.pkg);
  int best = -1;
  int64_t best_gain = 0;
  for (size_t j = 0; j < gl.inst.size(); ++j) {
    if (j == i || (internal && gl.inst[j].comp != x.comp)) continue;
    int64_t g = gate_gain(gl, x, gl.inst[j]);
    // Only a gain above 0 counts, and the first of equal gains is kept.
    if (g > best_gain) {
      best_gain = g;
      best = static_cast<int>(j);
    }
  }
  if (best < 0) return 0;
  const GateInst y = gl.inst[static_cast<size_t>(best)];
  const int64_t before = net_extent_total();
  if (!swap_gates(x.comp, x.entry, y.comp, y.entry)) return 0;
  const int64_t after = net_extent_total();
  // The targets gave only an estimate; the total extent decides. A worse result is undone by the
  // same swap, after which the lists are valid again without a refresh. An equal total keeps the
  // exchange and returns 0.
  if (after > before) {
    swap_gates(x.comp, x.entry, y.comp, y.entry);
    return 0;
  }
  gl.refresh(mode);
  design_mark_modified(0x80);
  return before - after;
}

// ---- pin groups ----

struct PinNode {
  PadRec* rec;
  const SwapEntry* entry;
  int32_t x, y;
  int32_t tx, ty;           // nearest same-net pin, or the pin itself
  int32_t dtx = kUnset, dty = kUnset;
};

struct PinGroup {
  std::vector<PinNode> pins;
};

// The pins that may trade places within one component. net_pins supplies the targets, and the
// groups remember what was drawn so that clear can take it away.
struct PinGroups {
  std::vector<PinGroup> groups;
  NetPins net_pins;
  // The groups of one component: a group per gate and swap class with at
  // least two pins; only the gate and class of `only` when it is given.
  void build(CompRec* c, const SwapPackage* pkg, const SwapEntry* only) {
    clear();
    for (const SwapEntry* g = pkg->entries; g;) {
      const char letter = g->letter;
      // The end of the gate's run is found first, since the run is then walked once for the
      // classes and once more for each class.
      const SwapEntry* end = g;
      while (end && end->letter == letter) end = end->next;
      std::vector<int16_t> classes;
      for (const SwapEntry* e = g; e != end; e = e->next)
        if (std::find(classes.begin(), classes.end(), e->swap_class) == classes.end()) classes.push_back(e->swap_class);
      for (int16_t cls : classes) {
        // With a picked pin given, a group survives only if it is that pin's gate and class; its
        // gate is recognised by the address of the first entry.
        if (only && (gate_first(pkg, only) != g || only->swap_class != cls)) continue;
        PinGroup grp;
        for (const SwapEntry* e = g; e != end; e = e->next) {
          if (e->swap_class != cls) continue;
          PadHandle* h = pad_of_pin(c, e->pin - 1);
          if (!h) continue;
          // The target starts at the pin itself; targets() replaces it once the pins are grouped
          // by net.
          grp.pins.push_back({h->rec, e, h->x, h->y, h->x, h->y});
          pad_handle_free(h);
        }
        if (grp.pins.size() >= 2) groups.push_back(std::move(grp));
      }
      g = end;
    }
    net_pins.rebuild();
    targets();
  }
  void targets() {
    for (PinGroup& g : groups)
      for (PinNode& p : g.pins) {
        Pt t = net_pins.nearest(p.rec->net, p.x, p.y);
        p.tx = t.x;
        p.ty = t.y;
      }
  }
  // The same call draws a line and takes it away again, so each drawn line must be repeated with
  // exactly its old end points. A pin without a target elsewhere has no line.
  static void line(const PinNode& p, int32_t tx, int32_t ty) {
    if (tx != p.x || ty != p.y) draw_line(p.x, p.y, tx, ty, 0, disp_get_force_vector_color(), 0, 0, 1);
  }
  void draw() {
    for (PinGroup& g : groups)
      for (PinNode& p : g.pins) {
        // An unset drawn target also means that the pin is not marked yet, so the mark is drawn
        // once and later calls change just the line.
        if (p.dtx == kUnset) draw_pad_mark_at(p.x, p.y, 1, 1);
        if (p.dtx == p.tx && p.dty == p.ty) continue;
        if (p.dtx != kUnset) line(p, p.dtx, p.dty);
        line(p, p.tx, p.ty);
        p.dtx = p.tx;
        p.dty = p.ty;
      }
  }
  void clear() {
    for (PinGroup& g : groups)
      for (PinNode& p : g.pins)
        if (p.dtx != kUnset) {
          line(p, p.dtx, p.dty);
          draw_pad_mark_at(p.x, p.y, 1, 1);
        }
    groups.clear();
  }
  void refresh() {
    net_pins.rebuild();
    targets();
    draw();
  }
};

// Each pin with a net adds its present distance to its target less the distance from the other
// pin's place. With x at 0 aiming at 50 and y at 40 aiming at 10 on one axis, the gain is (50 -
// 10) + (30 - 10) = 60.
int64_t pin_gain(const PinNode& x, const PinNode& y) {
  int64_t g = 0;
  if (x.rec->net != PAD_NET_NONE) g += manhattan(x.x, x.y, x.tx, x.ty) - manhattan(y.x, y.y, x.tx, x.ty);
  if (y.rec->net != PAD_NET_NONE) g += manhattan(y.x, y.y, y.tx, y.ty) - manhattan(x.x, x.y, y.tx, y.ty);
  return g;
}

// Tries the best exchange for pin i of the group; the decrease of the total
// net extent (may be negative: the exchange stays). changed is set when an
// exchange was made.
int64_t pin_try(PinGroups& pg, PinGroup& g, size_t i, bool* changed) {
  const PinNode x = g.pins[i];
  int best = -1;
  int64_t best_gain = 0;
  for (size_t j = 0; j < g.pins.size(); ++j) {
    // Two pins of one net, or two without a net, would look the same after an exchange.
    if (j == i || g.pins[j].rec->net == x.rec->net) continue;
    int64_t gain = pin_gain(x, g.pins[j]);
    if (gain > best_gain) {
      best_gain = gain;
      best = static_cast<int>(j);
    }
  }
  if (best < 0) return 0;
  // A reference is enough here: refresh changes the targets in place and does not resize the
  // group.
  const PinNode& y = g.pins[static_cast<size_t>(best)];
  const int64_t before = net_extent_total();
  PadHandle* ha = pad_get_at(x.x, x.y);
  PadHandle* hb = pad_get_at(y.x, y.y);
  int64_t decrease = 0;
  if (ha && hb && swap_pins(ha, hb, x.entry, y.entry)) {
    pg.refresh();
    design_mark_modified(0x80);
    *changed = true;
    decrease = before - net_extent_total();
  }
  // swap_pins does not take over the handles, so they are freed here whether or not the exchange
  // was made.
  if (ha) pad_handle_free(ha);
  if (hb) pad_handle_free(hb);
  return decrease;
}

// ---- the automatic method ----

// Status line of a pass: title, "Iteration" 4 after it, "Gain" 6 after
// that, each followed by its value. Printing cuts the line after the text,
// so the whole line is put back in column order at every change.
struct PassLine {
  std::string title, iter_label, gain_label;
  std::string step, iter, gain_text;
  PassLine(int32_t title_msg, int32_t iter_msg)
      : title(msg_get_text(title_msg)), iter_label(msg_get_text(iter_msg)), gain_label(msg_get_text(222)) {
    show();
  }
  void show() const {
    // With a title of 10 characters and an iteration label of 9, the sub-pass letter stands at
    // column 11, the label at 14, its number at 24 and the gain label at 29.
    const int32_t title_end = static_cast<int32_t>(title.size()) + 1;
    const int32_t iter_col = title_end - 1 + 4;
    const int32_t iter_end = iter_col + static_cast<int32_t>(iter_label.size()) + 1;
    const int32_t gain_col = iter_end - 1 + 6;
    const int32_t gain_end = gain_col + static_cast<int32_t>(gain_label.size()) + 1;
    stat_print(0, title.c_str());
    if (!step.empty()) stat_print(title_end, step.c_str());
    stat_print(iter_col, iter_label.c_str());
    if (!iter.empty()) stat_print(iter_end, iter.c_str());
    stat_print(gain_col, gain_label.c_str());
    if (!gain_text.empty()) stat_print(gain_end, gain_text.c_str());
  }
  void sub_pass(char letter) {
    step = std::string(1, letter);
    show();
  }
  void iteration(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", static_cast<int>(n));
    iter = text;
    show();
  }
  void gain(int64_t gain, int64_t reference) {
    char text[64];
    swap_gain_text(gain, reference, text, sizeof text);
    gain_text = text;
    show();
    scr_update();
  }
};

// Levels 3 and 4 include internal packages, and levels 2 and 3 allow pin exchanges. So level 1
// covers gates of the other packages only, 2 adds pins, 3 has everything, 4 drops the pins again,
// and 0 refuses to run.
bool level_allows_internal(int32_t level) { return level == 3 || level == 4; }

// One sub-pass over every package; false after a user break.
bool gate_subpass(TargetMode mode, int64_t* gain) {
  const int32_t level = swap_level_get();
  for (SwapPackage* pkg = swap_mode_data(); pkg; pkg = pkg->next) {
    if (first_gate_internal(pkg) && !level_allows_internal(level)) continue;
    GateList gl;
    gl.build(pkg, nullptr);
    gl.compute(mode);
    gl.draw_vectors();
    bool broken = false;
    for (size_t i = 0; i < gl.inst.size(); ++i) {
      *gain += gate_try(gl, i, mode);
      if (user_break()) {
        broken = true;
        break;
      }
    }
    // GateList has no destructor that removes its vectors, so they are erased before the list goes
    // out of scope, also after a break.
    gl.erase_vectors();
    if (broken) return false;
  }
  return true;
}

// One iteration runs the three target modes in turn, A to C matching TargetMode 0 to 2. The
// iterations end at the limit, after a user break, or when a full round leaves the gain unchanged.
void gate_pass(int32_t limit, int64_t reference, int64_t* gain) {
  PassLine line(220, 221);
  for (int32_t it = 1; it <= limit; ++it) {
    line.iteration(it);
    const int64_t start = *gain;
    bool broken = false;
    const char letters[3] = {'A', 'B', 'C'};
    for (int sub = 0; sub < 3 && !broken; ++sub) {
      line.sub_pass(letters[sub]);
      broken = !gate_subpass(static_cast<TargetMode>(sub), gain);
    }
    line.gain(*gain, reference);
    if (broken || *gain == start) break;
  }
}

int32_t pin_pass(int32_t limit, int64_t reference) {
  // Starts with what the gate pass has already saved, so the percentage covers both: a reference
  // of 10000 and a present total of 9000 begin at 1000, or 10%.
  int64_t gain = reference - net_extent_total();
  stat_clear_line();
  PassLine line(223, 224);
  bool changed = true;
  int32_t it = 0;
  // Stops after a round without an exchange. Since pin_try may keep an exchange that lengthens the
  // total, the limit is what bounds the rounds for certain.
  while (it < limit && changed) {
    changed = false;
    line.iteration(++it);
    for (SwapPackage* pkg = swap_mode_data(); pkg; pkg = pkg->next)
      for (CompRec* c = cmp_first(); c; c = c->next) {
        if (!has_value(c, pkg)) continue;
        PinGroups pg;
        pg.build(c, pkg, nullptr);
        pg.draw();
        for (PinGroup& g : pg.groups)
          for (size_t i = 0; i < g.pins.size(); ++i) {
            gain += pin_try(pg, g, i, &changed);
            if (user_break()) {
              // The marks and lines of this component are removed before leaving, as on the normal
              // path below.
              pg.clear();
              line.gain(gain, reference);
              return it;
            }
          }
        pg.clear();
      }
    line.gain(gain, reference);
  }
  return it;
}

}  // namespace

int32_t swap_auto_run() {
  const int32_t level = swap_level_get();
  if (level == 0) {
    err_box(63, 0, 0);
    return 1;
  }
  int64_t reference = net_extent_total();
  if (!swap_load()) return 0;
  // Read after the loading and before the first exchange, so both passes measure their gain
  // against the untouched design.
  reference = net_extent_total();
  user_break();
  int64_t gain = 0;
  gate_pass(g_sw.gate_iter, reference, &gain);
  if (g_sw.pin_iter != 0 && (level == 2 || level == 3)) pin_pass(g_sw.pin_iter, reference);
  user_break();
  disp_redraw();
  return 1;
}

// ---- the manual methods ----

namespace {

// State of the manual methods, held at file level because the key functions get no context and
// must find the current display here.
struct Manual {
  bool gate_mode = true;
  GateList gates;          // gate mode: the instances of the package picked
  PinGroups pins;          // pin mode: the group of the pin picked
  SwapPackage* pkg = nullptr;
} g_man;

// The ratsnest display of the gate instances: the lines as drawn, so that
// they are taken away as they were drawn even after the nets changed.
std::vector<std::array<int32_t, 4>> g_rats_drawn;

void rats_hide() {
  // Drawing a line a second time removes it, so this must use the stored coordinates and not ones
  // computed from the present nets.
  for (const auto& l : g_rats_drawn) draw_ratsnest_line(l[0], l[1], l[2], l[3], 1);
  g_rats_drawn.clear();
}

void rats_draw() {
  rats_hide();
  g_rats_drawn = g_man.gates.rats_lines();
  for (const auto& l : g_rats_drawn) draw_ratsnest_line(l[0], l[1], l[2], l[3], 1);
}

// The swap display again after a zoom or pan repainted the view.
void display_redraw() {
  if (g_man.gate_mode) {
    // The repaint has already removed the vectors; without forgetting them, draw_vectors would
    // skip the unchanged ones and try to erase the others.
    for (GateInst& g : g_man.gates.inst) g.dtx = g.dty = kUnset;
    g_man.gates.draw_vectors();
    g_rats_drawn.clear();  // the repaint took them away
    if (g_sw.rats_shown) rats_draw();
  } else {
    for (PinGroup& g : g_man.pins.groups)
      for (PinNode& p : g.pins) p.dtx = p.dty = kUnset;
    g_man.pins.draw();
  }
}

// A view key of the router's set, then the swap display drawn again.
template <int32_t (*View)()>
int32_t key_view_redraw(int32_t) {
  View();
  display_redraw();
  return 0;
}
int32_t key_rats(int32_t) {
  g_sw.rats_shown = !g_sw.rats_shown;
  if (g_sw.rats_shown) rats_draw();
  else rats_hide();
  return 0;
}

// The bindings hold until manual_end restores the default keys.
void bind_view_keys() {
  keypre_set(519, key_view_redraw<rt_key_zoom_full>);
  keypre_set(520, key_view_redraw<rt_key_zoom_in>);
  keypre_set(521, key_view_redraw<rt_key_zoom_out>);
  keypre_set(522, key_view_redraw<rt_key_pan>);
}

// A picked pin of a swappable package.
struct Pick {
  PadHandle* pad = nullptr;
  CompRec* comp = nullptr;
  const SwapEntry* entry = nullptr;
  void release() {
    if (pad) pad_handle_free(pad);
    *this = Pick{};
  }
};

// Looks within half a routing grid step and reports a miss itself. Pads without a component are
// refused, so a returned handle has rec->comp set; the caller must free it.
PadHandle* pick_pin(int32_t x, int32_t y) {
  PadHandle* h = pad_find_nearest(x, y, route_grid() / 2, 0);
  if (!h || !h->rec->comp) {
    if (h) pad_handle_free(h);
    err_box(33, 0, 0);
    return nullptr;
  }
  return h;
}

void pick_status(const Pick& p) {
  const char* pin = pad_pin_name(p.pad);
  std::string text;
  // Needs p.entry to be set, which is why the status is shown only after the entry has been found.
  string_format(text, msg_get_text(g_man.gate_mode ? 213 : 217), p.comp->refdes, pin ? pin : "", p.entry->letter);
  char padded[64];
  std::snprintf(padded, sizeof padded, "%-40s", text.c_str());
  stat_print(0, padded);
}

// The second picks of one chain; each success makes its pin the first pick.
void second_picks(Pick& first) {
  int32_t x, y;
  while (input_point(0, &x, &y) != 1) {
    PadHandle* h = pick_pin(x, y);
    if (!h) continue;
    Pick second{h, h->rec->comp, nullptr};
    if (!has_value(second.comp, g_man.pkg)) {
      err_box(35, 0, 0);
      second.release();
      continue;
    }
    second.entry = entry_of_pin(g_man.pkg, h->rec->pin + 1);
    if (!second.entry) {
      err_box(39, 0, 0);
      second.release();
      continue;
    }
    int32_t ok = 0;
    if (g_man.gate_mode) {
      // The user may pick any pin of a gate, but swap_gates expects the first entries.
      ok = swap_gates(first.comp, gate_first(g_man.pkg, first.entry), second.comp,
                      gate_first(g_man.pkg, second.entry));
      if (ok) {
        if (g_man.gates.only && g_man.gates.only != second.comp) {
          g_man.gates.build(g_man.pkg, second.comp);
          g_man.gates.compute(g_sw.centre_mode);
          g_man.gates.draw_vectors();
        } else {
          g_man.gates.refresh(g_sw.centre_mode);
        }
        // The nets have changed, so the stored lines are removed and new ones are drawn, provided
        // the ratsnest is on display.
        if (!g_rats_drawn.empty()) rats_draw();
      }
    } else {
      // Pins may trade places only within one gate of one component; the swap class is checked
      // later by swap_pins.
      if (second.comp != first.comp || gate_first(g_man.pkg, second.entry) != gate_first(g_man.pkg, first.entry)) {
        err_box(36, 0, 0);
        second.release();
        continue;
      }
      ok = swap_pins(first.pad, second.pad, first.entry, second.entry);
      if (ok) g_man.pins.refresh();
    }
    if (!ok) {
      second.release();
      continue;
    }
    design_mark_modified(0x80);
    crsh_set_anchor(second.pad->x, second.pad->y);
    net_extent_show_change();
    // The old handle is freed and the new one passes to first, so second must not be released
    // after this.
    first.release();
    first = second;
    pick_status(first);
  }
}

void manual_loop() {
  if (!swap_load()) return;
  // Set before any exchange, as the starting value for the change shown after each one.
  net_extent_set_reference();
  const int32_t level = swap_level_get();
  Pick first;
  int32_t x, y;
  while (input_point(211, &x, &y) != 1) {
    // Frees the last pin of the chain just ended; on the first round the Pick is empty and release
    // does nothing to a handle.
    first.release();
    rats_hide();
    PadHandle* h = pick_pin(x, y);
    if (!h) continue;
    first = Pick{h, h->rec->comp, nullptr};
    SwapPackage* pkg = package_of(first.comp);
    if (!pkg) {
      err_box(34, 0, 0);
      first.release();
      continue;
    }
    if (g_man.gate_mode && first_gate_internal(pkg) && !level_allows_internal(level)) {
      err_box(45, 0, 0);
      first.release();
      continue;
    }
    first.entry = entry_of_pin(pkg, h->rec->pin + 1);
    if (!first.entry) {
      err_box(39, 0, 0);
      first.release();
      continue;
    }
    g_man.pkg = pkg;
    if (g_man.gate_mode) {
      CompRec* one = first_gate_internal(pkg) ? first.comp : nullptr;
      // Picking in the same package again reuses the list, since second_picks refreshes it after
      // each exchange; a different package, or another component of an internal one, needs a new
      // list.
      if (g_man.gates.pkg != pkg || g_man.gates.only != one) {
        g_man.gates.build(pkg, one);
        g_man.gates.compute(g_sw.centre_mode);
      }
      g_man.gates.draw_vectors();
      // A single gate has no partner to be exchanged with.
      if (g_man.gates.inst.size() < 2) {
        err_box(42, 0, 0);
        first.release();
        continue;
      }
      if (g_sw.rats_shown) rats_draw();
    } else {
      g_man.pins.build(first.comp, pkg, first.entry);
      g_man.pins.draw();
      // Groups with fewer than two pins are dropped by build, so an empty list means the picked
      // pin has nothing to trade with.
      if (g_man.pins.groups.empty()) {
        err_box(41, 0, 0);
        first.release();
        continue;
      }
    }
    crsh_line_start_straight(first.pad->x, first.pad->y);
    pick_status(first);
    second_picks(first);
    crsh_line_end();
  }
  first.release();
  stat_clear_line();
}

void manual_end() {
  key_reset_defaults();
  // Clearing also resets the list's package, so the next manual run builds its instances afresh.
  g_man.gates.clear();
  g_man.pins.clear();
  g_man.pkg = nullptr;
  crsh_off();
  disp_redraw();
}

}  // namespace

int32_t swap_manual_gate() {
  g_man.gate_mode = true;
  g_sw.rats_shown = false;
  bind_view_keys();
  if (swap_level_get() == 0) {
    err_box(44, 0, 0);
  } else {
    wait_cursor_begin();
    // This key is bound in gate mode only, because the ratsnest is drawn from the gate instances.
    keypre_set(515, key_rats);
    wait_cursor_end();
    manual_loop();
    rats_hide();
  }
  // Runs on the refused path as well, since the view keys were bound before the level was checked.
  manual_end();
  return 1;
}

int32_t swap_manual_pin() {
  g_man.gate_mode = false;
  bind_view_keys();
  const int32_t level = swap_level_get();
  if (level == 2 || level == 3) manual_loop();
  else err_box(43, 0, 0);
  manual_end();
  return 1;
}
