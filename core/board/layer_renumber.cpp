// Inserting and deleting layers: the plan, then the vias and pins, the
// traces and the texts of the moved or removed layers.
#include "core/board/layer_renumber.h"

#include <vector>

#include "core/board/board_texts.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/clearance.h"
#include "core/copper/pad_store.h"
#include "core/copper/spatial_search.h"
#include "core/copper/trace_draw.h"
#include "core/copper/trace_store.h"
#include "core/services.h"

namespace {

constexpr int32_t kWork = 1000000000;  // the work area's half width
constexpr int32_t kMaxExtraWidth = 16; // a span this much wider than the old one is no fit

struct Renumber {
  const LayerPlan* plan = nullptr;    // the running renumbering
  int32_t old_count = 0, new_count = 0;
  std::vector<PadHandle> vias;        // vias found by the walk, changed after it
  int32_t text_from = 0, text_to = 0; // layer move of the texts
} g_ren;

// Internal index of an inner layer's stack position (the inner layer number).
int32_t inner_index(int32_t pos) { return lay_num_to_index(pos); }

uint32_t stack_mask(int32_t count) {
  uint32_t m = 0;
  for (int32_t i = 1; i <= count; ++i) m |= lay_index_bit(i);
  return m;
}

// The pending span covering {first, last} with the least extra width (below
// kMaxExtraWidth, first found on ties); -1 when none.
int32_t fitting_span(int32_t first, int32_t last) {
  const ViaSpan* t = via_span_pending();
  int32_t best = -1, best_extra = kMaxExtraWidth;
  for (int32_t k = 0; k < VIA_SPAN_MAX && t[k].first != VIA_SPAN_END; ++k) {
    if (t[k].first > first || t[k].last < last) continue;
    const int32_t extra = (t[k].last - t[k].first) - (last - first);
    if (extra < best_extra) {
      best = k;
      best_extra = extra;
      if (extra == 0) break;
    }
  }
  return best;
}

// New mask of a pin: every layer that still exists keeps its bit at its new
// index, removed layers lose theirs, bits beyond both stacks stay, and a
// drilled pin gets the inserted layers its shape pad may use.
uint32_t pin_mask(const PadRec* rec) {
  const LayerPlan& p = *g_ren.plan;
  const uint32_t mask = rec->layers;
  uint32_t out = mask & ~(stack_mask(g_ren.old_count) | stack_mask(g_ren.new_count));
  out |= mask & (lay_index_bit(1) | lay_index_bit(2));
  for (int32_t pos = 1; pos <= g_ren.old_count - 2; ++pos) {
    if (!(mask & lay_index_bit(inner_index(pos)))) continue;
    if (p.shift > 0) out |= lay_index_bit(inner_index(pos > p.insert_pos ? pos + p.shift : pos));
    else if (pos <= p.remove_pos) out |= lay_index_bit(inner_index(pos));
  }
  const int32_t* drill = tec_drill_table();
  if (p.shift > 0 && rec->comp && rec->comp->shape && drill && drill[rec->code] != 0) {
    const uint32_t word = shp_pad_layers_oriented(rec->comp->shape, rec->pin, rec->comp->rotation) &
                          pad_default_layers();
    out |= word & p.shifted_mask;
  }
  return out;
}

int visit_point(PadHandle* h) {
  if (h->rec->comp) h->rec->layers = pin_mask(h->rec);
  else g_ren.vias.push_back(*h);
  return 0;
}

// Vias change after the walk: a via that takes a new span is taken out of
// the tree and put back, so that the code counts follow its new pad code.
void renumber_via(const PadHandle& found) {
  PadHandle* h = pad_get_at(found.x, found.y);
  if (!h) return;
  const LayerPlan& p = *g_ren.plan;
  const int32_t old_span = h->rec->span & PAD_SPAN_MASK;
  const int32_t span = old_span < p.span_count ? p.span_map[old_span] : -1;
  if (pad_unlink(h)) {
    if (span < 0) {
      draw_pad_erase(h);
    } else {
      h->rec->span = static_cast<uint8_t>(span);
      h->rec->layers = static_cast<uint32_t>(via_span_layer_mask(span));
      h->rec->code = static_cast<uint8_t>(via_code_of_span(span));
      pad_relink(h);
    }
  }
  pad_handle_free(h);
}

void renumber_points() {
  g_ren.vias.clear();
  pad_search_window(-kWork, -kWork, kWork, kWork, 1, 0, 0, visit_point);
  for (const PadHandle& v : g_ren.vias) renumber_via(v);
  g_ren.vias.clear();
}

void move_text(TextRec* t) {
  if (t->layer == g_ren.text_from) t->layer = static_cast<uint8_t>(g_ren.text_to);
}

// Growing: the inner layers above the insertion point move up by the shift,
// the highest first so that every target is empty.
void move_layers_up(int32_t old_count) {
  const LayerPlan& p = *g_ren.plan;
  for (int32_t pos = old_count - 2; pos > p.insert_pos; --pos) {
    const int32_t from = inner_index(pos), to = inner_index(pos + p.shift);
    disp_redraw_layer_traces(from);
    trc_layer_move(from, to);
    g_ren.text_from = from;
    g_ren.text_to = to;
    txt_walk(move_text);
    trc_draw_layer_window(from);
    trc_draw_layer_window(to);
  }
}

int delete_visit(TrcHandle* h) {
  trc_erase(h, 0);
  return trc_unlink(h) ? -1 : 0;
}

void delete_layers(int32_t old_count, int32_t new_count) {
  for (int32_t pos = old_count - 2; pos >= new_count - 1; --pos) {
    const int32_t layer = inner_index(pos);
    trc_sweep(-kWork, -kWork, kWork, kWork, SWEEP_WINDOW, 0, layer, TRC_ALL, delete_visit);
    while (TextRec* t = txt_find_on_layer(layer)) {
      txt_erase(t);
      txt_delete(t);
    }
  }
}

}  // namespace

void layers_plan(int32_t old_count, int32_t new_count, LayerPlan* plan) {
  *plan = LayerPlan{};
  plan->shift = new_count - old_count;
  const ViaSpan* active = via_span_active();
  const int32_t n = via_span_active_count();
  if (plan->shift > 0) {
    int32_t f = old_count - 1;
    for (int32_t k = 0; k < n; ++k)
      if (active[k].last == old_count - 1 && active[k].first != 0 && active[k].first < f) f = active[k].first;
    plan->insert_pos = f == old_count - 1 ? old_count - 2 : f - 1;
  } else {
    plan->remove_pos = new_count - 2;
    disp_set_active_layer1(1);
    disp_set_active_layer2(2);
  }
  plan->span_count = n;
  for (int32_t k = 0; k < n; ++k) {
    int32_t first = active[k].first, last = active[k].last;
    if (plan->shift > 0) {
      if (first > plan->insert_pos) first += plan->shift;
      if (last > plan->insert_pos) last += plan->shift;
    } else if (first > plan->remove_pos && first < old_count - 1) {
      plan->span_map[k] = -1;
      continue;
    } else if (last >= new_count) {
      last = new_count - 1;
    }
    plan->span_map[k] = fitting_span(first, last);
  }
  if (plan->shift > 0) {
    for (int32_t pos = plan->insert_pos + 1; pos <= plan->insert_pos + plan->shift; ++pos)
      plan->shifted_mask |= lay_index_bit(inner_index(pos));
  } else {
    for (int32_t pos = new_count - 1; pos <= old_count - 2; ++pos) plan->shifted_mask |= lay_index_bit(inner_index(pos));
  }
}

void layers_renumber(int32_t old_count, int32_t new_count) {
  LayerPlan plan;
  layers_plan(old_count, new_count, &plan);
  via_span_commit();
  if (plan.shift == 0) return;
  g_ren.plan = &plan;
  g_ren.old_count = old_count;
  g_ren.new_count = new_count;
  renumber_points();
  if (plan.shift > 0) move_layers_up(old_count);
  else delete_layers(old_count, new_count);
  g_ren.plan = nullptr;
}
