// Union and subtraction compared with an independent polygon library on
// random grid-aligned rectangles and octagons, at coarse and at unit scale
// (where shared edges, touching corners and rounded crossings abound).
#include <clipper.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using PolyClipDiff = GeoTest;
namespace cl = ClipperLib;

// The tests fill this by position, seed first, so the order of the members matters.
struct Gen {
  std::mt19937 rng;
  int32_t grid;     // coordinate step
  bool octagons;    // also octagons (45-degree edges: crossings may round)
  int32_t pick(int32_t n) { return (int32_t)(rng() % (uint32_t)n); }
  // A rectangle or an octagon (chamfers of 0 to r), random orientation.
  std::vector<std::pair<int32_t, int32_t>> shape(int32_t span, int32_t max_size) {
    // Sizes and centres are whole multiples of grid, so corners of different shapes often coincide
    // and edges often share a line.
    int32_t cx = pick(span) * grid, cy = pick(span) * grid;
    int32_t rx = (1 + pick(max_size)) * grid, ry = (1 + pick(max_size)) * grid;
    std::vector<std::pair<int32_t, int32_t>> v;
    if (octagons && pick(2)) {
      // A chamfer of 0 repeats each corner, and the largest one shrinks a pair of edges to points,
      // so zero-length edges are part of the input.
      int32_t c = pick(std::min(rx, ry) / grid + 1) * grid;
      v = {{cx - rx + c, cy - ry}, {cx + rx - c, cy - ry}, {cx + rx, cy - ry + c}, {cx + rx, cy + ry - c},
           {cx + rx - c, cy + ry}, {cx - rx + c, cy + ry}, {cx - rx, cy + ry - c}, {cx - rx, cy - ry + c}};
    } else {
      v = {{cx - rx, cy - ry}, {cx + rx, cy - ry}, {cx + rx, cy + ry}, {cx - rx, cy + ry}};
    }
    // Either direction may come up, so the results must not depend on how the input is wound.
    if (pick(2)) std::reverse(v.begin(), v.end());
    return v;
  }
};

// The caller owns the polygon. It keeps its own points, since the list is freed here.
GeoPoly* make(const std::vector<std::pair<int32_t, int32_t>>& v) {
  PntNode* head = nullptr;
  for (const auto& p : v) pnt_list_append(&head, p.first, p.second);
  GeoPoly* poly = poly_new_from_list(head);
  pnt_list_free(&head);
  return poly;
}

// Set ccw where paths are read with the non-zero rule: two overlapping voids wound in opposite
// directions would add up to 0 and cancel out. Without it the path keeps its direction, which does
// not matter for even-odd reading.
cl::Path path_of(const GeoPoly* p, bool ccw) {
  cl::Path path;
  for (const PntNode* n = p->pts; n; n = n->next) path.push_back(cl::IntPoint(n->x, n->y));
  if (ccw && !cl::Orientation(path)) cl::ReversePath(path);
  return path;
}

// Serves as a tolerance for areas: shifting the edges by about one unit changes the area by about
// their total length.
double perimeter(const GeoPoly* p) {
  double s = 0;
  for (const PntNode* n = p->pts; n; n = n->next) {
    const PntNode* m = n->next ? n->next : p->pts;
    s += std::hypot((double)m->x - n->x, (double)m->y - n->y);
  }
  return s;
}

// Paths read with the even-odd rule, as the library's strictly simple paths
// (so that a hole touching its outline counts the same on both sides).
cl::Paths canonical(const cl::Paths& in) {
  cl::Clipper c;
  c.StrictlySimple(true);
  c.AddPaths(in, cl::ptSubject, true);
  cl::Paths out;
  c.Execute(cl::ctUnion, out, cl::pftEvenOdd, cl::pftEvenOdd);
  return out;
}

// The list holds outer outlines and holes as separate entries. After canonical their direction
// tells them apart, which area and holes rely on.
cl::Paths even_odd(const PolyListNode* list) {
  cl::Paths in;
  for (; list; list = list->next) in.push_back(path_of(list->poly, false));
  return canonical(in);
}

// Holes have negative area, so the plain sum is the net area. A 10 by 10 outline with a 4 by 4
// hole gives 84, or 100 with outer_only.
double area(const cl::Paths& ps, bool outer_only = false) {
  double s = 0;
  for (const auto& p : ps)
    if (!outer_only || cl::Orientation(p)) s += cl::Area(p);
  return s;
}

int holes(const cl::Paths& ps) {
  int n = 0;
  for (const auto& p : ps) n += !cl::Orientation(p);
  return n;
}

// Area covered by exactly one of the two. It catches shapes of equal size in different places,
// which comparing areas would miss. Holes must run opposite to their outlines for the non-zero
// rule.
double xor_area(const cl::Paths& a, const cl::Paths& b) {
  cl::Clipper c;
  c.AddPaths(a, cl::ptSubject, true);
  c.AddPaths(b, cl::ptClip, true);
  cl::Paths out;
  c.Execute(cl::ctXor, out, cl::pftNonZero, cl::pftNonZero);
  return std::fabs(area(out));
}

// span and max_size count in steps of grid: the range of the centres and the largest half-side.
struct Scale {
  int32_t grid, span, max_size;
  bool octagons;
};
// Coarse rectangles (every crossing exact), octagons, and both at unit scale.
constexpr Scale kScales[] = {{1000, 20, 6, false}, {1000, 20, 6, true}, {1, 12, 4, false}, {2, 12, 4, true}};

TEST_F(PolyClipDiff, UnionMatchesTheOuterOutlinesOfTheIndependentUnion) {
  for (const Scale& sc : kScales) {
    // Seeded afresh for each scale, so the cases of one scale do not depend on the others.
    Gen g{std::mt19937(7), sc.grid, sc.octagons};
    for (int it = 0; it < 1500; ++it) {
      GeoPoly* a = make(g.shape(sc.span, sc.max_size));
      GeoPoly* b = make(g.shape(sc.span, sc.max_size));
      PolyListNode* list = nullptr;
      int r = poly_merge(a, b, &list);
      cl::Clipper c;
      c.AddPath(path_of(a, true), cl::ptSubject, true);
      c.AddPath(path_of(b, true), cl::ptClip, true);
      cl::Paths uni, common;
      c.Execute(cl::ctUnion, uni, cl::pftNonZero, cl::pftNonZero);
      c.Execute(cl::ctIntersection, common, cl::pftNonZero, cl::pftNonZero);
      // Rectangles cross at whole coordinates, so nothing is rounded and the areas must match
      // exactly. Crossings with 45-degree edges may be rounded.
      double tol = sc.octagons ? perimeter(a) + perimeter(b) : 0;
      SCOPED_TRACE(testing::Message() << "grid " << sc.grid << " case " << it);
      ASSERT_GE(r, 0);
      // 0 says that the outlines were not merged. They may still touch, but may share no area
      // beyond the tolerance.
      if (r == 0) {
        EXPECT_EQ(list, nullptr);
        EXPECT_LE(std::fabs(area(common)), tol);
      } else {
        cl::Paths ours = even_odd(list);
        EXPECT_EQ(holes(ours), 0);
        // The merged outlines come without holes, so they are compared with the library's outer
        // outlines taken as filled.
        EXPECT_NEAR(area(ours), area(uni, true), tol);
        EXPECT_EQ(r, (int)uni.size() - holes(uni));
      }
      poly_list_free(&list);
      poly_free(a);
      poly_free(b);
    }
  }
}

TEST_F(PolyClipDiff, ListSubtractionMatchesTheIndependentDifference) {
  for (const Scale& sc : kScales) {
    Gen g{std::mt19937(11), sc.grid, sc.octagons};
    for (int it = 0; it < 300; ++it) {
      PolyListNode* pieces = nullptr;
      // Twice the size of the voids, so that some of them can fall entirely inside and leave
      // holes.
      GeoPoly* area_outline = make(g.shape(sc.span, 2 * sc.max_size));
      // The list gets a copy because the subtraction changes pieces in place, while the original
      // is still needed for the expected result and is freed separately.
      poly_list_push(&pieces, poly_copy(area_outline));
      PolyListNode* voids = nullptr;
      int nv = 1 + g.pick(12);
      cl::Clipper c;
      c.AddPath(path_of(area_outline, true), cl::ptSubject, true);
      double tol = perimeter(area_outline);
      for (int k = 0; k < nv; ++k) {
        GeoPoly* v = make(g.shape(sc.span, sc.max_size));
        c.AddPath(path_of(v, true), cl::ptClip, true);
        tol += perimeter(v);
        poly_list_append(&voids, v);
      }
      // With a tolerance of 0 EXPECT_NEAR demands equality. That works because areas of whole
      // coordinates this small are exact in a double.
      if (!sc.octagons) tol = 0;
      cl::Paths expected;
      c.Execute(cl::ctDifference, expected, cl::pftNonZero, cl::pftNonZero);
      expected = canonical(expected);
      SCOPED_TRACE(testing::Message() << "grid " << sc.grid << " case " << it);
      ASSERT_EQ(poly_list_subtract(voids, &pieces, nullptr), 0);
      cl::Paths ours = even_odd(pieces);
      EXPECT_NEAR(area(ours), area(expected), tol);
      EXPECT_LE(xor_area(ours, expected), tol);
      // Rounding can open or close a sliver of a hole, so the counts are compared only where
      // nothing is rounded.
      if (tol == 0) {
        EXPECT_EQ(holes(ours), holes(expected));
      }
      poly_list_free(&voids);
      poly_list_free(&pieces);
      poly_free(area_outline);
    }
  }
}

// The fill pipeline on round shapes: voids grown from segments and circles
// and star-shaped outlines, merged into the voids they overlap, contained
// ones dropped, then cut out of a star-shaped area. Merging fills what the
// voids enclose, so the fill may only be smaller than the library's.
TEST_F(PolyClipDiff, FillPipelineOnRoundShapes) {
  std::mt19937 rng(99);
  for (int it = 0; it < 400; ++it) {
    // Cases alternate between a scale of 50 and unit scale, where rounding is large compared with
    // the shapes.
    int32_t g = it % 2 ? 1 : 50, span = 40 * g;
    auto pick = [&](int32_t n) { return (int32_t)(rng() % (uint32_t)n); };
    auto star = [&] {
      int32_t cx = pick(span), cy = pick(span), n = 4 + pick(8);
      std::vector<std::pair<int32_t, int32_t>> v;
      for (int k = 0; k < n; ++k) {
        // The random part stays below 0.8 of a step, so the angles rise with k and the corners go
        // round the centre in order.
        double a = (k + 0.8 * pick(1000) / 1000.0) / n * 6.283185307;
        double r = g + pick(8 * g);
        v.push_back({(int32_t)std::lround(cx + r * std::cos(a)), (int32_t)std::lround(cy + r * std::sin(a))});
      }
      return make(v);
    };
    auto any = [&] {
      int kind = pick(3);
      if (kind == 0) return star();
      if (kind == 1) return circle_to_poly(pick(span), pick(span), g + pick(5 * g));
      GeoSeg* s = seg_new(pick(span), pick(span), pick(span), pick(span));
      GeoPoly* p = seg_to_outline(s, g + pick(3 * g));
      seg_free(s);
      return p;
    };
    GeoPoly* area_outline = star();
    PolyListNode* pieces = nullptr;
    poly_list_push(&pieces, poly_copy(area_outline));
    cl::Clipper c;
    c.AddPath(path_of(area_outline, true), cl::ptSubject, true);
    double tol = perimeter(area_outline);
    PolyListNode* voids = nullptr;
    for (int k = 0; k < 20; ++k) {
      GeoPoly* v = any();
      // The expected result takes the void as it was drawn, before a merge can absorb and free it.
      c.AddPath(path_of(v, true), cl::ptClip, true);
      tol += perimeter(v);
      bool merged = false;
      // link is the address of the pointer that leads to the current node, so the head and later
      // nodes are replaced in the same way. The search stops at the first void that v overlaps, so
      // the united outline may still overlap voids further on, and the subtraction has to cope
      // with that.
      for (PolyListNode** link = &voids; *link && !merged; link = &(*link)->next) {
        PolyListNode* united = nullptr;
        int r = poly_merge((*link)->poly, v, &united);
        ASSERT_GE(r, 0);
        if (r == 0) continue;
        PolyListNode* old = *link;
        // A merge can give several outlines, so the rest of the list is hooked on behind the last
        // of them.
        PolyListNode* last = united;
        while (last->next) last = last->next;
        last->next = old->next;
        *link = united;
        // Cuts the replaced node loose before it is freed, since the nodes that followed it now
        // belong behind last.
        old->next = nullptr;
        poly_list_node_free(old);
        merged = true;
      }
      // After a merge the united outline has its own points and v is no longer needed; otherwise
      // the list takes v over.
      if (merged)
        poly_free(v);
      else
        poly_list_push(&voids, v);
    }
    // A merged outline may have grown round voids that were already in the list.
    poly_list_drop_contained(&voids);
    SCOPED_TRACE(testing::Message() << "case " << it);
    ASSERT_EQ(poly_list_subtract(voids, &pieces, nullptr), 0);
    cl::Paths expected;
    c.Execute(cl::ctDifference, expected, cl::pftNonZero, cl::pftNonZero);
    EXPECT_LE(area(even_odd(pieces)), area(expected) + tol);
    poly_list_free(&voids);
    poly_list_free(&pieces);
    poly_free(area_outline);
  }
}

// Outlines that once came out wrong: a zero-width spike of b reaching into a
// (its passive neighbours took the spike's parity, so b came out as a hole
// and the union swallowed it), and a ring whose first edge is a spike with a
// vertex visited twice.
TEST_F(PolyClipDiff, SpikesAndRevisitedVertices) {
  using P = std::vector<std::pair<int32_t, int32_t>>;
  // In the first row b goes from (14, 47) to (3, 29) and straight back, and this spike is the one
  // part of it that reaches a. In the third row b meets a only in the spike to (36, 1). A spike
  // has no area, so both rows expect no merge. In the second row the shapes share real area.
  struct Row { P a, b; } rows[] = {
      {{{-2, 12}, {14, 12}, {15, 13}, {15, 29}, {14, 30}, {-2, 30}, {-3, 29}, {-3, 13}},
       {{33, 43}, {23, 37}, {14, 47}, {3, 29}, {14, 47}, {-6, 54}, {6, 56}, {19, 63}, {22, 54}, {33, 51}}},
      {{{36, 1}, {26, 0}, {16, 13}, {23, 1}, {18, -2}, {20, -10}, {26, -3}, {26, 0}},
       {{17, -12}, {24, -12}, {24, -6}, {17, -6}}},
      {{{36, 1}, {26, 0}, {16, 13}, {23, 1}, {18, -2}, {20, -10}, {26, -3}, {26, 0}},
       {{30, -20}, {40, -20}, {40, 20}, {30, 20}}},
  };
  for (const Row& row : rows) {
    GeoPoly* a = make(row.a);
    GeoPoly* b = make(row.b);
    PolyListNode* list = nullptr;
    int r = poly_merge(a, b, &list);
    cl::Clipper c;
    c.AddPath(path_of(a, true), cl::ptSubject, true);
    c.AddPath(path_of(b, true), cl::ptClip, true);
    cl::Paths uni, common, diff;
    c.Execute(cl::ctUnion, uni, cl::pftNonZero, cl::pftNonZero);
    c.Execute(cl::ctIntersection, common, cl::pftNonZero, cl::pftNonZero);
    c.Execute(cl::ctDifference, diff, cl::pftNonZero, cl::pftNonZero);
    // These edges run at arbitrary angles, so crossings may be rounded and the tolerance applies
    // to each row.
    double tol = perimeter(a) + perimeter(b);
    // The independent intersection decides whether a merge is due, so the rows need no expected
    // value of their own.
    if (area(common) > 0) {
      ASSERT_GT(r, 0);
      EXPECT_NEAR(area(even_odd(list)), area(uni, true), tol);
    } else {
      EXPECT_EQ(r, 0);
    }
    poly_list_free(&list);
    PolyListNode* pieces = nullptr;
    // Both lists get copies, because a and b are freed on their own at the end of the loop.
    poly_list_push(&pieces, poly_copy(a));
    PolyListNode* voids = nullptr;
    poly_list_push(&voids, poly_copy(b));
    ASSERT_EQ(poly_list_subtract(voids, &pieces, nullptr), 0);
    EXPECT_NEAR(area(even_odd(pieces)), area(diff), tol);
    poly_list_free(&pieces);
    poly_list_free(&voids);
    poly_free(a);
    poly_free(b);
  }
}

}  // namespace
