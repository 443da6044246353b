// Inputs of the copper-fill benchmarks: a square area and round and stadium
// voids scattered over it and a little beyond its border, united the way
// the voiding unites them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "libs/graph/geo_objects.h"
#include "libs/graph/outline_growth.h"
#include "libs/graph/poly_clip.h"

namespace fill_bench {

constexpr int32_t kMm = 1000000;

inline void require(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "bench: wrong result: %s\n", what.c_str());
    std::exit(1);
  }
}

// n voids over a side x side area (1 mm beyond it on every side): pads and
// vias as circles, traces as stadiums.
inline PolyListNode* make_voids(int n, int32_t side) {
  std::mt19937 rng(1234);
  auto uni = [&](int32_t lo, int32_t hi) { return lo + (int32_t)(rng() % (uint32_t)(hi - lo + 1)); };
  PolyListNode* list = nullptr;
  for (int k = 0; k < n; ++k) {
    int32_t x = uni(-kMm, side + kMm), y = uni(-kMm, side + kMm);
    GeoPoly* v;
    if (k % 2) {
      v = circle_to_poly(x, y, uni(kMm / 4, kMm));
    } else {
      int32_t len = uni(kMm / 2, 4 * kMm), dir = uni(0, 3);
      int32_t dx[] = {len, 0, len, len}, dy[] = {0, len, len, -len};
      GeoSeg* s = seg_new(x, y, x + dx[dir], y + dy[dir]);
      v = seg_to_outline(s, uni(kMm / 8, kMm / 3));
      seg_free(s);
    }
    poly_list_push(&list, v);
  }
  return list;
}

inline bool boxes_meet(const GeoPoly* a, const GeoPoly* b) {
  return a->box->x1 <= b->box->x2 && b->box->x1 <= a->box->x2 && a->box->y1 <= b->box->y2 && b->box->y1 <= a->box->y2;
}

// Unites the voids as the voiding does: a void joins every group of voids
// holding one it unites with, and each group is then united at once. The
// voids seen are found by a grid of their boxes (the voiding asks its
// spatial index), but taken in the order they came, as a scan of them all
// would take them.
inline PolyListNode* unite_groups(const PolyListNode* voids) {
  std::vector<const GeoPoly*> member;  // every void seen
  std::vector<int> group;              // group of each, merged by union-find
  auto find = [&](int g) {
    while (group[g] != g) g = group[g] = group[group[g]];
    return g;
  };
  constexpr int kCell = 22;  // cells of 2^22 units (about 4 mm)
  std::unordered_map<int64_t, std::vector<int>> grid;
  auto each_cell = [&](const GeoPoly* p, auto fn) {
    for (int64_t cy = p->box->y1 >> kCell; cy <= (p->box->y2 >> kCell); ++cy)
      for (int64_t cx = p->box->x1 >> kCell; cx <= (p->box->x2 >> kCell); ++cx) fn(cx * 1048576 + cy);
  };
  std::vector<int> seen;
  for (const PolyListNode* v = voids; v; v = v->next) {
    int me = (int)member.size();
    member.push_back(v->poly);
    group.push_back(me);
    seen.clear();
    each_cell(v->poly, [&](int64_t c) {
      auto at = grid.find(c);
      if (at != grid.end()) seen.insert(seen.end(), at->second.begin(), at->second.end());
    });
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    for (int i : seen) {
      if (find(i) == find(me) || !boxes_meet(member[i], v->poly)) continue;
      if (poly_merges(member[i], v->poly) > 0) group[find(i)] = find(me);
    }
    each_cell(v->poly, [&](int64_t c) { grid[c].push_back(me); });
  }
  std::map<int, std::vector<const GeoPoly*>> groups;
  for (int i = 0; i < (int)member.size(); ++i) groups[find(i)].push_back(member[i]);
  PolyListNode* out = nullptr;
  for (const auto& [g, polys] : groups)
    require(poly_unite_all(polys.data(), (int32_t)polys.size(), &out) > 0, "union failed");
  return out;
}

// The area as a list of one square outline.
inline PolyListNode* area_outline(int32_t side) {
  PntNode* head = nullptr;
  for (auto [x, y] : {std::pair{0, 0}, {side, 0}, {side, side}, {0, side}}) pnt_list_append(&head, x, y);
  PolyListNode* list = nullptr;
  poly_list_push(&list, poly_new_from_list(head));
  pnt_list_free(&head);
  return list;
}

}  // namespace fill_bench
