/*
 * Checks the geometry objects themselves: constructors and setters bring coordinates into a fixed
 * order and keep derived values such as kind, edges and bounding box in step, lists hand their
 * nodes back, and the pools can be destroyed and filled again. Tests build an object, compare its
 * fields with worked values and free it. The fixture gives each test new pools and afterwards
 * expects no block in use, so parts an object owns, such as a box's edges, must go back with it.
 */
#include "libs/graph/geo_objects.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/libs/graph/geo_fixture.h"

namespace {

using GeoObjects = GeoTest;

std::vector<std::pair<int32_t, int32_t>> points_of(const PntNode* p) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (; p; p = p->next) v.emplace_back(p->x, p->y);
  return v;
}

TEST_F(GeoObjects, SegmentsOrderTheirEndsAndKnowTheirKind) {
  // The end with the smaller x comes first, and with equal x the one with the smaller y: (3,
  // 9)-(3, 1) is stored from (3, 1). A zero-length segment counts as horizontal.
  struct Row { int32_t x1, y1, x2, y2; int32_t ex1, ey1, ex2, ey2; int16_t kind; } rows[] = {
      {10, 5, 0, 5, 0, 5, 10, 5, SEG_HORZ},
      {0, 0, 0, 0, 0, 0, 0, 0, SEG_HORZ},
      {0, 10, 10, 0, 0, 10, 10, 0, SEG_DIAG_DOWN},
      {3, 9, 3, 1, 3, 1, 3, 9, SEG_VERT},
      {5, 5, 0, 0, 0, 0, 5, 5, SEG_DIAG_UP},
      {0, 0, 10, 3, 0, 0, 10, 3, SEG_ANY}};
  for (const Row& r : rows) {
    GeoSeg* s = seg_new(r.x1, r.y1, r.x2, r.y2);
    EXPECT_EQ(s->tag, GEO_TAG_SEG);
    int32_t x1, y1, x2, y2;
    seg_get_pnts(s, &x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{r.ex1, r.ey1, r.ex2, r.ey2}));
    EXPECT_EQ(s->kind, r.kind) << r.x1 << "," << r.y1;
    EXPECT_EQ(s->dx, r.ex2 - r.ex1);
    EXPECT_EQ(s->dy, r.ey2 - r.ey1);
    // Ordering by x leaves y free to fall, as in (0, 10)-(10, 0), so the y range has to be kept
    // apart from the ends.
    EXPECT_EQ(s->ymin, std::min(r.ey1, r.ey2));
    EXPECT_EQ(s->ymax, std::max(r.ey1, r.ey2));
    seg_free(s);
  }
  GeoSeg* s = seg_new(0, 10, 10, 0);
  GeoSeg* keep = seg_new(0, 0, 1, 1);  // keeps the block in use
  // For the ends (0, 10) and (10, 0) this is x2 * y1 - x1 * y2 = 10 * 10 - 0 * 0; with the terms
  // the other way round the sign would flip.
  EXPECT_EQ(s->cross, 100);
  seg_free(s);
  EXPECT_EQ(s->tag, GEO_TAG_FREED);
  seg_free(keep);
}

TEST_F(GeoObjects, BoxesNormaliseAndKeepTheirEdgesCurrent) {
  GeoBox* b = box_new(10, 0, 0, 20);
  EXPECT_EQ((std::vector<int32_t>{b->x1, b->y1, b->x2, b->y2}), (std::vector<int32_t>{0, 0, 10, 20}));
  // A box has no edge segments until box_make_edges is called; from then on box_set must move them
  // too.
  EXPECT_EQ(b->bottom, nullptr);
  box_make_edges(b);
  box_set(b, 5, 7, -5, -7);
  EXPECT_EQ((std::vector<int32_t>{b->top->x1, b->top->y1, b->top->x2, b->top->y2}),
            (std::vector<int32_t>{-5, 7, 5, 7}));
  EXPECT_EQ((std::vector<int32_t>{b->right->x1, b->right->y1, b->right->x2, b->right->y2}),
            (std::vector<int32_t>{5, -7, 5, 7}));
  EXPECT_EQ(b->left->kind, SEG_VERT);
  box_free(b);
}

TEST_F(GeoObjects, ArcRangesAndBoxes) {
  // Angles are in 1/64 degree, so 5760 is a quarter turn and 23040 a full one. A negative sweep is
  // turned round to give an ascending range, and a sweep of 0 becomes the full circle. A range
  // running past a full turn is moved back by one: 17280 + 11520 = 28800 becomes an end of 5760
  // with a start of -5760. A start may therefore be negative.
  struct Row { int32_t start, sweep; int16_t s, e; int32_t bx1, by1, bx2, by2; } rows[] = {
      {0, 5760, 0, 5760, 0, 0, 100, 100},
      {0, -5760, -5760, 0, 0, -100, 100, 0},
      {0, 0, -23040, 0, -100, -100, 100, 100},
      {2880, 23040, 2880 - 23040, 2880, -100, -100, 100, 100},
      {17280, 11520, 17280 - 23040, 5760, 0, -100, 100, 100},  // through 0 degrees
      {5760, 5760, 5760, 11520, -100, 0, 0, 100}};
  for (const Row& r : rows) {
    GeoArc* a = arc_new(0, 0, 100, r.start, r.sweep);
    EXPECT_EQ(a->tag, GEO_TAG_ARC);
    EXPECT_EQ(a->start, r.s) << r.start << "+" << r.sweep;
    EXPECT_EQ(a->end, r.e) << r.start << "+" << r.sweep;
    EXPECT_EQ((std::vector<int32_t>{a->box->x1, a->box->y1, a->box->x2, a->box->y2}),
              (std::vector<int32_t>{r.bx1, r.by1, r.bx2, r.by2}))
        << r.start << "+" << r.sweep;
    // The target begins as a tiny arc whose box ends at x = 6, so the box comparison holds only if
    // arc_copy renews the box as well.
    GeoArc* c = arc_new(5, 5, 1, 0, 100);
    arc_copy(c, a);
    EXPECT_EQ(c->start, a->start);
    EXPECT_EQ(c->end, a->end);
    EXPECT_EQ(c->box->x2, a->box->x2);
    arc_free(c);
    arc_free(a);
  }
  GeoArc* a = arc_new(0, 0, 100, 0, 5760);
  int32_t x1, y1, x2, y2;
  arc_end_pnts(a, &x1, &y1, &x2, &y2);
  EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{100, 0, 0, 100}));
  arc_free(a);
}

TEST_F(GeoObjects, CircleBoxFollowsCentreAndRadius) {
  GeoCircle* c = circle_new(10, 20, 5);
  EXPECT_EQ((std::vector<int32_t>{c->box->x1, c->box->y1, c->box->x2, c->box->y2}),
            (std::vector<int32_t>{5, 15, 15, 25}));
  circle_set(c, 0, 0, 1);
  EXPECT_EQ((std::vector<int32_t>{c->box->x1, c->box->y1, c->box->x2, c->box->y2}),
            (std::vector<int32_t>{-1, -1, 1, 1}));
  circle_free(c);
}

TEST_F(GeoObjects, PointListInsertRemoveAndArray) {
  PntNode* head = nullptr;
  EXPECT_EQ(pnt_list_last(head), nullptr);
  PntNode* a = pnt_list_append(&head, 1, 1);
  pnt_list_append(&head, 3, 3);
  // The new point goes in behind node a, which is why the return value of the first append was
  // kept.
  pnt_list_insert(&head, a, 2, 2);
  EXPECT_EQ(points_of(head), (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(pnt_list_last(head)->x, 3);
  // Node a is the head, so removal has to move the caller's head pointer, hence its address is
  // passed.
  pnt_list_remove(&head, a);
  EXPECT_EQ(points_of(head), (std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {3, 3}}));
  int32_t* arr = nullptr;
  // The result counts points, not numbers: 2 points fill 4 entries. The array belongs to the
  // caller, who returns it with mem_free.
  ASSERT_EQ(pnt_list_to_array(head, &arr), 2);
  EXPECT_EQ((std::vector<int32_t>(arr, arr + 4)), (std::vector<int32_t>{2, 2, 3, 3}));
  mem_free(arr);
  int32_t xmin, ymin, xmax, ymax;
  pnt_list_box(head, &xmin, &ymin, &xmax, &ymax);
  EXPECT_EQ((std::vector<int32_t>{xmin, ymin, xmax, ymax}), (std::vector<int32_t>{2, 2, 3, 3}));
  pnt_list_free(&head);
  EXPECT_EQ(head, nullptr);
  // arr still holds the address of the freed array here, so the null checked next must have been
  // written by this call.
  EXPECT_EQ(pnt_list_to_array(head, &arr), 0);
  EXPECT_EQ(arr, nullptr);
  // For an empty list the limits come out inverted, minimum above maximum, so a caller can tell
  // that there was no point.
  pnt_list_box(head, &xmin, &ymin, &xmax, &ymax);
  EXPECT_EQ((std::vector<int32_t>{xmin, ymin, xmax, ymax}),
            (std::vector<int32_t>{1000000000, 1000000000, -1000000000, -1000000000}));
}

TEST_F(GeoObjects, PolygonDropsConsecutiveDuplicatesOnly) {
  // Only neighbours in the list are compared. The second (0, 0) goes, while the last one stays
  // although it equals the first point.
  GeoPoly* p = poly_of({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 0}});
  EXPECT_EQ(points_of(p->pts), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_EQ((std::vector<int32_t>{p->box->x1, p->box->y1, p->box->x2, p->box->y2}),
            (std::vector<int32_t>{0, 0, 10, 10}));
  GeoPoly* q = poly_copy(p);
  EXPECT_NE(q->box, p->box);
  EXPECT_EQ(points_of(q->pts), points_of(p->pts));
  poly_free(q);
  poly_free(p);
  EXPECT_EQ(poly_copy(nullptr), nullptr);
  EXPECT_EQ(poly_move_rotate(nullptr, 0, 0, 1, 1, 0), nullptr);
}

TEST_F(GeoObjects, EmptyPolygonBoxSpansTheWholeRange) {
  GeoPoly* p = poly_new();
  EXPECT_EQ(p->box, nullptr);
  // The box is created here, as a new polygon has none. Unlike the limits of an empty point list,
  // this one is not inverted: it covers everything from -1000000000 to 1000000000.
  poly_update_box(p);
  EXPECT_EQ((std::vector<int32_t>{p->box->x1, p->box->y1, p->box->x2, p->box->y2}),
            (std::vector<int32_t>{-1000000000, -1000000000, 1000000000, 1000000000}));
  poly_free(p);
}

TEST_F(GeoObjects, PolygonMoveThenRotateAboutCentre) {
  GeoPoly* p = poly_of({{0, 0}, {10, 0}, {10, 5}});
  poly_move_rotate(p, 10, 0, 10, 0, 5760);  // moved to (10,0) (20,0) (20,5), then a quarter turn about (10,0)
  // The turn is counterclockwise: (20, 5) lies at (10, 5) from the centre, which turns into (-5,
  // 10) and so lands on (5, 10).
  EXPECT_EQ(points_of(p->pts), (std::vector<std::pair<int32_t, int32_t>>{{10, 0}, {10, 10}, {5, 10}}));
  EXPECT_EQ((std::vector<int32_t>{p->box->x1, p->box->y1, p->box->x2, p->box->y2}),
            (std::vector<int32_t>{5, 0, 10, 10}));
  poly_free(p);
}

TEST_F(GeoObjects, PolygonListCopyIsReversedAndFreesEverything) {
  PolyListNode* list = nullptr;
  poly_list_append(&list, poly_of({{1, 0}, {2, 0}, {2, 2}}));  // A
  PolyListNode** link = poly_list_append(&list, poly_of({{2, 0}, {3, 0}, {3, 3}}));  // B
  // The returned link is the place that points to the new node, here the next field of the first
  // one.
  EXPECT_EQ(*link, list->next);
  poly_list_append(&list, poly_of({{3, 0}, {4, 0}, {4, 4}}));  // C
  poly_list_push(&list, poly_of({{0, 0}, {1, 0}, {1, 1}}));    // in front of A
  PolyListNode* copy = poly_list_copy(list);
  std::vector<int32_t> first_x;
  // Each polygon's first x differs, 0 to 3 from front to back in the original, so it identifies
  // the polygon in the copy.
  for (PolyListNode* n = copy; n; n = n->next) first_x.push_back(n->poly->pts->x);
  EXPECT_EQ(first_x, (std::vector<int32_t>{3, 2, 1, 0}));
  poly_list_move_rotate(copy, 0, 0, 0, 7, 0);
  // The copy's front polygon is C, whose top at 4 rises by the 7 of the second coordinate pair.
  // With an angle of 0 nothing turns.
  EXPECT_EQ(copy->poly->box->y2, 11);
  EXPECT_EQ(list->next->next->next->poly->box->y2, 4);  // the original is untouched
  poly_list_free(&copy);
  poly_list_free(&list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(GeoObjects, ViewBoxHasEdgesAndPoolsRefillAfterDestroy) {
  // The view box gets its edges without a call to box_make_edges, and setting it again has to move
  // them.
  geo_set_view_box(0, 0, 100, 50);
  ASSERT_NE(geo_view_box(), nullptr);
  EXPECT_EQ(geo_view_box()->top->y1, 50);
  geo_set_view_box(0, 0, 200, 60);
  EXPECT_EQ(geo_view_box()->right->x1, 200);
  geo_pools_destroy();  // takes the view box with it
  EXPECT_EQ(geo_view_box(), nullptr);
  EXPECT_EQ(geo_pool(GEO_POOL_SEG), nullptr);
  GeoSeg* s = seg_new(0, 0, 1, 1);  // the pools come back on first use
  EXPECT_EQ(blk_block_count(geo_pool(GEO_POOL_SEG)), 1);
  seg_free(s);
}

TEST_F(GeoObjects, DestroyGivesBackAllMemory) {
  // SetUp has already created the pools, so they are removed first to take the memory total
  // without them.
  geo_pools_destroy();
  int64_t before = mem_total();
  geo_pools_create();
  std::vector<GeoPoly*> polys;
  // 200 triangles need 600 points, enough to make the point pool grow past one block, so
  // destroying is tried with several.
  for (int i = 0; i < 200; ++i) polys.push_back(poly_of({{i, 0}, {i + 1, 0}, {i, 1}}));
  EXPECT_GT(blk_block_count(geo_pool(GEO_POOL_PNT)), 1);
  for (GeoPoly* p : polys) poly_free(p);
  geo_pools_destroy();
  EXPECT_EQ(mem_total(), before);
  // TearDown asks the pools for their block counts, so they are created again before the test
  // ends.
  geo_pools_create();
}

}  // namespace
