/*
 * Checks polygon union, subtraction, containment and orientation on small integer outlines whose
 * results can be worked out by hand. Results come back on a list through a head pointer, and the
 * helpers turn that list into something comparable: points, doubled area, a node count or a
 * character grid. The status a call returns and the list it leaves are checked together, since
 * neither tells the outcome alone. List heads are reused within a test, so one result is freed
 * before the next call.
 */
#include "libs/graph/poly_clip.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "libs/graph/point_queries.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

class PolyClip : public GeoTest {
 protected:
  // The corners run counter-clockwise from the lower left, so area2 of a square is positive: w =
  // 100 gives 20000.
  static GeoPoly* square(int32_t x, int32_t y, int32_t w) { return poly_of({{x, y}, {x + w, y}, {x + w, y + w}, {x, y + w}}); }
};
using Pts = std::vector<std::pair<int32_t, int32_t>>;

Pts pts(const GeoPoly* p) {
  Pts v;
  for (const PntNode* n = p->pts; n; n = n->next) v.emplace_back(n->x, n->y);
  return v;
}

// Twice the signed area (counter-clockwise positive).
int64_t area2(const GeoPoly* p) {
  Pts v = pts(p);
  int64_t s = 0;
  for (size_t k = 0; k < v.size(); ++k) {
    const auto& q = v[(k + 1) % v.size()];
    // Both products are widened to 64 bits before multiplying, so large coordinates cannot
    // overflow int32_t. The modulo above closes the outline, whose list does not repeat its first
    // point.
    s += (int64_t)v[k].first * q.second - (int64_t)q.first * v[k].second;
  }
  return s;
}

int count(const PolyListNode* l) {
  int n = 0;
  for (; l; l = l->next) ++n;
  return n;
}


// Even-odd reading of a list, sampled on a grid: the text of '#' and '.'.
std::string picture(const PolyListNode* list, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t step) {
  std::string s;
  // Samples sit at cell centres, which keeps them off borders lying on multiples of the step. Over
  // 0..400 with step 50, y runs from 375 down to 25, so the top row is printed first.
  for (int32_t y = y1 - step / 2; y > y0; y -= step) {
    for (int32_t x = x0 + step / 2; x < x1; x += step) {
      int in = 0;
      // Each outline around the sample toggles the bit, so a point inside both a piece and a hole
      // listed beside it reads as '.'.
      for (const PolyListNode* n = list; n; n = n->next) in ^= pnt_in_poly_test(x, y, n->poly, false) == 1;
      s += in ? '#' : '.';
    }
    s += '\n';
  }
  return s;
}

TEST_F(PolyClip, OverlappingSquaresUniteWithoutCollinearPoints) {
  GeoPoly* a = square(0, 0, 100);
  GeoPoly* b = square(50, 50, 100);
  PolyListNode* list = nullptr;
  ASSERT_EQ(poly_merge(a, b, &list), 1);
  ASSERT_EQ(count(list), 1);
  // Three corners of each square survive, and the crossings at (100, 50) and (50, 100) join them.
  EXPECT_EQ(pts(list->poly).size(), 8u);
  // The minus sign pins the direction: the union runs clockwise, with area2 = -35000, although
  // both inputs run counter-clockwise.
  EXPECT_EQ(-area2(list->poly), 2 * (10000 + 10000 - 2500));
  EXPECT_EQ(poly_orientation(list->poly), 1);
  poly_list_free(&list);
  // Squares sharing one edge unite into the rectangle; sharing a corner only,
  // they stay apart.
  GeoPoly* c = square(100, 0, 100);
  GeoPoly* d = square(100, 100, 100);
  ASSERT_EQ(poly_merge(a, c, &list), 1);
  // The joints (100, 0) and (100, 100) now lie in the middle of straight sides, so they must be
  // gone.
  EXPECT_EQ(pts(list->poly).size(), 4u);
  poly_list_free(&list);
  EXPECT_EQ(poly_merge(a, d, &list), 0);
  EXPECT_EQ(list, nullptr);
  for (GeoPoly* p : {a, b, c, d}) poly_free(p);
}

TEST_F(PolyClip, SubtractingACornerLeavesAnLShape) {
  GeoPoly* a = square(0, 0, 100);
  GeoPoly* b = square(50, 50, 100);
  PolyListNode* list = nullptr;
  ASSERT_EQ(poly_subtract(a, b, &list), 1);
  ASSERT_EQ(count(list), 1);
  // The corners (0, 0), (100, 0) and (0, 100) stay; (100, 50), (50, 50) and (50, 100) replace the
  // one cut off. The area check accepts either direction.
  EXPECT_EQ(pts(list->poly).size(), 6u);
  EXPECT_EQ(area2(list->poly) < 0 ? -area2(list->poly) : area2(list->poly), 2 * 7500);
  poly_list_free(&list);
  poly_free(a);
  poly_free(b);
}

TEST_F(PolyClip, NestedSquaresInAllThreeDirections) {
  GeoPoly* outer = square(0, 0, 100);
  GeoPoly* inner = square(25, 25, 50);
  PolyListNode* list = nullptr;
  // Union either way round: a copy of the outer square.
  for (auto [a, b] : {std::pair{outer, inner}, std::pair{inner, outer}}) {
    ASSERT_EQ(poly_merge(a, b, &list), 1);
    ASSERT_EQ(count(list), 1);
    EXPECT_EQ(-area2(list->poly), 20000);
    poly_list_free(&list);
  }
  // Outer minus inner: 0, with the inner square pushed as a hole.
  EXPECT_EQ(poly_subtract(outer, inner, &list), 0);
  ASSERT_EQ(count(list), 1);
  // The hole must match point for point, so it keeps the start and direction of the inner square.
  // Status 0 means the outer piece itself stays valid beside it.
  EXPECT_EQ(pts(list->poly), pts(inner));
  poly_list_free(&list);
  // Inner minus outer: wholly removed.
  EXPECT_EQ(poly_subtract(inner, outer, &list), 1);
  // Status 1 with an empty list means that the piece goes and nothing replaces it.
  EXPECT_EQ(list, nullptr);
  poly_free(outer);
  poly_free(inner);
}

TEST_F(PolyClip, DisjointOutlinesChangeNothing) {
  GeoPoly* a = square(0, 0, 100);
  GeoPoly* b = square(300, 0, 100);
  GeoPoly* c = poly_of({{150, -50}, {250, 50}, {150, 150}, {120, 50}});  // inside the common box, apart
  GeoPoly* dot = poly_of({{50, 50}});                                     // no outline at all
  PolyListNode* list = nullptr;
  // Here status 0 must come with an untouched list, unlike the nested case, where 0 arrives with a
  // hole pushed. The dot lies inside the square but encloses nothing, so it neither merges nor
  // cuts.
  for (GeoPoly* other : {b, c, dot}) {
    EXPECT_EQ(poly_merge(a, other, &list), 0);
    EXPECT_EQ(poly_subtract(a, other, &list), 0);
    EXPECT_EQ(poly_subtract(other, a, &list), 0);
  }
  EXPECT_EQ(list, nullptr);
  for (GeoPoly* p : {a, b, c, dot}) poly_free(p);
}

TEST_F(PolyClip, ListSubtractionCutsSplitsAndRemoves) {
  PolyListNode* pieces = nullptr;
  poly_list_push(&pieces, square(0, 0, 400));
  PolyListNode* voids = nullptr;
  poly_list_append(&voids, poly_of({{150, -50}, {250, -50}, {250, 450}, {150, 450}}));  // splits in two
  poly_list_append(&voids, square(300, 300, 50));                                      // a hole in one half
  poly_list_append(&voids, square(0, 0, 100));                                         // bites a corner
  int calls = 0;
  // The callback is a plain function pointer, so the lambda may not capture; it reaches the local
  // count through this static pointer, which is set again on each run.
  static int* counter;
  counter = &calls;
  ASSERT_EQ(poly_list_subtract(voids, &pieces, [] { ++*counter; }), 0);
  EXPECT_GE(calls, 3);
  // The left half, the right half and the hole outline each take one node; the bitten corner only
  // reshapes the left half.
  EXPECT_EQ(count(pieces), 3);
  EXPECT_EQ(picture(pieces, 0, 0, 400, 400, 50),
            "###..###\n"
            "###..#.#\n"
            "###..###\n"
            "###..###\n"
            "###..###\n"
            "###..###\n"
            "..#..###\n"
            "..#..###\n");
  poly_list_free(&voids);
  poly_list_free(&pieces);
}

TEST_F(PolyClip, ListSubtractionRemovesEqualAndSinglePointPieces) {
  PolyListNode* pieces = nullptr;
  poly_list_push(&pieces, square(0, 0, 100));
  poly_list_push(&pieces, poly_of({{500, 500}}));
  poly_list_push(&pieces, square(1000, 0, 100));
  PolyListNode* voids = nullptr;
  // Equality must not depend on where an outline starts. The single point goes too, although no
  // void is near it, so only the square at x = 1000 is left.
  poly_list_push(&voids, poly_of({{100, 100}, {0, 100}, {0, 0}, {100, 0}}));  // the first piece, other start
  ASSERT_EQ(poly_list_subtract(voids, &pieces, nullptr), 0);
  ASSERT_EQ(count(pieces), 1);
  EXPECT_EQ(pieces->poly->box->x1, 1000);
  poly_list_free(&voids);
  poly_list_free(&pieces);
}

TEST_F(PolyClip, ContainmentTests) {
  GeoPoly* big = square(0, 0, 100);
  GeoPoly* same = poly_of({{100, 0}, {100, 100}, {0, 100}, {0, 0}});
  GeoPoly* small = square(20, 20, 10);
  GeoPoly* edge = poly_of({{0, 0}, {50, 0}, {50, 50}, {0, 50}});      // on the border, inside
  GeoPoly* beside = poly_of({{100, 0}, {150, 0}, {150, 50}, {100, 50}});  // on the border, outside
  // Both outlines have the same corners from a different start, which counts as mutual
  // containment; a smaller square inside does not.
  EXPECT_EQ(poly_contain_each_other(big, same), 1);
  EXPECT_EQ(poly_contain_each_other(big, small), 0);
  EXPECT_EQ(poly_inside_poly(big, small), 1);
  EXPECT_EQ(poly_inside_poly(small, big), 0);
  // The container is the first argument. Shared border alone decides nothing: this square and the
  // next both touch the big one's border, and only the one on its inner side is inside.
  EXPECT_EQ(poly_inside_poly(big, edge), 1);
  EXPECT_EQ(poly_inside_poly(big, beside), 0);
  PolyListNode* list = nullptr;
  poly_list_append(&list, poly_copy(small));
  poly_list_append(&list, poly_copy(big));
  poly_list_append(&list, square(500, 500, 10));
  poly_list_append(&list, square(22, 22, 2));
  // First point inside the big square, the rest sticking out: it stays.
  poly_list_append(&list, poly_of({{90, 90}, {90, 200}, {200, 200}, {200, 90}}));
  // The squares at 20 and 22 go, the first of them although its container comes later in the list.
  // The survivors keep their order.
  poly_list_drop_contained(&list);
  ASSERT_EQ(count(list), 3);
  EXPECT_EQ(pts(list->poly), pts(big));
  EXPECT_EQ(list->next->poly->box->x1, 500);
  EXPECT_EQ(list->next->next->poly->box->x1, 90);
  poly_list_free(&list);
  for (GeoPoly* p : {big, same, small, edge, beside}) poly_free(p);
}

TEST_F(PolyClip, OrientationAndOutlineArrays) {
  GeoPoly* cw = poly_of({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  GeoPoly* ccw = poly_of({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  GeoPoly* dot = poly_of({{3, 3}});
  EXPECT_EQ(poly_orientation(cw), 1);
  EXPECT_EQ(poly_orientation(ccw), 0);
  EXPECT_EQ(poly_orientation(dot), 1);
  // Four points need five slots, because the entry after the last point is written as an end mark
  // with flags -1.
  PolyArrayPnt arr[5];
  // With a last argument of 1 this counter-clockwise outline comes out back to front, from (0, 10)
  // to (0, 0); with 0 it keeps its own order.
  poly_to_array(arr, ccw, 4, 1);
  EXPECT_EQ(arr[0].x, 0);
  EXPECT_EQ(arr[0].y, 10);
  EXPECT_EQ(arr[3].x, 0);
  EXPECT_EQ(arr[3].y, 0);
  EXPECT_EQ(arr[1].flags, 0);
  EXPECT_EQ(arr[4].flags, -1);
  poly_to_array(arr, ccw, 4, 0);
  EXPECT_EQ(arr[1].x, 10);
  EXPECT_EQ(arr[1].y, 0);
  for (GeoPoly* p : {cw, ccw, dot}) poly_free(p);
}

}  // namespace

namespace {

class PolyUniteAll : public PolyClip {};

int64_t list_area2(const PolyListNode* l) {
  int64_t s = 0;
  // Magnitudes are added, so a hole left in the output would raise the sum instead of cancelling.
  // In the four-bar case an extra 10 by 10 hole would give 2000, not 1800.
  for (; l; l = l->next) s += area2(l->poly) < 0 ? -area2(l->poly) : area2(l->poly);
  return s;
}

TEST_F(PolyUniteAll, UnitesInOneGoFillingHolesAndDroppingIslands) {
  struct Case {
    const char* what;
    std::vector<std::array<int32_t, 4>> boxes;  // x1, y1, x2, y2
    int outlines;
    int64_t area2;
  };
  // Expected areas are doubled like area2. The chain has three squares of 100 with two overlaps of
  // 25, so 250 before doubling.
  const Case cases[] = {
      {"one outline is copied", {{0, 0, 10, 10}}, 1, 200},
      {"apart stay apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, 2, 400},
      {"a chain becomes one", {{0, 0, 10, 10}, {5, 5, 15, 15}, {10, 10, 20, 20}}, 1, 2 * 250},
      // Four bars around a hole that holds an island: one outline, no hole.
      {"hole filled, island dropped",
       {{0, 0, 30, 10}, {0, 20, 30, 30}, {0, 10, 10, 20}, {20, 10, 30, 20}, {12, 12, 18, 18}},
       1,
       2 * 900},
  };
  for (const Case& c : cases) {
    std::vector<GeoPoly*> polys;
    for (const auto& b : c.boxes) polys.push_back(poly_of({{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}}));
    std::vector<const GeoPoly*> in(polys.begin(), polys.end());
    PolyListNode* out = nullptr;
    // The returned value is the number of outlines, so it must agree with the length of the list.
    EXPECT_EQ(poly_unite_all(in.data(), (int32_t)in.size(), &out), c.outlines) << c.what;
    EXPECT_EQ(count(out), c.outlines) << c.what;
    EXPECT_EQ(list_area2(out), c.area2) << c.what;
    poly_list_free(&out);
    for (GeoPoly* p : polys) poly_free(p);
  }
}

}  // namespace
