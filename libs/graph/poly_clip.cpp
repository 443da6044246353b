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

GeoPoly* poly_of(const OvPoint* pts, int32_t n) {
  GeoPoly* poly = poly_new();
  PntNode* last = nullptr;
  for (int32_t k = 0; k < n; ++k) last = pnt_list_insert(&poly->pts, last, pts[k].x, pts[k].y);
  poly_update_box(poly);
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
  PntNode* last = nullptr;
  int32_t k = 0;
  for (; k < n && nodes; ++k) {
    last = nodes;
    nodes = nodes->next;
    last->x = pts[k].x;
    last->y = pts[k].y;
    *at = last;
    at = &last->next;
  }
  *at = nullptr;
  pnt_list_free(&nodes);
  for (; k < n; ++k) last = pnt_list_insert(&poly->pts, last, pts[k].x, pts[k].y);
  poly_update_box(poly);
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

int poly_merge(const GeoPoly* a, const GeoPoly* b, PolyListNode** list) {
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

// a minus b; with index (a prepared copy of a, or null) the run leaves out
// a's edges where none comes near b. spare (a itself, or null) gives its
// point nodes to the largest piece when a is replaced.
int subtract_with(const GeoPoly* a, const GeoPoly* b, PolyListNode** list, OvRingIndex* index,
                  GeoPoly* spare) {
  stat_debug_printf("substract\n\r");
  int n = 0;
  if (boxes_meet(a, b)) {
    n = -2;
    if (index) {
      load(g_clip.ring_b, b);
      // Outlines apart: the run would only tell whether b is a hole in a.
      const int met = ov_apart_indexed(index, g_clip.ring_b.data(), (int32_t)g_clip.ring_b.size());
      if (met == 0) {
        stat_debug_printf("no poly added\n\r");
        return 0;
      }
      if (met == 1) {
        poly_list_push(list, poly_copy(b));
        return 0;
      }
      n = ov_run_indexed(index, g_clip.ring_b.data(), (int32_t)g_clip.ring_b.size());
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
  int32_t largest = -1, most = 0;
  for (int32_t i = 0; spare && i < n; ++i) {
    int32_t m = 0;
    ov_loop_points(i, &m);
    if (m > most) largest = i, most = m;
  }
  for (int32_t i = 0; i < n; ++i) {
    if (i != largest) {
      poly_list_push(list, loop_poly(i));
      continue;
    }
    int32_t m = 0;
    const OvPoint* pts = ov_loop_points(i, &m);
    poly_list_push(list, poly_of_spare(pts, m, spare));
  }
  stat_debug_printf("poly added %d\n\r", n);
  return n;
}

// Pieces of at least this many points are prepared the first time a void
// meets them: every later void that keeps off their border then costs its
// own size, not theirs.
constexpr int32_t INDEX_POINTS = 64;

// The prepared pieces of one list subtraction.
struct PieceIndexes {
  std::unordered_map<const GeoPoly*, OvRingIndex*> of;  // null: small or degenerate

  ~PieceIndexes() {
    for (auto& [poly, index] : of) ov_index_free(index);
  }
  OvRingIndex* get(const GeoPoly* poly) {
    auto [at, added] = of.try_emplace(poly, nullptr);
    if (!added) return at->second;
    int32_t n = 0;
    for (const PntNode* p = poly->pts; p && n < INDEX_POINTS; p = p->next) ++n;
    if (n < INDEX_POINTS) return nullptr;
    load(g_clip.ring_a, poly);
    at->second = ov_index_new(g_clip.ring_a.data(), (int32_t)g_clip.ring_a.size());
    return at->second;
  }
  // Before the piece is freed (its address may come back for a new one).
  void drop(const GeoPoly* poly) {
    auto at = of.find(poly);
    if (at == of.end()) return;
    ov_index_free(at->second);
    of.erase(at);
  }
};

}  // namespace

int poly_subtract(const GeoPoly* a, const GeoPoly* b, PolyListNode** list) {
  return subtract_with(a, b, list, nullptr, nullptr);
}

int poly_list_subtract(const PolyListNode* voids, PolyListNode** pieces, void (*progress)()) {
  int status = 0;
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
