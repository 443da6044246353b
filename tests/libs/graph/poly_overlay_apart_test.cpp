// A void whose outline keeps off a prepared piece's is settled without the
// overlay run: it is a hole in the piece or lies apart. That answer must be
// the run's, on voids all over a piece and just off, on and across its
// border, and a list subtraction with prepared pieces must give what plain
// subtractions give, outline for outline.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "libs/graph/poly_clip.h"
#include "libs/graph/poly_overlay.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using OverlayApart = GeoTest;
using Ring = std::vector<OvPoint>;

struct Gen {
  std::mt19937 rng;
  int32_t pick(int32_t n) { return (int32_t)(rng() % (uint32_t)n); }
  // A wavy disc of n points: its edges run at every angle.
  Ring disc(int32_t cx, int32_t cy, int32_t r, int32_t n) {
    Ring v;
    for (int32_t k = 0; k < n; ++k) {
      const double a = 6.283185307 * k / n, rr = r * (0.8 + 0.2 * std::sin(7.0 * a)) + pick(r / 20 + 1);
      v.push_back({cx + (int32_t)std::lround(rr * std::cos(a)), cy + (int32_t)std::lround(rr * std::sin(a))});
    }
    return v;
  }
  // A comb: straight edges, notches a void can sit in.
  Ring comb(int32_t teeth, int32_t t) {
    Ring v{{0, 0}, {(2 * teeth + 1) * t, 0}};
    for (int32_t k = teeth; k >= 0; --k) {
      v.push_back({(2 * k + 1) * t, 6 * t});
      v.push_back({2 * k * t, 6 * t});
      if (k > 0) {
        v.push_back({2 * k * t, 2 * t});
        v.push_back({(2 * k - 1) * t, 2 * t});
      }
    }
    return v;
  }
  // A small void near (x, y): an octagon, a triangle or a sliver.
  Ring void_at(int32_t x, int32_t y, int32_t s) {
    switch (pick(3)) {
      case 0: {
        const int32_t c = s / 3;
        return {{x - s + c, y - s}, {x + s - c, y - s}, {x + s, y - s + c}, {x + s, y + s - c},
                {x + s - c, y + s}, {x - s + c, y + s}, {x - s, y + s - c}, {x - s, y - s + c}};
      }
      case 1:
        return {{x, y}, {x + s, y + pick(s + 1)}, {x + pick(s + 1), y + s}};
      default:
        return {{x, y}, {x + 2 * s, y + 1}, {x + 2 * s, y + 2}};
    }
  }
};

GeoPoly* ring_poly(const Ring& r) {
  PntNode* head = nullptr;
  for (OvPoint p : r) pnt_list_append(&head, p.x, p.y);
  GeoPoly* poly = poly_new_from_list(head);
  pnt_list_free(&head);
  return poly;
}

TEST_F(OverlayApart, AnswerIsTheRunsOverlap) {
  Gen gen{std::mt19937(515)};
  int settled[2] = {0, 0}, left = 0;
  for (int it = 0; it < 40; ++it) {
    const int32_t g = it % 2 ? 1 : 3;
    Ring a = it % 4 < 2 ? gen.disc(200 * g, 200 * g, 150 * g, 64 + gen.pick(200)) : gen.comb(8 + gen.pick(8), 12 * g);
    if (gen.pick(2)) std::reverse(a.begin(), a.end());
    OvRingIndex* ix = ov_index_new(a.data(), (int32_t)a.size());
    ASSERT_NE(ix, nullptr);
    for (int k = 0; k < 150; ++k) {
      // Near a vertex of a (up to a few units off, on or across its border),
      // else anywhere over a's box and a little beyond.
      OvPoint at = a[(size_t)gen.pick((int32_t)a.size())];
      if (k % 2) at = {gen.pick(420 * g) - 10 * g, gen.pick(420 * g) - 10 * g};
      const int32_t s = 1 + gen.pick(k % 3 ? 6 : 30);
      const Ring b = gen.void_at(at.x + gen.pick(2 * s + 9) - s - 4, at.y + gen.pick(2 * s + 9) - s - 4, s);
      const int met = ov_apart_indexed(ix, b.data(), (int32_t)b.size());
      const int n = ov_run(a.data(), (int32_t)a.size(), b.data(), (int32_t)b.size(), OV_DIFF);
      ASSERT_GE(n, 0);
      if (met == -2) {
        ++left;
        continue;
      }
      ASSERT_TRUE(met == 0 || met == 1);
      ++settled[met];
      EXPECT_EQ(met, ov_overlap()) << "case " << it << " void " << k;
      EXPECT_EQ(0, ov_contact()) << "case " << it << " void " << k;
      if (met) {
        EXPECT_GT(n, 0) << "case " << it << " void " << k;
      }
    }
    ov_index_free(ix);
  }
  // Every answer came up often.
  EXPECT_GT(settled[0], 500);
  EXPECT_GT(settled[1], 500);
  EXPECT_GT(left, 500);
}

// The list subtraction prepares large pieces and settles voids apart from
// them without runs; plain subtractions pair by pair must give the same list.
TEST_F(OverlayApart, ListSubtractionIsThatOfPlainSubtractions) {
  Gen gen{std::mt19937(616)};
  auto text = [](const PolyListNode* list) {
    std::vector<std::vector<OvPoint>> out;
    for (; list; list = list->next) {
      out.emplace_back();
      for (const PntNode* p = list->poly->pts; p; p = p->next) out.back().push_back({p->x, p->y});
    }
    return out;
  };
  for (int it = 0; it < 16; ++it) {
    const int32_t g = it % 2 ? 1 : 5;
    const Ring area = it % 4 < 2 ? gen.disc(200 * g, 200 * g, 150 * g, 100 + gen.pick(300)) : gen.comb(12, 12 * g);
    PolyListNode* voids = nullptr;
    for (int k = 0; k < 120; ++k) {
      OvPoint at = area[(size_t)gen.pick((int32_t)area.size())];
      if (k % 3) at = {gen.pick(420 * g) - 10 * g, gen.pick(420 * g) - 10 * g};
      const int32_t s = 1 + gen.pick(8 * g);
      poly_list_push(&voids, ring_poly(gen.void_at(at.x + gen.pick(9) - 4, at.y + gen.pick(9) - 4, s)));
    }
    PolyListNode* fast = nullptr;
    poly_list_push(&fast, ring_poly(area));
    ASSERT_EQ(poly_list_subtract(voids, &fast, nullptr), 0);
    // The same loop over the pairs, each by poly_subtract alone.
    PolyListNode* plain = nullptr;
    poly_list_push(&plain, ring_poly(area));
    for (const PolyListNode* v = voids; v; v = v->next) {
      PolyListNode** link = &plain;
      while (*link) {
        PolyListNode* node = *link;
        if (!node->poly->pts || !node->poly->pts->next || poly_contain_each_other(v->poly, node->poly)) {
          *link = node->next;
          poly_list_node_free(node);
          continue;
        }
        const int r = poly_subtract(node->poly, v->poly, &plain);
        ASSERT_GE(r, 0);
        while (*link != node) link = &(*link)->next;
        if (r > 0) {
          *link = node->next;
          poly_list_node_free(node);
          continue;
        }
        link = &node->next;
      }
    }
    const auto want = text(plain), got = text(fast);
    ASSERT_EQ(got.size(), want.size()) << "case " << it;
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].size(), want[i].size()) << "case " << it << " piece " << i;
      for (size_t k = 0; k < got[i].size(); ++k)
        ASSERT_TRUE(got[i][k].x == want[i][k].x && got[i][k].y == want[i][k].y) << "case " << it << " piece " << i;
    }
    poly_list_free(&fast);
    poly_list_free(&plain);
    poly_list_free(&voids);
  }
}

}  // namespace
