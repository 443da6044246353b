#include "libs/graph/poly_clip.h"

#include <cstddef>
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

GeoPoly* loop_poly(int32_t i) {
  int32_t n = 0;
  const OvPoint* pts = ov_loop_points(i, &n);
  GeoPoly* poly = poly_new();
  PntNode* last = nullptr;
  for (int32_t k = 0; k < n; ++k) last = pnt_list_insert(&poly->pts, last, pts[k].x, pts[k].y);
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

int poly_subtract(const GeoPoly* a, const GeoPoly* b, PolyListNode** list) {
  stat_debug_printf("substract\n\r");
  int n = boxes_meet(a, b) ? run(a, b, OV_DIFF) : 0;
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
  for (int32_t i = 0; i < n; ++i) poly_list_push(list, loop_poly(i));
  stat_debug_printf("poly added %d\n\r", n);
  return n;
}

int poly_list_subtract(const PolyListNode* voids, PolyListNode** pieces, void (*progress)()) {
  int status = 0;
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
        *link = node->next;
        poly_list_node_free(node);
        continue;
      }
      if (progress) progress();
      if (poly_contain_each_other(cut, piece)) {
        *link = node->next;
        poly_list_node_free(node);
        continue;
      }
      int r = boxes_meet(cut, piece) ? poly_subtract(piece, cut, pieces) : 0;
      // New pieces went to the front of the list: step over them, so that
      // this void does not meet them again.
      while (*link != node) link = &(*link)->next;
      if (r > 0) {
        *link = node->next;
        poly_list_node_free(node);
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
