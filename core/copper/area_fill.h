// Copper-area fill: the pieces left of an area's outline when its voids are
// cut out, void after void, from every piece each meets, exactly as
// poly_list_subtract leaves them (the same pieces in the same order).
//
// Between refills of one area the cuts of its last fill are kept: every
// piece and void by its points, and what cutting that void out of that piece
// gave. After an edit only the cuts whose piece or void changed are made
// again; a void is tried only on the pieces whose box meets its own, and a
// void of the last fill that meets the same pieces there and here takes its
// cuts of the last fill again as they were.
#pragma once
#include <vector>

struct GeoPoly;
struct MemoName;
struct PolyListNode;

// Cuts the voids out of pieces (in place, like poly_list_subtract: new
// pieces in front); key names the area whose kept cuts serve (null: none).
// The area's last fill (*last, taken and emptied) lends the pieces that
// come out the same. -1 when a void could not be cut out, else 0.
// With the memo switched off (poly_memo_keep(0)) it is poly_list_subtract
// itself, the reference; the fills are the same.
int area_fill_cut(const void* key, const PolyListNode* voids, PolyListNode** pieces, void (*progress)(),
                  PolyListNode** last);
// The same with the voids in list order (read only); names (null, or one
// for each void: null, or the place of its shape in the kept cuts) serve
// voids whose points never change.
int area_fill_cut(const void* key, const std::vector<const GeoPoly*>& voids, PolyListNode** pieces,
                  void (*progress)(), PolyListNode** last, MemoName* const* names = nullptr);
