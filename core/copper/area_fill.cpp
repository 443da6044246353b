#include "core/copper/area_fill.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "core/copper/box_grid.h"
#include "libs/graph/geo_objects.h"
#include "libs/graph/poly_clip.h"
#include "libs/graph/poly_overlay.h"

// How poly_list_subtract runs, and why this gives the same list:
// - every new piece goes to the front, so the list is always the living
//   pieces from the newest to the oldest;
// - a void meets the pieces that were there before it, front to back; each
//   meeting depends on nothing but that piece and that void;
// - a meeting changes something only where the two boxes meet (a piece
//   and void holding each other have equal boxes), and a piece of fewer than
//   two points is dropped at the next void.
// So the pieces a void's box meets, taken newest first, with the same cut
// of each, give the same list; the cut is kept by the points of both.

namespace {

struct Box {
  int32_t x1, y1, x2, y2;
};

bool meet(const Box& a, const Box& b) { return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2; }

// A piece or void by its points: the points, their box and, for a large
// piece, its prepared ring. No polygon is kept: the polygon pools may be
// emptied between fills.
struct Shape {
  std::vector<OvPoint> pts;
  Box box{};
  uint64_t hash = 0;
  OvRingIndex* index = nullptr;
  bool indexed = false;  // index made (it may be null)
  bool live = false;     // the id is taken
  uint32_t used = 0;     // the last fill that used it
};

// A polygon of the shape's points, as poly_copy makes it.
GeoPoly* shape_poly(const Shape& s) {
  GeoPoly* poly = poly_new();
  PntNode* last = nullptr;
  for (const OvPoint& p : s.pts) last = pnt_list_insert(&poly->pts, last, p.x, p.y);
  poly_update_box(poly);
  return poly;
}

bool same_box(const Box& a, const Box& b) { return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2; }

// Pieces of at least this many points are cut through a prepared ring, as
// poly_list_subtract cuts them.
constexpr size_t INDEX_POINTS = 64;

// What cutting a void out of a piece gave.
struct Cut {
  bool contain;  // piece and void hold each other: the piece goes
  int32_t r;     // the subtraction's answer: > 0 the piece goes
  uint32_t first, count;  // pushed pieces, in push order, in FillCache::pushed
  uint32_t used;
};

struct FillCache {
  const void* key = nullptr;
  uint32_t stamp = 0;
  uint64_t age = 0;  // for dropping the least recently filled area
  std::vector<Shape> shapes;
  std::vector<uint32_t> free_ids;
  std::unordered_map<uint64_t, std::vector<uint32_t>> by_hash;
  std::unordered_map<uint64_t, Cut> cuts;  // piece << 32 | void
  std::vector<uint32_t> pushed;

  ~FillCache() {
    for (Shape& s : shapes) release(s);
  }
  static void release(Shape& s) {
    if (s.index) ov_index_free(s.index);
    s = Shape{};
  }

  uint32_t intern(const OvPoint* p, size_t n) {
    uint64_t h = 1469598103934665603ull ^ n;
    for (size_t i = 0; i < n; ++i) {
      h ^= (uint64_t)(uint32_t)p[i].x << 32 | (uint32_t)p[i].y;
      h *= 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    }
    std::vector<uint32_t>& same = by_hash[h];
    for (uint32_t id : same) {
      const Shape& s = shapes[id];
      if (s.pts.size() == n &&
          std::equal(p, p + n, s.pts.begin(), [](OvPoint a, OvPoint b) { return a.x == b.x && a.y == b.y; })) {
        shapes[id].used = stamp;
        return id;
      }
    }
    uint32_t id;
    if (!free_ids.empty()) {
      id = free_ids.back();
      free_ids.pop_back();
    } else {
      id = (uint32_t)shapes.size();
      shapes.emplace_back();
    }
    Shape& s = shapes[id];
    s.pts.assign(p, p + n);
    s.box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < n; ++i)
      s.box = {std::min(s.box.x1, p[i].x), std::min(s.box.y1, p[i].y), std::max(s.box.x2, p[i].x),
               std::max(s.box.y2, p[i].y)};
    s.hash = h;
    s.live = true;
    s.used = stamp;
    same.push_back(id);
    return id;
  }
  uint32_t intern(const GeoPoly* poly, std::vector<OvPoint>& scratch) {
    scratch.clear();
    for (const PntNode* p = poly->pts; p; p = p->next) scratch.push_back({p->x, p->y});
    return intern(scratch.data(), scratch.size());
  }

  // Drops what the last fill did not use.
  void sweep() {
    for (auto it = cuts.begin(); it != cuts.end();) it = it->second.used == stamp ? std::next(it) : cuts.erase(it);
    for (uint32_t id = 0; id < shapes.size(); ++id) {
      Shape& s = shapes[id];
      if (!s.live || s.used == stamp) continue;
      std::vector<uint32_t>& same = by_hash[s.hash];
      same.erase(std::find(same.begin(), same.end(), id));
      if (same.empty()) by_hash.erase(s.hash);
      release(s);
      free_ids.push_back(id);
    }
    // Pushed lists of the kept cuts, packed again.
    std::vector<uint32_t> packed;
    for (auto& [k, c] : cuts) {
      const uint32_t at = (uint32_t)packed.size();
      packed.insert(packed.end(), pushed.begin() + c.first, pushed.begin() + c.first + c.count);
      c.first = at;
    }
    pushed = std::move(packed);
  }

  // Cuts void v out of piece a (their boxes meet; both have points).
  const Cut& cut(uint32_t a, uint32_t v) {
    const uint64_t k = (uint64_t)a << 32 | v;
    auto at = cuts.find(k);
    if (at != cuts.end()) {
      at->second.used = stamp;
      return at->second;
    }
    Cut c{false, 0, (uint32_t)pushed.size(), 0, stamp};
    // Only outlines of one box can hold each other.
    if (same_box(shapes[v].box, shapes[a].box)) {
      GeoPoly *cut = shape_poly(shapes[v]), *piece = shape_poly(shapes[a]);
      c.contain = poly_contain_each_other(cut, piece) != 0;
      poly_free(cut);
      poly_free(piece);
      if (c.contain) return cuts.emplace(k, c).first->second;
    }
    int n = -2;
    if (shapes[a].pts.size() >= INDEX_POINTS) {
      Shape& s = shapes[a];
      if (!s.indexed) {
        s.index = ov_index_new(s.pts.data(), (int32_t)s.pts.size());
        s.indexed = true;
      }
      if (s.index) n = ov_run_indexed(s.index, shapes[v].pts.data(), (int32_t)shapes[v].pts.size());
    }
    if (n == -2)
      n = ov_run(shapes[a].pts.data(), (int32_t)shapes[a].pts.size(), shapes[v].pts.data(),
                 (int32_t)shapes[v].pts.size(), OV_DIFF);
    if (n < 0) {
      c.r = -1;
    } else if (!ov_overlap()) {
      c.r = 0;
    } else if (n == 0) {
      c.r = 1;
    } else if (!ov_contact()) {
      // The void lies inside the piece, apart from its border: it is
      // kept as a piece of its own, a hole of the fill.
      pushed.push_back(v);
      c.count = 1;
      c.r = 0;
    } else {
      // The loops are read before interning (which runs nothing).
      std::vector<OvPoint> loop;
      for (int32_t i = 0; i < n; ++i) {
        int32_t m = 0;
        const OvPoint* p = ov_loop_points(i, &m);
        loop.assign(p, p + m);
        pushed.push_back(intern(loop.data(), loop.size()));
      }
      c.count = (uint32_t)n;
      c.r = n;
    }
    return cuts.emplace(k, c).first->second;
  }
};

// A few areas' kept cuts, the last filled ones.
constexpr size_t KEPT_AREAS = 8;

struct FillState {
  bool on = true;
  uint64_t clock = 0;
  std::vector<FillCache*> caches;
  std::vector<OvPoint> scratch;

  void forget() {
    for (FillCache* c : caches) delete c;
    caches.clear();
  }
  FillCache& cache_for(const void* key) {
    FillCache* found = nullptr;
    for (FillCache* c : caches)
      if (c->key == key) found = c;
    if (!found) {
      if (caches.size() >= KEPT_AREAS) {
        auto oldest = std::min_element(caches.begin(), caches.end(),
                                       [](const FillCache* a, const FillCache* b) { return a->age < b->age; });
        delete *oldest;
        caches.erase(oldest);
      }
      found = new FillCache;
      found->key = key;
      caches.push_back(found);
    }
    found->age = ++clock;
    return *found;
  }
};
// Never destroyed: the prepared rings must not outlive the overlay's state.
FillState& g_fill = *new FillState;

// The box poly_list_subtract reads: the polygon's own, which must be that
// of its points for a cut to be kept by the points alone.
bool box_is_its_own(const GeoPoly* p) {
  if (!p->pts) return true;
  if (!p->box) return false;
  int32_t x1, y1, x2, y2;
  pnt_list_box(p->pts, &x1, &y1, &x2, &y2);
  return p->box->x1 == x1 && p->box->y1 == y1 && p->box->x2 == x2 && p->box->y2 == y2;
}

// The living pieces of one fill, with a grid over their boxes.
struct Pieces {
  struct Piece {
    uint32_t shape;
    bool alive;
  };
  std::vector<Piece> all;      // in the order made: the list is newest first
  BoxGrid grid;
  std::vector<uint32_t> thin;  // living pieces of fewer than two points
  std::vector<uint32_t> seen;  // last void that found the piece
  std::vector<uint32_t> found;

  void add(uint32_t shape, const FillCache& cache) {
    const uint32_t id = (uint32_t)all.size();
    all.push_back({shape, true});
    seen.push_back(0);
    const Shape& s = cache.shapes[shape];
    if (s.pts.size() < 2)
      thin.push_back(id);
    else
      grid.add(id, s.box.x1, s.box.y1, s.box.x2, s.box.y2);
  }
  // The living pieces whose boxes meet b, newest first.
  void meeting(const Box& b, uint32_t mark, const FillCache& cache) {
    found.clear();
    grid.visit(
        b.x1, b.y1, b.x2, b.y2, [&](uint32_t id) { return all[id].alive; },
        [&](uint32_t id) {
          if (seen[id] == mark) return;
          seen[id] = mark;
          if (meet(cache.shapes[all[id].shape].box, b)) found.push_back(id);
        });
    std::sort(found.begin(), found.end(), std::greater<uint32_t>());
  }
};

}  // namespace

int area_fill_cut(const void* key, const PolyListNode* voids, PolyListNode** pieces, void (*progress)()) {
  bool kept = g_fill.on;
  for (const PolyListNode* v = voids; v && kept; v = v->next) kept = box_is_its_own(v->poly);
  for (const PolyListNode* p = *pieces; p && kept; p = p->next) kept = box_is_its_own(p->poly);
  if (!kept) return poly_list_subtract(voids, pieces, progress);

  FillCache& cache = g_fill.cache_for(key);
  ++cache.stamp;
  std::vector<OvPoint>& scratch = g_fill.scratch;
  size_t void_count = 0;
  for (const PolyListNode* v = voids; v; v = v->next) ++void_count;

  // The pieces given, oldest (last in the list) first.
  std::vector<const GeoPoly*> given;
  for (const PolyListNode* p = *pieces; p; p = p->next) given.push_back(p->poly);
  Pieces live;
  Box area{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const GeoPoly* p : given)
    if (p->pts && p->box)
      area = {std::min(area.x1, p->box->x1), std::min(area.y1, p->box->y1), std::max(area.x2, p->box->x2),
              std::max(area.y2, p->box->y2)};
  if (area.x1 > area.x2) area = {0, 0, 0, 0};
  live.grid.reset(area.x1, area.y1, area.x2, area.y2, void_count);
  for (size_t i = given.size(); i-- > 0;) live.add(cache.intern(given[i], scratch), cache);
  poly_list_free(pieces);

  int status = 0;
  uint32_t mark = 0;
  for (const PolyListNode* v = voids; v; v = v->next) {
    ++mark;
    for (uint32_t id : live.thin) live.all[id].alive = false;
    live.thin.clear();
    const GeoPoly* cut = v->poly;
    if (!cut->pts) continue;
    const uint32_t vid = cache.intern(cut, scratch);
    const Box vb{cut->box->x1, cut->box->y1, cut->box->x2, cut->box->y2};
    live.meeting(vb, mark, cache);
    for (uint32_t id : live.found) {
      if (progress) progress();
      const Cut& c = cache.cut(live.all[id].shape, vid);
      if (c.contain) {
        live.all[id].alive = false;
        continue;
      }
      const uint32_t first = c.first, count = c.count;
      const int32_t r = c.r;
      for (uint32_t k = 0; k < count; ++k) {
        const uint32_t shape = cache.pushed[first + k];
        cache.shapes[shape].used = cache.stamp;
        live.add(shape, cache);
      }
      if (r > 0) live.all[id].alive = false;
      if (r < 0) status = -1;
    }
  }

  // Newest first, as the list runs.
  for (const Pieces::Piece& p : live.all)
    if (p.alive) poly_list_push(pieces, shape_poly(cache.shapes[p.shape]));
  cache.sweep();
  return status;
}

void area_fill_forget() { g_fill.forget(); }
void area_fill_kept(int32_t on) { g_fill.on = on != 0; }
