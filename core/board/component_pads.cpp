#include "core/board/component_pads.h"

#include <type_traits>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/net_extents.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "libs/graph/wide_math.h"
#include "libs/records/memory.h"

namespace {

struct ComponentPads {
  uint32_t default_layers = 0xFFFFFFFFu;  // layers a drilled pad may use
} g_cpad;

bool drilled(uint8_t code) {
  const int32_t* radius = tec_drill_radius_table();
  return radius && radius[code] != 0;
}

uint32_t smd_side(uint32_t shape_layers) { return (shape_layers & 1u) ? 1u : 2u; }

// Layers of a new pin: an SMD pad on its side, a drilled pad within the
// default layers and always on its own side.
uint32_t new_pin_layers(uint8_t code, uint32_t shape_layers) {
  if (!drilled(code)) return smd_side(shape_layers);
  uint32_t side = (shape_layers & 1u) ? 1u : (shape_layers & 2u) ? 2u : 0u;
  return (shape_layers & g_cpad.default_layers) | side;
}

PadHandle** new_array() { return static_cast<PadHandle**>(MEM_ALLOC(CMP_PIN_SLOTS * sizeof(PadHandle*))); }

int32_t pad_count(const CompRec* comp) {
  return comp->shape ? comp->shape->pad_count : 0;
}

}  // namespace

void pad_default_layers_set(uint32_t layers) { g_cpad.default_layers = layers; }
uint32_t pad_default_layers() { return g_cpad.default_layers; }

PadHandle* pad_of_pin(const CompRec* comp, int32_t pin) {
  int32_t dx, dy;
  if (!comp || !shp_pad_pos(comp->shape, pin, comp->rotation, &dx, &dy)) return nullptr;
  PadHandle* h = pad_get_at(comp->x + dx, comp->y + dy);
  // The point at the place may be another pin: the one of an earlier pad
  // at the same place, or of another component that held the place.
  if (h && (h->rec->comp != comp || h->rec->pin != pin)) {
    pad_handle_free(h);
    return nullptr;
  }
  return h;
}

PadHandle** cmp_pads_take(CompRec* comp) {
  PadHandle** array = new_array();
  for (int32_t i = 0; i < pad_count(comp); ++i) {
    PadHandle* h = pad_of_pin(comp, i);
    if (!h) continue;
    pad_unlink(h);
    net_extent_remove(h->rec->net, h->x, h->y);
    array[i] = h;
  }
  net_extent_update();
  return array;
}

PadHandle** cmp_pads_copy(CompRec* comp) {
  PadHandle** array = new_array();
  for (int32_t i = 0; i < pad_count(comp); ++i) array[i] = pad_of_pin(comp, i);
  return array;
}

namespace {
// New pins only (no records to reuse): the places taken for the whole shape
// at once, the drill table once.
constexpr int32_t kAhead = 8;  // pins asked for ahead

template <typename Out>
void insert_new_pads(CompRec* comp, Out* placed, const PinsAsked* ahead = nullptr) {
  const int32_t n = pad_count(comp);
  const ShapePadPlace* const at = ahead ? ahead->at : shp_pad_places(comp->shape, comp->rotation);
  const int32_t asked = ahead ? ahead->count : 0;
  const int32_t* const radius = tec_drill_radius_table();
  const int64_t cx = comp->x, cy = comp->y;
  // The store's memory for the next few pins is asked for ahead, so that
  // their misses overlap.
  for (int32_t i = asked; i < n && i < kAhead; ++i) pad_insert_prefetch(geo_sat32(cx + at[i].x), geo_sat32(cy + at[i].y));
  if constexpr (std::is_same_v<Out, PinPlaced>) {
    if (pad_insert_pins_enabled()) {
      pad_insert_pins(comp, at, n, asked > kAhead ? asked : kAhead, g_cpad.default_layers, placed);
      return;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    if (i + kAhead < n) pad_insert_prefetch(geo_sat32(cx + at[i + kAhead].x), geo_sat32(cy + at[i + kAhead].y));
    const ShapePadPlace& p = at[i];
    const int32_t x = geo_sat32(cx + p.x), y = geo_sat32(cy + p.y);
    const uint32_t layers = radius && radius[p.code] != 0
                                ? (p.layers & g_cpad.default_layers) | ((p.layers & 1u) ? 1u : (p.layers & 2u) ? 2u : 0u)
                                : smd_side(p.layers);
    PadHandle* h = pad_insert(x, y, comp, NET_NONE, p.code, static_cast<int16_t>(p.rotation), 0, 0, layers,
                              static_cast<uint16_t>(i));
    if constexpr (std::is_same_v<Out, PinPlaced>) placed[i] = PinPlaced{h ? h->rec : nullptr, x, y};
    else if (placed) placed[i] = h ? h->rec : nullptr;
  }
}

void insert_pads(CompRec* comp, PadHandle** array, PadRec** placed) {
  if (!array && cmp_read_shortcuts()) return insert_new_pads(comp, placed);
  PadHandle* tmp = pad_handle_alloc();
  for (int32_t i = 0; i < pad_count(comp); ++i) {
    int32_t dx, dy, rot;
    uint32_t layers;
    uint8_t code;
    shp_pad_get(comp->shape, i, comp->rotation, &dx, &dy, &layers, &code, &rot);
    // Held to 32 bits: a damaged file may place a component at the range's edge.
    int32_t x = geo_sat32(int64_t{comp->x} + dx), y = geo_sat32(int64_t{comp->y} + dy);
    PadHandle* old = array && i < CMP_PIN_SLOTS - 1 ? array[i] : nullptr;
    if (old) {
      PadRec* rec = old->rec;
      uint32_t lw = drilled(code) ? layers & (rec->code == code ? rec->layers : g_cpad.default_layers)
                                  : smd_side(layers);
      pad_handle_copy(tmp, old);
      pad_set_place(tmp, x, y, code, static_cast<int16_t>(rot), lw);
      rec->pin = static_cast<uint16_t>(i);
      if (pad_relink(tmp)) {
        old->flags &= static_cast<uint8_t>(~PAD_DETACHED);  // the store owns the record now
        net_extent_add(rec->net, x, y);
      }
    } else {
      PadHandle* h = pad_insert(x, y, comp, NET_NONE, code, static_cast<int16_t>(rot), 0, 0,
                                new_pin_layers(code, layers), static_cast<uint16_t>(i));
      if (placed) placed[i] = h ? h->rec : nullptr;
    }
  }
  // The temporary copy never owns a record.
  tmp->flags &= static_cast<uint8_t>(~PAD_DETACHED);
  tmp->rec = nullptr;
  pad_handle_free(tmp);
}
}  // namespace

void cmp_pads_insert(CompRec* comp, PadHandle** array, int flag) {
  if (!flag) {
    for (int32_t i = 0; array && i < CMP_PIN_SLOTS; ++i) {
      if (array[i] && pad_relink(array[i])) net_extent_add(array[i]->rec->net, array[i]->x, array[i]->y);
    }
    return;
  }
  insert_pads(comp, array, nullptr);
}

void cmp_pads_insert_placed(CompRec* comp, PadRec** placed) { insert_pads(comp, nullptr, placed); }

void cmp_pads_insert_places(CompRec* comp, PinPlaced* placed, const PinsAsked* asked) {
  insert_new_pads(comp, placed, asked);
}

PinsAsked cmp_pads_ask_ahead(const ShapeRec* shape, int16_t rotation, int32_t x, int32_t y) {
  const int32_t n = shape->pad_count < kAhead ? shape->pad_count : kAhead;
  const ShapePadPlace* const at = shp_pad_places(shape, rotation);
  for (int32_t i = 0; i < n; ++i) pad_insert_prefetch(geo_sat32(int64_t{x} + at[i].x), geo_sat32(int64_t{y} + at[i].y));
  return PinsAsked{at, n};
}

void cmp_pads_delete(CompRec* comp) {
  for (int32_t i = 0; i < pad_count(comp); ++i) {
    PadHandle* h = pad_of_pin(comp, i);
    if (!h) continue;
    pad_unlink(h);
    pad_handle_free(h);
  }
}

void cmp_pads_free(PadHandle** array) {
  if (!array) return;
  for (int32_t i = 0; i < CMP_PIN_SLOTS; ++i) {
    if (array[i]) pad_handle_free(array[i]);
    array[i] = nullptr;
  }
  mem_free(array);
}

void cmp_attrs_free(CompRec* comp) { att_list_free(&comp->attributes); }
