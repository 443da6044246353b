#include "core/route/area_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "libs/graph/crossings.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/point_queries.h"
#include "libs/records/node_tree.h"
#include "tests/core/copper/store_fixture.h"

namespace {

using AreaSearch = StoreTest;
using Cells = std::vector<std::pair<int32_t, int32_t>>;

TEST(MulSqrt2Up, RoundsUp) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 2}, {5000, 7071}, {200000, 282840}, {10000, 14142}};
  for (auto [a, r] : cases) EXPECT_EQ(mul_sqrt2_up(a), r) << a;
}

// ---- window walk ----

CNODE* g_tree;
Cells g_cells;
int g_answer;

int cell_visit(CNODE* row, CNODE* cell) {
  g_cells.emplace_back(row->key, cell->key);
  if (g_answer == -1 && row->key == 5) {
    g_tree = pnt2d_delete(g_tree, row->key, cell->key);
    return -1;
  }
  return g_answer;
}

Cells walk(int32_t lo, int32_t hi, int32_t start, int32_t end, int answer, int* result = nullptr) {
  g_cells.clear();
  g_answer = answer;
  int r = walk2d_window(&g_tree, lo, hi, start, end, cell_visit);
  if (result) *result = r;
  return g_cells;
}

TEST_F(AreaSearch, WindowWalkRowsDownCellsUpWithVisitorResults) {
  int result = -5;
  g_tree = nullptr;
  EXPECT_TRUE(walk(0, 10, 0, 10, 0, &result).empty());
  EXPECT_EQ(result, 1);
  for (auto [x, y] : Cells{{1, 1}, {1, 4}, {3, 2}, {5, 7}, {8, 1}, {8, 9}, {12, 3}})
    g_tree = enter2d(g_tree, nullptr, x, y);
  EXPECT_TRUE(walk(9, 2, 0, 10, 0, &result).empty());  // lo above hi
  EXPECT_EQ(result, 1);
  EXPECT_EQ(walk(1, 8, 1, 7, 0, &result), (Cells{{8, 1}, {5, 7}, {3, 2}, {1, 1}, {1, 4}}));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(walk(0, 20, 0, 20, 1, &result), (Cells{{12, 3}}));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(walk(0, 20, 0, 20, 2), (Cells{{12, 3}, {8, 1}, {5, 7}, {3, 2}, {1, 1}}));
  // Deleting the only cell of row 5 moves the walk on to the next lower row.
  EXPECT_EQ(walk(0, 6, 0, 20, -1), (Cells{{5, 7}, {3, 2}, {1, 1}, {1, 4}}));
  EXPECT_EQ(pnt2d_find(g_tree, 5, 7), nullptr);
  g_tree = pnt2d_free_all(g_tree, nullptr);
}

// ---- trace strips ----

std::vector<std::string> g_hits;
int g_trace_answer;
std::string label(const TrcHandle* h) { return std::to_string(h->kind) + ":" + std::to_string(h->key) + "/" + std::to_string(h->start); }

int trace_visit(TrcHandle* h) {
  g_hits.push_back(label(h));
  if (g_trace_answer == 2) {
    EXPECT_EQ(trc_unlink(h), 1);
    trc_handle_free(trc_handle_copy(trc_handle_alloc(), h));
  }
  return g_trace_answer;
}

std::vector<std::string> scan(bool plus, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t reach,
                              int32_t margin, int32_t kinds, int answer = 0, int* result = nullptr) {
  g_hits.clear();
  g_trace_answer = answer;
  int r = plus ? trc_scan_plus(x1, y1, x2, y2, reach, margin, 1, kinds, trace_visit)
               : trc_scan_minus(x1, y1, x2, y2, reach, margin, 1, kinds, trace_visit);
  if (result) *result = r;
  return g_hits;
}

TEST_F(AreaSearch, TraceStripRowsAndCells) {
  using Hits = std::vector<std::string>;
  for (int32_t y : {0, 10, 20, 30}) ASSERT_NE(trc_insert(0, y, 100, y, 1, 1, 0, 0), nullptr);
  ASSERT_NE(trc_insert(200, 10, 300, 10, 1, 1, 0, 0), nullptr);
  ASSERT_NE(trc_insert(-100, 40, -50, 40, 1, 1, 0, 0), nullptr);  // far end at -50
  // Rows [rlo, rhi) ahead, (rlo, rhi] behind; a flat segment needs reach 1.
  EXPECT_EQ(scan(true, 50, 10, 50, 30, 0, 0, TRC_HORZ), (Hits{"1:10/0", "1:20/0"}));
  EXPECT_EQ(scan(false, 50, 10, 50, 30, 0, 0, TRC_HORZ), (Hits{"1:30/0", "1:20/0"}));
  EXPECT_TRUE(scan(true, 50, 10, 60, 10, 0, 0, TRC_HORZ).empty());
  EXPECT_TRUE(scan(false, 50, 10, 60, 10, 0, 0, TRC_HORZ).empty());
  EXPECT_EQ(scan(true, 50, 10, 60, 10, 1, 0, TRC_HORZ), (Hits{"1:10/0"}));
  EXPECT_EQ(scan(true, 50, 10, 250, 10, 1, 0, TRC_HORZ), (Hits{"1:10/0", "1:10/200"}));
  // A far end equal to clo - margin is not visited; one unit more is.
  EXPECT_TRUE(scan(true, 0, 40, 10, 40, 1, 50, TRC_HORZ).empty());
  EXPECT_EQ(scan(true, 0, 40, 10, 40, 1, 51, TRC_HORZ), (Hits{"1:40/-100"}));
  int result = -3;
  EXPECT_EQ(scan(true, 50, 0, 50, 30, 0, 0, TRC_HORZ, 1, &result), (Hits{"1:0/0"}));
  EXPECT_EQ(result, 0);
  // Deleting the element given and answering 2: on with the same row, or the
  // next row when the row is gone.
  EXPECT_EQ(scan(true, 50, 10, 250, 20, 1, 0, TRC_HORZ, 2, &result), (Hits{"1:10/0", "1:10/200", "1:20/0"}));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(scan(true, 50, 0, 250, 40, 0, 0, TRC_HORZ), (Hits{"1:0/0", "1:30/0"}));
}

TEST_F(AreaSearch, TraceStripKindsAndMasks) {
  using Hits = std::vector<std::string>;
  ASSERT_NE(trc_insert(0, 5, 100, 5, 1, 1, 0, 0), nullptr);
  ASSERT_NE(trc_insert(50, -20, 50, 20, 1, 1, 0, 0), nullptr);
  ASSERT_NE(trc_insert(0, 0, 40, 40, 1, 1, 0, 0), nullptr);      // key 0, cells 0..80
  ASSERT_NE(trc_insert(10, 0, 50, 40, 1, 1, 0, 0), nullptr);     // key 10
  ASSERT_NE(trc_vector_add(0, 0, 30, 7, 1, 1, 0, 0), nullptr);
  // kinds 3: the horizontal tree, then the vertical one.
  EXPECT_EQ(scan(true, 0, 0, 100, 0, 10, 0, 3), (Hits{"1:5/0", "2:50/-20"}));
  // Diagonal: reach 7 becomes 10 in key units, so key 10 is just reached.
  EXPECT_EQ(scan(true, 0, 0, 40, 40, 7, 0, TRC_DIAG_UP), (Hits{"4:0/0"}));
  EXPECT_EQ(scan(true, 0, 0, 40, 40, 8, 0, TRC_DIAG_UP), (Hits{"4:0/0", "4:10/10"}));
  // 127 also runs the sweep and reports 1 even when its visitor stopped it.
  int result = -3;
  scan(true, 0, 0, 1, 1, 1, 0, 64 | 16, 1, &result);
  EXPECT_EQ(g_hits, (Hits{"16:0/0"}));
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(scan(true, 0, 0, 1, 1, 1, 0, 0, 0, &result).empty());
  EXPECT_EQ(result, 1);
}

// ---- pin and via strips ----

Cells g_pads;
int pad_visit(PadHandle* h) {
  g_pads.emplace_back(h->x, h->y);
  return 0;
}

Cells pscan(bool plus, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t kind, uint32_t layers) {
  g_pads.clear();
  (plus ? pad_scan_plus : pad_scan_minus)(x1, y1, x2, y2, w, kind, layers, pad_visit);
  return g_pads;
}

TEST_F(AreaSearch, PadStripsInEveryKind) {
  static int comp;
  auto* c = reinterpret_cast<CompRec*>(&comp);
  for (auto [x, y] : Cells{{0, 0}, {0, 5}, {10, 2}, {10, -3}, {-10, 1}, {20, 0}, {5, 40}})
    ASSERT_NE(pad_insert(x, y, c, 1, 1, 0, 0, 0, 0x1, 0), nullptr);
  ASSERT_NE(pad_insert(15, 1, c, 1, 2, 0, 0, 0, 0x2, 0), nullptr);  // no drill, other layer
  tec_set_drill(3, 300);
  ASSERT_NE(pad_insert(16, 1, c, 1, 3, 0, 0, 0, 0x2, 0), nullptr);  // drilled: any layers
  // Horizontal: columns from x1 while x < x2 + w; each column up from y2, then down.
  EXPECT_EQ(pscan(true, 0, 99, 12, 0, 6, TRC_HORZ, 0x1), (Cells{{0, 0}, {0, 5}, {10, 2}, {10, -3}, {16, 1}}));
  EXPECT_EQ(pscan(false, 10, 99, 0, 0, 6, TRC_HORZ, 0x1), (Cells{{10, 2}, {10, -3}, {0, 0}, {0, 5}}));
  EXPECT_EQ(pscan(true, 0, 0, 12, 0, 6, TRC_HORZ, 0x2), (Cells{{15, 1}, {16, 1}}));
  // Vertical: two column walkers merged by y, the left one first on a tie.
  EXPECT_EQ(pscan(true, 0, -5, 0, 2, 11, TRC_VERT, 0x1), (Cells{{10, -3}, {0, 0}, {10, 2}, {0, 5}, {-10, 1}}));
  EXPECT_EQ(pscan(false, 0, 6, 0, 0, 11, TRC_VERT, 0x1), (Cells{{0, 5}, {10, 2}, {0, 0}, {-10, 1}, {10, -3}}));
  // Diagonals through (x2, y2) = (0, 0), half-width 12 (17 across the diagonal).
  EXPECT_EQ(pscan(true, 0, 0, 0, 0, 12, TRC_DIAG_UP, 0x1), (Cells{{0, 0}, {0, 5}, {10, 2}, {10, -3}}));
  EXPECT_EQ(pscan(true, 0, 0, 0, 0, 12, TRC_DIAG_DOWN, 0x1), (Cells{{0, 0}, {0, 5}, {10, -3}, {10, 2}}));
  EXPECT_TRUE(pscan(true, 0, 0, 0, 0, 31, 16, 0x1).empty());
}

// ---- outline distances and crossings ----

PolyListNode* outlines(std::initializer_list<std::vector<std::pair<int32_t, int32_t>>> polys) {
  PolyListNode* list = nullptr;
  for (const auto& pts : polys) {
    PntNode* head = nullptr;
    for (auto [x, y] : pts) pnt_list_append(&head, x, y);
    poly_list_append(&list, poly_new_from_list(head));
    pnt_list_free(&head);
  }
  return list;
}

Cells points(const PntNode* p) {
  Cells out;
  for (; p; p = p->next) out.emplace_back(p->x, p->y);
  return out;
}

TEST_F(AreaSearch, OutlineDistancesCountOnlyEdgesNearTheObject) {
  PolyListNode* big = outlines({{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}});
  GeoBox* inside = box_new(400, 400, 600, 600);
  EXPECT_EQ(poly_box_min_dist2(big, inside, 100), GEO_NONE);  // containment is not seen
  EXPECT_EQ(poly_box_min_dist2(big, inside, 400), 400LL * 400);
  box_set(inside, 900, 400, 1000, 600);  // an edge lies on the box
  EXPECT_EQ(poly_box_min_dist2(big, inside, 0), 0);
  GeoSeg s;
  seg_set(&s, 1010, 500, 1100, 500);
  EXPECT_EQ(poly_seg_min_dist2(big, &s, 20), 100);
  EXPECT_EQ(poly_seg_min_dist2(big, &s, 5), GEO_NONE);
  GeoArc* arc = arc_new(1100, 500, 50, 5760, 11520);  // left half, nearest point (1050, 500)
  EXPECT_EQ(poly_obj_min_dist2(big, arc, 100), 2500);
  // The nearest pair is the first edge of the first list.
  PolyListNode* other = outlines({{{300, -30}, {700, -30}, {700, -300}, {300, -300}}});
  EXPECT_EQ(poly_poly_min_dist2(big, other, 50), 900);
  EXPECT_EQ(poly_poly_min_dist2(big, other, 10), GEO_NONE);
  arc_free(arc);
  box_free(inside);
  poly_list_free(&big);
  poly_list_free(&other);
}

TEST_F(AreaSearch, OutlineCrossingPoints) {
  PolyListNode* sq = outlines({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}});
  GeoSeg s;
  seg_set(&s, -50, 50, 150, 50);
  PntNode* pts = poly_seg_cross_points(sq, &s, true);
  EXPECT_EQ(points(pts), (Cells{{0, 50}, {100, 50}}));
  pnt_list_free(&pts);
  seg_set(&s, 200, 0, 300, 0);
  EXPECT_EQ(poly_seg_cross_points(sq, &s, true), nullptr);

  // An edge cutting the arc twice gives both points, the second first.
  PolyListNode* cap = outlines({{{0, 60}, {100, 60}, {100, 300}, {0, 300}}});
  GeoArc* arc = arc_new(50, 50, 40, 0, 11520);
  GeoSeg edge;
  seg_set(&edge, 0, 60, 100, 60);
  int32_t ax, ay, bx, by;
  ASSERT_EQ(seg_arc_intersect(&edge, arc, &ax, &ay, &bx, &by, true), 2);
  pts = poly_obj_cross_points(cap, arc, true);
  EXPECT_EQ(points(pts), (Cells{{bx, by}, {ax, ay}}));
  pnt_list_free(&pts);

  // Two overlapping squares: the later edge's points come first.
  PolyListNode* shifted = outlines({{{50, 50}, {150, 50}, {150, 150}, {50, 150}}});
  pts = poly_poly_cross_points(sq, shifted, true);
  EXPECT_EQ(points(pts), (Cells{{50, 100}, {100, 50}}));
  pnt_list_free(&pts);
  arc_free(arc);
  poly_list_free(&sq);
  poly_list_free(&cap);
  poly_list_free(&shifted);
}

}  // namespace

namespace {

TEST(TraceExpandClip, ClipsToTheWorkArea) {
  struct Case {
    int32_t in[4];
    int result;
    int32_t out[4];
  };
  const Case cases[] = {
      {{1000000001, 0, 1000000001, 50}, 1, {1000000001, 0, 1000000001, 50}},
      {{1000000000, -1500000000, 1000000000, 5}, 0, {1000000000, -1000000000, 1000000000, 5}},
      {{-1200000000, 7, 1100000000, 7}, 0, {-1000000000, 7, 1000000000, 7}},
      {{7, -1000000001, 9, -1000000001}, 1, {7, -1000000001, 9, -1000000001}},
      // '/': x + y clamped into +-2e9, ends rebuilt.
      {{-1100000000, -1100000000, 0, 0}, 0, {-1000000000, -1000000000, 0, 0}},
      // '\': x - y clamped into +-1e9.
      {{-800000000, 800000000, 0, 0}, 0, {-500000000, 500000000, 0, 0}},
      {{-600000000, 1600000001, 1, 1000000000}, 1, {-600000000, 1600000001, 1, 1000000000}},
      {{0, 0, 30, 70}, 0, {0, 0, 30, 70}},
      {{0, 0, 30, 1000000001}, 1, {0, 0, 30, 1000000001}},
  };
  for (const Case& c : cases) {
    int32_t p[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    EXPECT_EQ(trc_expand_clip(&p[0], &p[1], &p[2], &p[3]), c.result) << c.in[0] << " " << c.in[1];
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], c.out[i]) << c.in[0] << " " << c.in[1] << " [" << i << "]";
  }
}

using SideSegments = StoreTest;

TEST_F(SideSegments, ParallelSegmentsOnEitherSide) {
  struct Case {
    int32_t x1, y1, x2, y2, probe, d;
    int32_t a[4], b[4];
  };
  const Case cases[] = {
      {0, 0, 50, 0, TRC_DIAG_DOWN, 100, {0, 100, 50, 100}, {0, -100, 50, -100}},
      {0, 0, 50, 0, TRC_VERT, 100, {0, -100, 50, -100}, {0, 100, 50, 100}},
      {5, 0, 5, 40, TRC_HORZ, 10, {-5, 0, -5, 40}, {15, 0, 15, 40}},
      // '/' with d = 10,000: the key moves by 14,142 (negated unless probe 2).
      {0, 0, 100000, 100000, TRC_VERT, 10000, {7071, -7071, 107071, 92929}, {-7071, 7071, 92929, 107071}},
      {0, 0, 100000, 100000, TRC_HORZ, 10000, {-7071, 7071, 92929, 107071}, {7071, -7071, 107071, 92929}},
      {0, 100000, 100000, 0, TRC_HORZ, 10000, {-7071, 92929, 92929, -7071}, {7071, 107071, 107071, 7071}},
      // Any angle (3-4-5): offsets (600, 800) from a rising element, probe 4 becomes class 2.
      {0, 0, 3000, 4000, TRC_DIAG_UP, 1000, {-800, 600, 2200, 4600}, {800, -600, 3800, 3400}},
      {0, 0, 4000, 3000, TRC_HORZ, 1000, {-600, 800, 3400, 3800}, {600, -800, 4600, 2200}},
  };
  for (const Case& c : cases) {
    TrcHandle* h = trc_elem_new(c.x1, c.y1, c.x2, c.y2, 1, 1, 0, 0);
    GeoSeg a, b;
    trc_side_segments(h, &a, &b, c.probe, c.d);
    int32_t got[4];
    seg_get_pnts(&a, &got[0], &got[1], &got[2], &got[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.a[i]) << c.x2 << "," << c.y2 << " probe " << c.probe << " A" << i;
    seg_get_pnts(&b, &got[0], &got[1], &got[2], &got[3]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], c.b[i]) << c.x2 << "," << c.y2 << " probe " << c.probe << " B" << i;
    trc_elem_free(h);
  }
}

}  // namespace
