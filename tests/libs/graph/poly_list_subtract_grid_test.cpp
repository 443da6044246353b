// The list subtraction settles voids apart from a large piece by a plain
// grid of the piece's edges, preparing the piece only where the grid cannot
// tell, and runs a void crossing a large piece on an excerpt of the piece.
// Every way must give the reference's list, outline for outline and point
// for point, with the same status: on generated fills whose voids cross,
// touch, nest, share edges, cover whole pieces, keep just off the border and
// split pieces into many, and on the benchmark's copper-fill inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/void_fill_inputs.h"
#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using PolyListSubtractGrid = GeoTest;
using Ring = GeoRing;

// A wavy disc of n points (edges at every angle).
Ring disc(std::mt19937& rng, int32_t cx, int32_t cy, int32_t r, int32_t n) {
  Ring v;
  for (int32_t k = 0; k < n; ++k) {
    const double a = 6.283185307 * k / n, rr = r * (0.85 + 0.15 * std::sin(5.0 * a)) + (double)(rng() % 3);
    v.push_back({cx + (int32_t)std::lround(rr * std::cos(a)), cy + (int32_t)std::lround(rr * std::sin(a))});
  }
  return v;
}

// A bar with teeth of width t and gaps of t between them, pointing up.
Ring comb(int32_t teeth, int32_t t, int32_t len) {
  Ring v{{0, 0}, {(2 * teeth - 1) * t, 0}};
  for (int32_t k = teeth - 1; k >= 0; --k) {
    v.push_back({2 * k * t + t, len});
    v.push_back({2 * k * t, len});
    if (k > 0) {
      v.push_back({2 * k * t, 3 * t});
      v.push_back({2 * k * t - t, 3 * t});
    }
  }
  return v;
}

struct Result {
  int status;
  std::vector<Ring> pieces;
};

// grids and local: the switches poly_list_subtract_grids and _local.
Result subtract(const PolyListNode* voids, const std::vector<Ring>& area, int grids, int local) {
  PolyListNode* list = nullptr;
  for (auto it = area.rbegin(); it != area.rend(); ++it) poly_list_push(&list, geo_poly_of(*it));
  poly_list_subtract_grids(grids);
  poly_list_subtract_local(local);
  Result out{poly_list_subtract(voids, &list, nullptr), {}};
  poly_list_subtract_grids(1);
  poly_list_subtract_local(1);
  for (const PolyListNode* p = list; p; p = p->next) {
    out.pieces.emplace_back();
    for (const PntNode* n = p->poly->pts; n; n = n->next) out.pieces.back().push_back({n->x, n->y});
  }
  poly_list_free(&list);
  return out;
}

// Grids with runs on excerpts, and grids alone, against the reference.
void expect_same(const PolyListNode* voids, const std::vector<Ring>& area, const std::string& what) {
  const Result want = subtract(voids, area, 0, 0);
  for (int local : {1, 0}) {
    const Result got = subtract(voids, area, 1, local);
    const std::string how = what + (local ? " (excerpts)" : " (grids)");
    EXPECT_EQ(got.status, want.status) << how;
    ASSERT_EQ(got.pieces.size(), want.pieces.size()) << how;
    for (size_t i = 0; i < got.pieces.size(); ++i) ASSERT_EQ(got.pieces[i], want.pieces[i]) << how << " piece " << i;
  }
}

// Voids of every kind the fill meets, around the points of the area's
// outline and all over its box.
PolyListNode* make_voids(std::mt19937& rng, const Ring& area, int32_t span, int count) {
  auto pick = [&](int32_t n) { return (int32_t)(rng() % (uint32_t)n); };
  PolyListNode* list = nullptr;
  std::vector<Ring> made;
  auto add = [&](const Ring& r) {
    made.push_back(r);
    poly_list_push(&list, geo_poly_of(r));
  };
  for (int k = 0; k < count; ++k) {
    const auto at = area[(size_t)pick((int32_t)area.size())];
    const int32_t x = k % 3 ? pick(span) : at.first + pick(9) - 4, y = k % 3 ? pick(span) : at.second + pick(9) - 4;
    const int32_t s = 2 + pick(span / 40 + 1);
    switch (pick(10)) {
      case 0:  // a circle
      case 1: {
        GeoPoly* c = circle_to_poly(x, y, s);
        poly_list_push(&list, c);
        Ring r;
        for (const PntNode* n = c->pts; n; n = n->next) r.push_back({n->x, n->y});
        made.push_back(r);
        break;
      }
      case 2: {  // a trace
        GeoSeg* g = seg_new(x, y, x + pick(span / 4) - span / 8, y + pick(span / 4) - span / 8);
        GeoPoly* p = seg_to_outline(g, 1 + pick(s));
        seg_free(g);
        poly_list_push(&list, p);
        made.push_back({});
        break;
      }
      case 3:  // a bar right across the area: splits pieces
        add(pick(2) ? geo_rect(-10, y, span + 10, y + 1 + pick(4)) : geo_rect(x, -10, x + 1 + pick(4), span + 10));
        break;
      case 4:  // just off, on or across a border point
        add(geo_rect(at.first + pick(11) - 5, at.second + pick(11) - 5, at.first + 6 + pick(s), at.second + 6 + pick(s)));
        break;
      case 5:  // an earlier void again (equal outlines), or nested in it
        if (!made.empty()) {
          const Ring r = made[(size_t)pick((int32_t)made.size())];
          if (r.empty()) break;
          if (pick(2)) {
            add(r);
          } else {
            int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
            for (const auto& p : r) x1 = std::min(x1, p.first), y1 = std::min(y1, p.second),
                                    x2 = std::max(x2, p.first), y2 = std::max(y2, p.second);
            if (x2 - x1 > 8 && y2 - y1 > 8) add(geo_rect(x1 + (x2 - x1) / 3, y1 + (y2 - y1) / 3, x2 - (x2 - x1) / 3, y2 - (y2 - y1) / 3));
          }
        }
        break;
      case 6:  // sharing an edge of the area's outline (its box's side)
        add(pick(2) ? geo_rect(x, 0, x + s, s) : geo_rect(x, y, x + s, y + s));
        break;
      case 7:  // a large void covering whole pieces
        if (pick(4) == 0) add(geo_rect(x - span / 5, y - span / 5, x + span / 5, y + span / 5));
        break;
      case 8: {  // a square a few units off the middle of an edge, on either side
        const size_t i = (size_t)pick((int32_t)area.size());
        const auto p = area[i], q = area[(i + 1) % area.size()];
        const double dx = q.first - p.first, dy = q.second - p.second, len = std::hypot(dx, dy);
        if (len < 1) break;
        const int32_t h = 1 + pick(4);
        const double d = (pick(2) ? 1 : -1) * (h * 1.5 + 1 + pick(6));
        const int32_t cx = (int32_t)std::lround((p.first + q.first) / 2.0 - dy / len * d);
        const int32_t cy = (int32_t)std::lround((p.second + q.second) / 2.0 + dx / len * d);
        add(geo_rect(cx - h, cy - h, cx + h, cy + h));
        break;
      }
      default: {  // a small triangle or sliver
        if (pick(2))
          add({{x, y}, {x + s, y + pick(s + 1)}, {x + pick(s + 1), y + s}});
        else
          add({{x, y}, {x + 2 * s, y + 1}, {x + 2 * s, y + 2}});
      }
    }
  }
  return list;
}

TEST_F(PolyListSubtractGrid, GivesThePreparedPiecesListOnGeneratedFills) {
  std::mt19937 rng(4242);
  for (int it = 0; it < 24; ++it) {
    const int32_t span = it % 2 ? 3000 : 200000;
    std::vector<Ring> area;
    switch (it % 4) {
      case 0:
        area.push_back(disc(rng, span / 2, span / 2, span / 2 - 20, 200 + (int32_t)(rng() % 400)));
        break;
      case 1:
        area.push_back(comb(40, span / 100, span - 100));
        break;
      case 2:  // a ring: an outline with a hole (even-odd)
        area.push_back(disc(rng, span / 2, span / 2, span / 2 - 20, 300));
        area.push_back(disc(rng, span / 2, span / 2, span / 5, 120));
        break;
      default:
        area.push_back(geo_rect(0, 0, span, span));
        area.push_back(disc(rng, span / 3, span / 3, span / 4, 90));
    }
    PolyListNode* voids = make_voids(rng, area[0], span, 60 + (int)(rng() % 200));
    expect_same(voids, area, "case " + std::to_string(it));
    poly_list_free(&voids);
    if (HasFatalFailure()) return;
  }
}

// The benchmark's copper-fill inputs: round and stadium voids united as the
// voiding unites them, cut out of a square area.
TEST_F(PolyListSubtractGrid, GivesThePreparedPiecesListOnTheFillBenchInputs) {
  for (int n : {1000, 2000}) {
    const int32_t side = 100 * fill_bench::kMm;
    PolyListNode* voids = fill_bench::make_voids(n, side);
    PolyListNode* united = fill_bench::unite_groups(voids);
    PolyListNode* area = fill_bench::area_outline(side);
    Ring square;
    for (const PntNode* p = area->poly->pts; p; p = p->next) square.push_back({p->x, p->y});
    expect_same(united, {square}, std::to_string(n) + " voids");
    poly_list_free(&area);
    poly_list_free(&united);
    poly_list_free(&voids);
  }
}

}  // namespace

namespace {

// poly_merges answers what poly_merge returns, without the outlines: on
// pairs that overlap, share an edge, touch at a corner, nest, lie apart or
// are equal.
TEST_F(PolyListSubtractGrid, MergesCountsWhatMergeReturns) {
  std::mt19937 rng(77);
  int counts[3] = {0, 0, 0};
  for (int it = 0; it < 400; ++it) {
    const int32_t s = 4 + (int32_t)(rng() % 40);
    Ring a = it % 3 ? geo_rect(0, 0, s, s) : disc(rng, s, s, s, 8 + (int32_t)(rng() % 30));
    const int32_t dx = (int32_t)(rng() % (3 * s)) - s, dy = (int32_t)(rng() % (3 * s)) - s;
    Ring b;
    switch (it % 4) {
      case 0:
        b = geo_rect(dx, dy, dx + s, dy + s);
        break;
      case 1:  // sharing the edge x = s, or touching its corner
        b = rng() % 2 ? geo_rect(s, dy, 2 * s, dy + s) : geo_rect(s, s, 2 * s, 2 * s);
        break;
      case 2:  // nested, or equal
        b = rng() % 2 ? geo_rect(1, 1, s - 1, s - 1) : a;
        break;
      default:
        b = disc(rng, dx + s, dy + s, s / 2 + 1, 12);
    }
    GeoPoly *pa = geo_poly_of(a), *pb = geo_poly_of(b);
    PolyListNode* out = nullptr;
    const int want = poly_merge(pa, pb, &out);
    EXPECT_EQ(poly_merges(pa, pb), want) << "pair " << it;
    ++counts[want < 0 ? 2 : want > 0 ? 1 : 0];
    poly_list_free(&out);
    poly_free(pa);
    poly_free(pb);
  }
  EXPECT_GT(counts[0], 50);
  EXPECT_GT(counts[1], 50);
}

}  // namespace
