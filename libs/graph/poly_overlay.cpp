// Exact overlay of two outlines (see poly_overlay.h for the contract).
//
// A run, step by step:
//  1. Edges whose box misses the interaction box (the common part of the two
//     outline boxes, grown by a few units) are passive: they cannot meet the
//     other outline and are carried over whole. The rest are active.
//  2. Hot pixels: the end points of active edges and their proper crossings
//     rounded to the grid. Every active edge is led through the centres of
//     the hot pixels it passes (snap rounding), and a fragment is split at
//     any hot centre lying exactly on it; afterwards fragments meet only at
//     shared end points or coincide.
//  3. Coincident fragments form a group. The even-odd parity of a and b on
//     the right of a group is passed on from the faces around its ends, one
//     ray settling each connected part; else it comes from a ray cast, all
//     rays at once by one sweep (each ray alone when the pieces meet other
//     than at shared end points). A passive chain (a run of passive edges between active ones)
//     is measured by rays at both its ends and keeps that parity throughout: outlines are taken not to cross
//     themselves away from the other outline. A group or piece is kept when
//     the result differs on its two sides, turned so that the result lies
//     on its right.
//  4. The kept edges are linked into loops: along the ring inside passive
//     chains, elsewhere turning at every vertex to the first edge
//     counter-clockwise from the way back, so that loops that only touch
//     stay apart.
// When a check fails (the two ends of a passive chain disagree, as at a
// spike or a vertex the outline visits twice; a loop cannot be closed) the
// run is repeated with every edge active; when that fails too the run fails.
#include "libs/graph/poly_overlay.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using i128 = __int128;

// Edge i runs from point i of ring_pts to the next point of its ring: the
// ring points and an active flag are all that is stored of the edges (8
// bytes an edge to walk on a large run); an OvEdge is only passed around.
struct OvEdge {
  OvPoint p, q;    // from p to q along the ring
  uint8_t poly;    // 0 outline a, 1 outline b
  int32_t ring;    // ring number
};

// 32 bytes, two to a cache line: large runs still read some pieces far from
// ring order (the rays' buckets, the ends of passive chains).
struct OvPiece {
  OvPoint p, q;    // from p to q along the ring
  uint8_t poly;    // 0 a, 1 b
  uint8_t active;  // a snapped fragment (else a passive edge)
  uint8_t right;   // of a passive piece: parity on the right (bit 0 inside a, bit 1 inside b)
  int32_t ring;    // ring number
  int32_t rp, rq;  // places of p and q in the hot pixels, -1 where not known
};

struct OvGroup {
  OvPoint lo, hi;    // end points, lo before hi in x, then y
  uint8_t cnt;       // parity of the number of members per outline (bits as above)
  uint8_t right;     // parity on the right of lo -> hi
  int32_t rlo, rhi;  // places of lo and hi among the piece ends (point_place)
};

struct OvHit {
  i128 t;        // position along the edge
  OvPoint h;     // hot pixel centre
  int32_t rank;  // its place in the hot pixels
};

struct OvOut {
  OvPoint p, q;     // kept edge, result on its right
  int32_t piece;    // the passive piece it comes from, -1 for a group
  uint8_t reverse;  // runs against its piece
  int32_t rp, rq;   // places of p and q among the piece ends, where it comes from a group
};

// The kept edge after a group's kept edge on its loop where it is the only
// one starting at its end, and that edge's start; next -1 where the linking
// looks among several.
struct LinkStep {
  int32_t next;
  OvPoint next_p;
};

struct OvKey {
  int32_t rlo, rhi;  // undirected end points of an active piece: their places (point_place)
  uint32_t piece : 31;
  uint32_t poly : 1;  // its outline
};

struct Box64 {
  int64_t x1, y1, x2, y2;
};

// Where a sorted run of n coordinates reaches each bucket of 2^shift units
// from lo: a look-up narrowed to one bucket before the binary search.
struct Directory {
  int64_t lo = 0;
  int shift = 0;
  std::vector<int32_t> first;  // first[b]: first item of bucket b or later; buckets + 1 entries

  template <class Coord>
  void build(size_t n, Coord coord) {
    first.clear();
    if (n == 0) return;
    lo = coord(0);
    const int64_t span = coord(n - 1) - lo + 1;
    shift = 0;
    while ((span >> shift) > (int64_t)n) ++shift;
    const int64_t buckets = ((span - 1) >> shift) + 1;
    first.assign((size_t)buckets + 1, 0);
    for (size_t i = 0; i < n; ++i) ++first[(size_t)((coord(i) - lo) >> shift) + 1];
    for (int64_t b = 0; b < buckets; ++b) first[b + 1] += first[b];
  }
  // The items whose coordinate may equal c: [*from, *to).
  void range(int64_t c, size_t n, size_t* from, size_t* to) const {
    if (c < lo) {
      *from = *to = 0;
      return;
    }
    const int64_t b = (c - lo) >> shift;
    if (b + 1 >= (int64_t)first.size()) {
      *from = *to = n;
      return;
    }
    *from = (size_t)first[b];
    *to = (size_t)first[b + 1];
  }
};

// An active edge as the pair search sees it: its box, and where its ends lie
// in it.
struct EdgeSpan {
  int32_t x1, x2, y1, y2;
  int32_t edge;
  uint8_t flags;  // bit 0: p at x2 (else x1), bit 1: p at y2, q at the other corner; bit 2: outline b
};
inline OvPoint span_p(const EdgeSpan& s) { return {(s.flags & 1) ? s.x2 : s.x1, (s.flags & 2) ? s.y2 : s.y1}; }
inline OvPoint span_q(const EdgeSpan& s) { return {(s.flags & 1) ? s.x1 : s.x2, (s.flags & 2) ? s.y1 : s.y2}; }

// A kept edge starting where pieces meet, by its points' keys (pt_key).
struct Junction {
  uint64_t p, q;
  int32_t out;
  int32_t rp;  // place of p among the piece ends (point_place)
};

// A point's key and what it stands for while the hot pixels are sorted.
struct HotEntry {
  uint64_t key;
  int32_t tag;
};

std::vector<uint32_t> g_radix_count;  // radix sort scratch
std::vector<size_t> g_run_starts;     // merge_runs scratch
bool g_plain_steps = false;           // ov_plain_steps
// Ring grid scratch: each point's column and row, and the cells' fill marks.
std::vector<int32_t> g_grid_col, g_grid_row, g_grid_fill;

struct OverlayState {
  std::vector<OvPoint> ring_pts;      // points of every ring without repeats, rings of a first
  std::vector<int32_t> ring_first;    // ring r is [ring_first[r], ring_first[r + 1]) of ring_pts
  std::vector<uint8_t> ring_poly;     // outline (0 a, 1 b) of each ring
  int32_t ring_count[2];              // rings of each outline
  std::vector<uint8_t> edge_active;   // of each edge (one per point of ring_pts): it meets the interaction box
  std::vector<int32_t> order;         // active edges by smallest x (scratch)
  std::vector<OvPoint> hot;           // hot pixel centres, sorted, unique
  std::vector<OvPoint> hot_by_y;      // the same by y, then x
  std::vector<HotEntry> entries;      // hot pixels being sorted (scratch)
  std::vector<HotEntry> entries_tmp;  // radix sort scratch
  std::vector<int32_t> edge_rank;     // place in hot of each active edge's start, else -1
  std::vector<int32_t> y_rank;        // place in hot_by_y of each hot pixel
  Directory dir_x, dir_y;             // buckets of hot and of hot_by_y
  std::vector<EdgeSpan> spans;        // active edges by their low end along the sweep (scratch)
  std::vector<EdgeSpan> spans_tmp;    // radix sort scratch
  std::vector<OvHit> hits;            // hot pixels met by one edge (scratch)
  std::vector<OvPoint> chain;         // snapped points of one edge (scratch)
  std::vector<int32_t> chain_rank;    // their places in hot, -1 where not known (scratch)
  std::vector<int32_t> y_to_x;        // place in hot of each hot_by_y pixel
  std::vector<int32_t> rank_first;    // counting sort scratch, one entry per hot pixel and one more
  std::vector<OvKey> keys_tmp;        // counting sort scratch
  std::vector<uint64_t> extra_ends;   // piece ends off the hot pixels, by pt_key (scratch)
  std::vector<uint64_t> off_hot;      // scratch of the same
  std::vector<int32_t> hot_place;     // place of each hot pixel among those and the extra ends
  std::vector<int32_t> extra_place;   // place of each extra end among them all
  int32_t place_total;                // number of places
  std::vector<Junction> junctions_in; // junctions as found (scratch)
  std::vector<int32_t> junction_end;  // junctions starting at place r: [r ? junction_end[r - 1] : 0, junction_end[r])
  std::vector<OvPiece> pieces;        // pieces in ring order, rings of a first
  std::vector<int32_t> piece_first;   // pieces of ring r are [piece_first[r], piece_first[r + 1])
  std::vector<int32_t> piece_group;   // coincidence group of each active piece, else -1
  std::vector<int32_t> passive;       // the passive pieces, in order (few on large runs)
  std::vector<int32_t> off_rank;      // active pieces with an end off the hot pixels (rp or rq -1)
  std::vector<int32_t> groups_out;    // groups reaching out of the interaction box
  int64_t group_y2[2];                // least and greatest sum of a group's ends' y
  std::vector<OvPoint> place_pts;     // the point of each place, where there are extra ends
  std::vector<OvKey> group_keys;      // active pieces by the places of their ends (scratch)
  std::vector<OvGroup> groups;        // coincidence groups
  std::vector<int32_t> bucket_start;  // ray index: first item of each y bucket
  std::vector<int32_t> bucket_items;  // ray index: piece numbers per bucket
  int64_t bucket_ylo;                 // ray index: lowest y
  int64_t bucket_span;                // ray index: y extent + 1
  int64_t bucket_count;               // ray index: number of buckets
  int32_t bucket_shift;               // ray index: log2 of the bucket height
  std::vector<OvOut> out;             // kept edges
  std::vector<int32_t> piece_out;     // kept edge of each passive piece, else -1
  std::vector<Junction> junctions;    // kept edges starting where pieces meet, by start point
  int32_t group_out;                  // out holds the groups' kept edges first, this many
  std::vector<LinkStep> link_step;    // of each group's kept edge
  std::vector<uint8_t> out_used;      // kept edges already linked into a loop
  std::vector<int32_t> indexed;       // pieces in the ray index (scratch)
  int64_t ray_range;                  // pieces in the y range of the rays, level ones too
  std::vector<std::pair<int32_t, int32_t>> chains;  // passive chains: first piece, length
  std::vector<OvPoint> stack;         // one loop being cleaned (scratch)
  std::vector<OvPoint> walk;          // the loop as walked (scratch)
  std::vector<OvPoint> loop_pts;      // points of every loop
  std::vector<int32_t> loop_start;    // loop i is [loop_start[i], loop_start[i + 1])
  std::vector<uint8_t> loop_hole;     // counter-clockwise loops
  int64_t query_ylo, query_yhi;       // y range of the rays to cast
  bool box_forced;                    // a prepared run: the interaction box is forced_box
  Box64 forced_box;                   // interaction box of a prepared run
  Box64 active_box;                   // interaction box of the run: edges meeting it are active
  bool rays_all;                      // rays look at every piece, without the index
  uint8_t extra_bits;                 // parity of the rings left out, added to every ray
  std::vector<uint8_t> side_group;    // swept sides: of each group
  std::vector<uint8_t> side_piece;    // ... and of each passive piece
  std::vector<int32_t> seg_owner;     // swept segment: its group, else -1 - its piece
  bool face_sides;                    // the groups' sides are the faces' (FaceState), not in groups
  int classify_mode;                  // OV_CLASSIFY_AUTO, _RAYS or _SWEEP
  int overlap;                        // interiors of a and b meet
  int contact;                        // outlines of a and b meet
} g_ov;

constexpr int64_t OV_MARGIN = 4;  // growth of the interaction box

inline bool pt_eq(OvPoint a, OvPoint b) { return a.x == b.x && a.y == b.y; }
inline bool pt_less(OvPoint a, OvPoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }
inline int sgn(i128 v) { return (v > 0) - (v < 0); }
inline bool y_less(OvPoint a, OvPoint b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }
// The same as function objects, which the sorts and searches inline.
constexpr auto by_x = [](OvPoint a, OvPoint b) { return pt_less(a, b); };
constexpr auto by_y = [](OvPoint a, OvPoint b) { return y_less(a, b); };

i128 cross3(OvPoint a, OvPoint b, OvPoint c) {
  return (i128)((int64_t)b.x - a.x) * ((int64_t)c.y - a.y) - (i128)((int64_t)b.y - a.y) * ((int64_t)c.x - a.x);
}

i128 floor_div(i128 a, i128 b) {
  i128 q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// num / den rounded to the nearest integer, halves upwards.
int32_t round_ratio(i128 num, i128 den) {
  if (den < 0) {
    num = -num;
    den = -den;
  }
  return (int32_t)floor_div(2 * num + den, 2 * den);
}

void clear_rings() {
  g_ov.ring_pts.clear();
  g_ov.ring_first.assign(1, 0);
  g_ov.ring_poly.clear();
  g_ov.ring_count[0] = g_ov.ring_count[1] = 0;
}

// Adds one ring of outline k; a ring of fewer than two distinct points is
// left out.
void load_ring(int k, const OvPoint* pts, int32_t n) {
  std::vector<OvPoint>& r = g_ov.ring_pts;
  size_t start = r.size();
  for (int32_t i = 0; i < n; ++i)
    if (r.size() == start || !pt_eq(r.back(), pts[i])) r.push_back(pts[i]);
  while (r.size() > start + 1 && pt_eq(r.back(), r[start])) r.pop_back();
  if (r.size() < start + 2) {
    r.resize(start);
    return;
  }
  g_ov.ring_first.push_back((int32_t)r.size());
  g_ov.ring_poly.push_back((uint8_t)k);
  ++g_ov.ring_count[k];
}

int32_t ring_total() { return (int32_t)g_ov.ring_poly.size(); }

// The box of every ring of outline k.
Box64 outline_box(int k) {
  Box64 b{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (int32_t r = 0; r < ring_total(); ++r) {
    if (g_ov.ring_poly[r] != k) continue;
    for (int32_t i = g_ov.ring_first[r]; i < g_ov.ring_first[r + 1]; ++i) {
      const OvPoint& p = g_ov.ring_pts[i];
      b.x1 = std::min<int64_t>(b.x1, p.x);
      b.y1 = std::min<int64_t>(b.y1, p.y);
      b.x2 = std::max<int64_t>(b.x2, p.x);
      b.y2 = std::max<int64_t>(b.y2, p.y);
    }
  }
  return b;
}

// The common part of the two outline boxes, grown by the margin.
Box64 interaction_box(const Box64& a, const Box64& b) {
  return {std::max(a.x1, b.x1) - OV_MARGIN, std::max(a.y1, b.y1) - OV_MARGIN, std::min(a.x2, b.x2) + OV_MARGIN,
          std::min(a.y2, b.y2) + OV_MARGIN};
}

bool edge_meets(OvPoint p, OvPoint q, const Box64& r) {
  return std::max(p.x, q.x) >= r.x1 && std::min(p.x, q.x) <= r.x2 && std::max(p.y, q.y) >= r.y1 &&
         std::min(p.y, q.y) <= r.y2;
}

void build_edges(bool all_active) {
  bool have_box = g_ov.ring_count[0] > 0 && g_ov.ring_count[1] > 0;
  Box64 r{0, 0, -1, -1};
  if (g_ov.box_forced)
    r = g_ov.forced_box;
  else if (have_box)
    r = interaction_box(outline_box(0), outline_box(1));
  g_ov.active_box = r;
  std::vector<uint8_t>& active = g_ov.edge_active;
  active.resize(g_ov.ring_pts.size());
  for (int32_t k = 0; k < ring_total(); ++k) {
    const OvPoint* ring = g_ov.ring_pts.data() + g_ov.ring_first[k];
    uint8_t* act = active.data() + g_ov.ring_first[k];
    size_t m = (size_t)(g_ov.ring_first[k + 1] - g_ov.ring_first[k]);
    for (size_t i = 0; i < m; ++i) act[i] = (all_active || edge_meets(ring[i], ring[i + 1 < m ? i + 1 : 0], r)) ? 1 : 0;
  }
}

// Records the contact of the two outlines and the proper crossing of e and
// f (rounded) as a hot pixel. Touching and overlapping edges meet at end
// points, which are hot already.
void meet_edges(const OvEdge& e, const OvEdge& f) {
  // Edges of one outline with an end in common (ring neighbours above all)
  // have no proper crossing, and their contact does not count.
  if (e.poly == f.poly && (pt_eq(e.p, f.p) || pt_eq(e.p, f.q) || pt_eq(e.q, f.p) || pt_eq(e.q, f.q))) return;
  int o1 = sgn(cross3(e.p, e.q, f.p)), o2 = sgn(cross3(e.p, e.q, f.q));
  if (o1 * o2 > 0) return;
  int o3 = sgn(cross3(f.p, f.q, e.p)), o4 = sgn(cross3(f.p, f.q, e.q));
  if (o3 * o4 > 0) return;
  if (e.poly != f.poly) g_ov.contact = 1;
  if (o1 == 0 || o2 == 0 || o3 == 0 || o4 == 0) return;
  int64_t dex = (int64_t)e.q.x - e.p.x, dey = (int64_t)e.q.y - e.p.y;
  int64_t dfx = (int64_t)f.q.x - f.p.x, dfy = (int64_t)f.q.y - f.p.y;
  i128 den = (i128)dex * dfy - (i128)dey * dfx;
  i128 t = (i128)((int64_t)f.p.x - e.p.x) * dfy - (i128)((int64_t)f.p.y - e.p.y) * dfx;
  OvPoint x{round_ratio((i128)e.p.x * den + (i128)dex * t, den), round_ratio((i128)e.p.y * den + (i128)dey * t, den)};
  g_ov.hot.push_back(x);
}

void meet_spans(const EdgeSpan& e, const EdgeSpan& f) {
  meet_edges(OvEdge{span_p(e), span_q(e), (uint8_t)(e.flags >> 2), 0}, OvEdge{span_p(f), span_q(f), (uint8_t)(f.flags >> 2), 0});
}

// Sorts v by key(item), a 64-bit unsigned number, keeping the order of equal
// keys: by digits of 11 bits from the lowest, skipping digits that all items
// share. Short runs take the standard stable sort.
template <class T, class Key>
void radix_sort(std::vector<T>& v, std::vector<T>& tmp, Key key) {
  const size_t n = v.size();
  if (n < 256) {
    std::stable_sort(v.begin(), v.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    return;
  }
  uint64_t all_or = 0, all_and = ~uint64_t{0};
  for (const T& t : v) {
    const uint64_t k = key(t);
    all_or |= k;
    all_and &= k;
  }
  const uint64_t varies = all_or ^ all_and;
  constexpr int kBits = 11;
  constexpr uint64_t kMask = (1u << kBits) - 1;
  tmp.resize(n);
  std::vector<uint32_t>& count = g_radix_count;
  for (int shift = 0; shift < 64; shift += kBits) {
    if (((varies >> shift) & kMask) == 0) continue;
    count.assign(kMask + 2, 0);
    for (const T& t : v) ++count[((key(t) >> shift) & kMask) + 1];
    for (size_t b = 0; b <= kMask; ++b) count[b + 1] += count[b];
    for (const T& t : v) tmp[count[(key(t) >> shift) & kMask]++] = t;
    v.swap(tmp);
  }
}

// Sorts v by key(item) when it falls into at most max_runs monotone runs, as
// the edges of a ring taken in ring order often do: descending runs are
// turned, then neighbouring runs merged. The order of equal keys is not
// kept. False when there are more runs: then v holds its items in some
// order.
template <class T, class Key>
bool merge_runs(std::vector<T>& v, std::vector<T>& tmp, Key key, size_t max_runs) {
  const size_t n = v.size();
  std::vector<size_t>& starts = g_run_starts;
  starts.clear();
  for (size_t i = 0; i < n;) {
    if (starts.size() == max_runs) return false;
    starts.push_back(i);
    // Leading equal keys join either way; the first other key tells which.
    size_t j = i + 1;
    while (j < n && !(key(v[j]) < key(v[i])) && !(key(v[i]) < key(v[j]))) ++j;
    if (j < n && key(v[j]) < key(v[i])) {
      while (j < n && !(key(v[j - 1]) < key(v[j]))) ++j;
      std::reverse(v.begin() + (long)i, v.begin() + (long)j);
    } else {
      while (j < n && !(key(v[j]) < key(v[j - 1]))) ++j;
    }
    i = j;
  }
  starts.push_back(n);
  auto less = [&](const T& a, const T& b) { return key(a) < key(b); };
  tmp.resize(n);
  while (starts.size() > 2) {
    size_t k = 0;
    for (size_t r = 0; r + 1 < starts.size(); r += 2) {
      const size_t a = starts[r], m = starts[r + 1], b = r + 2 < starts.size() ? starts[r + 2] : m;
      std::merge(v.begin() + (long)a, v.begin() + (long)m, v.begin() + (long)m, v.begin() + (long)b,
                 tmp.begin() + (long)a, less);
      starts[k++] = a;
    }
    starts[k++] = n;
    starts.resize(k);
    v.swap(tmp);
  }
  return true;
}

// Sorts entries already ordered by the upper half of their keys by the
// whole key: each run of equal upper halves on its own.
void sort_ties(std::vector<HotEntry>& v) {
  const size_t n = v.size();
  for (size_t a = 0; a < n;) {
    size_t b = a + 1;
    while (b < n && (v[b].key >> 32) == (v[a].key >> 32)) ++b;
    if (b - a > 16) {
      std::sort(v.begin() + (long)a, v.begin() + (long)b, [](const HotEntry& x, const HotEntry& y) { return x.key < y.key; });
    } else {
      for (size_t i = a + 1; i < b; ++i)
        for (size_t j = i; j > a && v[j].key < v[j - 1].key; --j) std::swap(v[j], v[j - 1]);
    }
    a = b;
  }
}

inline uint64_t biased(int32_t v) { return (uint64_t)((int64_t)v + INT32_MAX + 1); }
// A point as one number ordered like pt_less, and like y_less.
inline uint64_t pt_key(OvPoint p) { return biased(p.x) << 32 | biased(p.y); }
inline uint64_t y_key(OvPoint p) { return biased(p.y) << 32 | biased(p.x); }

inline int32_t unbiased(uint64_t v) { return (int32_t)((int64_t)(v & 0xffffffffu) - INT32_MAX - 1); }
inline OvPoint key_pt(uint64_t k) { return {unbiased(k >> 32), unbiased(k)}; }

void sort_entries(std::vector<HotEntry>& v) {
  std::sort(v.begin(), v.end(), [](const HotEntry& a, const HotEntry& b) { return a.key < b.key; });
}

// Pairs of active edges whose boxes may meet are found by a sweep along the
// axis that puts fewer edges side by side (along x a long horizontal edge
// would meet every edge in its span): the edges' spans along each axis as a
// share of the whole. 1 for y, 0 for x.
struct AxisShare {
  int64_t lo[2] = {INT64_MAX, INT64_MAX}, hi[2] = {INT64_MIN, INT64_MIN}, sum[2] = {0, 0};
  void add(const EdgeSpan& s) {
    lo[0] = std::min<int64_t>(lo[0], s.x1), hi[0] = std::max<int64_t>(hi[0], s.x2), sum[0] += (int64_t)s.x2 - s.x1 + 1;
    lo[1] = std::min<int64_t>(lo[1], s.y1), hi[1] = std::max<int64_t>(hi[1], s.y2), sum[1] += (int64_t)s.y2 - s.y1 + 1;
  }
  int axis(size_t edges) const {
    if (edges <= 64) return 0;
    auto share = [&](int k) { return (double)sum[k] / (double)(hi[k] - lo[k] + 1); };
    return share(1) < share(0) ? 1 : 0;
  }
};

// The pairs of spans (sorted by their low ends along axis A) whose boxes
// meet, each met once.
template <int A>
void meet_span_pairs() {
  const std::vector<EdgeSpan>& spans = g_ov.spans;
  const size_t n = spans.size();
  for (size_t i = 0; i < n; ++i) {
    const EdgeSpan& e = spans[i];
    const int32_t ehi = A ? e.y2 : e.x2, alo = A ? e.x1 : e.y1, ahi = A ? e.x2 : e.y2;
    for (size_t j = i + 1; j < n; ++j) {
      const EdgeSpan& f = spans[j];
      if ((A ? f.y1 : f.x1) > ehi) break;
      if ((A ? f.x2 : f.y2) < alo || (A ? f.x1 : f.y1) > ahi) continue;
      meet_spans(e, f);
    }
  }
}

// The hot pixels, sorted and unique by x, each active edge the place of its
// start among them; hot_by_y with y_rank and y_to_x when there are more than
// 64. hot holds the starts of the active edges (in the order of order), then
// the crossings.
void sort_hot_by_x() {
  std::vector<HotEntry>& ent = g_ov.entries;
  ent.clear();
  const size_t starts = g_ov.order.size();
  for (size_t k = starts; k < g_ov.hot.size(); ++k) ent.push_back({pt_key(g_ov.hot[k]), -1});
  // Edges lying flat come in few runs by x: after the crossings, sorted
  // first, they are merged.
  bool sorted = false;
  if (!g_plain_steps && starts > 64) {
    sort_entries(ent);
    for (size_t k = 0; k < starts; ++k) ent.push_back({pt_key(g_ov.hot[k]), g_ov.order[k]});
    // Runs by x alone: points of one edge lying flat come in either order.
    sorted = merge_runs(ent, g_ov.entries_tmp, [](const HotEntry& e) { return e.key >> 32; }, 64);
    if (sorted) sort_ties(ent);
  } else {
    for (size_t k = 0; k < starts; ++k) ent.push_back({pt_key(g_ov.hot[k]), g_ov.order[k]});
  }
  if (!sorted) sort_entries(ent);
  g_ov.hot.clear();
  g_ov.edge_rank.assign(g_ov.ring_pts.size(), -1);
  for (size_t k = 0; k < ent.size(); ++k) {
    if (k == 0 || ent[k].key != ent[k - 1].key) g_ov.hot.push_back(key_pt(ent[k].key));
    if (ent[k].tag >= 0) g_ov.edge_rank[ent[k].tag] = (int32_t)g_ov.hot.size() - 1;
  }
  if (g_ov.hot.size() <= 64) return;
  ent.clear();
  // hot is in x order: sorted stably by y alone it is in y_key order.
  for (size_t k = 0; k < g_ov.hot.size(); ++k) ent.push_back({y_key(g_ov.hot[k]), (int32_t)k});
  radix_sort(ent, g_ov.entries_tmp, [](const HotEntry& e) { return e.key >> 32; });
  g_ov.hot_by_y.clear();
  g_ov.y_rank.resize(ent.size());
  g_ov.y_to_x.resize(ent.size());
  for (size_t k = 0; k < ent.size(); ++k) {
    g_ov.hot_by_y.push_back(g_ov.hot[ent[k].tag]);
    g_ov.y_rank[ent[k].tag] = (int32_t)k;
    g_ov.y_to_x[k] = ent[k].tag;
  }
}

// The same arrays by sorting along y first, where the starts of upright
// edges come in few runs, then stably by x (a coordinate that varies less
// than y along such outlines). False, nothing changed, when the starts are
// not in few runs.
bool sort_hot_by_y() {
  std::vector<HotEntry>& ent = g_ov.entries;
  ent.clear();
  const size_t starts = g_ov.order.size();
  for (size_t k = starts; k < g_ov.hot.size(); ++k) ent.push_back({y_key(g_ov.hot[k]), -1});
  sort_entries(ent);
  for (size_t k = 0; k < starts; ++k) ent.push_back({y_key(g_ov.hot[k]), g_ov.order[k]});
  // Runs by y alone: the two points of an upright edge come in either order.
  if (!merge_runs(ent, g_ov.entries_tmp, [](const HotEntry& e) { return e.key >> 32; }, 64)) return false;
  sort_ties(ent);
  std::vector<OvPoint>& hy = g_ov.hot_by_y;
  hy.clear();
  g_ov.edge_rank.assign(g_ov.ring_pts.size(), -1);
  for (size_t k = 0; k < ent.size(); ++k) {
    if (k == 0 || ent[k].key != ent[k - 1].key) hy.push_back({unbiased(ent[k].key), unbiased(ent[k].key >> 32)});
    if (ent[k].tag >= 0) g_ov.edge_rank[ent[k].tag] = (int32_t)hy.size() - 1;  // by y for now
  }
  ent.clear();
  for (size_t k = 0; k < hy.size(); ++k) ent.push_back({pt_key(hy[k]), (int32_t)k});
  radix_sort(ent, g_ov.entries_tmp, [](const HotEntry& e) { return e.key >> 32; });
  g_ov.hot.clear();
  g_ov.y_rank.resize(ent.size());
  g_ov.y_to_x.resize(ent.size());
  for (size_t r = 0; r < ent.size(); ++r) {
    g_ov.hot.push_back(hy[(size_t)ent[r].tag]);
    g_ov.y_to_x[(size_t)ent[r].tag] = (int32_t)r;
    g_ov.y_rank[r] = ent[r].tag;
  }
  for (int32_t i : g_ov.order) g_ov.edge_rank[i] = g_ov.y_to_x[(size_t)g_ov.edge_rank[i]];
  return true;
}

void find_hot_pixels() {
  g_ov.hot.clear();
  g_ov.order.clear();
  std::vector<EdgeSpan>& spans = g_ov.spans;
  spans.clear();
  AxisShare share;
  for (int32_t k = 0; k < ring_total(); ++k) {
    const int32_t first = g_ov.ring_first[k], end = g_ov.ring_first[k + 1];
    const OvPoint* pts = g_ov.ring_pts.data();
    const uint8_t* act = g_ov.edge_active.data();
    const uint8_t poly = (uint8_t)(g_ov.ring_poly[k] << 2);
    for (int32_t i = first; i < end; ++i) {
      if (!act[i]) continue;
      const OvPoint p = pts[i], q = pts[i + 1 < end ? i + 1 : first];
      g_ov.order.push_back(i);
      g_ov.hot.push_back(p);
      spans.push_back({std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y), i,
                       (uint8_t)(poly | (p.x > q.x ? 1 : 0) | (p.y > q.y ? 2 : 0))});
      share.add(spans.back());
    }
  }
  const int axis = share.axis(g_ov.order.size());
  // The order of edges with equal low ends does not matter: every pair is
  // met once either way, and the hot pixels are sorted afterwards.
  auto span_lo = [axis](const EdgeSpan& s) { return axis ? s.y1 : s.x1; };
  if (g_plain_steps || !merge_runs(spans, g_ov.spans_tmp, span_lo, 32))
    radix_sort(spans, g_ov.spans_tmp, [&](const EdgeSpan& s) { return biased(span_lo(s)); });
  if (axis)
    meet_span_pairs<1>();
  else
    meet_span_pairs<0>();
  if (!(!g_plain_steps && axis == 1 && g_ov.order.size() > 64 && sort_hot_by_y())) sort_hot_by_x();
  // Few hot pixels are looked through along x alone.
  g_ov.dir_x.first.clear();
  if (g_ov.hot.size() <= 64) {
    g_ov.hot_by_y.clear();
  } else {
    g_ov.dir_x.build(g_ov.hot.size(), [](size_t i) { return (int64_t)g_ov.hot[i].x; });
    g_ov.dir_y.build(g_ov.hot_by_y.size(), [](size_t i) { return (int64_t)g_ov.hot_by_y[i].y; });
  }
}

// True when the segment p-q passes the unit pixel centred on h (the caller
// has checked that h lies in the segment's box). Pixels are closed squares
// shifted by (-eps, -eps^2), which tiles the plane like half-open pixels and
// gives every corner test a definite side; crossings round halves upwards,
// into the same pixel.
bool hits_pixel(OvPoint p, OvPoint q, OvPoint h) {
  int64_t dx = (int64_t)q.x - p.x, dy = (int64_t)q.y - p.y;
  int tie = dy != 0 ? (dy > 0 ? 1 : -1) : (dx > 0 ? -1 : 1);
  int pos = 0, neg = 0;
  for (int64_t cx : {2 * (int64_t)h.x - 1, 2 * (int64_t)h.x + 1})
    for (int64_t cy : {2 * (int64_t)h.y - 1, 2 * (int64_t)h.y + 1}) {
      i128 o = (i128)dx * (cy - 2 * (int64_t)p.y) - (i128)dy * (cx - 2 * (int64_t)p.x);
      int s = o > 0 ? 1 : o < 0 ? -1 : tie;
      (s > 0 ? pos : neg)++;
    }
  return pos && neg;
}

// Hot pixels in a run by y this short are looked through without finding
// the run by x.
constexpr long kShortRun = 4;

// Hot centres that pass the test, in the box of p-q, ordered along p -> q.
// They are looked for in the shorter of the box's runs in hot and in
// hot_by_y and taken in the order of hot (by x) either way, so that equal
// positions keep one order.
template <class Test>
void collect_hits(OvPoint p, OvPoint q, Test test) {
  g_ov.hits.clear();
  int32_t xmin = std::min(p.x, q.x), xmax = std::max(p.x, q.x), ymin = std::min(p.y, q.y), ymax = std::max(p.y, q.y);
  int64_t dx = (int64_t)q.x - p.x, dy = (int64_t)q.y - p.y;
  auto take = [&](OvPoint h, int32_t rank) {
    if (h.x < xmin || h.x > xmax || h.y < ymin || h.y > ymax || !test(h)) return;
    g_ov.hits.push_back({(i128)((int64_t)h.x - p.x) * dx + (i128)((int64_t)h.y - p.y) * dy, h, rank});
  };
  const std::vector<OvPoint>& hx = g_ov.hot;
  const std::vector<OvPoint>& hy = g_ov.hot_by_y;
  auto x0 = hx.begin(), x1 = hx.end(), y0 = hy.begin(), y1 = hy.end();
  if (hy.empty()) {
    x0 = std::lower_bound(hx.begin(), hx.end(), OvPoint{xmin, ymin}, by_x);
    x1 = std::upper_bound(x0, hx.end(), OvPoint{xmax, ymax}, by_x);
  } else {
    // Each search only within the bucket of its coordinate.
    size_t a, b;
    g_ov.dir_y.range(ymin, hy.size(), &a, &b);
    y0 = std::lower_bound(hy.begin() + (long)a, hy.begin() + (long)b, OvPoint{xmin, ymin}, by_y);
    g_ov.dir_y.range(ymax, hy.size(), &a, &b);
    y1 = std::upper_bound(std::max(y0, hy.begin() + (long)a), std::max(y0, hy.begin() + (long)b), OvPoint{xmax, ymax}, by_y);
    // A short run by y is taken without looking for the run by x: either
    // run gives the same hits in the same order.
    if (g_plain_steps || y1 - y0 > kShortRun) {
      g_ov.dir_x.range(xmin, hx.size(), &a, &b);
      x0 = std::lower_bound(hx.begin() + (long)a, hx.begin() + (long)b, OvPoint{xmin, ymin}, by_x);
      g_ov.dir_x.range(xmax, hx.size(), &a, &b);
      x1 = std::upper_bound(std::max(x0, hx.begin() + (long)a), std::max(x0, hx.begin() + (long)b), OvPoint{xmax, ymax}, by_x);
    }
  }
  if (hy.empty() || ((g_plain_steps || y1 - y0 > kShortRun) && x1 - x0 <= y1 - y0)) {
    for (auto h = x0; h != x1; ++h) take(*h, (int32_t)(h - hx.begin()));
  } else {
    for (auto h = y0; h != y1; ++h) take(*h, g_ov.y_to_x[(size_t)(h - hy.begin())]);
    std::sort(g_ov.hits.begin(), g_ov.hits.end(), [](const OvHit& a, const OvHit& b) { return pt_less(a.h, b.h); });
  }
  std::sort(g_ov.hits.begin(), g_ov.hits.end(), [](const OvHit& a, const OvHit& b) { return a.t < b.t; });
}

// The pieces are also listed by kind as they are made, so that the steps
// after need not pass over all of them again: the passive ones, and the
// group keys of the active ones, by their ends' places in hot for now.
void push_piece(OvPoint p, OvPoint q, uint8_t poly, uint8_t active, int32_t ring, int32_t rp = -1,
                int32_t rq = -1) {
  const int32_t i = (int32_t)g_ov.pieces.size();
  g_ov.pieces.push_back(OvPiece{p, q, poly, active, 0, ring, rp, rq});
  if (!active) {
    g_ov.passive.push_back(i);
    return;
  }
  g_ov.group_keys.push_back({rp, rq, (uint32_t)i, poly});
  if (rp < 0 || rq < 0) g_ov.off_rank.push_back(i);
}

// Snap rounds one active edge into fragments, split at hot centres lying on
// them.
// Edge i; rq is the place in hot of its end when that is the start of an
// active edge, else -1.
void route_edge(const OvEdge& e, int32_t i, int32_t rq) {
  // An upright or level edge passes exactly the hot pixels of its line
  // between its ends, which lie next to each other in the order of x (of y);
  // the fragments run from each to the next.
  if (rq >= 0 && (e.p.x == e.q.x || (e.p.y == e.q.y && !g_ov.hot_by_y.empty()))) {
    const bool upright = e.p.x == e.q.x;
    const std::vector<OvPoint>& line = upright ? g_ov.hot : g_ov.hot_by_y;
    const int32_t rp = g_ov.edge_rank[i];
    const int32_t from = upright ? rp : g_ov.y_rank[rp], to = upright ? rq : g_ov.y_rank[rq];
    const int32_t step = to > from ? 1 : -1;
    if (upright) {
      for (int32_t k = from; k != to; k += step) push_piece(line[k], line[k + step], e.poly, 1, e.ring, k, k + step);
    } else {
      const std::vector<int32_t>& x_of = g_ov.y_to_x;
      for (int32_t k = from; k != to; k += step)
        push_piece(line[k], line[k + step], e.poly, 1, e.ring, x_of[k], x_of[k + step]);
    }
    return;
  }
  // The pixels of the edge's own ends it always passes.
  collect_hits(e.p, e.q, [&](OvPoint h) { return pt_eq(h, e.p) || pt_eq(h, e.q) || hits_pixel(e.p, e.q, h); });
  std::vector<OvPoint>& chain = g_ov.chain;
  std::vector<int32_t>& rank = g_ov.chain_rank;
  chain.clear();
  rank.clear();
  chain.push_back(e.p);
  rank.push_back(g_ov.edge_rank[i]);
  for (const OvHit& hit : g_ov.hits)
    if (!pt_eq(chain.back(), hit.h)) {
      chain.push_back(hit.h);
      rank.push_back(hit.rank);
    }
  if (!pt_eq(chain.back(), e.q)) {
    chain.push_back(e.q);
    rank.push_back(rq);
  }
  // A hot centre on the edge lies in a pixel it passes: with none but its
  // ends, the edge is one fragment.
  if (chain.size() == 2) {
    push_piece(e.p, e.q, e.poly, 1, e.ring, rank[0], rank[1]);
    return;
  }
  for (size_t k = 0; k + 1 < chain.size(); ++k) {
    OvPoint p = chain[k], q = chain[k + 1];
    collect_hits(p, q, [&](OvPoint h) { return !pt_eq(h, p) && !pt_eq(h, q) && cross3(p, q, h) == 0; });
    OvPoint from = p;
    int32_t from_rank = rank[k];
    for (const OvHit& hit : g_ov.hits) {
      push_piece(from, hit.h, e.poly, 1, e.ring, from_rank, hit.rank);
      from = hit.h;
      from_rank = hit.rank;
    }
    push_piece(from, q, e.poly, 1, e.ring, from_rank, rank[k + 1]);
  }
}

void build_pieces() {
  g_ov.pieces.clear();
  g_ov.passive.clear();
  g_ov.off_rank.clear();
  g_ov.group_keys.clear();
  g_ov.piece_first.assign(1, 0);
  const OvPoint* pts = g_ov.ring_pts.data();
  const uint8_t* act = g_ov.edge_active.data();
  for (int32_t k = 0; k < ring_total(); ++k) {
    const int32_t first = g_ov.ring_first[k], end = g_ov.ring_first[k + 1];
    for (int32_t i = first; i < end; ++i) {
      const int32_t next = i + 1 < end ? i + 1 : first;
      const OvEdge e{pts[i], pts[next], g_ov.ring_poly[k], k};
      if (act[i])
        route_edge(e, i, act[next] ? g_ov.edge_rank[next] : -1);
      else
        push_piece(e.p, e.q, e.poly, 0, k);
    }
    g_ov.piece_first.push_back((int32_t)g_ov.pieces.size());
  }
}



// The place of the end pt of an active piece among the hot pixels and the
// extra ends of the last sort_by_ranks; rank is its place in hot, or -1.
int32_t point_place(int32_t rank, OvPoint pt) {
  const std::vector<uint64_t>& extra = g_ov.extra_ends;
  if (rank < 0) {
    const uint64_t key = pt_key(pt);
    auto at = std::lower_bound(extra.begin(), extra.end(), key);
    if (at != extra.end() && *at == key) return g_ov.extra_place[(size_t)(at - extra.begin())];
    rank = (int32_t)(std::lower_bound(g_ov.hot.begin(), g_ov.hot.end(), pt, by_x) - g_ov.hot.begin());
  }
  return extra.empty() ? rank : g_ov.hot_place[rank];
}

// Fills keys with the active pieces in the order of their undirected ends.
// The ends are hot pixels, whose places in hot are ordered like the points,
// and a few ends of edges that lead on to passive ones, which are placed
// among them: the keys are dealt out by the place of their low end and each
// (short) run is sorted by that of its high end. Equal keys form one group,
// so their order does not matter.
// keys comes with the active pieces in order, their ends' places in hot
// (or -1) in rlo and rhi.
void sort_by_ranks(std::vector<OvKey>& keys) {
  const std::vector<OvPoint>& hot = g_ov.hot;
  std::vector<uint64_t>& extra = g_ov.extra_ends;
  extra.clear();
  for (int32_t i : g_ov.off_rank) {
    const OvPiece& pc = g_ov.pieces[(size_t)i];
    if (pc.rp < 0) extra.push_back(pt_key(pc.p));
    if (pc.rq < 0) extra.push_back(pt_key(pc.q));
  }
  std::vector<int32_t>& place = g_ov.hot_place;  // of each hot pixel among all
  size_t total = hot.size();
  if (!extra.empty()) {
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    // Ends that are hot pixels after all take their place.
    std::vector<uint64_t>& off_hot = g_ov.off_hot;
    off_hot.clear();
    for (uint64_t e : extra) {
      const OvPoint pt = key_pt(e);
      if (!std::binary_search(hot.begin(), hot.end(), pt, by_x)) off_hot.push_back(e);
    }
    extra.swap(off_hot);
    place.resize(hot.size());
    g_ov.extra_place.resize(extra.size());
    size_t j = 0;
    for (size_t r = 0; r < hot.size(); ++r) {
      const uint64_t key = pt_key(hot[r]);
      for (; j < extra.size() && extra[j] < key; ++j) g_ov.extra_place[j] = (int32_t)(r + j);
      place[r] = (int32_t)(r + j);
    }
    for (; j < extra.size(); ++j) g_ov.extra_place[j] = (int32_t)(hot.size() + j);
    total += extra.size();
    std::vector<OvPoint>& at = g_ov.place_pts;
    at.resize(total);
    for (size_t r = 0; r < hot.size(); ++r) at[(size_t)place[r]] = hot[r];
    for (size_t e = 0; e < extra.size(); ++e) at[(size_t)g_ov.extra_place[e]] = key_pt(extra[e]);
  }
  g_ov.place_total = (int32_t)total;
  const bool direct = extra.empty();
  auto place_of = [&](int32_t rank, int32_t piece, bool q) {
    return rank < 0 ? point_place(rank, q ? g_ov.pieces[(size_t)piece].q : g_ov.pieces[(size_t)piece].p)
           : direct ? rank
                    : place[rank];
  };
  std::vector<int32_t>& first = g_ov.rank_first;
  first.assign(total + 1, 0);
  for (OvKey& k : keys) {
    const int32_t a = place_of(k.rlo, (int32_t)k.piece, false), b = place_of(k.rhi, (int32_t)k.piece, true);
    k.rlo = std::min(a, b);
    k.rhi = std::max(a, b);
    ++first[(size_t)k.rlo + 1];
  }
  for (size_t r = 0; r < total; ++r) first[r + 1] += first[r];
  std::vector<OvKey>& out = g_ov.keys_tmp;
  out.resize(keys.size());
  for (const OvKey& k : keys) out[(size_t)first[(size_t)k.rlo]++] = k;
  // first[r] is now where run r + 1 starts.
  size_t from = 0;
  for (size_t r = 0; r < total; ++r) {
    const size_t to = (size_t)first[r];
    for (size_t a = from + 1; a < to; ++a)
      for (size_t b = a; b > from && out[b].rhi < out[b - 1].rhi; --b) std::swap(out[b], out[b - 1]);
    from = to;
  }
  keys.swap(out);
}

void build_groups() {
  std::vector<OvKey>& keys = g_ov.group_keys;
  g_ov.groups.clear();
  sort_by_ranks(keys);
  // Places stand for points one to one, in the same order: a group's ends
  // are the points of its places, and the pieces need not be read.
  const OvPoint* at = g_ov.extra_ends.empty() ? g_ov.hot.data() : g_ov.place_pts.data();
  std::vector<int32_t>& group_of = g_ov.piece_group;
  group_of.assign(g_ov.pieces.size(), -1);
  // Groups reaching out of the interaction box, the only ones that can
  // meet a passive piece (passive_pieces_apart), noted on the way.
  // So are the heights of their midpoints (find_query_range).
  const Box64& r = g_ov.active_box;
  g_ov.groups_out.clear();
  int64_t y2lo = INT64_MAX, y2hi = INT64_MIN;
  for (size_t k = 0; k < keys.size(); ++k) {
    const OvKey& key = keys[k];
    if (k == 0 || key.rlo != keys[k - 1].rlo || key.rhi != keys[k - 1].rhi) {
      const OvPoint lo = at[key.rlo], hi = at[key.rhi];
      y2lo = std::min(y2lo, (int64_t)lo.y + hi.y);
      y2hi = std::max(y2hi, (int64_t)lo.y + hi.y);
      if (!(std::min(lo.x, hi.x) >= r.x1 && std::max(lo.x, hi.x) <= r.x2 && std::min(lo.y, hi.y) >= r.y1 &&
            std::max(lo.y, hi.y) <= r.y2))
        g_ov.groups_out.push_back((int32_t)g_ov.groups.size());
      g_ov.groups.push_back(OvGroup{lo, hi, 0, 0, key.rlo, key.rhi});
    }
    g_ov.groups.back().cnt ^= (uint8_t)(1 << key.poly);
    group_of[key.piece] = (int32_t)g_ov.groups.size() - 1;
  }
  g_ov.group_y2[0] = y2lo;
  g_ov.group_y2[1] = y2hi;
}

int64_t bucket_of(int64_t y) { return (y - g_ov.bucket_ylo) >> g_ov.bucket_shift; }

// Buckets the pieces by y so that a horizontal ray meets only the pieces of
// one bucket; only pieces in the y range of the rays to cast are kept, and
// fewer buckets are taken when long pieces would fill too many.
void build_ray_index() {
  const std::vector<OvPiece>& pcs = g_ov.pieces;
  std::vector<int32_t>& idx = g_ov.indexed;
  idx.clear();
  int64_t ylo = g_ov.query_ylo, yhi = g_ov.query_yhi;
  if (ylo > yhi) ylo = yhi = 0;
  // Level pieces never cross a ray (ray_crossing): counted, not indexed.
  int64_t in_range = 0;
  for (int32_t i = 0; i < (int32_t)pcs.size(); ++i)
    if (std::max(pcs[i].p.y, pcs[i].q.y) >= ylo && std::min(pcs[i].p.y, pcs[i].q.y) <= yhi) {
      ++in_range;
      if (pcs[i].p.y != pcs[i].q.y) idx.push_back(i);
    }
  g_ov.ray_range = in_range;
  g_ov.bucket_ylo = ylo;
  g_ov.bucket_span = yhi - ylo + 1;
  auto lo_of = [&](const OvPiece& pc) { return bucket_of(std::max<int64_t>(ylo, std::min(pc.p.y, pc.q.y))); };
  auto hi_of = [&](const OvPiece& pc) { return bucket_of(std::min<int64_t>(yhi, std::max(pc.p.y, pc.q.y))); };
  int64_t want = std::max<int64_t>(1, in_range / 2);
  g_ov.bucket_shift = 0;
  while ((g_ov.bucket_span >> g_ov.bucket_shift) > want) ++g_ov.bucket_shift;
  for (;;) {
    g_ov.bucket_count = ((g_ov.bucket_span - 1) >> g_ov.bucket_shift) + 1;
    int64_t total = 0;
    for (int32_t i : idx) total += hi_of(pcs[i]) - lo_of(pcs[i]) + 1;
    if (g_ov.bucket_count == 1 || total <= 8 * in_range + 64) break;
    ++g_ov.bucket_shift;
  }
  std::vector<int32_t>& start = g_ov.bucket_start;
  start.assign(g_ov.bucket_count + 1, 0);
  for (int32_t i : idx)
    for (int64_t b = lo_of(pcs[i]); b <= hi_of(pcs[i]); ++b) ++start[b + 1];
  for (int64_t b = 0; b < g_ov.bucket_count; ++b) start[b + 1] += start[b];
  g_ov.bucket_items.resize(start[g_ov.bucket_count]);
  std::vector<int32_t> fill(start.begin(), start.end() - 1);
  for (int32_t i : idx)
    for (int64_t b = lo_of(pcs[i]); b <= hi_of(pcs[i]); ++b) g_ov.bucket_items[fill[b]++] = i;
}

// True for a passive piece that starts a passive chain: its ring
// predecessor is active, or the ring has no active piece and it is the
// ring's first piece.
bool starts_chain(int32_t i, int32_t begin, int32_t end, bool ring_active) {
  const std::vector<OvPiece>& pcs = g_ov.pieces;
  if (pcs[i].active) return false;
  if (!ring_active) return i == begin;
  int32_t prev = i > begin ? i - 1 : end - 1;
  return pcs[prev].active;
}

bool ring_has_active(int32_t begin, int32_t end) {
  for (int32_t i = begin; i < end; ++i)
    if (g_ov.pieces[i].active) return true;
  return false;
}

// The passive chains: runs of passive pieces between active ones (a whole
// ring when it has no active piece), as (first piece, length).
void find_chains() {
  g_ov.chains.clear();
  int32_t ring = -1, begin = 0, end = 0, n = 0;
  bool active = false;
  for (int32_t i : g_ov.passive) {
    if (g_ov.pieces[(size_t)i].ring != ring) {
      ring = g_ov.pieces[(size_t)i].ring;
      begin = g_ov.piece_first[(size_t)ring], end = g_ov.piece_first[(size_t)ring + 1], n = end - begin;
      active = ring_has_active(begin, end);
    }
    if (!starts_chain(i, begin, end, active)) continue;
    int32_t len = 1;
    for (int32_t j = i + 1 < end ? i + 1 : begin; len < n; j = j + 1 < end ? j + 1 : begin) {
      if (g_ov.pieces[j].active) break;
      ++len;
    }
    g_ov.chains.push_back({i, len});
  }
}

// Piece number k of a chain (0 first).
int32_t chain_piece(const std::pair<int32_t, int32_t>& c, int32_t k) {
  int32_t r = g_ov.pieces[c.first].ring;
  int32_t begin = g_ov.piece_first[r], end = g_ov.piece_first[r + 1];
  return begin + (c.first - begin + k) % (end - begin);
}

// The pieces of a chain whose parity is measured: its first and last, next
// to the active pieces (a spike between them is carried along harmlessly).
int32_t chain_probes(const std::pair<int32_t, int32_t>& c, int32_t* probes) {
  int32_t n = 0;
  for (int32_t k : {0, c.second - 1})
    if (n == 0 || probes[n - 1] != chain_piece(c, k)) probes[n++] = chain_piece(c, k);
  return n;
}

// The y range of every ray the classification will cast: the midpoints of
// the groups (or only of those in *only) and of the probed chain pieces.
void find_query_range(const std::vector<int32_t>* only = nullptr) {
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  auto take_sum = [&](int64_t y2) {
    int64_t y = y2 >= 0 ? y2 / 2 : -((1 - y2) / 2);
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  };
  auto take = [&](OvPoint p, OvPoint q) { take_sum((int64_t)p.y + q.y); };
  if (only) {
    for (int32_t g : *only) take(g_ov.groups[g].lo, g_ov.groups[g].hi);
  } else if (!g_ov.groups.empty()) {
    // The midpoints' heights round monotonically: their least and greatest
    // are those of the least and greatest sums, noted with the groups.
    take_sum(g_ov.group_y2[0]);
    take_sum(g_ov.group_y2[1]);
  }
  for (const auto& c : g_ov.chains) {
    int32_t probes[2];
    int32_t n = chain_probes(c, probes);
    for (int32_t k = 0; k < n; ++k) take(g_ov.pieces[probes[k]].p, g_ov.pieces[probes[k]].q);
  }
  g_ov.query_ylo = lo;
  g_ov.query_yhi = hi;
}

// Parity (bit per outline) of the point next to the doubled point m: just
// right of it (below: just beneath it), counting the pieces a ray to +x
// crosses. Pieces of group skip_group and the piece skip_piece are the ones
// through m and are left out.
// The parity bit piece pc adds to that ray.
inline uint8_t ray_crossing(const OvPiece& pc, int64_t mx, int64_t my, bool below) {
  int64_t ux = 2 * (int64_t)pc.p.x, uy = 2 * (int64_t)pc.p.y, vx = 2 * (int64_t)pc.q.x, vy = 2 * (int64_t)pc.q.y;
  bool crosses = below ? ((uy >= my) != (vy >= my)) : ((uy > my) != (vy > my));
  if (!crosses) return 0;
  if (uy > vy) {
    std::swap(ux, vx);
    std::swap(uy, vy);
  }
  i128 o = (i128)(vx - ux) * (my - uy) - (i128)(mx - ux) * (vy - uy);
  return o > 0 ? (uint8_t)(1 << pc.poly) : 0;
}

uint8_t ray_parity(int64_t mx, int64_t my, bool below, int32_t skip_group, int32_t skip_piece) {
  int64_t y = my >= 0 ? my / 2 : -((1 - my) / 2);
  int64_t b = bucket_of(y);
  uint8_t bits = 0;
  for (int32_t k = g_ov.bucket_start[b]; k < g_ov.bucket_start[b + 1]; ++k) {
    int32_t idx = g_ov.bucket_items[k];
    const OvPiece& pc = g_ov.pieces[idx];
    if (idx == skip_piece || (skip_group >= 0 && g_ov.piece_group[idx] == skip_group)) continue;
    bits ^= ray_crossing(pc, mx, my, below);
  }
  return bits ^ g_ov.extra_bits;
}

// The same ray over every piece, without the index: for a few rays.
uint8_t ray_parity_all(int64_t mx, int64_t my, bool below, int32_t skip_group, int32_t skip_piece) {
  uint8_t bits = 0;
  const std::vector<OvPiece>& pcs = g_ov.pieces;
  // Most pieces lie above or below the ray: that is looked at first.
  const int64_t y = below ? my : my + 1;
  for (int32_t i = 0; i < (int32_t)pcs.size(); ++i) {
    const OvPiece& pc = pcs[i];
    if ((2 * (int64_t)pc.p.y >= y) == (2 * (int64_t)pc.q.y >= y)) continue;
    if (i != skip_piece && (skip_group < 0 || g_ov.piece_group[i] != skip_group)) bits ^= ray_crossing(pc, mx, my, below);
  }
  return bits ^ g_ov.extra_bits;
}

// A ray of ray_parity_all cast with others in one pass over the pieces.
struct RayProbe {
  int64_t mx, my;
  bool below;
  int32_t skip_group, skip_piece;
  int64_t y;     // a piece counts when its doubled ends lie on both sides: lo < y <= hi
  uint8_t bits;  // the answer
};
constexpr size_t kBatchRays = 8;

// ray_parity_all for every ray (at most kBatchRays), each piece looked at
// once. The rays are sorted by height and a cursor follows the pieces,
// which lie along their rings, so that a piece is tested against the rays
// at its own height only.
void ray_parity_all_of(std::vector<RayProbe>& rays) {
  const size_t k = rays.size();
  for (RayProbe& ray : rays) ray.y = ray.below ? ray.my : ray.my + 1;
  std::sort(rays.begin(), rays.end(), [](const RayProbe& a, const RayProbe& b) { return a.y < b.y; });
  // Local copies, which the byte-wide answers cannot alias; heights
  // between sentinels (no doubled coordinate reaches them).
  int64_t ys[kBatchRays + 2];
  uint8_t bits[kBatchRays] = {};
  ys[0] = INT64_MIN;
  for (size_t r = 0; r < k; ++r) ys[r + 1] = rays[r].y;
  ys[k + 1] = INT64_MAX;
  const OvPiece* pcs = g_ov.pieces.data();
  const int32_t* group_of = g_ov.piece_group.data();
  const int32_t np = (int32_t)g_ov.pieces.size();
  size_t c = 1;  // ys[c - 1] <= the piece's low end < ys[c]
  for (int32_t i = 0; i < np; ++i) {
    const OvPiece& pc = pcs[i];
    const int64_t lo = 2 * (int64_t)std::min(pc.p.y, pc.q.y), hi = 2 * (int64_t)std::max(pc.p.y, pc.q.y);
    while (ys[c - 1] > lo) --c;
    while (ys[c] <= lo) ++c;
    for (size_t r = c; ys[r] <= hi; ++r) {
      const RayProbe& ray = rays[r - 1];
      if (i != ray.skip_piece && (ray.skip_group < 0 || group_of[i] != ray.skip_group))
        bits[r - 1] ^= ray_crossing(pc, ray.mx, ray.my, ray.below);
    }
  }
  for (size_t r = 0; r < k; ++r) rays[r].bits = bits[r] ^ g_ov.extra_bits;
}

// Parity on the right of p -> q, where the pieces through the segment are
// left out of the ray and cnt is their per-outline parity; swept takes the
// side the sweep found for the group or piece instead of casting the ray.
uint8_t right_parity(OvPoint p, OvPoint q, uint8_t cnt, int32_t skip_group, int32_t skip_piece, bool swept) {
  bool canon = pt_less(p, q);
  OvPoint lo = canon ? p : q, hi = canon ? q : p;
  bool horizontal = p.y == q.y;
  const int64_t mx = (int64_t)p.x + q.x, my = (int64_t)p.y + q.y;
  uint8_t side = swept            ? (skip_group >= 0 ? g_ov.side_group[skip_group] : g_ov.side_piece[skip_piece])
                 : g_ov.rays_all ? ray_parity_all(mx, my, horizontal, skip_group, skip_piece)
                                 : ray_parity(mx, my, horizontal, skip_group, skip_piece);
  uint8_t canon_right = (horizontal || hi.y > lo.y) ? side : (uint8_t)(side ^ cnt);
  return canon ? canon_right : (uint8_t)(canon_right ^ cnt);
}

uint8_t piece_cnt(int32_t i) {
  const int32_t g = g_ov.piece_group[i];
  return g >= 0 ? g_ov.groups[g].cnt : (uint8_t)(1 << g_ov.pieces[i].poly);
}

// ---- sides by a sweep ----
//
// The rays above cost the pieces of a bucket each; a sweep upwards gives
// the same parities for every piece at once when the pieces form a plane
// graph (they meet only at shared end points): then the parity on the +x
// side of a non-horizontal piece is that of one face along all of it, the
// parity on the left of the next piece to its right at its bottom, and
// below a horizontal piece it is the parity left of the first piece to the
// right of its midpoint. Horizontal pieces never count in a ray. When two
// pieces meet any other way (rings crossing or touching an edge away from
// the other outline) the sweep gives up and the rays are cast. It is taken
// only where the rays would look at many more pieces than there are.

struct SweepSeg {
  OvPoint b, t;   // lower and upper end
  uint8_t cnt;    // per-outline parity of the pieces it stands for
  uint8_t right;  // parity on its +x side
};

struct SweepHoriz {
  int32_t x1, x2, y;  // x1 < x2
  int32_t group;      // the group it is, else -1
  int32_t piece;      // else the passive piece
};

struct SweepState {
  std::vector<SweepSeg> segs;
  std::vector<SweepHoriz> horiz;
  std::vector<int32_t> by_bottom, by_top;  // segments by lower, upper end
  int64_t y;                               // sweep line
  bool bad;                                // two pieces meet off their shared ends
} g_sw;

// x of s on the sweep line as num / den (den > 0).
inline i128 sweep_num(const SweepSeg& s, int64_t y) {
  return (i128)s.b.x * (s.t.y - s.b.y) + (i128)(y - s.b.y) * ((int64_t)s.t.x - s.b.x);
}
inline int64_t sweep_den(const SweepSeg& s) { return (int64_t)s.t.y - s.b.y; }

// Order just above the sweep line, left to right.
struct SweepLess {
  using is_transparent = void;
  struct Probe {
    int64_t x2;  // doubled x on the sweep line
  };
  bool operator()(int32_t i, int32_t j) const {
    if (i == j) return false;
    const SweepSeg &a = g_sw.segs[i], &b = g_sw.segs[j];
    if (a.b.x == a.t.x && b.b.x == b.t.x && a.b.x != b.b.x) return a.b.x < b.b.x;
    int64_t da = sweep_den(a), db = sweep_den(b);
    i128 l = sweep_num(a, g_sw.y) * db, r = sweep_num(b, g_sw.y) * da;
    if (l != r) return l < r;
    i128 sa = (i128)((int64_t)a.t.x - a.b.x) * db, sb = (i128)((int64_t)b.t.x - b.b.x) * da;
    if (sa != sb) return sa < sb;
    g_sw.bad = true;  // overlapping pieces
    return i < j;
  }
  bool operator()(int32_t i, Probe p) const {
    const SweepSeg& a = g_sw.segs[i];
    return 2 * sweep_num(a, g_sw.y) < (i128)p.x2 * sweep_den(a);
  }
  bool operator()(Probe p, int32_t i) const {
    const SweepSeg& a = g_sw.segs[i];
    return (i128)p.x2 * sweep_den(a) < 2 * sweep_num(a, g_sw.y);
  }
};

// True when a and b meet other than at an end point of both.
bool sweep_meet_bad(const SweepSeg& a, const SweepSeg& b) {
  int o1 = sgn(cross3(a.b, a.t, b.b)), o2 = sgn(cross3(a.b, a.t, b.t));
  if (o1 * o2 > 0) return false;
  int o3 = sgn(cross3(b.b, b.t, a.b)), o4 = sgn(cross3(b.b, b.t, a.t));
  if (o3 * o4 > 0) return false;
  if (o1 == 0 && o2 == 0) return std::max(a.b.y, b.b.y) < std::min(a.t.y, b.t.y);
  if (o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) return true;
  return !(pt_eq(a.b, b.b) || pt_eq(a.b, b.t) || pt_eq(a.t, b.b) || pt_eq(a.t, b.t));
}

// The sides of every group and passive piece into side_group and
// side_piece; false when the pieces are no plane graph.
bool sweep_sides() {
  SweepState& w = g_sw;
  w.segs.clear();
  w.horiz.clear();
  w.bad = false;
  const std::vector<OvPiece>& pcs = g_ov.pieces;
  g_ov.side_group.assign(g_ov.groups.size(), 0);
  g_ov.side_piece.assign(pcs.size(), 0);
  g_ov.seg_owner.clear();  // >= 0 group, else -1 - piece
  // Only pieces from just below the lowest ray to the highest can count.
  const int64_t ylo = g_ov.query_ylo, yhi = g_ov.query_yhi, y0 = ylo - 1;
  if (ylo > yhi) return true;
  auto add = [&](OvPoint p, OvPoint q, uint8_t cnt, int32_t group, int32_t piece) {
    if (p.y == q.y) {
      if (p.y >= ylo && p.y <= yhi) w.horiz.push_back({std::min(p.x, q.x), std::max(p.x, q.x), p.y, group, piece});
      return;
    }
    if (std::max(p.y, q.y) <= y0 || std::min(p.y, q.y) > yhi) return;
    w.segs.push_back(p.y < q.y ? SweepSeg{p, q, cnt, 0} : SweepSeg{q, p, cnt, 0});
    g_ov.seg_owner.push_back(group >= 0 ? group : -1 - piece);
  };
  for (int32_t g = 0; g < (int32_t)g_ov.groups.size(); ++g) add(g_ov.groups[g].lo, g_ov.groups[g].hi, g_ov.groups[g].cnt, g, -1);
  for (int32_t i : g_ov.passive) add(pcs[i].p, pcs[i].q, (uint8_t)(1 << pcs[i].poly), -1, i);
  const int32_t ns = (int32_t)w.segs.size();
  w.by_bottom.resize(ns);
  w.by_top.resize(ns);
  for (int32_t i = 0; i < ns; ++i) w.by_bottom[i] = w.by_top[i] = i;
  std::sort(w.by_top.begin(), w.by_top.end(), [&](int32_t i, int32_t j) { return w.segs[i].t.y < w.segs[j].t.y; });
  // Pieces reaching below the sweep's start join at its start.
  auto bottom = [&](int32_t i) { return std::max<int64_t>(w.segs[i].b.y, y0); };
  std::sort(w.by_bottom.begin(), w.by_bottom.end(), [&](int32_t i, int32_t j) { return bottom(i) < bottom(j); });
  std::sort(w.horiz.begin(), w.horiz.end(), [](const SweepHoriz& a, const SweepHoriz& b) {
    return a.y != b.y ? a.y < b.y : a.x1 < b.x1;
  });
  using Status = std::set<int32_t, SweepLess>;
  Status status;
  std::vector<Status::iterator> at(ns);
  auto value = [&](Status::iterator it) {
    return it == status.end() ? g_ov.extra_bits : (uint8_t)(w.segs[*it].cnt ^ w.segs[*it].right);
  };
  size_t ib = 0, it_ = 0, ih = 0;
  const size_t nh = w.horiz.size();
  while (!w.bad && (ib < (size_t)ns || ih < nh)) {
    int64_t y = INT64_MAX;
    if (ib < (size_t)ns) y = std::min<int64_t>(y, bottom(w.by_bottom[ib]));
    if (it_ < (size_t)ns) y = std::min<int64_t>(y, w.segs[w.by_top[it_]].t.y);
    if (ih < nh) y = std::min<int64_t>(y, w.horiz[ih].y);
    if (y > yhi) break;
    w.y = y;
    // Horizontal pieces on the line: the parity below their midpoint, and
    // nothing may meet them inside or run through them.
    const size_t h0 = ih;
    int64_t reach = INT64_MIN;
    for (; ih < nh && w.horiz[ih].y == y; ++ih) {
      const SweepHoriz& h = w.horiz[ih];
      if (h.x1 < reach) w.bad = true;
      reach = std::max<int64_t>(reach, h.x2);
      for (auto e = status.lower_bound(SweepLess::Probe{2 * (int64_t)h.x1}); e != status.end(); ++e) {
        const SweepSeg& s = w.segs[*e];
        if (SweepLess{}(SweepLess::Probe{2 * (int64_t)h.x2}, *e)) break;
        if (s.t.y > y || (s.t.x > h.x1 && s.t.x < h.x2)) w.bad = true;
      }
      uint8_t side = value(status.upper_bound(SweepLess::Probe{(int64_t)h.x1 + h.x2}));
      if (h.group >= 0)
        g_ov.side_group[h.group] = side;
      else
        g_ov.side_piece[h.piece] = side;
    }
    const size_t h1 = ih;
    for (; it_ < (size_t)ns && w.segs[w.by_top[it_]].t.y == y; ++it_) {
      auto e = at[w.by_top[it_]];
      auto next = status.erase(e);
      if (next != status.end() && next != status.begin() && sweep_meet_bad(w.segs[*std::prev(next)], w.segs[*next]))
        w.bad = true;
    }
    size_t b0 = ib;
    while (ib < (size_t)ns && bottom(w.by_bottom[ib]) == y) ++ib;
    // Right to left, so that the piece to the right of each is settled.
    std::sort(w.by_bottom.begin() + (long)b0, w.by_bottom.begin() + (long)ib,
              [](int32_t i, int32_t j) { return SweepLess{}(j, i); });
    for (size_t k = b0; k < ib && !w.bad; ++k) {
      const int32_t i = w.by_bottom[k];
      SweepSeg& s = w.segs[i];
      auto h = std::upper_bound(w.horiz.begin() + (long)h0, w.horiz.begin() + (long)h1, s.b.x,
                                [](int32_t x, const SweepHoriz& hz) { return x < hz.x1; });
      if (h != w.horiz.begin() + (long)h0 && s.b.x < std::prev(h)->x2 && s.b.x > std::prev(h)->x1) w.bad = true;
      auto [pos, fresh] = status.insert(i);
      if (!fresh) {
        w.bad = true;
        break;
      }
      at[i] = pos;
      auto next = std::next(pos);
      s.right = value(next);
      if (next != status.end() && sweep_meet_bad(s, w.segs[*next])) w.bad = true;
      if (pos != status.begin() && sweep_meet_bad(w.segs[*std::prev(pos)], s)) w.bad = true;
    }
  }
  if (w.bad) return false;
  for (int32_t i = 0; i < ns; ++i) {
    int32_t o = g_ov.seg_owner[i];
    if (o >= 0)
      g_ov.side_group[o] = w.segs[i].right;
    else
      g_ov.side_piece[-1 - o] = w.segs[i].right;
  }
  return true;
}

// The pieces the rays of a classification would look at.
int64_t ray_work() {
  int64_t work = 0;
  auto take = [&](OvPoint p, OvPoint q) {
    int64_t y2 = (int64_t)p.y + q.y, b = bucket_of(y2 >= 0 ? y2 / 2 : -((1 - y2) / 2));
    work += g_ov.bucket_start[b + 1] - g_ov.bucket_start[b];
  };
  for (const OvGroup& g : g_ov.groups) take(g.lo, g.hi);
  for (const auto& c : g_ov.chains) {
    int32_t probes[2];
    int32_t n = chain_probes(c, probes);
    for (int32_t k = 0; k < n; ++k) take(g_ov.pieces[probes[k]].p, g_ov.pieces[probes[k]].q);
  }
  return work;
}

// Passive chains are measured by rays at both their ends and keep that
// parity throughout (its inner vertices meet no other piece); active pieces
// are kept by their groups' sides. False when a chain's probes disagree (a
// spike or a vertex the outline visits twice).
bool classify_pieces(bool swept) {
  std::vector<OvPiece>& pcs = g_ov.pieces;
  for (const auto& c : g_ov.chains) {
    int32_t probes[2];
    int32_t n = chain_probes(c, probes);
    uint8_t right = 0;
    for (int32_t k = 0; k < n; ++k) {
      const OvPiece& pc = pcs[probes[k]];
      uint8_t r = right_parity(pc.p, pc.q, piece_cnt(probes[k]), -1, probes[k], swept);
      if (k > 0 && r != right) return false;
      right = r;
    }
    const int32_t ring = pcs[c.first].ring, begin = g_ov.piece_first[ring], end = g_ov.piece_first[ring + 1];
    for (int32_t k = 0, i = c.first; k < c.second; ++k, i = i + 1 < end ? i + 1 : begin) pcs[i].right = right;
  }
  return true;
}

// Right parities of every piece, groups by a ray each. swept: the sides
// come from the sweep.
bool classify(bool swept) {
  for (int32_t g = 0; g < (int32_t)g_ov.groups.size(); ++g) {
    OvGroup& gr = g_ov.groups[g];
    gr.right = right_parity(gr.lo, gr.hi, gr.cnt, g, -1, swept);
  }
  return classify_pieces(swept);
}

// The ring neighbours of piece i.
int32_t ring_begin(int32_t i) { return g_ov.piece_first[g_ov.pieces[i].ring]; }
int32_t ring_stop(int32_t i) { return g_ov.piece_first[g_ov.pieces[i].ring + 1]; }
int32_t ring_next(int32_t i) { return i + 1 < ring_stop(i) ? i + 1 : ring_begin(i); }
int32_t ring_prev(int32_t i) { return i > ring_begin(i) ? i - 1 : ring_stop(i) - 1; }

// ---- sides passed from face to face ----
//
// Snapped fragments meet only at shared end points, so the groups form a
// plane graph, and the parity of the face on one side of a group is that
// of the faces around both its ends, each next face counter-clockwise
// differing by the parity of the group or piece between them. A ray per
// connected part of the groups settles its faces; every other group's sides
// are passed on from vertex to vertex. The rays give the same parities, so
// this is taken only where passive pieces cannot break the plane graph: none
// of them may meet a group other than at a vertex where its chain joins the
// active pieces.

// One item meeting a vertex: a group (at its low or high end) or the first
// or last piece of a passive chain.
struct FaceEnd {
  int64_t dx, dy;  // direction away from the vertex
  int32_t code;    // 4 * group + 0 (low end) or 1 (high end); 4 * chain + 2 (start) or 3 (end)
};

// What passing the sides on reads of a group, in one place: the walk from
// group to group misses the cache at each on a large outline.
struct FaceLink {
  int32_t other[2];  // at its low and high end: the other end there where there are two, else -1
  int32_t comp;      // its part, -1 while not reached
  uint8_t rel;       // its right parity relative to its part's first group
  uint8_t cnt;       // its own (OvGroup::cnt)
};

struct FaceState {
  std::vector<int32_t> first;   // ends at place r: items[first[r] .. first[r + 1])
  std::vector<int32_t> items;   // codes
  std::vector<int32_t> fill;    // scratch
  std::vector<FaceLink> link;   // of each group
  std::vector<int32_t> seeds;   // first group of each part
  std::vector<int32_t> queue;   // groups reached, not yet passed on
  std::vector<uint8_t> visited; // per place
  std::vector<int32_t> chain_at[2];  // places of each chain's start and end
  std::vector<FaceEnd> around;  // one vertex's ends, counter-clockwise (scratch)
  std::vector<uint8_t> seed_right;  // right parity of each part's first group
  std::vector<RayProbe> rays;   // the rays of few parts and chains
} g_fc;

// True when the segments meet other than at an end point of both.
bool meet_off_ends(OvPoint a, OvPoint b, OvPoint c, OvPoint d) {
  int o1 = sgn(cross3(a, b, c)), o2 = sgn(cross3(a, b, d));
  if (o1 * o2 > 0) return false;
  int o3 = sgn(cross3(c, d, a)), o4 = sgn(cross3(c, d, b));
  if (o3 * o4 > 0) return false;
  if (o1 == 0 && o2 == 0) {
    // Collinear: an overlap of positive length.
    const bool by_x = a.x != b.x;
    int64_t a1 = by_x ? a.x : a.y, a2 = by_x ? b.x : b.y, c1 = by_x ? c.x : c.y, c2 = by_x ? d.x : d.y;
    if (a1 > a2) std::swap(a1, a2);
    if (c1 > c2) std::swap(c1, c2);
    return std::max(a1, c1) < std::min(a2, c2);
  }
  if (o1 != 0 && o2 != 0 && o3 != 0 && o4 != 0) return true;
  return !(pt_eq(a, c) || pt_eq(a, d) || pt_eq(b, c) || pt_eq(b, d));
}

// True when no passive piece meets a group other than at its chain's
// junction; false too when checking would cost more than it saves. Only
// groups reaching out of the interaction box can meet a passive piece; they
// are bucketed along the axis they are shorter in.
bool passive_pieces_apart() {
  const std::vector<OvPiece>& pcs = g_ov.pieces;
  const std::vector<int32_t>& out = g_ov.groups_out;
  int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN, len[2] = {0, 0};
  for (int32_t k : out) {
    const OvGroup& g = g_ov.groups[k];
    const int64_t gx1 = std::min(g.lo.x, g.hi.x), gx2 = std::max(g.lo.x, g.hi.x);
    const int64_t gy1 = std::min(g.lo.y, g.hi.y), gy2 = std::max(g.lo.y, g.hi.y);
    x1 = std::min(x1, gx1), x2 = std::max(x2, gx2), y1 = std::min(y1, gy1), y2 = std::max(y2, gy2);
    len[0] += gx2 - gx1 + 1;
    len[1] += gy2 - gy1 + 1;
  }
  if (out.empty()) return true;
  const Box64 box{x1, y1, x2, y2};
  const int axis = len[0] * (y2 - y1 + 1) <= len[1] * (x2 - x1 + 1) ? 0 : 1;
  const int64_t lo = axis ? y1 : x1, span = (axis ? y2 : x2) - lo + 1;
  auto along = [axis](OvPoint p) { return axis ? (int64_t)p.y : (int64_t)p.x; };
  int shift = 0;
  while ((span >> shift) > (int64_t)out.size()) ++shift;
  auto lo_of = [&](OvPoint a, OvPoint b) { return (std::max(lo, std::min(along(a), along(b))) - lo) >> shift; };
  auto hi_of = [&](OvPoint a, OvPoint b) { return (std::min(lo + span - 1, std::max(along(a), along(b))) - lo) >> shift; };
  for (;; ++shift) {
    int64_t total = 0;
    for (int32_t k : out) total += hi_of(g_ov.groups[k].lo, g_ov.groups[k].hi) - lo_of(g_ov.groups[k].lo, g_ov.groups[k].hi) + 1;
    if ((span >> shift) == 0 || total <= 8 * (int64_t)out.size() + 64) break;
  }
  const int64_t buckets = ((span - 1) >> shift) + 1;
  std::vector<int32_t>& first = g_fc.first;
  std::vector<int32_t>& items = g_fc.items;
  first.assign((size_t)buckets + 1, 0);
  for (int32_t k : out)
    for (int64_t b = lo_of(g_ov.groups[k].lo, g_ov.groups[k].hi); b <= hi_of(g_ov.groups[k].lo, g_ov.groups[k].hi); ++b)
      ++first[(size_t)b + 1];
  for (int64_t b = 0; b < buckets; ++b) first[(size_t)b + 1] += first[(size_t)b];
  items.resize((size_t)first[(size_t)buckets]);
  g_fc.fill.assign(first.begin(), first.end() - 1);
  for (int32_t k : out)
    for (int64_t b = lo_of(g_ov.groups[k].lo, g_ov.groups[k].hi); b <= hi_of(g_ov.groups[k].lo, g_ov.groups[k].hi); ++b)
      items[(size_t)g_fc.fill[(size_t)b]++] = k;
  int64_t budget = 4 * (int64_t)pcs.size() + 4096;
  for (int32_t i : g_ov.passive) {
    const OvPiece& pc = pcs[i];
    if (!edge_meets(pc.p, pc.q, box)) continue;
    const int32_t begin = g_ov.piece_first[pc.ring], end = g_ov.piece_first[pc.ring + 1];
    const bool p_joins = pcs[i > begin ? i - 1 : end - 1].active, q_joins = pcs[i + 1 < end ? i + 1 : begin].active;
    const Box64 pb{std::min(pc.p.x, pc.q.x), std::min(pc.p.y, pc.q.y), std::max(pc.p.x, pc.q.x),
                   std::max(pc.p.y, pc.q.y)};
    for (int64_t b = lo_of(pc.p, pc.q); b <= hi_of(pc.p, pc.q); ++b) {
      budget -= first[(size_t)b + 1] - first[(size_t)b] + 1;
      if (budget < 0) return false;
      for (int32_t at = first[(size_t)b]; at < first[(size_t)b + 1]; ++at) {
        const OvGroup& g = g_ov.groups[items[(size_t)at]];
        if (!edge_meets(g.lo, g.hi, pb)) continue;
        if (meet_off_ends(pc.p, pc.q, g.lo, g.hi)) return false;
        if ((!p_joins && (pt_eq(pc.p, g.lo) || pt_eq(pc.p, g.hi))) ||
            (!q_joins && (pt_eq(pc.q, g.lo) || pt_eq(pc.q, g.hi))))
          return false;
      }
    }
  }
  return true;
}

inline bool upper_half(int64_t dx, int64_t dy) { return dy > 0 || (dy == 0 && dx > 0); }
// Counter-clockwise order of directions from the positive x axis.
inline bool angle_before(const FaceEnd& a, const FaceEnd& b) {
  const bool ua = upper_half(a.dx, a.dy), ub = upper_half(b.dx, b.dy);
  if (ua != ub) return ua;
  return (i128)a.dx * b.dy - (i128)a.dy * b.dx > 0;
}

uint8_t end_cnt(int32_t code) {
  return (code & 2) ? (uint8_t)(1 << g_ov.pieces[g_ov.chains[code >> 2].first].poly) : g_fc.link[(size_t)(code >> 2)].cnt;
}

FaceEnd face_end(int32_t code) {
  const int32_t id = code >> 2;
  switch (code & 3) {
    case 0: {
      const OvGroup& g = g_ov.groups[id];
      return {(int64_t)g.hi.x - g.lo.x, (int64_t)g.hi.y - g.lo.y, code};
    }
    case 1: {
      const OvGroup& g = g_ov.groups[id];
      return {(int64_t)g.lo.x - g.hi.x, (int64_t)g.lo.y - g.hi.y, code};
    }
    case 2: {
      const OvPiece& pc = g_ov.pieces[g_ov.chains[id].first];
      return {(int64_t)pc.q.x - pc.p.x, (int64_t)pc.q.y - pc.p.y, code};
    }
    default: {
      const OvPiece& pc = g_ov.pieces[chain_piece(g_ov.chains[id], g_ov.chains[id].second - 1)];
      return {(int64_t)pc.p.x - pc.q.x, (int64_t)pc.p.y - pc.q.y, code};
    }
  }
}

// Sets the parity of group code >> 2 from that on the right of the way
// away from the vertex; false when it contradicts what it had.
bool face_set(int32_t code, uint8_t right_away, int32_t part) {
  const int32_t g = code >> 2;
  FaceLink& l = g_fc.link[(size_t)g];
  const uint8_t r = (code & 1) ? (uint8_t)(right_away ^ l.cnt) : right_away;
  if (l.comp >= 0) return l.rel == r;
  l.comp = part;
  l.rel = r;
  g_fc.queue.push_back(g);
  return true;
}

// Passes the sides of the end `from` (right of its way away: right_away)
// to every end at place v.
bool face_visit(int32_t v, int32_t from, uint8_t right_away, int32_t part) {
  g_fc.visited[v] = 1;
  const int32_t b = g_fc.first[v], e = g_fc.first[v + 1];
  if (e - b == 2) {
    const int32_t other = g_fc.items[b] == from ? g_fc.items[b + 1] : g_fc.items[b];
    if (end_cnt(other) != end_cnt(from)) return false;
    return (other & 2) || face_set(other, (uint8_t)(right_away ^ end_cnt(from)), part);
  }
  std::vector<FaceEnd>& ar = g_fc.around;
  ar.clear();
  for (int32_t k = b; k < e; ++k) ar.push_back(face_end(g_fc.items[k]));
  for (size_t a = 1; a < ar.size(); ++a)
    for (size_t c = a; c > 0 && angle_before(ar[c], ar[c - 1]); --c) std::swap(ar[c], ar[c - 1]);
  size_t at = 0;
  for (size_t a = 0; a < ar.size(); ++a) {
    if (a > 0 && !angle_before(ar[a - 1], ar[a])) return false;  // two ways alike
    if (ar[a].code == from) at = a;
  }
  // Counter-clockwise past an end, the parity changes by its own.
  uint8_t r = right_away;
  for (size_t k = 1; k <= ar.size(); ++k) {
    const FaceEnd& prev = ar[(at + k - 1) % ar.size()];
    const FaceEnd& cur = ar[(at + k) % ar.size()];
    r ^= end_cnt(prev.code);
    if (k == ar.size()) return r == right_away;
    if (!(cur.code & 2) && !face_set(cur.code, r, part)) return false;
  }
  return true;
}

// Sides of every group by passing them from face to face: 1 done, 0 a
// chain's probes disagree, -1 not taken (the caller casts the rays).
int classify_faces() {
  const std::vector<OvGroup>& grs = g_ov.groups;
  const int32_t ng = (int32_t)grs.size();
  // Mostly passive pieces: the rays of the few groups cost less than
  // looking the passive pieces over.
  // Chains among the groups all over: their probes need the ray index, and
  // with it the rays of the groups cost about what passing their sides does.
  if (ng == 0 || 4 * (size_t)ng < g_ov.pieces.size() || 16 * g_ov.chains.size() > (size_t)ng) return -1;
  if (!g_ov.passive.empty() && !passive_pieces_apart()) return -1;
  FaceState& f = g_fc;
  // Where the chains join the active pieces.
  const int32_t nc = (int32_t)g_ov.chains.size();
  f.chain_at[0].assign(nc, -1);
  f.chain_at[1].assign(nc, -1);
  for (int32_t c = 0; c < nc; ++c) {
    const auto& ch = g_ov.chains[c];
    const OvPiece& before = g_ov.pieces[ring_prev(ch.first)];
    if (!before.active) continue;  // a whole ring
    f.chain_at[0][c] = point_place(before.rq, before.q);
    const OvPiece& after = g_ov.pieces[ring_next(chain_piece(ch, ch.second - 1))];
    f.chain_at[1][c] = point_place(after.rp, after.p);
  }
  const int32_t np = g_ov.place_total;
  f.first.assign((size_t)np + 2, 0);
  for (const OvGroup& g : grs) {
    ++f.first[(size_t)g.rlo + 2];
    ++f.first[(size_t)g.rhi + 2];
  }
  for (int32_t c = 0; c < nc; ++c)
    for (int s = 0; s < 2; ++s)
      if (f.chain_at[s][c] >= 0) ++f.first[(size_t)f.chain_at[s][c] + 2];
  for (int32_t r = 0; r < np; ++r) f.first[(size_t)r + 2] += f.first[(size_t)r + 1];
  f.items.resize((size_t)f.first[(size_t)np + 1]);
  for (int32_t g = 0; g < ng; ++g) {
    f.items[(size_t)f.first[(size_t)grs[g].rlo + 1]++] = 4 * g;
    f.items[(size_t)f.first[(size_t)grs[g].rhi + 1]++] = 4 * g + 1;
  }
  for (int32_t c = 0; c < nc; ++c)
    for (int s = 0; s < 2; ++s)
      if (f.chain_at[s][c] >= 0) f.items[(size_t)f.first[(size_t)f.chain_at[s][c] + 1]++] = 4 * c + 2 + s;
  // first[r] is now where place r's ends start. The other end at each
  // vertex of two, for every group at once.
  std::vector<FaceLink>& link = f.link;
  link.resize((size_t)ng);
  for (int32_t g = 0; g < ng; ++g) {
    FaceLink& l = link[(size_t)g];
    for (int s = 0; s < 2; ++s) {
      const int32_t v = s ? grs[g].rhi : grs[g].rlo, b = f.first[(size_t)v];
      l.other[s] = -1;
      if (!g_plain_steps && f.first[(size_t)v + 1] - b == 2)
        l.other[s] = f.items[(size_t)b] == 4 * g + s ? f.items[(size_t)b + 1] : f.items[(size_t)b];
    }
    l.comp = -1;
    l.rel = 0;
    l.cnt = grs[g].cnt;
  }
  f.visited.assign((size_t)np, 0);
  f.seeds.clear();
  for (int32_t s = 0; s < ng; ++s) {
    if (link[(size_t)s].comp >= 0) continue;
    const int32_t part = (int32_t)f.seeds.size();
    f.seeds.push_back(s);
    f.queue.clear();
    face_set(4 * s, 0, part);
    while (!f.queue.empty()) {
      const int32_t g = f.queue.back();
      f.queue.pop_back();
      const FaceLink& l = link[(size_t)g];
      for (int e = 0; e < 2; ++e) {
        const uint8_t right_away = e ? (uint8_t)(l.rel ^ l.cnt) : l.rel;
        const int32_t other = l.other[e];
        if (other < 0) {
          const int32_t v = e ? grs[g].rhi : grs[g].rlo;
          if (!f.visited[(size_t)v] && !face_visit(v, 4 * g + e, right_away, part)) return -1;
          continue;
        }
        // What face_visit does at a vertex of two ends. Where the other end
        // came first this passes back what it passed on, so the vertex
        // need not be marked.
        if (end_cnt(other) != l.cnt) return -1;
        if (!(other & 2) && !face_set(other, (uint8_t)(right_away ^ l.cnt), part)) return -1;
      }
    }
  }
  // One ray per part, and the chains' probes: a few look at every piece,
  // more at the pieces of their bucket.
  const bool few = f.seeds.size() + 2 * (size_t)nc <= 8;
  if (!few) {
    find_query_range(&f.seeds);
    build_ray_index();
  }
  // The few rays are cast together, and their sides read as the sweep's
  // are.
  const bool batch = few && !g_plain_steps && f.seeds.size() + 2 * (size_t)nc <= kBatchRays;
  if (batch) {
    std::vector<RayProbe>& rays = g_fc.rays;
    rays.clear();
    auto probe = [&](OvPoint p, OvPoint q, int32_t group, int32_t piece) {
      rays.push_back({(int64_t)p.x + q.x, (int64_t)p.y + q.y, p.y == q.y, group, piece, 0, 0});
    };
    for (int32_t s : f.seeds) probe(grs[s].lo, grs[s].hi, s, -1);
    for (const auto& c : g_ov.chains) {
      int32_t probes[2];
      const int32_t n = chain_probes(c, probes);
      for (int32_t k = 0; k < n; ++k) probe(g_ov.pieces[probes[k]].p, g_ov.pieces[probes[k]].q, -1, probes[k]);
    }
    ray_parity_all_of(rays);
    // Only the probes' entries are read.
    g_ov.side_group.resize(grs.size());
    g_ov.side_piece.resize(g_ov.pieces.size());
    for (const RayProbe& ray : rays) {
      if (ray.skip_group >= 0)
        g_ov.side_group[(size_t)ray.skip_group] = ray.bits;
      else
        g_ov.side_piece[(size_t)ray.skip_piece] = ray.bits;
    }
  }
  g_ov.rays_all = few && !batch;
  std::vector<uint8_t>& seed_right = g_fc.seed_right;
  seed_right.resize(f.seeds.size());
  for (size_t k = 0; k < f.seeds.size(); ++k) {
    const OvGroup& g = grs[f.seeds[k]];
    seed_right[k] = right_parity(g.lo, g.hi, g.cnt, f.seeds[k], -1, batch);
  }
  // The groups' sides are read from the faces where the kept edges are
  // chosen, rather than written to the groups in a pass of their own.
  g_ov.face_sides = true;
  const bool ok = classify_pieces(batch);
  g_ov.rays_all = false;
  return ok ? 1 : 0;
}

bool in_result(uint8_t bits, int op) { return op == OV_UNION ? bits != 0 : bits == 1; }

// rp, rq: places of p and q (point_place) for a group.
void keep_if_border(OvPoint p, OvPoint q, uint8_t right, uint8_t cnt, int op, int32_t piece, int32_t rp = -1,
                    int32_t rq = -1) {
  uint8_t left = right ^ cnt;
  if (right == 3 || left == 3) g_ov.overlap = 1;
  bool r = in_result(right, op), l = in_result(left, op);
  if (r == l) return;
  if (piece >= 0) g_ov.piece_out[piece] = (int32_t)g_ov.out.size();
  g_ov.out.push_back(r ? OvOut{p, q, piece, 0, rp, rq} : OvOut{q, p, piece, 1, rq, rp});
}

// The piece that meets a kept passive edge at its end (k is the edge), or
// -1 when that vertex is shared with active pieces.
int32_t passive_follower(const OvOut& e) {
  int32_t j = e.reverse ? ring_prev(e.piece) : ring_next(e.piece);
  return g_ov.pieces[j].active ? -1 : j;
}

void keep_border_edges(int op) {
  g_ov.out.clear();
  // Only passive pieces' entries are read.
  g_ov.piece_out.resize(g_ov.pieces.size());
  for (int32_t i : g_ov.passive) g_ov.piece_out[(size_t)i] = -1;
  const FaceLink* link = g_fc.link.data();
  const uint8_t* seed_right = g_fc.seed_right.data();
  for (size_t g = 0; g < g_ov.groups.size(); ++g) {
    const OvGroup& gr = g_ov.groups[g];
    const uint8_t right = g_ov.face_sides ? (uint8_t)(link[g].rel ^ seed_right[(size_t)link[g].comp]) : gr.right;
    keep_if_border(gr.lo, gr.hi, right, gr.cnt, op, -1, gr.rlo, gr.rhi);
  }
  g_ov.group_out = (int32_t)g_ov.out.size();
  // Passive pieces, the bulk of a run on a large outline: keep_if_border
  // without the group's places.
  std::vector<OvOut>& out = g_ov.out;
  for (int32_t i : g_ov.passive) {
    const OvPiece& pc = g_ov.pieces[(size_t)i];
    const uint8_t right = pc.right, left = (uint8_t)(right ^ (1 << pc.poly));
    if (right == 3 || left == 3) g_ov.overlap = 1;
    const bool r = in_result(right, op);
    if (r == in_result(left, op)) continue;
    g_ov.piece_out[i] = (int32_t)out.size();
    out.push_back(r ? OvOut{pc.p, pc.q, i, 0, -1, -1} : OvOut{pc.q, pc.p, i, 1, -1, -1});
  }
  // Edges that start where a passive chain meets the active pieces, or at
  // an active vertex, are found by their start point.
  std::vector<Junction>& in = g_ov.junctions_in;
  in.clear();
  for (int32_t k = 0; k < (int32_t)g_ov.out.size(); ++k) {
    const OvOut& e = g_ov.out[k];
    int32_t rp = e.rp;
    if (e.piece >= 0) {
      // The start is the end of the active neighbour's piece it shares.
      int32_t j = e.reverse ? ring_next(e.piece) : ring_prev(e.piece);
      const OvPiece& nb = g_ov.pieces[j];
      if (!nb.active) continue;
      rp = e.reverse ? point_place(nb.rp, nb.p) : point_place(nb.rq, nb.q);
    }
    in.push_back({pt_key(e.p), pt_key(e.q), k, rp});
  }
  // Dealt out by the place of the start, each run sorted by the end. Kept
  // edges with the same ends keep the order std::sort gives them, which
  // linking relies on where they tie: then all are sorted that way.
  std::vector<Junction>& junctions = g_ov.junctions;
  std::vector<int32_t>& first = g_ov.rank_first;
  first.assign((size_t)g_ov.place_total + 1, 0);
  for (const Junction& j : in) ++first[(size_t)j.rp + 1];
  for (int32_t r = 0; r < g_ov.place_total; ++r) first[r + 1] += first[r];
  junctions.resize(in.size());
  for (const Junction& j : in) junctions[(size_t)first[(size_t)j.rp]++] = j;
  size_t from = 0;
  bool tie = false;
  for (int32_t r = 0; r < g_ov.place_total; ++r) {
    const size_t to = (size_t)first[r];
    for (size_t a = from + 1; a < to; ++a) {
      for (size_t b = a; b > from && junctions[b].q < junctions[b - 1].q; --b) std::swap(junctions[b], junctions[b - 1]);
    }
    for (size_t a = from + 1; a < to; ++a) tie = tie || junctions[a].q == junctions[a - 1].q;
    from = to;
  }
  if (tie) {
    junctions = in;
    std::sort(junctions.begin(), junctions.end(), [](const Junction& a, const Junction& b) {
      return ((unsigned __int128)a.p << 64 | a.q) < ((unsigned __int128)b.p << 64 | b.q);
    });
  }
  // Dealing out moved each run's start to its end: first is now the ends.
  g_ov.junction_end.swap(first);
  // Where one kept edge starts at the end of a group's, it follows on the
  // loop: looked up here for all of them at once rather than one after the
  // other along the loops, which on a large outline costs a cache miss each.
  const std::vector<int32_t>& end = g_ov.junction_end;
  std::vector<LinkStep>& step = g_ov.link_step;
  step.resize((size_t)g_ov.group_out);
  for (size_t k = 0; k < step.size(); ++k) {
    const int32_t place = out[k].rq, b = place > 0 ? end[(size_t)place - 1] : 0;
    if (!g_plain_steps && end[(size_t)place] - b == 1)
      step[k] = {junctions[(size_t)b].out, key_pt(junctions[(size_t)b].p)};
    else
      step[k] = {-1, {0, 0}};
  }
}

// Angle class of w seen counter-clockwise from r: 0 within the first half
// turn, 1 exactly opposite, 2 within the second half, 3 along r.
int turn_class(int64_t rx, int64_t ry, int64_t wx, int64_t wy) {
  i128 c = (i128)rx * wy - (i128)ry * wx;
  if (c > 0) return 0;
  if (c < 0) return 2;
  return ((i128)rx * wx + (i128)ry * wy < 0) ? 1 : 3;
}

bool turns_before(int64_t rx, int64_t ry, const OvOut& a, const OvOut& b) {
  int64_t ax = (int64_t)a.q.x - a.p.x, ay = (int64_t)a.q.y - a.p.y;
  int64_t bx = (int64_t)b.q.x - b.p.x, by = (int64_t)b.q.y - b.p.y;
  int ca = turn_class(rx, ry, ax, ay), cb = turn_class(rx, ry, bx, by);
  if (ca != cb) return ca < cb;
  return (ca == 0 || ca == 2) && (i128)ax * by - (i128)ay * bx > 0;
}

bool collinear(OvPoint a, OvPoint b, OvPoint c) { return cross3(a, b, c) == 0; }

// Drops points on the line of their neighbours (spikes and repeats too) and
// stores the loop unless nothing of it is left.
void store_loop() {
  std::vector<OvPoint>& st = g_ov.stack;
  std::vector<OvPoint>& tmp = g_ov.walk;
  tmp.swap(st);
  st.clear();
  for (OvPoint p : tmp) {
    while (st.size() >= 2 && collinear(st[st.size() - 2], st.back(), p)) st.pop_back();
    st.push_back(p);
  }
  size_t head = 0;
  for (bool changed = true; changed && st.size() - head >= 3;) {
    changed = false;
    if (collinear(st[st.size() - 2], st.back(), st[head])) {
      st.pop_back();
      changed = true;
    } else if (collinear(st.back(), st[head], st[head + 1])) {
      ++head;
      changed = true;
    }
  }
  if (st.size() - head < 3) return;
  i128 area2 = 0;
  for (size_t i = head; i < st.size(); ++i) {
    OvPoint a = st[i], b = st[i + 1 < st.size() ? i + 1 : head];
    area2 += (i128)a.x * b.y - (i128)b.x * a.y;
  }
  if (area2 == 0) return;
  g_ov.loop_pts.insert(g_ov.loop_pts.end(), st.begin() + (long)head, st.end());
  g_ov.loop_start.push_back((int32_t)g_ov.loop_pts.size());
  g_ov.loop_hole.push_back(area2 > 0 ? 1 : 0);
}

// The kept edge after out[cur] on its loop: along the ring inside a passive
// chain, else the first edge counter-clockwise from the way back. SIZE_MAX
// when the edges do not close (an inconsistent arrangement).
size_t next_edge(size_t cur, size_t e0) {
  std::vector<OvOut>& out = g_ov.out;
  const std::vector<uint8_t>& used = g_ov.out_used;
  if (out[cur].piece >= 0) {
    int32_t j = passive_follower(out[cur]);
    if (j >= 0) {
      int32_t k = g_ov.piece_out[j];
      if (k < 0 || out[k].reverse != out[cur].reverse || (used[(size_t)k] && (size_t)k != e0)) return SIZE_MAX;
      return (size_t)k;
    }
  }
  OvPoint v = out[cur].q;
  int64_t rx = (int64_t)out[cur].p.x - v.x, ry = (int64_t)out[cur].p.y - v.y;
  size_t best = SIZE_MAX;
  // The place of v: a group's end, or the end a passive edge shares with
  // the active piece after it.
  int32_t place = out[cur].rq;
  if (out[cur].piece >= 0) {
    const OvPiece& nb = g_ov.pieces[out[cur].reverse ? ring_prev(out[cur].piece) : ring_next(out[cur].piece)];
    place = out[cur].reverse ? point_place(nb.rq, nb.q) : point_place(nb.rp, nb.p);
  }
  const std::vector<int32_t>& end = g_ov.junction_end;
  for (int32_t i = place > 0 ? end[(size_t)place - 1] : 0; i < end[(size_t)place]; ++i) {
    size_t k = (size_t)g_ov.junctions[i].out;
    if (used[k] && k != e0) continue;
    if (best == SIZE_MAX || turns_before(rx, ry, out[k], out[best])) best = k;
  }
  return best;
}

bool link_loops() {
  std::vector<OvOut>& out = g_ov.out;
  std::vector<uint8_t>& used = g_ov.out_used;
  used.assign(out.size(), 0);
  const LinkStep* step = g_ov.link_step.data();
  const size_t group_out = (size_t)g_ov.group_out;
  for (size_t e0 = 0; e0 < out.size(); ++e0) {
    if (used[e0]) continue;
    g_ov.stack.clear();
    size_t cur = e0;
    OvPoint at = out[cur].p;  // the start of cur
    used[cur] = 1;
    for (size_t guard = 0;; ++guard) {
      if (guard > out.size()) return false;
      g_ov.stack.push_back(at);
      size_t next;
      if (cur < group_out && step[cur].next >= 0) {
        // What next_edge finds where one edge starts at cur's end.
        next = (size_t)step[cur].next;
        if (used[next] && next != e0) return false;
        at = step[cur].next_p;
      } else {
        // Along a passive chain its pieces' edges lie next to each other in
        // out (before it when reversed): what next_edge finds, without the
        // look-ups.
        if (out[cur].piece >= 0) {
          const size_t k = out[cur].reverse ? cur - 1 : cur + 1;  // cur - 1 wraps past 0 to SIZE_MAX
          if (k < out.size() && k != e0 && out[k].piece >= 0 && !used[k] && out[k].reverse == out[cur].reverse &&
              out[k].piece == out[cur].piece + (out[cur].reverse ? -1 : 1) &&
              g_ov.pieces[out[k].piece].ring == g_ov.pieces[out[cur].piece].ring) {
            used[k] = 1;
            cur = k;
            at = out[cur].p;
            continue;
          }
        }
        next = next_edge(cur, e0);
        if (next == SIZE_MAX) return false;
        at = out[next].p;
      }
      if (next == e0) break;
      used[next] = 1;
      cur = next;
    }
    store_loop();
  }
  return true;
}

void clear_loops() {
  g_ov.loop_pts.clear();
  g_ov.loop_start.assign(1, 0);
  g_ov.loop_hole.clear();
}

int run_once(int op, bool all_active) {
  g_ov.face_sides = false;
  g_ov.overlap = 0;
  g_ov.contact = 0;
  clear_loops();
  build_edges(all_active);
  find_hot_pixels();
  build_pieces();
  build_groups();
  find_chains();
  const int mode = g_ov.classify_mode;
  const int faces = mode == OV_CLASSIFY_AUTO ? classify_faces() : -1;
  if (faces == 0) return -1;
  if (faces < 0) {
    find_query_range();
    build_ray_index();
    const bool swept = mode != OV_CLASSIFY_RAYS &&
                       (mode == OV_CLASSIFY_SWEEP || ray_work() > 8 * g_ov.ray_range) && sweep_sides();
    if (!classify(swept)) return -1;
  }
  keep_border_edges(op);
  if (!link_loops()) {
    clear_loops();
    return -1;
  }
  return (int)g_ov.loop_hole.size();
}

}  // namespace

namespace {
int g_attempts = 0;  // of the last ov_run_rings
}  // namespace

int ov_run(const OvPoint* a, int32_t na, const OvPoint* b, int32_t nb, int op) {
  return ov_run_rings(a, &na, 1, b, &nb, 1, op);
}

int ov_run_rings(const OvPoint* a, const int32_t* a_sizes, int32_t a_rings, const OvPoint* b,
                 const int32_t* b_sizes, int32_t b_rings, int op) {
  clear_rings();
  for (int32_t r = 0; r < a_rings; a += a_sizes[r++]) load_ring(0, a, a_sizes[r]);
  for (int32_t r = 0; r < b_rings; b += b_sizes[r++]) load_ring(1, b, b_sizes[r]);
  g_attempts = 1;
  int n = run_once(op, false);
  if (n < 0) {
    g_attempts = 2;
    n = run_once(op, true);
  }
  if (n < 0) {
    clear_loops();
    return -1;
  }
  return n;
}

int ov_last_run_attempts() { return g_attempts; }

int32_t ov_loop_count() { return (int32_t)g_ov.loop_hole.size(); }

const OvPoint* ov_loop_points(int32_t i, int32_t* n_out) {
  *n_out = g_ov.loop_start[i + 1] - g_ov.loop_start[i];
  return g_ov.loop_pts.data() + g_ov.loop_start[i];
}

int ov_loop_is_hole(int32_t i) { return g_ov.loop_hole[i]; }
int ov_overlap() { return g_ov.overlap; }
void ov_classify_mode(int mode) { g_ov.classify_mode = mode; }
void ov_plain_steps(int on) { g_plain_steps = on != 0; }
int ov_contact() { return g_ov.contact; }

void ov_reset() {
  OverlayState fresh{};
  fresh.classify_mode = g_ov.classify_mode;
  std::swap(g_ov, fresh);
  SweepState none{};
  std::swap(g_sw, none);
  FaceState no_faces{};
  std::swap(g_fc, no_faces);
  for (std::vector<int32_t>* v : {&g_grid_col, &g_grid_row, &g_grid_fill}) std::vector<int32_t>().swap(*v);
  std::vector<size_t>().swap(g_run_starts);
  clear_loops();
  clear_rings();
}

// ---- prepared rings ----
//
// When no edge of ring a meets the interaction box of a and b, every edge
// of a is passive: a is one chain whose parities come from a alone (b's
// snapped ring lies in b's box, so a ray from outside that box crosses it
// an even number of times), and b's box holds no edge of a, so a's parity
// there is one constant, added to every ray of a run of b alone. That run
// makes b's loops exactly as the full run would; a's loop, kept whole,
// comes after them. A ring alone that fails its first attempt is never
// taken this way.

struct OvRingIndex : OvEdgeGrid {  // the grid is over box
  std::vector<OvPoint> pts;         // the ring as a run loads it
  Box64 box;                        // its box
  bool settled;                     // its first attempt alone succeeded
  std::vector<OvPoint> loop;        // the loop it makes alone (empty when none)
  uint8_t loop_hole;                // that loop runs counter-clockwise
};

namespace {

int64_t index_col(const OvRingIndex& ix, int64_t x) { return (x - ix.box.x1) >> ix.sx; }
int64_t index_row(const OvRingIndex& ix, int64_t y) { return (y - ix.box.y1) >> ix.sy; }

OvPoint index_end(const OvRingIndex& ix, int32_t i) {
  return ix.pts[(size_t)i + 1 < ix.pts.size() ? (size_t)i + 1 : 0];
}

void index_build_grid(OvRingIndex& ix) {
  ov_edge_grid_build(ix, ix.pts.data(), (int32_t)ix.pts.size(), ix.box.x1, ix.box.y1, ix.box.x2, ix.box.y2);
}

// True when the box of some edge meets r (the test that makes an edge
// active).
bool index_meets(const OvRingIndex& ix, const Box64& r) {
  if (r.x2 < ix.box.x1 || r.x1 > ix.box.x2 || r.y2 < ix.box.y1 || r.y1 > ix.box.y2) return false;
  int64_t c1 = index_col(ix, std::max(r.x1, ix.box.x1)), c2 = index_col(ix, std::min(r.x2, ix.box.x2));
  int64_t r1 = index_row(ix, std::max(r.y1, ix.box.y1)), r2 = index_row(ix, std::min(r.y2, ix.box.y2));
  for (int64_t row = r1; row <= r2; ++row)
    for (int64_t c = c1; c <= c2; ++c) {
      int64_t cell = row * ix.gx + c;
      for (int32_t k = ix.cell_start[cell]; k < ix.cell_start[cell + 1]; ++k) {
        int32_t i = ix.cell_items[k];
        if (edge_meets(ix.pts[i], index_end(ix, i), r)) return true;
      }
    }
  return false;
}

// True when p lies within distance d of the segment u-v.
bool pnt_near_seg(OvPoint p, OvPoint u, OvPoint v, int64_t d) {
  const int64_t ex = (int64_t)v.x - u.x, ey = (int64_t)v.y - u.y;
  const int64_t px = (int64_t)p.x - u.x, py = (int64_t)p.y - u.y;
  const i128 t = (i128)px * ex + (i128)py * ey, len2 = (i128)ex * ex + (i128)ey * ey;
  const i128 d2 = (i128)d * d;
  if (t <= 0 || len2 == 0) return (i128)px * px + (i128)py * py <= d2;
  if (t >= len2) {
    const int64_t qx = (int64_t)p.x - v.x, qy = (int64_t)p.y - v.y;
    return (i128)qx * qx + (i128)qy * qy <= d2;
  }
  const i128 c = (i128)ex * py - (i128)ey * px;  // |c| < 2^63
  return c * c <= d2 * len2;
}

// True when the segments meet or come within distance d of each other
// (then the closest points include an end of one).
bool segs_near(OvPoint a, OvPoint b, OvPoint c, OvPoint e, int64_t d) {
  const int o1 = sgn(cross3(a, b, c)), o2 = sgn(cross3(a, b, e)), o3 = sgn(cross3(c, e, a)), o4 = sgn(cross3(c, e, b));
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  return pnt_near_seg(c, a, b, d) || pnt_near_seg(e, a, b, d) || pnt_near_seg(a, c, e, d) || pnt_near_seg(b, c, e, d);
}

// True when some edge of the ring comes within the margin of some edge of
// b: only then can the outlines meet or a hot pixel of one bend an edge of
// the other.
bool index_near(const OvRingIndex& ix, const OvPoint* b, int32_t nb) {
  for (int32_t k = 0; k < nb; ++k) {
    const OvPoint p = b[k], q = b[k + 1 < nb ? k + 1 : 0];
    const Box64 r{(int64_t)std::min(p.x, q.x) - OV_MARGIN, (int64_t)std::min(p.y, q.y) - OV_MARGIN,
                  (int64_t)std::max(p.x, q.x) + OV_MARGIN, (int64_t)std::max(p.y, q.y) + OV_MARGIN};
    if (r.x2 < ix.box.x1 || r.x1 > ix.box.x2 || r.y2 < ix.box.y1 || r.y1 > ix.box.y2) continue;
    const int64_t c1 = index_col(ix, std::max(r.x1, ix.box.x1)), c2 = index_col(ix, std::min(r.x2, ix.box.x2));
    const int64_t r1 = index_row(ix, std::max(r.y1, ix.box.y1)), r2 = index_row(ix, std::min(r.y2, ix.box.y2));
    for (int64_t row = r1; row <= r2; ++row)
      for (int64_t c = c1; c <= c2; ++c) {
        const int64_t cell = row * ix.gx + c;
        for (int32_t at = ix.cell_start[cell]; at < ix.cell_start[cell + 1]; ++at) {
          const int32_t i = ix.cell_items[at];
          const OvPoint u = ix.pts[i], v = index_end(ix, i);
          if (edge_meets(u, v, r) && segs_near(u, v, p, q, OV_MARGIN)) return true;
        }
      }
  }
  return false;
}

// Even-odd parity of the ring at p, a point of its box off every edge: the
// edges crossed by a ray to +x, each counted once.
uint8_t index_parity(OvRingIndex& ix, OvPoint p) {
  if (++ix.ray == 0) {
    std::fill(ix.stamp.begin(), ix.stamp.end(), 0);
    ix.ray = 1;
  }
  int64_t row = index_row(ix, p.y);
  uint8_t in = 0;
  for (int64_t c = index_col(ix, p.x); c < ix.gx; ++c) {
    int64_t cell = row * ix.gx + c;
    for (int32_t k = ix.cell_start[cell]; k < ix.cell_start[cell + 1]; ++k) {
      int32_t i = ix.cell_items[k];
      if (ix.stamp[i] == ix.ray) continue;
      ix.stamp[i] = ix.ray;
      OvPoint u = ix.pts[i], v = index_end(ix, i);
      if ((u.y > p.y) == (v.y > p.y)) continue;
      if ((cross3(u, v, p) > 0) == (v.y > u.y)) in ^= 1;
    }
  }
  return in;
}

// What a run of the ring alone makes of it, without the run, where no point
// lies on the line of its two neighbours (the loops of a run qualify): the
// one chain is the whole ring, its parity that of the rays at its first and
// last pieces (as ray_parity and right_parity cast them, over every piece,
// the ring's own left out); when they agree every edge is kept, forward when
// the ring's inside is on its right, and linked in ring order (reversed:
// from the end of the first edge backwards), nothing for the cleaning to
// drop. False when the ring does not qualify.
bool alone_directly(OvRingIndex& ix) {
  const std::vector<OvPoint>& r = ix.pts;
  const int32_t n = (int32_t)r.size();
  if (n < 3) return false;
  for (int32_t i = 0; i < n; ++i)
    if (collinear(r[i > 0 ? i - 1 : n - 1], r[i], r[i + 1 < n ? i + 1 : 0])) return false;
  // Only edges in the grid row of the midpoint, from its column on, can
  // cross the ray to its right: each is counted once.
  auto right_of = [&](int32_t k) {
    const OvPoint p = r[k], q = r[k + 1 < n ? k + 1 : 0];
    const int64_t mx = (int64_t)p.x + q.x, my = (int64_t)p.y + q.y;
    const bool below = p.y == q.y;
    uint8_t side = 0;
    if (++ix.ray == 0) {
      std::fill(ix.stamp.begin(), ix.stamp.end(), 0);
      ix.ray = 1;
    }
    const int64_t row = index_row(ix, my >= 0 ? my / 2 : -((1 - my) / 2));
    for (int64_t c = index_col(ix, mx >= 0 ? mx / 2 : -((1 - mx) / 2)); c < ix.gx; ++c) {
      const int64_t cell = row * ix.gx + c;
      for (int32_t at = ix.cell_start[cell]; at < ix.cell_start[cell + 1]; ++at) {
        const int32_t i = ix.cell_items[at];
        if (i == k || ix.stamp[i] == ix.ray) continue;
        ix.stamp[i] = ix.ray;
        int64_t ux = 2 * (int64_t)r[i].x, uy = 2 * (int64_t)r[i].y;
        const OvPoint& next = r[i + 1 < n ? i + 1 : 0];
        int64_t vx = 2 * (int64_t)next.x, vy = 2 * (int64_t)next.y;
        if (!(below ? ((uy >= my) != (vy >= my)) : ((uy > my) != (vy > my)))) continue;
        if (uy > vy) {
          std::swap(ux, vx);
          std::swap(uy, vy);
        }
        if ((i128)(vx - ux) * (my - uy) - (i128)(mx - ux) * (vy - uy) > 0) side ^= 1;
      }
    }
    const bool canon = pt_less(p, q);
    const OvPoint lo = canon ? p : q, hi = canon ? q : p;
    const uint8_t canon_right = (below || hi.y > lo.y) ? side : (uint8_t)(side ^ 1);
    return canon ? canon_right : (uint8_t)(canon_right ^ 1);
  };
  const uint8_t right = right_of(0);
  ix.settled = right == right_of(n - 1);
  if (!ix.settled) return true;
  ix.loop.clear();
  if (right) {
    ix.loop = r;
  } else {
    ix.loop.push_back(r[1]);
    for (int32_t i = 0; i < n - 1; ++i) ix.loop.push_back(r[(n - i) % n]);
  }
  i128 area2 = 0;
  for (int32_t i = 0; i < n; ++i) {
    const OvPoint a = ix.loop[i], b = ix.loop[i + 1 < n ? i + 1 : 0];
    area2 += (i128)a.x * b.y - (i128)b.x * a.y;
  }
  if (area2 == 0) ix.loop.clear();
  ix.loop_hole = area2 > 0 ? 1 : 0;
  return true;
}

// One first attempt with the interaction box and the parity of the rings
// left out given.
int run_prepared(const Box64& r, uint8_t bits) {
  g_ov.box_forced = true;
  g_ov.forced_box = r;
  g_ov.extra_bits = bits;
  int n = run_once(OV_DIFF, false);
  g_ov.box_forced = false;
  g_ov.extra_bits = 0;
  return n;
}

}  // namespace

// The cells of a point are worked out once; an edge spans those of its two
// ends.
void ov_edge_grid_build(OvEdgeGrid& g, const OvPoint* pts, int32_t m, int64_t x1, int64_t y1, int64_t x2,
                        int64_t y2) {
  std::vector<int32_t>& col = g_grid_col;
  std::vector<int32_t>& row = g_grid_row;
  col.resize((size_t)m);
  row.resize((size_t)m);
  int64_t side = 1;
  while (side * side * 2 < m && side < 1024) ++side;
  // Cells of a power of two units (shifts, not divisions), at most side
  // across and up.
  auto cells = [&](int64_t span, int* shift, int64_t* count) {
    for (*shift = 0; ((span - 1) >> *shift) + 1 > side;) ++*shift;
    *count = ((span - 1) >> *shift) + 1;
  };
  for (;; side = (side + 1) / 2) {
    cells(x2 - x1 + 1, &g.sx, &g.gx);
    cells(y2 - y1 + 1, &g.sy, &g.gy);
    for (int32_t i = 0; i < m; ++i) {
      col[i] = (int32_t)((pts[i].x - x1) >> g.sx);
      row[i] = (int32_t)((pts[i].y - y1) >> g.sy);
    }
    int64_t total = 0;
    for (int32_t i = 0; i < m; ++i) {
      const int32_t j = i + 1 < m ? i + 1 : 0;
      total += (int64_t)(std::abs(col[i] - col[j]) + 1) * (std::abs(row[i] - row[j]) + 1);
    }
    if (side == 1 || total <= 8 * (int64_t)m + 256) break;
  }
  g.cell_start.assign((size_t)(g.gx * g.gy + 1), 0);
  // Most edges lie in one cell.
  auto each_cell = [&](int32_t i, auto fn) {
    const int32_t j = i + 1 < m ? i + 1 : 0;
    if (col[i] == col[j] && row[i] == row[j]) {
      fn((int64_t)row[i] * g.gx + col[i]);
      return;
    }
    const int64_t r1 = std::min(row[i], row[j]), r2 = std::max(row[i], row[j]);
    const int64_t c1 = std::min(col[i], col[j]), c2 = std::max(col[i], col[j]);
    for (int64_t r = r1; r <= r2; ++r)
      for (int64_t c = c1; c <= c2; ++c) fn(r * g.gx + c);
  };
  int32_t* start1 = g.cell_start.data() + 1;
  for (int32_t i = 0; i < m; ++i) each_cell(i, [&](int64_t c) { ++start1[c]; });
  for (size_t c = 0; c + 1 < g.cell_start.size(); ++c) g.cell_start[c + 1] += g.cell_start[c];
  g.cell_items.resize((size_t)g.cell_start.back());
  std::vector<int32_t>& fill = g_grid_fill;
  fill.assign(g.cell_start.begin(), g.cell_start.end() - 1);
  int32_t* items = g.cell_items.data();
  int32_t* at = fill.data();
  for (int32_t i = 0; i < m; ++i) each_cell(i, [&](int64_t c) { items[at[c]++] = i; });
  g.stamp.assign((size_t)m, 0);
  g.ray = 0;
}

OvRingIndex* ov_index_new(const OvPoint* a, int32_t na) {
  clear_rings();
  load_ring(0, a, na);
  if (g_ov.ring_count[0] == 0) return nullptr;
  OvRingIndex* ix = new OvRingIndex{};
  ix->pts = g_ov.ring_pts;
  ix->box = outline_box(0);
  // Alone, with nothing active: the chain and loop it is in any run that
  // leaves all its edges passive.
  index_build_grid(*ix);
  if (alone_directly(*ix)) return ix;
  int n = run_prepared(Box64{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN}, 0);
  ix->settled = n >= 0;
  if (n > 0) {
    int32_t m = 0;
    const OvPoint* pts = ov_loop_points(0, &m);
    ix->loop.assign(pts, pts + m);
    ix->loop_hole = g_ov.loop_hole[0];
  }
  clear_loops();
  return ix;
}

void ov_index_free(OvRingIndex* index) { delete index; }

int ov_run_indexed(OvRingIndex* a, const OvPoint* b, int32_t nb) {
  if (!a->settled) return -2;
  clear_rings();
  load_ring(1, b, nb);
  if (g_ov.ring_count[1] == 0) return -2;
  Box64 bb = outline_box(1);
  Box64 r = interaction_box(a->box, bb);
  if (index_meets(*a, r)) return -2;
  // No edge of a in b's box: a's parity is the same all over it, 0 when
  // the box reaches outside a's box.
  bool within = a->box.x1 <= bb.x1 && bb.x2 <= a->box.x2 && a->box.y1 <= bb.y1 && bb.y2 <= a->box.y2;
  uint8_t bits = within ? index_parity(*a, g_ov.ring_pts[0]) : 0;
  int n = run_prepared(r, bits);
  if (n < 0) {
    clear_loops();
    return -2;
  }
  if (!a->loop.empty()) {
    g_ov.loop_pts.insert(g_ov.loop_pts.end(), a->loop.begin(), a->loop.end());
    g_ov.loop_start.push_back((int32_t)g_ov.loop_pts.size());
    g_ov.loop_hole.push_back(a->loop_hole);
    ++n;
  }
  return n;
}

bool ov_segments_near(OvPoint a, OvPoint b, OvPoint c, OvPoint e, int64_t d) { return segs_near(a, b, c, e, d); }

int ov_apart_indexed(OvRingIndex* a, const OvPoint* b, int32_t nb) {
  if (!a->settled) return -2;
  clear_rings();
  load_ring(1, b, nb);
  if (g_ov.ring_count[1] == 0) return -2;
  const Box64 bb = outline_box(1);
  // a inside b is left to the run.
  if (bb.x1 <= a->box.x1 && a->box.x2 <= bb.x2 && bb.y1 <= a->box.y1 && a->box.y2 <= bb.y2) return -2;
  const std::vector<OvPoint>& ring = g_ov.ring_pts;
  if (index_near(*a, ring.data(), (int32_t)ring.size())) return -2;
  // b's outline keeps off a's, so it lies wholly inside a or wholly outside;
  // outside a's box it is outside.
  const bool within = a->box.x1 <= bb.x1 && bb.x2 <= a->box.x2 && a->box.y1 <= bb.y1 && bb.y2 <= a->box.y2;
  if (!within || !index_parity(*a, ring[0])) return 0;
  // Inside: whether any of b is left after snapping is b's own arrangement.
  const int n = run_prepared(interaction_box(a->box, bb), 1);
  const int met = n < 0 ? -2 : g_ov.overlap;
  clear_loops();
  return met;
}
