// A polygon interned with a guess must get what interning it without one
// gives: the guessed shape only when the points are the same, one by one,
// and the same answer whether its box is that of its points.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/copper/area_fill.h"
#include "core/copper/poly_memo.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"
#include "tests/support/geo_helpers.h"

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

// A name kept with a polygon serves only while it names that very shape in
// this memo: after the shape went (its id given to another) or in another
// memo (the same id held by another shape) the polygon is interned anew.
TEST(PolyMemoInternNamed, GivesWhatInterningGives) {
  const std::vector<OvPoint> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const std::vector<OvPoint> other{{5, 5}, {50, 5}, {50, 50}};
  enum Then { KEPT, WENT_AND_REUSED, OTHER_MEMO, WENT };
  struct Case {
    const char* what;
    Then then;
    BoxKind box;
  };
  const Case cases[] = {{"kept", KEPT, OWN},
                        {"kept, another box", KEPT, WRONG},
                        {"went, its id another shape's", WENT_AND_REUSED, OWN},
                        {"another memo, the id another shape's", OTHER_MEMO, OWN},
                        {"went", WENT, OWN}};
  for (const Case& c : cases) {
    PolyMemo memo, second;
    GeoPoly* given = make(square, c.box);
    MemoName name;
    bool own = false;
    memo.begin();
    const uint32_t first = memo.intern_named(given, &name, UINT32_MAX, &own);
    EXPECT_EQ(name.id, first) << c.what;
    memo.end();
    PolyMemo* used = &memo;
    memo.begin();
    if (c.then == WENT || c.then == WENT_AND_REUSED) {
      memo.end();  // unused: it goes
      memo.begin();
      if (c.then == WENT_AND_REUSED) {
        GeoPoly* o = make(other, OWN);
        EXPECT_EQ(memo.intern(o, &own), first) << c.what;  // the id serves again
        poly_free(o);
      }
    } else if (c.then == OTHER_MEMO) {
      used = &second;
      second.begin();
      GeoPoly* o = make(other, OWN);
      EXPECT_EQ(second.intern(o, &own), first) << c.what;
      poly_free(o);
    }
    bool own_named = false, own_plain = false;
    const uint32_t named = used->intern_named(given, &name, UINT32_MAX, &own_named);
    const uint32_t plain = used->intern(given, &own_plain);
    EXPECT_EQ(named, plain) << c.what;
    EXPECT_EQ(own_named, own_plain) << c.what;
    EXPECT_EQ(name.id, plain) << c.what;
    EXPECT_TRUE(used->points(named).size() == square.size()) << c.what;
    // The name set again serves at once.
    EXPECT_EQ(used->intern_named(given, &name, UINT32_MAX, &own_named), plain) << c.what;
    EXPECT_EQ(own_named, own_plain) << c.what;
    poly_free(given);
    used->end();
    if (used != &memo) memo.end();
  }
}

using Outlines = std::vector<std::vector<std::pair<int32_t, int32_t>>>;
Outlines outlines(const PolyListNode* l) {
  Outlines out;
  for (; l; l = l->next) {
    out.emplace_back();
    for (const PntNode* p = l->poly->pts; p; p = p->next) out.back().push_back({p->x, p->y});
  }
  return out;
}

// The cut with kept results gives poly_list_subtract's pieces, also when a
// void's or the piece's box is not that of its points (then it is the
// subtraction itself), on the first fill and on refills that take the last
// fill's order and pieces after voids were moved, added and taken away.
TEST(AreaFillCut, GivesTheSubtractionsPiecesWhateverTheBoxes) {
  enum Spoil { NOTHING, VOID_BOX, VOID_NO_BOX, PIECE_BOX };
  for (Spoil spoil : {NOTHING, VOID_BOX, VOID_NO_BOX, PIECE_BOX}) {
    std::mt19937 rng(7 + spoil);
    auto pick = [&](int32_t n) { return (int32_t)(rng() % (uint32_t)n); };
    std::vector<std::array<int32_t, 4>> boxes;
    for (int k = 0; k < 40; ++k) {
      const int32_t x = pick(10000), y = pick(10000), w = 100 + pick(900), h = 100 + pick(900);
      boxes.push_back({x, y, x + w, y + h});
    }
    const int key = 0;
    PolyListNode* last = nullptr;
    for (int round = 0; round < 4; ++round) {
      const std::string what = "spoil " + std::to_string(spoil) + ", round " + std::to_string(round);
      if (round > 0) {  // one void moved, one added, one taken away
        boxes[(size_t)pick(40)][0] += 37;
        boxes.push_back({pick(10000), pick(10000), 10500, 10500});
        boxes.erase(boxes.begin() + pick((int32_t)boxes.size()));
      }
      PolyListNode *voids = nullptr, *fill = nullptr, *ref = nullptr;
      for (const auto& b : boxes) poly_list_append(&voids, square(b[0], b[1], b[2], b[3]));
      if (spoil == VOID_BOX || spoil == VOID_NO_BOX) {
        GeoPoly* v = voids->next->next->poly;
        if (spoil == VOID_BOX)
          box_set(v->box, v->box->x1, v->box->y1, v->box->x1 + 1, v->box->y1 + 1);  // misses pieces
        else
          box_free(v->box), v->box = nullptr;
      }
      poly_list_push(&fill, square(-100, -100, 11000, 11000));
      poly_list_push(&ref, poly_copy(fill->poly));
      if (spoil == PIECE_BOX)
        for (PolyListNode* p : {fill, ref}) box_set(p->poly->box, -100, -100, 5000, 11000);
      ASSERT_EQ(area_fill_cut(&key, voids, &fill, nullptr, &last), poly_list_subtract(voids, &ref, nullptr))
          << what;
      EXPECT_EQ(last, nullptr) << what;
      EXPECT_GT(outlines(fill).size(), 1u) << what;
      EXPECT_TRUE(outlines(fill) == outlines(ref)) << what;
      last = fill;
      poly_list_free(&voids);
      poly_list_free(&ref);
    }
    poly_list_free(&last);
  }
  poly_memo_forget();
}

// Refills that take cuts of the last fill again give poly_list_subtract's
// pieces after every edit: many overlapping voids, some across the piece's
// border (the piece itself cut apart), edited a few at a time: moved,
// grown, added, taken away, two swapped, one given twice; so that voids
// matched with the last fill's meet pieces made or taken otherwise there;
// now and then another computation ends the memo in between.
TEST(AreaFillCut, RefillsTakingTheLastCutsGiveTheSubtractionsPiecesAfterEveryEdit) {
  std::mt19937 rng(31);
  auto pick = [&](int32_t n) { return (int32_t)(rng() % (uint32_t)n); };
  auto some_box = [&]() -> std::array<int32_t, 4> {
    const int32_t w = 100 + pick(pick(4) == 0 ? 3000 : 700), h = 100 + pick(pick(4) == 0 ? 3000 : 700);
    const int32_t x = pick(11400) - 700, y = pick(11400) - 700;  // some across the border
    return {x, y, x + w, y + h};
  };
  std::vector<std::array<int32_t, 4>> boxes;
  for (int k = 0; k < 70; ++k) boxes.push_back(some_box());
  const int key = 0;
  PolyListNode* last = nullptr;
  for (int round = 0; round < 50; ++round) {
    const std::string what = "round " + std::to_string(round);
    for (int32_t edits = round == 0 ? 0 : 1 + pick(3); edits > 0; --edits) {
      const size_t i = (size_t)pick((int32_t)boxes.size());
      switch (pick(6)) {
        case 0: boxes[i][0] += 41, boxes[i][2] += 41; break;
        case 1: boxes[i][2] += 600, boxes[i][3] += 600; break;
        case 2: boxes.insert(boxes.begin() + pick((int32_t)boxes.size() + 1), some_box()); break;
        case 3: if (boxes.size() > 40) boxes.erase(boxes.begin() + (ptrdiff_t)i); break;
        case 4: if (i + 1 < boxes.size()) std::swap(boxes[i], boxes[i + 1]); break;
        default: boxes.insert(boxes.begin() + pick((int32_t)boxes.size() + 1), boxes[i]); break;
      }
    }
    PolyListNode *voids = nullptr, *fill = nullptr, *ref = nullptr;
    for (const auto& b : boxes)
      poly_list_append(&voids, b[0] % 3 == 0 ? circle_to_poly((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, (b[2] - b[0]) / 2)
                                             : square(b[0], b[1], b[2], b[3]));
    poly_list_push(&fill, square(-100, -100, 11000, 11000));
    poly_list_push(&ref, poly_copy(fill->poly));
    if (round % 10 == 9) {
      // Another computation on the memo uses the shapes but no cut: the
      // cuts go when it ends.
      PolyMemo& memo = poly_memo_for(&key);
      memo.begin();
      memo.intern(fill->poly);
      for (const PolyListNode* v = voids; v; v = v->next) memo.intern(v->poly);
      memo.end();
    }
    ASSERT_EQ(area_fill_cut(&key, voids, &fill, nullptr, &last), poly_list_subtract(voids, &ref, nullptr)) << what;
    EXPECT_EQ(last, nullptr) << what;
    EXPECT_GT(outlines(fill).size(), 1u) << what;
    EXPECT_TRUE(outlines(fill) == outlines(ref)) << what << ": " << outlines(fill).size() << " pieces, "
                                                 << outlines(ref).size() << " subtracted";
    last = fill;
    poly_list_free(&voids);
    poly_list_free(&ref);
  }
  poly_list_free(&last);
  poly_memo_forget();
}

}  // namespace
