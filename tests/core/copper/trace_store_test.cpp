/*
 * Exercises the trace store through its public calls and compares what it holds with expected
 * values. Inserts hand back one shared handle that the next insert rewrites, so tests that go on
 * using an element copy the handle with keep() and later free the copy. Walk visitors are plain
 * functions without a context argument, so they report through the globals g_seen and g_text,
 * which must be cleared before a walk. The later part feeds generated lines to the store singly
 * and in runs, dumps the resulting state as text, and requires equal texts.
 */
#include "core/copper/trace_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/copper/spatial_search.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/memory.h"
#include "libs/records/node_tree.h"
#include "libs/records/point_index.h"
#include "tests/core/copper/store_fixture.h"

namespace {

using TraceStore = StoreTest;

// A kept copy of the shared insert handle.
TrcHandle* keep(const TrcHandle* h) { return h ? trc_handle_copy(trc_handle_alloc(), h) : nullptr; }

// Record pointers in visiting order, filled by both record_visit and remove_other. The pointers
// are borrowed and may outlive their records, so they serve for comparing.
std::vector<TrcRec*> g_seen;
// Returning 0 lets the walk go on to the next element.
int record_visit(TrcHandle* h) {
  g_seen.push_back(h->rec);
  return 0;
}

// Returns a copy, but g_seen stays filled too, so a test can check the size of the result and then
// look at g_seen[0]. Calling it discards whatever an earlier walk recorded.
std::vector<TrcRec*> walk_all(int32_t layer) {
  g_seen.clear();
  trc_walk_layer_plain(layer, TRC_ALL, record_visit);
  return g_seen;
}

// Checks how two end points become a kind, a key naming the line, and a start and end along it,
// and that trc_get_ends turns them back into the same points.
TEST_F(TraceStore, StraightKindsAndKeys) {
  struct Case {
    int32_t x1, y1, x2, y2;
    TrcKind kind;
    int32_t key, start, end;
  };
  // A horizontal has y as key and runs over x; a vertical is the reverse. Diagonals use the sum
  // and the difference of the coordinates: (0,100)-(100,0) falls, so its key is x+y = 100 and it
  // runs over x-y from 0-100 = -100 to 100-0 = 100. The last row reaches 2,000,000,000 either way,
  // still within 32 bits.
  const Case cases[] = {
      {50, 7, 10, 7, TRC_HORZ, 7, 10, 50},
      {3, 90, 3, -10, TRC_VERT, 3, -10, 90},
      {0, 0, 100, 100, TRC_DIAG_UP, 0, 0, 200},
      {0, 100, 100, 0, TRC_DIAG_DOWN, 100, -100, 100},
      {-1000000000, 1000000000, 1000000000, -1000000000, TRC_DIAG_DOWN, 0, -2000000000, 2000000000},
  };
  for (const Case& c : cases) {
    TrcHandle* h = trc_insert(c.x1, c.y1, c.x2, c.y2, 5, 1, 2, 0);
    ASSERT_NE(h, nullptr) << c.key;
    EXPECT_EQ(h->kind, c.kind);
    EXPECT_EQ(h->key, c.key);
    EXPECT_EQ(h->start, c.start);
    EXPECT_EQ(static_cast<TrcLineRec*>(h->rec)->end, c.end);
    int32_t x1, y1, x2, y2;
    trc_get_ends(h, &x1, &y1, &x2, &y2);
    // Ends come back ordered by x, then by y, whatever the order given: (50,7)-(10,7) returns as
    // (10,7)-(50,7).
    bool swap = c.x2 < c.x1 || (c.x2 == c.x1 && c.y2 < c.y1);
    EXPECT_EQ(x1, swap ? c.x2 : c.x1);
    EXPECT_EQ(y1, swap ? c.y2 : c.y1);
    EXPECT_EQ(x2, swap ? c.x1 : c.x2);
    EXPECT_EQ(y2, swap ? c.y1 : c.y2);
  }
  EXPECT_EQ(trc_insert(4, 4, 4, 4, 5, 1, 2, 0), nullptr);  // a point is no element
  // Layer 34 does not exist, so the insert is refused.
  EXPECT_EQ(trc_insert(0, 0, 10, 0, 34, 1, 2, 0), nullptr);
  // The five table rows count; the two refused inserts leave the use count alone.
  EXPECT_EQ(trc_code_count(2), 5u);
}

TEST_F(TraceStore, EveryKindOnEveryLayerInsertsUnlinksRelinksAndWalks) {
  lay_count_assign(32);
  for (int32_t layer = 1; layer <= TRC_LAYERS; ++layer) {
    GeoArc* arc = arc_new(0, 0, 1000, 0, 5760);
    // One element of each kind, in the order of kinds[] below. The kinds are single bits, which
    // lets a walk select several with one mask.
    std::vector<TrcHandle*> hs = {
        keep(trc_insert(0, layer, 100, layer, layer, 1, 3, 0)),
        keep(trc_insert(layer, 0, layer, 100, layer, 1, 3, 0)),
        keep(trc_insert(0, 0, 50, 50, layer, 1, 3, 0)),
        keep(trc_insert(0, 50, 50, 0, layer, 1, 3, 0)),
        keep(trc_insert(90, 0, 0, 30, layer, 1, 3, 0)),
        keep(trc_insert_arc(arc, layer, 1, 3, 0)),
        keep(trc_area_add(square(0, 0, 10, 10), nullptr, layer, 1, 3, 0, 0, 0, 0, 0)),
    };
    // The arc can go right after the insert: the stored element does not depend on the caller's
    // object.
    arc_free(arc);
    const TrcKind kinds[] = {1, 2, 4, 8, 16, 32, 64};
    for (size_t i = 0; i < hs.size(); ++i) {
      ASSERT_NE(hs[i], nullptr) << layer << " " << i;
      EXPECT_EQ(hs[i]->kind, kinds[i]);
    }
    auto* v = static_cast<TrcVectorRec*>(hs[4]->rec);
    EXPECT_EQ(v->x1, 0);  // ends ordered by x
    EXPECT_EQ(v->x2, 90);
    EXPECT_EQ(walk_all(layer).size(), 7u);
    // Unlinking leaves the record with its handle, which is why the same handles can be relinked
    // below.
    for (TrcHandle* h : hs) ASSERT_EQ(trc_unlink(h), 1);
    for (TrcHandle* h : hs) EXPECT_EQ(trc_unlink(h), 0);  // not in the store any more
    EXPECT_TRUE(walk_all(layer).empty());
    for (TrcHandle* h : hs) ASSERT_EQ(trc_relink(h), 1);
    for (TrcHandle* h : hs) EXPECT_EQ(trc_relink(h), 0);  // linked already
    EXPECT_EQ(walk_all(layer).size(), 7u);
    // These handles are linked again, so freeing them leaves the elements stored; the count after
    // the loop relies on that.
    for (TrcHandle* h : hs) trc_handle_free(h);
  }
  // Each unlink and relink pair balances out, leaving seven counted elements per layer.
  EXPECT_EQ(trc_code_count(3), 7u * TRC_LAYERS);
  trc_clear_all();
  EXPECT_EQ(trc_code_count(3), 0u);
  EXPECT_TRUE(walk_all(0).empty());
}

// A straight element's place is its layer, kind, key and start. The end is no part of it, so
// 10..90 collides with 10..50 on the line y = 5.
TEST_F(TraceStore, DuplicateKeyAndStartIsRefusedAndRelinkStaysUnlinked) {
  TrcHandle* first = keep(trc_insert(10, 5, 50, 5, 1, 1, 0, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(trc_insert(10, 5, 90, 5, 1, 2, 0, 0), nullptr);
  // The ends are given backwards; ordered, they start at 10 again and meet the same refusal.
  EXPECT_EQ(trc_insert_line(TRC_HORZ, 5, 70, 10, 1, 2, 0, 0), nullptr);
  ASSERT_EQ(walk_all(1).size(), 1u);
  EXPECT_EQ(g_seen[0], first->rec);
  EXPECT_EQ(trc_code_count(0), 1u);

  // Unlinking vacates the place, and the second element takes it before the first tries to return.
  ASSERT_EQ(trc_unlink(first), 1);
  TrcHandle* second = keep(trc_insert(10, 5, 30, 5, 1, 2, 0, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(trc_relink(first), 0);
  EXPECT_TRUE(first->kind & TRC_UNLINKED);
  trc_handle_free(first);  // owns its record: freed with it
  trc_handle_free(second);
}

// The clone has the same kind, key and start but its own record. Unlink must therefore compare the
// record too, or it would take out the original through the clone's handle.
TEST_F(TraceStore, UnlinkOfACopyAtTheSameKeysLeavesTheStoredElement) {
  TrcHandle* h = keep(trc_insert(0, 0, 100, 0, 1, 1, 0, 0));
  TrcHandle* clone = trc_clone(h);
  EXPECT_EQ(trc_unlink(clone), 0);
  EXPECT_EQ(walk_all(1).size(), 1u);
  trc_elem_free(clone);
  trc_handle_free(h);
}

// A clone must share nothing with its source: the record is new and, for an area, so are the
// outline and the fill polygons.
TEST_F(TraceStore, CloneCopiesEveryKind) {
  GeoArc* arc = arc_new(5, 5, 100, 0, 11520);
  PolyListNode* fill = nullptr;
  poly_list_append(&fill, square(1, 1, 4, 4));
  poly_list_append(&fill, square(6, 6, 9, 9));
  TrcHandle* hs[] = {keep(trc_insert(0, 0, 30, 30, 2, 7, 4, 0x80)), keep(trc_insert(0, 0, 30, 10, 2, 7, 4, 0)),
                     keep(trc_insert_arc(arc, 2, 7, 4, 0)),
                     keep(trc_area_add(square(0, 0, 10, 10), fill, 2, 7, 4, 0, 3, 500, 900, 2))};
  arc_free(arc);
  for (TrcHandle* h : hs) {
    TrcHandle* c = trc_clone(h);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->rec, h->rec);
    EXPECT_EQ(c->kind, h->kind);
    EXPECT_EQ(c->rec->net, 7u);
    EXPECT_EQ(c->rec->code, 4);
    // The area copy can be linked beside its original because areas do not claim a unique place. A
    // straight copy would be refused for its equal key and start, so the other kinds are compared
    // by their ends and freed unlinked.
    if (h->kind == TRC_AREA) {
      auto* a = static_cast<TrcPolyRec*>(c->rec);
      EXPECT_NE(a->outline, static_cast<TrcPolyRec*>(h->rec)->outline);
      ASSERT_NE(a->fill, nullptr);
      EXPECT_EQ(a->fill->poly->pts->x, 1);  // fill copied in order
      EXPECT_EQ(a->fill->next->poly->pts->x, 6);
      EXPECT_EQ(a->spacing, 500);
      EXPECT_EQ(a->clearance, 900);
      EXPECT_EQ(trc_relink(c), 1);  // a detached copy goes in as a new element
      EXPECT_EQ(trc_unlink(c), 1);
      trc_handle_free(c);
    } else {
      int32_t a[4], b[4];
      trc_get_ends(h, &a[0], &a[1], &a[2], &a[3]);
      trc_get_ends(c, &b[0], &b[1], &b[2], &b[3]);
      for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]);
      trc_elem_free(c);
    }
  }
  EXPECT_EQ(trc_clone(nullptr), nullptr);
  // Kind 3 is the horizontal and vertical bits together, which is no single kind, so there is no
  // record type to copy.
  TrcHandle bad{TRC_HANDLE_MARK, 3, 0, 2, 0, 0, hs[0]->rec};
  EXPECT_EQ(trc_clone(&bad), nullptr);
  for (TrcHandle* h : hs) trc_handle_free(h);
}

// The trace table's largest width and clearance follow the codes in use, so they may drop only
// when the last element of a code goes. With 300 elements an eight-bit count would wrap to 44 and
// reach zero after 44 removals, far too early.
TEST_F(TraceStore, LargestSizesSurviveThreeHundredElementsOfOneCode) {
  tec_set_trace_width(1, 317500);
  tec_set_trace_clearance(1, 200000);
  tec_set_trace_width(2, 500000);
  tec_set_trace_clearance(2, 250000);
  // This one element of code 1 stays throughout, so the maxima later fall back to its sizes and
  // not to zero.
  ASSERT_NE(trc_insert(0, -5, 10, -5, 1, 1, 1, 0), nullptr);
  std::vector<TrcHandle*> wide;
  for (int32_t i = 0; i < 300; ++i) wide.push_back(keep(trc_insert(0, i, 10, i, 1, 1, 2, 0)));
  EXPECT_EQ(trc_code_count(2), 300u);
  for (int32_t i = 0; i < 299; ++i) {
    ASSERT_EQ(trc_unlink(wide[i]), 1);
    ASSERT_EQ(tec_trace_table()->max_width, 500000) << i;
  }
  EXPECT_EQ(tec_trace_table()->max_clearance, 250000);
  ASSERT_EQ(trc_unlink(wide[299]), 1);
  EXPECT_EQ(tec_trace_table()->max_width, 317500);
  EXPECT_EQ(tec_trace_table()->max_clearance, 200000);
  for (TrcHandle* h : wide) trc_handle_free(h);

  // Board-outline arcs (code 33) are not counted.
  GeoArc* arc = arc_new(0, 0, 5000, 0, 23040);
  ASSERT_NE(trc_insert_arc(arc, TRC_LAYER_OUTLINE, TRC_NET_OUTLINE, 33, 0), nullptr);
  arc_free(arc);
  for (int k = 0; k < 64; ++k) EXPECT_EQ(trc_code_count(k), k == 1 ? 1u : 0u) << k;
  // Reset just zeroes the maxima; recalculation restores them from the codes still counted, here
  // code 1 alone.
  trc_max_reset();
  EXPECT_EQ(tec_trace_table()->max_width, 0);
  trc_max_recalc();
  EXPECT_EQ(tec_trace_table()->max_width, 317500);
}

// ---- deletion during walks ----

std::vector<TrcHandle*> g_vectors;
// The handle remove_other is to take out. It is set to null after use, so the removal happens
// once, on the first visit.
TrcHandle* g_victim;

// Unlinks and releases another vector of the list than the one given.
int remove_other(TrcHandle* h) {
  g_seen.push_back(h->rec);
  if (g_victim) {
    EXPECT_EQ(trc_unlink(g_victim), 1);
    trc_handle_free(g_victim);  // deferred: the walk may stand on it
    g_victim = nullptr;
  }
  return 0;
}

// The walk stands on the first vector while the second is removed and its handle freed. The walk
// must still find the third through the removed record, which therefore has to stay in memory
// until the walk ends.
TEST_F(TraceStore, VisitorRemovingTheNextVectorNeverLeavesADanglingLink) {
  for (int32_t i = 0; i < 3; ++i) g_vectors.push_back(keep(trc_vector_add(0, i * 10, 7, i * 10 + 3, 4, 1, 0, 0)));
  g_victim = g_vectors[1];
  g_seen.clear();
  trc_walk_layer_plain(4, TRC_VECTOR, remove_other);
  EXPECT_EQ(g_seen.size(), 2u);  // the removed one is skipped
  EXPECT_EQ(g_seen[0], g_vectors[0]->rec);
  EXPECT_EQ(g_seen[1], g_vectors[2]->rec);
  // walk_all clears g_seen, so the checks on the first walk's visits have to come before this
  // line.
  EXPECT_EQ(walk_all(4).size(), 2u);
  EXPECT_EQ(trc_list_first(4, TRC_VECTOR)->next, g_vectors[2]->rec);  // gone after the walk
  trc_handle_free(g_vectors[0]);
  trc_handle_free(g_vectors[2]);
  g_vectors.clear();
}

// While a walk runs on a layer's list, unlink just flags the record. The list itself changes when
// the outermost walk ends.
TEST_F(TraceStore, DeletionInAWalkIsDeferredRevivedByRelinkAndFreedAtTheEnd) {
  TrcHandle* a = keep(trc_vector_add(0, 0, 5, 3, 6, 1, 0, 0));
  TrcHandle* b = keep(trc_vector_add(0, 9, 5, 13, 6, 1, 0, 0));
  trc_vector_walk_begin(6);
  trc_vector_walk_begin(6);  // nested: only the outermost end flushes
  ASSERT_EQ(trc_unlink(a), 1);
  EXPECT_EQ(trc_unlink(a), 0);  // already removed in this walk
  EXPECT_EQ(trc_list_first(6, TRC_VECTOR), a->rec);  // still in the list, flagged
  EXPECT_TRUE(a->rec->flags & TRC_FLAG_DELETED);
  ASSERT_EQ(trc_relink(a), 1);  // revived in place, not appended twice
  EXPECT_FALSE(a->rec->flags & TRC_FLAG_DELETED);
  EXPECT_EQ(trc_list_last(6, TRC_VECTOR), b->rec);
  ASSERT_EQ(trc_unlink(b), 1);
  // The handle is freed on the next line, so the record's address is saved first to compare with
  // the list's tail.
  TrcRec* b_rec = b->rec;
  trc_handle_free(b);  // deferred free
  EXPECT_EQ(trc_list_last(6, TRC_VECTOR), b_rec);
  // This closes the inner walk; one is still open, so the flagged record stays in place.
  trc_vector_walk_end(6);
  EXPECT_EQ(trc_list_last(6, TRC_VECTOR), b_rec);
  trc_vector_walk_end(6);
  EXPECT_EQ(trc_list_first(6, TRC_VECTOR), a->rec);
  // Flushing the last record must also move the tail back, or the next append would hang on freed
  // memory.
  EXPECT_EQ(trc_list_last(6, TRC_VECTOR), a->rec);
  EXPECT_EQ(trc_code_count(0), 1u);
  EXPECT_TRUE(shell.status.empty());
  // A surplus end is reported in the status line and must not push the walk counter below zero, as
  // the check on trc_list_walks shows.
  trc_vector_walk_end(6);  // once too often
  ASSERT_FALSE(shell.status.empty());
  EXPECT_NE(shell.status.back().find("vector sweep error"), std::string::npos);
  EXPECT_EQ(trc_list_walks(6, TRC_VECTOR), 0);
  // Areas have their own walk counter and their own message.
  trc_area_walk_end(6);
  EXPECT_NE(shell.status.back().find("poly sweep error"), std::string::npos);
  trc_handle_free(a);
}

// Detaching takes a record out of its list at once, unlike the deferred unlink, and so is refused
// while a walk of that list is open.
TEST_F(TraceStore, DetachAndLayerClears) {
  TrcHandle* v = keep(trc_vector_add(0, 0, 5, 3, 2, 1, 5, 0));
  GeoArc* arc = arc_new(0, 0, 10, 0, 100);
  TrcHandle* a = keep(trc_insert_arc(arc, 2, 1, 5, 0));
  arc_free(arc);
  trc_arc_walk_begin(2);
  EXPECT_EQ(trc_arc_detach(a), 0);  // not while a walk runs
  trc_arc_walk_end(2);
  EXPECT_EQ(trc_arc_detach(a), 1);
  EXPECT_EQ(trc_arc_detach(a), 0);
  EXPECT_EQ(trc_vector_detach(a), 0);  // wrong kind
  EXPECT_EQ(trc_relink(a), 1);  // put back at the tail
  // The vector counts one, the arc's insert one and its relink another, because the detach between
  // them took nothing off: three.
  EXPECT_EQ(trc_code_count(5), 3u);  // detach does not uncount
  trc_vector_layer_clear(2);
  trc_arc_layer_clear(2);
  EXPECT_EQ(trc_list_first(2, TRC_VECTOR), nullptr);
  EXPECT_EQ(trc_list_first(2, TRC_ARC), nullptr);
  trc_area_add(square(0, 0, 9, 9), nullptr, 2, 1, 6, 0, 0, 0, 0, 0);
  trc_area_add(square(0, 0, 8, 8), nullptr, 2, 1, 6, 0, 0, 0, 0, 0);
  // Clearing areas lowers the use count from two to zero.
  trc_area_layer_clear(2);
  EXPECT_EQ(trc_list_first(2, TRC_AREA), nullptr);
  EXPECT_EQ(trc_code_count(6), 0u);  // areas follow the unlink
  trc_handle_free(v);  // linked handles: the records went with the clears
  trc_handle_free(a);
}

}  // namespace

// ---- straight elements stored in runs ----

namespace {

// Collects the dump for text_element and text_point. straight_store_text empties it first and
// returns a copy.
std::string g_text;

// The cast holds for the straight kinds alone, so the walk using this visitor must be limited to
// TRC_STRAIGHT.
int text_element(TrcHandle* h) {
  const auto* r = static_cast<const TrcLineRec*>(h->rec);
  g_text += "  " + std::to_string(h->kind) + " " + std::to_string(h->key) + " " + std::to_string(h->start) + " " +
            std::to_string(r->end) + " " + std::to_string(r->net) + " " + std::to_string(r->code) + " " +
            std::to_string(r->flags) + "\n";
  return 0;
}

int text_point(int32_t row, int32_t cell, void* data) {
  const auto* r = static_cast<const TrcLineRec*>(data);
  g_text += "  " + std::to_string(row) + " " + std::to_string(cell) + " " + std::to_string(r->end) + " " +
            std::to_string(r->net) + "\n";
  return 0;
}

// Reads through the handle into its record, so the record must still exist; a handle without one
// prints "-".
std::string handle_text(const TrcHandle* h) {
  return std::to_string(h->mark) + " " + std::to_string(h->kind) + " " + std::to_string(h->layer) + " " +
         std::to_string(h->key) + " " + std::to_string(h->start) + " " +
         (h->rec ? std::to_string(static_cast<const TrcLineRec*>(h->rec)->end) : "-");
}

// The store's straight elements: every tree in key order and its index
// (with its counts and leaves), extents, the routed index, use counts and
// largest sizes.
std::string straight_store_text() {
  g_text.clear();
  for (int32_t layer = 1; layer <= TRC_LAYERS; ++layer)
    for (TrcKind kind : {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN}) {
      const TrcTree* t = trc_tree(layer, kind);
      if (!t->root && t->index.count == 0) continue;
      // The index's row, change and leaf counts go into the text as well, so two stores with equal
      // elements but a differently built index do not compare equal.
      g_text += "layer " + std::to_string(layer) + " kind " + std::to_string(kind) + " extent " +
                std::to_string(t->extent) + " index " + std::to_string(t->index.count) + " " +
                std::to_string(t->index.rows) + " " + std::to_string(t->index.changes) + " " +
                std::to_string(t->index.leaves.size()) + "\n";
      pidx_walk_window(&t->index, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, text_point);
      int32_t key, start;
      // The cursor starts beyond any 32-bit key and resumes one past the start just found. It is
      // 64 bits wide so that start + 1 cannot overflow at INT32_MAX.
      for (int64_t k = INT64_MAX, st = INT64_MIN; trc_routed_next(layer, kind, k, st, &key, &start);
           k = key, st = int64_t{start} + 1)
        g_text += "  routed " + std::to_string(key) + " " + std::to_string(start) + "\n";
    }
  for (int32_t layer = 1; layer <= TRC_LAYERS; ++layer) trc_walk_layer_plain(layer, TRC_STRAIGHT, text_element);
  for (int k = 0; k < 64; ++k) g_text += std::to_string(trc_code_count(k)) + " ";
  g_text += "\nmax " + std::to_string(tec_trace_table()->max_width) + " " +
            std::to_string(tec_trace_table()->max_clearance) + "\n";
  return g_text;
}

// One row of the comparison: how the store is set up, then which irregularities lines_case mixes
// into the input. The rows are filled by position, so a new field shifts the values after it.
struct LinesCase {
  const char* name;
  bool defer;     // the trees wait for their build
  bool late;      // ... their nodes taken at the build
  bool before;    // elements stored before the waiting begins
  bool ask;       // a tree looked at part way
  bool journal;
  int32_t layer;
  bool falling, repeats, shuffled, kinds, codes, routed, extremes;
};

// Builds the input from the seed alone, as six groups that each begin with one key and one kind,
// the shape that lets neighbours be stored as a run.
std::vector<TrcLineIn> lines_case(const LinesCase& c, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<TrcLineIn> in;
  const TrcKind straight[4] = {TRC_HORZ, TRC_VERT, TRC_DIAG_UP, TRC_DIAG_DOWN};
  for (int32_t g = 0; g < 6; ++g) {
    const int32_t rows = 1 + static_cast<int32_t>(rng() % 150);
    // Keys are 1000 apart, from -2993 for the first group to 2007 for the last.
    const int32_t key = (g - 3) * 1000 + 7;
    const TrcKind kind = straight[rng() % 4];
    std::vector<int32_t> starts;
    // Rising starts go -500, -480, -460; a falling group of three goes -440, -460, -480.
    for (int32_t e = 0; e < rows; ++e) starts.push_back((c.falling ? rows - e : e) * 20 - 500);
    // Copies the start before it at steps of one to nine, giving equal places that the store must
    // refuse. Beginning at 1 keeps e - 1 valid.
    if (c.repeats)
      for (int32_t e = 1; e < rows; e += 1 + static_cast<int32_t>(rng() % 9)) starts[e] = starts[e - 1];
    if (c.shuffled) std::shuffle(starts.begin(), starts.end(), rng);
    for (int32_t e = 0; e < rows; ++e) {
      TrcLineIn x{key, starts[e], starts[e] + 5 + static_cast<int32_t>(rng() % 30), static_cast<uint32_t>(e % 9),
                  kind, 1, e % 3 ? TRC_FLAG_VARIABLE : uint8_t{0}};
      // About a quarter have their ends reversed, so ordering them is tested within runs too.
      if (rng() % 4 == 0) std::swap(x.s1, x.s2);
      // About a fifth draw a new kind, which breaks up the run. Some of these get 16, the vector
      // kind, which is not a straight one.
      if (c.kinds && rng() % 5 == 0) x.kind = rng() % 6 == 0 ? TrcKind{16} : straight[rng() % 4];
      if (c.codes) x.code = static_cast<uint8_t>(rng() % 3 ? rng() % 4 : rng() % 256);
      if (c.routed && rng() % 7 == 0) x.flags |= TRC_FLAG_ROUTED;
      // Here s2 - s1 can reach 4294967295, more than 32 signed bits hold, so a length computed
      // carelessly would show up.
      if (c.extremes && rng() % 11 == 0) {
        x.s1 = INT32_MIN + static_cast<int32_t>(rng() % 3);
        x.s2 = INT32_MAX - static_cast<int32_t>(rng() % 3);
        if (rng() % 2) x.key = rng() % 2 ? INT32_MIN : INT32_MAX;
      }
      in.push_back(x);
    }
  }
  return in;
}

}  // namespace

// Runs given to trc_insert_lines store, refuse, count and journal what one
// trc_insert_line call for each element does, and leave the same shared
// insert handle and memory: rising, falling, repeated and shuffled places,
// kinds and codes changing within a run, routed elements, extreme values,
// the trees waiting or not, a tree asked for part way, a journal, layers
// out of range. Three ways: one call per element, runs, runs with the
// switch off.
TEST_F(TraceStore, LinesStoredInRunsAsOneByOne) {
  const LinesCase cases[] = {
      {"rising", true, true, false, false, false, 1, false, false, false, false, false, false, false},
      {"rising, not waiting", false, true, false, false, false, 2, false, false, false, false, false, false, false},
      {"repeats", true, true, false, false, false, 3, false, true, false, false, false, false, false},
      {"falling", true, true, false, false, false, 4, true, true, false, false, false, false, false},
      {"shuffled", true, true, false, false, false, 5, false, true, true, false, false, false, false},
      {"kinds and codes", true, true, false, false, false, 6, false, true, false, true, true, false, false},
      {"routed", true, true, false, false, false, 7, false, false, false, false, false, true, false},
      {"extremes", true, true, false, false, false, 8, false, false, false, false, true, false, true},
      {"nodes at the inserts", true, false, false, false, false, 9, false, true, false, true, false, false, false},
      {"stored before", true, true, true, false, false, 10, false, false, false, false, false, false, false},
      {"asked part way", true, true, false, true, false, 11, false, true, false, true, false, false, false},
      {"journal", true, true, false, false, true, 12, false, true, false, true, true, true, false},
      {"outline layer", true, true, false, false, false, TRC_LAYER_OUTLINE, false, true, false, false, true, false,
       false},
      {"no such layer", true, true, false, false, false, 34, false, false, false, false, false, false, false},
      {"layer 0", true, true, false, false, false, 0, false, false, false, false, false, false, false},
  };
  for (const LinesCase& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
      const std::vector<TrcLineIn> in = lines_case(c, seed);
      std::string texts[4];
      for (int way = 0; way < 4; ++way) {  // one by one, runs, runs off, runs without their leaves asked for
        // Gives each way a fresh store. The first TearDown answers the framework's own SetUp, and
        // the last SetUp is left for the framework to tear down.
        TearDown();
        SetUp();
        tec_set_trace_width(1, 317500);
        tec_set_trace_width(2, 500000);
        tec_set_trace_clearance(3, 250000);
        // Taken after the setup, so the difference printed at the end covers this way's work
        // alone.
        const int64_t memory = mem_total();
        // The three switches return their former setting, which is put back after the inserts so
        // that one way does not affect the next.
        const bool was_late = trc_trees_late_nodes(c.late);
        const bool was_runs = trc_lines_batch_enable(way == 1 || way == 3);
        const bool was_ahead = trc_lines_ahead_enable(way != 3);
        std::vector<TrcChange> changes;
        if (c.journal) trc_journal_set(&changes);
        // The shared handle, kept to be looked at after every run.
        const TrcHandle* shared = trc_insert_line(TRC_HORZ, 3, 0, 10, 32, 1, 1, 0);
        // The pointer is deliberately not passed through keep(): a copy would hold on to this
        // first element and show nothing of later inserts.
        EXPECT_NE(shared, nullptr);
        // The first three elements go in before the trees start waiting, and the loop below then
        // begins at index 3. Six groups of at least one element guarantee that three exist.
        if (c.before) trc_insert_lines(c.layer, in.data(), 3);
        if (c.defer) trc_trees_defer(true);
        // Seeded alike for every way, so the input is cut into the same runs of 1 to 80 elements
        // and the lines written per run can be compared.
        std::mt19937 rng(seed);
        std::string& text = texts[way];
        int runs = 0;
        for (size_t i = c.before ? 3 : 0; i < in.size(); ++runs) {
          const size_t n = std::min(in.size() - i, size_t{1} + rng() % 80);
          int32_t stored = 0;
          if (way == 0) {
            for (size_t j = i; j < i + n; ++j)
              stored += trc_insert_line(in[j].kind, in[j].key, in[j].s1, in[j].s2, c.layer, in[j].net, in[j].code,
                                        in[j].flags) != nullptr;
          } else {
            stored = trc_insert_lines(c.layer, in.data() + i, static_cast<int32_t>(n));
          }
          // Written after each run, so a batch must leave the shared handle as the last single
          // insert would, even when that element was refused.
          text += std::to_string(stored) + ": " + handle_text(shared) + "\n";
          // After the third run a tree is requested while its build may still be waiting; inserts
          // that follow must carry on correctly from there.
          if (c.ask && runs == 2) text += trc_tree_root(c.layer, in[i].kind) ? "asked\n" : "-\n";
          i += n;
        }
        trc_trees_defer(false);
        // The store has been given the address of the local vector, so the journal is taken off
        // before that vector goes out of scope.
        trc_journal_set(nullptr);
        trc_trees_late_nodes(was_late);
        trc_lines_batch_enable(was_runs);
        trc_lines_ahead_enable(was_ahead);
        text += straight_store_text();
        for (const TrcChange& ch : changes)
          text += "change " + std::to_string(ch.added) + " " + std::to_string(ch.kind) + " " +
                  std::to_string(ch.layer) + " " + std::to_string(ch.key) + " " + std::to_string(ch.start) + " " +
                  std::to_string(ch.end) + " " + std::to_string(ch.net) + " " + std::to_string(ch.code) + " " +
                  std::to_string(ch.flags) + "\n";
        text += "memory " + std::to_string(mem_total() - memory) + "\n";
      }
      // The first text, from one call per element, is the reference for the other three.
      EXPECT_EQ(texts[0], texts[1]);
      EXPECT_EQ(texts[0], texts[2]);
      EXPECT_EQ(texts[0], texts[3]);
      // Guards against the comparisons passing on texts that are equal because they are nearly
      // empty.
      EXPECT_GT(texts[0].size(), 200u);
    }
  }
}
