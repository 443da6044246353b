// Renumbering of the board's objects when the layer count changes.
#pragma once
#include <cstdint>

// Inserts or removes inner layers going from old_count to new_count copper
// layers. Expects the pending span table to hold the spans parsed for the new
// count and the layer count already set to new_count; commits the spans.
void layers_renumber(int32_t old_count, int32_t new_count);
