#include "libs/graph/poly_clip.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "core/services.h"
#include "libs/graph/angles.h"
#include "libs/graph/point_queries.h"
#include "libs/graph/poly_overlay.h"

namespace {

struct PolyClipState {
  std::vector<OvPoint> ring_a;  // points of the first outline of a call
  std::vector<OvPoint> ring_b;  // points of the second outline
  std::vector<OvPoint> ring_d;  // distinct points of the second outline
} g_clip;

void load(std::vector<OvPoint>& ring, const GeoPoly* poly) {
  ring.clear();
  for (const PntNode* p = poly->pts; p; p = p->next) ring.push_back({p->x, p->y});
}

int run(const GeoPoly* a, const GeoPoly* b, int op) {
  load(g_clip.ring_a, a);
  load(g_clip.ring_b, b);
  return ov_run(g_clip.ring_a.data(), (int32_t)g_clip.ring_a.size(), g_clip.ring_b.data(),
                (int32_t)g_clip.ring_b.size(), op);
}

// What poly_update_box gives for the points, taken from the array instead
// of the list.
void set_box(GeoPoly* poly, const OvPoint* pts, int32_t n) {
  int32_t xmin = GEO_EXTENT, ymin = GEO_EXTENT, xmax = -GEO_EXTENT, ymax = -GEO_EXTENT;
  for (int32_t k = 0; k < n; ++k) {
    xmin = std::min(xmin, pts[k].x);
    ymin = std::min(ymin, pts[k].y);
    xmax = std::max(xmax, pts[k].x);
    ymax = std::max(ymax, pts[k].y);
  }
  if (poly->box)
    box_set(poly->box, xmin, ymin, xmax, ymax);
  else
    poly->box = box_new(xmin, ymin, xmax, ymax);
}

// Appends new nodes for pts[from .. n) after *at (the link to fill).
void link_new_nodes(PntNode** at, const OvPoint* pts, int32_t from, int32_t n) {
  for (int32_t k = from; k < n; ++k) {
    PntNode* node = pnt_node_new(pts[k].x, pts[k].y);
    *at = node;
    at = &node->next;
  }
  *at = nullptr;
}

GeoPoly* poly_of(const OvPoint* pts, int32_t n) {
  GeoPoly* poly = poly_new();
  link_new_nodes(&poly->pts, pts, 0, n);
  set_box(poly, pts, n);
  return poly;
}

GeoPoly* loop_poly(int32_t i) {
  int32_t n = 0;
  const OvPoint* pts = ov_loop_points(i, &n);
  return poly_of(pts, n);
}

// poly_of(pts, n) on the point nodes taken from *spare (left without points):
// the nodes of a piece being replaced hold its largest new piece, instead of
// being freed while as many are made.
GeoPoly* poly_of_spare(const OvPoint* pts, int32_t n, GeoPoly* spare) {
  GeoPoly* poly = poly_new();
  PntNode* nodes = spare->pts;
  spare->pts = nullptr;
  PntNode** at = &poly->pts;
  int32_t k = 0;
  for (; k < n && nodes; ++k) {
    PntNode* node = nodes;
    nodes = nodes->next;
    node->x = pts[k].x;
    node->y = pts[k].y;
    *at = node;
    at = &node->next;
  }
  pnt_list_free(&nodes);
  link_new_nodes(at, pts, k, n);
  set_box(poly, pts, n);
  return poly;
}

bool boxes_meet(const GeoPoly* a, const GeoPoly* b) {
  if (!a->pts || !b->pts || !a->box || !b->box) return false;
  return a->box->x1 <= b->box->x2 && b->box->x1 <= a->box->x2 && a->box->y1 <= b->box->y2 &&
         b->box->y1 <= a->box->y2;
}

int32_t direction(const PntNode* from, const PntNode* to) {
  return geo_angle((int64_t)to->y - from->y, (int64_t)to->x - from->x);
}

bool same_pnt(const PntNode* a, const PntNode* b) { return a->x == b->x && a->y == b->y; }

}  // namespace

namespace {

// The union's run; the number of its outer loops, 0 when a and b do not
// unite, -1 on failure.
int merge_run(const GeoPoly* a, const GeoPoly* b, int32_t* loops) {
  *loops = 0;
  if (!boxes_meet(a, b)) {
    stat_debug_printf("no poly added . . ");
    return 0;
  }
  int n = run(a, b, OV_UNION);
  if (n < 0) {
    stat_debug_printf("union failed\n\r");
    return -1;
  }
  int outer = 0;
  for (int32_t i = 0; i < n; ++i) outer += !ov_loop_is_hole(i);
  // Without common area only outlines sharing an edge unite (into one).
  if (outer == 0 || (!ov_overlap() && (outer > 1 || !ov_contact()))) {
    stat_debug_printf("no poly added . . ");
    return 0;
  }
  *loops = n;
  return outer;
}

}  // namespace

int poly_merges(const GeoPoly* a, const GeoPoly* b) {
  int32_t n = 0;
  const int outer = merge_run(a, b, &n);
  if (outer > 0) stat_debug_printf("polyadded %d\n\r", outer);
  return outer;
}

int poly_merge(const GeoPoly* a, const GeoPoly* b, PolyListNode** list) {
  int32_t n = 0;
  const int outer = merge_run(a, b, &n);
  if (outer <= 0) return outer;
  PolyListNode** at = list;
  for (int32_t i = 0; i < n; ++i) {
    if (ov_loop_is_hole(i)) continue;
    at = &poly_list_push(at, loop_poly(i))->next;
  }
  stat_debug_printf("polyadded %d\n\r", outer);
  return outer;
}

namespace {

// Rings one after the other: ring i has sizes[i] points.
struct Rings {
  std::vector<OvPoint> pts;
  std::vector<int32_t> sizes;
};

struct RingBox {
  int64_t x1, y1, x2, y2;
};

RingBox ring_box(const OvPoint* p, int32_t n) {
  RingBox b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (int32_t i = 0; i < n; ++i) {
    b.x1 = std::min<int64_t>(b.x1, p[i].x), b.y1 = std::min<int64_t>(b.y1, p[i].y);
    b.x2 = std::max<int64_t>(b.x2, p[i].x), b.y2 = std::max<int64_t>(b.y2, p[i].y);
  }
  return b;
}

// 1 when the doubled point (mx, my) lies inside ring r, 0 outside, -1 on it.
int doubled_in_ring(const OvPoint* r, int32_t n, int64_t mx, int64_t my) {
  bool in = false;
  for (int32_t i = 0; i < n; ++i) {
    int64_t ux = 2 * (int64_t)r[i].x, uy = 2 * (int64_t)r[i].y;
    int64_t vx = 2 * (int64_t)r[(i + 1) % n].x, vy = 2 * (int64_t)r[(i + 1) % n].y;
    __int128 o = (__int128)(vx - ux) * (my - uy) - (__int128)(mx - ux) * (vy - uy);
    if (o == 0 && std::min(ux, vx) <= mx && mx <= std::max(ux, vx) && std::min(uy, vy) <= my &&
        my <= std::max(uy, vy))
      return -1;
    if ((uy > my) == (vy > my)) continue;
    if ((o > 0) == (vy > uy)) in = !in;
  }
  return in ? 1 : 0;
}

// 1 when outer loop a lies inside outer loop b (loops of one result touch at
// most at vertices, so some edge midpoint of a is off b).
bool ring_inside(const OvPoint* a, int32_t na, const OvPoint* b, int32_t nb) {
  for (int32_t i = 0; i < na; ++i) {
    const OvPoint p = a[i], q = a[(i + 1) % na];
    int t = doubled_in_ring(b, nb, (int64_t)p.x + q.x, (int64_t)p.y + q.y);
    if (t >= 0) return t == 1;
  }
  return false;
}

// The outer loops of the last overlay run, without those lying inside
// another (islands in a filled hole).
void take_outer_loops(int32_t n, Rings* out) {
  out->pts.clear();
  out->sizes.clear();
  bool holes = false;
  for (int32_t i = 0; i < n; ++i) {
    if (ov_loop_is_hole(i)) {
      holes = true;
      continue;
    }
    int32_t m = 0;
    const OvPoint* pts = ov_loop_points(i, &m);
    out->pts.insert(out->pts.end(), pts, pts + m);
    out->sizes.push_back(m);
  }
  if (!holes || out->sizes.size() < 2) return;
  size_t k = out->sizes.size();
  std::vector<size_t> start(k + 1, 0);
  std::vector<RingBox> box(k);
  for (size_t i = 0; i < k; ++i) {
    start[i + 1] = start[i] + (size_t)out->sizes[i];
    box[i] = ring_box(&out->pts[start[i]], out->sizes[i]);
  }
  Rings kept;
  for (size_t i = 0; i < k; ++i) {
    bool inside = false;
    for (size_t j = 0; j < k && !inside; ++j)
      inside = j != i && box[j].x1 <= box[i].x1 && box[i].x2 <= box[j].x2 && box[j].y1 <= box[i].y1 &&
               box[i].y2 <= box[j].y2 &&
               ring_inside(&out->pts[start[i]], out->sizes[i], &out->pts[start[j]], out->sizes[j]);
    if (inside) continue;
    kept.pts.insert(kept.pts.end(), out->pts.begin() + (long)start[i], out->pts.begin() + (long)start[i + 1]);
    kept.sizes.push_back(out->sizes[i]);
  }
  *out = std::move(kept);
}

int64_t centre(const GeoPoly* p, int axis) {
  return axis == 0 ? (int64_t)p->box->x1 + p->box->x2 : (int64_t)p->box->y1 + p->box->y2;
}

// Unites polys[lo, hi): halves split across the longer side of their
// centres' spread, so that the two sides of every run meet only along a
// narrow strip and most edges stay passive.
bool unite_range(std::vector<const GeoPoly*>& polys, size_t lo, size_t hi, Rings* out) {
  if (hi - lo == 1) {
    out->pts.clear();
    load(out->pts, polys[lo]);
    out->sizes.assign(1, (int32_t)out->pts.size());
    return true;
  }
  int64_t ext[2][2] = {{INT64_MAX, INT64_MIN}, {INT64_MAX, INT64_MIN}};
  for (size_t i = lo; i < hi; ++i)
    for (int axis = 0; axis < 2; ++axis) {
      ext[axis][0] = std::min(ext[axis][0], centre(polys[i], axis));
      ext[axis][1] = std::max(ext[axis][1], centre(polys[i], axis));
    }
  int axis = ext[0][1] - ext[0][0] >= ext[1][1] - ext[1][0] ? 0 : 1;
  size_t mid = lo + (hi - lo) / 2;
  std::nth_element(polys.begin() + (long)lo, polys.begin() + (long)mid, polys.begin() + (long)hi,
                   [axis](const GeoPoly* a, const GeoPoly* b) { return centre(a, axis) < centre(b, axis); });
  Rings left, right;
  if (!unite_range(polys, lo, mid, &left) || !unite_range(polys, mid, hi, &right)) return false;
  int n = ov_run_rings(left.pts.data(), left.sizes.data(), (int32_t)left.sizes.size(), right.pts.data(),
                       right.sizes.data(), (int32_t)right.sizes.size(), OV_UNION);
  if (n < 0) return false;
  take_outer_loops(n, out);
  return true;
}

}  // namespace

int poly_unite_all(const GeoPoly* const* polys, int32_t n, PolyListNode** list) {
  if (n < 1) return -1;
  if (n == 1) {
    poly_list_push(list, poly_copy(polys[0]));
    return 1;
  }
  std::vector<const GeoPoly*> order;
  for (int32_t i = 0; i < n; ++i) {
    if (!polys[i]->pts || !polys[i]->box) return -1;
    order.push_back(polys[i]);
  }
  Rings united;
  if (!unite_range(order, 0, order.size(), &united)) {
    stat_debug_printf("union failed\n\r");
    return -1;
  }
  PolyListNode** at = list;
  const OvPoint* p = united.pts.data();
  for (int32_t m : united.sizes) {
    at = &poly_list_push(at, poly_of(p, m))->next;
    p += m;
  }
  return (int32_t)united.sizes.size();
}

namespace {

bool g_grids = true;  // poly_list_subtract_grids

using i128 = __int128;

i128 cross3(OvPoint a, OvPoint b, OvPoint c) {
  return (i128)((int64_t)b.x - a.x) * ((int64_t)c.y - a.y) - (i128)((int64_t)b.y - a.y) * ((int64_t)c.x - a.x);
}
inline int sgn(i128 v) { return (v > 0) - (v < 0); }
inline bool pt_eq(OvPoint a, OvPoint b) { return a.x == b.x && a.y == b.y; }

// The ring as a run loads it: repeated points, and the closing repeats of
// the first, left out.
void load_distinct(std::vector<OvPoint>& r, const OvPoint* pts, size_t n) {
  r.clear();
  for (size_t i = 0; i < n; ++i)
    if (r.empty() || !pt_eq(r.back(), pts[i])) r.push_back(pts[i]);
  while (r.size() > 1 && pt_eq(r.back(), r[0])) r.pop_back();
}

// Margin within which edges of a piece and a void count as near: the
// growth of a run's interaction box.
constexpr int64_t NEAR = 4;

bool box_meets_edge(const RingBox& r, OvPoint p, OvPoint q) {
  return std::max(p.x, q.x) >= r.x1 && std::min(p.x, q.x) <= r.x2 && std::max(p.y, q.y) >= r.y1 &&
         std::min(p.y, q.y) <= r.y2;
}

// Pieces of at least this many points get a grid of their edges the first
// time a void meets them: every later void that keeps off their border then
// costs its own size, not theirs.
constexpr int32_t INDEX_POINTS = 64;

// A large piece of one list subtraction. A void meeting it is first asked
// the questions a prepared index would ask (does the void come near the
// ring, on which side of it does it lie) of a plain grid of the ring's
// edges, which costs a fraction of preparing; the piece is prepared only
// where that cannot settle the void: the large piece of a fill is cut over
// and over, and every cut makes a new piece.
struct PieceEntry : OvEdgeGrid {  // the grid is over gbox
  const GeoPoly* self = nullptr;
  OvRingIndex* index = nullptr;  // once prepared
  bool plain = false;            // too small or degenerate: plain runs
  bool prepared = false;
  std::vector<OvPoint> ring;     // distinct points, as a run loads them
  RingBox box{};
  int8_t settled = -1;           // what preparing would find of the ring alone; -1 not known yet
  RingBox gbox{};                // holds the ring: its own box, or that of the piece it was cut from

  int64_t col(int64_t x) const { return (x - gbox.x1) >> sx; }
  int64_t row(int64_t y) const { return (y - gbox.y1) >> sy; }
  OvPoint end(int32_t i) const { return ring[(size_t)i + 1 < ring.size() ? (size_t)i + 1 : 0]; }

  void prepare() {
    prepared = true;
    index = ov_index_new(ring.data(), (int32_t)ring.size());
  }
  void build_grid();
  bool inheritable() const;
  bool inherit_grid();
  uint32_t next_ray() {
    if (++ray == 0) {
      std::fill(stamp.begin(), stamp.end(), 0);
      ray = 1;
    }
    return ray;
  }
};

std::vector<int32_t> g_grid_fill;  // grid inheriting scratch

void PieceEntry::build_grid() {
  gbox = box;
  ov_edge_grid_build(*this, ring.data(), (int32_t)ring.size(), box.x1, box.y1, box.x2, box.y2);
}

// Where the loops of a run on an excerpt hold stretches of the piece: loop
// edges at..at + count - 1 are the piece's edges from first on (forwards),
// or before first backwards.
struct Span {
  int32_t at, first, count;
  bool forward;
};

// The piece a run on an excerpt replaced by its largest loop: that loop's
// stretches, and (once the old piece is dropped) the old piece's grid,
// from which the new piece's grid is made without bucketing every edge.
struct Pending {
  const GeoPoly* from = nullptr;
  const GeoPoly* to = nullptr;
  int32_t size = 0, old_size = 0;
  std::vector<Span> spans;
  bool have_grid = false;
  RingBox gbox{};
  int sx = 0, sy = 0;
  int64_t gx = 0, gy = 0;
  std::vector<int32_t> cell_start, cell_items;

  void clear() {
    from = to = nullptr;
    have_grid = false;
    spans.clear();
  }
} g_pending;

std::vector<int32_t> g_new_of_old;  // inherit_grid scratch: new number of each old edge, -1 gone
std::vector<uint8_t> g_inherited;   // ... whether each new edge is an old one
std::vector<uint8_t> g_known;       // apart_by_grid scratch: points whose neighbours were checked

// Not where the ring outgrew the grid's cells (a fresh grid has about half
// as many cells as edges).
bool PieceEntry::inheritable() const {
  const Pending& pd = g_pending;
  const int32_t m = (int32_t)ring.size();
  return pd.to == self && pd.have_grid && pd.size == m && box.x1 >= pd.gbox.x1 && box.y1 >= pd.gbox.y1 &&
         box.x2 <= pd.gbox.x2 && box.y2 <= pd.gbox.y2 && 4 * pd.gx * pd.gy >= m;
}

bool PieceEntry::inherit_grid() {
  Pending& pd = g_pending;
  const int32_t m = (int32_t)ring.size();
  if (!inheritable()) return false;
  gbox = pd.gbox;
  sx = pd.sx, sy = pd.sy, gx = pd.gx, gy = pd.gy;
  std::vector<int32_t>& to_new = g_new_of_old;
  std::vector<uint8_t>& old_edge = g_inherited;
  to_new.assign((size_t)pd.old_size, -1);
  old_edge.assign((size_t)m, 0);
  for (const Span& sp : pd.spans)
    for (int32_t k = 0; k < sp.count; ++k) {
      const int32_t o = sp.forward ? (sp.first + k) % pd.old_size : (sp.first - k - 1 + 2 * pd.old_size) % pd.old_size;
      const int32_t nw = (sp.at + k) % m;
      to_new[(size_t)o] = nw;
      old_edge[(size_t)nw] = 1;
    }
  // Old edges kept, numbered anew, in their cells; the new ones bucketed.
  const size_t cells = (size_t)(gx * gy);
  auto each_cell = [&](int32_t i, auto fn) {
    const OvPoint u = ring[(size_t)i], v = end(i);
    const int64_t c1 = col(std::min(u.x, v.x)), c2 = col(std::max(u.x, v.x));
    const int64_t r1 = row(std::min(u.y, v.y)), r2 = row(std::max(u.y, v.y));
    for (int64_t y = r1; y <= r2; ++y)
      for (int64_t x = c1; x <= c2; ++x) fn((size_t)(y * gx + x));
  };
  cell_start.assign(cells + 1, 0);
  for (size_t c = 0; c < cells; ++c)
    for (int32_t at = pd.cell_start[c]; at < pd.cell_start[c + 1]; ++at)
      if (to_new[(size_t)pd.cell_items[(size_t)at]] >= 0) ++cell_start[c + 1];
  for (int32_t i = 0; i < m; ++i)
    if (!old_edge[(size_t)i]) each_cell(i, [&](size_t c) { ++cell_start[c + 1]; });
  for (size_t c = 0; c < cells; ++c) cell_start[c + 1] += cell_start[c];
  cell_items.resize((size_t)cell_start[cells]);
  std::vector<int32_t>& fill = g_grid_fill;
  fill.assign(cell_start.begin(), cell_start.end() - 1);
  for (size_t c = 0; c < cells; ++c)
    for (int32_t at = pd.cell_start[c]; at < pd.cell_start[c + 1]; ++at) {
      const int32_t nw = to_new[(size_t)pd.cell_items[(size_t)at]];
      if (nw >= 0) cell_items[(size_t)fill[c]++] = nw;
    }
  for (int32_t i = 0; i < m; ++i)
    if (!old_edge[(size_t)i]) each_cell(i, [&](size_t c) { cell_items[(size_t)fill[c]++] = i; });
  stamp.assign((size_t)m, 0);
  ray = 0;
  pd.clear();
  return true;
}

// Calls fn(i) for each edge listed in the grid's cells of row from column
// col to the row's end, each once for a new ray, until it returns true;
// true then. Only those can cross a ray to the right from that cell.
template <class Fn>
bool ray_cells(PieceEntry& e, int64_t row, int64_t col, Fn fn) {
  const uint32_t ray = e.next_ray();
  for (int64_t c = col; c < e.gx; ++c) {
    const int64_t cell = row * e.gx + c;
    for (int32_t at = e.cell_start[(size_t)cell]; at < e.cell_start[(size_t)cell + 1]; ++at) {
      const int32_t i = e.cell_items[(size_t)at];
      if (e.stamp[(size_t)i] == ray) continue;
      e.stamp[(size_t)i] = ray;
      if (fn(i)) return true;
    }
  }
  return false;
}

// Parity of the ring alone on the right of its edge k, as a prepared
// index's rays count it: only edges in the grid row of the midpoint, from
// its column on, can cross the ray to its right, each counted once.
uint8_t right_of_edge(PieceEntry& e, int32_t k) {
  const std::vector<OvPoint>& r = e.ring;
  const OvPoint p = r[(size_t)k], q = e.end(k);
  const int64_t mx = (int64_t)p.x + q.x, my = (int64_t)p.y + q.y;
  const bool below = p.y == q.y;
  uint8_t side = 0;
  const int64_t row = e.row(my >= 0 ? my / 2 : -((1 - my) / 2));
  ray_cells(e, row, e.col(mx >= 0 ? mx / 2 : -((1 - mx) / 2)), [&](int32_t i) {
    if (i == k) return false;
    int64_t ux = 2 * (int64_t)r[(size_t)i].x, uy = 2 * (int64_t)r[(size_t)i].y;
    const OvPoint next = e.end(i);
    int64_t vx = 2 * (int64_t)next.x, vy = 2 * (int64_t)next.y;
    if (!(below ? ((uy >= my) != (vy >= my)) : ((uy > my) != (vy > my)))) return false;
    if (uy > vy) {
      std::swap(ux, vx);
      std::swap(uy, vy);
    }
    if ((i128)(vx - ux) * (my - uy) - (i128)(mx - ux) * (vy - uy) > 0) side ^= 1;
    return false;
  });
  const bool canon = p.x < q.x || (p.x == q.x && p.y < q.y);
  const OvPoint lo = canon ? p : q, hi = canon ? q : p;
  const uint8_t canon_right = (below || hi.y > lo.y) ? side : (uint8_t)(side ^ 1);
  return canon ? canon_right : (uint8_t)(canon_right ^ 1);
}

// Even-odd parity of the ring at p, a point of its box off every edge.
uint8_t parity_at(PieceEntry& e, OvPoint p) {
  uint8_t in = 0;
  ray_cells(e, e.row(p.y), e.col(p.x), [&](int32_t i) {
    const OvPoint u = e.ring[(size_t)i], v = e.end(i);
    if ((u.y > p.y) != (v.y > p.y) && (cross3(u, v, p) > 0) == (v.y > u.y)) in ^= 1;
    return false;
  });
  return in;
}

// Calls fn(i) for the edges listed in the grid's cells over r (clipped to
// the piece's box; an edge spanning several cells comes once per cell) until
// it returns true; true then.
template <class Fn>
bool in_cells_over(const PieceEntry& e, const RingBox& r, Fn fn) {
  if (r.x2 < e.box.x1 || r.x1 > e.box.x2 || r.y2 < e.box.y1 || r.y1 > e.box.y2) return false;
  const int64_t c1 = e.col(std::max(r.x1, e.box.x1)), c2 = e.col(std::min(r.x2, e.box.x2));
  const int64_t r1 = e.row(std::max(r.y1, e.box.y1)), r2 = e.row(std::min(r.y2, e.box.y2));
  for (int64_t y = r1; y <= r2; ++y)
    for (int64_t x = c1; x <= c2; ++x) {
      const int64_t cell = y * e.gx + x;
      for (int32_t at = e.cell_start[(size_t)cell]; at < e.cell_start[(size_t)cell + 1]; ++at)
        if (fn(e.cell_items[(size_t)at])) return true;
    }
  return false;
}

// True when some edge of the ring comes within the margin of some edge of
// the ring b.
bool near_ring(const PieceEntry& e, const std::vector<OvPoint>& b) {
  const int32_t nb = (int32_t)b.size();
  for (int32_t k = 0; k < nb; ++k) {
    const OvPoint p = b[(size_t)k], q = b[(size_t)(k + 1 < nb ? k + 1 : 0)];
    const RingBox r{(int64_t)std::min(p.x, q.x) - NEAR, (int64_t)std::min(p.y, q.y) - NEAR,
                    (int64_t)std::max(p.x, q.x) + NEAR, (int64_t)std::max(p.y, q.y) + NEAR};
    const bool near = in_cells_over(e, r, [&](int32_t i) {
      const OvPoint u = e.ring[(size_t)i], v = e.end(i);
      return box_meets_edge(r, u, v) && ov_segments_near(u, v, p, q, NEAR);
    });
    if (near) return true;
  }
  return false;
}

// A square over every board coordinate, prepared: a void well inside it is
// asked what its own arrangement leaves of it, the answer a prepared piece
// gives for a void inside it and apart from its outline.
struct Cover {
  OvRingIndex* index = nullptr;
  ~Cover() { ov_index_free(index); }
  OvRingIndex* get() {
    if (!index) {
      constexpr int32_t L = 1000000000;
      const OvPoint sq[4] = {{-L, -L}, {-L, L}, {L, L}, {L, -L}};
      index = ov_index_new(sq, 4);
    }
    return index;
  }
} g_cover;

// What ov_apart_indexed would answer for the piece once prepared, from its
// grid: 0, 1 or -2 (a run is needed); -3 when the grid cannot tell (the
// caller prepares the piece). b is the void's ring.
int apart_by_grid(PieceEntry& e, const std::vector<OvPoint>& b) {
  const std::vector<OvPoint>& a = e.ring;
  const int32_t n = (int32_t)a.size();
  if (e.settled < 0) {
    // Rings the index cannot settle directly are run alone when prepared.
    if (n < 3) return -3;
    // A piece cut from a checked one: the points inside its stretches have
    // their old neighbours.
    std::vector<uint8_t>& known = g_known;
    const bool inherit = e.inheritable();
    known.assign(inherit ? (size_t)n : 0, 0);
    if (inherit)
      for (const Span& sp : g_pending.spans)
        for (int32_t k = 1; k < sp.count; ++k) known[(size_t)((sp.at + k) % n)] = 1;
    for (int32_t i = 0; i < n; ++i)
      if (!(inherit && known[(size_t)i]) && cross3(a[(size_t)(i > 0 ? i - 1 : n - 1)], a[(size_t)i], e.end(i)) == 0)
        return -3;
    if (!e.inherit_grid()) e.build_grid();
    e.settled = right_of_edge(e, 0) == right_of_edge(e, n - 1) ? 1 : 0;
  }
  if (!e.settled) return -2;
  std::vector<OvPoint>& bd = g_clip.ring_d;
  load_distinct(bd, b.data(), b.size());
  if (bd.size() < 2) return -2;
  const RingBox bb = ring_box(bd.data(), (int32_t)bd.size());
  if (bb.x1 <= e.box.x1 && e.box.x2 <= bb.x2 && bb.y1 <= e.box.y1 && e.box.y2 <= bb.y2) return -2;
  if (near_ring(e, bd)) return -2;
  // Apart: wholly inside the piece or wholly outside, outside when beyond
  // its box.
  const bool within = e.box.x1 <= bb.x1 && bb.x2 <= e.box.x2 && e.box.y1 <= bb.y1 && bb.y2 <= e.box.y2;
  if (!within || !parity_at(e, bd[0])) return 0;
  OvRingIndex* cover = g_cover.get();
  const int met = cover ? ov_apart_indexed(cover, b.data(), (int32_t)b.size()) : -2;
  return met == -2 ? -3 : met;
}

// ---- runs on an excerpt of a large piece ----
//
// A void crossing a large piece leaves most of the piece's edges passive in
// the run: they are carried over whole. The run is made instead on an
// excerpt: the edges near the void (those meeting a box F around every
// active edge, its ring neighbours and the interaction box), each stretch of
// the ring between them replaced by a detour just outside F, along the
// border of F grown by one, that goes round F the way the stretch does. The
// run then sees the same active edges and hot pixels, every ray it casts
// starts in F, where the detour and its stretch enclose nothing, and the
// passive chains keep their ends; its loops, each detour put back as its
// stretch, are the loops of the run on the whole piece. Whatever that rests
// on is checked, and where it does not hold the whole piece is run.

bool g_local = true;  // poly_list_subtract_local

struct Detour {
  int32_t a, b;                // the stretch: vertices a (its first) to b (its last), ring order
  std::vector<OvPoint> pts;    // the detour's points between a and b
};

struct LocalState {
  std::vector<int32_t> active, kept;
  std::vector<Detour> detours;
  std::vector<OvPoint> ring;     // the excerpt
  std::vector<OvPoint> loop_pts; // loops of the run, detours put back
  std::vector<int32_t> loop_start;
  std::vector<Span> spans;        // the stretches in them, loop by loop
  std::vector<int32_t> span_start;
} g_local_run;

// Edges of the grid in the cells over r (clipped to the piece's box), each
// once, whose box meets r.
template <class Fn>
void edges_meeting(PieceEntry& e, const RingBox& r, Fn fn) {
  if (r.x2 < e.box.x1 || r.x1 > e.box.x2 || r.y2 < e.box.y1 || r.y1 > e.box.y2) return;
  const uint32_t ray = e.next_ray();
  in_cells_over(e, r, [&](int32_t i) {
    if (e.stamp[(size_t)i] == ray) return false;
    e.stamp[(size_t)i] = ray;
    if (box_meets_edge(r, e.ring[(size_t)i], e.end(i))) fn(i);
    return false;
  });
}

bool in_box(const RingBox& r, int64_t x, int64_t y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// The run of the piece minus the void b (as loaded, g_clip.ring_b) on an
// excerpt; its loops in g_local_run. The loop count, or -2 when the excerpt
// cannot stand for the piece.
int run_local(PieceEntry& e) {
  LocalState& L = g_local_run;
  const std::vector<OvPoint>& ring = e.ring;
  const int32_t m = (int32_t)ring.size();
  std::vector<OvPoint>& bd = g_clip.ring_d;
  load_distinct(bd, g_clip.ring_b.data(), g_clip.ring_b.size());
  if (bd.size() < 2) return -2;
  const RingBox bb = ring_box(bd.data(), (int32_t)bd.size());
  const RingBox I{std::max(e.box.x1, bb.x1) - NEAR, std::max(e.box.y1, bb.y1) - NEAR, std::min(e.box.x2, bb.x2) + NEAR,
                  std::min(e.box.y2, bb.y2) + NEAR};
  L.active.clear();
  edges_meeting(e, I, [&](int32_t i) { L.active.push_back(i); });
  if (L.active.empty()) return -2;
  // F: the interaction box, the active edges and their neighbours, and a
  // margin for the points rays start just beside.
  RingBox F = I;
  auto take = [&](int32_t i) {
    const OvPoint u = ring[(size_t)i], v = e.end(i);
    F = {std::min<int64_t>({F.x1, u.x, v.x}), std::min<int64_t>({F.y1, u.y, v.y}), std::max<int64_t>({F.x2, u.x, v.x}),
         std::max<int64_t>({F.y2, u.y, v.y})};
  };
  for (int32_t i : L.active) {
    take(i);
    take(i > 0 ? i - 1 : m - 1);
    take(i + 1 < m ? i + 1 : 0);
  }
  F = {F.x1 - 2, F.y1 - 2, F.x2 + 2, F.y2 + 2};
  L.kept.clear();
  edges_meeting(e, F, [&](int32_t i) { L.kept.push_back(i); });
  if ((int64_t)L.kept.size() * 2 > m || (int32_t)L.kept.size() == m) return -2;
  std::sort(L.kept.begin(), L.kept.end());
  // The stretches between kept edges.
  L.detours.clear();
  const size_t nk = L.kept.size();
  for (size_t k = 0; k < nk; ++k) {
    const int32_t i = L.kept[k], next = L.kept[(k + 1) % nk];
    const int32_t gap = (next - i - 1 + m) % m;
    if (gap == 0) continue;
    L.detours.push_back({(i + 1) % m, next, {}});
  }
  // Signed crossings of each stretch with the half-line y = F.y1 + 1/2,
  // x > F.x2: which way round F it goes.
  const RingBox G{F.x1 - 1, F.y1 - 1, F.x2 + 1, F.y2 + 1};
  const bool closed = G.x1 >= e.box.x1 && G.y1 >= e.box.y1 && G.x2 <= e.box.x2 && G.y2 <= e.box.y2;
  std::vector<int32_t> turns(L.detours.size(), 0);
  if (closed) {
    const int64_t h2 = 2 * F.y1 + 1;
    // A stretch missing from the detours: the excerpt will not serve.
    const bool lost = ray_cells(e, e.row(F.y1), e.col(F.x2), [&](int32_t i) {
      const OvPoint u = ring[(size_t)i], v = e.end(i);
      if ((2 * (int64_t)u.y < h2) == (2 * (int64_t)v.y < h2)) return false;
      const bool up = v.y > u.y;
      const OvPoint lo = up ? u : v, hi = up ? v : u;
      // Right of x = F.x2 on the line: (F.x2, h) lies left of lo -> hi.
      const i128 o = (i128)(2 * ((int64_t)hi.x - lo.x)) * (h2 - 2 * (int64_t)lo.y) -
                     (i128)(2 * ((int64_t)hi.y - lo.y)) * (2 * F.x2 - 2 * (int64_t)lo.x);
      if (o <= 0) return false;
      // The stretch holding edge i (kept edges do not count).
      auto it = std::upper_bound(L.kept.begin(), L.kept.end(), i);
      if (it != L.kept.begin() && *std::prev(it) == i) return false;
      const int32_t before = it == L.kept.begin() ? L.kept.back() : *std::prev(it);
      size_t d = 0;
      while (d < L.detours.size() && L.detours[d].a != (before + 1) % m) ++d;
      if (d == L.detours.size()) return true;
      turns[d] += up ? 1 : -1;
      return false;
    });
    if (lost) return -2;
  }
  // The border of G, counter-clockwise from its low corner.
  const int64_t W = G.x2 - G.x1, H = G.y2 - G.y1, per = 2 * (W + H);
  auto along = [&](int64_t x, int64_t y) -> int64_t {
    if (y == G.y1) return x - G.x1;
    if (x == G.x2) return W + (y - G.y1);
    if (y == G.y2) return W + H + (G.x2 - x);
    return 2 * W + H + (G.y2 - y);
  };
  const OvPoint corner[4] = {{(int32_t)G.x2, (int32_t)G.y1}, {(int32_t)G.x2, (int32_t)G.y2}, {(int32_t)G.x1, (int32_t)G.y2},
                             {(int32_t)G.x1, (int32_t)G.y1}};
  const int64_t corner_t[4] = {W, W + H, 2 * W + H, 0};
  const int64_t t_h2 = 2 * W + 2 * (F.y1 - G.y1) + 1;  // doubled place where the half-line meets the border
  auto clamp = [&](OvPoint p) {
    return OvPoint{(int32_t)std::clamp<int64_t>(p.x, G.x1, G.x2), (int32_t)std::clamp<int64_t>(p.y, G.y1, G.y2)};
  };
  // The points strictly between from and to (both outside F, in the piece's
  // box) of a way round F with `turn` signed crossings of the half-line:
  // across and along to the border of G, along it, and out again.
  auto detour = [&](OvPoint from, OvPoint to, int turn, std::vector<OvPoint>* pts) {
    const OvPoint pa = clamp(from), pb = clamp(to);
    pts->clear();
    auto push = [&](OvPoint p) {
      if (pts->empty() ? !pt_eq(p, from) : !pt_eq(p, pts->back())) pts->push_back(p);
    };
    push({pa.x, from.y});
    push(pa);
    const int64_t ta = along(pa.x, pa.y), tb = along(pb.x, pb.y);
    // Counter-clockwise or clockwise along the border, through the corners
    // passed; only where the border lies in the piece's box.
    auto route = [&](bool ccw, std::vector<OvPoint>* out, int* crossed) {
      const int64_t span = ccw ? (tb - ta + per) % per : (ta - tb + per) % per;
      std::pair<int64_t, int> passed[4];
      int np = 0;
      for (int k = 0; k < 4; ++k) {
        const int64_t dk = ccw ? (corner_t[k] - ta + per) % per : (ta - corner_t[k] + per) % per;
        if (dk > 0 && dk < span) passed[np++] = {dk, k};
      }
      for (int x = 1; x < np; ++x)
        for (int y = x; y > 0 && passed[y].first < passed[y - 1].first; --y) std::swap(passed[y], passed[y - 1]);
      out->clear();
      for (int q = 0; q < np; ++q) {
        const OvPoint c = corner[passed[q].second];
        if (!in_box(e.box, c.x, c.y)) return false;
        out->push_back(c);
      }
      const int64_t dh = ccw ? (t_h2 - 2 * ta + 2 * per) % (2 * per) : (2 * ta - t_h2 + 2 * per) % (2 * per);
      *crossed = dh < 2 * span ? (ccw ? 1 : -1) : 0;
      return in_box(e.box, pa.x, pa.y) && in_box(e.box, pb.x, pb.y);
    };
    std::vector<OvPoint> via_ccw, via_cw;
    int k_ccw = 0, k_cw = 0;
    const bool ok_ccw = route(true, &via_ccw, &k_ccw), ok_cw = route(false, &via_cw, &k_cw);
    const std::vector<OvPoint>* via = nullptr;
    if (closed) {
      if (ok_ccw && k_ccw == turn)
        via = &via_ccw;
      else if (ok_cw && k_cw == turn)
        via = &via_cw;
    } else if (ok_ccw != ok_cw) {
      via = ok_ccw ? &via_ccw : &via_cw;
    } else if (ok_ccw && ta == tb) {
      via = &via_ccw;
    }
    if (!via) return false;
    for (OvPoint p : *via) push(p);
    push(pb);
    push({pb.x, to.y});
    if (!pts->empty() && pt_eq(pts->back(), to)) pts->pop_back();
    return true;
  };
  // A unit step off p that keeps outside F and in the piece's box and makes
  // no straight line with u (the point on p's other side); its signed
  // crossing of the half-line goes to *cross.
  const int64_t h2 = 2 * F.y1 + 1;
  auto step = [&](OvPoint p, OvPoint u, OvPoint* out, int* cross) {
    static const int32_t dirs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& dv : dirs) {
      const OvPoint q{p.x + dv[0], p.y + dv[1]};
      if (!in_box(e.box, q.x, q.y) || in_box(F, q.x, q.y) || cross3(u, p, q) == 0) continue;
      *out = q;
      *cross = 0;
      if (dv[0] == 0 && p.x > F.x2 && (2 * (int64_t)p.y < h2) != (2 * (int64_t)q.y < h2)) *cross = dv[1] > 0 ? 1 : -1;
      return true;
    }
    return false;
  };
  std::vector<OvPoint> mid;
  for (size_t d = 0; d < L.detours.size(); ++d) {
    Detour& dt = L.detours[d];
    const OvPoint a = ring[(size_t)dt.a], b = ring[(size_t)dt.b];
    const OvPoint before = ring[(size_t)((dt.a - 1 + m) % m)], after = ring[(size_t)((dt.b + 1) % m)];
    std::vector<OvPoint>& pts = dt.pts;
    if (!detour(a, b, turns[d], &pts)) return -2;
    // Neither end may come to lie on the line of the detour's first or last
    // leg: the loop cleaning would drop it.
    OvPoint from = a, to = b;
    int need = turns[d], c = 0;
    bool changed = false;
    if (cross3(before, a, pts.empty() ? b : pts.front()) == 0) {
      if (!step(a, before, &from, &c)) return -2;
      need -= c;
      changed = true;
    }
    if (changed && !detour(from, to, need, &pts)) return -2;
    const OvPoint last = pts.empty() ? from : pts.back();
    if (cross3(last, b, after) == 0) {
      if (!step(b, after, &to, &c)) return -2;
      need += c;  // the step is walked from `to` to b: the other way
      changed = true;
      if (!detour(from, to, need, &pts)) return -2;
    }
    if (changed) {
      mid.clear();
      if (!pt_eq(from, a)) mid.push_back(from);
      mid.insert(mid.end(), pts.begin(), pts.end());
      if (!pt_eq(to, b)) mid.push_back(to);
      pts = mid;
      if (cross3(before, a, pts.empty() ? b : pts.front()) == 0 || cross3(pts.empty() ? a : pts.back(), b, after) == 0)
        return -2;
    }
  }
  // The excerpt, from the first kept edge on.
  L.ring.clear();
  size_t d = 0;
  for (size_t k = 0; k < nk; ++k) {
    const int32_t i = L.kept[k];
    L.ring.push_back(ring[(size_t)i]);
    if (d < L.detours.size() && L.detours[d].a == (i + 1) % m) {
      L.ring.push_back(ring[(size_t)L.detours[d].a]);
      L.ring.insert(L.ring.end(), L.detours[d].pts.begin(), L.detours[d].pts.end());
      ++d;
    }
  }
  if (d != L.detours.size()) return -2;
  // The stretches' ends must be told apart from every other point.
  for (const Detour& dt : L.detours)
    for (int32_t v : {dt.a, dt.b}) {
      int32_t seen = 0;
      for (const OvPoint& p : L.ring) seen += pt_eq(p, ring[(size_t)v]);
      if (seen != 1) return -2;
    }
  // The same interaction box.
  const RingBox xb = ring_box(L.ring.data(), (int32_t)L.ring.size());
  const RingBox I2{std::max(xb.x1, bb.x1) - NEAR, std::max(xb.y1, bb.y1) - NEAR, std::min(xb.x2, bb.x2) + NEAR,
                   std::min(xb.y2, bb.y2) + NEAR};
  if (I2.x1 != I.x1 || I2.y1 != I.y1 || I2.x2 != I.x2 || I2.y2 != I.y2) return -2;
  const int n = ov_run(L.ring.data(), (int32_t)L.ring.size(), g_clip.ring_b.data(), (int32_t)g_clip.ring_b.size(), OV_DIFF);
  if (n < 0 || ov_last_run_attempts() != 1) return -2;
  // Every detour back to its stretch, each found once, whole or without
  // points the loop cleaning dropped, forwards or backwards.
  L.loop_pts.clear();
  L.loop_start.assign(1, 0);
  L.spans.clear();
  L.span_start.assign(1, 0);
  std::vector<uint8_t> found(L.detours.size(), 0);
  for (int32_t li = 0; li < n; ++li) {
    int32_t np = 0;
    const OvPoint* lp = ov_loop_points(li, &np);
    for (int32_t k = 0; k < np; ++k) {
      const OvPoint p = lp[k];
      L.loop_pts.push_back(p);
      for (size_t j = 0; j < L.detours.size(); ++j) {
        const Detour& dt = L.detours[j];
        const bool fwd = pt_eq(p, ring[(size_t)dt.a]), back = pt_eq(p, ring[(size_t)dt.b]);
        if (!fwd && !back) continue;
        const OvPoint stop = fwd ? ring[(size_t)dt.b] : ring[(size_t)dt.a];
        // The detour's points in the loop's direction, some perhaps dropped.
        const int32_t nd = (int32_t)dt.pts.size();
        int32_t s = 0, q = k + 1;
        for (; q < np && !pt_eq(lp[q], stop); ++q) {
          while (s < nd && !pt_eq(dt.pts[(size_t)(fwd ? s : nd - 1 - s)], lp[q])) ++s;
          if (s == nd) break;
          ++s;
        }
        if (q >= np || !pt_eq(lp[q], stop)) continue;
        if (found[j]) return -2;
        found[j] = 1;
        L.spans.push_back({(int32_t)L.loop_pts.size() - 1 - L.loop_start.back(), fwd ? dt.a : dt.b,
                           (dt.b - dt.a + m) % m, fwd});
        if (dt.a < dt.b) {
          const auto from = ring.begin() + dt.a + 1, to = ring.begin() + dt.b;
          if (fwd)
            L.loop_pts.insert(L.loop_pts.end(), from, to);
          else
            L.loop_pts.insert(L.loop_pts.end(), std::make_reverse_iterator(to), std::make_reverse_iterator(from));
        } else if (fwd) {
          for (int32_t v = (dt.a + 1) % m; v != dt.b; v = (v + 1) % m) L.loop_pts.push_back(ring[(size_t)v]);
        } else {
          for (int32_t v = (dt.b - 1 + m) % m; v != dt.a; v = (v - 1 + m) % m) L.loop_pts.push_back(ring[(size_t)v]);
        }
        k = q - 1;
        break;
      }
    }
    L.loop_start.push_back((int32_t)L.loop_pts.size());
    L.span_start.push_back((int32_t)L.spans.size());
  }
  for (uint8_t f : found)
    if (!f) return -2;
  return n;
}

// a minus b; with entry (a's entry in a list subtraction, or null) a void
// apart from a's outline needs no run. spare (a itself, or null) gives its
// point nodes to the largest piece when a is replaced.
int subtract_with(const GeoPoly* a, const GeoPoly* b, PolyListNode** list, PieceEntry* entry, GeoPoly* spare) {
  stat_debug_printf("substract\n\r");
  int n = 0;
  bool local = false;  // the loops are g_local_run's
  if (boxes_meet(a, b)) {
    n = -2;
    if (entry && !entry->plain) {
      load(g_clip.ring_b, b);
      int met = -3;
      if (!entry->prepared) met = apart_by_grid(*entry, g_clip.ring_b);
      if (met == -3) {
        if (!entry->prepared) entry->prepare();
        // Outlines apart: the run would only tell whether b is a hole in a.
        met = entry->index ? ov_apart_indexed(entry->index, g_clip.ring_b.data(), (int32_t)g_clip.ring_b.size()) : -2;
        if (met == -2 && entry->index)
          n = ov_run_indexed(entry->index, g_clip.ring_b.data(), (int32_t)g_clip.ring_b.size());
      }
      if (met == 0) {
        stat_debug_printf("no poly added\n\r");
        return 0;
      }
      if (met == 1) {
        poly_list_push(list, poly_copy(b));
        return 0;
      }
    }
    if (n == -2 && entry && !entry->plain && !entry->prepared && g_local && entry->settled >= 0) {
      n = run_local(*entry);
      local = n >= 0;
    }
    if (n == -2) n = run(a, b, OV_DIFF);
  }
  if (n < 0) {
    stat_debug_printf("subtraction failed\n\r");
    return -1;
  }
  if (n == 0 || !ov_overlap()) stat_debug_printf("no poly added\n\r");
  if (!boxes_meet(a, b) || !ov_overlap()) return 0;
  if (n == 0) return 1;
  if (!ov_contact()) {
    poly_list_push(list, poly_copy(b));
    return 0;
  }
  auto loop = [&](int32_t i, int32_t* m) {
    if (!local) return ov_loop_points(i, m);
    const LocalState& L = g_local_run;
    *m = L.loop_start[(size_t)i + 1] - L.loop_start[(size_t)i];
    return L.loop_pts.data() + L.loop_start[(size_t)i];
  };
  int32_t largest = -1, most = 0;
  for (int32_t i = 0; spare && i < n; ++i) {
    int32_t m = 0;
    loop(i, &m);
    if (m > most) largest = i, most = m;
  }
  for (int32_t i = 0; i < n; ++i) {
    int32_t m = 0;
    const OvPoint* pts = loop(i, &m);
    GeoPoly* made = i == largest ? poly_of_spare(pts, m, spare) : poly_of(pts, m);
    poly_list_push(list, made);
    if (i == largest && local) {
      // The new large piece's grid can be made from a's.
      const LocalState& L = g_local_run;
      g_pending.clear();
      g_pending.from = a;
      g_pending.to = made;
      g_pending.size = m;
      g_pending.spans.assign(L.spans.begin() + L.span_start[(size_t)i], L.spans.begin() + L.span_start[(size_t)i + 1]);
    }
  }
  stat_debug_printf("poly added %d\n\r", n);
  return n;
}

// The large pieces of one list subtraction.
struct PieceIndexes {
  std::unordered_map<const GeoPoly*, PieceEntry> of;

  ~PieceIndexes() {
    for (auto& [poly, entry] : of) ov_index_free(entry.index);
  }
  PieceEntry* get(const GeoPoly* poly) {
    auto [at, added] = of.try_emplace(poly);
    PieceEntry& e = at->second;
    if (!added) return &e;
    e.self = poly;
    int32_t n = 0;
    for (const PntNode* p = poly->pts; p && n < INDEX_POINTS; p = p->next) ++n;
    if (n < INDEX_POINTS) {
      e.plain = true;
      return &e;
    }
    for (const PntNode* p = poly->pts; p; p = p->next)
      if (e.ring.empty() || e.ring.back().x != p->x || e.ring.back().y != p->y) e.ring.push_back({p->x, p->y});
    while (e.ring.size() > 1 && pt_eq(e.ring.back(), e.ring[0])) e.ring.pop_back();
    if (e.ring.size() < 2) {
      e.plain = true;
      return &e;
    }
    e.box = ring_box(e.ring.data(), (int32_t)e.ring.size());
    if (!g_grids) e.prepare();
    return &e;
  }
  // Before the piece is freed (its address may come back for a new one).
  void drop(const GeoPoly* poly) {
    Pending& pd = g_pending;
    if (pd.to == poly) pd.clear();
    auto at = of.find(poly);
    if (at == of.end()) return;
    PieceEntry& e = at->second;
    if (pd.from == poly && !pd.have_grid && e.settled >= 0 && !e.cell_start.empty()) {
      pd.have_grid = true;
      pd.old_size = (int32_t)e.ring.size();
      pd.gbox = e.gbox;
      pd.sx = e.sx, pd.sy = e.sy, pd.gx = e.gx, pd.gy = e.gy;
      pd.cell_start.swap(e.cell_start);
      pd.cell_items.swap(e.cell_items);
    }
    ov_index_free(at->second.index);
    of.erase(at);
  }
};

}  // namespace

int poly_subtract(const GeoPoly* a, const GeoPoly* b, PolyListNode** list) {
  return subtract_with(a, b, list, nullptr, nullptr);
}

void poly_list_subtract_grids(int on) { g_grids = on != 0; }
void poly_list_subtract_local(int on) { g_local = on != 0; }

int poly_list_subtract(const PolyListNode* voids, PolyListNode** pieces, void (*progress)()) {
  int status = 0;
  g_pending.clear();
  PieceIndexes indexes;
  auto remove = [&](PolyListNode** link) {
    PolyListNode* node = *link;
    indexes.drop(node->poly);
    *link = node->next;
    poly_list_node_free(node);
  };
  for (const PolyListNode* v = voids; v; v = v->next) {
    const GeoPoly* cut = v->poly;
    stat_debug_printf("poly1 %lx\n\r", (unsigned long)(uintptr_t)cut);
    PolyListNode** link = pieces;
    while (*link) {
      PolyListNode* node = *link;
      GeoPoly* piece = node->poly;
      stat_debug_printf("poly2 %lx\n\r", (unsigned long)(uintptr_t)piece);
      if (!piece->pts || !piece->pts->next) {
        stat_debug_printf("NULL POLY found\n\r");
        remove(link);
        continue;
      }
      if (progress) progress();
      if (poly_contain_each_other(cut, piece)) {
        remove(link);
        continue;
      }
      // A replaced piece is removed below, its points given to a new one.
      int r = boxes_meet(cut, piece) ? subtract_with(piece, cut, pieces, indexes.get(piece), piece) : 0;
      // New pieces went to the front of the list: step over them, so that
      // this void does not meet them again.
      while (*link != node) link = &(*link)->next;
      if (r > 0) {
        remove(link);
        continue;
      }
      if (r < 0) status = -1;
      link = &node->next;
    }
  }
  g_pending.clear();
  return status;
}

int poly_contain_each_other(const GeoPoly* a, const GeoPoly* b) {
  if (!a->pts || !b->pts || !a->box || !b->box) return 0;
  if (a->box->x1 != b->box->x1 || a->box->y1 != b->box->y1 || a->box->x2 != b->box->x2 ||
      a->box->y2 != b->box->y2)
    return 0;
  for (const PntNode* p = b->pts; p; p = p->next)
    if (!pnt_in_poly(p->x, p->y, a)) return 0;
  for (const PntNode* p = a->pts; p; p = p->next)
    if (!pnt_in_poly(p->x, p->y, b)) return 0;
  stat_debug_printf("contain each other\n\r");
  return 1;
}

namespace {

// True when inner's first point lies strictly inside outer and nothing of
// inner lies outside it. The first point alone would drop a void that only
// partly overlaps another, and leave copper where that void should cut.
bool contained(const GeoPoly* inner, const GeoPoly* outer) {
  if (!inner->pts || !outer->pts) return false;
  if (pnt_in_poly_test(inner->pts->x, inner->pts->y, outer, false) != 1) return false;
  return run(inner, outer, OV_DIFF) == 0;
}

}  // namespace

void poly_list_drop_contained(PolyListNode** list) {
  PolyListNode** link = list;
  while (*link) {
    PolyListNode* p = *link;
    bool dropped = false;
    for (PolyListNode** qlink = &p->next; *qlink;) {
      PolyListNode* q = *qlink;
      if (contained(p->poly, q->poly)) {
        *link = p->next;
        poly_list_node_free(p);
        dropped = true;
        break;
      }
      if (contained(q->poly, p->poly)) {
        *qlink = q->next;
        poly_list_node_free(q);
        continue;
      }
      qlink = &q->next;
    }
    if (!dropped) link = &p->next;
  }
}

int poly_inside_poly(const GeoPoly* outer, const GeoPoly* inner) {
  const PntNode* first = inner->pts;
  bool inside = false;
  for (const PntNode* p = inner->pts; p; p = p->next) {
    int t = pnt_in_poly_test(p->x, p->y, outer, false);
    if (t == 0) return 0;
    if (t == 1) {
      inside = true;
    } else if (!inside) {
      int32_t mx = (int32_t)(((int64_t)first->x + p->x) / 2), my = (int32_t)(((int64_t)first->y + p->y) / 2);
      if (pnt_in_poly_test(mx, my, inner, false) == 1 && pnt_in_poly_test(mx, my, outer, false) == 1) inside = true;
    }
  }
  return inside ? 1 : 0;
}

int poly_orientation(const GeoPoly* poly) {
  stat_debug_printf("poly->points %08x\n", (unsigned)(uintptr_t)poly->pts);
  const PntNode* head = poly->pts;
  if (!head || !head->next) return 1;
  const PntNode* low = head;
  for (const PntNode* p = head; p; p = p->next)
    if (p->y < low->y || (p->y == low->y && p->x < low->x)) low = p;
  std::vector<const PntNode*> ring;
  for (const PntNode* p = head; p; p = p->next) ring.push_back(p);
  size_t n = ring.size();
  int best = -1, best_diff = -1;
  for (size_t i = 0; i < n; ++i) {
    if (!same_pnt(ring[i], low)) continue;
    size_t nx = (i + 1) % n, pv = (i + n - 1) % n;
    while (nx != i && same_pnt(ring[nx], low)) nx = (nx + 1) % n;
    while (pv != i && same_pnt(ring[pv], low)) pv = (pv + n - 1) % n;
    if (nx == i || pv == i) continue;
    int32_t an = direction(ring[i], ring[nx]), ap = direction(ring[i], ring[pv]);
    int diff = an > ap ? an - ap : ap - an;
    if (diff > best_diff) {
      best_diff = diff;
      best = an >= ap ? 1 : 0;
    }
  }
  return best < 0 ? 1 : best;
}

void poly_to_array(PolyArrayPnt* array, const GeoPoly* poly, int32_t n, int wanted) {
  bool keep = poly_orientation(poly) == wanted;
  int32_t k = 0;
  for (const PntNode* p = poly->pts; p && k < n; p = p->next, ++k) {
    int32_t at = keep ? k : n - 1 - k;
    array[at] = {p->x, p->y, 0};
  }
  array[n] = {0, 0, -1};
  stat_debug_printf("\n\r>>>");
  for (int32_t i = 0; i < n; ++i) {
    stat_debug_printf("%d, %d |", array[i].x, array[i].y);
    if (i % 5 == 4) stat_debug_printf("\n\r");
  }
  stat_debug_printf("<<<\n\r");
}
