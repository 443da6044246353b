#include "core/copper/area_fill.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "core/copper/box_grid.h"
#include "core/copper/poly_memo.h"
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

bool meet(const MemoBox& a, const MemoBox& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}
bool same_box(const MemoBox& a, const MemoBox& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Pieces of at least this many points are cut through a prepared ring, as
// poly_list_subtract cuts them.
constexpr size_t INDEX_POINTS = 64;

// Cuts void v out of piece a (their boxes meet; both have points), as
// poly_list_subtract does: flag when the two hold each other (the piece
// goes); else the subtraction's answer (> 0: the piece goes) and the
// pieces it pushes, in push order.
const PolyMemo::Result& cut(PolyMemo& memo, uint32_t a, uint32_t v) {
  if (const PolyMemo::Result* kept = memo.find(PolyMemo::CUT, a, v)) return *kept;
  std::vector<uint32_t> made;
  // Only outlines of one box can hold each other.
  if (same_box(memo.box(v), memo.box(a))) {
    GeoPoly *cut = memo.poly(v), *piece = memo.poly(a);
    const bool contain = poly_contain_each_other(cut, piece) != 0;
    poly_free(cut);
    poly_free(piece);
    if (contain) return memo.keep(PolyMemo::CUT, a, v, 0, true, made);
  }
  const std::vector<OvPoint>&pa = memo.points(a), &pv = memo.points(v);
  int n = -2;
  if (pa.size() >= INDEX_POINTS)
    if (OvRingIndex* index = memo.index(a)) n = ov_run_indexed(index, pv.data(), (int32_t)pv.size());
  if (n == -2) n = ov_run(pa.data(), (int32_t)pa.size(), pv.data(), (int32_t)pv.size(), OV_DIFF);
  int32_t r;
  if (n < 0) {
    r = -1;
  } else if (!ov_overlap()) {
    r = 0;
  } else if (n == 0) {
    r = 1;
  } else if (!ov_contact()) {
    // The void lies inside the piece, apart from its border: a copy of it
    // (poly_copy drops repeated points) is kept as a piece of its own, a
    // hole of the fill.
    std::vector<OvPoint> copy;
    for (const OvPoint& p : memo.points(v))
      if (copy.empty() || copy.back().x != p.x || copy.back().y != p.y) copy.push_back(p);
    made.push_back(copy.size() == pv.size() ? v : memo.intern(copy.data(), copy.size()));
    r = 0;
  } else {
    // Interning runs nothing: the loops stay readable.
    for (int32_t i = 0; i < n; ++i) {
      int32_t m = 0;
      const OvPoint* p = ov_loop_points(i, &m);
      made.push_back(memo.intern(p, (size_t)m));
    }
    r = n;
  }
  return memo.keep(PolyMemo::CUT, a, v, r, false, made);
}

// Fills of fewer voids are cut fast enough without keeping the cuts.
constexpr size_t MEMO_VOIDS = 16;
// Pieces marked beyond these: the rest of a fill is cut, not taken again.
constexpr size_t MARKED = 256;
// Voids of the last fill passed over at most when matching a void.
constexpr uint32_t SKIPPED = 64;

// The living pieces of one fill, with a grid over their boxes.
struct Pieces {
  struct Piece {
    uint32_t shape;
    uint32_t seen;  // last void that found it
    bool alive;
  };
  std::vector<Piece> all;      // in the order made: the list is newest first
  // Over the boxes of the pieces made before grid_upto; the later ones go in
  // when a void is next sought there (most voids of a refill take their
  // last cuts again and seek nothing).
  BoxGrid grid;
  size_t grid_upto = 0;
  std::vector<uint32_t> thin;  // living pieces of fewer than two points
  std::vector<uint32_t> found;

  // Empty again, keeping the room of the vectors and the grid's cells.
  void clear() {
    all.clear();
    grid_upto = 0;
    thin.clear();
    found.clear();
  }
  void add(uint32_t shape, const PolyMemo& memo) {
    const uint32_t id = (uint32_t)all.size();
    all.push_back({shape, 0, true});
    if (memo.points(shape).size() < 2) thin.push_back(id);
  }
  // The living pieces whose boxes meet b, newest first.
  void meeting(const MemoBox& b, uint32_t mark, const PolyMemo& memo) {
    // A piece gone before it came into the grid would only be dropped from
    // its cells there.
    for (; grid_upto < all.size(); ++grid_upto)
      if (all[grid_upto].alive && memo.points(all[grid_upto].shape).size() >= 2) {
        const MemoBox& g = memo.box(all[grid_upto].shape);
        grid.add((uint32_t)grid_upto, g.x1, g.y1, g.x2, g.y2);
      }
    found.clear();
    grid.visit(
        b.x1, b.y1, b.x2, b.y2, [&](uint32_t id) { return all[id].alive; },
        [&](uint32_t id) {
          if (all[id].seen == mark) return;
          all[id].seen = mark;
          if (meet(memo.box(all[id].shape), b)) found.push_back(id);
        });
    std::sort(found.begin(), found.end(), std::greater<uint32_t>());
  }
};

// What a fill did, void by void, for the next fill of the area. Pieces are
// known by their place in the order made.
struct CutJournal {
  bool valid = false;
  uint64_t ends = 0;  // the memo's computations ended after it (another one ending: not valid)
  std::vector<uint32_t> given, vids;  // the pieces given (oldest first) and the voids (NO_POINTS too)
  // Before each void and after the last: the pieces made so far, and where
  // its cuts and its pieces gone begin in cuts and gone.
  struct At {
    uint32_t start, cuts, gone;
  };
  std::vector<At> at;
  // The cuts, void after void, newest piece first, each with its piece.
  struct Cut {
    const PolyMemo::Result* r;
    uint32_t piece;
  };
  std::vector<Cut> cuts;
  std::vector<uint32_t> gone;  // pieces gone, void after void
  void clear() {
    valid = false;
    for (auto* v : {&given, &vids, &gone}) v->clear();
    at.clear();
    cuts.clear();
  }
};
struct CutJournals {
  CutJournal last, now;
};
constexpr uint32_t NONE = UINT32_MAX;

// Shapes interned in about the order of a list of the last computation:
// each polygon is tried on the shape after the last one found in it.
struct Guesses {
  PolyMemo& memo;
  const std::vector<uint32_t>& order;
  std::vector<uint32_t> at;  // shape -> place in order + 1 (0: none)
  size_t next = 0;
  Guesses(PolyMemo& m, const std::vector<uint32_t>& o) : memo(m), order(o) {
    uint32_t top = 0;
    for (uint32_t id : order) top = std::max(top, id + 1);
    at.assign(top, 0);
    for (size_t i = 0; i < order.size(); ++i) at[order[i]] = (uint32_t)i + 1;
  }
  uint32_t intern(const GeoPoly* poly, bool* own) {
    return found(memo.intern_like(poly, next < order.size() ? order[next] : UINT32_MAX, own));
  }
  uint32_t intern(const GeoPoly* poly, MemoName* name, bool* own) {
    return found(memo.intern_named(poly, name, next < order.size() ? order[next] : UINT32_MAX, own));
  }
  uint32_t found(uint32_t id) {
    if (id < at.size() && at[id]) next = at[id];
    return id;
  }
};

}  // namespace

int area_fill_cut(const void* key, const PolyListNode* voids, PolyListNode** pieces, void (*progress)(),
                  PolyListNode** last) {
  std::vector<const GeoPoly*> all;
  for (const PolyListNode* v = voids; v; v = v->next) all.push_back(v->poly);
  return area_fill_cut(key, all, pieces, progress, last);
}

int area_fill_cut(const void* key, const std::vector<const GeoPoly*>& voids, PolyListNode** pieces,
                  void (*progress)(), PolyListNode** last, MemoName* const* names) {
  const size_t void_count = voids.size();
  bool kept = poly_memo_kept() && void_count >= MEMO_VOIDS;
  PolyMemo* kept_memo = kept ? &poly_memo_for(key) : nullptr;
  // Every void and piece interned, its box checked in the same walk:
  // poly_list_subtract reads the polygon's own box, which must be that of
  // its points for a cut to be kept by the points alone (else the cut goes
  // the reference way).
  constexpr uint32_t NO_POINTS = UINT32_MAX;
  std::vector<uint32_t> vids;
  std::vector<const GeoPoly*> given;  // the pieces given, oldest (last in the list) first
  std::vector<uint32_t> given_ids;
  if (kept) {
    kept_memo->begin();
    vids.reserve(void_count);
    // Most voids are those of the last fill, in the same order: each is
    // tried first on the one after the last void found again.
    Guesses guess(*kept_memo, kept_memo->last_in);
    for (size_t i = 0; i < void_count && kept; ++i) {
      bool own = true;
      MemoName* name = names ? names[i] : nullptr;
      vids.push_back(!voids[i]->pts ? NO_POINTS
                     : name         ? guess.intern(voids[i], name, &own)
                                    : guess.intern(voids[i], &own));
      kept = own;
    }
    for (const PolyListNode* p = *pieces; p; p = p->next) given.push_back(p->poly);
    for (size_t i = given.size(); kept && i-- > 0;) {
      bool own = true;
      given_ids.push_back(kept_memo->intern(given[i], &own));
      kept = own;
    }
  }
  if (!kept) {
    poly_list_free(last);
    // A list of the voids as they are (the subtraction only reads them).
    std::vector<PolyListNode> list(void_count);
    for (size_t i = 0; i < void_count; ++i)
      list[i] = {i + 1 < void_count ? &list[i + 1] : nullptr, const_cast<GeoPoly*>(voids[i])};
    return poly_list_subtract(list.empty() ? nullptr : list.data(), pieces, progress);
  }

  PolyMemo& memo = *kept_memo;
  static Pieces live;  // kept for the next fill
  live.clear();
  if (!memo.cut_journal) memo.cut_journal = std::make_shared<CutJournals>();
  CutJournals& journals = *static_cast<CutJournals*>(memo.cut_journal.get());
  const CutJournal& was = journals.last;
  CutJournal& now = journals.now;
  now.clear();
  MemoBox area{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const GeoPoly* p : given)
    if (p->pts)
      area = {std::min(area.x1, p->box->x1), std::min(area.y1, p->box->y1), std::max(area.x2, p->box->x2),
              std::max(area.y2, p->box->y2)};
  if (area.x1 > area.x2) area = {0, 0, 0, 0};
  live.grid.reset(area.x1, area.y1, area.x2, area.y2, void_count);
  auto add = [&](uint32_t shape) { live.add(shape, memo); };
  for (uint32_t id : given_ids) add(id);
  poly_list_free(pieces);

  // Most voids are the last fill's, in the same order: each void here is
  // matched with one of the same shape there, in order (a few skipped on
  // either side). A piece given, or made by a cut taken again, stands for
  // the last fill's piece it is (to_now); every other piece made here, and
  // every piece here whose one there was taken otherwise than here (by a
  // void not matched, or matched and cut here), is marked. A matched void
  // does what it did in the last fill when every piece it cut there stands
  // here, living, and no marked living piece meets its box: a living piece
  // here that meets it and is not marked stands for one that lived there
  // and met it (pieces of fewer than two points meet nothing), so the same
  // pieces meet it in the same order (made in the same order) and their
  // cuts are the same. Those cuts are taken again, the others made.
  const size_t nv = vids.size(), n_last = was.vids.size();
  bool follow = was.valid && was.ends == memo.ends() && was.given == given_ids;
  std::vector<uint32_t> match(nv, NONE);  // the last fill's void of each void
  if (follow) {
    uint32_t top = 0;
    for (uint32_t v : was.vids)
      if (v != NO_POINTS) top = std::max(top, v + 1);
    // Per shape, its voids there in order.
    std::vector<uint32_t> at(top, NONE), then(n_last, NONE);
    for (size_t j = n_last; j-- > 0;)
      if (was.vids[j] != NO_POINTS) {
        then[j] = at[was.vids[j]];
        at[was.vids[j]] = (uint32_t)j;
      }
    size_t from = 0;
    for (size_t k = 0; k < nv; ++k) {
      if (vids[k] == NO_POINTS || vids[k] >= top) continue;
      uint32_t& c = at[vids[k]];
      while (c != NONE && c < from) c = then[c];
      if (c == NONE || c - from > SKIPPED) continue;
      match[k] = c;
      from = (size_t)c + 1;
      c = then[c];
    }
  }
  size_t accounted = 0;  // the last fill's voids before this are matched or marked
  std::vector<uint32_t> to_now(follow ? was.at.back().start : 0, NONE);  // last fill's piece -> here
  for (uint32_t i = 0; follow && i < given_ids.size(); ++i) to_now[i] = i;
  std::vector<uint32_t> marked;
  MemoBox near{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};  // of every marked piece
  auto mark = [&](uint32_t id) {
    const uint32_t shape = live.all[id].shape;
    if (memo.points(shape).size() < 2) return;  // meets nothing
    marked.push_back(id);
    const MemoBox& b = memo.box(shape);
    near = {std::min(near.x1, b.x1), std::min(near.y1, b.y1), std::max(near.x2, b.x2), std::max(near.y2, b.y2)};
    if (marked.size() > MARKED) follow = false;  // the rest is made
  };
  // The last fill's void k was not taken again: what it took is marked here.
  auto mark_taken_by = [&](size_t k) {
    for (uint32_t g = was.at[k].gone; g < was.at[k + 1].gone; ++g)
      if (to_now[was.gone[g]] != NONE) mark(to_now[was.gone[g]]);
  };
  auto clean = [&](const MemoBox& b, size_t k) {
    // Every piece it cut there stands here, living.
    for (uint32_t c = was.at[k].cuts; c < was.at[k + 1].cuts; ++c) {
      const uint32_t id = to_now[was.cuts[c].piece];
      if (id == NONE || !live.all[id].alive) return false;
    }
    if (!meet(near, b)) return true;
    for (uint32_t id : marked)
      if (live.all[id].alive && meet(memo.box(live.all[id].shape), b)) return false;
    return true;
  };
  auto take = [&](uint32_t id) {
    live.all[id].alive = false;
    now.gone.push_back(id);
  };

  int status = 0;
  // A cut's result in the pieces: the piece cut taken, or what the cut made
  // added (made is told each one's place) and the piece taken where it went.
  auto apply = [&](const PolyMemo::Result& r, uint32_t id, auto&& made) {
    now.cuts.push_back({&r, id});
    if (r.flag) {
      take(id);
      return;
    }
    for (uint32_t m = 0; m < r.count; ++m) {
      const auto at = (uint32_t)live.all.size();
      add(memo.made(r, m));
      made(at);
    }
    if (r.r > 0) take(id);
    if (r.r < 0) status = -1;
  };
  uint32_t seen = 0;
  for (size_t k = 0; k < nv; ++k) {
    const uint32_t vid = vids[k];
    ++seen;
    now.at.push_back({(uint32_t)live.all.size(), (uint32_t)now.cuts.size(), (uint32_t)now.gone.size()});
    for (uint32_t id : live.thin) take(id);
    live.thin.clear();
    if (vid == NO_POINTS) continue;
    const size_t k_last = follow ? match[k] : NONE;
    if (k_last != NONE)  // those not matched before it
      for (; accounted < k_last && follow; ++accounted) mark_taken_by(accounted);
    accounted = k_last != NONE ? k_last + 1 : accounted;
    const MemoBox& vb = memo.box(vid);
    if (k_last != NONE && follow && clean(vb, k_last)) {
      uint32_t made_last = was.at[k_last].start;
      for (uint32_t c = was.at[k_last].cuts; c < was.at[k_last + 1].cuts; ++c) {
        if (progress) progress();
        memo.touch(*was.cuts[c].r);
        apply(*was.cuts[c].r, to_now[was.cuts[c].piece], [&](uint32_t at) { to_now[made_last++] = at; });
      }
      continue;
    }
    live.meeting(vb, seen, memo);
    for (uint32_t id : live.found) {
      if (progress) progress();
      apply(cut(memo, live.all[id].shape, vid), id, [&](uint32_t at) {
        if (follow) mark(at);
      });
    }
    if (follow && k_last != NONE) mark_taken_by(k_last);
  }
  now.at.push_back({(uint32_t)live.all.size(), (uint32_t)now.cuts.size(), (uint32_t)now.gone.size()});
  now.given = given_ids;
  now.vids = vids;
  now.valid = true;

  // Newest first, as the list runs; a piece of the last fill with the same
  // points (and so the same box) serves again.
  // By shape: the nodes of each shape chained (a taken one is null).
  struct Lent {
    uint32_t shape;
    PolyListNode* node;
    uint32_t next;  // the shape's next + 1 (0: none)
  };
  static std::vector<Lent> lent;
  static std::vector<uint32_t> first;  // shape -> its first + 1 (0: none); all 0 between fills
  lent.clear();
  Guesses guess(memo, memo.last_out);
  while (PolyListNode* n = *last) {
    *last = n->next;
    n->next = nullptr;
    bool own = false;
    const uint32_t id = n->poly ? guess.intern(n->poly, &own) : 0;
    if (!own) {
      poly_list_node_free(n);
      continue;
    }
    if (first.size() <= id) first.resize((size_t)id + 1, 0);
    lent.push_back({id, n, first[id]});
    first[id] = (uint32_t)lent.size();
  }
  for (const Pieces::Piece& p : live.all) {
    if (!p.alive) continue;
    const uint32_t k = p.shape < first.size() ? first[p.shape] : 0;
    if (k == 0) {
      poly_list_push(pieces, memo.poly(p.shape));
      continue;
    }
    Lent& l = lent[k - 1];
    first[p.shape] = l.next;
    PolyListNode* n = l.node;
    l.node = nullptr;
    n->next = *pieces;
    *pieces = n;
  }
  for (Lent& l : lent) {
    first[l.shape] = 0;
    if (l.node) poly_list_node_free(l.node);
  }
  lent.clear();
  memo.last_in.clear();
  for (uint32_t vid : vids)
    if (vid != NO_POINTS) memo.last_in.push_back(vid);
  memo.last_out.clear();
  for (size_t i = live.all.size(); i-- > 0;)
    if (live.all[i].alive) memo.last_out.push_back(live.all[i].shape);
  std::swap(journals.last, journals.now);
  memo.end();
  journals.last.ends = memo.ends();
  return status;
}
