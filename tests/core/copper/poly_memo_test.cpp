// A polygon interned with a guess must get what interning it without one
// gives: the guessed shape only when the points are the same, one by one,
// and the same answer whether its box is that of its points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/copper/poly_memo.h"
#include "libs/graph/geo_objects.h"

namespace {

enum BoxKind { OWN, NONE, WRONG };

GeoPoly* make(const std::vector<OvPoint>& pts, BoxKind box) {
  GeoPoly* poly = poly_new();
  PntNode** next = &poly->pts;
  for (const OvPoint& p : pts) {
    *next = pnt_node_new(p.x, p.y);
    next = &(*next)->next;
  }
  if (!pts.empty() && box == OWN) poly_update_box(poly);
  if (!pts.empty() && box == WRONG) poly->box = box_new(pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1);
  return poly;
}

TEST(PolyMemoInternLike, GivesWhatInterningGives) {
  const std::vector<OvPoint> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const int32_t far = GEO_EXTENT + 500;
  struct Case {
    const char* what;
    std::vector<OvPoint> guessed, given;
    BoxKind box;
    bool forgotten;  // the guessed shape went at the end of the last use
  };
  const Case cases[] = {
      {"the same", square, square, OWN, false},
      {"the same, no box", square, square, NONE, false},
      {"the same, another box", square, square, WRONG, false},
      {"a point more", square, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 50}}, OWN, false},
      {"a point less", square, {{0, 0}, {100, 0}, {100, 100}}, OWN, false},
      {"the last point moved", square, {{0, 0}, {100, 0}, {100, 100}, {0, 101}}, OWN, false},
      {"the first point moved", square, {{1, 0}, {100, 0}, {100, 100}, {0, 100}}, OWN, false},
      {"the same, forgotten", square, square, OWN, true},
      {"no points", {}, {}, NONE, false},
      {"no points, a square guessed", square, {}, NONE, false},
      {"beyond the extent", {{0, 0}, {far, 0}, {far, far}}, {{0, 0}, {far, 0}, {far, far}}, OWN, false},
  };
  for (const Case& c : cases) {
    PolyMemo memo;
    memo.begin();
    GeoPoly* guessed = make(c.guessed, OWN);
    bool own = false;
    const uint32_t guess = memo.intern(guessed, &own);
    poly_free(guessed);
    memo.end();
    memo.begin();
    if (c.forgotten) {
      memo.end();  // unused: it goes
      memo.begin();
    }
    GeoPoly* given = make(c.given, c.box);
    bool own_like = false, own_plain = false;
    const uint32_t like = memo.intern_like(given, guess, &own_like);
    const uint32_t plain = memo.intern(given, &own_plain);
    EXPECT_EQ(like, plain) << c.what;
    EXPECT_EQ(own_like, own_plain) << c.what;
    EXPECT_EQ(own_plain, c.given.empty() || c.box == OWN) << c.what;
    EXPECT_TRUE(memo.points(like).size() == c.given.size()) << c.what;
    // An id no shape has is no guess.
    bool own_none = false;
    EXPECT_EQ(memo.intern_like(given, 1000000, &own_none), plain) << c.what;
    EXPECT_EQ(own_none, own_plain) << c.what;
    poly_free(given);
    memo.end();
  }
}

}  // namespace
