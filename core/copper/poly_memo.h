// Kept results of polygon operations between refills of one copper area,
// by the points of their operands: what one refill computed, the next takes
// wherever its operands are the same points, so that an edit recomputes
// only what it changed. Outlines are known by id (equal points, equal id);
// a result is an answer and the outlines it made, in order. Nothing is kept
// as a polygon (the polygon pools may be emptied between refills).
#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "libs/graph/poly_overlay.h"

struct GeoPoly;

struct MemoBox {
  int32_t x1, y1, x2, y2;
};

// A shape named for good: its id and the serial of its interning (ids
// serve again once their shapes go; serials never, in any memo).
struct MemoName {
  uint32_t id = UINT32_MAX;
  uint64_t serial = 0;
};

class PolyMemo {
 public:
  // The operations kept.
  enum Op { CUT, MERGE, UNITES, OPS };
  struct Result {
    int32_t r;             // the operation's answer
    bool flag;             // an operation's own second answer
    uint32_t first, count;  // outlines made
    mutable uint32_t used;
  };

  PolyMemo() = default;
  PolyMemo(const PolyMemo&) = delete;
  PolyMemo& operator=(const PolyMemo&) = delete;
  ~PolyMemo();

  // A computation starts; when it ends, what it did not use goes.
  void begin() { ++stamp_; }
  void end();
  // How many computations ended (what one keeps of this memo holds while no
  // other ended).
  uint64_t ends() const { return ends_; }

  uint32_t intern(const OvPoint* p, size_t n);
  uint32_t intern(const GeoPoly* poly);
  // As intern(poly), and *own tells whether the polygon's box is that of its
  // points (true without points): one walk of the points for both.
  uint32_t intern(const GeoPoly* poly, bool* own);
  // As intern(poly, own), trying first whether the points are those of
  // shape guess (point by point: no hash, no copy).
  uint32_t intern_like(const GeoPoly* poly, uint32_t guess, bool* own);
  // As intern_like, for a polygon whose points never change: *name, when
  // it still names a shape of this memo, is the polygon's shape (no walk of
  // the points); else it is set to the shape found.
  uint32_t intern_named(const GeoPoly* poly, MemoName* name, uint32_t guess, bool* own);
  // The shapes of the last computation's inputs and outputs in list order,
  // for its caller's guesses (they go with the memo).
  std::vector<uint32_t> last_in, last_out;
  const std::vector<OvPoint>& points(uint32_t id) const { return shapes_[id].pts; }
  const MemoBox& box(uint32_t id) const { return shapes_[id].box; }
  // The outline prepared for cutting (ov_index_new), made once; may be null.
  OvRingIndex* index(uint32_t id);
  // A new polygon of the outline's points (box computed), as poly_copy makes it.
  GeoPoly* poly(uint32_t id) const;

  // Outlines made by a plain generator of numbers (a circle of its centre
  // and radius, say), by the generator and its arguments.
  using Args = std::array<int32_t, 7>;
  bool find_made(const Args& args, uint32_t* id);
  void keep_made(const Args& args, uint32_t id);

  const Result* find(Op op, uint32_t a, uint32_t b);
  // A result kept by this computation or the last one is used by this one,
  // with the outlines it made, as find would make it.
  void touch(const Result& res);
  // The cut's own record of the area's last fill (area_fill.cpp); it goes
  // with the memo.
  std::shared_ptr<void> cut_journal;
  const Result& keep(Op op, uint32_t a, uint32_t b, int32_t r, bool flag, const std::vector<uint32_t>& made);
  // Outline k of those a result made.
  uint32_t made(const Result& res, uint32_t k) const { return made_[res.first + k]; }

 private:
  struct Shape {
    std::vector<OvPoint> pts;
    MemoBox box{};
    uint64_t hash = 0;
    OvRingIndex* index = nullptr;
    bool indexed = false;
    bool live = false;
    uint32_t used = 0;
    uint64_t serial = 0;
  };
  // The box answer of intern_like for a polygon of the shape's points.
  static bool own_box(const GeoPoly* poly, const MemoBox& b);
  // Within the extent pnt_list_box starts from.
  static bool in_extent(const MemoBox& b);
  static void release(Shape& s);
  uint32_t intern_hashed(const OvPoint* p, size_t n, uint64_t h);

  uint32_t stamp_ = 0;
  uint64_t ends_ = 0;
  std::vector<Shape> shapes_;
  std::vector<uint32_t> free_ids_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> by_hash_;
  std::unordered_map<uint64_t, Result> results_[OPS];
  std::vector<uint32_t> made_;
  struct ArgsHash {
    size_t operator()(const Args& a) const {
      uint64_t h = 0;
      for (int32_t v : a) h = (h ^ (uint32_t)v) * 0x9E3779B97F4A7C15ull;
      return (size_t)(h ^ h >> 31);
    }
  };
  struct Made {
    uint32_t id, used;
  };
  std::unordered_map<Args, Made, ArgsHash> made_by_;
  std::vector<OvPoint> scratch_;
};

// The memo of the area named by key (the last few areas named are kept).
PolyMemo& poly_memo_for(const void* key);
// Forgets every memo (design cleared, tests).
void poly_memo_forget();
// Counts the forgets: what else is kept between refills (the voiding's
// clusters) goes with the memos.
uint32_t poly_memo_generation();
// On (at start), refills keep and take results; off, every result is
// computed again (the reference). The fills are the same.
void poly_memo_keep(int32_t on);
bool poly_memo_kept();
