// A component's pins in the pin and via store: finding them, taking them
// out as an array of pin handles, putting them back at new places (each pin
// keeping its record and so its net), and deleting them.
//
// Pin array: CMP_PIN_SLOTS entries from mem_alloc, entry i for pin i
// (shape pad i), null where the component has no pin i in the store, and
// null after the last pin. Handles of cmp_pads_take are detached (they own
// their records); those of cmp_pads_copy are lookups of points that stay in
// the store. The caller frees the array with cmp_pads_free.
//
// A pin counts as the component's only when the point at its place is this
// component's record of that pin index: two pads of one shape at one place
// give one pin, and the walks go on past the missing one.
#pragma once
#include <cstdint>

struct CompRec;
struct PadHandle;
struct PadRec;
struct ShapeRec;
struct ShapePadPlace;

inline constexpr int32_t CMP_PIN_SLOTS = 1001;   // 1000 pins and the null end

// The point of pin i of the component (a new handle for the caller to free),
// or null when i is out of the shape or the component has no such pin in
// the store.
PadHandle* pad_of_pin(const CompRec* comp, int32_t pin);

PadHandle** cmp_pads_take(CompRec* comp);
PadHandle** cmp_pads_copy(CompRec* comp);
// With flag clear: every handle of the array goes back at its own place with
// its own record (the undo of a take). With flag set: every pad of the
// component's shape gets its pin at the component's place: pin i reuses the
// record of entry i and keeps its net, pins without an entry come in
// without a net. A pin whose place is taken stays out; its record is freed
// with the array.
void cmp_pads_insert(CompRec* comp, PadHandle** array, int flag);
// As cmp_pads_insert(comp, nullptr, 1), keeping in placed[i] the record of
// pin i, or null where its place was taken: what pad_of_pin finds until
// the store changes.
void cmp_pads_insert_placed(CompRec* comp, PadRec** placed);
// A pin as it went in: its record (null where the place was taken) and its
// place.
struct PinPlaced {
  PadRec* rec;
  int32_t x, y;
};
// As cmp_pads_insert_placed, keeping each pin's record and place in
// placed[i]; pads of the shape taken at once (shp_pad_places).
// The first pins of a component the store was asked for ahead, and the
// shape's pad places at its angle (shp_pad_places).
struct PinsAsked {
  const ShapePadPlace* at;
  int32_t count;
};
// asked: given when cmp_pads_ask_ahead was called for the component, its
// shape and place unchanged since.
void cmp_pads_insert_places(CompRec* comp, PinPlaced* placed, const PinsAsked* asked = nullptr);
// Asks the store ahead for the room of the first pins of a component of
// shape at (x, y) turned by rotation that is soon inserted, so that it is at
// hand then. The shapes' current pad is left as the insert leaves it.
PinsAsked cmp_pads_ask_ahead(const ShapeRec* shape, int16_t rotation, int32_t x, int32_t y);
// Deletes every pin of the component from the store (net extents untouched).
void cmp_pads_delete(CompRec* comp);
// Frees every handle (a detached one with its record) and the array.
void cmp_pads_free(PadHandle** array);
void cmp_attrs_free(CompRec* comp);

// The layers a drilled pad may use (the technology record's default pad
// layers; all layers in a new design).
void pad_default_layers_set(uint32_t layers);
uint32_t pad_default_layers();
