// Force vectors: the sums and targets of every component; the connection
// lines of a moved component, one record per net in a tree keyed by net.
#include "core/board/force_vectors.h"

#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/services.h"
#include "libs/records/node_tree.h"
#include "libs/records/record_pool.h"

namespace {

constexpr int64_t kFar = 9000000000000000000LL;  // nothing measured yet
constexpr int32_t kUnset = -2000000001;
constexpr uint32_t kDmRatsnest = 0x40;           // draw-mode bit: ratsnest with OR

// The fields change roles. While rats_draw searches, fx, fy is the net's first pin and mx, my the
// nearest foreign pin; once that pin is drawn, fx, fy keeps the foreign end for rats_erase and mx,
// my becomes the previous pin of the chain.
struct RatsRec {
  int64_t best;      // squared distance of the nearest point so far
  int32_t fx, fy;    // fixed end
  int32_t mx, my;    // moving end; mx kUnset while unset
  bool started;      // the net's first pin has been drawn
};

struct ForceVectors {
  BlkPool* pool = nullptr;     // RatsRec records, 42 per block
  CNODE* tree = nullptr;       // records keyed by net number
  bool shown = false;          // connection lines are drawn
  const CompRec* moving = nullptr;  // the component whose lines are drawn
} g_fv;

int add_net_pull(PadHandle* pad) {
  CompRec* c = pad->rec->comp;
  if (!c || pad->rec->net == NET_NONE) return 0;
  const NetRec* n = Fndnnet(static_cast<int32_t>(pad->rec->net));
  if (!n || n->pin_count == 0) return 0;
  if (pad->x > n->min_x && pad->x < n->max_x && pad->y > n->min_y && pad->y < n->max_y) return 0;
  // The net's mean is an integer quotient, so the pin_count test above also guards these
  // divisions.
  c->force_sum_x += n->sum_x / n->pin_count;
  c->force_sum_y += n->sum_y / n->pin_count;
  ++c->force_count;
  return 0;
}

// The component's own centre counts as the first pull, so force_count is at least 1 and the later
// division is defined. With a centre at x 100 and one net mean at 300, the sum is 400, the count 2
// and the target 200.
int start_sums(CompRec* c) {
  int32_t cx = 0, cy = 0;
  if (c->shape) shp_pad_centroid(c->shape, c->rotation, &cx, &cy);
  c->force_sum_x = int64_t{c->x} + cx;
  c->force_sum_y = int64_t{c->y} + cy;
  c->force_count = 1;
  return 1;
}

// Yields 0 or 1 to draw and 2 or 3 to erase, so both calls must see the same draw-mode bit.
int32_t rats_mode(bool erase) {
  const int32_t m = (disp_draw_modes() & kDmRatsnest) ? 0 : 1;
  return erase ? m + 2 : m;
}

RatsRec* rec_of(uint32_t net) {
  CNODE* n = avl_find(g_fv.tree, static_cast<int32_t>(net));
  return n ? static_cast<RatsRec*>(n->data) : nullptr;
}

// Calls fn for every pin of the component that has a net, in pin order.
template <typename F>
void each_pin(const CompRec* comp, F fn) {
  if (!comp->shape) return;
  for (int32_t i = 0; i < comp->shape->pad_count; ++i) {
    PadHandle* h = pad_of_pin(comp, i);
    if (!h) continue;
    if (h->rec->net != NET_NONE) fn(h->x, h->y, h->rec->net);
    pad_handle_free(h);
  }
}

int nearest_visit(PadHandle* pad) {
  if (!pad->rec->comp || pad->rec->comp == g_fv.moving) return 0;
  RatsRec* r = rec_of(pad->rec->net);
  if (!r) return 0;
  // Differences are widened before squaring: with coordinates within +-1000000000 the sum reaches
  // at most 8e18, which fits int64_t and stays below kFar.
  const int64_t dx = int64_t{pad->x} - r->fx, dy = int64_t{pad->y} - r->fy;
  const int64_t d2 = dx * dx + dy * dy;
  if (d2 < r->best) {
    r->best = d2;
    r->mx = pad->x;
    r->my = pad->y;
  }
  return 0;
}

void rats_draw(const CompRec* comp) {
  if (!g_fv.pool) fv_pool_create();
  g_fv.moving = comp;
  each_pin(comp, [](int32_t x, int32_t y, uint32_t net) {
    // A later pin of a net already recorded is skipped, so the search measures from the net's
    // first pin.
    if (rec_of(net)) return;
    auto* r = static_cast<RatsRec*>(blkget(g_fv.pool));
    *r = RatsRec{kFar, x, y, kUnset, kUnset, false};
    CNODE* node = cnode_alloc();
    node->key = static_cast<int32_t>(net);
    node->data = r;
    g_fv.tree = avl_insert(g_fv.tree, node);
  });
  // Needs the records of all the component's nets in the tree, so it runs between the two pin
  // passes.
  pad_walk(nearest_visit);
  const int32_t mode = rats_mode(false);
  each_pin(comp, [mode](int32_t x, int32_t y, uint32_t net) {
    RatsRec* r = rec_of(net);
    // mx is still kUnset when no other component has a pin on the net; the first pin then gets no
    // line.
    if (r->mx != kUnset) draw_ratsnest_line(x, y, r->mx, r->my, mode);
    if (!r->started) {
      r->started = true;
      r->fx = r->mx;
      r->fy = r->my;
    }
    r->mx = x;
    r->my = y;
  });
  g_fv.shown = true;
}

// Replays the lines of rats_draw in the same pin order: foreign end to first pin, then pin to pin.
// The component's pins must be where they were when the lines were drawn.
void rats_erase(const CompRec* comp) {
  const int32_t mode = rats_mode(true);
  each_pin(comp, [mode](int32_t x, int32_t y, uint32_t net) {
    RatsRec* r = rec_of(net);
    if (!r) return;
    if (r->fx != kUnset) draw_ratsnest_line(x, y, r->fx, r->fy, mode);
    r->fx = x;
    r->fy = y;
  });
  avl_free_with_data(g_fv.tree, g_fv.pool);
  g_fv.tree = nullptr;
  g_fv.shown = false;
  g_fv.moving = nullptr;
}

}  // namespace

void cmp_force_sums_compute() {
  cmp_walk(start_sums);
  pad_walk(add_net_pull);
}

int32_t cmp_force_vectors_update() {
  if (!(disp_flags() & DISP_FORCE_VECTORS)) return 0;
  cmp_force_sums_compute();
  for (CompRec* c = cmp_first(); c; c = c->next) {
    if (user_break()) break;
    const int32_t tx = static_cast<int32_t>(c->force_sum_x / c->force_count);
    const int32_t ty = static_cast<int32_t>(c->force_sum_y / c->force_count);
    if (tx == c->target_x && ty == c->target_y) continue;
    // The old vector goes while target_x and target_y still hold its end.
    cmp_draw_component_force(c, 2);
    c->target_x = tx;
    c->target_y = ty;
    cmp_draw_component_force(c, 0);
  }
  return 1;
}

void cmp_rats_show(CompRec* comp) {
  if (g_fv.shown) rats_erase(comp);
  else rats_draw(comp);
}

int32_t cmp_rats_shown() { return g_fv.shown ? 1 : 0; }

void fv_pool_create() {
  if (!g_fv.pool) g_fv.pool = blk_create(sizeof(RatsRec), 42);
}

void fv_pool_free() {
  // The records lie in the pool, so the tree goes first.
  if (g_fv.tree) avl_free_with_data(g_fv.tree, g_fv.pool);
  blk_destroy(g_fv.pool);
  g_fv = ForceVectors{};
}
