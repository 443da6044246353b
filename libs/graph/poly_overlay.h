// Exact overlay of two closed outlines: the engine behind polygon union and
// subtraction.
//
// Both outlines are read with the even-odd rule. The engine builds the
// arrangement of their edges, rounds every crossing to the integer grid by
// snap rounding (an edge is led through the centre of every unit pixel that
// holds a vertex or a rounded crossing and that the edge passes), so that the
// rounded edges meet only at shared vertices, then keeps exactly the pieces
// that separate the result from its complement and links them into loops.
//
// Invariants of a successful run:
//  (1) every loop is closed, has at least three points, no two consecutive
//      points equal and no point on the line of its two neighbours;
//  (2) the result lies on the right of every loop: outer loops run
//      clockwise, holes counter-clockwise; the even-odd reading of all loops
//      is the result;
//  (3) each result vertex is an input vertex or a crossing rounded to the
//      nearest unit (halves upwards); edges move by less than one unit.
// Coordinates: board units within -1e9 .. 1e9; products are 128-bit.
// A run that finds its arrangement inconsistent reports -1 and leaves no
// loops: a caller never sees a partial result as success.
#pragma once
#include <cstdint>
#include <vector>

struct OvPoint {
  int32_t x, y;  // board units
};

// A grid of a ring's edges (edge i runs from point i to the next): cells of
// 2^sx by 2^sy units from the low corner of the box it was built over, each
// edge listed in every cell its box spans.
struct OvEdgeGrid {
  int sx = 0, sy = 0;               // cells are 2^sx units across, 2^sy up
  int64_t gx = 0, gy = 0;           // cells across and up
  std::vector<int32_t> cell_start;  // edges of cell c are cell_items[cell_start[c] .. cell_start[c + 1])
  std::vector<int32_t> cell_items;
  std::vector<uint32_t> stamp;      // per edge: last ray that counted it
  uint32_t ray = 0;                 // number of the current ray
};

// Builds g over the box x1..x2, y1..y2 holding the ring's m points, with
// fewer cells when long edges would fill too many.
void ov_edge_grid_build(OvEdgeGrid& g, const OvPoint* pts, int32_t m, int64_t x1, int64_t y1, int64_t x2,
                        int64_t y2);

inline constexpr int OV_UNION = 0;  // a or b
inline constexpr int OV_DIFF = 1;   // a and not b

// Runs op on the rings a (na points) and b (nb points), each closed from its
// last point to its first. Returns the number of loops, or -1 on failure.
// The loops stay readable until the next run or ov_reset.
int ov_run(const OvPoint* a, int32_t na, const OvPoint* b, int32_t nb, int op);
// The same where each outline is several rings read together with the
// even-odd rule: a holds a_rings rings of a_sizes[i] points one after the
// other, b likewise. Rings of one outline may touch but must not cross away
// from the other outline (the loops of an earlier run qualify).
int ov_run_rings(const OvPoint* a, const int32_t* a_sizes, int32_t a_rings, const OvPoint* b,
                 const int32_t* b_sizes, int32_t b_rings, int op);
// 1 when the last ov_run or ov_run_rings took its first attempt (passive
// edges carried over whole), 2 when it repeated with every edge active.
int ov_last_run_attempts();
int32_t ov_loop_count();
// The points of loop i and their number.
const OvPoint* ov_loop_points(int32_t i, int32_t* n_out);
// 1 when loop i runs counter-clockwise (a hole of the result).
int ov_loop_is_hole(int32_t i);
// Of the last run: 1 when the interiors of a and b have an area in common.
int ov_overlap();
// Of the last run: 1 when the outlines of a and b touch or cross.
int ov_contact();
// How runs classify their pieces: AUTO passes the sides of the snapped
// pieces from face to face with a ray per connected part, else takes the
// sweep where the rays would look at many more pieces than there are; RAYS
// casts one ray per piece (the slow reference) and SWEEP sweeps wherever it
// can, for tests. Faces and sweep give way to the rays where the pieces are
// no plane graph. AUTO at start; ov_reset keeps the mode.
inline constexpr int OV_CLASSIFY_AUTO = 0, OV_CLASSIFY_RAYS = 1, OV_CLASSIFY_SWEEP = 2;
void ov_classify_mode(int mode);
// 1: runs take the plain forms of the steps that have quicker ones (sorts
// of nearly sorted items, look-ups of hot pixels, a few rays cast together,
// the next edge of a loop and the next group of a face walk looked up before
// the walk where only one follows), which must make the same loops; for
// tests. 0 at start; ov_reset keeps it.
void ov_plain_steps(int on);
// Frees the scratch memory.
void ov_reset();

// A ring prepared to have many small outlines cut out of it: its edges
// indexed by place, and what a run makes of the ring alone.
struct OvRingIndex;
// Prepares ring a (na points); null when it has fewer than two distinct
// points. Ends the readability of the last run's loops.
OvRingIndex* ov_index_new(const OvPoint* a, int32_t na);
void ov_index_free(OvRingIndex* index);
// The same as ov_run(a, b, OV_DIFF) for the prepared ring a, loops, flags
// and all, when no edge of a comes near b: then b is arranged alone and a
// is taken whole. Returns -2 when that cannot settle the run (b comes near
// an edge of a, or the run would need its second attempt): the caller
// runs ov_run instead.
int ov_run_indexed(OvRingIndex* a, const OvPoint* b, int32_t nb);
// What ov_run(a, b, OV_DIFF) reports by ov_overlap() for the prepared ring a
// where b's outline keeps off a's (no edge of one comes near an edge of the
// other, so ov_contact() is 0), without making its loops: 1 when the
// interiors meet (b lies inside a), 0 when not, -2 when that cannot settle
// it (b comes near a, or a may lie inside b): the caller runs ov_run. Ends
// the readability of the last run's loops.
int ov_apart_indexed(OvRingIndex* a, const OvPoint* b, int32_t nb);

// True when the segments a-b and c-e cross or come within distance d of
// each other (exactly, in wide integers).
bool ov_segments_near(OvPoint a, OvPoint b, OvPoint c, OvPoint e, int64_t d);
