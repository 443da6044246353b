// Cutting voids out of copper areas must give exactly the pieces recorded
// here: same outlines, same points in the same order, same list order, same
// status and the same number of progress calls. The inputs are large
// outlines (combs with notches, stepped discs, one with a spike, one that
// touches itself) against seeded random and hand-made voids: inside, just
// off the border, touching, crossing, in notches, nested, overlapping and
// degenerate ones. Each row holds a hash of the full result; on a mismatch
// the test prints the row the code now gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"
#include "tests/libs/graph/geo_fixture.h"

namespace {

using PolySubtractGolden = GeoTest;
using Ring = GeoRing;

Ring octagon(int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t c) {
  return {{cx - rx + c, cy - ry}, {cx + rx - c, cy - ry}, {cx + rx, cy - ry + c}, {cx + rx, cy + ry - c},
          {cx + rx - c, cy + ry}, {cx - rx + c, cy + ry}, {cx - rx, cy + ry - c}, {cx - rx, cy - ry + c}};
}

Ring reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

// A w x h rectangle whose top carries `teeth` teeth of width t and height
// d with notches of width t between them (clockwise from the origin).
Ring comb(int32_t w, int32_t h, int32_t teeth, int32_t t, int32_t d) {
  Ring r{{0, 0}, {0, h}};
  int32_t x = (w - (2 * teeth - 1) * t) / 2;
  r.push_back({x, h});
  for (int32_t k = 0; k < teeth; ++k, x += 2 * t) {
    r.push_back({x, h + d});
    r.push_back({x + t, h + d});
    r.push_back({x + t, h});
    if (k + 1 < teeth) r.push_back({x + 2 * t, h});
  }
  r.push_back({w, h});
  r.push_back({w, 0});
  return r;
}

// A disc of radius rad about (c, c) as a ring of n points, rounded down
// (square roots of exact integers are exact to the last bit).
Ring disc(int32_t c, int32_t rad, int32_t n) {
  Ring r;
  for (int32_t k = 0; k < n; ++k) {
    int64_t x = -rad + (int64_t)4 * rad * (k < n / 2 ? k : n - k) / n;
    int64_t y = (int64_t)std::floor(std::sqrt((double)((int64_t)rad * rad - x * x)));
    r.push_back({(int32_t)(c + x), (int32_t)(k < n / 2 ? c + y : c - y)});
  }
  return r;
}

struct Case {
  std::vector<Ring> pieces;
  std::vector<Ring> voids;
};

Ring ring_of(GeoPoly* poly) {
  Ring r;
  for (const PntNode* p = poly->pts; p; p = p->next) r.push_back({p->x, p->y});
  poly_free(poly);
  return r;
}

// Round pad voids and stadium trace voids of board size over [lo, hi]^2.
void add_round(Case* c, uint32_t seed, int32_t n, int32_t lo, int32_t hi) {
  std::mt19937 rng(seed);
  auto uni = [&](int32_t a, int32_t b) { return a + (int32_t)(rng() % (uint32_t)(b - a + 1)); };
  for (int32_t k = 0; k < n; ++k) {
    int32_t x = uni(lo, hi), y = uni(lo, hi);
    if (k % 2) {
      c->voids.push_back(ring_of(circle_to_poly(x, y, uni(250000, 1000000))));
    } else {
      int32_t len = uni(500000, 4000000), dir = uni(0, 3);
      int32_t dx[] = {len, 0, len, len}, dy[] = {0, len, len, -len};
      GeoSeg* s = seg_new(x, y, x + dx[dir], y + dy[dir]);
      c->voids.push_back(ring_of(seg_to_outline(s, uni(125000, 333000))));
      seg_free(s);
    }
  }
}

// Random rectangles and octagons (either orientation) over the box
// [lo, hi]^2 on a grid, a fraction of them tiny and close to each other.
void add_random(Case* c, uint32_t seed, int32_t n, int32_t lo, int32_t hi, int32_t grid, int32_t max_size) {
  std::mt19937 rng(seed);
  auto pick = [&](int32_t m) { return (int32_t)(rng() % (uint32_t)m); };
  for (int32_t k = 0; k < n; ++k) {
    int32_t cx = lo + pick((hi - lo) / grid + 1) * grid, cy = lo + pick((hi - lo) / grid + 1) * grid;
    int32_t rx = (1 + pick(max_size)) * grid, ry = (1 + pick(max_size)) * grid;
    Ring v = pick(2) ? octagon(cx, cy, rx, ry, pick(std::min(rx, ry) / grid + 1) * grid)
                     : geo_rect(cx - rx, cy - ry, cx + rx, cy + ry);
    c->voids.push_back(pick(2) ? reversed(v) : v);
  }
}

// Voids against a comb of comb(2000, 1000, 25, 40, 40) that keep off its
// border: nested, touching and overlapping ones, a spike, a self-crossing
// bowtie and degenerate outlines.
void add_inner_voids(Case* c) {
  // Nested squares, the middle one met again by an equal copy.
  c->voids.push_back(geo_rect(1000, 300, 1400, 700));
  c->voids.push_back(geo_rect(1100, 400, 1300, 600));
  c->voids.push_back(geo_rect(1150, 450, 1250, 550));
  c->voids.push_back(reversed(geo_rect(1100, 400, 1300, 600)));
  // Touching at a corner and along an edge; overlapping.
  c->voids.push_back(geo_rect(200, 500, 260, 560));
  c->voids.push_back(geo_rect(260, 560, 320, 620));
  c->voids.push_back(geo_rect(320, 560, 380, 620));
  c->voids.push_back(geo_rect(350, 590, 420, 660));
  c->voids.push_back({{500, 800}, {540, 800}, {540, 840}, {520, 840}, {520, 900}, {520, 840}, {500, 840}});
  c->voids.push_back({{600, 800}, {660, 860}, {660, 800}, {600, 860}});
  c->voids.push_back({{700, 800}, {760, 860}});
  c->voids.push_back({{800, 800}, {830, 830}, {860, 860}});
  c->voids.push_back({{900, 800}});
  c->voids.push_back({{950, 800}, {950, 800}, {990, 800}, {990, 840}, {950, 840}, {950, 800}});
}

// Voids at and across the same comb's border: its bottom edge is y = 0, its
// notches are 40 wide above y = 1000.
void add_border_voids(Case* c) {
  // Inside, 0 to 8 units off the bottom edge (the overlay's margin is 4).
  for (int32_t d = 0; d <= 8; ++d) c->voids.push_back(geo_rect(100 + 60 * d, d, 130 + 60 * d, d + 30));
  // Crossing the bottom edge, touching it from outside, just off it.
  c->voids.push_back(geo_rect(700, -20, 740, 20));
  c->voids.push_back(geo_rect(760, -30, 790, 0));
  c->voids.push_back(geo_rect(800, -30, 830, -3));
  // In the notches: clear of the teeth, 1 to 5 units off, touching, crossing.
  int32_t nx = (2000 - 49 * 40) / 2 + 40;  // left side of the first notch
  for (int32_t d = 1; d <= 5; ++d) c->voids.push_back(geo_rect(nx + 80 * d + d, 1005, nx + 80 * d + 40 - d, 1030));
  c->voids.push_back(geo_rect(nx + 480, 1010, nx + 520, 1030));
  c->voids.push_back(geo_rect(nx + 560 + 10, 990, nx + 560 + 30, 1020));
  // Octagons near the border (diagonal edges, rounded crossings).
  c->voids.push_back(octagon(1600, 3, 25, 25, 12));
  c->voids.push_back(octagon(1700, 33, 29, 29, 13));
  c->voids.push_back(octagon(1997, 500, 7, 40, 5));
  // Reaching down into the first notch from above, crossing itself above
  // the comb.
  c->voids.push_back({{70, 1010}, {90, 1010}, {90, 1100}, {70, 1150}, {70, 1200}, {90, 1200}, {90, 1150}, {70, 1100}});
  c->voids.push_back({{66, 1030}, {94, 1030}, {94, 1100}, {66, 1100}});
}

// A band that cuts the comb in two, then voids in both halves and on it.
void add_band_voids(Case* c) {
  c->voids.push_back(geo_rect(1480, -50, 1520, 1100));
  c->voids.push_back(geo_rect(1450, 200, 1470, 220));
  c->voids.push_back(geo_rect(1530, 200, 1550, 220));
  c->voids.push_back(geo_rect(1470, 250, 1530, 270));
  c->voids.push_back(geo_rect(1490, 300, 1510, 320));
}

std::string text_of(const PolyListNode* list) {
  std::string s;
  char buf[32];
  for (; list; list = list->next) {
    for (const PntNode* p = list->poly->pts; p; p = p->next) {
      std::snprintf(buf, sizeof buf, "%d,%d ", p->x, p->y);
      s += buf;
    }
    s += ";";
  }
  return s;
}

uint64_t fnv(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : s) h = (h ^ ch) * 1099511628211ull;
  return h;
}

int g_calls;  // progress calls of the running subtraction

// The row the code gives: status, progress calls, pieces, points, hash.
std::string run(const Case& c) {
  PolyListNode* pieces = nullptr;
  for (const Ring& r : c.pieces) poly_list_append(&pieces, geo_poly_of(r));
  PolyListNode* voids = nullptr;
  for (const Ring& r : c.voids) poly_list_append(&voids, geo_poly_of(r));
  g_calls = 0;
  int status = poly_list_subtract(voids, &pieces, [] { ++g_calls; });
  int count = 0, points = 0;
  for (const PolyListNode* l = pieces; l; l = l->next, ++count)
    for (const PntNode* p = l->poly->pts; p; p = p->next) ++points;
  char row[96];
  std::snprintf(row, sizeof row, "%d %d %d %d %016llx", status, g_calls, count, points,
                (unsigned long long)fnv(text_of(pieces)));
  poly_list_free(&pieces);
  poly_list_free(&voids);
  return row;
}

Case comb_case(bool spike) {
  Case c;
  Ring area = comb(2000, 1000, 25, 40, 40);
  // A spike into the comb at the start of its ring.
  if (spike) {
    area.erase(area.begin());
    area.insert(area.begin(), {{300, 400}, {0, 400}});
    area.insert(area.end(), {{0, 0}, {0, 400}});
  }
  c.pieces.push_back(area);
  // The spike lasts until the first void meets the border.
  if (!spike) add_border_voids(&c);
  add_inner_voids(&c);
  if (spike) add_border_voids(&c);
  add_band_voids(&c);
  return c;
}

TEST_F(PolySubtractGolden, PiecesMatchTheRecordedOnes) {
  struct Row {
    const char* name;
    Case input;
    const char* want;
  };
  Case random_comb{{comb(2000, 1000, 25, 40, 40)}, {}};
  add_random(&random_comb, 7, 160, -100, 2100, 10, 6);
  Case random_unit{{comb(400, 200, 30, 4, 6)}, {}};
  add_random(&random_unit, 11, 300, -5, 405, 1, 3);
  Case random_disc{{disc(5000, 4000, 240)}, {}};
  add_random(&random_disc, 23, 200, 800, 9200, 50, 8);
  Case random_many{{disc(500, 480, 96), geo_rect(2000, 0, 2990, 990), comb(990, 990, 12, 30, 20)}, {}};
  for (auto& p : random_many.pieces[2]) p.first += 4000;
  add_random(&random_many, 99, 400, -20, 5010, 5, 5);
  Case round{{geo_rect(0, 0, 20000000, 20000000)}, {}};
  add_round(&round, 3, 150, -1000000, 21000000);
  // Touching itself at a vertex: two squares joined at (1000, 1000).
  Case pinched{{{{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}, {0, 1000}}},
               {}};
  for (int k = 0; k < 60; ++k) pinched.pieces[0].insert(pinched.pieces[0].begin() + 1, {1000 - 16 * (k + 1), 0});
  add_random(&pinched, 5, 120, -50, 2050, 10, 4);
  pinched.voids.push_back(geo_rect(990, 990, 1010, 1010));
  Row rows[] = {
      {"comb by hand", comb_case(false), "0 504 23 234 c92ff2a95d12c58e"},
      {"comb with a spike", comb_case(true), "0 618 23 234 977f14d0e582d456"},
      {"random on a comb", random_comb, "0 4657 56 457 58b48cc554278d84"},
      {"random at unit scale", random_unit, "0 19100 133 783 3c1e40f79e250fcb"},
      {"random on a disc", random_disc, "0 14725 141 1044 7ba30197f873916d"},
      {"random on three areas", random_many, "0 7703 38 336 33b10b1783ea20ca"},
      {"round voids on a square", round, "0 8635 118 1599 2f941dc288c4d93a"},
      {"random on a pinched area", pinched, "0 3372 50 333 0e15a694a956396f"},
  };
  for (const Row& row : rows) {
    std::string got = run(row.input);
    EXPECT_EQ(got, row.want) << row.name << ": now {\"" << row.name << "\", ..., \"" << got << "\"}";
  }
}

}  // namespace
