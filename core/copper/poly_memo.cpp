/*
 * Gives equal point lists one id per memo by hashing and comparing them, so operation results can
 * be stored under pairs of ids instead of polygons. A computation runs from begin to end:
 * interning, find, touch and keep put the current stamp on what they use, and end drops everything
 * with another stamp and recycles the freed ids. An id is therefore good only while its shape
 * keeps being stamped, and a longer-lived reference also needs the serial. The memos themselves
 * sit in one global table, by area key, which drops the least recently requested memo when full.
 */
#include "core/copper/poly_memo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "libs/graph/geo_objects.h"

PolyMemo::~PolyMemo() {
  for (Shape& s : shapes_) release(s);
}

// Shape has no destructor, so the index must be freed here before the slot is reset. The reset
// also clears live, hash and serial, which makes old guesses and names of this slot fail.
void PolyMemo::release(Shape& s) {
  if (s.index) ov_index_free(s.index);
  s = Shape{};
}

namespace {

uint64_t hash_start(size_t n) { return 1469598103934665603ull ^ n; }
// Both coordinates go through uint32_t so that a negative y cannot spread its sign into the x
// half: (1, -1) packs to 0x00000001FFFFFFFF.
uint64_t hash_step(uint64_t h, int32_t x, int32_t y) {
  h ^= (uint64_t)(uint32_t)x << 32 | (uint32_t)y;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ h >> 29;
}

}  // namespace

uint32_t PolyMemo::intern(const OvPoint* p, size_t n) {
  uint64_t h = hash_start(n);
  for (size_t i = 0; i < n; ++i) h = hash_step(h, p[i].x, p[i].y);
  return intern_hashed(p, n, h);
}

uint32_t PolyMemo::intern_hashed(const OvPoint* p, size_t n, uint64_t h) {
  // Equal hashes do not prove equal points, so each id in the bucket is compared in full. The
  // reference stays good to the end because nothing below changes by_hash_.
  std::vector<uint32_t>& same = by_hash_[h];
  for (uint32_t id : same) {
    Shape& s = shapes_[id];
    static_assert(sizeof(OvPoint) == 2 * sizeof(int32_t), "points compared as bytes");
    if (s.pts.size() == n && (n == 0 || std::memcmp(p, s.pts.data(), n * sizeof(OvPoint)) == 0)) {
      s.used = stamp_;
      return id;
    }
  }
  uint32_t id;
  if (!free_ids_.empty()) {
    id = free_ids_.back();
    free_ids_.pop_back();
  } else {
    id = (uint32_t)shapes_.size();
    shapes_.emplace_back();
  }
  // Taken only now, since emplace_back may have moved the shapes.
  Shape& s = shapes_[id];
  s.pts.assign(p, p + n);
  s.box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (size_t i = 0; i < n; ++i)
    s.box = {std::min(s.box.x1, p[i].x), std::min(s.box.y1, p[i].y), std::max(s.box.x2, p[i].x),
             std::max(s.box.y2, p[i].y)};
  // Shared by all memos, so a MemoName from a deleted memo cannot match a shape that has the same
  // id in another one.
  static uint64_t serials = 0;  // of every memo
  s.serial = ++serials;
  s.hash = h;
  s.live = true;
  s.used = stamp_;
  same.push_back(id);
  return id;
}

uint32_t PolyMemo::intern(const GeoPoly* poly) {
  scratch_.clear();
  for (const PntNode* p = poly->pts; p; p = p->next) scratch_.push_back({p->x, p->y});
  return intern(scratch_.data(), scratch_.size());
}

uint32_t PolyMemo::intern(const GeoPoly* poly, bool* own) {
  // One walk: the points, their hash (the count comes last, as the hash
  // starts from it) and their box, started as pnt_list_box starts.
  scratch_.clear();
  uint64_t h = 0;
  int32_t x1 = GEO_EXTENT, y1 = GEO_EXTENT, x2 = -GEO_EXTENT, y2 = -GEO_EXTENT;
  for (const PntNode* p = poly->pts; p; p = p->next) {
    scratch_.push_back({p->x, p->y});
    x1 = std::min(x1, p->x), y1 = std::min(y1, p->y), x2 = std::max(x2, p->x), y2 = std::max(y2, p->y);
  }
  h = hash_start(scratch_.size());
  for (const OvPoint& p : scratch_) h = hash_step(h, p.x, p.y);
  const GeoBox* b = poly->box;
  *own = !poly->pts || (b && b->x1 == x1 && b->y1 == y1 && b->x2 == x2 && b->y2 == y2);
  return intern_hashed(scratch_.data(), scratch_.size(), h);
}

uint32_t PolyMemo::intern_like(const GeoPoly* poly, uint32_t guess, bool* own) {
  // A stale guess does no harm: a freed slot is not live, and a reused one has to pass the point
  // comparison.
  if (guess < shapes_.size() && shapes_[guess].live) {
    Shape& s = shapes_[guess];
    const OvPoint* q = s.pts.data();
    const OvPoint* end = q + s.pts.size();
    const PntNode* p = poly->pts;
    // A point compared as one word: x and y lie side by side in both.
    static_assert(offsetof(PntNode, y) == offsetof(PntNode, x) + sizeof(int32_t) &&
                      offsetof(OvPoint, y) == offsetof(OvPoint, x) + sizeof(int32_t),
                  "points compared as words");
    // Equality needs both sequences to run out together; a mismatch or a shorter side leaves p or
    // q short of its end and falls back to hashing.
    for (; p && q != end; p = p->next, ++q) {
      uint64_t a, b;
      std::memcpy(&a, &p->x, sizeof a);
      std::memcpy(&b, &q->x, sizeof b);
      if (a != b) break;
    }
    // The box of the points is the shape's; pnt_list_box gives it as well
    // within the extent it starts from.
    if (!p && q == end && (!poly->pts || in_extent(s.box))) {
      *own = own_box(poly, s.box);
      s.used = stamp_;
      return guess;
    }
  }
  return intern(poly, own);
}

// Outside this range the two ways of computing a box differ: with all points right of GEO_EXTENT,
// the walk in intern leaves x1 at GEO_EXTENT, while the shape's box has the true minimum.
bool PolyMemo::in_extent(const MemoBox& b) {
  return b.x1 >= -GEO_EXTENT && b.y1 >= -GEO_EXTENT && b.x2 <= GEO_EXTENT && b.y2 <= GEO_EXTENT;
}

bool PolyMemo::own_box(const GeoPoly* poly, const MemoBox& b) {
  const GeoBox* g = poly->box;
  return !poly->pts || (g && g->x1 == b.x1 && g->y1 == b.y1 && g->x2 == b.x2 && g->y2 == b.y2);
}

uint32_t PolyMemo::intern_named(const GeoPoly* poly, MemoName* name, uint32_t guess, bool* own) {
  if (name->id < shapes_.size()) {
    Shape& s = shapes_[name->id];
    // The serial catches an id that was freed and given to other points since the name was set.
    if (s.live && s.serial == name->serial && (!poly->pts || in_extent(s.box))) {
      *own = own_box(poly, s.box);
      s.used = stamp_;
      return name->id;
    }
  }
  const uint32_t id = intern_like(poly, guess, own);
  *name = {id, shapes_[id].serial};
  return id;
}

OvRingIndex* PolyMemo::index(uint32_t id) {
  Shape& s = shapes_[id];
  // A separate flag, not a null test, so that a null index is remembered and not built again at
  // each call.
  if (!s.indexed) {
    s.index = ov_index_new(s.pts.data(), (int32_t)s.pts.size());
    s.indexed = true;
  }
  return s.index;
}

GeoPoly* PolyMemo::poly(uint32_t id) const {
  GeoPoly* poly = poly_new();
  PntNode* last = nullptr;
  for (const OvPoint& p : shapes_[id].pts) last = pnt_list_insert(&poly->pts, last, p.x, p.y);
  poly_update_box(poly);
  return poly;
}

bool PolyMemo::find_made(const Args& args, uint32_t* id) {
  auto at = made_by_.find(args);
  if (at == made_by_.end()) return false;
  at->second.used = stamp_;
  // The outline needs the stamp as well as the entry; otherwise end would keep the entry but free
  // the id it returns.
  shapes_[at->second.id].used = stamp_;
  *id = at->second.id;
  return true;
}

void PolyMemo::keep_made(const Args& args, uint32_t id) { made_by_[args] = {id, stamp_}; }

const PolyMemo::Result* PolyMemo::find(Op op, uint32_t a, uint32_t b) {
  // The key is ordered: a = 2, b = 5 gives 0x0000000200000005, a different entry from a = 5, b =
  // 2. The operands are not stamped here, so their interning in this computation must have done
  // it, or a freed id could be reused under a kept key.
  auto at = results_[op].find((uint64_t)a << 32 | b);
  if (at == results_[op].end()) return nullptr;
  touch(at->second);
  return &at->second;
}

void PolyMemo::touch(const Result& res) {
  res.used = stamp_;
  for (uint32_t k = 0; k < res.count; ++k) shapes_[made_[res.first + k]].used = stamp_;
}

const PolyMemo::Result& PolyMemo::keep(Op op, uint32_t a, uint32_t b, int32_t r, bool flag,
                                       const std::vector<uint32_t>& made) {
  // first is the length of made_ before the append: with 10 ids there and 3 new ones, the result
  // covers 10 to 12. Ids of a replaced result stay behind until end packs the array.
  Result res{r, flag, (uint32_t)made_.size(), (uint32_t)made.size(), stamp_};
  made_.insert(made_.end(), made.begin(), made.end());
  return results_[op].insert_or_assign((uint64_t)a << 32 | b, res).first->second;
}

void PolyMemo::end() {
  ++ends_;
  for (auto it = made_by_.begin(); it != made_by_.end();)
    it = it->second.used == stamp_ ? std::next(it) : made_by_.erase(it);
  for (auto& results : results_)
    for (auto it = results.begin(); it != results.end();)
      it = it->second.used == stamp_ ? std::next(it) : results.erase(it);
  // Runs after the stale results are gone. The id must leave its hash bucket before release, which
  // clears the hash needed to find that bucket.
  for (uint32_t id = 0; id < shapes_.size(); ++id) {
    Shape& s = shapes_[id];
    if (!s.live || s.used == stamp_) continue;
    std::vector<uint32_t>& same = by_hash_[s.hash];
    same.erase(std::find(same.begin(), same.end(), id));
    if (same.empty()) by_hash_.erase(s.hash);
    release(s);
    free_ids_.push_back(id);
  }
  // The outlines made by the results kept, packed again.
  std::vector<uint32_t> packed;
  // Each surviving range is copied and its first rewritten: if ranges 0..1 and 6..8 survive and
  // are visited in that order, the second now starts at 2. Offsets read before end are no longer
  // good.
  for (auto& results : results_)
    for (auto& [k, res] : results) {
      const uint32_t at = (uint32_t)packed.size();
      packed.insert(packed.end(), made_.begin() + res.first, made_.begin() + res.first + res.count);
      res.first = at;
    }
  made_ = std::move(packed);
}

namespace {

// A few areas' memos, of the last refilled ones.
constexpr size_t KEPT_AREAS = 16;

struct Memos {
  uint64_t clock = 0;
  struct Entry {
    const void* key;
    uint64_t age;
    PolyMemo* memo;
  };
  std::vector<Entry> all;
  bool on = true;
  uint32_t generation = 0;
};
// Never destroyed: the prepared rings must not outlive the overlay's state.
Memos& g_memos = *new Memos;

}  // namespace

// The key is only compared, never read through. The returned reference lasts until
// poly_memo_forget or until a call for a new key evicts this memo.
PolyMemo& poly_memo_for(const void* key) {
  Memos& m = g_memos;
  for (Memos::Entry& e : m.all)
    if (e.key == key) {
      e.age = ++m.clock;
      return *e.memo;
    }
  if (m.all.size() >= KEPT_AREAS) {
    // With 16 memos held, a 17th key deletes the one with the smallest age, along with its shapes
    // and prepared indexes.
    auto oldest = std::min_element(m.all.begin(), m.all.end(),
                                   [](const Memos::Entry& a, const Memos::Entry& b) { return a.age < b.age; });
    delete oldest->memo;
    m.all.erase(oldest);
  }
  m.all.push_back({key, ++m.clock, new PolyMemo});
  return *m.all.back().memo;
}

void poly_memo_forget() {
  for (Memos::Entry& e : g_memos.all) delete e.memo;
  g_memos.all.clear();
  // Tells holders of ids or references from the deleted memos to drop them; the on setting is left
  // as it was.
  ++g_memos.generation;
}

uint32_t poly_memo_generation() { return g_memos.generation; }

// Only stores the setting: poly_memo_for hands out memos either way, so the choice to use them
// rests with whoever reads poly_memo_kept.
void poly_memo_keep(int32_t on) { g_memos.on = on != 0; }
bool poly_memo_kept() { return g_memos.on; }
