#include "core/route/via_expand.h"

#include <algorithm>
#include <cstdlib>

#include "core/board/design_params.h"
#include "core/board/layers.h"
#include "core/copper/clearance.h"
#include "core/copper/connectivity.h"
#include "core/copper/pad_geometry.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/via_ops.h"
#include "core/route/route_connect.h"
#include "core/route/route_lines.h"
#include "core/services.h"

namespace {
constexpr int32_t kProbe = 2540000;  // how far across the line a via may stand
constexpr int kMaxSteps = 64;        // walk positions per direction
constexpr int kMaxProbe = 16;        // probe positions per side

uint32_t layer_bit(int32_t layer) { return layer >= 1 && layer <= 32 ? uint32_t{1} << (layer - 1) : 0; }

int32_t floor_to(int64_t v, int32_t g) {
  int64_t q = v / g;
  if (v % g != 0 && v < 0) --q;
  return static_cast<int32_t>(q * g);
}

struct Search {
  int32_t kind;
  bool along_x;        // the walk runs along the first coordinate
  int32_t dx, dy;      // via shift (board)
  uint32_t net;
  uint8_t code, span;
  uint32_t mask;
  int16_t rotation;

  void board(int32_t a, int32_t b, int32_t* x, int32_t* y) const {
    if (kind == 4 || kind == 8) {
      *x = static_cast<int32_t>((int64_t{a} + b) >> 1);
      *y = static_cast<int32_t>((int64_t{b} - a) >> 1);
    } else {
      *x = a, *y = b;
    }
  }
  // Board point of walk position p and probe value v.
  void at(int32_t p, int32_t v, int32_t* x, int32_t* y) const { board(along_x ? p : v, along_x ? v : p, x, y); }
  // A via fits with its centre at walk position p and probe value v.
  bool fits(int32_t p, int32_t v) const {
    int32_t a = along_x ? p : v, b = along_x ? v : p, x, y;
    board(a, b, &x, &y);
    return pad_check_at(x + dx, y + dy, net, code, rotation, mask, span, 0) != 0;
  }
};
// Same-net pins and vias a via may join, standing on a probe line.
const Search* g_search;
int32_t g_probe_p, g_best_v, g_line_v;

int joinable_visit(PadHandle* pad) {
  const Search& s = *g_search;
  if (pad->rec->net != s.net) return 0;
  int32_t cx, cy;
  pad_centre(pad, &cx, &cy);
  int32_t a = cx, b = cy;
  if (s.kind == 4 || s.kind == 8) a = cx - cy, b = cx + cy;
  const int32_t p = s.along_x ? a : b, v = s.along_x ? b : a;
  if (p != g_probe_p) return 0;
  PadRec rec{nullptr, s.net, s.code, PAD_PIN_VIA, s.mask, s.rotation, s.span, 0};
  PadHandle via{PAD_HANDLE_MARK, cx, cy, PAD_DETACHED, &rec};
  if (!via_can_join(pad, &via)) return 0;
  if (g_best_v == RT_UNSET || std::abs(int64_t{v} - g_line_v) < std::abs(int64_t{g_best_v} - g_line_v)) g_best_v = v;
  return 0;
}

// The probe value of the joinable point nearest to the line, or RT_UNSET.
int32_t joinable_on_probe(const Search& s, int32_t p, int32_t line, int32_t reach) {
  int32_t x1, y1, x2, y2;
  s.at(p, line - reach, &x1, &y1);
  s.at(p, line + reach, &x2, &y2);
  g_search = &s;
  g_probe_p = p, g_line_v = line, g_best_v = RT_UNSET;
  pad_search_window(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 1, 0, 0, joinable_visit);
  return g_best_v;
}
}  // namespace

RtPnt* via_expand(int32_t x, int32_t y, int32_t lo, int32_t hi, int32_t layer_a, int32_t layer_b, int32_t kind,
                  uint32_t net, int32_t via_grid) {
  if (kind != 1 && kind != 2 && kind != 4 && kind != 8) {
    rt_not_implemented("via_expand", __FILE__, __LINE__);
    return nullptr;
  }
  const uint32_t m = layer_bit(layer_a) | layer_bit(layer_b);
  const int span = via_span_for_mask(m);
  if (span < 0) return nullptr;
  Search s{};
  s.kind = kind;
  s.along_x = kind == 1 || kind == 8;
  s.net = net;
  s.span = static_cast<uint8_t>(span);
  s.code = static_cast<uint8_t>(via_code_of_span(span));
  const uint32_t board = lay_count() >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << lay_count()) - 1;
  s.mask = static_cast<uint32_t>(via_span_layer_mask(span)) & board;
  s.rotation = static_cast<int16_t>(dsg_via_rotation());
  const int32_t g = std::max(via_grid, 1);
  int32_t h = route_grid();
  const bool replaced = h % g != 0;
  if (replaced) {
    h = rt_is_diag(kind) ? 2 * g : g;
    route_grid_override(h);
    x = floor_to(x, g) + (x - floor_to(x, g) > g / 2 ? g : 0);
    y = floor_to(y, g) + (y - floor_to(y, g) > g / 2 ? g : 0);
  }
  s.dx = s.dy = 0;
  if (via_get_shift()) pad_diag_offset(via_get_shift(), &s.dx, &s.dy, s.code);
  const int32_t p0 = s.along_x ? x : y, line = s.along_x ? y : x;

  RtPnt* list = nullptr;
  auto add = [&](int32_t p, int32_t v) {
    RtPnt* n = route_pnt_new(s.along_x ? p : v, s.along_x ? v : p);
    n->next = list;
    list = n;
  };
  // One probe across the line; true when a candidate on the line was added.
  // The first free place from the line in direction dir (-1 down, 1 up),
  // stepping on the routing grid; off the routing grid the place found is
  // then pulled back to the nearest free via-grid place by halving.
  auto first_free = [&](int32_t p, int32_t dir, bool off_grid) {
    const int64_t reach = std::min<int64_t>(kProbe, int64_t{h} * kMaxProbe);
    int64_t blocked = line;
    for (int64_t v = dir < 0 ? line : int64_t{line} + h; std::abs(v - line) <= reach; v += dir * int64_t{h}) {
      if (!s.fits(p, static_cast<int32_t>(v))) {
        blocked = v;
        continue;
      }
      if (off_grid && v != line) {
        int64_t free = v;
        while (std::abs(free - blocked) > g) {
          int64_t mid = blocked + dir * (std::abs(free - blocked) / 2 / g * g);
          if (mid == blocked) mid += dir * int64_t{g};
          if (mid == free) break;
          if (s.fits(p, static_cast<int32_t>(mid)))
            free = mid;
          else
            blocked = mid;
        }
        v = free;
      }
      return static_cast<int32_t>(v);
    }
    return RT_UNSET;
  };
  auto probe = [&](int32_t p) {
    const bool off_grid = p % h != 0;
    // A same-net pin or via the via can join is a place of its own.
    const int32_t joined = joinable_on_probe(s, p, line, std::min<int64_t>(kProbe, int64_t{h} * kMaxProbe));
    if (joined != RT_UNSET) {
      add(p, joined);
      return joined == line;
    }
    const int32_t down = first_free(p, -1, off_grid);
    if (down == line) {
      add(p, down);
      return true;
    }
    const int32_t up = first_free(p, 1, off_grid);
    if (down != RT_UNSET) add(p, down);
    if (up != RT_UNSET && up != down) add(p, up);
    return false;
  };
  if (!probe(p0)) {
    bool down_on = true, up_on = true;
    for (int i = 1; i <= kMaxSteps && (down_on || up_on); ++i) {
      const int64_t d = int64_t{p0} - int64_t{i} * h, u = int64_t{p0} + int64_t{i} * h;
      if (down_on) down_on = d >= lo && !probe(static_cast<int32_t>(d));
      if (up_on) up_on = u <= hi && !probe(static_cast<int32_t>(u));
    }
  }
  if (replaced) route_grid_override(0);
  return list;
}
